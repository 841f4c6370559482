// Draws one picture of the book with QPainter on a transparent image of the
// picture's size. Needs a QGuiApplication (for the fonts of the labels).
#pragma once

#include <QImage>

#include "workstation/pictures/picture_book.h"

namespace pictures {

QImage DrawPicture(const Picture& picture);

}  // namespace pictures

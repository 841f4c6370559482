// The standard headers and the Qt headers the renderer's files include most,
// precompiled once for the files built with Qt's flags.
#pragma once

#include "cmake/pch/standard.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

// Images the model names (resource names, files, the system's stock icons)
// as Qt images.
#pragma once

#include <QImage>

#include <string_view>

namespace platform {

// A null image when nothing of that name can be found; the drawing then
// leaves the place empty, as a missing resource does.
QImage LoadImageByName(std::string_view name, bool icon);

}  // namespace platform

// PNG pictures of the visible top-level windows, for people reading a test
// run or a headless CI build: written on request and when the program ends.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

class QWidget;

namespace platform {

// Writes one PNG per visible top-level widget into `folder` (made when
// missing) and returns the files written. Names: screenshot_name.h.
std::vector<std::filesystem::path> WriteTopLevelScreenshots(const std::filesystem::path& folder,
                                                            std::string_view program);

// Writes the PNG of one top-level widget into `folder`; the file, or empty
// when it could not be written.
std::filesystem::path WriteWidgetScreenshot(QWidget* widget, const std::filesystem::path& folder,
                                            std::string_view program);

// The widget's class name for screenshot names when its caption is empty.
inline constexpr const char* kWindowClassProperty = "kdpWindowClass";

}  // namespace platform

// File names of window screenshots: "<program>_<caption>.png", where the
// caption (or the class name when the caption is empty) is reduced to letters,
// digits, '-', '_' and '.', so any caption gives a safe name inside the folder.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace platform {

// Letters, digits, '-', '_' and '.' kept; every run of anything else becomes one
// '_'; leading dots and outer '_' dropped; at most 80 characters; "window" when
// nothing is left.
std::string SanitizeForFileName(std::string_view text);

// The file name for a window of `program` with this caption and class.
// `taken` holds names already given in the same batch; a repeated one gets
// "-2", "-3"... before ".png". The name returned is added to `taken`.
std::string ScreenshotFileName(std::string_view program, std::string_view caption,
                               std::string_view className, std::set<std::string>& taken);

}  // namespace platform

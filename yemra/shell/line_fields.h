// The line reading the menu and list files share: lines with their line
// ends, a line without them, a line's fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace yemra {

std::vector<std::string> LinesWithEnds(std::string_view text);
std::string WithoutLineEnd(std::string_view line);
// Every field, empty ones included ("a||b" is three).
std::vector<std::string> SplitFields(std::string_view text, char separator);

}  // namespace yemra

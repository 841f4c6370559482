// The lines of a text file, for every reader of the suite's text files.
#pragma once

#include <string_view>
#include <vector>

// The lines of a text, accepting LF and CRLF; the line end is not part of a
// line. A last line without a line end is a line.
std::vector<std::string_view> SplitLines(std::string_view bytes);

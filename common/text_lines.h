// The lines of a text file, for every reader of the suite's text files.
#pragma once

#include <string_view>
#include <vector>

// The lines of a text, accepting LF and CRLF; the line end is not part of a
// line. A last line without a line end is a line.
std::vector<std::string_view> SplitLines(std::string_view bytes);

// Takes the next line off `rest` as SplitLines cuts them (LF or CRLF ends
// it and is not part of it); false when `rest` is empty.
bool TakeLine(std::string_view& rest, std::string_view& line);

// Calls `take(line)` for each line of `bytes` as SplitLines cuts them, in
// order, until `take` returns false; makes no list.
template <class Take>
void ForEachLine(std::string_view bytes, Take take) {
  std::string_view line;
  while (TakeLine(bytes, line)) {
    if (!take(line)) return;
  }
}

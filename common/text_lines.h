// The lines of a text file, for every reader of the suite's text files.
#pragma once

#include <cstring>
#include <string_view>
#include <vector>

// The lines of a text, accepting LF and CRLF; the line end is not part of a
// line. A last line without a line end is a line.
std::vector<std::string_view> SplitLines(std::string_view bytes);

// Calls `take(line)` for each line of `bytes` as SplitLines cuts them, in
// order, until `take` returns false; makes no list.
template <class Take>
void ForEachLine(std::string_view bytes, Take take) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    const void* newline = std::memchr(at, '\n', size_t(end - at));
    const char* lineEnd = newline ? static_cast<const char*>(newline) : end;
    std::string_view line(at, size_t(lineEnd - at));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!take(line)) return;
    at = newline ? lineEnd + 1 : end;
  }
}

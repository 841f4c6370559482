/*
 * Cuts text into lines that are views into the caller's bytes, so those bytes must outlive the
 * lines. SplitLines collects what TakeLine yields through ForEachLine.
 */
#include "common/text_lines.h"

#include <cstring>

bool TakeLine(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const void* newline = std::memchr(rest.data(), '\n', rest.size());
  const size_t length = newline ? size_t(static_cast<const char*>(newline) - rest.data()) : rest.size();
  line = rest.substr(0, length);
  // Dropping the newline as well means "a\n" yields one line, with no empty line after it.
  rest.remove_prefix(length + (newline ? 1 : 0));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  ForEachLine(bytes, [&](std::string_view line) {
    lines.push_back(line);
    return true;
  });
  return lines;
}

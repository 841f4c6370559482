/*
 * Cuts text into lines and lines into fields, each piece copied into its own string so that the
 * result does not depend on the caller's buffer.
 */
#include "yemra/shell/line_fields.h"

namespace yemra {

std::vector<std::string> LinesWithEnds(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line end runs to the end of the text, so nothing is lost.
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

std::string WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return std::string(line);
}

std::vector<std::string> SplitFields(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    // The piece is stored before this test, so empty text gives one empty field.
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

}  // namespace yemra

#include "common/text_lines.h"

std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  ForEachLine(bytes, [&](std::string_view line) {
    lines.push_back(line);
    return true;
  });
  return lines;
}

/*
 * Regroups one amount text in place: it trims the text, lets strtod judge whether all of it is a
 * number of at least 1000, then rebuilds the whole digits with commas and puts the fraction back
 * unchanged.
 */
#include "workstation/limits/admin/group_amount_text.h"

#include <cstdlib>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void GroupAmountText(std::string& text) {
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  size_t last = text.size();
  while (last > first && IsBlank(text[last - 1])) --last;
  text = text.substr(first, last - first);
  if (text.empty()) return;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !(value >= 1000)) return;
  size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string tail = point == std::string::npos ? std::string() : text.substr(point);
  // "1e5" and "inf" pass strtod but are not plain digits, so they stay only trimmed.
  if (whole.empty() || whole.find_first_not_of("0123456789") != std::string::npos) return;
  std::string grouped;
  int n = static_cast<int>(whole.size());
  for (int i = 0; i < n; ++i) {
    int fromRight = n - i;  // digits left including this one
    grouped += whole[i];
    int after = fromRight - 1;
    // For 123456, commas follow the digits with 5 and 3 left after them: "1,23,456".
    if (after > 0 && (after == 3 || (after > 3 && (after - 3) % 2 == 0))) grouped += ',';
  }
  grouped += tail;
  if (grouped.size() > 31) grouped.resize(31);
  text = grouped;
}

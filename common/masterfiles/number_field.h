// The number fields of the download list and the date file: a whole decimal
// number of at most 15 digits with an optional sign and surrounding blanks.
#pragma once

#include <cctype>
#include <cstdint>
#include <optional>
#include <string_view>

namespace masterfiles {

// A field without its leading blanks and its trailing blanks and carriage return.
inline std::string_view TrimField(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

inline std::optional<int64_t> ParseInteger(std::string_view text) {
  text = TrimField(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 15) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

}  // namespace masterfiles

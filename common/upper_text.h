// A text in capitals: file names as the hosts list them, and the words
// typed or read that are matched with them.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

inline std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A text in capitals (file names and the words they are matched with).
#pragma once

#include <cctype>
#include <string>

namespace dorvik {

inline std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace dorvik

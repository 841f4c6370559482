// The launcher's two small text rules: a host's file name in capitals and a
// date with dashes in place of its slashes.
#pragma once

#include <cctype>
#include <string>

namespace launcher {

inline std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

inline std::string Dashed(std::string date) {
  for (char& c : date)
    if (c == '/') c = '-';
  return date;
}

}  // namespace launcher

// A date of the launcher's with dashes in place of its slashes.
#pragma once

#include <string>

namespace launcher {

inline std::string Dashed(std::string date) {
  for (char& c : date)
    if (c == '/') c = '-';
  return date;
}

}  // namespace launcher

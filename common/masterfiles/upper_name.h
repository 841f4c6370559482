// File names as the download host lists them: in capitals.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace masterfiles {

inline std::string UpperName(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace masterfiles

// The word the gateway's command line must begin with. The workstation starts
// the gateway as "Gaqd" followed by a blank and this word; the gateway ends at
// once (exit code 1) when its command line does not begin with it, compared
// with regard to case. Both programs read it from the same setting, so a site
// can change it in one place: the environment variable KDP_GATEWAY_START_WORD
// (inherited by the programs the workstation starts), three letters; default
// "GQW". A value that is not three letters is not used.
//
// Header-only, so the workstation can include it without linking the gateway.
#pragma once

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

inline constexpr std::string_view kDefaultGatewayStartWord = "GQW";

inline bool IsGatewayStartWord(std::string_view word) {
  if (word.size() != 3) return false;
  for (char c : word) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

inline std::string GatewayStartWord() {
  const char* value = std::getenv("KDP_GATEWAY_START_WORD");
  if (value && IsGatewayStartWord(value)) return value;
  return std::string(kDefaultGatewayStartWord);
}

// The gateway's command line is the text after the program name: its
// arguments joined by blanks. True when it begins with the start word.
inline bool CommandLineBeginsWithStartWord(std::string_view commandLine, std::string_view startWord) {
  return commandLine.size() >= startWord.size() && commandLine.substr(0, startWord.size()) == startWord;
}

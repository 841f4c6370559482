#include "platform/qt/screenshot_name.h"

#include <cctype>

namespace platform {
namespace {

constexpr size_t kMaxPart = 80;

bool Kept(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
}

}  // namespace

std::string SanitizeForFileName(std::string_view text) {
  std::string out;
  bool gap = false;
  for (char c : text) {
    // Bytes of UTF-8 sequences are not letters here: they become a gap too,
    // so a name never holds half a character.
    if (Kept(c) && static_cast<unsigned char>(c) < 0x80) {
      if (gap && !out.empty()) out += '_';
      gap = false;
      out += c;
    } else {
      gap = true;
    }
  }
  // No hidden files, no "." or "..".
  size_t start = out.find_first_not_of("._");
  out = start == std::string::npos ? std::string() : out.substr(start);
  if (out.size() > kMaxPart) out.resize(kMaxPart);
  while (!out.empty() && (out.back() == '_' || out.back() == '.')) out.pop_back();
  return out.empty() ? "window" : out;
}

std::string ScreenshotFileName(std::string_view program, std::string_view caption,
                               std::string_view className, std::set<std::string>& taken) {
  std::string base = SanitizeForFileName(program) + "_" +
                     SanitizeForFileName(caption.empty() ? className : caption);
  std::string name = base + ".png";
  for (int n = 2; taken.count(name) != 0; ++n) name = base + "-" + std::to_string(n) + ".png";
  taken.insert(name);
  return name;
}

}  // namespace platform

/*
 * Checks the parts of an INI line before a writer puts them in a file, in the order section, key,
 * value, and returns the text of the first problem found. An empty result means the entry may be
 * written.
 */
#include "platform/files/ini_entry.h"

#include <cstring>
#include <string_view>

namespace platform {

namespace {

bool HasLineEnd(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Line ends are spelled out as \n and \r, so the message itself stays on one line.
std::string Quoted(std::string_view what, std::string_view text) {
  std::string out(what);
  out += " \"";
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  out += '"';
  return out;
}

}  // namespace

std::string IniEntryProblem(const char* section, const char* key, const char* value) {
  if (section) {
    std::string_view s(section);
    if (HasLineEnd(s)) return Quoted("section name holds a line end:", s);
    if (s.find(']') != std::string_view::npos) return Quoted("section name holds \"]\":", s);
  }
  if (key) {
    std::string_view k(key);
    size_t first = 0;
    while (first < k.size() && IsBlank(k[first])) ++first;
    if (HasLineEnd(k)) return Quoted("key holds a line end:", k);
    // An empty key ends here too, with first and size both 0; past this check k[first] is a valid
    // index.
    if (first == k.size()) return Quoted("key is blank:", k);
    if (k.find('=') != std::string_view::npos) return Quoted("key holds \"=\":", k);
    if (k[first] == ';' || k[first] == '[') return Quoted("key begins with \";\" or \"[\":", k);
  }
  if (value) {
    std::string_view v(value);
    if (HasLineEnd(v)) return Quoted("value holds a line end:", v);
  }
  return {};
}

}  // namespace platform

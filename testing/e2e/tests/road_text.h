// What the roads ask of a text they read back: a log, a box transcript, a
// journal, a list's cell.
#pragma once

#include <cstddef>
#include <string>

namespace e2e {

// Whether `part` occurs anywhere in `text`.
inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// `text` without the blanks at its start and end ("" when it is all blanks).
inline std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// How often `part` occurs in `text`, overlapping occurrences counted too.
inline size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace e2e

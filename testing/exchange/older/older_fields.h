// How the older host's services fill the fixed text fields of their answers:
// `text` up to the field's last byte, which stays for the terminator.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace testexchange {

// The bytes after `text` keep what they held.
template <size_t N>
void PutField(char (&field)[N], std::string_view text) {
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The field cleared first.
template <size_t N>
void PutClearedField(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  PutField(field, text);
}

}  // namespace testexchange

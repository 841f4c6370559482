/*
 * Reads two settings from text, a dotted host address that is accepted or refused whole and a port
 * number that falls back to 0.
 */
#include "zelm/address_check.h"

#include <string>

namespace zelm {

bool IsValidHostAddress(std::string_view text) {
  unsigned parts[4] = {0, 0, 0, 0};
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (at >= text.size() || text[at] != '.') return false;
      ++at;
    }
    const size_t start = at;
    // Four digits at most keep the sum small, yet let 1234 through to fail the 255 check.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 4) {
      parts[i] = parts[i] * 10 + static_cast<unsigned>(text[at] - '0');
      ++at;
    }
    if (at == start) return false;
  }
  if (parts[0] < 1 || parts[0] > 255) return false;
  for (int i = 1; i < 4; ++i)
    if (parts[i] > 255) return false;
  const std::string back = std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." +
                           std::to_string(parts[2]) + "." + std::to_string(parts[3]);
  return back == text;
}

int32_t ParseGatewayPort(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t value = 0;
  // Stopping once past 65535 keeps long digit strings from overflowing; "70000" ends as 0.
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value <= 65535) {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  if (negative || value > 65535) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace zelm

// Capital information entries for the tests of this folder.
#pragma once

#include <cstdint>

#include "protocol/capital_info.h"

// Builds one capital entry for tests, with available derived rather than passed: 100 allocated and
// 130 used give -30. Fields not set here stay zero.
inline protocol::CapitalInfoEntry Entry(int32_t code, char segment, uint8_t kind, int64_t allocated, int64_t used,
                                        int32_t utilisation = 0) {
  protocol::CapitalInfoEntry e{};
  e.memberCode = code;
  e.segment = segment;
  e.memberKind = kind;
  e.allocated = allocated;
  e.utilised = used;
  e.available = allocated - used;
  e.utilisation = utilisation;
  return e;
}

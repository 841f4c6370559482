// The details tests' scrip master: equity scrips of a code and an id (the id
// is the name too).
#pragma once

#include <cstring>

#include "ipc/scrip_master_record.h"

inline ScripMasterRecord DetailsScrip(int32_t code, const char* id) {
  ScripMasterRecord r{};
  r.ScripCode = code;
  r.MarketLot = 1;
  std::memcpy(r.ScripId, id, std::strlen(id));
  std::memcpy(r.ScripName, id, std::strlen(id));
  r.Segment = 'E';
  return r;
}

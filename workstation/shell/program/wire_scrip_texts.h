// Texts and records the wiring files read from fixed character fields and
// from the scrip master.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/byte_reader.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"

// A fixed character field's text, up to its first NUL, without its trailing blanks.
inline std::string TrimmedField(const char* field, size_t width) {
  std::string text(protocol::FixedText(field, width));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The scrip master's record of a scrip code; nullptr when the master has none.
inline const ScripMasterRecord* ScripRecordOfCode(int32_t code) {
  const ScripMasterState& master = ScripMaster();
  const int32_t index = FindScripByCode(master, code);
  return index < 0 || size_t(index) >= master.scripMaster.size() ? nullptr : &master.scripMaster[size_t(index)];
}

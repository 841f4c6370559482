// The scrip master's record at an index, or nullptr for an index outside it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "workstation/market/scrip_master_state.h"

inline const ScripMasterRecord* ScripMasterRecordAt(int32_t index) {
  const auto& master = ScripMaster().scripMaster;
  return index >= 0 && size_t(index) < master.size() ? &master[size_t(index)] : nullptr;
}

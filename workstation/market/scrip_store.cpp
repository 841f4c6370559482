#include "workstation/market/scrip_store.h"

#include <algorithm>

#include "platform/kernel/diagnostics.h"
#include "workstation/market/master_text.h"
#include "workstation/market/sort_comparators.h"

void AllocateScripStore(ScripMasterState& state, int32_t count) {
  state.scripMaster.clear();
  state.scripMaster.reserve(size_t(std::max(count, 0)));
  state.allocatedScrips = std::max(count, 0);
  state.grownScrips = 0;
  state.scripIdKeys.clear();
  state.scripIdKeys.reserve(size_t(std::max(count, 0)));
  state.scripIdsNoted = 0;
}

int32_t AppendScripRecord(ScripMasterState& state) {
  if (int32_t(state.scripMaster.size()) >= state.allocatedScrips) {
    if (state.grownScrips == 0) {
      platform::Diagnostic("scrip master: more records than the masters counted (%d); growing",
                           int(state.allocatedScrips));
    }
    ++state.grownScrips;
  }
  state.scripMaster.emplace_back();
  state.scripIdKeys.resize(state.scripMaster.size());
  return int32_t(state.scripMaster.size() - 1);
}

void SetScripId(ScripMasterState& state, int32_t index, std::string_view id) {
  ScripMasterRecord& r = state.scripMaster[size_t(index)];
  SetPadded(r.ScripId, id, 39);
  if (size_t(index) < state.scripIdKeys.size()) {
    state.scripIdKeys[size_t(index)] = ScripIdSortPrefix(r.ScripId);
    ++state.scripIdsNoted;
  }
}

const uint64_t* NotedScripIdKeys(const ScripMasterState& state) {
  const size_t n = state.scripMaster.size();
  return state.scripIdKeys.size() == n && state.scripIdsNoted == n ? state.scripIdKeys.data() : nullptr;
}

void SortScripStore(ScripMasterState& state) {
  SortByScripId(state.scripMaster.data(), state.scripMaster.size(), NotedScripIdKeys(state));
  std::vector<uint64_t>().swap(state.scripIdKeys);
  state.scripIdsNoted = 0;
}

void SetDisplayName(ScripMasterState& state, ScripMasterRecord& record) {
  int setting = state.display.equity;
  if (record.Segment == 'X') {
    setting = state.display.currency;
  } else if (record.Segment != 'E') {
    setting = state.display.derivative;
  }
  SetText(record.DisplayName, setting == 2 ? TextOf(record.ScripName) : TextOf(record.ScripId));
}

void ApplyNameMarker(ScripMasterRecord& record, std::string_view marker) {
  std::string_view name = TextOf(record.ScripName);
  std::string marked = name.size() < 4 ? std::string() : std::string(name.substr(0, name.size() - 4));
  marked += marker;
  SetText(record.ScripName, marked);
}

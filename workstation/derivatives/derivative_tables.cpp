/*
 * Holds the single shared 52-week table and open interest table, each created on first use, and
 * keeps open interest rows findable by scrip code.
 */
#include <memory>

#include "workstation/derivatives/open_interest_rows.h"
#include "workstation/derivatives/week52_table.h"

namespace {
template <class T>
std::unique_ptr<T>& Instance() {
  // Held by pointer so that a reset can swap in a fresh object; references taken before the reset
  // then dangle.
  static std::unique_ptr<T> state = std::make_unique<T>();
  return state;
}
}  // namespace

Week52TableState& Week52Table() { return *Instance<Week52TableState>(); }
void ResetWeek52Table() { Instance<Week52TableState>() = std::make_unique<Week52TableState>(); }
OpenPositionTable& OpenInterestRows() { return *Instance<OpenPositionTable>(); }
void ResetOpenInterestRows() { Instance<OpenPositionTable>() = std::make_unique<OpenPositionTable>(); }

OpenPositionTable::~OpenPositionTable() {
  if (log) std::fclose(log);
}

int32_t FindOpenInterestRow(const OpenPositionTable& state, int32_t scripCode) {
  const auto it = state.byCode.find(scripCode);
  return it == state.byCode.end() ? -1 : it->second;
}

// Callers look the code up first: appending it twice keeps both rows but indexes only the later.
int32_t AppendOpenInterestRow(OpenPositionTable& state, const OpenPositionRecord& row) {
  const auto at = static_cast<int32_t>(state.rows.size());
  state.rows.push_back(row);
  state.byCode[int32_t(row.scripCode)] = at;
  return at;
}

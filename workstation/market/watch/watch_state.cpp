/*
 * Keeps the one market watch state and hands out records from three tables that share a scrip
 * index. The record getters check the index against WatchScripCount, so an index one of them
 * accepts is good for the others until a table changes size. The colour functions copy the
 * profile's colours into the state and derive the odd-row shade from the background.
 */
#include "workstation/market/watch/watch_state.h"

#include <algorithm>

#include "platform/window/window.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/name_tables.h"

namespace {
WatchState& Instance() {
  static WatchState state;
  return state;
}
}  // namespace

WatchState& Watch() { return Instance(); }
// Assigns over the same object, so references taken from Watch() earlier stay valid and see the
// default values.
void ResetWatch() { Instance() = WatchState{}; }

int32_t WatchScripCount() {
  MarketDataTablesState& tables = MarketDataTables();
  // The shortest table sets the limit: with 500, 480 and 490 rows the count is 480, and index 480
  // yields nullptr everywhere.
  const size_t n = std::min({ScripMaster().scripMaster.size(), tables.Touchline().size(), tables.ScripDetail().size()});
  return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
}

ScripMasterRecord* WatchScrip(int32_t index) {
  if (index < 0 || index >= WatchScripCount()) return nullptr;
  return &ScripMaster().scripMaster[static_cast<size_t>(index)];
}

TouchlineRecord* WatchTouchline(int32_t index) {
  if (index < 0 || index >= WatchScripCount()) return nullptr;
  return &MarketDataTables().Touchline()[static_cast<size_t>(index)];
}

ScripDetailRecord* WatchScripDetail(int32_t index) {
  if (index < 0 || index >= WatchScripCount()) return nullptr;
  return &MarketDataTables().ScripDetail()[static_cast<size_t>(index)];
}

// With no hook wired the session reads as 0, which is neither continuous nor post-close.
int32_t WatchMarketSession() { return Watch().hooks.marketSession ? Watch().hooks.marketSession() : 0; }
bool WatchWeek52Loaded() { return Watch().hooks.week52Loaded && Watch().hooks.week52Loaded(); }

bool WatchShowsAuction() {
  const WatchState& w = Watch();
  return w.marketsCombo == 1 && w.activeProfile == 0 && !w.moversView;
}

platform::Hwnd WatchItem(int id) { return platform::GetDlgItem(Watch().window, id); }

// Row k-1 of the index table holds index code k, as the reference price reads it.
std::optional<int32_t> WatchIndexValue(int32_t indexCode) {
  const IndexTable& table = NameTables().indexTable;
  // Codes count from 1 and rows from 0, so a code equal to the count is still valid and reads the
  // last row.
  if (indexCode < 1 || indexCode > table.count) return std::nullopt;
  const IndexRow& row = table.rows[size_t(indexCode - 1)];
  if (row.indexCode < 0 || row.current <= 0) return std::nullopt;
  return row.current;
}

uint32_t TouchlineColourOf(TouchlineColour which) { return Watch().colours[static_cast<size_t>(which)]; }

uint32_t OddRowShade(uint32_t background) {
  int c[3] = {static_cast<int>(background & 0xFF), static_cast<int>((background >> 8) & 0xFF),
              static_cast<int>((background >> 16) & 0xFF)};
  // Taken before the loop changes anything, so components that tie all move together: 200, 100,
  // 200 becomes 192, 100, 192, white becomes 247 three times, and black becomes 8 three times.
  const int top = std::max({c[0], c[1], c[2]});
  for (int& v : c) {
    if (v != top) continue;
    v = v - 8 > 0 ? v - 8 : v + 8;
  }
  return static_cast<uint32_t>(c[0]) | static_cast<uint32_t>(c[1]) << 8 | static_cast<uint32_t>(c[2]) << 16;
}

void ApplyTouchlineColours() {
  WatchState& w = Watch();
  if (w.profiles)
    for (size_t i = 0; i < w.colours.size(); ++i) w.colours[i] = w.profiles->colourTable[0][i] & 0xFFFFFF;
  // Computed even without a profile, from whatever background the state already holds, so the
  // shade always matches it.
  const uint32_t shade = OddRowShade(w.colours[kBackground]);
  w.oddRed = static_cast<uint8_t>(shade & 0xFF);
  w.oddGreen = static_cast<uint8_t>((shade >> 8) & 0xFF);
  w.oddBlue = static_cast<uint8_t>((shade >> 16) & 0xFF);
}

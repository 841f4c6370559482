/*
 * Ranks the scrips of one group and keeps the market watch list in step with the ranking. Choosing
 * a kind or group updates the shared MarketMoversState, empties the list and asks for a fresh
 * fill. BuildMarketMovers then collects matching scrips into the market movers table, sorts them,
 * cuts off those that do not qualify and either fills the list or patches the rows that differ.
 * The timer repeats that pass while the movers view is on, and the list items carry scrip master
 * indexes, not ranks.
 */
#include "workstation/market/watch/movers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ipc/scrip_master_record.h"
#include "platform/window/controls/listview.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/sort.h"
#include "workstation/market/watch/touchline_refresh.h"
#include "workstation/market/watch/watch_state.h"

using platform::ListView;

namespace {

// The result is a view into the record, valid only as long as the record is. The length is bounded
// by the field, which may have no terminator.
std::string_view TrimmedGroup(const ScripMasterRecord& s) {
  std::string_view g(s.Group, strnlen(s.Group, sizeof s.Group));
  while (!g.empty() && std::isspace(static_cast<unsigned char>(g.front()))) g.remove_prefix(1);
  while (!g.empty() && std::isspace(static_cast<unsigned char>(g.back()))) g.remove_suffix(1);
  return g;
}

// Instrument type 3 is kept out of its own group and listed under "PCAS" instead: such a scrip in
// group "A" does not show under "A". "CD" takes segment 'X' whatever the group, again without type
// 3.
bool Qualifies(const ScripMasterRecord& s, std::string_view group, std::string_view wanted) {
  const bool pcas = s.InstrumentType == 3;
  if (group == wanted && !pcas) return true;
  if (wanted == "PCAS" && pcas) return true;
  return wanted == "CD" && !pcas && s.Segment == 'X';
}

// Rounded to two decimals as "%-8.2f" prints it.
float TwoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%-8.2f", value);
  // The format pads on the right, and strtod stops at the padding.
  return static_cast<float>(std::strtod(text, nullptr));
}

// Negative when `a` ranks first, which is the larger value. Comparing rather than subtracting
// cannot overflow.
template <typename T>
int Descending(T a, T b) {
  return a > b ? -1 : (a < b ? 1 : 0);
}

bool StopsHere(int kind, const MarketMoverRow& row) {
  switch (kind) {
    case kMoversLosers: return !(row.PercentChange < 0.0f);
    case kMoversGainers: return !(row.PercentChange > 0.0f);
    case kMoversTurnover: return !(row.TurnoverLakhs > 0.0f);
    default: return row.Volume < 1;
  }
}

void StartTimer() {
  const WatchState& w = Watch();
  if (!w.window) return;
  // A period of zero or less becomes one second. Setting a timer id that already runs on the
  // window replaces that timer, so repeated choices do not add up.
  const uint32_t seconds = static_cast<uint32_t>(std::max(w.marketReportPeriod, 1));
  platform::SetTimer(w.window, kMarketMoversTimer, seconds * 1000u, nullptr);
}

// Kind items count from 1 and moversKind from 0. Profile and markets combo are zeroed because the
// list now shows neither a profile nor the auction.
void EnterMoversView(int item) {
  WatchState& w = Watch();
  MarketMoversState& m = MarketMovers();
  m.kindItem = item;
  w.moversView = item != kMoversNone;
  if (w.moversView) {
    w.moversKind = item - 1;
    w.activeProfile = 0;
    w.marketsCombo = 0;
  }
}

// List and table are emptied together, and the flag makes the next BuildMarketMovers insert every
// qualifying row instead of comparing with old ones.
void EmptyForFreshFill() {
  ClearSortImages();
  if (Watch().list) ListView(Watch().list).DeleteAllItems();
  ClearMarketMoverRows();
  MarketMovers().freshFill = true;
}

}  // namespace

MarketMoversState& MarketMovers() {
  static MarketMoversState state;
  return state;
}
void ResetMarketMovers() { MarketMovers() = MarketMoversState{}; }

// Blanks the rows but keeps the table's size, which BuildMarketMovers uses as its limit.
void ClearMarketMoverRows() {
  for (MarketMoverRow& row : MarketDataTables().marketMovers) row = MarketMoverRow{};
}

// The direction follows the selected kind, not the arguments: for gainers 5 comes before 2, for
// other kinds -5 comes before -2.
int CompareMoverPercent(const MarketMoverRow& a, const MarketMoverRow& b) {
  const int c = Descending(a.PercentChange, b.PercentChange);
  return MarketMovers().kindItem == kMoversGainers ? c : -c;
}
int CompareMoverTurnover(const MarketMoverRow& a, const MarketMoverRow& b) {
  return Descending(a.TurnoverLakhs, b.TurnoverLakhs);
}
int CompareMoverVolume(const MarketMoverRow& a, const MarketMoverRow& b) { return Descending(a.Volume, b.Volume); }

// A traded value of 1234 gives 12.34 for 'L' and about 1234 for 'C', where the rounding comes
// before the factor of 100. For other units 25000000 gives 2.5. Values below 1 give zero.
float MoverTurnoverLakhs(int32_t tradedValue, char unit) {
  if (tradedValue < 1) return 0.0f;
  const double t = tradedValue / 100.0;
  switch (unit) {
    case 'C':
    case 'c': return TwoDecimals(t) * 100.0f;
    case 'L':
    case 'l': return TwoDecimals(t);
    default: return TwoDecimals(t / 100000.0);
  }
}

std::string MarketMoversCaption() {
  // By kind item 1..4 (gainers, losers, turnover, volume), classic then advance.
  static constexpr const char* kFormats[4][2] = {
      {"Classic Touchline - Top Gainers :%s Group - Count %d", "Advance Touchline - Top Gainers : %s Group - Count %d"},
      {"Classic Touchline - Top Losers : %s Group - Count %d", "Advance Touchline - Top Losers : %s Group - Count %d"},
      {"Classic Touchline - Top TurnOver :%s Group - Count %d", "Advance Touchline - Top TurnOver : %s Group - Count %d"},
      {"Classic Touchline - Top Volume :%s Group - Count %d", "Advance Touchline - Top Volume : %s Group - Count %d"},
  };
  const WatchState& w = Watch();
  const MarketMoversState& m = MarketMovers();
  const int kind = std::clamp(m.kindItem, 1, 4) - 1;
  // The count is read from the list, so the caption is right only once the rows are in place.
  const int count = w.list ? ListView(w.list).ItemCount() : 0;
  char text[160];
  std::snprintf(text, sizeof text, kFormats[kind][w.classic ? 0 : 1], m.group.c_str(), count);
  return text;
}

void BuildMarketMovers() {
  MarketMoversState& m = MarketMovers();
  const int kind = m.kindItem;
  if (kind <= kMoversNone || kind > kMoversVolume || m.group.empty() || m.group == "- Group -") return;

  MarketDataTablesState& tables = MarketDataTables();
  std::vector<MarketMoverRow>& rows = tables.marketMovers;
  const std::span<const TouchlineRecord> touchline = tables.Touchline();
  // At most one row is written per scrip examined, so this limit also keeps `n` inside the table.
  const int32_t scrips = std::min<int32_t>(WatchScripCount(), static_cast<int32_t>(rows.size()));
  const auto& master = ScripMaster().scripMaster;

  size_t n = 0;
  for (int32_t i = 0; i < scrips; ++i) {
    const ScripMasterRecord& s = master[static_cast<size_t>(i)];
    const std::string_view group = TrimmedGroup(s);
    if (!Qualifies(s, group, m.group)) continue;
    // Codes from 600000 to 699999 are left out for every kind; 599999 and 700000 pass.
    if (s.ScripCode >= 600000 && s.ScripCode < 700000) continue;
    MarketMoverRow& row = rows[n];
    // The slot may still hold an earlier pass's scrip. Clearing it also leaves the terminator
    // behind the group, which is copied to at most one byte less than the field.
    row = MarketMoverRow{};
    std::memcpy(row.Group, group.data(), std::min(group.size(), sizeof row.Group - 1));
    row.MasterIndex = static_cast<uint32_t>(i);
    const TouchlineRecord t = touchline[static_cast<size_t>(i)];
    if (kind == kMoversGainers || kind == kMoversLosers) row.PercentChange = GetPercentChange(touchline, i);
    else if (kind == kMoversTurnover) row.TurnoverLakhs = MoverTurnoverLakhs(t.TradedValue, t.ValueUnit);
    else row.Volume = t.Volume;
    ++n;
  }

  auto less = [kind](const MarketMoverRow& a, const MarketMoverRow& b) {
    if (kind == kMoversTurnover) return CompareMoverTurnover(a, b) < 0;
    if (kind == kMoversVolume) return CompareMoverVolume(a, b) < 0;
    return CompareMoverPercent(a, b) < 0;
  };
  // Only the first `n` rows belong to this pass; those behind may be left from a longer one. Rows
  // that compare equal come in no fixed order.
  std::sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n), less);

  int qualifying = 0;
  while (qualifying < kMarketMoversMaxRows && static_cast<size_t>(qualifying) < n &&
         !StopsHere(kind, rows[static_cast<size_t>(qualifying)]))
    ++qualifying;
  m.lastQualifying = qualifying;

  WatchState& w = Watch();
  // Without a list the ranking and lastQualifying are still updated.
  if (!w.list) {
    m.freshFill = false;
    return;
  }
  const ListView list(w.list);
  if (m.freshFill) {
    list.DeleteAllItems();
    for (int j = 0; j < qualifying; ++j)
      list.InsertCallbackItem(j, static_cast<platform::LParam>(rows[static_cast<size_t>(j)].MasterIndex));
    platform::InvalidateRect(w.list, nullptr, false);
    m.freshFill = false;
    if (w.window) platform::SetWindowText(w.window, MarketMoversCaption());
    return;
  }

  platform::SendMessage(w.list, platform::WM_SETREDRAW, 0, 0);
  bool changed = false;
  for (int j = 0; j < qualifying; ++j) {
    const auto index = static_cast<platform::LParam>(rows[static_cast<size_t>(j)].MasterIndex);
    const int count = list.ItemCount();
    // A wrong row is replaced where it stands. A list of 7, 4, 9 for the ranking 4, 7, 9 becomes
    // 4, 4, 9, then 4, 7, 9, and the third row is left alone.
    if (j < count && list.ItemData(j) == index) continue;
    if (j < count) list.DeleteItem(j);
    list.InsertCallbackItem(j, index);
    changed = true;
  }
  if (qualifying < kMarketMoversMaxRows) {
    // From the bottom up, so a delete does not shift the rows still to be removed.
    for (int k = list.ItemCount() - 1; k >= qualifying; --k) {
      list.DeleteItem(k);
      changed = true;
    }
  }
  if (w.window) platform::SetWindowText(w.window, MarketMoversCaption());
  platform::SendMessage(w.list, platform::WM_SETREDRAW, 1, 0);
  if (changed) platform::InvalidateRect(w.list, nullptr, false);
}

// An item outside the four kinds clears the kind but leaves the list and the view flag alone.
// Otherwise the snapshot is taken before the first pass, and that pass runs at once rather than at
// the next tick.
void ChooseMoversKind(int item, bool startTimer) {
  if (startTimer) StartTimer();
  if (item <= kMoversNone || item > kMoversVolume) {
    MarketMovers().kindItem = kMoversNone;  // later passes build nothing
    return;
  }
  EnterMoversView(item);
  TakeTouchlineSnapshot();
  EmptyForFreshFill();
  BuildMarketMovers();
}

void ChooseMoversGroup(std::string_view group) {
  // Stored even when no kind is selected, so that a kind chosen later ranks this group.
  MarketMovers().group = std::string(group);
  if (MarketMovers().kindItem == kMoversNone) return;
  EnterMoversView(MarketMovers().kindItem);
  // "- Group -" empties the list; the passes rank nothing until a group is chosen.
  EmptyForFreshFill();
  if (group.empty() || group == "- Group -") return;
  BuildMarketMovers();
  StartTimer();
}

// The timer ends itself at the first tick after the movers view has been left.
void OnMarketMoversTimer() {
  if (Watch().moversView) {
    BuildMarketMovers();
  } else if (Watch().window) {
    platform::KillTimer(Watch().window, kMarketMoversTimer);
  }
}

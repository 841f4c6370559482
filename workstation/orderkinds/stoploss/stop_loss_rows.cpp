/*
 * Keeps stop-loss records in display order as a vector of record indexes, with a mark per record
 * and a list control that follow it. Adding, updating and removing look the row up with
 * StopLossRowOf, then PlaceRow and TakeRow change vector, mark and list together. While the window
 * is hidden only the vector and marks move and listStale is set, so SyncStopLossListOnShow can
 * rebuild the list later. Texts and comparisons come from the record at call time, so a record
 * whose sort keys changed must pass through UpdateStopLossItem to reach its new place. Returned
 * records go to a separate vector and list that are only appended to here.
 */
#include "workstation/orderkinds/stoploss/stop_loss_rows.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/window/controls/listview.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/stoploss/stop_loss_book.h"
#include "workstation/orderkinds/stoploss/table/stop_loss_table.h"

namespace {

// The stored index is tried first; one outside the master table falls back to a search by scrip
// code. Null when neither leads to a record, so callers must test it.
const ScripMasterRecord* ScripOf(const StopLossRecord& r) {
  const auto& master = ScripMaster().scripMaster;
  int32_t i = r.scripIndex;
  if (i < 0 || size_t(i) >= master.size()) i = FindScripByCode(r.scripCode);
  return i >= 0 && size_t(i) < master.size() ? &master[size_t(i)] : nullptr;
}

// The length is bounded by the field size because the id may fill the field with no terminator.
// Trailing blanks are dropped so that padding affects neither display nor sorting.
std::string ScripIdOf(const StopLossRecord& r) {
  const ScripMasterRecord* s = ScripOf(r);
  if (!s) return {};
  std::string id(s->ScripId, strnlen(s->ScripId, sizeof s->ScripId));
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return id;
}

std::string ClientOf(const StopLossRecord& r) { return std::string(r.clientId, strnlen(r.clientId, sizeof r.clientId)); }

// Uses nothing but operator<, so one template serves numbers and strings; neither side less than
// the other means equal, 0.
template <class T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

// 09:15:30 gives 9 * 3600 + 15 * 60 + 30 = 33330.
int32_t Seconds(const StopLossRecord& r) { return r.time[0] * 3600 + r.time[1] * 60 + r.time[2]; }
// The record's time of day in milliseconds since midnight.
int32_t TimeToMilliseconds(const StopLossRecord& r) { return Seconds(r) * 1000; }

// The case numbers are the list's column positions and must stay in step with StopLossCellText. An
// unknown column makes all rows equal, which leaves a stable sort without effect.
int CompareColumn(const StopLossRecord& a, const StopLossRecord& b, int column) {
  switch (column) {
    case 0: return Order(a.side, b.side);
    case 1: return Order(int32_t(a.scripCode), int32_t(b.scripCode));
    case 2: return Order(ScripIdOf(a), ScripIdOf(b));
    case 3: return Order(int32_t{a.totalQty}, int32_t{b.totalQty});
    case 4: return Order(int32_t{a.revealedQty}, int32_t{b.revealedQty});
    case 5: return Order(int32_t{a.limitRate}, int32_t{b.limitRate});
    case 6: return Order(int32_t{a.triggerRate}, int32_t{b.triggerRate});
    case 7: return Order(ClientOf(a), ClientOf(b));
    case 8: return Order(TimeToMilliseconds(a), TimeToMilliseconds(b));
    case 9: return Order(int64_t{a.exchangeOrderId}, int64_t{b.exchangeOrderId});
    case 10:
      return Order(std::string(GetClientTypeName(a.clientType)), std::string(GetClientTypeName(b.clientType)));
    default: return 0;
  }
}

// The protection is held in hundredths of a percent: 150 shows as "M ( 1.50 % )".
std::string MarketText(const StopLossRecord& r) {
  if (r.marketProtection == kNoMarketProtection) return "M( )";
  char text[40];
  std::snprintf(text, sizeof text, "M ( %.2f %% )", r.marketProtection / 100.0);
  return text;
}

// The list shows the rows again from StopLossBook().rows, the selection kept.
void ShowStopLossRows() {
  StopLossBookState& b = StopLossBook();
  if (!b.list) return;
  if (!b.listLive) {
    b.listStale = true;
    return;
  }
  b.listStale = false;
  platform::ListView list(b.list);
  std::vector<int32_t> chosen;
  // The selection is remembered by record index, since row numbers may mean other records after
  // the rebuild.
  for (const int row : list.SelectedItems()) chosen.push_back(int32_t(list.ItemData(row)));
  list.DeleteAllItems();
  for (size_t i = 0; i < b.rows.size(); ++i) {
    list.InsertCallbackItem(int(i), platform::LParam(b.rows[i]));
    if (std::find(chosen.begin(), chosen.end(), b.rows[i]) != chosen.end()) list.Select(int(i));
  }
}

}  // namespace

bool IsCurrencyStopLoss(const StopLossRecord& r) {
  const ScripMasterRecord* s = ScripOf(r);
  return s && s->Segment == 'X';
}

// The rate is split with integer arithmetic, so no rounding enters: 123456 gives 1234 and 56,
// shown as " 1234.56"; a currency rate of 825075 gives 82 and 5075, shown as "   82.5075". The
// width of 5 pads with leading blanks, so code that parses or checks the text has to trim it
// first.
std::string StopLossRateText(int32_t rate, bool currency) {
  char text[40];
  const long whole = long(rate) / (currency ? 10000 : 100);
  const long part = std::labs(long(rate) % (currency ? 10000 : 100));
  std::snprintf(text, sizeof text, currency ? "%5ld.%04ld" : "%5ld.%02ld", whole, part);
  return text;
}

std::string StopLossCellText(const StopLossRecord& r, int column) {
  char text[104];
  switch (column) {
    case 0: return std::string(1, r.side);
    case 1: return std::to_string(r.scripCode);
    case 2: return ScripIdOf(r);
    case 3: return std::to_string(r.totalQty);
    case 4: return std::to_string(r.revealedQty);
    // A limit rate of 0 stands for a market order, so the protection is shown in place of a price.
    case 5: return r.limitRate == 0 ? MarketText(r) : StopLossRateText(r.limitRate, IsCurrencyStopLoss(r));
    case 6: return StopLossRateText(r.triggerRate, IsCurrencyStopLoss(r));
    case 7: return ClientOf(r);
    case 8:
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", r.time[0], r.time[1], r.time[2]);
      return text;
    case 9:
      std::snprintf(text, sizeof text, "%" PRId64 "%s", int64_t{r.exchangeOrderId}, "P");
      return text;
    case 10: return std::string(GetClientTypeName(r.clientType));
    default: return {};
  }
}

// Differs from the book in three columns: the scrip code is taken from the master table, blank
// when the index is outside it, and zero rates show as blank. The other columns share
// StopLossCellText.
std::string ReturnedStopLossCellText(const StopLossRecord& r, int column) {
  switch (column) {
    case 1: {
      const auto& master = ScripMaster().scripMaster;
      if (r.scripIndex < 0 || size_t(r.scripIndex) >= master.size()) return {};
      return std::to_string(master[size_t(r.scripIndex)].ScripCode);
    }
    case 5: return r.limitRate == 0 ? std::string() : StopLossRateText(r.limitRate, IsCurrencyStopLoss(r));
    case 6: return r.triggerRate == 0 ? std::string() : StopLossRateText(r.triggerRate, IsCurrencyStopLoss(r));
    default: return StopLossCellText(r, column);
  }
}

int CompareStopLossRows(int32_t a, int32_t b, int column, bool descending) {
  const StopLossRecord* ra = StopLossAt(a);
  const StopLossRecord* rb = StopLossAt(b);
  if (!ra || !rb) return 0;
  const int c = CompareColumn(*ra, *rb, column);
  // Negating leaves ties at 0, so equal records keep their relative order in both directions.
  return descending ? -c : c;
}

// Records of the same second are ordered by scrip id and then by exchange order id, which gives a
// steadier order than the time column of the book.
int CompareStopLossTimes(const StopLossRecord& a, const StopLossRecord& b) {
  if (const int c = Order(Seconds(a), Seconds(b))) return c;
  if (const int c = Order(ScripIdOf(a), ScripIdOf(b))) return c;
  return Order(int64_t{a.exchangeOrderId}, int64_t{b.exchangeOrderId});
}

// Two records are compared only if at least one of them is in state SlReturned; otherwise they
// count as equal. The last parameter means ascending here, the opposite sense of the one in
// CompareStopLossRows.
int CompareReturnedStopLossRows(int32_t a, int32_t b, int column, bool ascending) {
  const StopLossRecord* ra = StopLossAt(a);
  const StopLossRecord* rb = StopLossAt(b);
  if (!ra || !rb || (ra->state != SlReturned && rb->state != SlReturned)) return 0;
  int c = 0;
  if (column == 1) c = ra->scripIndex == -1 ? 0 : CompareColumn(*ra, *rb, 1);
  else if (column == 8) c = CompareStopLossTimes(*ra, *rb);
  else c = CompareColumn(*ra, *rb, column);
  return ascending ? c : -c;
}

namespace {

// The book's order now: the chosen column (time when none) in its direction.
struct RowOrder {
  int column;
  bool descending;
  bool operator()(int32_t x, int32_t y) const { return CompareStopLossRows(x, y, column, descending) < 0; }
};
// A sort column below zero means none was chosen, and column 8, the time, is used. The result is a
// snapshot, so it must be fetched again after the sort settings change.
RowOrder CurrentOrder() {
  const StopLossBookState& b = StopLossBook();
  return {b.sortColumn < 0 ? 8 : b.sortColumn, b.sortDescending};
}

void MarkListed(int32_t index, bool listed) {
  std::vector<uint8_t>& marks = StopLossBook().listed;
  // The marks grow on demand, new ones as 0; StopLossRowOf treats an index past the end as not
  // listed.
  if (size_t(index) >= marks.size()) marks.resize(size_t(index) + 1, 0);
  marks[size_t(index)] = listed ? 1 : 0;
}

// Puts record `index` among the rows where the order places it (after its
// equals, as a stable sort would); its list item too, selected when `selected`.
void PlaceRow(int32_t index, bool selected) {
  StopLossBookState& b = StopLossBook();
  const auto at = std::upper_bound(b.rows.begin(), b.rows.end(), index, CurrentOrder());
  // The row number is taken before the insert, which invalidates the iterator.
  const int row = int(at - b.rows.begin());
  b.rows.insert(at, index);
  MarkListed(index, true);
  if (!b.list) return;
  if (!b.listLive) {
    b.listStale = true;
    return;
  }
  platform::ListView list(b.list);
  list.InsertCallbackItem(row, platform::LParam(index));
  if (selected) list.Select(row);
}

// Takes row `row` out of the rows and the list; whether it was selected.
bool TakeRow(int row) {
  StopLossBookState& b = StopLossBook();
  const int32_t index = b.rows[size_t(row)];
  b.rows.erase(b.rows.begin() + row);
  MarkListed(index, false);
  if (!b.list) return false;
  if (!b.listLive) {
    b.listStale = true;
    return false;
  }
  platform::ListView list(b.list);
  // The selected state has to be read while the item still exists; the caller needs it to select
  // the row again elsewhere.
  const bool selected = platform::SendMessage(b.list, platform::LVM_GETITEMSTATE, platform::WParam(row),
                                              platform::LParam(platform::LVIS_SELECTED)) != 0;
  if (!list.DeleteItem(row)) b.hooks.box(b.window, "Failed to Update deletion in KDP", "KDP Error", platform::MB_OK);
  return selected;
}

}  // namespace

void SortStopLossRows() {
  StopLossBookState& b = StopLossBook();
  // PlaceRow puts a record after its equals, so the sort must be stable for both paths to agree on
  // one order.
  std::stable_sort(b.rows.begin(), b.rows.end(), CurrentOrder());
  ShowStopLossRows();
}

void SyncStopLossListOnShow(bool shown) {
  StopLossBookState& b = StopLossBook();
  // The flag is set before the rebuild, because ShowStopLossRows does nothing but mark the list
  // stale while it is off.
  b.listLive = shown;
  if (shown && b.listStale) ShowStopLossRows();
}

int StopLossRowOf(int32_t index) {
  const StopLossBookState& b = StopLossBook();
  // The mark answers "not listed" without a search, the usual case for a record being added.
  if (index < 0 || size_t(index) >= b.listed.size() || !b.listed[size_t(index)]) return -1;
  // Where the order places the record; a record whose keys changed since it
  // was placed (an answer wrote over its rates or time) is looked for.
  const auto [first, last] = std::equal_range(b.rows.begin(), b.rows.end(), index, CurrentOrder());
  auto it = std::find(first, last, index);
  if (it == last) it = std::find(b.rows.begin(), b.rows.end(), index);
  return it == b.rows.end() ? -1 : int(it - b.rows.begin());
}

int AddStopLossItem(int32_t index) {
  // The second test keeps a record from getting two rows in the book. Returns 1 only when a row
  // was added.
  if (!StopLossAt(index) || StopLossRowOf(index) >= 0) return 0;
  PlaceRow(index, false);
  return 1;
}

void UpdateStopLossItem(int32_t index) {
  StopLossBookState& b = StopLossBook();
  const int row = StopLossRowOf(index);
  if (row < 0) return;
  const RowOrder order = CurrentOrder();
  const size_t at = size_t(row);
  // Comparing with the two neighbours is enough as long as the other rows are in order. A tie with
  // a neighbour counts as in place, so the row does not jump among its equals.
  const bool inPlace = (at == 0 || !order(index, b.rows[at - 1])) &&
                       (at + 1 == b.rows.size() || !order(b.rows[at + 1], index));
  // The argument is evaluated before the call, so the row is out of the vector and the list before
  // PlaceRow searches for the new position, and its selection is carried over.
  if (!inPlace) return PlaceRow(index, TakeRow(row));
  if (b.list && !platform::ListView(b.list).RedrawItems(row, row))
    b.hooks.box(b.window, "Failed to Update StopLoss Order", "Error", platform::MB_OK);
}

void RemoveStopLossItem(int32_t index) {
  const int row = StopLossRowOf(index);
  if (row >= 0) TakeRow(row);
}

void AddReturnedStopLossItem(int32_t index) {
  StopLossBookState& b = StopLossBook();
  if (!StopLossAt(index)) return;
  // The size before the push is the new row's number, so list and vector stay aligned.
  const int row = int(b.returnedRows.size());
  b.returnedRows.push_back(index);
  if (b.returnedList) platform::ListView(b.returnedList).InsertCallbackItem(row, platform::LParam(index));
}

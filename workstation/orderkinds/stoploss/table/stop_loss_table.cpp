/*
 * Keeps the stop-loss records in a vector, with a map beside it from (scrip code, order id) to the
 * ordered set of indexes filed under that key. TakeStopLossRecord hands out a free record and
 * grows the table when none is left; lookups go through the map rather than over the records. All
 * functions share one state object. AllocStopLossTable leaves highIndex as it was, so its caller
 * must then run InitStopLossRecords(0) and store the result there, because finds and free scans
 * stop at highIndex.
 */
#include "workstation/orderkinds/stoploss/table/stop_loss_table.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Held through a pointer so that ResetStopLossTable can replace the state whole, hooks included;
// references and record pointers taken before that are then dead.
std::unique_ptr<StopLossTableState>& StatePointer() {
  static auto state = std::make_unique<StopLossTableState>();
  return state;
}

constexpr std::string_view kAllocationFailure = "Stop Loss Orders Data : Memory Allocation Failure";
constexpr std::string_view kExpansionFailure = "Stop Loss Orders Data : Memory Expansion Failure";
constexpr std::string_view kTableFull =
    "Stop Loss Orders Data : Table Full (65536 orders); delete or let orders trigger before adding more";

int16_t SettingProtection(StopLossTableState& t) {
  return t.hooks.marketProtectionSetting.Available() ? t.hooks.marketProtectionSetting() : kNoMarketProtection;
}

// Looks the record up by keyOf, not by its own fields, which may already hold the new key.
void Unfile(StopLossTableState& t, int32_t index) {
  auto it = t.byKey.find(t.keyOf[size_t(index)]);
  if (it == t.byKey.end()) return;
  it->second.erase(index);
  if (it->second.empty()) t.byKey.erase(it);
}

void File(StopLossTableState& t, int32_t index) {
  const StopLossRecord& r = t.records[size_t(index)];
  t.keyOf[size_t(index)] = {int32_t(r.scripCode), int64_t(r.exchangeOrderId)};
  t.byKey[t.keyOf[size_t(index)]].insert(index);
}

// Makes the table `size` records long; false (nothing changed) when memory refuses.
bool Resize(StopLossTableState& t, size_t size) {
  // Both vectors get their memory before either changes length, so a refusal cannot leave keyOf
  // shorter than records.
  try {
    t.records.reserve(size);
    t.keyOf.reserve(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const size_t old = t.records.size();
  t.records.resize(size);
  t.keyOf.resize(size);
  // A new record has scrip code 0 and order id 0, so it is filed under (0, 0), matching its keyOf
  // entry.
  std::set<int32_t>& empty = t.byKey[{0, 0}];
  for (size_t i = old; i < size; ++i) empty.insert(int32_t(i));
  return true;
}

}  // namespace

StopLossTableState& StopLossTable() { return *StatePointer(); }
void ResetStopLossTable() { StatePointer() = std::make_unique<StopLossTableState>(); }

int AllocStopLossTable() {
  StopLossTableState& t = StopLossTable();
  t.records.clear();
  t.keyOf.clear();
  t.byKey.clear();
  if (!Resize(t, kStopLossTableStep)) {
    t.hooks.errorBox(kAllocationFailure);
    return 0;
  }
  t.allocated = true;
  return 1;
}

int InitStopLossRecords(int32_t start) {
  StopLossTableState& t = StopLossTable();
  const int16_t protection = SettingProtection(t);
  // The cap matters for the last, shorter block: a start of 65000 gives an end of 65536, and 65535
  // is returned.
  const int32_t end = std::min<int32_t>(start + kStopLossTableStep, int32_t(t.records.size()));
  for (int32_t i = std::max(start, 0); i < end; ++i) {
    Unfile(t, i);
    t.records[size_t(i)] = StopLossRecord{};
    t.records[size_t(i)].marketProtection = protection;
    File(t, i);
  }
  t.current = start;
  return end - 1;
}

int ExpandStopLossTable() {
  StopLossTableState& t = StopLossTable();
  const int32_t old = int32_t(t.records.size());
  if (old >= kStopLossTableMost) {
    t.hooks.errorBox(kTableFull);
    return 0;
  }
  const int32_t size = std::min(old + kStopLossTableStep, kStopLossTableMost);
  if (!Resize(t, size_t(size))) {
    t.hooks.errorBox(kExpansionFailure);
    return 0;
  }
  // InitStopLossRecords also makes `old` current, so the next order takes the first of the added
  // records.
  t.highIndex = InitStopLossRecords(old);
  return 1;
}

int NextFreeStopLossRecord() {
  const StopLossTableState& t = StopLossTable();
  const int32_t size = int32_t(t.records.size());
  if (t.current >= 0 && t.current < size && t.records[size_t(t.current)].state == SlFree) return t.current;
  for (int32_t i = 0; i <= t.highIndex && i < size; ++i)
    if (t.records[size_t(i)].state == SlFree) return i;
  return -1;
}

// The record stays SlFree until the caller sets its state; two calls without that in between
// return the same index.
int TakeStopLossRecord() {
  StopLossTableState& t = StopLossTable();
  t.current = NextFreeStopLossRecord();
  if (t.current < 0) {
    if (!ExpandStopLossTable()) {
      t.current = 0;
      return -1;
    }
    t.current = NextFreeStopLossRecord();
  }
  return t.current;
}

int FindStopLossRecord(int32_t scripCode, int64_t orderId) {
  const StopLossTableState& t = StopLossTable();
  const auto it = t.byKey.find({scripCode, orderId});
  if (it == t.byKey.end()) return -1;
  // The set runs in ascending order, so the first match is the lowest index, and once one lies
  // past highIndex the rest do too.
  for (const int32_t i : it->second) {
    if (i > t.highIndex) break;
    const StopLossRecord& r = t.records[size_t(i)];
    // Checked again so that a record whose key fields were changed without refiling is not
    // returned for its old key.
    if (r.scripCode == scripCode && r.exchangeOrderId == orderId) return i;
  }
  return -1;
}

void ClearStopLossRecord(int32_t index) {
  StopLossRecord* r = StopLossAt(index);
  if (!r) return;
  r->state = SlFree;
  r->exchangeOrderId = 0;
  r->scripCode = 0;
  r->totalQty = r->revealedQty = r->limitRate = r->triggerRate = 0;
  std::memset(r->clientId, 0, sizeof r->clientId);
  r->side = 0;
  std::memset(r->time, 0, sizeof r->time);
  std::memset(r->date, 0, sizeof r->date);
  r->retention = 0;
  r->clientType = kStopLossDefaultClientType;
  r->marketProtection = SettingProtection(StopLossTable());
  // Comes after the key fields are zeroed, which moves the record to the (0, 0) set.
  RekeyStopLossRecord(index);
}

// The pointer holds only until the table grows, since growth can move the records.
StopLossRecord* StopLossAt(int32_t index) {
  StopLossTableState& t = StopLossTable();
  if (index < 0 || size_t(index) >= t.records.size()) return nullptr;
  return &t.records[size_t(index)];
}

void SetStopLossKey(int32_t index, int32_t scripCode, int64_t orderId) {
  StopLossRecord* r = StopLossAt(index);
  if (!r) return;
  r->scripCode = scripCode;
  r->exchangeOrderId = orderId;
  RekeyStopLossRecord(index);
}

void RekeyStopLossRecord(int32_t index) {
  StopLossTableState& t = StopLossTable();
  if (index < 0 || size_t(index) >= t.records.size()) return;
  const StopLossRecord& r = t.records[size_t(index)];
  if (t.keyOf[size_t(index)] == std::pair<int32_t, int64_t>{int32_t(r.scripCode), int64_t(r.exchangeOrderId)}) return;
  Unfile(t, index);
  File(t, index);
}

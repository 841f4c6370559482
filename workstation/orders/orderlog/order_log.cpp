/*
 * Holds the order log in memory as a block of entries that grows in fixed steps. An append takes
 * the zeroed slot at the count, fills it from an order, a stop loss or a trade depending on the
 * event, and only then commits it by raising the count. AllocOrderLog has to run before the first
 * append, since without storage each append is dropped. Readers get a view of the counted entries
 * through OrderLogEntries, and growing or freeing the block invalidates that view.
 */
#include "workstation/orders/orderlog/order_log.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "common/trace.h"
#include "platform/window/message_box.h"
#include "workstation/market/market_boxes.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/book/scrip_master_record_at.h"

namespace {

// Created on first use and replaced as a whole by ResetOrderLog, which also discards the source
// hooks and invalidates references to the old state.
std::unique_ptr<OrderLogState>& OrderLogPointer() {
  static auto state = std::make_unique<OrderLogState>();
  return state;
}

void ErrorBox(std::string_view text) {
  const OrderLogSources& s = OrderLog().sources;
  if (s.errorBox) s.errorBox(text);
  else ShowPlatformMessageBox(0, text, kOrderLogErrorCaption, platform::MB_OK | platform::MB_ICONERROR);
}

// Resizes the block to `entries`, new entries zero; false when the memory does not give it.
bool Resize(OrderLogState& s, size_t entries) {
  // The configured limit is treated just like a failed allocation. In both cases the existing
  // entries and lastIndex stay as they were.
  if (entries > s.memoryLimitEntries) return false;
  try {
    s.entries.resize(entries, protocol::OrderLogEntry{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Kept at the storage size minus one, whatever the count is; Commit depends on it.
  s.lastIndex = int32_t(s.entries.size()) - 1;
  return true;
}

// Copies up to the first NUL, the end of the text or N - 1 characters, whichever comes first. The
// field is zeroed beforehand, so it is always terminated and carries no old bytes into the file:
// 20 characters going into a 12-byte field keep the first 11.
template <size_t N>
void CopyText(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  const size_t n = std::min({text.size(), N - 1, text.find('\0')});
  std::memcpy(field, text.data(), n);
}

// The source may fill its array without a terminator, so the scan is limited to M bytes.
template <size_t N, size_t M>
void CopyField(char (&field)[N], const char (&source)[M]) {
  CopyText(field, std::string_view(source, strnlen(source, M)));
}

// Order stamps keep year - 1900; the log keeps two digits.
void CopyStamp(protocol::OrderLogEntry& e, const uint8_t time[3], const uint8_t date[3]) {
  std::memcpy(e.time, time, 3);
  e.date[0] = date[0];
  e.date[1] = date[1];
  // A year stamp of 124 becomes 24, and a value that already has two digits passes through
  // unchanged.
  e.date[2] = uint8_t(date[2] % 100);
}

void FillFromOrder(protocol::OrderLogEntry& e, const OrderRecord& r, const ScripMasterRecord& scrip) {
  e.scripCode = r.ScripCode;
  e.quantity = r.PendingQty;
  e.revealedQty = r.RevealedQty;
  // Order types 'C' and 'G' are logged with rate 0 whatever the order holds. AppendOrderLogRows
  // overrides this afterwards.
  e.rate = (r.OrderType == 'C' || r.OrderType == 'G') ? 0 : r.Rate;
  e.exchangeOrderId = r.ExchangeOrderId;
  e.retention = r.Retention;
  e.clientType = r.ClientType;
  e.orderType = r.OrderType;
  e.side = r.Side;
  // The stamp holds the time in its first three bytes and the date in the next three.
  CopyStamp(e, r.OrderStamp, r.OrderStamp + 3);
  CopyField(e.clientId, r.ClientId);
  CopyField(e.scripId, scrip.ScripId);
}

// Leaves rate at the zero set by NextEntry, since a stop loss carries its prices in triggerRate
// and limitRate. The order type is always logged as 'P'.
bool FillFromStopLoss(protocol::OrderLogEntry& e, const OrderLogStopLoss& sl) {
  const ScripMasterRecord* scrip = ScripMasterRecordAt(sl.scripIndex);
  if (!scrip) return false;
  e.scripCode = sl.scripCode;
  e.quantity = sl.totalQty;
  e.revealedQty = sl.revealedQty;
  e.triggerRate = sl.triggerRate;
  e.limitRate = sl.limitRate;
  e.exchangeOrderId = sl.exchangeOrderId;
  e.retention = sl.retention;
  e.clientType = sl.clientType;
  e.orderType = 'P';
  e.side = sl.side;
  CopyStamp(e, sl.time, sl.date);
  CopyText(e.clientId, sl.clientId);
  CopyField(e.scripId, scrip->ScripId);
  return true;
}

bool FillFromTrade(protocol::OrderLogEntry& e, int16_t event, const OrderLogTrade& t) {
  const ScripMasterRecord* scrip = ScripMasterRecordAt(FindScripById(t.scripId));
  if (!scrip) return false;
  e.scripCode = scrip->ScripCode;
  CopyField(e.scripId, scrip->ScripId);
  e.quantity = t.quantity;
  e.rate = t.rate;
  e.exchangeOrderId = t.exchangeOrderId;
  e.tradeNumber = t.tradeNumber;
  e.clientType = t.clientType;
  e.side = t.side;
  e.orderType = t.orderType;
  // The entry is stamped with the current time, taken from the clock hook, because it records the
  // rectification and not the trade.
  const OrderLogClock now = OrderLog().sources.clock();
  const uint8_t time[3] = {now.hour, now.minute, now.second};
  const uint8_t date[3] = {now.day, now.month, now.year};
  CopyStamp(e, time, date);
  CopyText(e.clientId, t.clientId);
  // Client id events record the new id beside the old one. The remaining trade events record the
  // new client type instead, and a change to the own type also replaces the logged client id with
  // "OWN".
  if (event == kLogEventClientIdRectified || event == kLogEventClientIdRectifyFailed) {
    CopyText(e.newClientId, t.newClientId);
  } else {
    e.rectifiedClientType = t.rectifiedClientType;
    if (t.rectifiedClientType == kClientTypeOwn) CopyText(e.clientId, "OWN");
  }
  return true;
}

// Stores the event's own fields and counts the entry; the store grows when full.
void Commit(OrderLogState& s, int16_t event, uint16_t detail, std::string_view text) {
  protocol::OrderLogEntry& e = s.entries[size_t(s.count)];
  e.detail = detail;
  CopyText(e.text, text);
  e.eventCode = event;
  // The kind separates client id rectifications ('Y') and client type rectifications ('I') from
  // the rest ('N'); the CSV writer lists only 'N'.
  e.recordKind = (event == kLogEventClientIdRectified || event == kLogEventClientIdRectifyFailed) ? 'Y'
                 : (event == kLogEventClientTypeRectified || event == kLogEventClientTypeRectifyFailed) ? 'I'
                                                                                                          : 'N';
  ++s.count;
  // Grows as soon as the last slot is used, so the next append finds room. With 500 slots
  // lastIndex is 499, and storing the 500th entry makes the count 500. Growth may move the
  // storage, so the reference e must not be used after this line.
  if (s.count > s.lastIndex) GrowOrderLog();
}

// The entry at the count, or none when the store has no room (a growth failed).
protocol::OrderLogEntry* NextEntry(OrderLogState& s) {
  if (s.count < 0 || size_t(s.count) >= s.entries.size()) {
    ++s.dropped;
    TracePrintf("order log: no room for entry %d: not logged\n", s.count);
    return nullptr;
  }
  protocol::OrderLogEntry& e = s.entries[size_t(s.count)];
  // Clears what an abandoned fill or an earlier use of the slot left behind; the fill functions
  // set only some of the fields and count on the others being zero.
  e = protocol::OrderLogEntry{};
  return &e;
}

bool IsOrderEvent(int16_t event) {
  return (event >= kLogEventAddAccepted && event <= kLogEventDeleteRefused) ||
         (event >= kLogEventBasketAdd && event <= kLogEventBasketDeleteRefused) || event == kLogEventRrmChanged ||
         event == kLogEventRrmUnchanged;
}

bool FillOrderEvent(protocol::OrderLogEntry& e, int32_t index, int16_t event) {
  const OrderLogSources& src = OrderLog().sources;
  std::optional<OrderRecord> source;
  // A refused modification is logged from the snapshot hook, and index is not used for it. Other
  // events read the order at index and fail when there is none.
  if (event == kLogEventModifyRefused) source = src.modifySnapshot();
  else if (const OrderRecord* r = OrderAt(index)) source = *r;
  if (!source) return false;
  const ScripMasterRecord* scrip = ScripMasterRecordAt(source->ScripIndex);
  if (!scrip) return false;
  FillFromOrder(e, *source, *scrip);
  const char type = source->OrderType;
  // For these cases the quantity of the modification replaces the pending quantity that
  // FillFromOrder took from the order.
  if ((event == kLogEventModifyAccepted && type != 'O') ||
      (event == kLogEventModifyRefused && type != 'O' && type != 'A'))
    e.quantity = src.modifyQuantity();
  return true;
}

}  // namespace

OrderLogState& OrderLog() { return *OrderLogPointer(); }
void ResetOrderLog() { OrderLogPointer() = std::make_unique<OrderLogState>(); }

// Starts over with one empty block; entries logged before the call are lost, even when the
// allocation fails.
int AllocOrderLog() {
  OrderLogState& s = OrderLog();
  s.entries.clear();
  s.count = 0;
  s.lastIndex = -1;
  if (!Resize(s, kOrderLogBlockEntries)) {
    ErrorBox(kOrderLogAllocationFailureText);
    return 0;
  }
  return 1;
}

int GrowOrderLog() {
  OrderLogState& s = OrderLog();
  if (!Resize(s, s.entries.size() + kOrderLogBlockEntries)) {
    ErrorBox(kOrderLogExpansionFailureText);
    return 0;
  }
  return 1;
}

// Clears only slots that exist, but the returned last index is not limited to them: with 100
// slots, first 98 and count 5 clear slots 98 and 99 and return 102.
int32_t InitOrderLogEntries(int32_t first, int32_t count) {
  OrderLogState& s = OrderLog();
  const int32_t end = std::clamp(first + count, 0, int32_t(s.entries.size()));
  for (int32_t i = std::max(first, 0); i < end; ++i) s.entries[size_t(i)] = protocol::OrderLogEntry{};
  return first + count - 1;
}

// Keeps the storage and the old bytes; each slot is zeroed when NextEntry hands it out again.
void ResetOrderLogCount() { OrderLog().count = 0; }

void FreeOrderLog() {
  OrderLogState& s = OrderLog();
  // Swapping with an empty vector gives the memory back, whereas clear() would keep the capacity.
  // Appends are then dropped until AllocOrderLog runs again.
  std::vector<protocol::OrderLogEntry>().swap(s.entries);
  s.count = 0;
  s.lastIndex = -1;
}

// The event code selects the source, and with it what index refers to: an order, a stop loss or a
// trade. If that source cannot be found, nothing is committed and the slot is reused by the next
// append.
void AppendOrderLog(int32_t index, int16_t event, uint16_t detail, std::string_view text) {
  OrderLogState& s = OrderLog();
  protocol::OrderLogEntry* e = NextEntry(s);
  if (!e) return;
  bool filled = false;
  if (IsOrderEvent(event)) {
    filled = FillOrderEvent(*e, index, event);
  } else if (event >= kLogEventStopLossAdd && event <= kLogEventStopLossDeleteRefused) {
    const std::optional<OrderLogStopLoss> sl = s.sources.stopLoss(index);
    filled = sl && FillFromStopLoss(*e, *sl);
  } else if (event >= kLogEventClientIdRectified && event <= kLogEventClientTypeRectifyFailed) {
    const std::optional<OrderLogTrade> t = s.sources.trade(index);
    filled = t && FillFromTrade(*e, event, *t);
  } else {
    TracePrintf("order log: event %d is not one of this log's (1 to 24; 7 and 8 come by rows): not logged\n", event);
  }
  if (filled) Commit(s, event, detail, text);
}

void AppendOrderLogRows(int16_t event, std::span<const OrderRecord> rows, uint16_t detail, std::string_view text) {
  OrderLogState& s = OrderLog();
  for (const OrderRecord& row : rows) {
    const ScripMasterRecord* scrip = ScripMasterRecordAt(FindScripByCode(row.ScripCode));
    if (!scrip) return;
    // Fetched anew for each row, because the Commit of the previous row may have moved the
    // storage.
    protocol::OrderLogEntry* e = NextEntry(s);
    if (!e) return;
    FillFromOrder(*e, row, *scrip);
    // Puts back the row's own rate, which FillFromOrder sets to 0 for types 'C' and 'G'.
    e->rate = row.Rate;
    Commit(s, event, detail, text);
  }
}

// A view, not a copy: it stays valid only until the storage is grown, replaced or freed. The clamp
// keeps it inside the storage whatever the count says.
std::span<const protocol::OrderLogEntry> OrderLogEntries() {
  const OrderLogState& s = OrderLog();
  return {s.entries.data(), size_t(std::clamp<int32_t>(s.count, 0, int32_t(s.entries.size())))};
}

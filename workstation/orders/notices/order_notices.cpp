/*
 * Applies the host's market-to-limit conversions, IOC kills and pages of downloaded orders to the
 * order table. HandleOrderNoticeMessage takes the bytes from a window message, offers them to the
 * message screen and passes the notice on. A notice whose order is not found is parked in the
 * shared NoticeState, and DrainUnprocessedNotices applies it once the order's record carries its
 * scrip code and exchange id. The same state holds the hooks through which limits, alerts and
 * boxes are reached.
 */
#include "workstation/orders/notices/order_notices.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/window/message_box.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/notices/order_download_entry.h"

namespace {

// Held by pointer so that ResetNotices can replace stores, hooks and limit together; a reference
// taken from Notices() before a reset dangles after it.
std::unique_ptr<NoticeState>& NoticesPointer() {
  static auto state = std::make_unique<NoticeState>();
  return state;
}

// memcpy reads a value at an offset that need not be aligned. The length is not checked here:
// callers compare the size first.
template <class T>
T At(const uint8_t* bytes, size_t offset) {
  T value{};
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

int Box(std::string_view text, std::string_view caption, uint32_t type) {
  const auto& box = Notices().hooks.showBox;
  return box ? box(text, caption, type) : platform::MessageBox(0, text, caption, type);
}

std::string ScripIdOf(int32_t scripCode, bool& known) {
  const int32_t index = FindScripByCode(scripCode);
  const auto& master = ScripMaster().scripMaster;
  known = index >= 0 && static_cast<size_t>(index) < master.size();
  if (!known) return {};
  const char* id = master[static_cast<size_t>(index)].ScripId;
  // strnlen bounds the read, so an id that fills its field without a terminator is still read
  // inside the field.
  return std::string(id, strnlen(id, sizeof master[0].ScripId));
}

// Text beyond 255 characters is cut. The values go to snprintf unchecked, which is why callers
// cast quantities to long for %ld.
std::string Format(const char* format, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

template <class Notice>
bool Park(std::vector<Notice>& store, const Notice& notice, std::string_view failure) {
  // At the limit the notice is dropped after the box; below it the notice waits at the end of the
  // store, so the oldest is found first.
  if (store.size() >= Notices().storeLimit) {
    Box(failure, "error", platform::MB_OK);
    return false;
  }
  store.push_back(notice);
  return true;
}

// The killed rest of an order that leaves the book at once (basket and market orders).
void RemoveKilled(int32_t index, const IocCancelNotice& n) {
  const NoticeHooks& h = Notices().hooks;
  // Limits go back while the record still holds the order; the caller sets it free only after
  // this.
  if (h.releaseKilledLimits) h.releaseKilledLimits(index, n.killedQty);
  RemovePendingOrderItem(index);
}

}  // namespace

NoticeState& Notices() { return *NoticesPointer(); }
void ResetNotices() { NoticesPointer() = std::make_unique<NoticeState>(); }

bool ReadMarketToLimit(const uint8_t* b, size_t size, MarketToLimitNotice& out) {
  if (!b || size < kMarketToLimitSize) return false;
  // Bytes 16 to 19 are not read. On a null pointer or short input `out` keeps its former content.
  out = {At<int32_t>(b, 0), At<int32_t>(b, 4), At<int64_t>(b, 8), At<int32_t>(b, 20)};
  return true;
}

bool ReadIocCancel(const uint8_t* b, size_t size, IocCancelNotice& out) {
  if (!b || size < kIocCancelSize) return false;
  out = {At<int32_t>(b, 0), At<int32_t>(b, 4), At<int64_t>(b, 8), At<int32_t>(b, 16), At<int32_t>(b, 20)};
  return true;
}

void ApplyMarketToLimit(const MarketToLimitNotice& n) {
  const int32_t index = FindOrderIndex(n.scripCode, n.exchangeOrderId);
  OrderRecord* r = index >= 0 ? OrderAt(index) : nullptr;
  if (!r) {
    Park(Notices().unprocessedConvertToLimit, n, "UnProcessed Convert To Limit allocation failed");
    return;
  }
  r->Rate = n.rate;
  // 'B' is kept because ApplyIocCancel recognises basket orders by it.
  if (r->OrderType != 'B') r->OrderType = 'L';
  if (Notices().hooks.refreshRow) Notices().hooks.refreshRow(index);
}

// Takes one of three ways. Basket orders and 'G' orders with a retention leave the book at once
// with a status line; other orders are settled as executed or fully killed and reported by an
// alert or a box. An order not in the table has its notice parked.
void ApplyIocCancel(const IocCancelNotice& n) {
  NoticeState& s = Notices();
  const NoticeHooks& h = s.hooks;
  const int32_t index = FindOrderIndex(n.scripCode, n.exchangeOrderId);
  OrderRecord* r = index >= 0 ? OrderAt(index) : nullptr;
  if (!r) {
    Park(s.unprocessedIocKills, n, "UnProcessed kill IOC allocation failed");
    return;
  }
  bool known = false;
  const std::string scripId = ScripIdOf(r->ScripCode, known);
  if ((r->KindTag == 45 && r->OrderType == 'G') || r->OrderType == 'B') {
    if (!known) return;
    if (h.basketStatus) h.basketStatus(Format("Basket Order %s/%ld killed", scripId.c_str(), long(n.killedQty)));
    RemoveKilled(index, n);
    if (h.moveBasketOrderToKilled) h.moveBasketOrderToKilled(index);
    // Freed last, so that the hooks above still find the order in its record.
    OrderAt(index)->State = kOrderFree;
    return;
  }
  if (r->OrderType == 'G' && r->Retention != 0) {
    if (!known) return;
    if (h.marketKillStatus) h.marketKillStatus(Format("Market Order %s/%ld killed", scripId.c_str(), long(n.killedQty)));
    RemoveKilled(index, n);
    OrderAt(index)->State = kOrderFree;
    return;
  }
  r->LastTradeNo = static_cast<uint32_t>(n.lastTradeNo);
  // With 100 ordered, 60 executed and 40 killed, the pending 40 become 0. At a rate of 12345 the
  // executed value is then 60 * 123.45 = 7407.
  r->PendingQty -= n.killedQty;
  // Stays 'E' when the scrip is not found, so the rate is then divided by 100.
  char segment = 'E';
  {
    const int32_t scrip = FindScripByCode(r->ScripCode);
    if (scrip >= 0 && static_cast<size_t>(scrip) < ScripMaster().scripMaster.size())
      segment = ScripMaster().scripMaster[static_cast<size_t>(scrip)].Segment;
  }
  r->ExecutedValue = static_cast<double>(r->ExecutedQty) * (r->Rate / (segment == 'X' ? 10000.0 : 100.0));
  // Copied now because the calls below change the books and the record may be freed; `r` is not
  // used after the next lines.
  const int32_t total = r->TotalQty;
  const int32_t kindTag = r->KindTag;
  // strchr also finds the terminating zero, so an order type of 0 has to be ruled out separately.
  const bool sell = r->Side == 'S' && std::strchr("PCLG", r->OrderType) != nullptr && r->OrderType != 0;
  if ((r->PendingQty == 0 && r->ExecutedQty != 0) || n.killedQty != 0) AddExecutedOrderItem(index);
  // A kill of the whole quantity leaves nothing executed and frees the record; a partial kill or
  // none leaves it executed.
  OrderAt(index)->State = total == n.killedQty ? kOrderFree : kOrderExecuted;
  h.stopOrderEntryTimer();
  const char* side = sell ? "SELL " : "BUY ";
  std::string text;
  // These kinds get a shorter text without the scrip id, for the alert further down. The executed
  // part is worked out as total less killed: 100 less 40 gives 60.
  if (kindTag == 41 || kindTag == 42 || kindTag == 43) {
    if (n.killedQty == 0) text = Format("%ld %s Fully Executed", long(total), side);
    else if (n.killedQty == total) text = Format("%ld %s Fully Killed", long(n.killedQty), side);
    else text = Format("%s Killed:%ld Executed:%ld ", side, long(n.killedQty), long(total - n.killedQty));
  } else {
    if (n.killedQty == 0) text = Format("%s / %ld / %s\nFully Executed", scripId.c_str(), long(total), side);
    else if (n.killedQty == total) text = Format("%s / %ld / %s\nFully Killed", scripId.c_str(), long(n.killedQty), side);
    else
      text = Format("%s / %ld / %s\n Killed       :%7ld \nExecuted :%7ld ", scripId.c_str(), long(total), side,
                    long(n.killedQty), long(total - n.killedQty));
  }
  RemovePendingOrderItem(index);
  if (h.releaseKilledLimits) h.releaseKilledLimits(index, n.killedQty);
  if (kindTag == 41 || kindTag == 42 || kindTag == 43) {
    if (h.squareOffAlert) h.squareOffAlert(index, text);
  } else {
    // The box comes last because it holds this call until it is answered; by then the rows, the
    // state and the limits are settled.
    Box(text, "IOC MESSAGE", platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_TASKMODAL);
  }
}

// Call it once the order has its scrip code and exchange id, by which parked notices are matched.
// One call takes at most one kill and one conversion for the order.
void DrainUnprocessedNotices(int32_t orderIndex) {
  NoticeState& s = Notices();
  const OrderRecord* r = OrderAt(orderIndex);
  if (!r) return;
  // Copied because the steps below may free or change the record, while the second search still
  // needs both values.
  const int32_t code = r->ScripCode;
  const int64_t id = r->ExchangeOrderId;
  // Trades go first: ApplyIocCancel works out the executed value from the executed quantity, which
  // must already include them.
  if (s.hooks.drainParkedTrades) s.hooks.drainParkedTrades(orderIndex);
  auto mine = [&](const auto& n) { return n.scripCode == code && n.exchangeOrderId == id; };
  if (auto it = std::find_if(s.unprocessedIocKills.begin(), s.unprocessedIocKills.end(), mine);
      it != s.unprocessedIocKills.end()) {
    // The notice is copied and removed before it is applied, since applying can park a notice in
    // this same store and make the iterator invalid.
    const IocCancelNotice n = *it;
    RemoveUnprocessedIocKill(int32_t(it - s.unprocessedIocKills.begin()));
    ApplyIocCancel(n);
  }
  if (auto it = std::find_if(s.unprocessedConvertToLimit.begin(), s.unprocessedConvertToLimit.end(), mine);
      it != s.unprocessedConvertToLimit.end()) {
    const MarketToLimitNotice n = *it;
    RemoveUnprocessedConvertToLimit(int32_t(it - s.unprocessedConvertToLimit.begin()));
    ApplyMarketToLimit(n);
  }
}

namespace {
template <class Notice>
int RemoveParked(std::vector<Notice>& store, int32_t index) {
  // An index outside the store is ignored and the answer is still 1. The remaining notices keep
  // their order.
  if (index >= 0 && size_t(index) < store.size()) store.erase(store.begin() + index);
  return 1;
}
}  // namespace

int RemoveUnprocessedIocKill(int32_t index) { return RemoveParked(Notices().unprocessedIocKills, index); }
int RemoveUnprocessedConvertToLimit(int32_t index) { return RemoveParked(Notices().unprocessedConvertToLimit, index); }

// Turns the entries of one page into pending orders and answers how many were stored. Entries with
// an unknown scrip or a refused booking are passed over and not counted; when the table cannot
// grow, the orders stored so far stay.
int LoadOrderDownloadPage(const uint8_t* page, size_t size) {
  if (!page || size < 8) return 0;
  const int32_t stated = At<int32_t>(page, 4);
  const int32_t room = static_cast<int32_t>((size - 8) / kDownloadEntrySize);
  // The stated count is held between 0 and what the page has room for. With 74-byte entries, a
  // page of 240 bytes has room for (240 - 8) / 74 = 3, so a stated 5 becomes 3.
  const int32_t count = std::clamp(stated, 0, std::min(kDownloadEntriesMax, room));
  const NoticeHooks& h = Notices().hooks;
  int stored = 0;
  for (int32_t e = 0; e < count; ++e) {
    const protocol::OrderDownloadEntry entry =
        ReadOrderDownloadEntry(page + 8 + static_cast<size_t>(e) * kDownloadEntrySize);
    const int32_t scrip = FindScripByCode(entry.scripCode);
    if (scrip < 0) continue;
    // Each order takes a free record: a second download never writes over live orders.
    int32_t index = NextFreeOrderSlot();
    if (index < 0) {
      if (!GrowOrderTable()) return stored;
      index = NextFreeOrderSlot();
      if (index < 0) return stored;
    }
    OrderTable().NextOrderSlot = index;
    OrderRecord& r = *OrderAt(index);
    SetOrderKey(index, entry.scripCode, entry.exchangeOrderId);
    r.Rate = entry.rate;
    r.RevealedQty = entry.revealedQty;
    // The entry's quantity is taken as wholly open: total and pending are equal and the executed
    // fields start at 0.
    r.TotalQty = r.PendingQty = entry.quantity;
    r.EntryQty = static_cast<uint32_t>(r.TotalQty);
    r.ExecutedQty = 0;
    r.ExecutedValue = 0;
    r.Retention = entry.retention;
    r.LastTradeNo = static_cast<uint32_t>(entry.lastTradeNo);
    r.OrderType = static_cast<char>(std::toupper(static_cast<unsigned char>(entry.orderType)));
    r.Side = static_cast<char>(std::toupper(static_cast<unsigned char>(entry.side)));
    SetOrderStampFromDownload(r, entry);
    // Cleared first, because the slot may hold an earlier order's id and the copy of at most 11
    // bytes writes no terminator.
    std::memset(r.ClientId, 0, sizeof r.ClientId);
    std::memcpy(r.ClientId, entry.clientId, strnlen(entry.clientId, 11));
    // Has to follow the assignment from the entry's own type above, which would otherwise
    // overwrite the 'P'.
    if (entry.stopLossOrigin == 1) r.OrderType = 'P';
    r.ClientType = entry.clientType;
    std::memcpy(&r.LocationId, entry.hostBytes, sizeof r.LocationId);
    r.KindTag = 0;
    r.HostTag = 0;
    r.ScripIndex = scrip;
    r.State = kOrderPending;
    // The hook gets an index whose record is already filled and pending. If it refuses, the slot
    // is given back and a later entry can use it.
    if (h.bookDownloadedOrder && !h.bookDownloadedOrder(index)) {
      FreeOrderRecord(index);
      continue;
    }
    // A type outside this list gets no pending row, yet its record stays pending and is counted.
    if (std::strchr("LOAPKBGC", r.OrderType) != nullptr && r.OrderType != 0) AddPendingOrderItem(index);
    ++stored;
  }
  return stored;
}

// True means the message was one of the three handled here, even if its pointer was null; false
// leaves it to the caller.
bool HandleOrderNoticeMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  const NoticeHooks& h = Notices().hooks;
  switch (message) {
    case kMarketToLimitMessage: {
      MarketToLimitNotice n;
      // A window message carries no length, so the full notice size is assumed and the check
      // catches a null pointer alone. The sender's buffer must hold that many bytes.
      if (!ReadMarketToLimit(bytes, kMarketToLimitSize, n)) return true;
      if (wParam == 0 && h.forwardToMessageScreen) h.forwardToMessageScreen(1142, bytes, int(kMarketToLimitSize));
      ApplyMarketToLimit(n);
      return true;
    }
    case kIocCancelMessage: {
      IocCancelNotice n;
      if (!ReadIocCancel(bytes, kIocCancelSize, n)) return true;
      if (wParam == 0 && h.forwardToMessageScreen) h.forwardToMessageScreen(1143, bytes, int(kIocCancelSize));
      ApplyIocCancel(n);
      return true;
    }
    case kOrderDownloadMessage:
      if (!bytes) return true;
      // Unlike the two notices above, a page is forwarded whatever wParam holds.
      if (h.forwardToMessageScreen) h.forwardToMessageScreen(41, bytes, int(kDownloadPageSize));
      LoadOrderDownloadPage(bytes, kDownloadPageSize);
      return true;
    default: return false;
  }
}

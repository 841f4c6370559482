/*
 * Applies the events that return orders: each handler picks the orders concerned, records the
 * reason, sets the returned state and moves them between the lists. HandleReturnedOrderMessage is
 * the entry point and routes a window message to its handler or hook. Notices 1182 and 2224
 * release each order's booking singly, while the end-of-day, suspension and closing-session
 * returns adjust group limits for each order and recalculate once at the end. Download pages can
 * also create orders the table lacks. The order table and the hooks in Returned() are shared by
 * all these paths.
 */
#include "workstation/orders/returned/returned_notices.h"

#include <algorithm>
#include <cstring>

#include "ipc/ums_queue.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/notices/order_download_entry.h"
#include "workstation/orders/returned/returned_list.h"
#include "workstation/orders/returned/return_reasons.h"
#include "workstation/orders/returned/returned_state.h"

namespace {

// The hook is tested first because it is empty while the message screen is off; the record is then
// simply not forwarded.
void Forward(int32_t kind, const void* record, size_t length) {
  const ReturnedHooks& h = Returned().hooks;
  if (h.forwardToMessageScreen) h.forwardToMessageScreen(kind, record, int(length));
}

// The order's booking given back, then its place in the returned book.
void ReturnWithBookingRelease(int32_t index) {
  // Only the booking is handled here. Callers set the reason and then call MoveToReturnedBook,
  // which changes the state and the lists.
  ReturnedHooks& h = Returned().hooks;
  const OrderRecord& o = *OrderAt(index);
  h.releaseOrderBooking(o.PendingQty, OrderPriceInRupees(o), o.ScripIndex, index);
  h.updateLimitCaptions();
}

void MoveToReturnedBook(int32_t index) {
  // The state changes before the list calls, so both work on an order already marked as returned.
  OrderAt(index)->State = kOrderReturned;
  AddReturnedOrderItem(index);
  RemovePendingOrderItem(index);
}

// Options are recognised by segment 'C' or 'P', or within segment 'X' by OptionKind.
bool SoldOption(const OrderRecord& o, const ScripMasterRecord& scrip) {
  return o.Side == 'S' && (scrip.Segment == 'C' || scrip.Segment == 'P' ||
                           (scrip.Segment == 'X' && (scrip.OptionKind == 'C' || scrip.OptionKind == 'P')));
}

bool TwoLegContract(const ScripMasterRecord& scrip) {
  return scrip.SpreadColumn28 == 'C' || scrip.SpreadColumn28 == 'S';
}

// The group-limit give-back of 1145, 2081 and 1131 (`reason`). A spread whose
// legs the limits cannot give back is returned (State 6) but keeps its row
// in the pending list.
void ReturnWithGroupLimits(int32_t index, int32_t reason) {
  ReturnedHooks& h = Returned().hooks;
  OrderRecord& o = *OrderAt(index);
  // State and reason are set before the scrip look-up, so they are recorded on every path below,
  // including the early exits.
  o.State = kOrderReturned;
  o.ReturnReason = uint32_t(reason);
  const ScripMasterRecord* scrip = ScripAtIndex(o.ScripIndex);
  if (!scrip) return;
  double value = 0;
  // A sold option is valued by the exposure hook, other orders by rate times quantity. The
  // currency branch also scales by the lot: rate 725000, quantity 2 and multiplier 1000 give 7250
  // * 2 * 1000 = 14,500,000, or 145,000 rupees after the later division by 100.
  if (SoldOption(o, *scrip)) value = h.exposureValue(o.ScripIndex, o.PendingQty, o.Rate);
  else if (scrip->Segment == 'X' && reason != kReturnScripSuspended)
    value = double(o.Rate / 100) * double(o.PendingQty) * double(scrip->LotMultiplier);
  else value = double(o.Rate) * double(o.PendingQty);
  // Unset limits hold no booking to give back.
  if (!TwoLegContract(*scrip)) {
    // The minus sign lowers the usage. Rate 12345 with quantity 10 gives 123450 in hundredths,
    // passed as -1234.50.
    h.updateGroupLimitUsage(o.ScripCode, -value / 100, o.Side);
  } else if (h.applySpreadOrderLimits.Available() &&
             h.applySpreadOrderLimits(o.ScripIndex, -o.PendingQty, o.Side, 0, 'G') == 0) {
    // The limits do not know the spread: the order is returned but stays
    // listed in the pending book (shown as returned, neither changed nor deleted).
    RefreshPendingOrderItem(index, 1);
    return;
  }
  AddReturnedOrderItem(index);
  RemovePendingOrderItem(index);
}

// The totals are recalculated once for the whole batch rather than per order, and not at all when
// nothing was returned.
void AfterGroupReturns(int returned) {
  if (returned == 0) return;
  ReturnedHooks& h = Returned().hooks;
  h.recalculateLimits();
  h.updateLimitCaptions();
}

// An order whose scrip is not found also gives false, so the end-of-day and closing-session
// returns pass it over.
bool KnownEquityLike(const OrderRecord& o) {
  const ScripMasterRecord* scrip = ScripAtIndex(o.ScripIndex);
  return scrip && scrip->Segment != 'X';
}

}  // namespace

bool IsAccepted3233Code(int32_t code) {
  if (code >= 18 && code <= 31) return true;
  switch (code) {
    case 2: case 149: case 150: case 199: case 262: case 423: case 425: case 426: case 999: case 1000: return true;
    default: return false;
  }
}

int ApplyReturnedOrderNotice(const uint8_t* notice, size_t length) {
  const auto count = protocol::ReturnedOrderNoticeCount(notice, length);
  if (!count) return 0;
  int32_t code = 0;
  // The bytes are copied out because the buffer need not be aligned for an int32_t.
  std::memcpy(&code, notice, sizeof code);
  int returned = 0;
  for (size_t i = 0; i < *count; ++i) {
    protocol::ReturnedOrderEntry entry;
    std::memcpy(&entry, notice + offsetof(protocol::ReturnedOrderNotice, entries) + i * sizeof entry, sizeof entry);
    const int32_t index = FindOrderIndex(entry.scripCode, entry.exchangeOrderId);
    if (index < 0) {
      // The entry's position goes along with the whole notice, so the receiver can find the entry
      // itself. It is not counted as returned here.
      Returned().hooks.sendToStopLoss(kStopLossReturnedNotice, int(i), notice);
      continue;
    }
    // An order that is no longer live keeps its state and reason, and its booking is not released
    // again.
    if (!IsLiveOrder(*OrderAt(index))) continue;
    ClearPendingModifyFields();
    ReturnWithBookingRelease(index);
    OrderAt(index)->ReturnReason = uint32_t(code);
    MoveToReturnedBook(index);
    ++returned;
  }
  return returned;
}

int ApplyOrder3233Notice(const uint8_t* notice, size_t length) {
  const auto count = protocol::Order3233NoticeCount(notice, length);
  if (!count) return 0;
  int returned = 0;
  for (size_t i = 0; i < *count; ++i) {
    protocol::Order3233Entry entry;
    std::memcpy(&entry, notice + offsetof(protocol::Order3233Notice, entries) + i * sizeof entry, sizeof entry);
    // A code outside the accepted set ends the notice: later entries are not read, while orders
    // already returned stay returned and counted.
    if (!IsAccepted3233Code(entry.returnCode)) break;
    const int32_t index = FindOrderIndex(entry.scripCode, entry.exchangeOrderId);
    if (index < 0) {
      Returned().hooks.sendToStopLoss(kStopLoss3233Notice, int(i), notice);
      continue;
    }
    if (IsLiveOrder(*OrderAt(index))) {
      ReturnWithBookingRelease(index);
      OrderRecord& o = *OrderAt(index);
      SetOrderStampTwoDigitYear(o, entry.hour, entry.minute, entry.second, entry.day, entry.month, entry.year);
      o.ReturnReason = kReturnNotice3233;
      Forward(kNotice3233Message, notice, protocol::kOrder3233NoticeSize);
      o.ReturnDetail = entry.returnCode;
      MoveToReturnedBook(index);
      ++returned;
    }
    // This stands outside the live check, so a known order that was not live still arms the alert;
    // an unknown one has already been skipped.
    if (entry.returnCode == kPcasReturnCode) Returned().hooks.armReturnedPcasAlert();
  }
  return returned;
}

int ReturnOrdersAtEndOfDay() {
  int returned = 0;
  for (int32_t i = 0; i < OrderTableSize(); ++i) {
    const OrderRecord& o = *OrderAt(i);
    if (!KnownEquityLike(o) || !IsLiveOrder(o)) continue;
    ReturnWithGroupLimits(i, kReturnEndOfDay);
    ++returned;
  }
  AfterGroupReturns(returned);
  return returned;
}

int ReturnOrdersOfSuspendedScrip(int32_t scripCode) {
  const int32_t scripIndex = FindScripByCode(scripCode);
  if (scripIndex < 0) return 0;
  int returned = 0;
  for (int32_t i = 0; i < OrderTableSize(); ++i) {
    OrderRecord& o = *OrderAt(i);
    // Orders are matched by scrip code, not by index, so one with an unusable index is still
    // found.
    if (o.ScripCode != scripCode || !IsLiveOrder(o)) continue;
    // ReturnWithGroupLimits stops early without a scrip record, so an index outside the master is
    // replaced first.
    if (!ScripAtIndex(o.ScripIndex)) o.ScripIndex = scripIndex;
    ReturnWithGroupLimits(i, kReturnScripSuspended);
    ++returned;
  }
  AfterGroupReturns(returned);
  return returned;
}

int ReturnOrdersAtClosingSession(int newSessionCode) {
  // The hook must still report the old session here. A change from 3 to 4 returns orders; a
  // repeated 4 does nothing, since the current code is then outside 1 to 3.
  const int current = Returned().hooks.marketSessionCode();
  if (current < 1 || current > 3 || newSessionCode != kSessionClosing) return 0;
  int returned = 0;
  for (int32_t i = 0; i < OrderTableSize(); ++i) {
    const OrderRecord& o = *OrderAt(i);
    if (!KnownEquityLike(o) || !IsLiveOrder(o) || o.Retention != kRetentionEndOfSession) continue;
    ReturnWithGroupLimits(i, kReturnClosingSession);
    ++returned;
  }
  AfterGroupReturns(returned);
  return returned;
}

// The caller must point NextOrderSlot at a free record first, as the slot is taken from there. The
// result is 0 when that slot has no record.
int StoreReturnedOrderEntry(protocol::OrderDownloadEntry entry, int32_t scripIndex) {
  const int32_t slot = OrderTable().NextOrderSlot;
  OrderRecord* r = OrderAt(slot);
  if (!r) return 0;
  SetOrderKey(slot, entry.scripCode, entry.exchangeOrderId);
  r->OrderType = entry.orderType;
  r->Side = entry.side;
  r->Rate = entry.rate;
  // Total and pending are both the entry's quantity, so the executed quantity below comes out as
  // 0.
  r->TotalQty = r->PendingQty = entry.quantity;
  r->RevealedQty = entry.revealedQty;
  r->ExecutedQty = r->TotalQty - r->PendingQty;
  r->Retention = entry.retention;
  std::memset(r->ClientId, 0, sizeof r->ClientId);
  // The field is zeroed first and at most its size less one is copied, which leaves a terminating
  // zero even for a full-length id.
  std::memcpy(r->ClientId, entry.clientId, strnlen(entry.clientId, sizeof r->ClientId - 1));
  r->LastTradeNo = uint32_t(entry.lastTradeNo);
  r->HostTag = uint32_t(entry.stopLossOrigin);
  r->ClientType = entry.clientType;
  r->KindTag = entry.kindValue;
  std::memcpy(&r->LocationId, entry.hostBytes, sizeof r->LocationId);
  SetOrderStampFromDownload(*r, entry);
  r->ExecutedValue = 0;
  r->NextFree = kLastInBlock;
  r->ScripIndex = scripIndex;
  r->State = kOrderReturned;
  return 1;
}

// Each entry either fills a new record or moves a pending order, and both then share the final
// steps. This path calls none of the limit hooks itself.
void ApplyReturnedOrderPage(const uint8_t* page, size_t length) {
  const auto count = protocol::OrderDownloadPageCount(page, length);
  if (!count) return;
  int32_t code = 0;
  std::memcpy(&code, page, sizeof code);
  OrderTableState& table = OrderTable();
  for (size_t e = 0; e < *count; ++e) {
    const protocol::OrderDownloadEntry entry =
        ReadOrderDownloadEntry(page + offsetof(protocol::OrderDownloadPage, entries) + e * sizeof(protocol::OrderDownloadEntry));
    const int32_t scripIndex = FindScripByCode(entry.scripCode);
    if (scripIndex < 0) continue;
    int32_t index = FindOrderIndex(entry.scripCode, entry.exchangeOrderId);
    if (index < 0) {
      // A free record: the remembered slot, or the next one above it.
      int32_t slot = NextFreeOrderSlot();
      // A full table is grown once and searched again. If that yields no slot the rest of the page
      // is dropped, but entries already stored remain.
      if (slot < 0 && GrowOrderTable()) slot = NextFreeOrderSlot();
      if (slot < 0) return;
      // Must precede StoreReturnedOrderEntry, which reads its target slot from here.
      table.NextOrderSlot = slot;
      StoreReturnedOrderEntry(entry, scripIndex);
      index = slot;
      // The slot just filled is no longer free, so the remembered one moves on, growing the table
      // if needed, ready for the next new order.
      const int32_t next = NextFreeOrderSlot();
      if (next >= 0) table.NextOrderSlot = next;
      else if (GrowOrderTable()) table.NextOrderSlot = NextFreeOrderSlot();
    } else {
      // An order already returned is skipped, so receiving the same page twice does not list it
      // twice.
      if (OrderAt(index)->State != kOrderPending) continue;
      RemovePendingOrderItem(index);
    }
    // The record is fetched by index after any growth above, not held across it.
    OrderRecord& o = *OrderAt(index);
    o.ReturnReason = uint32_t(code);
    if (entry.kindValue == kPcasOrderKind) Returned().hooks.armReturnedPcasAlert();
    o.State = kOrderReturned;
    AddReturnedOrderItem(index);
  }
}

// A message of this set answers true even when its record is null or its hook is empty; false is
// left for other messages.
bool HandleReturnedOrderMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  // The handlers get this fixed size as the received length, so the sender's buffer must really
  // hold that many bytes.
  constexpr size_t kReceived = ipc::kUmsMessageSize;
  ReturnedHooks& h = Returned().hooks;
  switch (message) {
    case kReturnedNoticeMessage:
      if (!bytes) return true;
      Forward(kReturnedNoticeMessage, bytes, protocol::kReturnedOrderNoticeSize);
      ApplyReturnedOrderNotice(bytes, kReceived);
      return true;
    case kEndOfDayReturnMessage:
      ReturnOrdersAtEndOfDay();
      return true;
    case kScripSuspensionMessage: {
      if (!bytes) return true;
      // wParam decides only whether the notice is forwarded; the scrip's orders are returned
      // either way.
      if (wParam != 0) Forward(kScripSuspensionMessage, bytes, protocol::kScripSuspensionForwardSize);
      int32_t scripCode = 0;
      std::memcpy(&scripCode, bytes + offsetof(protocol::ScripSuspensionNotice, scripCode), sizeof scripCode);
      ReturnOrdersOfSuspendedScrip(scripCode);
      return true;
    }
    case kNotice3233Message:
      if (bytes) ApplyOrder3233Notice(bytes, kReceived);
      return true;
    case kReturnedScripsMessage:
      if (!bytes) return true;
      Forward(kReturnedScripsMessage, bytes, sizeof(protocol::ReturnedOrderDownloadRecord1169));
      if (h.returnOrdersOfScrips) h.returnOrdersOfScrips(bytes, kReceived);
      return true;
    case kReturnedPageMessage:
      if (!bytes) return true;
      Forward(kReturnedPageMessage, bytes, protocol::kOrderDownloadPageSize);
      ApplyReturnedOrderPage(bytes, kReceived);
      return true;
    case kMassCancelMessage:
      if (bytes && h.massCancellation) h.massCancellation(bytes, kReceived);
      return true;
    case kSessionChangeMessage:
      ReturnOrdersAtClosingSession(int(wParam));
      return true;
    default:
      return false;
  }
}

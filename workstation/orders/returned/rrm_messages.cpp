/*
 * Applies the host's risk reduction messages to the order table and keeps those that cannot be
 * applied yet. HandleRrmNotice checks the entry count, normalises each entry and tries it by kind
 * through ApplyRrmOrderUpdate or ReturnRrmOrder. What fails for want of a ready order goes to the
 * shared rrmStore, whose first count entries are in use, in order of arrival.
 * ApplyStoredRrmMessages later replays the entries of one order from there. Bookings, logs and
 * screens are reached through the hooks in Returned().
 */
#include "workstation/orders/returned/rrm_messages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/window/message_box.h"
#include "protocol/byte_reader.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/returned/returned_list.h"
#include "workstation/orders/returned/return_reasons.h"

namespace {

// Stops at the field's end when there is no terminator. The view points into the message, which
// must outlive it.
std::string_view TextOf(const char* text, size_t size) { return {text, strnlen(text, size)}; }

std::string_view MessageText(const RrmOrderMessage& m) { return TextOf(m.text, sizeof m.text); }

void StampFrom(OrderRecord& o, const RrmOrderMessage& m) {
  SetOrderStampTwoDigitYear(o, m.bytes80[3], m.bytes80[4], m.bytes80[5], m.bytes80[2], m.bytes80[1], m.bytes80[0]);
}

// The order's fields from the message, the total quantity apart.
void TakeMessageFields(OrderRecord& o, const RrmOrderMessage& m) {
  // Overwrites the old pending quantity, so callers that need the difference must read it before
  // this call.
  o.PendingQty = m.quantity;
  o.RevealedQty = m.revealedQty;
  o.Rate = m.rate;
  o.Retention = m.retention;
  o.OrderType = m.orderType[0];
  // Cleared first, so a shorter id leaves no tail of the old one, and the copy stops one byte
  // early to keep a terminator.
  std::memset(o.ClientId, 0, sizeof o.ClientId);
  std::memcpy(o.ClientId, m.hostText, strnlen(m.hostText, std::min(sizeof m.hostText, sizeof o.ClientId - 1)));
  StampFrom(o, m);
  o.ReplyFlag = 0;
}

// Answers false when no callback is set. While true, ApplyRrmOrderUpdate refuses the message and
// HandleRrmNotice stores it.
bool RrmBusy() {
  const ReturnedState& r = Returned();
  return r.rrmNoticeSinceRequest && r.rrmNoticeSinceRequest();
}

void ShowRrmBox(std::string_view text) {
  ReturnedState& r = Returned();
  if (r.showBox) r.showBox(0, text, kRrmBoxCaption, platform::MB_OK | platform::MB_SYSTEMMODAL);
}

}  // namespace

int64_t RrmOrderId(const RrmOrderMessage& m) {
  // Element 0 is the low half: {5, 1} gives 4294967301. The high half is widened before the shift,
  // since a 32-bit value cannot be shifted by 32.
  return int64_t(uint64_t(m.orderIdentity[0]) | (uint64_t(m.orderIdentity[1]) << 32));
}

RrmOrderMessage RrmOrderMessageFrom(const protocol::RrmEntry& entry) {
  RrmOrderMessage m = entry;
  m.cleared38 = 0;
  std::memset(m.unread72, 0, sizeof m.unread72);
  m.empty88[0] = 0;
  m.empty145[0] = 0;
  m.text[sizeof m.text - 1] = 0;
  m.orderType[1] = 0;
  // The client id trimmed on both sides, NUL-terminated within its 12 bytes.
  std::string_view id = TextOf(entry.hostText, sizeof entry.hostText - 1);
  while (!id.empty() && id.front() == ' ') id.remove_prefix(1);
  while (!id.empty() && id.back() == ' ') id.remove_suffix(1);
  // Starts as zeros and is copied whole, so the bytes behind the id are cleared too: "  AB12 "
  // becomes "AB12" followed by zeros.
  char trimmed[sizeof m.hostText] = {};
  std::memcpy(trimmed, id.data(), id.size());
  std::memcpy(m.hostText, trimmed, sizeof trimmed);
  return m;
}

std::string RrmReturnedBoxText(const RrmOrderMessage& m) {
  // Reasons 990 and 992 carry the host's own text; the default wording names the scrip code and,
  // if the order and its scrip are found, the scrip id.
  switch (m.reason) {
    case 990:
    case 992: return std::string(MessageText(m));
    case 101: return "Session Expired";
    case 285: return "Only IOC orders are accepted in RRM, your order added is returned";
    case 991: return "Non margined order not allowed in RRM";
    default: break;
  }
  std::string id;
  if (const int32_t order = FindRrmOrder(m); order >= 0)
    if (const ScripMasterRecord* scrip = ScripAtIndex(OrderAt(order)->ScripIndex)) id = TextOf(scrip->ScripId, sizeof scrip->ScripId);
  char text[160];
  std::snprintf(text, sizeof text, "YOU ARE IN RRM. YOUR ORDER ADDED IN %ld %s IS RETURNED ", long(m.scripCode),
                id.c_str());
  return text;
}

int32_t FindRrmOrder(const RrmOrderMessage& m) { return FindOrderIndex(m.scripCode, RrmOrderId(m)); }

int ApplyRrmOrderUpdate(const RrmOrderMessage& m) {
  const int32_t index = FindRrmOrder(m);
  if (index < 0 || RrmBusy()) return -1;
  OrderRecord& o = *OrderAt(index);
  if (o.ExchangeOrderId != RrmOrderId(m)) return -1;
  // Taken before the fields are replaced. With 100 pending and a message for 60, 40 is given back;
  // a message for 120 gives -20.
  const int32_t before = o.PendingQty;
  TakeMessageFields(o, m);
  o.TotalQty = m.quantity;
  ReturnedHooks& h = Returned().hooks;
  h.redrawPendingRow(index);
  if (m.kind == kRrmOrderChanged) {
    if (ReleaseRrmQuantityChange(before - m.quantity, index) == 1) return -1;
    h.appendOrderLog(index, kRrmLogChange, uint16_t(m.reason), MessageText(m));
  } else {
    h.appendOrderLog(index, kRrmLogUpdate, uint16_t(m.reason), MessageText(m));
  }
  return 0;
}

int ReturnRrmOrder(const RrmOrderMessage& m) {
  const int32_t index = FindRrmOrder(m);
  if (index < 0) return -1;
  OrderRecord& o = *OrderAt(index);
  if (!IsLiveOrder(o) || o.ScripCode != m.scripCode) return -1;
  o.ReplyFlag = 0;
  ReturnedHooks& h = Returned().hooks;
  // The booking is released while the order still has its live state and pending quantity. Reason,
  // stamp and state are then set before the lists are changed, so that the new returned row finds
  // them in place.
  h.releaseOrderBooking(o.PendingQty, OrderPriceInRupees(o), o.ScripIndex, index);
  h.updateLimitCaptions();
  OrderRecord& r = *OrderAt(index);
  r.ReturnReason = kReturnRrmOrder;
  r.ReturnDetail = m.reason;
  StampFrom(r, m);
  r.State = kOrderReturned;
  AddReturnedOrderItem(index);
  RemovePendingOrderItem(index);
  return 0;
}

int ReleaseRrmQuantityChange(int32_t quantity, int32_t orderIndex) {
  OrderRecord* o = OrderAt(orderIndex);
  if (!o) return 1;
  if (o->State == kOrderFree || o->State == kOrderDeleted || o->State == kOrderReturned ||
      o->State == kOrderExecuted)
    return 1;
  ReturnedHooks& h = Returned().hooks;
  h.releaseOrderBooking(quantity, OrderPriceInRupees(*o), o->ScripIndex, orderIndex);
  h.updateLimitCaptions();
  OrderAt(orderIndex)->State = kOrderPending;
  return 0;
}

int AllocUnprocessedRrmStore() {
  UnprocessedRrmStore& s = Returned().rrmStore;
  // The limit is counted in entries, not bytes: below 100 nothing is allocated. On success,
  // messages already held are dropped, as count restarts at 0.
  if (s.memoryLimit < size_t(kRrmStoreBlock)) return 0;
  s.entries.assign(size_t(kRrmStoreBlock), RrmOrderMessage{});
  s.count = 0;
  return 1;
}

int StoreUnprocessedRrmUms(const RrmOrderMessage& m) {
  UnprocessedRrmStore& s = Returned().rrmStore;
  // The vector's size is the capacity and count the part in use. The 101st message grows the store
  // from 100 to 200 entries if the limit allows it; otherwise the message is lost and the box says
  // so.
  if (size_t(s.count) >= s.entries.size()) {
    const size_t grown = s.entries.size() + size_t(kRrmStoreBlock);
    if (grown > s.memoryLimit) {
      ReturnedState& r = Returned();
      if (r.showBox) r.showBox(0, kRrmStoreGrowFailure, "Error !", platform::MB_OK);
      return 1;
    }
    s.entries.resize(grown, RrmOrderMessage{});
  }
  s.entries[size_t(s.count)] = m;
  ++s.count;
  return 0;
}

void RemoveStoredRrmMessage(int32_t k) {
  UnprocessedRrmStore& s = Returned().rrmStore;
  if (k < 0 || k >= s.count) return;
  // Later entries move down one place, so the order of arrival is kept for the replay.
  for (int32_t i = k; i + 1 < s.count; ++i) s.entries[size_t(i)] = s.entries[size_t(i) + 1];
  s.entries[size_t(s.count) - 1] = RrmOrderMessage{};
  --s.count;
}

int ApplyStoredRrmMessages(int32_t orderIndex) {
  const OrderRecord* order = OrderAt(orderIndex);
  if (!order) return 0;
  UnprocessedRrmStore& s = Returned().rrmStore;
  ReturnedHooks& h = Returned().hooks;
  OrderListHooks& lists = OrderTable().lists;
  int found = 0;
  // There is no step in the loop header: removing an entry brings the next one to position k. Each
  // pass either advances k or lowers count, so the loop ends.
  for (int32_t k = 0; k < s.count;) {
    if (RrmOrderId(s.entries[size_t(k)]) != OrderAt(orderIndex)->ExchangeOrderId) {
      ++k;
      continue;
    }
    // A copy, because RemoveStoredRrmMessage overwrites this slot; text points into the copy and
    // stays valid.
    const RrmOrderMessage m = s.entries[size_t(k)];
    found = 1;
    const std::string_view text = MessageText(m);
    if (m.kind == kRrmOrderReturned) {
      const int returned = ReturnRrmOrder(m);
      RemoveStoredRrmMessage(k);
      if (returned == 0) h.pendingStatus(kRrmReturnedStatus);
      continue;
    }
    OrderRecord& o = *OrderAt(orderIndex);
    const int32_t change = o.PendingQty - m.quantity;
    TakeMessageFields(o, m);
    // Action 'A' gives the order a new row in the pending list, whereas 'U' redraws the row it
    // already has.
    if (m.kind == kRrmOrderAccepted && m.action == 'A') {
      InsertPendingOrderRow(orderIndex);
      lists.postPendingSort(AM_PENDSORT_REFRESH);
      ClearPendingModifyFields();
      h.appendOrderLog(orderIndex, kRrmLogUpdate, uint16_t(m.reason), text);
      h.orderEntryStatus(text);
      lists.refreshPendingTotals(orderIndex, 0);
    } else if (m.kind == kRrmOrderAccepted && m.action == 'U') {
      h.redrawPendingRow(orderIndex);
      h.appendOrderLog(orderIndex, kRrmLogUpdate, uint16_t(m.reason), text);
      ClearPendingModifyFields();
      h.pendingStatus(text);
      h.dropPendingRowOnClientFilter(orderIndex);
      h.focusPendingList();
    } else if (m.kind == kRrmOrderChanged && ReleaseRrmQuantityChange(change, orderIndex) == 0) {
      h.redrawPendingRow(orderIndex);
      h.appendOrderLog(orderIndex, kRrmLogChange, uint16_t(m.reason), text);
      ClearPendingModifyFields();
      h.dropPendingRowOnClientFilter(orderIndex);
      h.pendingStatus(kRrmNotUpdatedStatus);
      h.focusPendingList();
    }
    // Reached whether or not a branch above took the message, so a message is replayed at most
    // once.
    RemoveStoredRrmMessage(k);
  }
  return found;
}

int HandleRrmNotice(const uint8_t* notice, size_t length) {
  if (!notice || length < 8) return -1;
  // The count sits at byte 4 and the entries begin at byte 8; memcpy is used because the buffer
  // promises no alignment.
  int16_t stated = 0;
  std::memcpy(&stated, notice + 4, sizeof stated);
  const auto count = protocol::BoundedCount(stated, 8, sizeof(protocol::RrmEntry), length, kMaxRrmEntries);
  if (!count) return -1;
  ReturnedHooks& h = Returned().hooks;
  for (size_t k = 0; k < *count; ++k) {
    protocol::RrmEntry entry;
    std::memcpy(&entry, notice + 8 + k * sizeof entry, sizeof entry);
    const RrmOrderMessage m = RrmOrderMessageFrom(entry);
    if (m.kind == kRrmOrderAccepted || m.kind == kRrmOrderChanged) {
      if (ApplyRrmOrderUpdate(m) != 0) {
        StoreUnprocessedRrmUms(m);
      } else if (m.kind == kRrmOrderAccepted) {
        if (m.action == 'A') h.orderEntryStatus(MessageText(m));
        else if (m.action == 'U') h.pendingStatus(MessageText(m));
      }
    } else if (m.kind == kRrmOrderReturned) {
      // ReturnRrmOrder also fails for a known order that is no longer live. Such a message is
      // dropped; only one whose order cannot be found is stored.
      if (ReturnRrmOrder(m) == 0) ShowRrmBox(RrmReturnedBoxText(m));
      else if (FindRrmOrder(m) < 0) StoreUnprocessedRrmUms(m);
    }
  }
  return int(*count);
}

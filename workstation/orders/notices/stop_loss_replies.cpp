/*
 * Applies the host's answers about stop-loss orders to the stop-loss table and reports the outcome
 * to the window through hooks. A reply is routed by its action to the entry, change or cancel
 * handler, and each of these separates a failed request, a refusal and an acceptance. A change
 * whose order has meanwhile triggered, and the separate trigger notice, both fill a new record in
 * the order table and show it as a pending order. The table pointer, the copy saved before a
 * change and the hooks live in one StopLossSeams object, and replies are dropped until its table
 * is set.
 */
#include "workstation/orders/notices/stop_loss_replies.h"

#include <cstring>
#include <memory>
#include <string>

#include "workstation/market/scrip_lookups.h"
#include "workstation/orderkinds/stoploss/table/stop_loss_table.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/pending/pending_stop_loss.h"

namespace {

std::unique_ptr<StopLossSeams>& StopLossSeamsPointer() {
  static auto state = std::make_unique<StopLossSeams>();
  return state;
}

// A hook that is not set is skipped, so the handlers work with only part of the window connected.
template <class F, class... A>
void Call(const F& f, A&&... args) {
  if (f) f(std::forward<A>(args)...);
}

// The length is bounded by the field, as a text that fills it has no terminator.
std::string ReplyText(const protocol::OrderReply& r) { return std::string(r.text, strnlen(r.text, sizeof r.text)); }

// At most one byte less than the field is copied over zeros, so a longer text is cut and the kept
// one still ends in a zero.
void KeepText(StopLossRecord& record, std::string_view text) {
  std::memset(record.replyText, 0, sizeof record.replyText);
  std::memcpy(record.replyText, text.data(), std::min(text.size(), sizeof record.replyText - 1));
}

void CopyReply(int32_t index, StopLossRecord& record, const protocol::OrderReply& r) {
  // An accepted answer also gives the record its quantity and side.
  if (UpdateStopLossFromReply(index, r, StopLoss().keptQuantity)) {
    RekeyStopLossRecord(index);
    return;
  }
  // When the full update does not apply, only id, stamp and text are taken over. A zero id leaves
  // the one already known in place.
  if (r.exchangeOrderId != 0) record.exchangeOrderId = r.exchangeOrderId;
  std::memcpy(record.date, r.orderDate, 3);
  std::memcpy(record.time, r.orderTime, 3);
  KeepText(record, ReplyText(r));
  RekeyStopLossRecord(index);
}

// Both ends count: 891, 892 and 893 bring up the error box on top of the status line.
bool HostError(int error) { return error >= 891 && error <= 893; }

// A free order record, the table grown when none is.
int32_t TakeOrderRecord() {
  // Tries once more after growing the table. The result is still negative when that fails, so
  // callers test it before they touch a record.
  int32_t index = NextFreeOrderSlot();
  if (index < 0 && GrowOrderTable()) index = NextFreeOrderSlot();
  return index;
}

void Entry(StopLossSeams& s, int32_t i, const protocol::OrderReply& r, bool failed, int slot) {
  StopLossRecord& record = (*s.table)[size_t(i)];
  const std::string text = ReplyText(r);
  if (failed) {
    const char* t = "Stop Loss Entry failed - AOTC";
    Call(s.status, t);
    KeepText(record, t);
    Call(s.enableButtons);
    record.state = SlFree;
    // The log hook gets just the index, so it runs before clearRecord, while the record still
    // holds its order.
    Call(s.log, i, 12, 0, t);
    Call(s.clearRecord, i);
    Call(s.focus);
    return;
  }
  // Only a record still waiting for its entry answer may take one. A late or repeated reply leaves
  // the record as it is and just shows the failure.
  if (record.state != SlAddSent) {
    Call(s.enableButtons);
    Call(s.status, "Operation Failed");
    Call(s.focus);
    return;
  }
  Call(s.focus);
  Call(s.status, text);
  // Zero and negative codes count as acceptance; a refusal starts at 1.
  if (r.errorCode < 1) {
    CopyReply(i, record, r);
    record.state = SlPending;
    Call(s.addItem, i);
    // Leaves before releaseLimits, which is handed this scrip index and must not get a negative
    // one.
    if (record.scripIndex < 0) {
      Call(s.clearRecord, i);
      Call(s.enableButtons);
      Call(s.focus);
      return;
    }
    Call(s.releaseLimits, int32_t(record.scripIndex), i, slot);
    // When the same scrip and exchange order id are already known, this record is taken out again,
    // though the acceptance is still shown and logged.
    if (s.orderIdExists && s.orderIdExists(record.scripCode, record.exchangeOrderId)) {
      Call(s.removeItem, i);
      Call(s.clearRecord, i);
    }
    Call(s.clearFields);
    Call(s.status, text);
    Call(s.log, i, 9, int16_t(r.errorCode), text);
    Call(s.enableButtons);
    Call(s.restoreEntryControls);
    Call(s.focus);
    return;
  }
  // A refusal also leaves its id, stamp and text in the record, so they are there for the log
  // before the record is cleared.
  CopyReply(i, record, r);
  record.state = SlFree;
  Call(s.log, i, 12, int16_t(r.errorCode), text);
  Call(s.clearRecord, i);
  if (HostError(r.errorCode)) Call(s.errorBox, text);
  Call(s.enableButtons);
  Call(s.focus);
}

// A stop-loss order triggered while its change was on the way: a pending order now.
void TriggeredOnModify(StopLossSeams& s, int32_t i, const protocol::OrderReply& r) {
  // Modify has already copied the reply into this record, so the key below uses the id the reply
  // brought.
  const StopLossRecord& sl = (*s.table)[size_t(i)];
  const int32_t index = TakeOrderRecord();
  if (index < 0) return;
  OrderRecord& o = *OrderAt(index);
  SetOrderKey(index, sl.scripCode, sl.exchangeOrderId);
  o.ScripIndex = sl.scripIndex;
  o.Retention = sl.retention;
  o.OrderType = r.orderType;
  o.Side = sl.side;
  o.Rate = sl.limitRate;
  o.TotalQty = sl.totalQty;
  o.EntryQty = uint32_t(sl.totalQty);
  o.RevealedQty = sl.revealedQty;
  // The open quantity is the reply's and can be below the record's total, for example 20 open of
  // 50.
  o.PendingQty = r.pendingQuantity;
  o.ExecutedQty = 0;
  o.ExecutedValue = 0;
  o.LastTradeNo = 0;
  o.KindTag = 0;
  o.HostTag = 0;
  std::memcpy(o.ClientId, sl.clientId, sizeof o.ClientId);
  o.ClientId[sizeof o.ClientId - 1] = 0;
  o.LocationId = sl.locationId;
  SetOrderStamp(o, r.orderTime[0], r.orderTime[1], r.orderTime[2], r.orderDate[0], r.orderDate[1], r.orderDate[2]);
  // The record is complete and marked pending before AddPendingOrderItem shows it.
  o.State = kOrderPending;
  o.ClientType = sl.clientType;
  AddPendingOrderItem(index);
  Call(s.log, index, 1, 0, "Stoploss reply received");
  Call(s.removeItem, i);
  Call(s.setTitle);
}

void Modify(StopLossSeams& s, int32_t i, const protocol::OrderReply& r, bool failed, int slot) {
  StopLossRecord& record = (*s.table)[size_t(i)];
  const std::string text = ReplyText(r);
  if (failed) {
    const char* t = "Stop Loss Operation failed - UOTC";
    Call(s.status, t);
    KeepText(record, t);
    // The second number tells the multiple run how this step ended: 1174 for a failed request, 0
    // for a refusal, 1 for an acceptance.
    if (s.multipleMode) Call(s.multipleStep, 4030u, 1174);
    Call(s.log, i, 13, 0, t);
    Call(s.enableButtons);
    Call(s.focus);
    return;
  }
  if (r.errorCode > 0) {
    // A refused change puts back the whole record as it was before sending. There is one saved
    // copy for the whole table, so it has to belong to this record. The key is renewed because the
    // copy may carry another order id.
    record = s.savedCopy;
    record.state = SlModifySent;
    RekeyStopLossRecord(i);
    CopyReply(i, record, r);
    Call(s.status, text);
    Call(s.log, i, 13, int16_t(r.errorCode), text);
    if (HostError(r.errorCode)) Call(s.errorBox, text);
    Call(s.enableButtons);
    Call(s.focus);
    if (s.multipleMode) Call(s.multipleStep, 4030u, 0);
  } else {
    // Copied before the state changes, because the quantity depends on the state. With 30 in the
    // reply and 25 kept, a record in state 87 ends at 55, while one already pending ends at 30.
    CopyReply(i, record, r);
    // A record marked as triggered keeps that mark, otherwise it would look like a resting
    // stop-loss order again.
    if (record.state != SlTriggered) record.state = SlPending;
    if (record.scripIndex < 0) {
      Call(s.enableButtons);
      Call(s.focus);
      return;
    }
    // An answer that leaves no trigger rate does not wipe it; the rate from before the change is
    // used.
    if (record.triggerRate == 0) record.triggerRate = s.savedCopy.triggerRate;
    Call(s.releaseLimits, int32_t(record.scripIndex), i, slot);
    Call(s.enableButtons);
    Call(s.status, text);
    Call(s.log, i, 10, int16_t(r.errorCode), text);
    Call(s.updateItem, i);
    if (s.multipleMode) Call(s.multipleStep, 4030u, 1);
    else Call(s.resetEntry);
  }
  // Tested after both branches, so a refused change can also reveal that the order is now an
  // ordinary one of type 'G' or 'L'.
  if (r.orderType == 'G' || r.orderType == 'L') TriggeredOnModify(s, i, r);
}

void Cancel(StopLossSeams& s, int32_t i, const protocol::OrderReply& r, bool failed, int slot) {
  StopLossRecord& record = (*s.table)[size_t(i)];
  const std::string text = ReplyText(r);
  if (failed) {
    const char* t = "Stop Loss Operation failed - DOTC";
    Call(s.status, t);
    KeepText(record, t);
    if (s.multipleMode) Call(s.multipleStep, 4029u, 1174);
    Call(s.log, i, 14, 0, "Stop Loss Operation Failed - DOTC");
    Call(s.enableButtons);
    Call(s.focus);
    return;
  }
  std::memcpy(record.date, r.orderDate, 3);
  std::memcpy(record.time, r.orderTime, 3);
  if (r.errorCode < 1) {
    KeepText(record, text);
    if (record.scripIndex < 0) {
      Call(s.resetEntry);
      Call(s.enableButtons);
      Call(s.focus);
      return;
    }
    // Limits are released while the record still holds the order's figures; clearRecord comes
    // after.
    Call(s.releaseLimits, int32_t(record.scripIndex), i, slot);
    Call(s.removeItem, i);
    Call(s.clearRecord, i);
    Call(s.resetEntry);
    Call(s.enableButtons);
    Call(s.status, text);
    Call(s.log, i, 11, int16_t(r.errorCode), text);
    if (s.multipleMode) Call(s.multipleStep, 4029u, 1);
    return;
  }
  Call(s.beep);
  // The order still rests at the host after a refused cancel, so the record returns to pending.
  record.state = SlPending;
  Call(s.resetEntry);
  Call(s.enableButtons);
  Call(s.status, text);
  KeepText(record, text);
  Call(s.log, i, 14, int16_t(r.errorCode), text);
  if (HostError(r.errorCode)) Call(s.errorBox, text);
  if (s.multipleMode) Call(s.multipleStep, 4029u, 0);
}

}  // namespace

StopLossSeams& StopLoss() { return *StopLossSeamsPointer(); }
// References obtained from StopLoss() earlier end here, and the table pointer is null again until
// it is set anew.
void ResetStopLoss() { StopLossSeamsPointer() = std::make_unique<StopLossSeams>(); }

bool HandleStopLossReply(const protocol::OrderReply& reply, bool failed, int slot) {
  StopLossSeams& s = StopLoss();
  // The action is in the upper 16 bits and the record index in the lower: 0x00280001 is action 40
  // for record 1.
  const uint32_t action = reply.actionAndIndex >> 16;
  if (action < 40 || action > 45) return false;
  const int32_t index = int32_t(reply.actionAndIndex & 0xFFFF);
  // The index comes from the host: outside the stop-loss table it is dropped.
  if (!s.table || index >= int32_t(s.table->size())) {
    // Logged under the refusal event of its kind: 12 for entries, 13 for changes, 14 for cancels.
    Call(s.log, index, action <= 41 ? 12 : action <= 43 ? 13 : 14, 0, "Stop loss reply for an unknown record dropped");
    return false;
  }
  if (action <= 41) Entry(s, index, reply, failed, slot);
  else if (action <= 43) Modify(s, index, reply, failed, slot);
  else Cancel(s, index, reply, failed, slot);
  return true;
}

int32_t HandleStopLossTrigger(int32_t i, const uint8_t* n, size_t size) {
  StopLossSeams& s = StopLoss();
  if (!n || size < kStopLossTriggerSize || !s.table || i < 0 || i >= int32_t(s.table->size())) return -1;
  // Fields are copied out byte by byte because the buffer need not be aligned. The second argument
  // only gives the type, so at(8, int64_t{}) reads bytes 8 to 15.
  auto at = [n](size_t offset, auto value) {
    std::memcpy(&value, n + offset, sizeof value);
    return value;
  };
  const int32_t scripCode = at(4, int32_t{});
  // The scrip is looked up before a record is taken, so an unknown one never makes the order table
  // grow.
  const int32_t scrip = FindScripByCode(scripCode);
  if (scrip < 0) return -1;
  const int32_t index = TakeOrderRecord();
  if (index < 0) return -1;
  const StopLossRecord& sl = (*s.table)[size_t(i)];
  OrderRecord& o = *OrderAt(index);
  SetOrderKey(index, scripCode, at(8, int64_t{}));
  o.ScripIndex = scrip;
  o.OrderType = 'P';
  o.Retention = sl.retention;
  o.Side = sl.side;
  o.Rate = sl.limitRate;
  o.TotalQty = o.PendingQty = sl.totalQty;
  o.EntryQty = uint32_t(sl.totalQty);
  o.RevealedQty = sl.revealedQty;
  o.ClientType = sl.clientType;
  o.LocationId = sl.locationId;
  o.ExecutedQty = 0;
  o.ExecutedValue = 0;
  o.LastTradeNo = 0;
  o.KindTag = 0;
  std::string client(reinterpret_cast<const char*>(n + 40), strnlen(reinterpret_cast<const char*>(n + 40), 12));
  const size_t first = client.find_first_not_of(" \t\r\n");
  // Trims both ends: in "  C0001  " the first kept character is at 2 and the last at 6, which
  // gives 5 characters. A field of blanks becomes an empty id.
  client = first == std::string::npos ? "" : client.substr(first, client.find_last_not_of(" \t\r\n") - first + 1);
  std::memset(o.ClientId, 0, sizeof o.ClientId);
  std::memcpy(o.ClientId, client.data(), std::min(client.size(), sizeof o.ClientId - 1));
  // The notice has the date at 34 to 36 ahead of the time at 37 to 39, while the stamp takes the
  // time first.
  SetOrderStamp(o, n[37], n[38], n[39], n[34], n[35], n[36]);
  o.HostTag = at(52, uint32_t{});
  o.State = kOrderPending;
  AddPendingOrderItem(index);
  Call(s.log, index, 1, 0, "Stoploss trigger received");
  return index;
}

/*
 * Carries the answer to an add, modify or cancel request into the order table, the order log and
 * the window that sent the order. HandlePendingReply is the entry: it picks a handler by message
 * number and, for kPendingOrderReply, by action, and finds the order by the index in the reply or,
 * when the request failed, in the request's own bytes. On an add, State first holds the number of
 * the order's origin and becomes kOrderPending on acceptance; changes and cancellations use the
 * awaited states instead. The saved copy, the modify draft and the type-restore flag are single
 * and shared, so they must still describe the request being answered.
 */
#include "workstation/orders/pending/pending_replies.h"

#include <cstring>

#include "common/trace.h"
#include "protocol/order_reply.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/pending/pending_state.h"

namespace {

// Raised by Known alone and read through DroppedPendingReplies; it is never reset.
int g_dropped = 0;

// The kind tells the receiver of view.forward which layout the bytes have: this one goes with
// OrderReply, the next with OrderReply64.
constexpr int kForwardOrderReply = 2128;
constexpr int kForwardShortReply = 1130;
// The trailing blanks keep the suffix of a log text, such as "-C", well apart from the words.
constexpr std::string_view kFailedPadded = "Operation Failed                     ";

// strnlen stops at the array's size, so a text that fills its field without a terminating zero is
// not read past the end.
template <size_t N>
std::string Bounded(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

// While an add waits for its answer, State holds the origin, so these tests tell both where the
// order came from and that it is still unanswered.
bool InOrigin(uint16_t state, std::initializer_list<int> states) {
  for (int s : states) {
    if (state == s) return true;
  }
  return false;
}
bool IsSquareOffState(uint16_t s) { return s == 201 || s == 202 || s == 203; }
// Origin 21 is the Common Order Entry's cash order, 22 to 25 the lending and
// borrowing window's limit, market, take and hit orders.
bool IsDormantWindowOrigin(uint16_t s) { return s >= 21 && s <= 25; }
// The origins whose adds the short family may accept or free; an order in another state keeps its
// record untouched by ShortAdd.
bool IsShortAddOrigin(uint16_t s) {
  return InOrigin(s, {2, 17, 18, 19, 21, 22, 23, 24, 25, 26, 48, 81, 99, 201, 202, 203});
}
// The same gate for kPendingOrderReply adds. The two lists differ: 204 and 205 pass only here,
// while 17 or 99 pass only in the short family.
bool IsOrderAddOrigin(uint16_t s) { return InOrigin(s, {2, 48, 81, 202, 203, 204, 205}); }

// The mark appended to the log text of an add. The fast argument matters for tag 44 alone:
// OrderAdd logs "-F" for it, ShortAdd logs nothing extra.
std::string_view Suffix(int32_t kindTag, bool fast) {
  switch (kindTag) {
    case 41: return "-C";
    case 42: return "-D";
    case 43: return "-N";
    case 44: return fast ? "-F" : "";
    default: return "";
  }
}

// Everything the handlers do on the window goes through the view; an unset
// function does nothing.
struct Effects {
  PendingState& p;
  void Status(std::string_view t) const { if (p.view.status) p.view.status(t); }
  void Beep3() const { if (p.view.beep) p.view.beep(3); }
  void Buttons(int mode) const { if (p.view.buttons) p.view.buttons(mode); }
  void Focus(int id) const { if (p.view.focus) p.view.focus(id); }
  void ClearPanel() const { if (p.view.clearPanel) p.view.clearPanel(); }
  void ErrorBox(std::string_view t) const { if (p.view.errorBox) p.view.errorBox(t); }
  void Step(platform::WParam w, platform::LParam l) const { if (p.view.deletionStep) p.view.deletionStep(w, l); }
  void Forward(int kind, const uint8_t* bytes, int length) const {
    if (p.view.forward && bytes) p.view.forward(kind, bytes, length);
  }
  // Unlike the view's functions, the hooks are called without a test, so they must be in place
  // before the first answer is handled.
  void Log(int32_t order, int event, int error, std::string_view text) const {
    p.hooks.appendOrderLog(order, event, error, text);
  }
  // Uses the slot of the answer being handled, which HandlePendingReply stores before any handler
  // runs. An order without a record is passed with scrip index -1.
  void ReleaseLimits(int32_t order) const {
    const OrderRecord* r = OrderAt(order);
    p.hooks.releaseOrderLimits(r ? r->ScripIndex : -1, order, p.replySlot);
    p.hooks.updateLimitCaptions();
  }
  // The sender's buttons back, by the window that acted for the order.
  void ButtonsByKindTag(int32_t kindTag) const {
    // Tags other than 1, 2 and 4 change no buttons. Callers that free the record must read its
    // KindTag first and pass the copy.
    if (kindTag == 1) p.hooks.enableOrderEntryButtons(1);
    else if (kindTag == 2) p.hooks.enableBatchControls();
    else if (kindTag == 4) Buttons(1);
  }
};

// The arguments come date first, as in the replies, while SetOrderStamp wants the time first;
// swapping them would compile without complaint.
void CopyStamp(int32_t index, const uint8_t date[3], const uint8_t time[3]) {
  if (OrderRecord* r = OrderAt(index)) SetOrderStamp(*r, time[0], time[1], time[2], date[0], date[1], date[2]);
}

// Goes through SetOrderKey, keeping the scrip code, because the key fields may not be written
// directly into the record.
void AcceptId(int32_t index, int64_t exchangeOrderId) {
  if (const OrderRecord* r = OrderAt(index)) SetOrderKey(index, r->ScripCode, exchangeOrderId);
}

// A refused or failed add: the order log's row comes from the record as the
// order was sent (with the reply's stamp and id when a reply came), and
// only then is the record given back.
void LogAndFree(const Effects& e, int32_t index, int event, int error, std::string_view text) {
  e.Log(index, event, error, text);
  FreeOrderRecord(index);
}

// Grows the table as soon as no free slot is left, so the next order finds one. ShortAdd uses no
// record pointer taken earlier after this call, only the index.
void TakeNextSlot() {
  if (NextFreeOrderSlot() < 0) GrowOrderTable();
}

// The order index of an answer, bounded by the order table.
bool Known(int32_t index, uint32_t message) {
  if (OrderAt(index)) return true;
  ++g_dropped;
  TracePrintf("pending orders: answer %u names order %d outside the order table (%d orders): dropped\n", message,
              index, OrderTableSize());
  return false;
}

// Reads the four bytes at offset 8 of the request, hence the minimum of 12. The high half is the
// action and the low half the order index: 0x00020005 gives action 2, order 5. All ones stands for
// a request that is absent or too short. memcpy avoids a misaligned read.
uint32_t RequestWord(const PendingReplyInput& in) {
  if (!in.request || in.requestLength < 12) return 0xFFFFFFFFu;
  uint32_t word = 0;
  std::memcpy(&word, in.request + 8, 4);
  return word;
}

// ---- Adds -------------------------------------------------------------------------------------

void ShortAddFailed(const Effects& e, int32_t index) {
  // Precondition: Known has accepted the index, since the record is dereferenced without a test.
  // KindTag and State are copied because both are still needed after the record may have been
  // freed.
  OrderRecord& r = *OrderAt(index);
  const int32_t kindTag = r.KindTag;
  const uint16_t state = r.State;
  PendingHooks& h = e.p.hooks;
  e.Beep3();
  if (state == kOriginBatch) {
    h.batchMessage(kRequestFailed, 0);
    h.batchReplyText(kOperationFailed);
  } else if (IsSquareOffState(state)) {
    h.squareOffAlert(index, kOperationFailed);
  } else if (IsDormantWindowOrigin(state)) {
    h.dormantOrderReply(state, index, true, 0, kOperationFailed);
  } else {
    h.orderEntryStatus(kOperationFailed);
  }
  const std::string_view suffix = Suffix(kindTag, false);
  e.Log(index, kLogAddRefused, 0,
        suffix.empty() ? std::string(kOperationFailed) : std::string(kFailedPadded) + std::string(suffix));
  // Freed after the log row is written, which is taken from the record. An order outside the
  // origin list keeps its record.
  if (IsShortAddOrigin(state)) FreeOrderRecord(index);
  e.ButtonsByKindTag(kindTag);
}

// An odd-lot order whose trades came before its answer is complete already:
// it leaves the pending list for the executed book.
void CompleteTradedOddLot(const Effects& e, int32_t index) {
  // Called after State became kOrderPending; any other state, or a type other than 'O', leaves the
  // order where it is.
  const OrderRecord* o = OrderAt(index);
  if (!o || o->OrderType != 'O' || o->State != kOrderPending) return;
  // Zero means no booked trade, and an unavailable hook counts the same, so the order then stays
  // in the pending list.
  const uint32_t trade = e.p.hooks.bookedTradeNumber.Available() ? e.p.hooks.bookedTradeNumber(index) : 0;
  if (trade == 0) return;
  RemovePendingOrderItem(index);
  // The record is looked up again after the row's removal. The whole quantity counts as executed:
  // with TotalQty 7, ExecutedQty becomes 7.
  OrderRecord& r = *OrderAt(index);
  r.ExecutedQty = r.TotalQty;
  r.LastTradeNo = trade;
  r.KindTag = 0;
  AddExecutedOrderItem(index);
}

// Accepts or refuses an add of the short family. The bytes are forwarded before the index is
// checked, so even an answer that is then dropped reaches the view.
void ShortAdd(const Effects& e, const PendingReplyInput& in) {
  protocol::OrderReply64 reply;
  std::memcpy(&reply, in.reply, sizeof reply);
  e.Forward(kForwardShortReply, in.reply, int(sizeof reply));
  const int32_t index = reply.orderIndex;
  if (!Known(index, in.message)) return;
  PendingHooks& h = e.p.hooks;
  OrderRecord* r = OrderAt(index);
  const int32_t kindTag = r->KindTag;
  const uint16_t state = r->State;
  const std::string text = Bounded(reply.text);
  // The order is not waiting as an add: its sender gets the buttons back, and the answer changes
  // neither the record nor the log.
  if (!IsShortAddOrigin(state)) {
    e.ButtonsByKindTag(kindTag);
    return;
  }
  // Batch orders are left out here; their text goes to batchReplyText, and only on a refusal.
  if (IsSquareOffState(state)) h.squareOffAlert(index, text);
  else if (IsDormantWindowOrigin(state)) h.dormantOrderReply(state, index, false, reply.errorCode, text);
  else if (state != kOriginBatch) h.orderEntryStatus(text);
  const std::string_view suffix = Suffix(kindTag, false);
  // Only a positive code refuses; zero and negative codes both go on as acceptances below.
  if (reply.errorCode > 0) {
    e.Beep3();
    if (state == kOriginBatch) {
      h.batchMessage(2, 0);
      h.batchReplyText(text);
    }
    CopyStamp(index, reply.orderDate, reply.orderTime);
    AcceptId(index, reply.exchangeOrderId);
    LogAndFree(e, index, kLogAddRefused, reply.errorCode, text + std::string(suffix));
    e.ButtonsByKindTag(kindTag);
    return;
  }
  if (state == kOriginBatch) {
    h.markBatchOrderAccepted(index);
    h.batchMessage(1, 0);
  }
  // Added to the rate before the order is logged and listed, so both work from the adjusted rate.
  // For example, a rate of 500 with an adjustment of -5 becomes 495.
  if (state == kOriginBasketMarket) r->Rate += reply.rateAdjustment;
  r->State = kOrderPending;
  // The stamp before the id: the trade thread finds the order by its id.
  CopyStamp(index, reply.orderDate, reply.orderTime);
  AcceptId(index, reply.exchangeOrderId);
  e.Log(index, kLogAddAccepted, reply.errorCode, text + std::string(suffix));
  e.ReleaseLimits(index);
  // Tags 41 to 43 leave the order entry's fields and buttons alone, as that window did not send
  // them.
  const bool squareOff = kindTag >= 41 && kindTag <= 43;
  if (in.message != kPendingShortAddReply && !squareOff) {
    if (kindTag == 1) {
      h.clearOrderEntryFields();
      h.enableOrderEntryButtons(1);
    } else {
      e.ButtonsByKindTag(kindTag);
    }
  }
  // kPendingShortAddReply lists the order at once, the other messages only in session state 1.
  // Otherwise the order is accepted and logged but not listed here, and the timer is started
  // instead.
  if (in.message == kPendingShortAddReply || h.marketSessionState() == 1) {
    AddPendingOrderItem(index);
    if (kindTag == 1) h.clearOrderEntryFields();
    e.ButtonsByKindTag(kindTag);
  } else {
    h.startOrderEntryTimer();
  }
  TakeNextSlot();
  // Needs the id, stamp and pending state set above. The odd-lot check stays last because it may
  // move the order straight on to the executed list.
  h.drainUnprocessed(index);
  CompleteTradedOddLot(e, index);
}

// The request itself failed, so there is no reply text, stamp or id; fixed texts are shown and
// logged instead. Each origin is told through its own hook, and 202 and 203 get no status text.
void OrderAddFailed(const Effects& e, int32_t index) {
  OrderRecord& r = *OrderAt(index);
  PendingHooks& h = e.p.hooks;
  const int32_t kindTag = r.KindTag;
  const uint16_t state = r.State;
  h.fastSquareOffAnswered(true);
  e.Beep3();
  if (state == kOriginBatch) {
    h.batchMessage(kRequestFailed, 0);
    h.batchReplyText(kAddFailedOtc);
  } else if (state == kOriginBasketEntry) {
    h.basketMessage(kRequestFailed, index);
  } else if (state == kOriginFastOrderEntry) {
    h.fastOrderStatus(kAddFailedOtc);
    h.releaseFastOrder();
  } else if (state != kOriginSquareOff202 && state != kOriginSquareOff203) {
    h.orderEntryStatus(kAddFailedOtc);
  }
  const std::string_view suffix = Suffix(kindTag, true);
  // Tag 777 has its own text and event number in the log; the other tags are logged as a refused
  // add.
  if (kindTag == 777) e.Log(index, 12, 0, "Stop Loss Entry failed -AOTC");
  else if (kindTag == 42 || kindTag == 43 || kindTag == 44) e.Log(index, kLogAddRefused, 0, std::string(kFailedPadded) + std::string(suffix));
  else e.Log(index, kLogAddRefused, 0, kAddFailedOtc);
  // The log calls above still read the record, and the lines below use the copied KindTag because
  // the record may be gone.
  if (IsOrderAddOrigin(state)) FreeOrderRecord(index);
  if (kindTag == 1) h.enableOrderEntryButtons(1);
  else if (kindTag == 2) h.enableBatchControls();
}

void OrderAdd(const Effects& e, const protocol::OrderReply& reply, int32_t index) {
  PendingHooks& h = e.p.hooks;
  OrderRecord* r = OrderAt(index);
  const int32_t kindTag = r->KindTag;
  const uint16_t state = r->State;
  const int error = reply.errorCode;
  const std::string text = Bounded(reply.text);
  // For a batch order, 1000 and 1001 are no verdict. The code goes to the batch window and drawing
  // pauses, for 30 at 1000 and 10 at 1001. State keeps its origin, so a later answer can still be
  // taken as the add's.
  if (kindTag == 2 && (error == 1000 || error == 1001)) {
    h.batchMessage(platform::WParam(error), platform::LParam(reply.actionAndIndex));
    if (e.p.view.pauseDrawing) e.p.view.pauseDrawing(error == 1000 ? 30 : 10);
    return;
  }
  if (error == 0) h.fastSquareOffAnswered(false);
  // An order that is not waiting as an add is neither logged nor changed. KindTag picks the window
  // to release, because State no longer names an origin from the list.
  if (!IsOrderAddOrigin(state)) {
    if (kindTag == 44) {
      h.fastOrderStatus(kOperationFailed);
      h.releaseFastOrder();
    } else if (kindTag == 45) {
      h.basketStatus(kOperationFailed);
    } else if (kindTag == 2) {
      h.enableBatchControls();
    } else {
      h.enableOrderEntryButtons(1);
      h.orderEntryStatus(kOperationFailed);
    }
    return;
  }
  if (state == kOriginFastOrderEntry) {
    // The text is shown on acceptance and refusal alike, but the fields are cleared only on
    // acceptance, so a refused entry can be corrected and sent again.
    h.fastOrderStatus(text);
    if (error < 1) h.clearFastOrderFields();
    h.releaseFastOrder();
  } else if (state == kOriginBasketEntry) {
    h.basketStatus(text);
  } else if (state != kOriginBatch && state != kOriginSquareOff202 && state != kOriginSquareOff203) {
    h.orderEntryStatus(text);
  }
  const std::string logText = text + std::string(Suffix(kindTag, true));
  if (error > 0) {
    e.Beep3();
    if (state == kOriginBatch) {
      h.batchMessage(2, 0);
      h.batchReplyText(text);
      // While the batch is still sending, its controls stay as they are; they come back with an
      // answer that arrives after the sending ended.
      if (!h.batchSending()) h.enableBatchControls();
    } else {
      // A refusal is told apart from an acceptance: the basket goes on with its next order.
      if (state == kOriginBasketEntry) h.basketMessage(kBasketOrderRefused, index);
      h.enableOrderEntryButtons(1);
    }
    CopyStamp(index, reply.orderDate, reply.orderTime);
    AcceptId(index, reply.exchangeOrderId);
    LogAndFree(e, index, kLogAddRefused, error, logText);
    // These three codes also open a box, on top of the status text and the log row.
    if (error >= 891 && error <= 893) e.ErrorBox(text);
    return;
  }
  if (state == kOriginBatch) {
    h.markBatchOrderAccepted(index);
    h.batchMessage(1, 0);
  } else if (state == kOriginBasketEntry) {
    h.basketMessage(0, index);
  }
  r->State = kOrderPending;
  // The stamp before the id: the trade thread finds the order by its id.
  CopyStamp(index, reply.orderDate, reply.orderTime);
  AcceptId(index, reply.exchangeOrderId);
  // With -784 a stored update may already be waiting. If it is applied, this returns before the
  // order is logged or listed below; if not, ReplyFlag marks the order and it continues as a
  // normal acceptance.
  if (error == -784) {
    if (h.applyStoredRrmUpdate(index)) {
      if (kindTag == 2) h.enableBatchControls();
      else {
        h.clearOrderEntryFields();
        h.enableOrderEntryButtons(1);
      }
      e.p.rrmUpdateWaiting = false;
      return;
    }
    OrderAt(index)->ReplyFlag = 1;
  }
  e.Log(index, kLogAddAccepted, error, logText);
  e.ReleaseLimits(index);
  AddPendingOrderItem(index);
  if (kindTag == 44) h.clearFastOrderFields();
  // Tags 42, 43 and 45 touch no entry window. Tag 44 passes this test, so it clears the order
  // entry's fields as well as the fast order's.
  if (kindTag != 42 && kindTag != 43 && kindTag != 45) {
    if (kindTag == 2) {
      if (!h.batchSending()) h.enableBatchControls();
    } else {
      h.clearOrderEntryFields();
      h.enableOrderEntryButtons(1);
    }
  }
  h.drainUnprocessed(index);
}

// ---- Modifications ---------------------------------------------------------------------------------

void RestoreReplyOrderType(PendingState& p, int32_t index) {
  // A one-shot: the flag says the type was changed for the request, and it is cleared here so that
  // a later answer does not set another order's type to 'P'.
  if (!p.typeRestore) return;
  if (OrderRecord* r = OrderAt(index)) r->OrderType = 'P';
  p.typeRestore = false;
}

// There is one saved copy, not one per order, so it must be the copy taken for the order this
// answer names.
void RestoreSavedState(PendingState& p, int32_t index) {
  if (OrderRecord* r = OrderAt(index)) r->State = p.savedCopy.State;
}

// The draft written over the order: the modification is the order's now.
void ApplyModification(int32_t index, const uint8_t date[3], const uint8_t time[3]) {
  ModifyDraft& d = OrderRequests().modifyDraft;
  OrderRecord& r = *OrderAt(index);
  // Types 'O' and 'A' take the draft's quantities as they stand. For the others the draft's change
  // is added to the present PendingQty, so trades booked while the answer was on its way still
  // count: 100 pending, a change of -10 and a trade of 40 meanwhile give 60 - 10 = 50.
  const bool whole = r.OrderType == 'O' || r.OrderType == 'A';
  if (!whole) {
    r.PendingQty += d.quantityChange;
    d.record.PendingQty = r.PendingQty;
    d.record.ExecutedQty = r.ExecutedQty;
    d.record.TotalQty = r.TotalQty;
    d.record.ExecutedValue = r.ExecutedValue;
  }
  // The key fields stay the table's: they change only through SetOrderKey.
  const int32_t code = r.ScripCode;
  const int64_t id = r.ExchangeOrderId;
  // Saved with the two key fields because the assignment below replaces the whole record, and the
  // draft's copy of this link may be out of date.
  const uint16_t nextFree = r.NextFree;
  r = d.record;
  r.ScripCode = code;
  r.ExchangeOrderId = id;
  r.NextFree = nextFree;
  r.TotalQty = r.PendingQty;
  // Set after the assignment, which would otherwise put the draft's older stamp back.
  SetOrderStamp(r, time[0], time[1], time[2], date[0], date[1], date[2]);
  // Nothing is left to trade, for instance 10 pending with a change of -10, so the order goes to
  // the executed list instead of back to pending.
  if (!whole && r.PendingQty < 1) {
    RemovePendingOrderItem(index);
    AddExecutedOrderItem(index);
  } else {
    r.State = kOrderPending;
    RefreshPendingOrderItem(index, 0);
  }
}

// A trade completed the order while its change was on the way: back to the pending list.
bool BackFromExecuted(int error, int32_t index) {
  OrderRecord& r = *OrderAt(index);
  // Refusals do not bring an executed order back, nor do types 'O' and 'A'. For those the result
  // is false, and the caller only restores the buttons and the focus.
  if (error < 1 && r.State == kOrderExecuted && r.OrderType != 'O' && r.OrderType != 'A') {
    RemoveExecutedOrderItem(index);
    InsertPendingOrderRow(index);
    OrderAt(index)->State = kOrderModifyAwaited;
  }
  return OrderAt(index)->State == kOrderModifyAwaited;
}

// The draft is not applied: the order moves to the executed list with the quantities it has. If
// BackFromExecuted has just returned it to the pending list, this takes it out again.
void ToExecutedOn265(const Effects& e, int32_t index, std::string_view text) {
  e.Beep3();
  RemovePendingOrderItem(index);
  AddExecutedOrderItem(index);
  e.Buttons(1);
  e.Log(index, kLogModified, -265, text);
  e.Focus(kPendingList);
}

void ShortModify(const Effects& e, const PendingReplyInput& in) {
  protocol::OrderReply64 reply;
  std::memcpy(&reply, in.reply, sizeof reply);
  e.Forward(kForwardShortReply, in.reply, int(sizeof reply));
  const int32_t index = reply.orderIndex;
  if (!Known(index, in.message)) return;
  const std::string text = Bounded(reply.text);
  e.Status(text);
  // From here on the order is known to be awaiting its change, so a late or repeated answer cannot
  // apply the draft a second time.
  if (!BackFromExecuted(reply.errorCode, index)) {
    e.Buttons(1);
    e.Focus(kPendingList);
    return;
  }
  if (reply.errorCode > 0) {
    e.Beep3();
    e.Buttons(1);
    // Only State is put back; the order's other fields were never touched, because the new values
    // live in the draft until acceptance.
    RestoreSavedState(e.p, index);
    e.Log(index, kLogModifyRefused, reply.errorCode, text);
    e.Focus(kPendingList);
    return;
  }
  if (reply.errorCode == -265) return ToExecutedOn265(e, index, text);
  ApplyModification(index, reply.orderDate, reply.orderTime);
  e.ReleaseLimits(index);
  e.ClearPanel();
  e.Buttons(1);
  // The new values may no longer match the filter in force, so the check has to come after the
  // draft is applied.
  if (e.p.view.recheckFilter) e.p.view.recheckFilter(index);
  e.Status(text);
  e.Log(index, kLogModified, reply.errorCode, text);
  e.Focus(kPendingList);
}

void OrderModify(const Effects& e, const protocol::OrderReply& reply, int32_t index) {
  const std::string text = Bounded(reply.text);
  const int error = reply.errorCode;
  if (!BackFromExecuted(error, index)) {
    e.Buttons(1);
    e.Focus(kPendingList);
    return;
  }
  if (error > 0) {
    e.Beep3();
    // A refusal undoes both marks of the sending: the awaited state and, if it was changed, the
    // order type.
    RestoreSavedState(e.p, index);
    RestoreReplyOrderType(e.p, index);
    e.Log(index, kLogModifyRefused, error, text);
    e.Status(text);
    if (error >= 891 && error <= 893) e.ErrorBox(text);
    // The prompt answers for this order: the list stays locked while it is
    // up, so that no other row becomes the one Retry would change.
    if (error == 286) e.p.oup.BeginModify(index);
    // Read after BeginModify, so that a prompt opened by code 286 keeps the buttons off while
    // other refusals turn them on.
    e.Buttons(e.p.oup.mode == kOupModeModify ? 0 : 1);
    e.Focus(kPendingChange);
    return;
  }
  if (error == -265) return ToExecutedOn265(e, index, text);
  e.ReleaseLimits(index);
  // A risk-reduction update that came before this answer is waiting in the
  // store: it is applied instead of the change.
  if (error == -784 && e.p.hooks.applyStoredRrmUpdate(index)) {
    e.Buttons(1);
    e.p.rrmUpdateWaiting = false;
  } else {
    ApplyModification(index, reply.orderDate, reply.orderTime);
    // After the draft is written over the order, which would clear the mark.
    if (error == -784) OrderAt(index)->ReplyFlag = 1;
  }
  e.ClearPanel();
  e.Buttons(1);
  if (e.p.view.recheckFilter) e.p.view.recheckFilter(index);
  e.Status(text);
  e.Focus(kPendingList);
  e.Log(index, kLogModified, error, text);
}

// ---- Cancellations ---------------------------------------------------------------------------------

void BackToPendingFromDelete(int32_t index) {
  OrderRecord& r = *OrderAt(index);
  // An order with nothing left pending is not put back, for example when trades filled it while
  // the cancellation was on its way.
  if (r.State == kOrderDeleteAwaited && r.PendingQty > 0) r.State = kOrderPending;
}

// The order is cancelled: its row leaves; with trades it is listed as executed.
void CancelAccepted(const Effects& e, int32_t index, std::string_view text, int error) {
  e.p.lastReplyText = std::string(text);
  e.Log(index, kLogCancelled, error, text);
  // A record without a scrip is logged and then left alone. The callers repeat this test and
  // return before the deletion step.
  if (OrderAt(index)->ScripIndex < 0) return;
  e.ReleaseLimits(index);
  RemovePendingOrderItem(index);
  OrderRecord& r = *OrderAt(index);
  // Decided by what was traded: 100 ordered with 40 executed is listed as executed, while with
  // none executed the order only becomes kOrderDeleted.
  if (r.ExecutedQty == 0) r.State = kOrderDeleted;
  else AddExecutedOrderItem(index);
  e.Status(kDeletedText);
  e.ClearPanel();
}

void ShortCancel(const Effects& e, const PendingReplyInput& in) {
  protocol::OrderReply64 reply;
  std::memcpy(&reply, in.reply, sizeof reply);
  e.Forward(kForwardShortReply, in.reply, int(sizeof reply));
  const int32_t index = reply.orderIndex;
  if (!Known(index, in.message)) return;
  const std::string text = Bounded(reply.text);
  e.Status(text);
  CopyStamp(index, reply.orderDate, reply.orderTime);
  const int32_t kindTag = OrderAt(index)->KindTag;
  if (reply.errorCode > 0) {
    e.Beep3();
    e.ButtonsByKindTag(kindTag);
    BackToPendingFromDelete(index);
    e.Log(index, kLogCancelRefused, reply.errorCode, text);
    // The deletion run sends its next request on this step, so a refusal must report too or the
    // remaining selected orders would wait. The first argument is 0 for a refusal and 1 for a
    // cancellation.
    e.Step(0, 0);
    return;
  }
  CancelAccepted(e, index, text, reply.errorCode);
  if (OrderAt(index)->ScripIndex < 0) return;
  e.ButtonsByKindTag(kindTag);
  e.Step(1, 0);
}

void OrderCancelFailed(const Effects& e, int32_t index) {
  RestoreReplyOrderType(e.p, index);
  e.Status(kDeleteFailedOtc);
  e.Buttons(1);
  BackToPendingFromDelete(index);
  e.Log(index, kLogCancelRefused, 0, kDeleteFailedOtc);
  OupQueue& q = e.p.oup;
  // Set before the resend, so the queue already knows that the running batch is over when its
  // waiting deletions go out.
  q.batchFinished = true;
  if (!q.Empty()) {
    // While orders wait in the queue, mode 2 leaves the list usable but keeps the buttons off.
    e.Buttons(2);
    q.ResendOupDeletes();
  } else {
    e.Buttons(1);
  }
}

void OrderCancel(const Effects& e, const protocol::OrderReply& reply, int32_t index) {
  const std::string text = Bounded(reply.text);
  const int error = reply.errorCode;
  e.Buttons(1);
  CopyStamp(index, reply.orderDate, reply.orderTime);
  // This code ends the handling early: the order keeps its state, and the deletion run is not
  // stepped.
  if (error == -785) {
    e.Status(text);
    e.Log(index, kLogCancelRefused, error, text);
    return;
  }
  OupQueue& q = e.p.oup;
  if (error > 0) {
    e.Beep3();
    BackToPendingFromDelete(index);
    // Nothing was cancelled: an order that went out as 'L' is 'P' again.
    RestoreReplyOrderType(e.p, index);
    e.Log(index, kLogCancelRefused, error, text);
    e.Status(text);
    if (error >= 891 && error <= 893) e.ErrorBox(text);
    // Queued before the buttons are set, since the next line chooses the mode by whether the queue
    // is empty.
    if (error == 286) q.AppendDelete(index);
    e.Buttons(q.Empty() ? 1 : 2);
    // The step is delayed by a pause of 30 and carries 1000 as its second argument. Without a
    // pause function in the view it runs at once.
    if (error == 1000) {
      if (e.p.view.pauseThenStep) e.p.view.pauseThenStep(30, 0, 1000);
      else e.Step(0, 1000);
    } else {
      e.Step(0, 0);
    }
    return;
  }
  CancelAccepted(e, index, text, error);
  if (OrderAt(index)->ScripIndex < 0) return;
  e.Buttons(q.Empty() ? 1 : 2);
  e.Step(1, 0);
}

}  // namespace

int DroppedPendingReplies() { return g_dropped; }

// Returns 1 when the message is dealt with, including answers that are dropped, and 0 for a
// message number outside the two families.
int HandlePendingReply(const PendingReplyInput& in) {
  PendingState& p = Pending();
  p.replySlot = in.slot;
  const Effects e{p};
  const bool failed = in.kind == kRequestFailed;
  // After this line an answer that did not fail has bytes to copy from. One without bytes counts
  // as dealt with whatever its number.
  if (!failed && !in.reply) return 1;

  if (in.message == kPendingOrderReply) {
    int action = 0;
    int32_t index = 0;
    protocol::OrderReply reply{};
    if (failed) {
      // No reply came, so action and index come from the request that was sent. An unusable
      // request gives 65535 for both.
      const uint32_t word = RequestWord(in);
      action = int(word >> 16);
      index = int32_t(word & 0xFFFFu);
    } else {
      std::memcpy(&reply, in.reply, sizeof reply);
      e.Forward(kForwardOrderReply, in.reply, int(sizeof reply));
      action = protocol::ReplyAction(reply);
      index = protocol::ReplyOrderIndex(reply);
    }
    // Tested before Known, so an action of another table is not counted as a dropped answer.
    const bool known = protocol::IsAddAction(action) || protocol::IsModifyAction(action) ||
                       protocol::IsCancelAction(action);
    if (!known) {
      // Stop-loss actions belong to the stop-loss table's handling.
      TracePrintf("pending orders: answer 1133 with action %d: not handled here\n", action);
      return 1;
    }
    if (!Known(index, in.message)) return 1;
    if (protocol::IsAddAction(action)) {
      if (failed) OrderAddFailed(e, index);
      else OrderAdd(e, reply, index);
    } else if (protocol::IsModifyAction(action)) {
      if (failed) {
        e.Status(kModifyFailedOtc);
        e.Buttons(1);
        RestoreReplyOrderType(p, index);
        // Without this the order would stay in the awaited state, although no answer to its change
        // will follow.
        RestoreSavedState(p, index);
        e.Log(index, kLogModifyRefused, 0, kModifyFailedOtc);
        e.Focus(kPendingList);
      } else {
        OrderModify(e, reply, index);
      }
    } else {
      if (failed) OrderCancelFailed(e, index);
      else OrderCancel(e, reply, index);
    }
    return 1;
  }

  // Replies 1061 and 1051 have no branch of their own below and are handled as adds.
  const bool shortFamily = in.message == kPendingShortAddReply || in.message == kPendingReply1061 ||
                           in.message == kPendingReply1051 || in.message == kPendingShortCancelReply ||
                           in.message == kPendingShortModifyReply;
  if (!shortFamily) return 0;
  if (failed) {
    // Every failed request of the family names its order in its own slot.
    const uint32_t word = RequestWord(in);
    const int32_t index = int32_t(word & 0xFFFFu);
    // The all-ones word is tested separately because its low half, 65535, could otherwise be taken
    // for an order index.
    if (word == 0xFFFFFFFFu || !Known(index, in.message)) return 1;
    if (in.message == kPendingShortCancelReply) {
      e.Beep3();
      e.Status(kOperationFailed);
      e.ButtonsByKindTag(OrderAt(index)->KindTag);
      if (OrderAt(index)->State == kOrderDeleteAwaited) OrderAt(index)->State = kOrderPending;
      // Passes kRequestFailed, so the deletion step can tell a failed request from a refusal,
      // which passes 0.
      e.Step(kRequestFailed, 0);
      e.Log(index, kLogCancelRefused, 0, kOperationFailed);
    } else if (in.message == kPendingShortModifyReply) {
      e.Beep3();
      e.Status(kOperationFailed);
      e.Buttons(1);
      RestoreSavedState(p, index);
      e.Log(index, kLogModifyRefused, 0, kOperationFailed);
      e.Focus(kPendingList);
    } else {
      ShortAddFailed(e, index);
    }
    return 1;
  }
  if (in.message == kPendingShortCancelReply) ShortCancel(e, in);
  else if (in.message == kPendingShortModifyReply) ShortModify(e, in);
  else ShortAdd(e, in);
  return 1;
}

/*
 * Carries the action chosen for the selected stop-loss rows to the host as a chain of single
 * requests. ApplyStopLossAction marks a batch as running and sends the first request; each answer
 * comes in through ContinueStopLossDeletion or ContinueStopLossUpdation, which both run
 * ContinueBatch with their own wording, counter and send function. ContinueBatch deselects the
 * answered row, so the list's selection is itself the queue of work left. The shared book state
 * holds batchRecord, the record whose answer is awaited. Once started, a batch that sends nothing
 * more must pass through EndBatch, or its flags stay set.
 */
#include "workstation/orderkinds/stoploss/stop_loss_apply.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/stoploss/stop_loss_book.h"
#include "workstation/orderkinds/stoploss/stop_loss_requests.h"
#include "workstation/orderkinds/stoploss/stop_loss_validation.h"
#include "workstation/orderkinds/stoploss/stop_loss_window.h"
#include "workstation/orderkinds/stoploss/stop_loss_window_parts.h"
#include "workstation/orderkinds/stoploss/table/stop_loss_table.h"
#include "workstation/orders/notices/stop_loss_replies.h"

using namespace platform;

namespace {

constexpr int kPendingBookStatus = kStopLossStatus;

// Only the running flags and the number of rows left are cleared; the counts and batchRecord keep
// their last values until a later batch sets them.
void EndBatch() {
  StopLossBookState& b = StopLossBook();
  b.batch = false;
  StopLoss().multipleMode = false;
  b.rowsStillSelected = 0;
}

bool InMaster(const StopLossRecord& r) {
  return r.scripIndex >= 0 && size_t(r.scripIndex) < ScripMaster().scripMaster.size();
}

// The rows still selected whose records are still in the book (a row gone
// meanwhile, triggered or returned, is never sent).
int32_t FirstSelected() {
  for (const int32_t index : SelectedStopLossRecords()) {
    const StopLossRecord* r = StopLossAt(index);
    if (r && (r->state == SlPending || r->state == SlModifySent)) return index;
  }
  return -1;
}

// Looks the row up by its item data, the record index, because sorting moves rows about; a row
// already gone is simply not found.
void Deselect(int32_t index) {
  StopLossBookState& b = StopLossBook();
  if (!b.list) return;
  ListView list(b.list);
  const int row = list.FindItemByData(LParam(index));
  if (row >= 0) list.Select(row, false);
}

// Steps 3 and 4 of a deletion: the limit check, then the request. 1 sent.
int SendDeletion(int32_t index) {
  StopLossBookState& b = StopLossBook();
  StopLossRecord& r = *StopLossAt(index);
  // Rates are stored as integers, in ten-thousandths for segment 'X' and in hundredths otherwise:
  // 825000 gives 82.5 for 'X', 25050 gives 250.5 elsewhere. A zero limit rate falls back to the
  // trigger rate.
  const double unit = ScripMaster().scripMaster[size_t(r.scripIndex)].Segment == 'X' ? 10000.0 : 100.0;
  const double rate = (r.limitRate != 0 ? r.limitRate : r.triggerRate) / unit;
  OrderLimitCheck c;
  c.masterIndex = r.scripIndex;
  c.action = 'D';
  c.side = r.side;
  c.orderType = 'P';
  c.recordIndex = index;
  c.quantity = r.totalQty;
  c.revealedQty = r.revealedQty;
  c.price = c.price2 = rate;
  c.price3 = r.limitRate > 0 ? rate : 0;
  c.dialog = uintptr_t(StopLossWindow());
  c.statusControl = kPendingBookStatus;
  if (b.hooks.checkOrderLimits.Available() && !b.hooks.checkOrderLimits(c)) return 0;
  // The state changes only after the limit check has let the deletion through, and batchRecord is
  // set before sending so that the answer can be matched to this record.
  r.state = SlDeleteSent;
  b.batchRecord = index;
  if (SendStopLossOrderRequest(kStopLossConvertDelete, index, 'D') < 0) {
    // Not queued: the record stays in the book, pending.
    r.state = SlPending;
    SetStopLossStatus(GetDlgItemText(StopLossWindow(), 77));
    EnableStopLossButtons(0, true);
    return 0;
  }
  EnableStopLossButtons(0, false);
  SetStopLossStatus(kStopLossPleaseWait);
  return 1;
}

// A modification of the batch: validated in batch mode, the action's rates
// set to 0, sent. 1 sent.
int SendUpdation(int32_t index) {
  StopLossBookState& b = StopLossBook();
  StopLossSeams& seams = StopLoss();
  StopLossRecord& r = *StopLossAt(index);
  // The copy is taken before validation and before the rates are zeroed, so each failure below can
  // put the whole record back; its key fields are overwritten too, hence the rekeying.
  seams.savedCopy = r;
  seams.keptQuantity = r.totalQty;
  if (!ValidateStopLossModification(StopLossWindow(), index, true)) {
    r = seams.savedCopy;
    RekeyStopLossRecord(index);
    return 0;
  }
  // Done after validation, which therefore still sees the old rates. With trigger 10050 and limit
  // 10100, action 1 sends 10050 and 0, action 2 sends 0 and 0.
  r.limitRate = 0;
  if (b.action == 2) r.triggerRate = 0;
  b.batchRecord = index;
  if (SendStopLossOrderRequest(kStopLossConvertBatch, index, 'U') < 0) {
    r = seams.savedCopy;
    RekeyStopLossRecord(index);
    SetStopLossStatus(GetDlgItemText(StopLossWindow(), 77));
    EnableStopLossButtons(0, true);
    return 0;
  }
  EnableStopLossButtons(0, false);
  SetStopLossStatus(kStopLossPleaseWait);
  return 1;
}

void Finished() {
  SetDlgItemText(StopLossWindow(), kStopLossSelectAll, "S&elect All");
  EndBatch();
  ResetStopLossEntry();
  SetFocus(GetDlgItem(StopLossWindow(), kStopLossApply));
}

}  // namespace

void ApplyStopLossAction() {
  StopLossBookState& b = StopLossBook();
  if (b.rows.empty()) {
    SetStopLossStatus("Orders do not exist");
    b.hooks.beep(1);
    SetFocus(GetDlgItem(StopLossWindow(), kStopLossSide));
    return;
  }
  if (b.action < 0) {
    SetStopLossStatus("No orders selected");
    b.hooks.beep(1);
    return;
  }
  b.batch = true;
  StopLoss().multipleMode = true;
  if (b.action == 0) {
    if (!StartStopLossDeletion()) EndBatch();
    return;
  }
  const int32_t index = FirstSelected();
  if (index < 0) {
    SetStopLossStatus("No order selected for Updation");
    SetFocus(b.list);
    EndBatch();
    return;
  }
  b.batchUpdated = 0;
  // Counts the selected rows, including those FirstSelected passes over, so this total may exceed
  // the number of requests sent.
  b.batchSelected = int32_t(SelectedStopLossRecords().size());
  b.rowsStillSelected = b.batchSelected;
  if (!SendUpdation(index)) EndBatch();
}

int StartStopLossDeletion() {
  StopLossBookState& b = StopLossBook();
  if (b.rows.empty()) return SetStopLossStatus("No orders present for Deletion"), 0;
  const std::vector<int32_t> selected = SelectedStopLossRecords();
  if (selected.empty()) return SetStopLossStatus("No orders selected for Deletion"), 0;
  const int32_t index = FirstSelected();
  if (index < 0 || !InMaster(*StopLossAt(index))) return SetStopLossStatus("No order selected for Deletion"), 0;
  // A single row goes without asking. For several, No is the default button, and declining drops
  // the selection and resets the caption before any batch count is touched.
  if (selected.size() > 1 &&
      b.hooks.box(StopLossWindow(), "Confirm ?", "Multiple Order Deletion", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    if (b.list) ListView(b.list).Select(-1, false);
    SetDlgItemText(StopLossWindow(), kStopLossSelectAll, "S&elect All");
    SetStopLossStatus("");
    SetFocus(b.list);
    return 0;
  }
  b.batchDeleted = 0;
  b.batchSelected = int32_t(selected.size());
  return SendDeletion(index);
}

namespace {

// What tells a deletion batch from an updation batch as its answers come in.
struct BatchKind {
  const char* abortText;  // the box when the host aborts the batch
  const char* doneWord;   // "deleted" / "updated" in the counts
  const char* countWord;  // "Deleted" / "Updated" in the running status
  int32_t StopLossBookState::*count;
  int (*send)(int32_t index);
  bool recountSelection;  // the updation keeps the number of rows still selected
};

// One answer of a batch: count it, show it, and send for the next selected
// row, or end the batch when none is left or the host aborted it.
void ContinueBatch(const BatchKind& kind, int outcome) {
  StopLossBookState& b = StopLossBook();
  int32_t& count = b.*kind.count;
  char text[160];
  // An abort leaves the remaining rows unsent; the status tells how many were done before it, such
  // as 2 Order(s) deleted.
  if (outcome == 1174) {
    b.hooks.box(StopLossWindow(), kind.abortText, "!Error!", MB_OK | MB_ICONSTOP);
    std::snprintf(text, sizeof text, " %d   Order(s) %s", count, kind.doneWord);
    ClearStopLossFields();
    SetStopLossStatus(text);
    EnableStopLossButtons(0, true);
    EndBatch();
    return;
  }
  const StopLossRecord* done = StopLossAt(b.batchRecord);
  // Only outcome 1 is counted. A refusal (0) still reaches the deselection below, so the batch
  // goes on with the next row.
  if (outcome == 1) {
    ++count;
    std::snprintf(text, sizeof text, "Selected : %ld  %s : %d //  %s", long(b.batchSelected), kind.countWord, count,
                  done ? std::string(done->replyText, strnlen(done->replyText, sizeof done->replyText)).c_str() : "");
    SetStopLossStatus(text);
  }
  // Without this, FirstSelected could return the same record again and the batch would repeat its
  // request.
  Deselect(b.batchRecord);
  const int32_t next = FirstSelected();
  if (next < 0) {
    // Finished resets the entry fields, so the last status text is read first and written back
    // afterwards.
    const std::string last = GetDlgItemText(StopLossWindow(), kStopLossStatus);
    Finished();
    SetStopLossStatus(last);
    return;
  }
  if (kind.recountSelection) b.rowsStillSelected = int32_t(SelectedStopLossRecords().size());
  // When the next record cannot be sent, the batch stops here without trying the rows after it.
  if (!InMaster(*StopLossAt(next)) || !kind.send(next)) EndBatch();
}

}  // namespace

void ContinueStopLossDeletion(int outcome) {
  static const BatchKind kDeletion{"Operation Failed.\nAborting Batch Deletion", "deleted", "Deleted",
                                   &StopLossBookState::batchDeleted, SendDeletion, false};
  ContinueBatch(kDeletion, outcome);
}

void ContinueStopLossUpdation(int outcome) {
  static const BatchKind kUpdation{"Operation Failed.\nAborting Batch Updation", "updated", "Updated",
                                   &StopLossBookState::batchUpdated, SendUpdation, true};
  ContinueBatch(kUpdation, outcome);
}

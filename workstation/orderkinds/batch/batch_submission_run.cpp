/*
 * Sends the selected batch orders one after another, driven by the answers. SubmitBatchOrders
 * sends the first one; each progress message then counts an answer and sends the next, until
 * nothing is selected and the run is closed. The list selection is the queue of work left, since
 * sending an order deselects it. One shared run state holds the counters and flags that
 * submitting, stopping and the reply handlers all read and change. Replies find their record
 * through the request slot noted at sending.
 */
#include "workstation/orderkinds/batch/batch_submission_run.h"

#include <cstdio>

#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/orderkinds/batch/batch_order_editing.h"
#include "workstation/orderkinds/batch/batch_order_parts.h"
#include "workstation/orderkinds/batch/batch_order_table.h"
#include "workstation/orderkinds/batch/batch_order_window.h"
#include "workstation/orderkinds/batch/batch_window_state.h"
#include "workstation/orders/book/order_requests.h"

using namespace platform;

namespace {

constexpr int32_t kBatchSubmitKind = 20;

BatchRunState g_run;

void EnableClose(bool enable) {
  if (!BatchOrderWindowHandle()) return;
  if (const HMenu menu = GetSystemMenu(BatchOrderWindowHandle(), false))
    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

void EnableList(bool enable) {
  if (BatchOrderWindow().list) EnableWindow(BatchOrderWindow().list, enable);
}

void ShowSubmitted() {
  char text[64];
  std::snprintf(text, sizeof text, "  %d   order(s) submitted", g_run.accepted);
  SetBatchReply(text);
}

// With 4 sent, 3 accepted and none otherwise answered, 4 > 3 and one answer is still out.
bool Awaiting() { return g_run.sent > g_run.accepted + g_run.other; }

// The record of the reply being handled, or -1.
int32_t AnsweredRecord() {
  const int slot = g_run.hooks.answeredSlot();
  if (slot < 0 || slot >= static_cast<int>(g_run.recordBySlot.size())) return -1;
  const int32_t position = g_run.recordBySlot[static_cast<size_t>(slot)];
  return position >= 0 && position < kBatchTableSize && BatchTable() ? position : -1;
}

// Sends the current record: 1 sent, 0 not (its notice follows).
int SendCurrent() {
  BatchOrderRecord* r = BatchRecordAt(g_run.current);
  if (!r) return 0;
  // Deselected before the attempt, so an order that cannot be sent is not picked again by the next
  // progress message.
  SelectBatchEntry(g_run.current, false);
  r->RecordIndex = g_run.current;
  const int sent = g_run.hooks.submit(BatchOrderWindowHandle(), *r);
  if (sent == 1) {
    // The later reply names only a slot, so the slot must be tied to this record now.
    const int slot = g_run.hooks.lastSlot();
    if (slot >= 0 && slot < static_cast<int>(g_run.recordBySlot.size()))
      g_run.recordBySlot[static_cast<size_t>(slot)] = g_run.current;
  } else {
    // The order path wrote its reason into its copy of the record.
    const std::string remarks = g_run.hooks.submittedRemarks();
    if (!remarks.empty()) SetBatchField(r->Remarks, remarks.substr(0, kBatchRemarksWidth));
  }
  return sent;
}

void EndOfRun() {
  // Accepted orders leave the list when every entry or every selected one has been answered, or
  // when a confirmed stop was waiting. With 5 selected, 3 accepted and 2 rejected, 3 + 2 = 5 meets
  // the second test.
  if (g_run.accepted + g_run.other == BatchListCount() || g_run.accepted + g_run.other == g_run.selectedAtStart ||
      g_run.removalWaiting)
    RemoveAcceptedBatchOrders();
  g_run.removalWaiting = false;
  EnableClose(true);
  EnableBatchLoadControls(1);
  ClearBatchEntryForm();
  FocusBatchOrderControl(kBatchReplyLine);
  ShowSubmitted();
  // Cleared only now, because both the removal and the text of submitted orders read this counter.
  g_run.accepted = 0;
  EnableList(true);
  if (BatchOrderWindowHandle()) BringWindowToTop(BatchOrderWindowHandle());
  g_run.running = false;
  g_run.inProgress = false;
  EnableBatchControl(kBatchStop, false);
  RefreshBatchTitle();
  RedrawBatchList();
  EnableBatchControl(kBatchAutoSubmit, true);
}

}  // namespace

BatchRunState& BatchRun() { return g_run; }

void ResetBatchRun() {
  // The hooks outlive the reset; without this copy the next run would have nothing to send
  // through.
  BatchRunHooks hooks = g_run.hooks;
  g_run = BatchRunState{};
  g_run.hooks = hooks;
}

int FindFreeBatchRequestSlot() {
  for (int slot = 0; slot < kBatchRequestSlots; ++slot)
    if (g_run.hooks.slotStatus(slot) == 'F') return slot;
  return -1;
}

void SubmitBatchOrders(bool resume) {
  g_run.stopRequested = false;
  FocusBatchOrderControl(kBatchStop);
  if (BatchListCount() == 0) {
    SetBatchReply("Batch Orders do not exist");
    BatchBeep(1, false);
    return;
  }
  if (BatchSelectedCount() == 0) {
    BatchBeep(1, true);
    SetBatchReply("No order(s) selected");
    return;
  }
  // A resumed run keeps its counters, so the totals go on from where the stop question interrupted
  // them.
  if (!resume) {
    g_run.sent = g_run.accepted = g_run.other = 0;
    g_run.selectedAtStart = BatchSelectedCount();
  }
  g_run.current = FirstSelectedBatchEntry();
  // Tested before any control is disabled, so this return has nothing to undo.
  if (FindFreeBatchRequestSlot() < 0) {
    // No run: the trader gets the controls back and is told why.
    BatchBeep(3, false);
    SetBatchReply("No Free Sessions");
    return;
  }
  EnableClose(false);
  EnableBatchLoadControls(0);
  EnableList(false);
  OrderRequests().CurrentSubmitKind = kBatchSubmitKind;
  // Must be set before the first send: progress messages are ignored while it is false, including
  // the notice for an order that was not sent.
  g_run.inProgress = true;
  if (SendCurrent() == 0) {
    g_run.running = false;
    return;
  }
  ++g_run.sent;
  g_run.running = true;
  EnableBatchControl(kBatchStop, true);
  ResetBatchSelectAll();
}

void HandleBatchProgress(WParam outcome, LParam position) {
  // Messages that arrive after the run has ended are dropped.
  if (!g_run.inProgress) return;
  switch (outcome) {
    case kProgressFailed: {
      ++g_run.other;
      if (g_run.accepted + g_run.other == g_run.sent) RemoveAcceptedBatchOrders();
      EnableClose(true);
      EnableBatchLoadControls(1);
      ShowSubmitted();
      EnableList(true);
      EnableBatchControl(kBatchAutoSubmit, true);
      EnableBatchControl(kBatchStop, false);
      g_run.running = false;
      // Cleared before the message box opens, so progress arriving while the box is up is ignored.
      g_run.inProgress = false;
      g_run.removalWaiting = false;
      if (BatchOrderWindowHandle()) BringWindowToTop(BatchOrderWindowHandle());
      BatchOrderWindow().hooks.box(BatchOrderWindowHandle(), "Operation Failed.\nAborting Batch Order(s) Submission.", "!Error!",
                              MB_OK | MB_ICONSTOP);
      return;
    }
    case kProgressAccepted: {
      ++g_run.accepted;
      char text[80];
      std::snprintf(text, sizeof text, "Selected : %ld  Submitted : %d", long{g_run.selectedAtStart}, g_run.accepted);
      SetBatchReply(text);
      break;
    }
    case kProgressNotSent:
      ++g_run.other;
      EnableBatchControl(kBatchAutoSubmit, true);
      break;
    case kProgressRejected:
      ++g_run.other;
      if (position >= 0 && position < kBatchTableSize) SelectBatchEntry(static_cast<int>(position), false);
      EnableBatchControl(kBatchAutoSubmit, true);
      break;
    case kProgressResend:
    case kProgressResendToo:
      if (position >= 0 && position < BatchListCount()) {
        g_run.resend = true;
        g_run.current = static_cast<int32_t>(position);
        // Sending had deselected the entry. Selecting it again keeps the run from looking
        // finished, and the resend flag keeps the code below from choosing the first selected
        // entry instead.
        SelectBatchEntry(g_run.current, true);
      }
      break;
    default: return;
  }
  if (BatchSelectedCount() == 0) {
    if (Awaiting() && g_run.removalWaiting) return;  // a confirmed stop waits for the answer in flight
    EndOfRun();
    g_run.resend = false;
    return;
  }
  if (!g_run.resend) g_run.current = FirstSelectedBatchEntry();
  g_run.resend = false;
  // The entry stays selected and the run stays in progress, so a later progress message can try it
  // again.
  if (FindFreeBatchRequestSlot() < 0) {
    BatchBeep(3, false);
    return;
  }
  // Answers are still counted above after a stop request, but nothing further is sent.
  if (g_run.stopRequested) {
    FocusBatchOrderControl(kBatchLoadFile);
    return;
  }
  if (SendCurrent() == 0) return;
  ++g_run.sent;
  RefreshBatchTitle();
  RedrawBatchList();
  EnableBatchControl(kBatchStop, true);
  FocusBatchOrderControl(kBatchStop);
}

void StopBatchOrders() {
  BatchOrderWindowState& w = BatchOrderWindow();
  if (!BatchLoggedOnHost()) {
    w.hooks.box(w.window, "Please Log In into KDP before doing batch cancellation", "Error", MB_OK);
    EnableBatchControl(kBatchSubmit, false);
    FocusBatchOrderControl(kBatchStop);
    return;
  }
  if (BatchListCount() == 0) {
    SetBatchReply("Batch orders do not exist for batch cancellation");
    BatchBeep(1, false);
    return;
  }
  if (BatchSelectedCount() == 0 && !g_run.running) {
    BatchBeep(1, true);
    SetBatchReply("Select the orders,before doing batch cancellation ");
    return;
  }
  if (!g_run.stopRequested && g_run.running) {
    // Set before the question is shown, so an answer arriving while the box is open does not send
    // another order. Declining clears it and resumes the run with its counters.
    g_run.stopRequested = true;
    BatchBeep(1, true);
    const int answer = w.hooks.box(w.window, "Do you want to stop Batch-Upload?", "Stop Batch Upload",
                                   MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL);
    if (answer != IDYES) {
      g_run.stopRequested = false;
      SubmitBatchOrders(true);
      return;
    }
    if (Awaiting()) {
      // The order in flight may still be accepted, so the removal is left to the handler of its
      // answer. The run stays in progress for that reason, or the answer would be dropped.
      g_run.removalWaiting = true;
    } else {
      RemoveAcceptedBatchOrders();
      g_run.inProgress = false;
    }
    EnableBatchLoadControls(1);
    EnableList(true);
    EnableBatchControl(kBatchStop, false);
    // With nothing selected, the last outstanding answer leads straight to the end of the run.
    SelectBatchEntry(-1, false);
    ResetBatchSelectAll();
    if (w.list) SetFocus(w.list);
  } else if (!g_run.stopRequested) {
    SetBatchReply("Submit the records before batch cancellation");
  } else {
    SetBatchReply("You have already done batch cancellation");
  }
  EnableClose(true);
  g_run.running = false;
  EnableBatchControl(kBatchAutoSubmit, true);
}

int MarkBatchOrderAccepted(int) {
  const int32_t position = AnsweredRecord();
  // Returns 1 here as well, so the caller cannot tell that no record matched.
  if (position < 0) return 1;
  SelectBatchEntry(position, false);
  // The removal looks for this mark when only part of the list was accepted.
  BatchRecordAt(position)->Status = kBatchRecordAccepted;
  return 1;
}

void SetBatchOrderReplyText(std::string_view text) {
  const int32_t position = AnsweredRecord();
  if (position < 0) return;
  SetBatchField(BatchRecordAt(position)->Remarks, text.substr(0, kBatchRemarksWidth));
}

int32_t AnsweredBatchRecord() { return AnsweredRecord(); }

void RemoveAcceptedBatchOrders() {
  if (!BatchTable()) return;
  const Hwnd list = BatchOrderWindow().list;
  if (list) SendMessage(list, WM_SETREDRAW, 0, 0);
  const int count = BatchListCount();
  // When the accepted count equals the list count, all entries go without a look at their status.
  // An empty list takes the other branch, whose loop does nothing.
  if (g_run.accepted == count && count > 0) {
    for (int i = count - 1; i >= 0; --i) {
      RemoveBatchListEntry(i);
      BatchRecordAt(i)->Status = kBatchRecordFree;
    }
  } else {
    // Runs from the end, so removing an entry does not shift the ones still to be visited and
    // entry i still matches record i.
    for (int i = count - 1; i >= 0; --i) {
      BatchOrderRecord* r = BatchRecordAt(i);
      if (r->Status != kBatchRecordAccepted) continue;
      RemoveBatchListEntry(i);
      r->Status = kBatchRecordFree;
    }
  }
  // Closes the gaps left by the freed records, so that list entries and table records line up
  // again.
  CompactBatchOrderTable();
  RefreshBatchTitle();
  if (list) {
    SendMessage(list, WM_SETREDRAW, 1, 0);
    // Removals made with redrawing off were not painted, so the whole list is marked for
    // repainting.
    InvalidateRect(list, nullptr, true);
  }
}

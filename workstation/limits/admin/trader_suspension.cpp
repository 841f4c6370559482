/*
 * Suspends or activates traders from the details window, one host request at a time.
 * SuspendTradersCommand checks the selection, asks for confirmation, records what is wanted in the
 * shared SuspensionRun and opens the access box; SendPendingSuspension sends the first request.
 * Each reply enters through OnSuspensionReply, which updates the counters and hands over to
 * Succeeded or SuspensionFailed, and these send the next trader of a batch or end the run. The
 * pending field steers the whole path: while it is kNone, replies are ignored.
 */
#include "workstation/limits/admin/trader_suspension.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/limits/admin/admin_action_log.h"
#include "workstation/limits/admin/trader_admin_helpers.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limit_controls.h"
#include "workstation/limits/admin/trader_limit_tables.h"
#include "workstation/limits/admin/trader_limits_file_view.h"
#include "workstation/shell/hostlink/request_path.h"

using namespace platform;

namespace {

constexpr std::string_view kSuspendErrorsCaption = "Suspend Traders - Errors";
// Positions in the details list; CellTrader and CellFlag read the cells by them, so they must
// follow the list's column order.
constexpr int kTraderColumn = 0, kActiveColumn = 5;

SuspensionRun& SuspendRun() { return SuspensionRunState(); }

bool Confirmed(Hwnd w, const std::string& text) {
  return MessageBox(w, text, "Confirmation", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

char CellFlag(const ListView& list, int item) {
  const std::string text = list.ItemText(item, kActiveColumn);
  return text.empty() ? ' ' : text.front();
}

// A cell that does not start with a number gives 0, which the single-trader path of
// SuspendTradersCommand refuses.
int32_t CellTrader(const ListView& list, int item) { return std::atoi(list.ItemText(item, kTraderColumn).c_str()); }

// Emptying the batch leaves SendPendingSuspension with no selected trader to send.
void AlreadyInState(Hwnd w, bool suspend) {
  SuspendRun().batch.clear();
  DetailsReply(w, suspend ? "Selected Trader Already Suspended." : "Selected Trader Already Active.");
  MessageBeep(MB_OK);
}

// Undoes the disabling of the tabs that a successful send leaves behind.
void FocusAgain(Hwnd w) {
  EnableWindow(GetDlgItem(w, kDetailsTabs), true);
  SetFocus(w);
}

// Ends a batch whose next request could not go out. The traders from index replies onward are
// listed as not sent and added to the errors. Setting pending to kNone makes any later reply be
// ignored.
void StallSuspension(Hwnd w) {
  SuspensionRun& r = SuspendRun();
  const int notSent = ListTradersNotSent(w, kSuspendErrorsCaption, r.batch, size_t(r.replies));
  r.errors += notSent;
  r.remaining = 0;
  r.pending = SuspensionPending::kNone;
  ShowBatchErrors(r.errors, static_cast<int>(r.batch.size()));
  EnableTraderActionButtons(w, true);
  FocusAgain(w);
  DetailsReply(w, BatchStalledText(notSent));
  ResetDetailsSelectAll();
}

// The number of replies received doubles as the index of the next trader: with a batch of 101, 102
// and 103, the first reply makes replies 1 and 102 is sent. The status passed is the one the
// traders had when selected, not the one wanted.
void SendNext(Hwnd w) {
  SuspensionRun& r = SuspendRun();
  const char status[2] = {r.batchStatus, 0};
  if (size_t(r.replies) >= r.batch.size() || !SendTraderSuspensionRequest(r.batch[size_t(r.replies)], status))
    StallSuspension(w);
}

// Depends on pending, so it must run before pending is cleared. The two cases for all traders log
// a fixed text and do not use the one passed in.
void LogFailure(const std::string& text) {
  SuspensionRun& r = SuspendRun();
  const TraderLimitTables& t = TraderLimitTablesState();
  switch (r.pending) {
    case SuspensionPending::kSuspendAll:
      LogAdminAction(kAdminLogAllTraders, kAdminAllSuspended, "Request For SuspensionAll/ActivationAll Failed");
      break;
    case SuspensionPending::kActivateAll:
      LogAdminAction(kAdminLogAllTraders, kAdminAllActivated, "Request For SuspensionAll/ActivationAll Failed");
      break;
    case SuspensionPending::kSelected: {
      // A failed request has not changed the main row, so 'Y' here means that a suspension was
      // being tried.
      const bool active = r.currentRow >= 0 && r.currentRow < t.nextRow && t.main[size_t(r.currentRow)].active == 'Y';
      LogAdminAction(r.currentRow, active ? kAdminTraderSuspended : kAdminTraderActivated, text.c_str());
      break;
    }
    case SuspensionPending::kNone: break;
  }
}

void SuspensionFailed(Hwnd w, const std::string& logText) {
  SuspensionRun& r = SuspendRun();
  EnableTraderActionButtons(w, true);
  if (r.pending == SuspensionPending::kSelected) {
    char line[80];
    std::snprintf(line, sizeof line, "Host error for suspending trader id: %ld", static_cast<long>(r.targeted));
    AddBatchError(w, kSuspendErrorsCaption, line);
    ++r.errors;
  }
  LogFailure(logText);
  FocusAgain(w);
  // A request for all traders has no batch behind it, so its failure ends the run here; a selected
  // batch goes on to its next trader in spite of the error.
  if (r.pending != SuspensionPending::kSelected) {
    r.pending = SuspensionPending::kNone;
    return;
  }
  if (r.remaining > 0) {
    SendNext(w);
    return;
  }
  if (r.errors > 1) ShowBatchErrors(r.errors, r.replies);
  r.pending = SuspensionPending::kNone;
  ResetDetailsSelectAll();
}

// Brings the tables in step with what the host accepted: the active flag in the main row, its copy
// in the search table, and the kActive bit in NXActionId. Only after that does it send the next
// trader or close the run.
void Succeeded(Hwnd w) {
  SuspensionRun& r = SuspendRun();
  TraderLimitTables& t = TraderLimitTablesState();
  std::string text;
  if (r.pending == SuspensionPending::kSelected) {
    if (r.currentRow >= 0 && r.currentRow < t.nextRow) {
      TraderLimitRecord& row = t.main[size_t(r.currentRow)];
      const bool wasActive = row.active == 'Y';
      // The new state is the opposite of the main row's present one; the requested state is not
      // looked at. For a trader with 'Y' the row becomes 'N' and the suspension text is used.
      row.active = wasActive ? 'N' : 'Y';
      text = wasActive ? "The Selected Trader/s Suspended Successfully" : "The Selected Trader/s Activated Successfully";
      LogAdminAction(r.currentRow, wasActive ? kAdminTraderSuspended : kAdminTraderActivated, text.c_str());
      // The search table holds copies of main rows, so without this a filtered view would keep the
      // old flag.
      if (t.searchView)
        if (const int s = FindTraderRow(r.targeted, 1); s >= 0) t.search[size_t(s)].active = row.active;
      if (size_t(r.currentRow) < t.details.size()) {
        uint32_t& word = t.details[size_t(r.currentRow)].NXActionId;
        word = wasActive ? (word & ~trader_rights::kActive) : (word | trader_rights::kActive);
      }
    }
  } else {
    const bool suspend = r.pending == SuspensionPending::kSuspendAll;
    // Bounded by both counts, so neither rows beyond the list's length at the start nor rows
    // beyond the filled part of the main table are touched.
    for (int i = 0; i < std::min(r.itemsAtStart, t.nextRow); ++i) {
      t.main[size_t(i)].active = suspend ? 'N' : 'Y';
      if (size_t(i) < t.details.size()) {
        uint32_t& word = t.details[size_t(i)].NXActionId;
        word = suspend ? (word & ~trader_rights::kActive) : (word | trader_rights::kActive);
      }
    }
    text = suspend ? "All Traders Suspended Successfully" : "All Traders Activated Successfully";
    LogAdminAction(kAdminLogAllTraders, suspend ? kAdminAllSuspended : kAdminAllActivated, text.c_str());
  }
  DetailsReply(w, text);
  EnableTraderActionButtons(w, true);
  // Pending must stay kSelected while traders remain, since the next request is built from it and
  // the next reply is dropped without it. The list is refilled once, after the last trader.
  const bool batchLeft = r.pending == SuspensionPending::kSelected && r.remaining > 0;
  if (!batchLeft) r.pending = SuspensionPending::kNone;
  if (batchLeft) {
    SendNext(w);
    return;
  }
  if (r.errors > 0) ShowBatchErrors(r.errors, r.replies);
  RelistDetails(w, r.itemsAtStart);
  ResetDetailsSelectAll();
  FocusAgain(w);
}

}  // namespace

// One object for the whole process, so only one run can be tracked at a time.
SuspensionRun& SuspensionRunState() {
  static SuspensionRun run;
  return run;
}

SuspensionPending PendingSuspension() { return SuspendRun().pending; }
// Drops only the pending state; the batch and its counters stay until the next command resets
// them.
void ClearSuspensionFlags() { SuspendRun().pending = SuspensionPending::kNone; }

// Pending must be set beforehand, because SuspensionValues derives the request from it. Returns 1
// when sent; on 0 the user has already been told. The trader is kept in targeted because the reply
// handler looks the row up by it.
int SendTraderSuspensionRequest(int32_t trader, std::string_view activeText) {
  SuspensionRun& r = SuspendRun();
  const Hwnd w = TraderLimitDetailsWindow();
  r.targeted = trader;
  const SuspensionRequestValues v = SuspensionValues(r.pending, trader, activeText);
  const auto request = BuildTraderSuspensionRequest(
      v.target, v.rights, TraderAdminServiceHooks().subTraderId ? TraderAdminServiceHooks().subTraderId() : 0);
  if (SendHostRequest(request.data(), static_cast<int>(request.size()), 22018, w) < 0) {
    MessageBox(w, "No free slot! Unable to send User Suspension Query  !", "Error", MB_OK);
    return 0;
  }
  // Locked only after a successful send; the reply or stall handling unlocks them again.
  EnableTraderActionButtons(w, false);
  EnableWindow(GetDlgItem(w, kDetailsTabs), false);
  return 1;
}

// Sends the first request of a recorded run. If the send fails, or kSelected has an empty batch,
// pending falls back to kNone so that no reply is expected.
void SendPendingSuspension() {
  SuspensionRun& r = SuspendRun();
  if (r.pending == SuspensionPending::kSelected && !r.batch.empty()) {
    const char status[2] = {r.batchStatus, 0};
    if (!SendTraderSuspensionRequest(r.batch.front(), status)) r.pending = SuspensionPending::kNone;
  } else if (r.pending == SuspensionPending::kSuspendAll || r.pending == SuspensionPending::kActivateAll) {
    // Suspending all and activating all pass the same -1 and empty text; only pending tells them
    // apart.
    if (!SendTraderSuspensionRequest(-1, "")) r.pending = SuspensionPending::kNone;
  } else {
    r.pending = SuspensionPending::kNone;
  }
}

// Does nothing in the file view or before the tables are allocated. A selection as large as the
// main table is handled as one request for all traders, so with a single trader in the table,
// selecting it takes that path.
void SuspendTradersCommand(Hwnd w, bool suspend) {
  SuspensionRun& r = SuspendRun();
  const TraderLimitTables& t = TraderLimitTablesState();
  if (t.fileView || !t.allocated) return;
  const ListView list = DetailsList(w);
  r.batch.clear();
  r.replies = 0;
  r.itemsAtStart = list.ItemCount();
  const std::vector<int> selected = list.SelectedItems();
  DetailsReply(w, "");
  if (selected.empty()) {
    MessageBeep(MB_OK);
    DetailsReply(w, "No Record Selected");
    return;
  }
  const char target = suspend ? 'N' : 'Y';
  if (static_cast<int>(selected.size()) == t.nextRow) {
    // Refused only when every trader is already in the wanted state; a mixed table goes ahead.
    const bool already = std::all_of(t.main.begin(), t.main.begin() + t.nextRow,
                                     [target](const TraderLimitRecord& row) { return row.active == target; });
    if (already) {
      DetailsReply(w, suspend ? "All Traders Are Already Suspended." : "All Traders Are Already Active.");
      MessageBeep(MB_OK);
      return;
    }
    if (!Confirmed(w, suspend ? "All Your Traders Will Be Suspended. \nAre You Sure?"
                              : "All Your Traders Will Be Activated. \nAre You Sure?"))
      return;
    r.pending = suspend ? SuspensionPending::kSuspendAll : SuspensionPending::kActivateAll;
  } else if (selected.size() > 1) {
    if (!Confirmed(w, suspend ? "Multiple Traders Will Be Suspended. \nAre You Sure?"
                              : "Multiple Traders Will Be Activated. \nAre You Sure?"))
      return;
    for (size_t i = 0; i < selected.size(); ++i) {
      const char status = CellFlag(list, selected[i]);
      if (i == 0) r.batchStatus = status;
      // One status is sent for the whole batch, so the selected traders must share it. With 'Y',
      // 'Y', 'N' the third stops the command and empties the batch.
      if (status != r.batchStatus) {
        r.batch.clear();
        MessageBeep(MB_OK);
        MessageBox(w, "Please select either all suspended or all activated traders", "Warning",
                   MB_OK | MB_ICONEXCLAMATION);
        return;
      }
      r.batch.push_back(CellTrader(list, selected[i]));
    }
    if (r.batchStatus == target) {
      AlreadyInState(w, suspend);
      return;
    }
    DetailsReply(w, "");
    r.pending = SuspensionPending::kSelected;
    r.remaining = static_cast<int>(selected.size());
  } else {
    const int item = selected.front();
    const int32_t trader = CellTrader(list, item);
    const char status = CellFlag(list, item);
    char text[96];
    std::snprintf(text, sizeof text,
                  suspend ? "Trader No. %d Will Be suspended.\n Are You Sure?" : "Trader No. %d Will Be Activated. \nAre You Sure?",
                  trader);
    if (!Confirmed(w, text)) return;
    if (status == target) {
      AlreadyInState(w, suspend);
      return;
    }
    if (trader == 0) return;
    const std::span<TraderLimitRecord> rows = CurrentViewRows();
    const int row = static_cast<int>(list.ItemData(item));
    // The status comes from the row behind the list item; the cell text is used only when the
    // item's index lies outside the current view.
    r.batchStatus = row >= 0 && row < static_cast<int>(rows.size()) ? rows[size_t(row)].active : status;
    r.batch = {trader};
    DetailsReply(w, "");
    r.pending = SuspensionPending::kSelected;
    r.remaining = 1;
  }
  // The error count restarts only when no access box is open. Nothing has been sent so far:
  // pending and the batch hold the work until SendPendingSuspension runs.
  if (AccessBoxWindow() == 0) r.errors = 0;
  CreateTradeLimitsAccessBox();
}

void OnSuspensionReply(Hwnd w, WParam wParam, LParam lParam) {
  SuspensionRun& r = SuspendRun();
  if (r.pending == SuspensionPending::kNone) return;
  // Counted before the outcome is known, since SendNext uses it as an index. After the first reply
  // to a batch of three, replies is 1 and remaining is 2, whether it succeeded or failed.
  ++r.replies;
  if (r.pending == SuspensionPending::kSelected) {
    r.currentRow = FindTraderRow(r.targeted, 0);
    if (r.remaining > 0) --r.remaining;
  }
  // A refusal is handled before lParam is read as a reply. Other replies go to the message screen
  // first, whatever their status, and a non-zero status then counts as a failure with the host's
  // own text.
  if (wParam == ipc::kHandedRefusal) {
    MessageBeep(MB_OK);
    MessageBox(w, "Request For Suspension / Activation Failed", "Trade Limits : !Host Error!", MB_OK | MB_ICONSTOP);
    SuspensionFailed(w, "Request For Suspension / Activation Failed");
    return;
  }
  const void* reply = reinterpret_cast<const void*>(lParam);
  ForwardReplyToMessageScreen(22018, reply, 52);
  const StatusReply st = ReadStatusReply(reply, 52, 12);
  if (st.status != 0) {
    const std::string text(st.text);
    MessageBox(w, text, "ERROR : SUSPENSION / ACTIVATION REPLY", MB_OK | MB_ICONSTOP);
    SuspensionFailed(w, text);
    return;
  }
  Succeeded(w);
}

/*
 * Applies the panel to the selected traders as a chain of requests driven by replies.
 * ApplyLimitsCommand resets the counters and calls Send for the first trader; OnApplyLimitsReply
 * books the answer and calls Next until batchRemaining is 0. ApplyLimitsRun holds the progress,
 * with replies serving both as the count of answers and as the index of the next trader in batch.
 * The values sent stay in TraderLimitEditState until the reply, which copies from there into the
 * tables, so nothing may change that edit while inFlight is set.
 */
#include "workstation/limits/admin/apply_limits_run.h"

#include <cstdio>
#include <cstring>
#include <optional>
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
#include "workstation/limits/admin/admin_requests.h"
#include "workstation/limits/admin/apply_limits_checks.h"
#include "workstation/limits/admin/trader_admin_helpers.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limit_controls.h"
#include "workstation/limits/admin/trader_limit_tables.h"
#include "workstation/limits/admin/trader_limits_file_view.h"
#include "workstation/limits/admin/trader_limits_set_request.h"
#include "workstation/shell/hostlink/request_path.h"

using namespace platform;

namespace {

constexpr std::string_view kApplyErrorsCaption = "Apply Limits - Errors";

ApplyLimitsRun& ApplyRun() { return ApplyLimitsRunState(); }

ApplyLimitsForm ReadForm(Hwnd w) {
  ApplyLimitsForm f;
  // Send replaces this with the id it is sending; the panel's own text matters only when all
  // traders are selected.
  f.trader = GetDlgItemText(w, kPanelTrader);
  f.name = GetDlgItemText(w, kPanelName);
  f.branch = GetDlgItemText(w, kPanelBranch);
  f.group = GetDlgItemText(w, kPanelGroup);
  f.grossBuy = GetDlgItemText(w, kPanelGrossBuy);
  f.grossSell = GetDlgItemText(w, kPanelGrossSell);
  f.netValue = GetDlgItemText(w, kPanelNetValue);
  f.netBuyQty = GetDlgItemText(w, kPanelNetBuyQty);
  f.netSellQty = GetDlgItemText(w, kPanelNetSellQty);
  f.singleOrderQty = GetDlgItemText(w, kPanelSingleQty);
  f.singleOrderValue = GetDlgItemText(w, kPanelSingleValue);
  f.tolerableLoss = GetDlgItemText(w, kPanelTolerableLoss);
  f.unrestrictedRights = BoxTicked(w, kRightsUnrestrictedBox);
  f.scripMasterDownload = BoxTicked(w, kRightsScripMasterBox);
  f.slb = BoxTicked(w, kRightsSlbBox);
  f.unrestrictedNetQty = BoxTicked(w, kPanelUnrestrictedQty);
  f.unrestrictedGroup = BoxTicked(w, kPanelUnrestrictedGroup);
  // ClearUncheckedRight's columns; 7 and 8 carry no right.
  const int boxes[13] = {kRightsMemberQueryBox, kRightsBasketBox,  kRightsAvmBox,        kRightsClientRegBox,
                         kRightsAuctionBox,     kRightsOddLotBox,  kRights6A7ABox,       0,
                         0,                     kRightsStopLossBox, kRightsClientRectifyBox, kRightsExerciseBox,
                         kRightsBlockDealBox};
  for (int c = 0; c < 13; ++c) f.rights[size_t(c)] = boxes[c] != 0 && BoxTicked(w, boxes[c]);
  return f;
}

std::optional<uint32_t> DetailWord(int32_t trader) {
  const TraderLimitTables& t = TraderLimitTablesState();
  // Bounded by both nextRow and the size of details, since the details table may be the shorter
  // one. Without a match the caller gets nullopt and ApplyRightsWord falls back to lastWord.
  for (int i = 0; i < t.nextRow && i < static_cast<int>(t.details.size()); ++i)
    if (t.details[size_t(i)].traderId == trader) return t.details[size_t(i)].NXActionId;
  return std::nullopt;
}

std::string RowAlias(int32_t trader) {
  const TraderLimitTables& t = TraderLimitTablesState();
  const bool search = t.searchView;
  const int row = FindTraderRow(trader, search ? 1 : 0);
  if (row < 0) return {};
  const TraderLimitRecord& r = search ? t.search[size_t(row)] : t.main[size_t(row)];
  // strnlen stops at the field's end, so an alias that fills the field without a terminator is
  // read correctly.
  return std::string(r.alias, strnlen(r.alias, sizeof r.alias));
}

// Reads the digits at the start of a list or panel text: "123 A" gives 123, an empty text 0. The
// loop stops once the value passes INT32_MAX, so it cannot overflow, and such a value gives 0
// (2147483648 gives 0).
int32_t LeadingNumber(const std::string& text) {
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || v > INT32_MAX) break;
    v = v * 10 + (c - '0');
  }
  return v > INT32_MAX ? 0 : static_cast<int32_t>(v);
}

// Undoes the disabling at the end of Send. Within a batch a failure also comes through here, and
// the next Send disables the commands again.
void RequestEnded(Hwnd w) {
  EnableDetailsCommandGroups(w, true);
  SetFocus(w);
  EnableWindow(GetDlgItem(w, kDetailsTabs), true);
}

// Ends a batch whose next request could not go out. The traders from index replies onward have had
// no request: with 5 traders and 2 answers, the list starts at batch[2]. They count as errors in
// the totals shown.
void StallApply(Hwnd w) {
  ApplyLimitsRun& r = ApplyRun();
  const int notSent = ListTradersNotSent(w, kApplyErrorsCaption, r.batch, size_t(r.replies));
  r.errors += notSent;
  r.batchRemaining = 0;
  ShowBatchErrors(r.errors, static_cast<int>(r.batch.size()));
  RequestEnded(w);
  DetailsReply(w, BatchStalledText(notSent));
  ResetDetailsSelectAll();
}

// Checks and sends one trader's change, for the first trader and each later one of a batch. The
// shared edit is replaced only once the checks pass, and the in-flight fields are set only once
// the request has gone out.
void Send(Hwnd w, const std::string& traderText) {
  ApplyLimitsRun& r = ApplyRun();
  const bool all = r.allSelected;
  const int32_t id = LeadingNumber(traderText);
  ApplyLimitsScope scope;
  scope.allTraders = all;
  scope.oneTrader = !all && r.selectedCount == 1;
  scope.traderWord = DetailWord(id);
  scope.lastWord = r.lastWord;
  scope.rowAlias = RowAlias(id);
  // The panel is read again for each trader, so a batch sends whatever the controls hold at that
  // moment.
  ApplyLimitsForm form = ReadForm(w);
  form.trader = traderText;
  const ApplyLimitsOutcome out = CheckApplyLimits(form, scope);
  if (!out.ok) {
    BeepTimes(out.beeps);
    // With answers already in and traders still to go, the batch must be closed and the rest
    // listed. On the first trader nothing has been sent, so the reply line is enough.
    if (r.replies > 0 && r.batchRemaining > 0) {
      StallApply(w);
      // Written after StallApply so the reason for the refusal replaces the general stalled text.
      DetailsReply(w, out.reply);
    } else {
      r.batchRemaining = 0;
      DetailsReply(w, out.reply);
    }
    return;
  }
  // The ids are taken down once, when the first trader has passed the checks, so later changes of
  // the selection do not alter the batch. The first selected item is the one being sent now, and
  // Next goes on from index 1.
  if (!all && r.selectedCount >= 2 && r.replies == 0) {
    r.batch.clear();
    const ListView list = DetailsList(w);
    for (int item : list.SelectedItems()) r.batch.push_back(LeadingNumber(list.ItemText(item, 0)));
  }
  TraderLimitEdit& edit = TraderLimitEditState();
  edit = out.edit;
  // Remembered for a later trader without a detail row, whose bit 24 is then taken from this word.
  r.lastWord = edit.rights;
  StageTraderLimitLogEntry(-1);
  const auto request =
      BuildTraderLimitsSetRequest(all ? 0 : edit.traderId, all ? std::string_view() : edit.alias, edit,
                                  TraderAdminServiceHooks().subTraderId ? TraderAdminServiceHooks().subTraderId() : 0);
  DetailsReply(w, " Please Wait...");
  if (SendHostRequest(request.data(), static_cast<int>(request.size()), kTraderLimitsSetCode, w) < 0) {
    if (r.replies > 0 && r.batchRemaining > 0) {
      StallApply(w);
    } else {
      r.batchRemaining = 0;
      DetailsReply(w, "No free slot! Unable to send Trade Limits Request");
    }
    return;
  }
  // Set only after a successful send: OnApplyLimitsReply ignores replies while inFlight is false
  // and relies on currentTrader and applyToAll to know which rows to change.
  r.applyToAll = all;
  r.currentTrader = edit.traderId;
  r.inFlight = true;
  EnableDetailsCommandGroups(w, false);
}

void Next(Hwnd w) {
  ApplyLimitsRun& r = ApplyRun();
  if (size_t(r.replies) >= r.batch.size()) {
    r.batchRemaining = 0;
    RequestEnded(w);
    return;
  }
  Send(w, std::to_string(r.batch[size_t(r.replies)]));
}

// A failure that ended the batch: the window shows only with two or more
// (one is said by the reply line).
void CloseAfterFailure() {
  const ApplyLimitsRun& r = ApplyRun();
  if (r.errors > 1) ShowBatchErrors(r.errors, r.replies);
  ResetDetailsSelectAll();
}

// Books a refused trader and goes on with the batch: one failure does not stop the others. The
// reply handler has already lowered batchRemaining, so 0 here means that this was the last trader
// or a single request.
void ApplyFailed(Hwnd w, const std::string& line, const std::string& logText) {
  ApplyLimitsRun& r = ApplyRun();
  AddBatchError(w, kApplyErrorsCaption, line);
  ++r.errors;
  RequestEnded(w);
  LogAdminAction(kAdminLogJustApplied, kAdminTraderLimitsApplied, logText.c_str());
  r.applyToAll = false;
  if (r.batchRemaining == 0) CloseAfterFailure();
  else Next(w);
}

// A row has the same index in the main and detail tables, but details may be shorter. The copied
// length is that of the edit's alias, so the records' alias fields must be at least as long.
void CopyAlias(int row) {
  TraderLimitTables& t = TraderLimitTablesState();
  const TraderLimitEdit& e = TraderLimitEditState();
  if (row < 0 || row >= t.nextRow) return;
  std::memcpy(t.main[size_t(row)].alias, e.alias, sizeof e.alias);
  if (size_t(row) < t.details.size()) std::memcpy(t.details[size_t(row)].alias, e.alias, sizeof e.alias);
}

}  // namespace

ApplyLimitsRun& ApplyLimitsRunState() {
  static ApplyLimitsRun run;
  return run;
}

void ApplyLimitsCommand(Hwnd w) {
  ApplyLimitsRun& r = ApplyRun();
  const TraderLimitTables& t = TraderLimitTablesState();
  if (t.fileView || !t.allocated) return;
  if (r.inFlight) {
    MessageBeep(MB_OK);
    return;
  }
  const ListView list = DetailsList(w);
  const std::vector<int> selected = list.SelectedItems();
  r.selectedCount = static_cast<int>(selected.size());
  TraderLimitEditState().branchGroupChanged = false;
  // A list with a single trader, selected, also counts as all: it asks for confirmation and sends
  // target 0.
  r.allSelected = r.selectedCount > 0 && r.selectedCount == t.nextRow;
  r.batch.clear();
  // Send treats replies == 0 as the start of a batch, so this must be reset before the first call.
  r.replies = 0;
  if (r.allSelected) {
    if (MessageBox(w,
                   "The Set Limits will be applied for All your Traders.\n\nPlease confirm to complete the operation "
                   "by clicking on Yes.",
                   "Trade Limits : Warning ", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
      return;
    r.errors = 0;
    r.batchRemaining = 0;
    // Nine digits fit an int32_t. The panel's id must still pass the checks although the request
    // carries target 0; it also picks the rights word to build on.
    Send(w, GetDlgItemText(w, kPanelTrader).substr(0, 9));
    return;
  }
  if (selected.empty()) {
    DetailsReply(w, "No Records selected");
    return;
  }
  r.errors = 0;
  r.itemsAtStart = list.ItemCount();
  // Counts answers still due, for two or more traders only: with 3 selected it runs 3, 2, 1, 0. A
  // single trader keeps 0 and so never reaches Next.
  r.batchRemaining = r.selectedCount > 1 ? r.selectedCount : 0;
  Send(w, list.ItemText(selected.front(), 0));
}

void OnApplyLimitsReply(Hwnd w, WParam wParam, LParam lParam) {
  ApplyLimitsRun& r = ApplyRun();
  if (!r.inFlight) return;
  r.inFlight = false;
  // Both counters move before the outcome is looked at, because ApplyFailed and Next decide from
  // them whether and where to go on.
  ++r.replies;
  if (r.batchRemaining > 0) --r.batchRemaining;
  char line[96];
  if (wParam == ipc::kHandedRefusal) {
    std::snprintf(line, sizeof line, "Host error for trader id: %ld", static_cast<long>(r.currentTrader));
    MessageBeep(MB_OK);
    DetailsReply(w, "Apply Trade Limits Failed");
    ApplyFailed(w, line, r.applyToAll ? "Apply All Trade Limits Failed" : "Apply Trade Limits Failed");
    return;
  }
  const void* reply = reinterpret_cast<const void*>(lParam);
  ForwardReplyToMessageScreen(kTraderLimitsSetCode, reply, 52);
  const StatusReply st = ReadStatusReply(reply, 52, 12);
  // Copied because the log needs a zero-terminated text, which a string_view does not promise.
  const std::string text(st.text);
  DetailsReply(w, text);
  if (st.status != 0) {
    std::snprintf(line, sizeof line, "Error applying limits for trader: %ld error code: %d",
                  static_cast<long>(r.currentTrader), st.status);
    ApplyFailed(w, line, text);
    return;
  }
  TraderLimitTables& t = TraderLimitTablesState();
  if (r.applyToAll) {
    for (int row = 0; row < t.nextRow; ++row) {
      if (t.main[size_t(row)].traderId == 0) continue;
      ApplyLimitsToRow(row, 0);
      LogAdminAction(row, kAdminTraderLimitsApplied, text.c_str());
    }
    RelistDetails(w, t.nextRow);
    r.applyToAll = false;
  } else {
    const int row = FindTraderRow(r.currentTrader, 0);
    if (row >= 0) {
      ApplyLimitsToRow(row, 0);
      // The search view has rows of its own, so the same values are written there as well.
      if (t.searchView)
        if (const int searchRow = FindTraderRow(r.currentTrader, 1); searchRow >= 0) ApplyLimitsToRow(searchRow, 1);
      CopyAlias(row);
      LogAdminAction(row, kAdminTraderLimitsApplied, text.c_str());
    }
    const ListView list = DetailsList(w);
    list.RedrawItems(0, list.ItemCount() - 1);
    // Relisting and the risk monitor wait for the end of the batch; until then each reply only
    // updates its row and sends the next request.
    if (r.batchRemaining > 0) {
      Next(w);
      return;
    }
    // Here the last trader succeeded and the reply line reports that, so even one earlier error
    // opens the window, while CloseAfterFailure needs two.
    if (r.errors > 0) ShowBatchErrors(r.errors, r.replies);
    RelistDetails(w, t.searchView ? r.itemsAtStart : t.nextRow);
    ResetDetailsSelectAll();
  }
  RequestEnded(w);
  if (TraderAdminServiceHooks().bringRiskMonitorUpToDate) TraderAdminServiceHooks().bringRiskMonitorUpToDate();
}

void FillApplyPanel(Hwnd w, const TraderLimitRecord& row) {
  FillLoadedRowPanel(w, row);
  // Set after the general fill so that ReadForm gets the one text CheckLimit takes as no limit.
  if (row.netValue == -1) SetDlgItemText(w, kPanelNetValue, "-1");
  EnableLimitEditControls(w);
  // With several traders selected the alias comes from each row and branch and group are not
  // changed, so these boxes would have no effect.
  const bool one = DetailsList(w).SelectedItems().size() <= 1;
  for (int id : {kPanelName, kPanelBranch, kPanelGroup}) EnableWindow(GetDlgItem(w, id), one);
}

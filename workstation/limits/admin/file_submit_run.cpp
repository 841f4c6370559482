/*
 * Sends the loaded file rows to the host in table order and records the branch, group and loss of
 * each accepted row. SubmitNext sends the row at nextRow, and OnFileSubmitReply raises nextRow and
 * calls it again until Ended or Stop closes the submission. The flag running spans the whole
 * submission, inFlight a single request. As nextRow is an index into the file table, rows must not
 * move while a request is in flight.
 */
#include "workstation/limits/admin/file_submit_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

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
#include "workstation/limits/admin/trader_admin_helpers.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limit_controls.h"
#include "workstation/limits/admin/trader_limit_tables.h"
#include "workstation/limits/admin/trader_limits_files.h"
#include "workstation/limits/admin/trader_limits_loading.h"
#include "workstation/limits/admin/trader_limits_set_request.h"
#include "workstation/shell/hostlink/request_path.h"

using namespace platform;

namespace {

FileSubmitRun& SubmitRun() { return FileSubmitRunState(); }
// Without the hook the current directory is used.
std::filesystem::path Install() {
  return TraderAdminServiceHooks().installFolder ? TraderAdminServiceHooks().installFolder()
                                                 : std::filesystem::path(".");
}

void ListSubmitRows(Hwnd w) {
  const ListView list(GetDlgItem(w, kDetailsList));
  list.DeleteAllItems();
  for (int i = 0; i < TraderLimitTablesState().fileCount; ++i) list.InsertCallbackItem(i, LParam(i));
}

// The submission stopped at the row being submitted: the rows accepted
// before it leave the table, so a new "&Submit File" starts with it.
void Stop(Hwnd w, const std::string& text) {
  FileSubmitRun& r = SubmitRun();
  EnableFileControls(w, true);
  r.submittedMark = true;
  DetailsReply(w, text);
  // nextRow rises only on an accepted reply, so it equals the number of accepted rows and must not
  // be reset before this call. If row 3 is refused, rows 0 to 2 go and it becomes row 0.
  RemoveLeadingLoadedRows(r.nextRow);
  SaveTraderInfoFile(Install());
  // The list items carry only row indexes, so they are rebuilt after the rows have moved.
  ListSubmitRows(w);
  LogAdminAction(kAdminLogJustApplied, kAdminTraderLimitsApplied, text.c_str());
  r.running = false;
  r.nextRow = 0;
}

std::string RefusedText(int submitted) {
  char text[80];
  std::snprintf(text, sizeof text, "File can not be submitted.. Records submitted %d", submitted);
  return text;
}

// Reached when each row has been accepted. The whole table is blanked, not just the first
// fileCount rows, and the trader info file is saved once here rather than after each reply.
void Ended(Hwnd w) {
  FileSubmitRun& r = SubmitRun();
  TraderLimitTables& t = TraderLimitTablesState();
  EnableFileControls(w, true);
  r.submittedMark = true;
  std::fill(t.fileRows.begin(), t.fileRows.end(), TraderLimitRecord{});
  t.fileCount = 0;
  ClearTraderLimitFields(w);
  r.running = false;
  r.nextRow = 0;
  SaveTraderInfoFile(Install());
  ListView(GetDlgItem(w, kDetailsList)).DeleteAllItems();
  DetailsReply(w, " File Submitted successfully");
  if (TraderAdminServiceHooks().bringRiskMonitorUpToDate) TraderAdminServiceHooks().bringRiskMonitorUpToDate();
}

void SubmitNext(Hwnd w) {
  FileSubmitRun& r = SubmitRun();
  const TraderLimitTables& t = TraderLimitTablesState();
  if (r.nextRow >= t.fileCount) {
    Ended(w);
    return;
  }
  DetailsReply(w, " Please Wait...");
  const TraderLimitRecord& row = t.fileRows[size_t(r.nextRow)];
  TraderLimitEdit& e = TraderLimitEditState();
  e.reserved = 0;
  // Reads the rights left in the shared edit by the row or change before, so the result can depend
  // on them.
  e.rights = BuildRightsFromLoadedRow(row, e.rights);
  e.traderId = row.traderId;
  // The length is that of the edit's alias, so the row's field must be at least as long. The last
  // byte is then forced to zero because the alias is passed on as a text.
  std::memcpy(e.alias, row.alias, sizeof e.alias);
  e.alias[sizeof e.alias - 1] = 0;
  e.grossBuy = row.grossBuy, e.grossSell = row.grossSell, e.netValue = row.netValue;
  e.netBuyQty = row.netBuyQty, e.netSellQty = row.netSellQty;
  e.singleOrderQty = row.singleOrderQty, e.singleOrderValue = row.singleOrderValue;
  e.tolerableLoss = row.tolerableLoss;
  StageTraderLimitLogEntry(r.nextRow);
  EnableFileControls(w, false);
  // Kept apart from the table so that the reply records the values that were sent.
  r.trader = row.traderId;
  r.tolerableLoss = row.tolerableLoss;
  std::memcpy(r.branch, row.branch, sizeof r.branch);
  std::memcpy(r.group, row.traderGroup, sizeof r.group);
  const auto request = BuildTraderLimitsSetRequest(
      row.traderId, e.alias, e, TraderAdminServiceHooks().subTraderId ? TraderAdminServiceHooks().subTraderId() : 0);
  // A negative result means that the request did not go out. Stop then keeps this row as the first
  // of the table, and nextRow is the number submitted before it.
  if (SendHostRequest(request.data(), static_cast<int>(request.size()), kTraderLimitsSetCode, w) < 0)
    Stop(w, "File submission stopped: no free slot. Records submitted " + std::to_string(r.nextRow));
  else
    r.inFlight = true;
}

}  // namespace

FileSubmitRun& FileSubmitRunState() {
  static FileSubmitRun run;
  return run;
}

// Reads and clears in one step, so a second call gives false until another submission ends or
// stops.
bool TakeFileSubmittedMark() { return std::exchange(SubmitRun().submittedMark, false); }

void ResetFileSubmission() {
  // Resetting now would make OnFileSubmitReply drop the answer or book it against the wrong row.
  if (SubmitRun().inFlight) return;  // the reply still comes
  SubmitRun().running = false;
  SubmitRun().nextRow = 0;
}

// With 5 rows and count 2, rows 2 to 4 move to 0 to 2, rows 3 and 4 are cleared and fileCount
// becomes 3. A count below 0 or above fileCount is brought into range first.
int RemoveLeadingLoadedRows(int count) {
  TraderLimitTables& t = TraderLimitTablesState();
  count = std::clamp(count, 0, std::max(t.fileCount, 0));
  if (count == 0) return 0;
  auto first = t.fileRows.begin();
  std::move(first + count, first + t.fileCount, first);
  std::fill(first + (t.fileCount - count), first + t.fileCount, ClearedLoadedRow());
  t.fileCount -= count;
  return count;
}

void SubmitFileCommand(Hwnd w) {
  FileSubmitRun& r = SubmitRun();
  if (r.inFlight) {
    MessageBeep(MB_OK);
    return;
  }
  // An earlier change of a single trader may have left this set in the shared edit.
  TraderLimitEditState().branchGroupChanged = false;
  if (TraderLimitTablesState().fileCount <= 0) {
    DetailsReply(w, "No Data!");
    return;
  }
  if (!r.running) {
    if (MessageBox(w, "All records displayed will be submitted. Do you wish to continue?", "Trader Limits", MB_YESNO) !=
        IDYES) {
      DetailsReply(w, "Submit Cancelled");
      return;
    }
    r.running = true;
    r.nextRow = 0;
  }
  SubmitNext(w);
}

void OnFileSubmitReply(Hwnd w, WParam wParam, LParam lParam) {
  FileSubmitRun& r = SubmitRun();
  // The apply run sends the same request code, so a reply that does not belong to a submission is
  // ignored here.
  if (!r.running || !r.inFlight) return;
  r.inFlight = false;
  if (wParam == ipc::kHandedRefusal) {
    MessageBeep(MB_OK);
    Stop(w, "Submitting file Failed");
    return;
  }
  const void* reply = reinterpret_cast<const void*>(lParam);
  ForwardReplyToMessageScreen(kTraderLimitsSetCode, reply, 52);
  const StatusReply st = ReadStatusReply(reply, 52, 12);
  if (st.status != 0) {
    Stop(w, RefusedText(r.nextRow));
    return;
  }
  // The 16-byte copies may lack a terminator, so strnlen bounds the length.
  const std::string branch(r.branch, strnlen(r.branch, sizeof r.branch));
  const std::string group(r.group, strnlen(r.group, sizeof r.group));
  if (!UpdateTraderInfoEntry(r.trader, branch, group, r.tolerableLoss, false))
    AddTraderInfoEntry(r.trader, branch, group, r.tolerableLoss, false);
  // Raised only after acceptance; the refusal paths above leave it on the refused row, as Stop
  // expects.
  ++r.nextRow;
  const std::string text(st.text);
  LogAdminAction(kAdminLogJustApplied, kAdminTraderLimitsApplied, text.c_str());
  SubmitNext(w);
}

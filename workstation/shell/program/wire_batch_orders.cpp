#include "workstation/shell/program/wire_batch_orders.h"

#include <cstdio>
#include <string>

#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "workstation/auctions/auction_market.h"
#include "workstation/limits/windows/trade_limits_window.h"
#include "workstation/orderkinds/batch/batch_order_table.h"
#include "workstation/orderkinds/batch/batch_order_window.h"
#include "workstation/orderkinds/batch/batch_submission_run.h"
#include "workstation/orderkinds/batch/batch_warning_limits.h"
#include "workstation/orderkinds/batch/batch_window_state.h"
#include "workstation/orders/batch/batch_submission.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_commands.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/window_positions.h"

namespace {

void WireWindow() {
  BatchOrderWindowHooks& h = BatchOrderWindow().hooks;
  // The main window opened the log at its start (it does not start without it).
  h.timeLogOpen = [] { return Frame().atFile != nullptr; };
  h.timeLogLine = [](std::string_view line) {
    if (std::FILE* at = Frame().atFile) {
      std::fwrite(line.data(), 1, line.size(), at);
      std::fflush(at);
    }
  };
  h.toolbarCheck = [](int button, bool checked) { MainToolbarCheck(button, checked); };
  h.restorePosition = [](std::string_view name, platform::Hwnd w) { RestoreWindowPosition(name, w); };
  h.savePosition = [](std::string_view name, platform::Hwnd w) { SaveWindowPosition(name, w); };
  // The help file cannot be shown here; its topic is named instead, as the main window's help command does.
  h.showHelp = [](std::string_view file, int context) {
    platform::MessageBox(BatchOrderWindow().window, "Help \"" + std::string(file) + "\": context " + std::to_string(context),
                         "NARV Help", platform::MB_OK);
  };
  h.destroyed = [] { ForgetChildWindow("BATLOAD"); };
  SetChildWindowCreator("BATLOAD", [](platform::Hwnd mainWindow) { return CreateBatchOrderWindow(mainWindow); });
}

void WireRun() {
  BatchRunHooks& h = BatchRun().hooks;
  h.submit = [](platform::Hwnd w, BatchOrderRecord record) { return SubmitBatchOrder(w, record); };
  h.lastSlot = [] { return HostLink().lastRequestSlot.load(); };
  h.slotStatus = [](int slot) {
    HostLinkState& s = HostLink();
    if (!s.requestView || slot < 0 || slot >= ipc::kSlotCount) return 'B';
    if (!WaitSharedSemaphore(s.request_semaphore)) return 'B';
    const char status = s.requestView->slots[slot].status;
    ReleaseSharedSemaphore(s.request_semaphore);
    return status;
  };
  h.answeredSlot = [] { return int(HostLink().CurrentReplySlot); };
  h.submittedRemarks = [] { return BatchField(BatchSubmit().lastRow.Remarks); };
  BatchSubmit().enableBatchLoadControls = [](int flag) { EnableBatchLoadControls(flag); };
}

void WireReplies() {
  PendingHooks& p = Pending().hooks;
  // The notice names the record of the slot answered (the book knows only its order).
  p.batchMessage = [](platform::WParam outcome, platform::LParam lParam) {
    if (outcome == kProgressRejected || outcome == kProgressResend || outcome == kProgressResendToo)
      lParam = AnsweredBatchRecord();
    if (const platform::Hwnd w = BatchOrderWindow().window) platform::PostMessage(w, kBatchProgressMessage, outcome, lParam);
  };
  p.batchReplyText = SetBatchOrderReplyText;
  p.enableBatchControls = [] {
    if (!BatchChecked(kBatchAutoSubmit)) EnableBatchLoadControls(1);
  };
  p.batchSending = [] { return BatchRun().running; };
  p.markBatchOrderAccepted = [](int32_t) { MarkBatchOrderAccepted(0); };
  OrderWindowButtons().enableBatchLoadControls = [](bool enable) { EnableBatchLoadControls(enable ? 1 : 0); };
  // The personal download is over: the batch lists its warnings; an administrator has no batch window.
  Session().hooks.postBatchOrderSessionStart = [] {
    if (IsSessionAdministrator()) return DestroyBatchOrderWindow();
    if (const platform::Hwnd w = BatchOrderWindow().window) platform::PostMessage(w, kLimitsChangedMessage, 0, 0);
  };
  // The auction offer entry tests its offers against the same warning limits.
  AuctionMarket().checkOfferWarningLimits = CheckOrderWarningLimits;
  AuctionMarket().checkLotOfferWarningLimits = CheckLotOrderWarningLimits;
  // A new market protection setting reaches the batch window's field too.
  Logon().hooks.showMarketProtection = [earlier = Logon().hooks.showMarketProtection.function()](std::string_view text) {
    if (earlier) earlier(text);
    if (const platform::Hwnd w = BatchOrderWindow().window) platform::SetDlgItemText(w, kBatchProtectionField, text);
  };
}

}  // namespace

void WireBatchOrders() {
  WireWindow();
  WireRun();
  WireReplies();
}

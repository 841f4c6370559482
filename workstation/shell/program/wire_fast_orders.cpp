/*
 * Joins the fast order entry and the pending orders window to the rest of the workstation. Order
 * notices and replies reach the pending window first, where a subclass procedure takes out those
 * meant for the notices or the stop-loss table and passes the others on. Answers to fast orders
 * then return through the pending orders' hooks. Market updates travel in two steps: a broadcast
 * only marks the form's rates as changed, and the touchline refresh later repaints them.
 */
#include "workstation/shell/program/wire_fast_orders.h"

#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fastentry/fast_order_logic.h"
#include "workstation/orders/fastentry/fast_order_window.h"
#include "workstation/orders/notices/order_notices.h"
#include "workstation/orders/notices/stop_loss_replies.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include <cstring>
#include "workstation/orders/pending/pending_state.h"
#include "workstation/orders/pending/pending_window.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/fields/client_fields.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/orders/validation/order_validation.h"
#include "workstation/orders/validation/order_warnings.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/program/wire_order_entry_settings.h"
#include "workstation/shell/session/session_state.h"

namespace {

// The window procedure that PendingNoticeProc replaced, kept so that unclaimed messages can still
// reach it. It stays null until the pending orders window has been created and subclassed.
platform::WndProc g_pendingProc = nullptr;

// The host's order notices and download pages reach the pending orders window.
platform::LResult PendingNoticeProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam) {
  // Notices are tried before everything else. Returning 1 here or below ends the message, and the
  // window's own procedure does not see it.
  if (HandleOrderNoticeMessage(message, wParam, lParam)) return 1;
  if (message == kStopLossTriggerMessage && lParam != 0) {
    HandleStopLossTrigger(int32_t(wParam), reinterpret_cast<const uint8_t*>(lParam), kStopLossTriggerSize);
    return 1;
  }
  // The answers to stop-loss actions (40 to 45) belong to the stop-loss table.
  if (message == 1133 && lParam != 0) {
    // Zeroed so that a failed reply without a usable slot yields action 0, which lies outside 40
    // to 45 and falls through to the window's own procedure.
    protocol::OrderReply reply{};
    const bool failed = wParam == 1174;
    const int slot = HostLink().CurrentReplySlot;
    if (!failed) {
      std::memcpy(&reply, reinterpret_cast<const void*>(lParam), sizeof reply);
    } else if (HostLink().requestView && ipc::IsSlotIndex(slot)) {
      // For a failure the action is read from the request still held in the reply slot, at byte 8
      // of its message. Only this field is filled; the rest of the reply stays zero.
      std::memcpy(&reply.actionAndIndex, HostLink().requestView->slots[slot].message + 8, sizeof reply.actionAndIndex);
    }
    // The action sits in the upper 16 bits: 0x00280007 gives 0x28, which is 40 and so a stop-loss
    // action. The lower half does not affect the choice.
    const uint32_t action = reply.actionAndIndex >> 16;
    if (action >= 40 && action <= 45) {
      HandleStopLossReply(reply, failed, slot);
      return 1;
    }
  }
  return g_pendingProc ? platform::CallWindowProc(g_pendingProc, hwnd, message, wParam, lParam) : 0;
}

void WireOrderNotices() {
  NoticeHooks& n = Notices().hooks;
  n.forwardToMessageScreen = [](int32_t kind, const void* message, int length) {
    ForwardReplyToMessageScreen(kind, message, length);
  };
  n.refreshRow = [](int32_t order) { RefreshPendingOrderItem(order, 1); };
  // A killed market order's line: the fast order entry when it shows, else the order entry.
  n.marketKillStatus = [](std::string_view text) {
    const platform::Hwnd fast = FastOrderEntry().FastOrderEntryWindow;
    if (fast != 0 && platform::IsWindowVisible(fast)) FastOrderStatus(text);
    else if (const platform::Hwnd w = OrderEntryWindow().window)
      platform::SetDlgItemText(w, kOrderEntryStatusLine, text);
  };
  Pending().hooks.drainUnprocessed = [](int32_t order) { DrainUnprocessedNotices(order); };
  SetChildWindowCreator("PENDINGORDERS", [](platform::Hwnd mainWindow) {
    const platform::Hwnd w = CreatePendingOrdersWindow(mainWindow);
    // Subclassing belongs in the creator so that a window made again is hooked again. A failed
    // creation leaves the saved procedure untouched.
    if (w != 0) g_pendingProc = platform::SubclassWindow(w, PendingNoticeProc);
    return w;
  });
}

}  // namespace

void WireFastOrders() {
  WireOrderNotices();
  FastOrderHooks& hooks = FastOrderEntry().hooks;
  // One logged-on segment out of 0, 1 and 2 is enough; the hook below asks about a single one.
  hooks.loggedIn = [] { return SegmentLoggedOn(0) || SegmentLoggedOn(1) || SegmentLoggedOn(2); };
  hooks.segmentLoggedIn = [](int segment) { return SegmentLoggedOn(segment); };
  hooks.postClosing = [] { return MarketSessionState() == 5; };  // post-closing
  // The order desk's own checks: the trade-to-trade group warning, the short
  // client list, the dynamic price range.
  hooks.checkTradeToTradeGroup = [](std::string& group, platform::Hwnd window) {
    return ShowGroupSettlementWarning(group, window);
  };
  hooks.clientInShortList = [](std::string_view clientType, std::string_view clientId) {
    return IsClientInShortList(clientType, clientId) == 1;
  };
  hooks.checkDynamicPriceRange = [](double rate, int32_t scripIndex) { return CheckPriceReasonability(rate, scripIndex); };
  hooks.orderEntryWindow = [] { return OrderEntryWindow().window; };
  // Its settings: the order entry settings window's live record.
  hooks.liveSettings = LiveFastOrderSettings;
  OrderEntryWindow().hooks.focusFastOrderEntry = [] { FocusFastOrderEntry(); };
  // A market-data update marks the form's best rates; the main window's
  // repaint timer (9401) shows them again.
  BroadcastWindowHooks& broadcast = Broadcast().hooks;
  // Copied out before the slot is replaced, so the windows already listening are still refreshed,
  // and refreshed first.
  auto scripWindows = broadcast.refreshScripWindows.function();
  broadcast.refreshScripWindows = [scripWindows](int32_t code, int32_t index, int32_t lastTradedPrice) {
    if (scripWindows) scripWindows(code, index, lastTradedPrice);
    MarkFastOrderScripChanged(index);
    // A contract's form follows its underlying's reference rate.
    const platform::Hwnd entry = OrderEntryWindow().window;
    // Runs for every update, before the scrip checks below, because the underlying's index differs
    // from that of the contract on the form.
    FastOrderReferenceChanged(code, entry != 0 && platform::IsWindowVisible(entry));
    // In the order entry's place, the fast form's title follows its scrip's
    // picture (of a full market picture only above the reserved codes).
    constexpr int32_t kFullMarketPicture = 1916, kLowestScripCode = 100;
    const FastOrderEntryState& fast = FastOrderEntry();
    const auto& scrips = ScripMaster().scripMaster;
    // The negative test must come before the cast, which would turn -1 into a huge number. With
    // 500 scrips, index 499 passes and 500 is refused; the index must also be the form's own
    // scrip.
    if (index < 0 || static_cast<size_t>(index) >= scrips.size() || index != fast.FastOrderScripIndex) return;
    if (!fast.FastOrderEntryWindow || !platform::IsWindowVisible(fast.FastOrderEntryWindow) || (entry && platform::IsWindowVisible(entry))) return;
    // For code 1916 a scrip code of 100 stops here and 101 goes on to the title. Other update
    // codes are not held back by the scrip code.
    if (code == kFullMarketPicture && scrips[static_cast<size_t>(index)].ScripCode <= kLowestScripCode) return;
    SetFastOrderEntryTitle(fast.FastOrderEntryWindow);
  };
  FrameParts& parts = Frame().parts;
  auto touchlineRows = parts.refreshTouchlineRows.function();
  parts.refreshTouchlineRows = [touchlineRows] {
    if (touchlineRows) touchlineRows();
    // Comes after the touchline rows and does its work only if a broadcast has marked the rates
    // since they were last shown.
    RefreshFastOrderRatesIfDirty();
  };
  SetChildWindowCreator("FASTORDERENTRY", [](platform::Hwnd mainWindow) { return CreateFastOrderEntryWindow(mainWindow); });
  // The answers to its orders come through the pending orders window.
  PendingHooks& pending = Pending().hooks;
  pending.fastOrderStatus = [](std::string_view text) { FastOrderStatus(text); };
  pending.clearFastOrderFields = [] { ClearFastOrderFields(); };
  pending.releaseFastOrder = [] { ReleaseFastOrder(); };
  pending.fastSquareOffAnswered = [](bool failed) {
    FastOrderEntryState& fast = FastOrderEntry();
    // Only a square-off in mode 2 is waiting for this answer. A failure puts the mode back to 1; a
    // success leaves it at 2 and rewrites the title, provided fastOrderMode is 1 and the window
    // exists.
    if (fast.SquareOffMode != 2) return;
    if (failed) fast.SquareOffMode = 1;
    else if (Logon().fastOrderMode == 1 && fast.FastOrderEntryWindow != 0) SetFastOrderEntryTitle(fast.FastOrderEntryWindow);
  };
  Session().hooks.applyFastOrderEntrySettings = [] { ApplyFastOrderEntrySettings(); };
}

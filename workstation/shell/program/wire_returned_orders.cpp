/*
 * Joins the returned orders window to the pending list, the order entry window, the order log and
 * the host link. Notices from the host link enter through showRrmNotice, and the hooks of
 * Returned() then carry their effects on to the other windows. In the other direction a returned
 * order can be loaded back into the order entry window to be sent again. The list's hooks and the
 * message store are set up before the other callbacks, since orders may arrive before a window is
 * open.
 */
#include "workstation/shell/program/wire_returned_orders.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ipc/private_messages.h"
#include "ipc/ums_queue.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fields/client_fields.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/orders/fields/scrip_details.h"
#include "workstation/orders/fields/short_client_list.h"
#include "workstation/orders/orderlog/order_log.h"
#include "workstation/orders/orderlog/order_saves.h"
#include "workstation/orders/pending/pending_returns.h"
#include "workstation/orders/pending/pending_rows.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/orders/returned/return_reasons.h"
#include "workstation/orders/returned/returned_state.h"
#include "workstation/orders/returned/returned_window.h"
#include "workstation/orders/returned/rrm_messages.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/program/wire_scrip_texts.h"

namespace {

// The order entry window made ready for a returned order: its fields reset,
// shown in front, its scrip chosen by id (1152 and the scrip combo's
// command), then every field the order has (rate, quantities, client,
// retention, client type, side).
void ResubmitInOrderEntry(int32_t orderIndex) {
  const platform::Hwnd w = OrderEntryWindow().window;
  const OrderRecord* o = OrderAt(orderIndex);
  const auto& master = ScripMaster().scripMaster;
  // The checks come before the first change, so a missing window, order or scrip leaves the user's
  // present entries untouched.
  if (!w || !o || o->ScripIndex < 0 || size_t(o->ScripIndex) >= master.size()) return;
  const ScripMasterRecord& scrip = master[size_t(o->ScripIndex)];
  ResetOrderEntryFields(w);
  // The message toggles the window, so it goes out when the window is hidden; sent to a visible
  // one it would hide it.
  if (!platform::IsWindowVisible(w)) platform::SendMessage(w, kOrderEntryToggleMessage, 0, 0);
  platform::BringWindowToTop(w);
  // A named string keeps the id alive during the message below, which carries no more than a
  // pointer to it.
  const std::string id = TrimmedField(scrip.ScripId, sizeof scrip.ScripId);
  platform::SendMessage(w, kOrderEntrySelectScripMessage, 0, reinterpret_cast<platform::LParam>(id.c_str()));
  const platform::Hwnd combo = platform::GetDlgItem(w, kOrderEntryEquityNameCombo);
  // A combo box sends no selection notice when its choice is set by code, so the command is sent
  // by hand to make the window load the scrip's details. It has to come before the order's own
  // fields are shown, or those details could overwrite them.
  platform::SendMessage(w, platform::WM_COMMAND, platform::MAKEWPARAM(kOrderEntryEquityNameCombo, platform::CBN_SELCHANGE),
                        platform::LParam(combo));
  ::ShowOrderInOrderEntry(w, orderIndex);
  // The client by its complete id: the short id field the submission reads too.
  if (const OrderRecord* r = OrderAt(orderIndex))
    FillOrderEntryClient(w, std::string_view(r->ClientId, strnlen(r->ClientId, sizeof r->ClientId)));
}

// Does nothing while the pending window is closed; the text is not kept for later.
void PendingStatus(std::string_view text) {
  if (const platform::Hwnd w = Pending().window) platform::SetDlgItemText(w, kPendingStatus, text);
}

// Tells the returned windows of a session change, and the touchline when asked. With session 2 in
// force, a call with 3 reaches the two returned windows, while a repeated 2 skips them. The
// touchline flag is judged apart from that, so with it set the touchline gets the message even for
// the repeated 2.
void SendSessionToReturnedWindows(int32_t session, bool touchline) {
  // Only before the session is taken: the windows compare with the old one.
  if (MarketSessionState() != session) {
    for (std::string_view name : {kReturnedOrdersReceiver, kReturnedStopLossReceiver})
      if (const platform::Hwnd w = ReceiverWindow(name)) platform::SendMessage(w, 1145, platform::WParam(session), 0);
  }
  if (touchline)
    if (const platform::Hwnd w = ReceiverWindow("TOUCHLINE")) platform::SendMessage(w, 1145, platform::WParam(session), 0);
}

}  // namespace

// Has to run once at start-up, ahead of the first notice from the host link. The lines that
// install the list's hooks and allocate the store stay at the top, since the notice handlers set
// at the end rely on that ground work.
void WireReturnedOrders() {
  // Before any window exists: orders returned during the log-on downloads are listed too.
  InstallReturnedListHooks();
  AllocUnprocessedRrmStore();
  SetChildWindowCreator("RETURNEDORDERS", CreateReturnedOrdersWindow);

  ReturnedState& r = Returned();
  // Passes on the pending list's present colours at each call, so a changed colour profile shows
  // in both lists without a second copy to maintain.
  r.colours = [] {
    const PendingRowColours p = PendingColoursNow();
    return ReturnedRowColours{p.background, p.buy, p.sell, p.stopLossBuy, p.stopLossSell};
  };
  r.shortClients = [] { return &ShortClients(); };
  // True when a notice has come while the reply is still outstanding; once replyArrived is set it
  // turns false, even if the notice mark remains.
  r.rrmNoticeSinceRequest = [] { return HostLink().rrmArrived == 1 && HostLink().replyArrived == 0; };

  ReturnedHooks& h = r.hooks;
  h.forwardToMessageScreen = [](int32_t kind, const void* record, int length) {
    ForwardReplyToMessageScreen(kind, record, length);
  };
  h.returnOrdersOfScrips = ReturnOrdersOfScrips;
  h.marketSessionCode = [] { return int(MarketSessionState()); };
  // Both marks are needed: clearing the shown mark lets the alert appear again for a new return
  // after an earlier one was displayed.
  h.armReturnedPcasAlert = [] {
    BroadcastState& b = Broadcast();
    b.returnedNoticePending = true;
    b.returnedNoticeShown = false;
  };
  // The notice is passed as a bare pointer, so it has to stay valid until the call returns. With
  // no receiver window the message is dropped.
  h.sendToStopLoss = [](uint32_t message, int entry, const uint8_t* notice) {
    if (const platform::Hwnd w = ReceiverWindow(kNewStopLossReceiver))
      platform::SendMessage(w, message, platform::WParam(entry), reinterpret_cast<platform::LParam>(notice));
  };
  h.appendOrderLog = [](int32_t index, int16_t event, uint16_t detail, std::string_view text) {
    AppendOrderLog(index, event, detail, text);
  };
  // The row number is not used: the whole list is invalidated, without erasing the background
  // first, which keeps the flicker down.
  h.redrawPendingRow = [](int32_t) {
    if (const platform::Hwnd list = Pending().list) platform::InvalidateRect(list, nullptr, false);
  };
  h.pendingStatus = PendingStatus;
  h.focusPendingList = [] {
    if (const platform::Hwnd list = Pending().list) platform::SetFocus(list);
  };
  // The filter check is a callback that may not be set, so it is tested before the call; without
  // it the row stays in the list.
  h.dropPendingRowOnClientFilter = [](int32_t index) {
    if (Pending().view.recheckFilter) Pending().view.recheckFilter(index);
  };
  h.orderEntryStatus = [](std::string_view text) {
    if (const platform::Hwnd w = OrderEntryWindow().window) platform::SetDlgItemText(w, kOrderEntryStatusLine, text);
  };
  h.showOrderInOrderEntry = ResubmitInOrderEntry;
  // Sets the short id and the complete id together, so the two fields cannot show different
  // clients, and then decides whether the short id can be edited.
  h.setOrderEntryClient = [](std::string_view shortClient, std::string_view client, bool shortEnabled) {
    const platform::Hwnd w = OrderEntryWindow().window;
    if (!w) return;
    platform::SetDlgItemText(w, kOrderEntryClientIdCombo, shortClient);
    platform::SetDlgItemText(w, kOrderEntryClientIdLine, client);
    platform::EnableWindow(platform::GetDlgItem(w, kOrderEntryClientIdCombo), shortEnabled);
  };
  // The pressed state follows the window, but the button is enabled in both cases, so the user can
  // open the window again after closing it.
  h.toolbarButton = [](bool pressed) {
    CheckToolbarButton(kReturnedToolbarButton, pressed);
    EnableToolbarButton(kReturnedToolbarButton, true);
  };
  h.fastOrderEntryMode = [] { return Logon().fastOrderMode != 0; };
  h.saveReturnedOrders = [](platform::Hwnd w, std::span<const int32_t> rows, int currency) {
    SaveReturnedOrders(w, rows, currency);
  };
  // The file writer knows reasons as two numbers and gets their wording from this callback. The
  // text is copied into a string, so the writer does not depend on how long the looked-up text
  // lasts.
  h.saveReturnedOrdersCsv = [](platform::Hwnd w, std::span<const int32_t> rows, int currency) {
    return SaveReturnedOrdersCsv(w, rows, currency, [](int32_t reason, int32_t detail) {
      return std::string(GetReturnReasonText(reason, detail).text);
    });
  };
  h.saveReturnedOrdersBatchCsv = [](platform::Hwnd w, std::span<const int32_t> rows) {
    return SaveReturnedOrdersBatchCsv(w, rows);
  };

  // The notice arrives as a pointer without a length, so the full message size is given; the
  // sender must provide a buffer of at least that size.
  HostLink().hooks.showRrmNotice = [](const uint8_t* message) { HandleRrmNotice(message, ipc::kUmsMessageSize); };
  // Exactly 1 counts as applied; 0 and other results are reported as false.
  Pending().hooks.applyStoredRrmUpdate = [](int32_t index) { return ApplyStoredRrmMessages(index) == 1; };
  // This hook must be called before the new session is stored, because the function compares its
  // argument with the session still in force.
  Broadcast().hooks.sessionToOrderWindows = SendSessionToReturnedWindows;
}

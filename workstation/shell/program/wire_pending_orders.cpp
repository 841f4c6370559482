/*
 * Fills the callbacks through which the pending orders list, the order notices and the order entry
 * window act on one another. Answers to orders come in through the hooks of Pending() and
 * Notices(); from there they reach the order entry's fields, buttons and timer, the ticker's
 * square-off line or the parked trades. The limit checks go the other way, passed on to hooks that
 * the order entry window owns. Window handles are read at the time of each call, so a closed
 * window is skipped.
 */
#include "workstation/shell/program/wire_pending_orders.h"

#include <cstring>
#include <string_view>

#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/market/broadcast/broadcast_log.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/ticker/ticker_window.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/fills/parked_trade_retry.h"
#include "workstation/orders/notices/order_notices.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trade_record.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/orders/fields/scrip_details.h"
#include "workstation/orders/pending/pending_commands.h"
#include "workstation/orders/pending/pending_rows.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/orders/pending/pending_window.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/logon/logon_state.h"

namespace {

// The square-off window an order came from: by its State while the add is
// in process, by its KindTag once listed.
std::string_view SquareOffWindowName(const OrderRecord& r) {
  // The pairs are tried from the top and either half is enough, so a record with State
  // kOriginSquareOff202 and KindTag 41 is named "NP ClientWise". A record that fits no pair gets
  // an empty name.
  if (r.State == kOriginSquareOff201 || r.KindTag == 41) return "NP ClientWise";
  if (r.State == kOriginSquareOff202 || r.KindTag == 42) return "CP DETAILS";
  if (r.State == kOriginSquareOff203 || r.KindTag == 43) return "NP DETAILS";
  return "";
}

// A square-off order's answer as a ticker line: at the reply's time when the
// order carries it, else at the latest exchange time of the broadcasts.
void AlertSquareOff(int32_t index, std::string_view text) {
  const OrderRecord* r = OrderAt(index);
  if (!r) return;
  uint8_t hour = r->OrderStamp[0], minute = r->OrderStamp[1], second = r->OrderStamp[2];
  // The sixth byte decides whether the stamp counts, not the time itself, so a stamp of 0:00:00
  // with that byte set is still used as it is.
  if (r->OrderStamp[5] == 0) {
    const BroadcastState& b = Broadcast();
    const BroadcastTime t = ExchangeClock(LocalBroadcastTime(b), b.offset);
    hour = uint8_t(t.hour);
    minute = uint8_t(t.minute);
    second = uint8_t(t.second);
  }
  // strnlen stops at the field's size, because a client id that fills the whole field has no
  // closing zero.
  PostSquareOffOrderAlert(r->Side, hour, minute, second, r->TotalQty, r->Rate, r->ScripCode, SquareOffWindowName(*r),
                          text, std::string_view(r->ClientId, strnlen(r->ClientId, sizeof r->ClientId)));
}

}  // namespace

void WirePendingOrders() {
  PendingHooks& h = Pending().hooks;
  h.squareOffAlert = AlertSquareOff;
  // Gives the number of the last trade in the book that belongs to the order, or 0 when the order,
  // its scrip or a matching trade is missing. The search does not stop at the first hit: trades 17
  // and 23 of one order, booked in that sequence, give 23.
  h.bookedTradeNumber = [](int32_t index) -> uint32_t {
    const OrderRecord* o = OrderAt(index);
    const auto& master = ScripMaster().scripMaster;
    if (!o || o->ScripIndex < 0 || size_t(o->ScripIndex) >= master.size()) return 0;
    // Taken as a reference to the array, so that sizeof below is the full 40 bytes and not a
    // pointer's size. The bytes after the text therefore have to agree as well.
    const char(&id)[40] = master[size_t(o->ScripIndex)].ScripId;
    uint32_t last = 0;
    for (int32_t t = 0, n = TradeCount(); t < n; ++t) {
      const TradeRecord* trade = TradeAt(t);
      // The exchange's order number alone does not decide the match; the scrip has to be the same
      // too.
      if (trade && trade->OrderId == o->ExchangeOrderId && std::memcmp(trade->ScripId, id, sizeof id) == 0)
        last = trade->TradeNumber;
    }
    return last;
  };
  Notices().hooks.squareOffAlert = AlertSquareOff;
  // The trade confirmations parked for an order just accepted go to the
  // trades window, as the retry timer hands them back (1131, wParam 1).
  Notices().hooks.drainParkedTrades = [](int32_t) { RetryParkedTrades(); };
  // An add answered outside the pre-open session waits a minute on the order entry window.
  h.startOrderEntryTimer = [] {
    if (const platform::Hwnd w = OrderEntryWindow().window)
      platform::SetTimer(w, kOrderEntryAddTimer, kOrderEntryAddTimerMs, OrderTimerProc);
  };
  Notices().hooks.stopOrderEntryTimer = [] {
    if (const platform::Hwnd w = OrderEntryWindow().window) {
      platform::KillTimer(w, kOrderEntryAddTimer);
      // The minimum fill quantity goes back to zero together with the timer, so stopping the timer
      // also changes what the user sees in the window.
      platform::SetDlgItemText(w, kOrderEntryMinFillQtyEdit, "0");
    }
  };
  h.orderEntryStatus = [](std::string_view text) {
    if (const platform::Hwnd w = OrderEntryWindow().window) platform::SetDlgItemText(w, kOrderEntryStatusLine, text);
  };
  h.clearOrderEntryFields = [] {
    if (const platform::Hwnd w = OrderEntryWindow().window) ClearOrderEntryFields(w);
  };
  h.enableOrderEntryButtons = [](int on) {
    if (const platform::Hwnd w = OrderEntryWindow().window) EnableOrderEntryButtons(w, on);
  };
  h.marketSessionState = [] { return int(MarketSessionState()); };
  h.marketProtectionText = [] { return Logon().marketProtection.valueText; };
  h.subTraderId = [] { return Logon().subTraderId; };
  // Puts a limit question on behalf of the pending list to the checker installed on the order
  // entry's hooks. Without a checker the answer is 1, so callers must be ready for that value when
  // nothing was examined.
  h.checkOrderLimits = [](char action, int32_t order, char type, int32_t total, int32_t revealed, double rate) {
    OrderEntryHooks& entry = OrderEntryWindow().hooks;
    if (!entry.checkOrderLimits.Available()) return 1;
    OrderLimitQuestion q;
    q.action = action;
    q.orderIndex = order;
    q.orderType = type;
    q.totalQty = total;
    q.revealedQty = revealed;
    // The rate goes into one of two fields by order type: type 'G' at 101.50 sets marketRate to
    // 101.50 and leaves limitRate at its default, while other types do the reverse.
    if (type == 'G') q.marketRate = rate;
    else q.limitRate = rate;
    q.owner = Pending().window;
    return entry.checkOrderLimits(q);
  };
  h.releaseOrderLimits = [](int32_t scripIndex, int32_t orderIndex, int slot) {
    OrderEntryHooks& entry = OrderEntryWindow().hooks;
    if (entry.releaseOrderLimits.Available()) entry.releaseOrderLimits(scripIndex, orderIndex, slot);
  };
  // The list's colours, and the market watch for "TLSel".
  PendingListLinks& links = PendingLinks();
  links.profiles = &Frame().loading.profiles;
  // Gives the scrip of the focused row in the watch's first view (marketsCombo 0), or -1 when the
  // watch is hidden, shows another view or has no focused row that is also selected.
  links.watchFocusedScrip = []() -> int32_t {
    const WatchState& w = Watch();
    if (!w.window || !w.list || !platform::IsWindowVisible(w.window) || w.marketsCombo != 0) return -1;
    const platform::ListView list(w.list);
    const int row = list.FocusedItem();
    // NextItem searches after the given row, so starting at row - 1 tests the focused row itself.
    // With row 4 focused the search starts after 3: a result of 4 means it is selected, while 7
    // means the selection lies elsewhere.
    if (row < 0 || list.NextItem(row - 1, platform::LVNI_SELECTED) != row) return -1;
    // The scrip comes from the row's item data and not from its position, so it does not depend on
    // how the rows are ordered.
    return int32_t(list.ItemData(row));
  };
  // Here -1 means the second view is not on show, while 0 means it is shown but empty; callers
  // have to keep the two apart.
  links.watchSecondViewRows = [] {
    const WatchState& w = Watch();
    if (!w.window || !w.list || !platform::IsWindowVisible(w.window) || w.marketsCombo != 1) return -1;
    return platform::ListView(w.list).ItemCount();
  };
  InstallOupActions();
  SetChildWindowCreator("PENDINGORDERS", CreatePendingOrdersWindow);
}

#include "workstation/shell/program/wire_pending_orders.h"

#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "workstation/market/broadcast/broadcast_state.h"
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

void WirePendingOrders() {
  PendingHooks& h = Pending().hooks;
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
  h.checkOrderLimits = [](char action, int32_t order, char type, int32_t total, int32_t revealed, double rate) {
    OrderEntryHooks& entry = OrderEntryWindow().hooks;
    if (!entry.checkOrderLimits.Available()) return 1;
    OrderLimitQuestion q;
    q.action = action;
    q.orderIndex = order;
    q.orderType = type;
    q.totalQty = total;
    q.revealedQty = revealed;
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
  links.watchFocusedScrip = []() -> int32_t {
    const WatchState& w = Watch();
    if (!w.window || !w.list || !platform::IsWindowVisible(w.window) || w.marketsCombo != 0) return -1;
    const platform::ListView list(w.list);
    const int row = list.FocusedItem();
    if (row < 0 || list.NextItem(row - 1, platform::LVNI_SELECTED) != row) return -1;
    return int32_t(list.ItemData(row));
  };
  links.watchSecondViewRows = [] {
    const WatchState& w = Watch();
    if (!w.window || !w.list || !platform::IsWindowVisible(w.window) || w.marketsCombo != 1) return -1;
    return platform::ListView(w.list).ItemCount();
  };
  InstallOupActions();
  SetChildWindowCreator("PENDINGORDERS", CreatePendingOrdersWindow);
}

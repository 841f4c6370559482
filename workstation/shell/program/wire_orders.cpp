/*
 * Connects the order entry window to the market watch, the log-on settings and the frame by
 * filling in callbacks. The window pulls the watch's scrip and the market protection text through
 * its hooks, while clicked rows, new market pictures and a changed protection setting are pushed
 * to it. The pushing callbacks look up the window handle at each call, so they can be installed
 * before the window exists and do nothing while it is closed.
 */
#include "workstation/shell/program/wire_orders.h"

#include <string>

#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/row_actions.h"
#include "workstation/market/watch/watch_queries.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/entry/order_entry_window.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/orders/fields/scrip_details.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/logon/logon_state.h"

namespace {

// A click on a market watch row: the order entry takes the scrip by its id (1152).
void PassScripToOrderEntry(int32_t index) {
  const platform::Hwnd w = OrderEntryWindow().window;
  const auto& master = ScripMaster().scripMaster;
  // Both ends of the range are checked: with 500 scrips loaded, 0 to 499 pass, while -1 and 500
  // are dropped.
  if (w == 0 || index < 0 || static_cast<size_t>(index) >= master.size()) return;
  const std::string id(FieldText(master[static_cast<size_t>(index)].ScripId));
  // The pointer is into the local string above, so the receiver has to use or copy the text before
  // this call returns.
  platform::SendMessage(w, kOrderEntrySelectScripMessage, 0, reinterpret_cast<platform::LParam>(id.c_str()));
}

// A market picture of a scrip: the order entry's best-rate line follows when it shows that scrip (1164).
void RefreshOrderEntryBestRates(int32_t index) {
  const platform::Hwnd w = OrderEntryWindow().window;
  if (w == 0) return;
  // The window answers through this pointer. If it writes nothing the -1 stays, and the shown >= 0
  // test below keeps it from matching an index of -1.
  int32_t shown = -1;
  platform::SendMessage(w, kOrderEntryAskScripMessage, 0, reinterpret_cast<platform::LParam>(&shown));
  if (shown == index && shown >= 0) ShowOrderEntryBestRates(w, index);
}

// A hidden watch counts like a closed one and gives -1, so a selection the user cannot see is not
// offered to the order entry.
int32_t MarketWatchScrip() {
  const WatchState& w = Watch();
  return w.window != 0 && platform::IsWindowVisible(w.window) ? w.selectedScrip : -1;
}

}  // namespace

void WireOrders(FrameParts& /*parts*/) {
  OrderEntryWindowState& entry = OrderEntryWindow();
  entry.hooks.marketWatchScrip = MarketWatchScrip;
  entry.hooks.fastOrderWindow = [] { return ChildWindow("FASTORDERENTRY"); };
  RowActions().passScripToOrderWindows = PassScripToOrderEntry;
  WatchQueries().hooks.showOrderEntryBestRates = RefreshOrderEntryBestRates;
  OrderEntryFieldsState& fields = OrderEntryFields();
  fields.hooks.marketProtectionText = [] { return Logon().marketProtection.valueText; };
  // A new market protection setting at log-on reaches the order entry's field.
  Logon().hooks.showMarketProtection = [](std::string_view text) {
    if (const platform::Hwnd w = OrderEntryWindow().window; w != 0)
      platform::SetDlgItemText(w, kOrderEntryMarketProtectionEdit, text);
  };
  SetChildWindowCreator("ORDERENTRY", [](platform::Hwnd mainWindow) { return CreateOrderWindows(mainWindow); });
}

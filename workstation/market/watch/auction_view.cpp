#include "workstation/market/watch/auction_view.h"

#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/menu.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "workstation/auctions/auction_market.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/watch/movers.h"
#include "workstation/market/watch/touchline_columns.h"
#include "workstation/market/watch/watch_state.h"

using namespace platform;

namespace {

constexpr int kMw1 = 8037, kMw3 = 8039, kMarketsCombo = 8103, kMoversCombo = 8043, kGroupCombo = 8044;
constexpr uint32_t kDefaultProfileCommand = 8056;
constexpr int kFirstAuctionColumn = 22, kLastAuctionColumn = 30;

Hwnd Item(int id) { return GetDlgItem(Watch().window, id); }

void DeleteColumns() {
  const ListView list(Watch().list);
  while (list.ColumnCount() > 0) list.DeleteColumn(0);
}

}  // namespace

void ChooseAuctionMarket() {
  WatchState& w = Watch();
  w.activeProfile = 0;
  w.moversView = false;
  w.marketsCombo = 1;
  AuctionTablesState& a = AuctionTables();
  AuctionWindowsState& asked = AuctionWindows();
  if (!asked.requested && !a.connected) {
    asked.askedByWatch = true;
    asked.requested = true;
    EnableWindow(w.window, false);  // until the auction side answers
    ConnectAuctionMarket();
    return;
  }
  ShowAuctionTouchline();
}

void ShowAuctionTouchline() {
  WatchState& w = Watch();
  const AuctionTablesState& a = AuctionTables();
  if (!a.Loaded()) {
    ComboBox(Item(kMarketsCombo)).SetCurSel(0);
    return;
  }
  w.moversView = false;
  w.activeProfile = 0;
  w.marketsCombo = 1;
  for (int id = kMw1; id <= kMw3; ++id) InvalidateRect(Item(id), nullptr, true);
  ShowWindow(Item(kGroupCombo), SW_HIDE);
  ComboBox(Item(kGroupCombo)).SetCurSel(0);
  ComboBox(Item(kMoversCombo)).SetCurSel(0);
  w.moversGroup = "A";
  MarketMovers().group = "A";
  DeleteColumns();
  w.columnIds.fill(-1);
  int at = 0;
  for (int id = kFirstAuctionColumn; id <= kLastAuctionColumn; ++id) w.columnIds[static_cast<size_t>(at++)] = id;
  BuildTouchlineColumns(15);
  const ListView list(w.list);
  list.DeleteAllItems();
  for (size_t i = 0; i < a.scrips.size(); ++i) list.InsertCallbackItem(static_cast<int>(i), static_cast<LParam>(i));
  SetFocus(w.list);
  if (list.ItemCount() > 0) {
    list.Select(0);
    list.SetFocusedItem(0);
  }
  SetWindowText(w.window, "Advance Touchline -- Auction (Count :" + std::to_string(list.ItemCount()) + ")");
  EnableMenuItem(GetSystemMenu(w.window, false), kDefaultProfileCommand, MF_BYCOMMAND | MF_GRAYED);
  ComboBox(Item(kMarketsCombo)).SetCurSel(1);
}

void LeaveAuctionColumns() {
  if (ComboBox(Item(kMarketsCombo)).CurSel() != 1) return;
  DeleteColumns();
  LoadTouchlineColumnIds();
  BuildTouchlineColumns(0);
}

void WireAuctionAnswers() {
  AuctionMarketHooks& hooks = AuctionMarket();
  hooks.showWatchProfile = [] {
    const WatchState& w = Watch();
    if (!w.window) return;
    BringWindowToTop(w.window);
    EnableWindow(w.window, true);
    SendMessage(w.window, WM_COMMAND, static_cast<WParam>(kMw1), 0);
    ComboBox(Item(kMarketsCombo)).SetCurSel(0);
  };
  hooks.enableMarketsCombo = [] {
    if (Watch().window) EnableWindow(Item(kMarketsCombo), true);
  };
}

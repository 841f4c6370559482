/*
 * Switches the market watch list over to auction scrips and back. ChooseAuctionMarket either asks
 * for the auction market, with the window disabled meanwhile, or goes straight to
 * ShowAuctionTouchline, which rebuilds columns and rows from the auction tables.
 * LeaveAuctionColumns brings the saved columns back, and the hooks set by WireAuctionAnswers
 * enable the window and its combo again. All of them work on the one Watch() state.
 */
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

constexpr int kAuctionMw1 = 8037, kAuctionMw3 = 8039, kAuctionMarketsCombo = 8103, kAuctionMoversCombo = 8043, kAuctionGroupCombo = 8044;
constexpr uint32_t kAuctionDefaultProfileCommand = 8056;
constexpr int kFirstAuctionColumn = 22, kLastAuctionColumn = 30;


// Deletes at index 0 each time, because the remaining columns move down after every deletion.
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
    // Flags and disabling come before the connect call, so an answer that arrives during the call
    // is not undone afterwards.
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
    ComboBox(WatchItem(kAuctionMarketsCombo)).SetCurSel(0);
    return;
  }
  w.moversView = false;
  w.activeProfile = 0;
  w.marketsCombo = 1;
  for (int id = kAuctionMw1; id <= kAuctionMw3; ++id) InvalidateRect(WatchItem(id), nullptr, true);
  ShowWindow(WatchItem(kAuctionGroupCombo), SW_HIDE);
  ComboBox(WatchItem(kAuctionGroupCombo)).SetCurSel(0);
  ComboBox(WatchItem(kAuctionMoversCombo)).SetCurSel(0);
  w.moversGroup = "A";
  MarketMovers().group = "A";
  DeleteColumns();
  // Ids 22 to 30 fill slots 0 to 8; the -1 behind them keeps ids of the former view from
  // lingering.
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
  EnableMenuItem(GetSystemMenu(w.window, false), kAuctionDefaultProfileCommand, MF_BYCOMMAND | MF_GRAYED);
  ComboBox(WatchItem(kAuctionMarketsCombo)).SetCurSel(1);
}

void LeaveAuctionColumns() {
  // Works only while the combo still stands on entry 1, the entry ShowAuctionTouchline selects at
  // its end.
  if (ComboBox(WatchItem(kAuctionMarketsCombo)).CurSel() != 1) return;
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
    // The command runs to its end before the combo is reset, so its handling still sees the entry
    // that was selected.
    SendMessage(w.window, WM_COMMAND, static_cast<WParam>(kAuctionMw1), 0);
    ComboBox(WatchItem(kAuctionMarketsCombo)).SetCurSel(0);
  };
  hooks.enableMarketsCombo = [] {
    if (Watch().window) EnableWindow(WatchItem(kAuctionMarketsCombo), true);
  };
}

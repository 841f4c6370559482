/*
 * Fills the hooks through which the auction windows, the market watch, the session and the shell
 * call one another. Window creators are registered by name, and the hooks are small functions that
 * look up windows and shared state when they run, not when they are wired. A command or a session
 * message first stores the main window in the shared auction state and then goes to the auction
 * code; requests leave through the host request path. The watch hooks share one window with the
 * normal market view, so they test its market combo before they touch its list.
 */
#include "workstation/shell/program/wire_auctions.h"
#include "workstation/shell/program/wire_dormant_back_office.h"

#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/window.h"
#include "protocol/auction_messages.h"
#include "workstation/auctions/auction_market.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/auctions/windows/auction_batch_window.h"
#include "workstation/auctions/windows/auction_details_window.h"
#include "workstation/auctions/windows/auction_start.h"
#include "workstation/auctions/windows/auction_trade_window.h"
#include "workstation/auctions/windows/offer_entry_window.h"
#include "workstation/auctions/windows/pending_offers_window.h"
#include "workstation/dormant/auctionreports/auction_reports_window.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/watch/auction_view.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_commands.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/ui_state.h"

namespace {

constexpr int kMarketsCombo = 8103;

void WireAuctionWindows() {
  SetChildWindowCreator("OFFERENTRY", [](platform::Hwnd mainWindow) { return CreateOfferWindows(mainWindow); });
  // CreateOfferWindows returns the window that OFFERENTRY wants, so this creator ignores that
  // result and takes the pending offers' handle from the shared state. The call must come first,
  // because the handle is read after it.
  SetChildWindowCreator("PENDAUCOFF", [](platform::Hwnd mainWindow) {
    CreateOfferWindows(mainWindow);
    return AuctionShared().pendingOffers;
  });
  SetChildWindowCreator("AUCBATCHENTRY", [](platform::Hwnd mainWindow) { return CreateAuctionBatchEntryWindow(mainWindow); });
  SetChildWindowCreator("AUCTIONTRADE", [](platform::Hwnd mainWindow) {
    // The export folder is set before the window is created, and again at each creation, so it
    // follows the current install folder.
    SetAuctionTradeExportFolder(Frame().installFolder / "Export");
    AuctionShared().mainWindow = mainWindow;
    return CreateAuctionTradeWindow(mainWindow);
  });
  AuctionShared().hooks.tradeView = [] { return CreateChildWindow("AUCTIONTRADE"); };
  // 1432 and 1434 start the auction for their window first.
  Frame().parts.auctionCommand = [](int command) {
    AuctionShared().mainWindow = Frame().mainWindow;
    // Only 1432 selects the offer entry; any other command that reaches this hook, 1434 included,
    // selects the batch entry.
    StartOfAuctionFor(command == 1432 ? kTargetOfferEntry : kTargetBatchEntry);
  };
}

void WireAuctionWatch() {
  AuctionWindowHooks& h = AuctionShared().hooks;
  h.giveTouchlineBack = [] { AuctionMarket().showWatchProfile(); };
  h.showAuctionView = [] {
    const platform::Hwnd w = Watch().window;
    if (!w) return;
    platform::EnableWindow(w, true);
    // Both request marks are cleared before the touchline is shown, so the view does not open with
    // an earlier request still pending.
    AuctionWindows().requested = false;
    AuctionWindows().askedByWatch = false;
    ShowAuctionTouchline();
  };
  h.touchlineAuctionScrip = [] {
    const WatchState& w = Watch();
    // The answer is -1 unless the watch window exists, is visible and has the second entry (index
    // 1) of its market combo selected. Otherwise the list's rows could belong to another market.
    if (!w.window || !platform::IsWindowVisible(w.window) ||
        platform::ComboBox(platform::GetDlgItem(w.window, kMarketsCombo)).CurSel() != 1)
      return int32_t(-1);
    const platform::ListView list(w.list);
    // The search starts before the first row and wants a row that is both focused and selected; a
    // row with only one of the two states is passed over.
    const int row = list.NextItem(-1, platform::LVNI_FOCUSED | platform::LVNI_SELECTED);
    // Row 0 is a valid hit, so only a negative row means none. The value comes from the row's item
    // data, not from its position in the list.
    return row < 0 ? int32_t(-1) : static_cast<int32_t>(list.ItemData(row));
  };
  AuctionMarket().startOfAuction = [] {
    AuctionShared().mainWindow = Frame().mainWindow;
    return StartOfAuction();
  };
  AuctionMarket().fillOfferEntry = FillOfferEntryFromAuctionScrip;
  AuctionMarket().showDetails = ShowAuctionDetailsOf;
  AuctionMarket().createDetailsWindow = [] {
    RegisterReceiver("AUCTIONDETAILS", CreateAuctionDetailsDialog(Frame().mainWindow));
  };
  Frame().parts.refreshAuctionDetails = RefreshAuctionDetailsOnTick;
  AuctionShared().hooks.openReportPage = [](const std::string& path) { OpenReportPage(Frame().mainWindow, path); };
  h.resetTouchlineAuction = [] {
    const WatchState& w = Watch();
    // The same combo test as in touchlineAuctionScrip but without the visibility test, so a hidden
    // watch window is reset too.
    if (!w.window || platform::ComboBox(platform::GetDlgItem(w.window, kMarketsCombo)).CurSel() != 1) return;
    platform::ListView(w.list).DeleteAllItems();
    // The mark is set before command 8037 goes out, so the command's handler already sees it.
    // SendMessage returns only when the handler is done, and the window is hidden after that; a
    // posted command would run after the hiding instead.
    AuctionWindows().requested = true;
    platform::SendMessage(w.window, platform::WM_COMMAND, 8037, 0);
    platform::ShowWindow(w.window, platform::SW_HIDE);
  };
  AuctionMarket().sendRequest = [](const uint8_t* bytes, size_t length, int kind) {
    return SendHostRequest(bytes, static_cast<int>(length), kind, Frame().mainWindow);
  };
}

void WireMessages() {
  Session().hooks.auctionMessage = [](uint32_t message, platform::WParam wParam, const uint8_t* body) {
    AuctionShared().mainWindow = Frame().mainWindow;
    // 2004: the backup auction numbers, which the auction reports window lists.
    if (message == 2004) return TakeBackupAuctionNumbers(wParam, body);
    HandleAuctionMessage(message, wParam, body);
  };
  HostLink().hooks.pendingOfferReply = HandlePendingOffersReply;
  AuctionDownloadHooks& d = WorkstationUi().auction;
  d.scripMasterLoaded = [] { return AuctionTables().flags.AuctionReady; };
  d.createDownloadWindow = CreateAuctionDownloadWindow;
  d.sendScripMasterQuery = [] {
    CreateAuctionDownloadWindow();
    SetAuctionDownloadText("Downloading Auction Scrip Master. Please Wait...");
    return SendAuctionScripMasterQuery();
  };
  Broadcast().hooks.auctionCaptions = [](const AuctionWindowCaptions& c) {
    // Each window may be closed while a caption change arrives, so each handle is tested on its
    // own and one missing window does not stop the others.
    const AuctionWindowsShared& s = AuctionShared();
    if (s.offerEntry) platform::SetWindowText(s.offerEntry, c.offerEntry);
    if (s.pendingOffers) platform::SetWindowText(s.pendingOffers, c.pendingOffers);
    if (s.batchEntry) platform::SetWindowText(s.batchEntry, c.batchOfferEntry);
    if (const platform::Hwnd reports = AuctionReportBox().window) platform::SetWindowText(reports, c.reportsDownload);
  };
}

}  // namespace

void WireAuctions() {
  WireAuctionWindows();
  WireAuctionWatch();
  WireMessages();
}

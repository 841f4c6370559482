/*
 * Shows the trader's auction trades in a list, downloads them from the host, takes in notices of
 * single trades and writes the listed trades to a CSV. Show sends the query, message 2138 brings
 * the pages, 2140 ends the download by comparing counts, and 2143 can end it early. The records
 * live in the store behind AuctionTrades(); a row holds just a record's index, and cell texts are
 * made when the list asks. The pending offers take their executed quantities from these trades, so
 * TradesReady has to run however a download ends, or they go on waiting.
 */
#include "workstation/auctions/windows/auction_trade_window.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "ipc/private_messages.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/beep.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_template.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "protocol/auction_messages.h"
#include "workstation/auctions/auction_requests.h"
#include "workstation/auctions/auction_trades.h"
#include "workstation/auctions/windows/auction_list_aids.h"
#include "workstation/auctions/windows/auction_start.h"
#include "workstation/auctions/windows/auction_windows_state.h"
#include "workstation/auctions/windows/pending_offers_window.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

Hwnd g_tradeWindow = 0;
// True from a query sent by the shown window until End or TradeReply. Meanwhile closing is refused
// and 2281 with wParam 0 calls StartOfAuction. The silent refresh does not set it.
bool TradeDownloadInProgress = false;
// Sum of the valid page counts since the last query, compared in End with the host's total. It
// goes back to 0 before a query; otherwise a second download would be reported as a mismatch.
int32_t ReceivedTradeCount = 0;
// One direction shared by the columns: it flips after each sort that runs, whichever column was
// clicked.
bool g_descending = true;
HImageList g_tradeArrows = 0;
HBrush g_tradeBrush = 0;
std::filesystem::path g_exportFolder;

Hwnd TradeItem(int id) { return GetDlgItem(g_tradeWindow, id); }
ListView TradeList() { return ListView(TradeItem(kAuctionTradeList)); }
void TradeStatus(const std::string& text) {
  if (g_tradeWindow) SetDlgItemText(g_tradeWindow, kAuctionTradeStatus, text);
}

// Gives an empty text when the code is not found or its index lies past the scrip master.
// StoreAuctionTradeEntries is handed this function for the scrip ids.
std::string ScripIdOf(int32_t code) {
  const int32_t index = FindScripByCode(code);
  const ScripMasterState& m = ScripMaster();
  if (index < 0 || static_cast<size_t>(index) >= m.scripMaster.size()) return {};
  return std::string(protocol::FixedText(m.scripMaster[static_cast<size_t>(index)].ScripId));
}

// Rebuilds the rows from the records already held, without a query. The item data is the record's
// index, by which TradeNotify and the CSV find the trade.
void RelistTrades() {
  const ListView list = TradeList();
  list.DeleteAllItems();
  for (int32_t i = 0; i < AuctionTrades().AuctionTradeCount; ++i) list.InsertCallbackItem(i, i, 0);
}

void UpdateOffers() {
  const AuctionTradeStore& s = AuctionTrades();
  // Hands over the first AuctionTradeCount records, the filled part of the store, with the auction
  // number and trader id. The pending list is repainted afterwards because its quantities may have
  // changed.
  UpdateOfferExecutedQuantities(Offers(), std::span(s.records.data(), size_t(s.AuctionTradeCount)),
                                AuctionTables().identity.auctionNumber, HostLink().traderId);
  if (const Hwnd p = AuctionShared().pendingOffers) InvalidateRect(GetDlgItem(p, kPendingList), nullptr, true);
}

// The pending offers' trades-downloaded mark; when they wait on it, they are shown.
void TradesReady() {
  AuctionWindowsShared& shared = AuctionShared();
  // Read before the mark is set: the pending offers are shown by the call that ends their wait,
  // not by later ones, and not when they are already visible.
  const bool waited = !shared.tradesDownloaded;
  shared.tradesDownloaded = true;
  UpdateOffers();
  if (waited && shared.pendingOffers && !IsWindowVisible(shared.pendingOffers))
    SendMessage(shared.pendingOffers, ipc::AM_SHOW_HIDE, 0, 0);
}

// Names g_tradeWindow as the request's owner. A negative result means nothing was sent; the user
// is told and false goes back, so the caller does not wait for an answer.
bool SendAuctionTradeQuery() {
  const auto bytes = AuctionQueryBytes(protocol::kAuctionTradesCode, Logon().subTraderId);
  if (SendHostRequest(bytes.data(), int(bytes.size()), protocol::kAuctionTradesKind, g_tradeWindow) >= 0) return true;
  MessageBox(g_tradeWindow, "Cannot send Query. All Slots Full!!", "ERR", MB_OK | MB_ICONSTOP);
  return false;
}

// The rows go before the store is allocated anew, since they index its records. False means no
// store, and Show then sends no query.
bool FreshStore() {
  TradeList().DeleteAllItems();
  if (AllocAuctionTradeStore(AuctionTrades())) return true;
  MessageBox(g_tradeWindow, "Auction Trades Data : Memory Allocation Failure", "Error", MB_OK | MB_ICONSTOP);
  return false;
}

// wParam 1 refreshes without changing the window's visibility. Otherwise a visible window is
// hidden, and a hidden one is shown and filled, from the store when it is marked downloaded, else
// by a new query. When that query goes out, AuctionRestoreStepDone is left to End or TradeReply.
void Show(WParam wParam) {
  AuctionTradeStore& s = AuctionTrades();
  if (wParam == 1) {  // the pending offers' silent refresh
    ReceivedTradeCount = 0;
    // The order counts: the store is emptied first, and the query goes out just when that worked
    // and the auction is connected.
    const bool sent = FreshStore() && AuctionTables().connected && SendAuctionTradeQuery();
    AuctionRestoreStepDone();
    if (sent) s.downloaded = true;
    else TradesReady();  // no download will end: the pending offers do not wait on one
    return;
  }
  if (IsWindowVisible(g_tradeWindow)) {
    ShowWindow(g_tradeWindow, SW_HIDE);
    CheckToolbarButton(kAuctionTradeButton, false);
    EnableToolbarButton(kAuctionTradeButton, true);
    TradeStatus("");
    return;
  }
  ShowWindow(g_tradeWindow, SW_SHOW);
  CheckToolbarButton(kAuctionTradeButton, true);
  if (s.downloaded) {
    RelistTrades();
    AuctionRestoreStepDone();
    return;
  }
  BringWindowToTop(g_tradeWindow);
  // An administrator without a connection starts one here. The test below reads connected again;
  // while it is still false the window stays open and empty.
  if (!AuctionTables().connected && IsAdministrator(HostLink())) StartOfAuction();
  if (!FreshStore() || !AuctionTables().connected) {
    AuctionRestoreStepDone();
    return;
  }
  ReceivedTradeCount = 0;
  if (!SendAuctionTradeQuery()) {
    MessageBox(g_tradeWindow, "error", "", MB_OK);
    AuctionRestoreStepDone();
    return;
  }
  EnableToolbarButton(kAuctionTradeButton, false);
  TradeDownloadInProgress = true;
  // Marked when the query is sent, not when the last page arrives, so showing the window later
  // lists the store and does not query again.
  s.downloaded = true;
  TradeStatus("Please Wait....");
}

// Both page kinds: a download page (2138) and a notice of one trade (2139).
void StoreAuctionTradeEntriesOf(LParam lParam, bool notice) {
  const auto* page = reinterpret_cast<const uint8_t*>(lParam);
  if (!page) return;
  AuctionTradeStore& s = AuctionTrades();
  if (!notice) {
    TradeStatus("Downloading Trades.....");
    protocol::AuctionTradeDownloadRecord head{};
    // Copies just the code and the count; the rest of head stays zero. A count outside 1 to
    // kAuctionTradesPerPage is left out of the total.
    std::memcpy(&head, page, sizeof head.code + sizeof head.count);
    if (head.count > 0 && head.count <= protocol::kAuctionTradesPerPage) ReceivedTradeCount += head.count;
  }
  // Both are kept from before the store call: with 20 trades held and 3 added, first is 20 and
  // rows 20 to 22 are inserted below. before tells whether the store grew.
  const int32_t first = s.AuctionTradeCount;
  const int32_t before = s.lastPrepared;
  // A notice holds one entry, so its length is the head plus one entry. Giving the full page size
  // would claim more bytes than the notice has.
  StoreAuctionTradeEntries(s, page, notice ? offsetof(protocol::AuctionTradeDownloadRecord, entries) +
                                                 sizeof(protocol::AuctionTradeEntry)
                                           : sizeof(protocol::AuctionTradeDownloadRecord),
                           ScripIdOf);
  // More trades than prepared records, while lastPrepared has not moved, is taken as a failed
  // expansion of the store.
  if (s.AuctionTradeCount > s.lastPrepared && s.lastPrepared == before && s.AuctionTradeCount > 0)
    MessageBox(g_tradeWindow, kAuctionTradesExpansionFailure, "Error", MB_OK | MB_ICONSTOP);
  for (int32_t i = first; i < s.AuctionTradeCount; ++i) TradeList().InsertCallbackItem(i, i, 0);
  if (notice) {
    TradeStatus("Trades Occurred");
    UpdateOffers();
  }
}

void StoreAuctionTradePage(LParam lParam) { StoreAuctionTradeEntriesOf(lParam, false); }
void StoreAuctionTradeNotice(LParam lParam) { StoreAuctionTradeEntriesOf(lParam, true); }

// Ends a download with the host's total; a missing body leaves it 0 and reads as no data. Pages
// counted as 2 and 1 make 3: a total of 3 is a success, 4 a mismatch, which keeps the rows already
// listed.
void End(LParam lParam) {
  TradeDownloadInProgress = false;
  protocol::AuctionTradeEnd e{};
  if (lParam) std::memcpy(&e, reinterpret_cast<const void*>(lParam), sizeof e);
  EnableToolbarButton(kAuctionTradeButton, true);
  AuctionRestoreStepDone();
  if (e.count == 0) {
    TradeStatus("No Data Downloaded ");
  } else if (e.count == ReceivedTradeCount) {
    MessageBeep(0);
    TradeStatus("Download Successful.");
  } else {
    MessageBox(g_tradeWindow, "Mismatch in No Of Records Downloaded", "ERR", MB_OK | MB_ICONSTOP);
  }
  TradesReady();
}

void TradeReply(WParam handedAs, LParam lParam) {
  protocol::AuctionTradeReply r{};
  if (lParam) std::memcpy(&r, reinterpret_cast<const void*>(lParam), sizeof r);
  // Status 0 means the query was accepted, so the download goes on until End. What passes this
  // line is a failure and ends the wait here, with a fixed text or the host's own.
  if (handedAs == ipc::AM_REPLY_READY && r.status == 0) return;
  if (handedAs != ipc::AM_REPLY_READY) {
    TradeStatus("Query for Viewing Auction Trades Failed !!");
  } else {
    MessageBeep(0);
    TradeStatus(std::string(protocol::FixedText(r.text)));
  }
  EnableToolbarButton(kAuctionTradeButton, true);
  TradeDownloadInProgress = false;
  AuctionRestoreStepDone();
  TradesReady();
}

// An empty store and column 8 (NoticeNo) are ignored without flipping the direction. The first
// click passes false with the up arrow, the second true with the down arrow. Rows hold record
// indices, so a repaint shows the new order without relisting.
void SortTrades(int column) {
  if (AuctionTrades().AuctionTradeCount == 0 || column == 8) return;
  ShowColumnArrow(TradeItem(kAuctionTradeList), column, g_descending ? kUpColumnArrow : kDownColumnArrow);
  SortAuctionTrades(AuctionTrades(), column, !g_descending);
  g_descending = !g_descending;
  InvalidateRect(TradeItem(kAuctionTradeList), nullptr, true);
}

LResult TradeNotify(LParam lParam) {
  const auto* header = reinterpret_cast<const NmHdr*>(lParam);
  if (static_cast<int>(header->idFrom) != kAuctionTradeList) return 0;
  if (header->code == LVN_GETDISPINFO) {
    auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
    if (!WantsItemText(info->item)) return 0;
    const AuctionTradeStore& s = AuctionTrades();
    const auto i = static_cast<int32_t>(info->item.lParam);
    // An index outside the store gives an empty text instead of reading past the records.
    SetCallbackText(info->item, i >= 0 && i < s.AuctionTradeCount ? AuctionTradeCell(s.records[size_t(i)], info->item.iSubItem)
                                                      : std::string());
  } else if (header->code == LVN_COLUMNCLICK) {
    SortTrades(reinterpret_cast<const NmListView*>(lParam)->iSubItem);
  }
  return 0;
}

intptr_t TradeProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (const intptr_t brush = AuctionDialogColour(message, wParam, g_tradeBrush, kAuctionBackground)) return brush;
  switch (message) {
    case WM_INITDIALOG: {
      // Set here because the helpers reach the controls through it and CreateAuctionTradeWindow
      // returns it.
      g_tradeWindow = dialog;
      RestoreWindowPosition("AUCTIONTRADE", dialog);
      const ListView list(GetDlgItem(dialog, kAuctionTradeList));
      list.SetExtendedStyle(0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
      struct Column {
        const char* header;
        int width;
        bool right;
      } columns[] = {{"TId", 40, true},     {"Scode", 80, true},   {"ExeQty", 70, true},    {"Rate", 60, true},
                     {"Client", 100, false}, {"Time", 80, false},  {"OfferId", 90, true},   {"AucNo", 70, true},
                     {"NoticeNo", 90, true}, {"Scrip ID", 100, false}};
      for (int i = 0; i < 10; ++i)
        list.InsertColumn(i, columns[i].header, columns[i].width, columns[i].right ? LVCFMT_RIGHT : LVCFMT_LEFT);
      g_tradeArrows = PrepareOfferList(list.Handle());
      g_tradeBrush = CreateSolidBrush(kAuctionBackground);
      return 1;
    }
    case ipc::AM_SHOW_HIDE: Show(wParam); return 1;
    case WM_SIZE: {
      const int width = LOWORD(uintptr_t(lParam)), height = HIWORD(uintptr_t(lParam));
      // Keeps 50 pixels under the list for the status and the Save button: at a client height of
      // 400 the list gets 350 and the other two go to 355.
      ResizeControl(dialog, kAuctionTradeList, width, height - 50);
      ResizeControl(dialog, kAuctionTradeStatus, 500, 25, height - 45);
      ResizeControl(dialog, kAuctionTradeSave, 75, 25, height - 45);
      return 0;
    }
    case 2138: StoreAuctionTradePage(lParam); return 1;
    case 2139: StoreAuctionTradeNotice(lParam); return 1;
    case 2140: End(lParam); return 1;
    case 2143: TradeReply(wParam, lParam); return 1;
    case 2281:
      if (wParam == 999 || (wParam == 0 && TradeDownloadInProgress)) StartOfAuction();
      return 1;
    // A dialog procedure's return value just tells that the message was handled; the
    // notification's own result has to go through DWLP_MSGRESULT.
    case WM_NOTIFY: SetWindowLongPtr(dialog, DWLP_MSGRESULT, TradeNotify(lParam)); return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == kAuctionTradeSave) {
        MessageBox(dialog, SaveAuctionTradesCsv(), "MESSAGE", MB_OK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        if (TradeDownloadInProgress) {
          MessageBox(dialog, "Download NOT over You can't Close this window", "ERR", MB_OK | MB_ICONSTOP);
        } else if (IsWindowVisible(dialog)) {
          FocusWindowBelow(dialog);
          // Show(0) toggles, hence the visibility test before it: on a hidden window it would open
          // the view and could send a query.
          Show(0);
        }
      }
      return 1;
    case WM_CLOSE:
      if (TradeDownloadInProgress) MessageBox(dialog, "Download NOT over You can't Close this window", "ERR", MB_OK | MB_ICONSTOP);
      else if (IsWindowVisible(dialog)) Show(0);
      return 1;
    case WM_DESTROY:
      SaveWindowPosition("AUCTIONTRADE", dialog);
      DestroyColumnArrows(g_tradeArrows);
      if (g_tradeBrush) DeleteObject(g_tradeBrush);
      g_tradeBrush = 0;
      g_tradeWindow = 0;
      return 0;
    default: return 0;
  }
}

const DialogTemplate AUCTIONTRADE{
    "AUCTIONTRADE", "Auction Trade View", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 420, 200}, DialogFont{},
    {dlg::ListView(kAuctionTradeList, {4, 4, 412, 160}, LVS_SINGLESEL | LVS_SHOWSELALWAYS),
     dlg::EditText(kAuctionTradeStatus, {4, 174, 300, 12}, ES_READONLY),
     dlg::PushButton("&Save", kAuctionTradeSave, {320, 172, 50, 14})}};

}  // namespace

Hwnd CreateAuctionTradeWindow(Hwnd mainWindow) {
  // One window at a time: a living one is returned. After CreateDialog the handle is the one
  // WM_INITDIALOG stored, still 0 if that never ran.
  if (g_tradeWindow && IsWindow(g_tradeWindow)) return g_tradeWindow;
  CreateDialog(AUCTIONTRADE, mainWindow, TradeProc);
  return g_tradeWindow;
}

void SetAuctionTradeExportFolder(const std::filesystem::path& folder) { g_exportFolder = folder; }

// Writes the trades in the list's present order and returns the text for the caller's box. Without
// a window the row count is -1; with no rows no file is written.
std::string SaveAuctionTradesCsv() {
  const ListView list = TradeList();
  const int rows = g_tradeWindow ? list.ItemCount() : -1;
  if (rows < 0) return "Unable to read from list box\n Can not Save Records !!";
  if (rows == 0) return "No Records present!!";
  std::error_code error;
  const std::filesystem::path folder = g_exportFolder / "Auction";
  // The error is not looked at: a folder that could not be made shows up below, when the file does
  // not open.
  std::filesystem::create_directories(folder, error);
  const SessionState& day = Session();
  const std::filesystem::path path =
      folder / AuctionTradeCsvName(HostLink().memberId, HostLink().traderId, day.day, day.month, day.year);
  // An earlier file of the same name is replaced, and binary mode keeps the line ends as they are
  // written.
  std::ofstream out(path, std::ios::trunc | std::ios::binary);
  if (!out) {
    MessageBox(g_tradeWindow, "Trade Logging Failed,Please Close Auctrade CSV File If Open And Try Again!",
               "Auction Trade Logging", MB_OK | MB_ICONSTOP);
    return "Trade Logging Failed,Please Close Auctrade CSV File If Open And Try Again!";
  }
  out << AuctionTradeCsvHeader();
  const AuctionTradeStore& s = AuctionTrades();
  for (int row = 0; row < rows; ++row) {
    const auto i = static_cast<int32_t>(list.ItemData(row));
    if (i >= 0 && i < s.AuctionTradeCount) out << AuctionTradeCsvLine(s.records[size_t(i)]);
  }
  out.close();
  return "Auction trade Records saved in file : " + path.string();
}

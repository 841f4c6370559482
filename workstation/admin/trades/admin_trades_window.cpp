/*
 * Runs the admin trades dialog as a thin view over the trade store held in AdminTradeView(). A
 * list row carries nothing but its record's store index as item data; cell texts, row colours and
 * sort keys are worked out from that record when the list asks for them. Message 1165 shows or
 * hides the dialog and may start the download, after which records are listed in bulk or slipped
 * in one at a time by binary search. The dialog procedure handles its own buttons, menu items and
 * notifications, passes rectification replies to the panel, and hands the remaining messages to
 * AdminTradeViewMessage. The list functions find the dialog through the stored window handle and
 * give up quietly when it is gone.
 */
#include "workstation/admin/trades/admin_trades_window.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/controls/listview.h"
#include "platform/window/resources.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/admin/trades/admin_trade_sort.h"
#include "workstation/admin/trades/admin_trade_view.h"
#include "workstation/admin/trades/rectification_panel.h"
#include "workstation/market/client_types.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kPositionName = "ADMINTRADES";
constexpr ColorRef kBuyColour = RGB(0, 0, 255);
constexpr ColorRef kSellColour = RGB(255, 0, 0);
constexpr ColorRef kWhite = RGB(255, 255, 255);

constexpr platform::ListColumnSpec kColumns[kAdminTradeColumns] = {
    {"TraderId", 80, true},   {"B/S", 55, false},   {"Qty", 80, true},          {"Scrip Code", 80, true},
    {" Rate", 80, true},      {"Client", 80, false}, {"Time", 155, false},      {"Ord Id", 135, false},
    {"TrdId", 80, true},      {"Client Type", 100, false}, {"LocationID", 155, false}, {"Deal Code", 100, true}};

// The stored handle may outlive its window, so it is tested with IsWindow at each use; 0 tells the
// callers to do nothing.
Hwnd Window() {
  const Hwnd w = AdminTradeView().window;
  return w && IsWindow(w) ? w : Hwnd{0};
}

// Without the dialog the wrapped handle is null, which is why callers test Handle() before they
// touch rows.
ListView List() { return ListView(GetDlgItem(Window(), kAdminTradesList)); }

// Turns a row's item data into its record. The sign is tested before the cast to size_t, since -1
// would otherwise become a huge index; an index past the store's end also gives null.
const AdminTradeRecord* Record(LParam data) {
  const auto& store = AdminTradeView().store;
  return data >= 0 && size_t(data) < store.size() ? &store[size_t(data)] : nullptr;
}

// The key of a row: its store record's, with the texts ranked once for the sort.
LvSortKey ItemKey(LParam data, LParam ranks) {
  const AdminTradeRecord* r = Record(data);
  if (!r) return MissingAdminTradeKey();
  const auto& textRanks = *reinterpret_cast<const std::vector<uint32_t>*>(ranks);
  const AdminTradeViewState& s = AdminTradeView();
  // A rank list shorter than the store gives rank 0 instead of a read past its end.
  const uint32_t rank = size_t(data) < textRanks.size() ? textRanks[size_t(data)] : 0;
  return AdminTradeSortKey(*r, rank, s.sortColumn, s.sortAscending);
}

// Redrawing is switched off while rows move and on again afterwards; the InvalidateRect is needed
// because changes made in between were not painted.
void SortList() {
  const ListView list = List();
  if (!list.Handle()) return;
  SendMessage(list.Handle(), WM_SETREDRAW, 0, 0);
  const AdminTradeViewState& s = AdminTradeView();
  // ItemKey reads this vector through the pointer passed as the sort parameter, so it must stay
  // alive until SortItemsByKey returns.
  const std::vector<uint32_t> ranks = RankAdminTradeTexts(s.store, s.sortColumn);
  list.SortItemsByKey(ItemKey, reinterpret_cast<LParam>(&ranks));
  SendMessage(list.Handle(), WM_SETREDRAW, 1, 0);
  InvalidateRect(list.Handle(), nullptr, true);
}

// A header click flips the direction, then sorts, and shows the arrow.
void SortByHeader(int column) {
  AdminTradeViewState& s = AdminTradeView();
  s.sortColumn = column;
  // The flip comes before the sort and does not depend on the column. After a download has left
  // Time ascending, a first click on Qty sorts with ascending false, and a second click with
  // ascending true.
  s.sortAscending = !s.sortAscending;
  SortList();
  const ListView list = List();
  // The sorted column gets 1 for ascending or -1 for descending; 0 takes the arrow off the other
  // columns.
  for (int c = 0; c < kAdminTradeColumns; ++c) list.SetSortArrow(c, c == column ? (s.sortAscending ? 1 : -1) : 0);
}

// A "Sort By" button sorts in the present direction, then flips it.
void SortByButton(int column) {
  AdminTradeViewState& s = AdminTradeView();
  s.sortColumn = column;
  SortList();
  s.sortAscending = !s.sortAscending;
}

// Colours whole rows by side. The list sends the per-row stage only because the first stage is
// answered with CDRF_NOTIFYITEMDRAW; without that answer no row would be coloured.
LResult DrawCell(NmLvCustomDraw& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      const AdminTradeRecord* r = Record(draw.nmcd.lItemlParam);
      if (!r) return CDRF_DODEFAULT;
      if (IsSpreadTrade(r->tradeFlags)) {  // the trades window's colours
        const AdminTradeRowColours c = AdminTradeView().services.spreadColours();
        draw.clrTextBk = c.background;
        // Any side other than 'B' takes the sell colour, here and for ordinary trades below.
        draw.clrText = r->side == 'B' ? c.buy : c.sell;
        return CDRF_NEWFONT;
      }
      draw.clrTextBk = kWhite;
      draw.clrText = r->side == 'B' ? kBuyColour : kSellColour;
      return CDRF_NEWFONT;
    }
    default: return CDRF_DODEFAULT;
  }
}

// Handles the list's notifications only. Each of these structures starts with an NmHdr, so the
// code is read first and decides which larger type lParam is cast to.
LResult Notify(Hwnd dialog, LParam lParam) {
  const auto& header = *reinterpret_cast<const NmHdr*>(lParam);
  if (int(header.idFrom) != kAdminTradesList) return 0;
  if (header.code == LVN_GETDISPINFO) {
    auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
    if (!WantsItemText(info->item)) return 0;
    const AdminTradeRecord* r = Record(info->item.lParam);
    const int32_t trader = AdminTradeView().services.loggedTraderId();
    // A row whose index no longer has a record shows empty cells.
    SetCallbackText(info->item, r ? AdminTradeCellText(*r, info->item.iSubItem, trader) : std::string());
    return 0;
  }
  if (header.code == NM_CLICK) {
    // True marks a mouse click, which lets the panel change its select button's caption as well as
    // its filters.
    AdminTradeListChanged(true);
    return 0;
  }
  if (header.code == LVN_COLUMNCLICK) {
    SortByHeader(reinterpret_cast<const NmListView*>(lParam)->iSubItem);
    return 0;
  }
  if (header.code == NM_CUSTOMDRAW) {
    // A dialog procedure's return value only says whether the message was handled, so the drawing
    // answer goes through DWLP_MSGRESULT together with a return of 1.
    SetWindowLongPtr(dialog, DWLP_MSGRESULT, DrawCell(*reinterpret_cast<NmLvCustomDraw*>(lParam)));
    return 1;
  }
  return 0;
}

bool Initialise(Hwnd dialog) {
  AdminTradeViewState& s = AdminTradeView();
  // Stored before anything else is built, because the list and panel helpers look the dialog up
  // through this field.
  s.window = dialog;
  const ListView list(GetDlgItem(dialog, kAdminTradesList));
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
  list.SetExtendedStyle(extended, extended);
  list.InsertColumns(kColumns);
  TrimSystemMenu(dialog);
  const HMenu menu = GetSystemMenu(dialog, false);
  if (!menu) {
    // A menu failure is told but does not stop the dialog; the chain below ends at the first
    // AppendMenu that fails, and the view then opens without the items after it.
    s.services.showBox(dialog, "GetSystemMenu Failed", "MES", MB_OK);
  } else if (!AppendMenu(menu, MF_SEPARATOR, 0, "") ||
             !AppendMenu(menu, MF_STRING, kSaveEquityTradesItem, "S&ave Equity Trades") ||
             !AppendMenu(menu, MF_STRING, kSaveDerivativeTradesItem, "Save &Derivative Trades")) {
    s.services.showBox(dialog, "AppendMenu Failed", "MES", MB_OK);
  }
  RestoreWindowPosition(kPositionName, dialog);
  if (!CreateRectificationPanel(dialog)) s.services.log("admin trade view: the rectification panel was not made");
  return true;
}

// The window and its rows are kept, so the next showing needs no new download unless reload is
// set.
void Hide(Hwnd dialog) {
  ShowWindow(dialog, SW_HIDE);
  AdminTradeView().services.toolbarButton(kAdminTradesToolbarButton, false, true);
  SetDlgItemText(dialog, kAdminTradesReplyLine, "");
}

// 1165: hides a visible window; shows a hidden one (wParam 4: not) and, the
// first time, starts the download.
void ShowOrHide(Hwnd dialog, WParam wParam) {
  AdminTradeViewState& s = AdminTradeView();
  // Visibility is tested first, so a visible window is hidden whatever wParam holds, 4 included.
  if (IsWindowVisible(dialog)) {
    Hide(dialog);
    return;
  }
  if (wParam != kAdminTradesDownloadHidden) {
    ShowWindow(dialog, SW_SHOW);
    s.services.toolbarButton(kAdminTradesToolbarButton, true, true);
  }
  // With no reload wanted, or a download already running, showing the window is all there is to
  // do.
  if (!s.reload || s.downloading) return;
  List().DeleteAllItems();
  SetDlgItemText(dialog, kAdminTradesCountLine, "");
  SetDlgItemText(dialog, kAdminTradesReplyLine, "");
  EnableTradeFeedButton(false);
  if (wParam != kAdminTradesDownloadHidden) SetForegroundWindow(dialog);
  if (!SendAdminTradeDownload()) {
    s.services.showBox(dialog, "Admin Trade Request Send error.\nPlease Relogin to KDP.", "Error", MB_OK);
    // Posted, not sent, so this handler returns before the main window starts to close.
    if (const Hwnd main = s.services.mainWindow()) PostMessage(main, WM_CLOSE, 0, 0);
    return;
  }
  if (!s.downloading) return;  // no segment was on: the download is over already
  // After wParam 4 the dialog is still hidden, so the visible flag passed here is false.
  s.services.toolbarButton(kAdminTradesToolbarButton, IsWindowVisible(dialog), false);
  ShowAdminTradesReply("Please Wait....");
}

intptr_t AdminTradesDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: return Initialise(dialog) ? 1 : 0;
    case ipc::AM_SHOW_HIDE: ShowOrHide(dialog, wParam); return 1;
    case WM_CLOSE:
      // Closing is refused during a download. Returning 1 in both branches keeps the default
      // dialog handling, which turns WM_CLOSE into IDCANCEL, from running as well.
      if (AdminTradeView().downloading) {
        AdminTradeView().services.showBox(dialog, "Download NOT over You can't Close this window", "ERR", MB_OK);
      } else {
        Hide(dialog);
      }
      return 1;
    case WM_COMMAND:
      switch (int(LOWORD(wParam))) {
        case IDCANCEL:
          // The focus is moved while this window is still visible, before Hide takes it off the
          // screen.
          if (IsWindowVisible(dialog)) FocusVisibleWindowBelow(dialog);
          Hide(dialog);
          return 1;
        // The numbers are positions in kColumns: 0 TraderId, 5 Client, 3 Scrip Code. Reordering
        // that table means changing them here and in AdminTradeCellText.
        case kAdminTradesSortTrader: SortByButton(0); return 1;
        case kAdminTradesSortClient: SortByButton(5); return 1;
        case kAdminTradesSortScrip: SortByButton(3); return 1;
        case kAdminTradesSortTime: SortByButton(kAdminTradeTimeColumn); return 1;
        case kAdminTradesFeedButton: AdminTradeView().services.openTradeFeed(); return 1;
        default: return 0;
      }
    case WM_SYSCOMMAND:
      if (wParam == kSaveEquityTradesItem || wParam == kSaveDerivativeTradesItem) {
        SaveAdminTradesFile(dialog, wParam == kSaveEquityTradesItem);
        return 1;
      }
      // Other system commands, such as move and close, must return 0 so that Windows carries them
      // out.
      return 0;
    case WM_NOTIFY: return Notify(dialog, lParam);
    case kAdminRectificationReply:
      HandleAdminRectificationReply(wParam, reinterpret_cast<const protocol::TradeRectificationReply*>(lParam));
      return 1;
    case WM_MOUSEACTIVATE: SetFocus(dialog); return 0;
    case WM_DESTROY:
      // The position is saved while the window still exists; only then does the view's own handler
      // learn of the destruction.
      SaveWindowPosition(kPositionName, dialog);
      AdminTradeViewMessage(dialog, message, wParam, lParam);
      return 0;
    default: return AdminTradeViewMessage(dialog, message, wParam, lParam) ? 1 : 0;
  }
}

// Text beyond 63 characters is cut by snprintf. The callers format single numbers, with at most
// one letter after them, which fit.
std::string Formatted(const char* format, auto... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

// WS_VISIBLE is left out so that the dialog starts hidden and ShowOrHide decides when it appears.
// The feed button starts disabled until EnableTradeFeedButton opens it.
const DialogTemplate ADMINTRADES{
    "ADMINTRADES",
    "Admin Trade View",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 470, 270},
    DialogFont{"System", 10},
    {dlg::ListView(kAdminTradesList, {4, 4, 462, 190}, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
     dlg::LText("Sort By", -1, {4, 202, 26, 10}),
     dlg::PushButton("Tra&der", kAdminTradesSortTrader, {32, 200, 36, 14}),
     dlg::PushButton("&Client", kAdminTradesSortClient, {70, 200, 36, 14}),
     dlg::PushButton("&Scrip", kAdminTradesSortScrip, {108, 200, 36, 14}),
     dlg::PushButton("&Time", kAdminTradesSortTime, {146, 200, 36, 14}),
     dlg::LText("", kAdminTradesCountLine, {188, 202, 60, 12}, SS_SUNKEN),
     dlg::LText("", kAdminTradesReplyLine, {252, 202, 214, 12}, SS_SUNKEN),
     dlg::Disabled(dlg::PushButton("Trade &Feed", kAdminTradesFeedButton, {4, 218, 50, 14}))}};

// A second call returns the living window instead of making another. CreateDialog runs
// WM_INITDIALOG before it returns, so Initialise is done when AdminTradeViewCreated is called.
Hwnd CreateAdminTradeView(Hwnd owner) {
  AdminTradeViewState& s = AdminTradeView();
  if (s.window && IsWindow(s.window)) return s.window;
  const Hwnd dialog = CreateDialog(ADMINTRADES, owner, AdminTradesDlgProc);
  if (!dialog) return 0;
  AdminTradeViewCreated(dialog);
  return dialog;
}

std::string AdminTradeCellText(const AdminTradeRecord& t, int column, int32_t loggedTraderId) {
  switch (column) {
    case 0: return Formatted("%ld", long(t.traderId));
    // A zero side is shown as a blank; written as it is, it would end the text at once.
    case 1: return Formatted("%c", t.side ? t.side : ' ');
    case 2: return Formatted("%ld", long(t.quantity));
    case 3: return Formatted("%ld", long(t.dmaMarker == 1 && loggedTraderId == 0 ? 999999 : t.scripCode));
    // The rate is held in hundredths: 12345 shows as " 123.45", the space standing where a minus
    // sign would go.
    case 4: return Formatted("% .2f", double(t.rate) / 100.0);
    // The client id and time are fixed arrays that may be filled to the last byte, so strnlen
    // bounds the length instead of relying on a terminator.
    case 5: return std::string(t.clientId, strnlen(t.clientId, sizeof t.clientId));
    case 6: return std::string(t.tradeTime, strnlen(t.tradeTime, sizeof t.tradeTime));
    // The kind letter follows the number directly: order 77 of kind 'L' reads "77L".
    case 7: return Formatted("%" PRId64 "%c", int64_t(t.exchangeOrderId), t.kind ? t.kind : ' ');
    case 8: return Formatted("%ld", long(t.tradeNumber));
    case 9: return std::string(GetClientTypeName(int16_t(t.clientTypeCode)));
    case 10: return Formatted("%" PRId64, int64_t(t.locationId));
    case 11: return Formatted("%ld", long(t.dealCode));
    default: return {};
  }
}

void EnableTradeFeedButton(bool enable) {
  if (const Hwnd w = Window()) EnableWindow(GetDlgItem(w, kAdminTradesFeedButton), enable);
}

void ShowAdminTradesReply(std::string_view text) {
  if (const Hwnd w = Window()) SetDlgItemText(w, kAdminTradesReplyLine, text);
}

void ShowAdminTradesCount() {
  // Counts store records, not list rows.
  if (const Hwnd w = Window())
    SetDlgItemText(w, kAdminTradesCountLine, Formatted("%ld", long(AdminTradeView().store.size())));
}

void ListAllAdminTrades() {
  const ListView list = List();
  if (!list.Handle()) return;
  AdminTradeViewState& s = AdminTradeView();
  SendMessage(list.Handle(), WM_SETREDRAW, 0, 0);
  list.DeleteAllItems();
  // Rows go in by store order with the index as item data, so sorting can move a row without
  // losing its record.
  for (size_t i = 0; i < s.store.size(); ++i) list.InsertCallbackItem(int(i), LParam(i));
  SendMessage(list.Handle(), WM_SETREDRAW, 1, 0);
  // Set before SortList, which reads both fields, and kept for the later inserts of
  // ListAdminTrade.
  s.sortColumn = kAdminTradeTimeColumn;
  s.sortAscending = true;
  SortList();
}

// The record must already be in the store; an index without one is ignored. The search relies on
// the rows being in the order that sortColumn and sortAscending describe.
void ListAdminTrade(size_t index) {
  const ListView list = List();
  const AdminTradeRecord* r = Record(LParam(index));
  if (!list.Handle() || !r) return;
  const AdminTradeViewState& s = AdminTradeView();
  // The first row that sorts after the new one.
  int low = 0, high = list.ItemCount();
  while (low < high) {
    // With row keys 10, 20, 20, 30 and a new 20: mid 2 is not greater, so low becomes 3; mid 3 is
    // greater, so high becomes 3, and the row goes in at 3, after its equals.
    const int mid = (low + high) / 2;
    const AdminTradeRecord* m = Record(list.ItemData(mid));
    if (m && CompareAdminTrades(*m, *r, s.sortColumn, s.sortAscending) <= 0) low = mid + 1;
    else high = mid;
  }
  if (list.InsertCallbackItem(low, LParam(index)) < 0) s.services.log("admin trade view: in Processtrades");
}

void RepaintAdminTrade(size_t index) {
  const ListView list = List();
  if (!list.Handle()) return;
  const int row = list.FindItemByData(LParam(index));
  // A trade that has no row leads to a repaint of the whole list.
  if (row >= 0) list.RedrawItems(row, row);
  else InvalidateRect(list.Handle(), nullptr, true);
}

void SaveAdminTradesFile(Hwnd dialog, bool equity) {
  AdminTradeViewState& s = AdminTradeView();
  // Saving waits for a finished download and is also refused while a new one is due.
  if (!s.downloadOver || s.reload) return;
  if (s.store.empty()) {
    if (equity) {
      SetDlgItemText(dialog, kAdminTradesReplyLine, "No Trade(s) exist.");
      s.services.beep();
    }
    return;
  }
  const std::string path = s.services.chooseSaveFile(dialog);
  if (path.empty()) return;
  // Binary mode writes the prepared bytes unchanged, without newline translation.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    s.services.showBox(dialog, (equity ? "Can't Open Admin Trades Save-file :  " : "Can't Open Future Trades Save-file :  ") + path,
                       "ERROR", MB_OK);
    return;
  }
  // SetCursor returns the cursor it replaces, which is put back once the file is closed.
  const HCursor arrow = SetCursor(LoadCursor(0, IDC_WAIT));
  const std::string bytes = AdminTradeSaveBytes(s.store, equity, s.services.saveSource());
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Buffered bytes may reach the disk only at fclose, so a full disk can show up here although
  // fwrite succeeded; both results are tested.
  const bool closed = std::fclose(file) == 0;
  SetCursor(arrow);
  if (!written || !closed) {
    s.services.log("admin trade save: " + path + " not written whole");
    s.services.showBox(dialog, "Admin Trades Save-file not written whole :  " + path, "ERROR", MB_OK);
    return;
  }
  s.services.showBox(dialog, (equity ? "Admin Trades saved in file : " : "Future Trades saved in file : ") + path,
                     "MESSAGE", MB_OK);
}

// The "Returned Stop Loss Orders" window (RETSLORDERS): one list of the
// day's returned stop-loss orders, and the returns that arrive by message.
#include <algorithm>

#include "ipc/private_messages.h"
#include "ipc/ums_queue.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/orderkinds/stoploss/stop_loss_book.h"
#include "workstation/orderkinds/stoploss/stop_loss_messages.h"
#include "workstation/orderkinds/stoploss/stop_loss_rows.h"
#include "workstation/orderkinds/stoploss/stop_loss_window.h"
#include "workstation/orderkinds/stoploss/table/stop_loss_table.h"
#include "workstation/orders/notices/stop_loss_replies.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kReturnedPositionName = "RetSLOrders";

// The position in this array is the column number that the cell text and the row comparison are
// later called with, so a column moved here has to move there too.
constexpr platform::ListColumnSpec kReturnedColumns[kStopLossColumnCount] = {
    {"B/S", 35, true},       {"SCode", 60, true},     {"Scrip ID", 110, false}, {"Total Qty", 60, true},
    {"Rev Qty", 60, true},   {"Lm Rate", 70, true},   {"Trg Rate", 70, true},   {"Client ID", 100, false},
    {"Time", 75, false},     {"Ord ID", 135, false},  {"Client Type", 75, false}};

std::vector<DialogItem> ReturnedItems() {
  return {dlg::ListView(kReturnedStopLossList, {4, 4, 372, 150},
                        LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP)};
}

// Each row carries only its index into the stop-loss table. The texts are fetched when a cell is
// drawn, so a changed record needs no new row. Before the dialog exists there is no list, and the
// call does nothing.
void ShowReturnedRows() {
  StopLossBookState& b = StopLossBook();
  if (!b.returnedList) return;
  ListView list(b.returnedList);
  list.DeleteAllItems();
  for (size_t i = 0; i < b.returnedRows.size(); ++i) list.InsertCallbackItem(int(i), LParam(b.returnedRows[i]));
}

// Only the list of indexes is sorted; the records stay where they are, so indexes held elsewhere
// remain valid. Rows that compare equal keep their previous order. One direction flag serves all
// columns and flips after each sort, so a click on a different column continues with the flipped
// direction.
void SortReturnedBy(int column) {
  StopLossBookState& b = StopLossBook();
  const bool ascending = b.returnedSortAscending;
  std::stable_sort(b.returnedRows.begin(), b.returnedRows.end(), [&](int32_t x, int32_t y) {
    return CompareReturnedStopLossRows(x, y, column, ascending) < 0;
  });
  ShowReturnedRows();
  b.returnedSortAscending = !b.returnedSortAscending;
}

// Showing and hiding both go through here, so the toolbar button stays in step with the window.
void ToggleReturnedShown(Hwnd dialog) {
  StopLossBookState& b = StopLossBook();
  if (IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_HIDE);
    b.hooks.toolbarButton(kReturnedStopLossToolbarButton, false);
    return;
  }
  ShowWindow(dialog, SW_SHOW);
  BringWindowToTop(dialog);
  b.hooks.toolbarButton(kReturnedStopLossToolbarButton, true);
}

// The result is not returned to the list directly: the dialog procedure stores it as the message
// result.
LResult HandleReturnedNotify(const NmHdr& header, LParam lParam) {
  if (int(header.idFrom) != kReturnedStopLossList) return 0;
  if (header.code == LVN_GETDISPINFO) {
    auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
    if (!WantsItemText(info->item)) return 0;
    const StopLossRecord* r = StopLossAt(int32_t(info->item.lParam));
    // An index without a record gives an empty cell, so a row may outlive its record until the
    // list is rebuilt.
    SetCallbackText(info->item, r ? ReturnedStopLossCellText(*r, info->item.iSubItem) : std::string());
    return 0;
  }
  if (header.code == LVN_COLUMNCLICK) SortReturnedBy(reinterpret_cast<const NmListView*>(lParam)->iSubItem);
  if (header.code == NM_CUSTOMDRAW) {
    auto& draw = *reinterpret_cast<NmLvCustomDraw*>(lParam);
    // The list sends the per-item stage only if this first stage asks for it; without this answer
    // no row would be coloured.
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    // These defaults stand unless the hook replaces them.
    uint32_t buy = RGB(0, 0, 255), sell = RGB(255, 0, 0), background = RGB(255, 255, 255);
    StopLossBook().hooks.rowColours(buy, sell, background);
    const StopLossRecord* r = StopLossAt(int32_t(draw.nmcd.lItemlParam));
    // Anything other than a sell, a missing record included, takes the buy colour.
    draw.clrText = r && r->side == 'S' ? sell : buy;
    draw.clrTextBk = background;
    return CDRF_NEWFONT;
  }
  return 0;
}

void InitReturnedDialog(Hwnd dialog) {
  StopLossBookState& b = StopLossBook();
  b.returnedWindow = dialog;
  // The list handle has to be stored before ShowReturnedRows, which does nothing without it.
  // Returns already in the book then appear as soon as the dialog is created.
  b.returnedList = GetDlgItem(dialog, kReturnedStopLossList);
  TrimSystemMenu(dialog);
  RestoreWindowPosition(kReturnedPositionName, dialog);
  ListView list(b.returnedList);
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT;
  list.SetExtendedStyle(extended, extended);
  list.InsertColumns(kReturnedColumns);
  ShowReturnedRows();
}

}  // namespace

// There is no WS_VISIBLE, so the dialog is created hidden and can take in returns before anyone
// opens it.
const DialogTemplate ReturnedStopLossTemplate{"RETSLORDERS",
                                              "Returned Stop Loss Orders",
                                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
                                              DlgRect{0, 0, 380, 160},
                                              DialogFont{"System", 10},
                                              ReturnedItems()};

intptr_t ReturnedStopLossProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  StopLossBookState& b = StopLossBook();
  // Only the messages that pass a buffer use this pointer; for others, such as WM_SIZE, lParam
  // holds plain numbers.
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG: InitReturnedDialog(dialog); return 1;
    case WM_NOTIFY:
      if (!lParam) return 0;
      // What a dialog procedure returns only says whether the message was handled. The custom draw
      // answers reach the list through DWLP_MSGRESULT, together with the 1 returned below.
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, HandleReturnedNotify(*reinterpret_cast<const NmHdr*>(lParam), lParam));
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDCANCEL) return 0;
      if (IsWindowVisible(dialog)) {
        // The focus moves on while the dialog is still visible, before the toggle hides it.
        FocusVisibleWindowBelow(dialog);
        ToggleReturnedShown(dialog);
      }
      return 1;
    case WM_CLOSE:
    // Closing only hides the window. It must live on, because the downloads, session changes and
    // suspensions below arrive as messages to it.
    case ipc::AM_SHOW_HIDE: ToggleReturnedShown(dialog); return 1;
    case WM_SIZE:
      MoveWindow(b.returnedList, 0, 0, LOWORD(lParam) - 10, HIWORD(lParam) - 20, true);
      return 0;
    case WM_DESTROY:
      SaveWindowPosition(kReturnedPositionName, dialog);
      // The last window that reaches the table: the replies see no table from here on.
      StopLoss().table = nullptr;
      StopLossTable().records.clear();
      // -1 marks the table as empty and has to go together with the cleared records.
      StopLossTable().highIndex = -1;
      // The handles are cleared only if they belong to this dialog, so another one that has been
      // registered since keeps its own.
      if (b.returnedWindow == dialog) b.returnedWindow = b.returnedList = 0;
      return 0;
    case kReturnedStopLossDownloadMessage:
      // The page is passed on with its fixed size before it is loaded into the book.
      b.hooks.forwardToMessageScreen(69, bytes, int(protocol::kStopLossDownloadPageSize));
      LoadReturnedStopLossDownloadPage(bytes, protocol::kStopLossDownloadPageSize);
      return 1;
    case kEndOfDayStopLossReturnMessage: ReturnStopLossOrdersAtEndOfDay(); return 1;
    case kMarketSessionMessage: ReturnStopLossOrdersOnSession(int32_t(wParam)); return 1;
    case kScripSuspensionMessage:
      ReturnStopLossOrdersOfSuspendedScrip(bytes, ipc::kUmsMessageSize, wParam != 0);
      return 1;
    default: return 0;
  }
}

// Each dialog is created only if its handle is not set, so a call after a failure tries just what
// is still absent. If the second one fails, the first stays open. The handle of the returned
// orders dialog is not taken from CreateDialog here: its WM_INITDIALOG stores it in the book.
int CreateStopLossWindows(Hwnd mainWindow) {
  StopLossBookState& b = StopLossBook();
  if (!b.window && !CreateDialog(StopLossEntryTemplate, mainWindow, StopLossEntryProc)) {
    MessageBox(0, "StopLoss Entry Dialog Creation Failed", "", MB_OK | MB_ICONSTOP);
    return 0;
  }
  if (!b.returnedWindow && !CreateDialog(ReturnedStopLossTemplate, mainWindow, ReturnedStopLossProc)) {
    MessageBox(0, "StopLoss Returned Order Dialog Creation Failed", "", MB_OK | MB_ICONSTOP);
    return 0;
  }
  return 1;
}

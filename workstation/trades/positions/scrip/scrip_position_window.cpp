/*
 * Runs the scrip-wise net position dialog. Each list item carries a scrip master index as its
 * data, and its texts are fetched on demand from the net position of that index. A row-changed
 * message inserts or redraws the item and moves the running totals from the old figures to the new
 * ones. Opening a row stores its scrip for the details window and then creates that window, in
 * this order and under the trade mutex. The window handles, totals and replaceable hooks live in
 * one shared state object.
 */
#include "workstation/trades/positions/scrip/scrip_position_window.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ipc/private_messages.h"
#include "platform/kernel/named_mutex.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/sort_comparators.h"
#include "workstation/orders/orderlog/replacing_file.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"
#include "workstation/trades/book/net_positions.h"
#include "workstation/trades/book/trade_guard_boxes.h"
#include "workstation/trades/positions/client/client_position_stores.h"
#include "workstation/trades/positions/scrip/np_details_store.h"
#include "workstation/trades/positions/scrip/np_details_window.h"
#include "workstation/trades/positions/scrip/position_cells.h"
#include "workstation/trades/positions/scrip/position_sources.h"
#include "workstation/trades/positions/scrip/position_window_parts.h"

using namespace platform;

namespace {

std::unique_ptr<ScripPositionWindowState> MakeScripPositionWindowState() {
  auto s = std::make_unique<ScripPositionWindowState>();
  s->showBox = PlatformPositionBox();
  s->chooseSaveFile = [](Hwnd owner) { return ChoosePositionSaveFile(owner, kPositionCsvSaveKind); };
  s->checkToolbarButton = CheckToolbarButton;
  s->enableToolbarButton = EnableToolbarButton;
  return s;
}

// The state is built on first use. A reset replaces the whole object, so a reference taken from
// ScripPositionWindow() before a reset must not be used after it.
std::unique_ptr<ScripPositionWindowState>& ScripPositionWindowPointer() {
  static std::unique_ptr<ScripPositionWindowState> state = MakeScripPositionWindowState();
  return state;
}

ListView ScripPositionList() { return ListView(ScripPositionWindow().list); }

int32_t ScripCount() { return int32_t(ScripMaster().scripMaster.size()); }

// The index just past the last scrip stands for the DMA row: with 3 scrips, rows 0 to 2 are scrips
// and 3 is DMA. On any other log-on that index is not a DMA row.
bool IsDmaRow(int32_t row) { return row == ScripCount() && IsAdministratorLogon(); }

const ScripMasterRecord* ScripOf(int32_t row) {
  return row >= 0 && row < ScripCount() ? &ScripMaster().scripMaster[size_t(row)] : nullptr;
}

// The list passes item data, not positions, so the labels can be looked up directly from the two
// values.
int CompareRows(LParam a, LParam b, LParam) {
  const int c = CompareLocaleText(ScripPositionLabel(int32_t(a)), ScripPositionLabel(int32_t(b)));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void ShowTotals(Hwnd dialog) {
  const ScripPositionTotals& t = ScripPositionWindow().totals;
  SetDlgItemText(dialog, kTotalNetField, TotalNetValueText(t.net));
  SetDlgItemText(dialog, kTotalGrossField, TotalAmountText(t.gross));
  SetDlgItemText(dialog, kGrossBuyField, TotalAmountText(t.buy));
  SetDlgItemText(dialog, kGrossSellField, TotalAmountText(t.sell));
}

void RowChanged(Hwnd dialog, int32_t row) {
  ScripPositionWindowState& s = ScripPositionWindow();
  const NetPositionEntry* entry = NetPositionOf(row);
  if (!s.list || !entry || (row == ScripCount() && !IsAdministratorLogon())) return;
  const ListView list = ScripPositionList();
  const int item = list.FindItemByData(LParam(row));
  // A listed row is already counted in the totals, so its old figures come out before the new ones
  // go in. If its buy value goes from 1000 to 1500 with 400 sold, net loses 600 and gains 1100.
  // This relies on previousValues still holding this row's figures from before the change.
  if (item >= 0) {
    const NetPositionPreviousValues& before = Trades().previousValues;
    s.totals.net -= before.netValue;
    s.totals.gross -= before.grossValue;
    s.totals.buy -= before.buyValue;
    s.totals.sell -= before.sellValue;
    // If the single item cannot be redrawn, the whole list is. No sort is needed here, since the
    // order depends on the label and not on the figures.
    if (!list.RedrawItems(item, item)) list.RedrawItems(0, list.ItemCount() - 1);
  } else {
    // A row not yet listed has added nothing to the totals, so nothing is subtracted. It goes in
    // at the end and the sort then moves it to its place.
    list.InsertCallbackItem(list.ItemCount(), LParam(row));
    list.SortItems(CompareRows, 0);
  }
  s.totals.net += entry->BuyValue - entry->SellValue;
  s.totals.gross += entry->BuyValue + entry->SellValue;
  s.totals.buy += entry->BuyValue;
  s.totals.sell += entry->SellValue;
  ShowTotals(dialog);
}

LResult HandleScripPositionNotify(Hwnd dialog, const NmHdr& header, LParam lParam) {
  if (int(header.idFrom) != kScripPositionList) return 0;
  if (header.code == LVN_GETDISPINFO) AnswerCellText(lParam, ScripPositionCellText);
  if (header.code == NM_DBLCLK) OpenNpDetails(dialog);
  return 0;
}

bool InitialiseScripPositionWindow(Hwnd dialog) {
  ScripPositionWindowState& s = ScripPositionWindow();
  s.window = dialog;
  s.list = GetDlgItem(dialog, kScripPositionList);
  // The totals start from zero along with the empty list; each row adds its figures when it is
  // first inserted.
  s.totals = {};
  if (!SetUpPositionList(s.list, kScripPositionColumnList, kScripPositionColumns)) return false;
  TrimSystemMenu(dialog);
  RestoreWindowPosition(kScripPositionName, dialog);
  // Passing false returns this window's own copy of the system menu, so the added item does not
  // appear in other windows. A menu failure shows a box but does not fail the set-up.
  const HMenu menu = GetSystemMenu(dialog, false);
  if (!menu) s.showBox(dialog, "GetysMenuFailed", "MES", MB_OK);
  else if (!AppendMenu(menu, MF_SEPARATOR, 0, "") || !AppendMenu(menu, MF_STRING, kScripPositionCsvItem, "&Save As CSV"))
    s.showBox(dialog, "AppendMenu Failed", "MES", MB_OK);
  return true;
}

// Serves both WM_CLOSE and AM_SHOW_TOGGLE, so a WM_CLOSE sent while the window is hidden shows it.
// Callers that mean to hide must check visibility first, as FocusNextAndHide does.
void ToggleShown(Hwnd dialog) {
  ScripPositionWindowState& s = ScripPositionWindow();
  if (IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_HIDE);
    // The details window belongs to a row of this list, so it is closed along with it.
    if (const Hwnd details = NpDetailsWindow().window; details) SendMessage(details, WM_CLOSE, 0, 0);
    s.checkToolbarButton(kScripPositionButton, false);
  } else {
    ShowWindow(dialog, SW_SHOW);
    BringWindowToTop(dialog);
    s.checkToolbarButton(kScripPositionButton, true);
  }
  s.enableToolbarButton(kScripPositionButton, true);
}

}  // namespace

// The captions spell out the sum: gross buy "--" gross sell "=" total net. The four fields are
// read-only because ShowTotals fills them.
const DialogTemplate MPOSITION{
    "MPOSITION",
    "Net Position - Scrip Wise",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 400, 158},
    DialogFont{"System", 10},
    std::vector<DialogItem>{
        dlg::LText("Gross Buy Value", 9337, {7, 1, 55, 8}),
        dlg::EditText(kGrossBuyField, {5, 10, 69, 13}, ES_READONLY),
        dlg::LText("--", 9342, {76, 12, 8, 8}),
        dlg::LText("Gross Sell Value", 9336, {86, 1, 56, 8}),
        dlg::EditText(kGrossSellField, {89, 10, 68, 13}, ES_READONLY),
        dlg::LText("=", 9343, {160, 12, 8, 8}),
        dlg::LText("Total Net Value", 9341, {166, 1, 52, 8}),
        dlg::EditText(kTotalNetField, {169, 10, 70, 14}, ES_READONLY),
        dlg::LText("Total Gross Value", 9340, {252, 1, 60, 8}),
        dlg::EditText(kTotalGrossField, {254, 10, 70, 14}, ES_READONLY),
        dlg::ListView(kScripPositionList, {4, 26, 392, 131}, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP)}};

ScripPositionWindowState& ScripPositionWindow() { return *ScripPositionWindowPointer(); }
void ResetScripPositionWindow() { ScripPositionWindowPointer() = MakeScripPositionWindowState(); }

std::string ScripPositionLabel(int32_t row) {
  if (IsDmaRow(row)) return std::string(kDmaScripId);
  const ScripMasterRecord* scrip = ScripOf(row);
  return scrip ? std::string(TrimmedText(TradeText(scrip->DisplayName))) : std::string();
}

std::string ScripPositionCellText(int32_t row, int column) {
  const NetPositionEntry* e = NetPositionOf(row);
  // An index equal to the scrip count is let through because it is the DMA row; anything beyond it
  // gives an empty cell.
  if (!e || row > ScripCount()) return {};
  const ScripMasterRecord* scrip = ScripOf(row);
  // The DMA row mixes scrips: valued as a plain scrip.
  const CellScrip valuation = scrip ? CellScrip{scrip->Segment == 'X', scrip->LotMultiplier} : CellScrip{};
  return ScripPositionCell(column, ScripPositionLabel(row), scrip ? scrip->ScripCode : 0, e->BuyValue, e->BuyQty,
                           e->SellValue, e->SellQty, valuation);
}

Hwnd CreateScripPositionWindow(Hwnd mainWindow) { return CreateDialog(MPOSITION, mainWindow, ScripPositionDlgProc); }

void OpenNpDetails(Hwnd dialog) {
  // NpDetailsWindow() holds one window, so the old one goes before another is created. This comes
  // before the row check, so it is gone even when no row is selected.
  if (const Hwnd old = NpDetailsWindow().window; old) DestroyWindow(old);
  const ListView list = ScripPositionList();
  // The item must be both focused and selected; with neither or just one of the two, nothing
  // opens.
  const int item = list.NextItem(-1, LVNI_FOCUSED | LVNI_SELECTED);
  if (item < 0) return;
  const int32_t row = int32_t(list.ItemData(item));
  // The trade thread reads the details scrip under the mutex; the details window's creation takes it again.
  MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex", TradesMainWindowGuardBox);
  NpDetailsScrip& scrip = NpDetails().scrip;
  if (IsDmaRow(row)) {
    // The scrip must be stored before the window is created, because the dialog's initialisation
    // builds its stores from it.
    scrip = {std::string(kDmaScripId), std::string(kDmaScripId), row};
  } else if (const ScripMasterRecord* r = ScripOf(row)) {
    // The id is kept as TradeText gives it, while the name is trimmed for display.
    scrip = {std::string(TradeText(r->ScripId)), ScripPositionLabel(row), row};
  } else {
    return;
  }
  // The details window gets this dialog's owner as its own owner. Owned by this dialog instead, it
  // would stay above it and could not be covered by it.
  SetNpDetailsTitle(CreateNpDetailsWindow(GetWindow(dialog, GW_OWNER)));
}

void SaveScripPositionsCsv(Hwnd dialog) {
  ScripPositionWindowState& s = ScripPositionWindow();
  // -1 marks a list that does not exist, which gets a different message from an empty one. Both
  // are settled before the user is asked for a file.
  const int count = s.list ? ScripPositionList().ItemCount() : -1;
  if (count < 0) {
    s.showBox(dialog, "Unable to read from list box\n Can not Save NetPosition !!", "MESSAGE", MB_OK);
    return;
  }
  if (count == 0) {
    s.showBox(dialog, "No Scrips Present", "MESSAGE", MB_OK);
    return;
  }
  const std::string path = s.chooseSaveFile(dialog);
  if (path.empty()) return;
  std::string bytes = "Scrip Id,Scrip Code,Buy Qty,Buy Average Rate,Sell Qty,Sell Average Rate,Net Qty,Net Value,BEP\n";
  const ListView list = ScripPositionList();
  for (int i = 0; i < count; ++i) {
    const int32_t row = int32_t(list.ItemData(i));
    // A row without a net position ends the export; the rows gathered so far are still saved.
    if (!NetPositionOf(row)) break;
    // The cells are the same texts the list shows, so rounding and blanks match the screen. The
    // header line above must keep the order of the column list.
    for (int c = 0; c < kScripPositionColumns; ++c) bytes += (c ? "," : "") + CsvField(ScripPositionCellText(row, c));
    bytes += "\n";
  }
  SavePositionFile(dialog, s.showBox.function(), path, bytes, "Can't Open Scripwise Position Save file :  ");
}

intptr_t ScripPositionDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  ScripPositionWindowState& s = ScripPositionWindow();
  switch (message) {
    case WM_INITDIALOG: return InitialiseScripPositionWindow(dialog) ? 1 : 0;
    case WM_CLOSE:
    case ipc::AM_SHOW_TOGGLE:
      ToggleShown(dialog);
      return 1;
    case WM_SYSCOMMAND:
      if (wParam == kScripPositionCsvItem) {
        SaveScripPositionsCsv(dialog);
        return 1;
      }
      // Returning 0 leaves the other system commands, such as move, size and close, to the default
      // handling.
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        // Escape goes through WM_CLOSE so that the details window and the toolbar button follow.
        // The visibility check inside keeps the toggle from showing a hidden window.
        FocusNextAndHide(dialog, [dialog] { SendMessage(dialog, WM_CLOSE, 0, 0); });
        return 1;
      }
      if (LOWORD(wParam) == IDOK) {
        const ListView list = ScripPositionList();
        // Enter opens the details of the selected row, like a double click. Without one the call
        // is skipped, so an open details window is not destroyed.
        if (list.NextItem(-1, LVNI_FOCUSED | LVNI_SELECTED) >= 0) OpenNpDetails(dialog);
        return 1;
      }
      return 0;
    case WM_NOTIFY:
      if (lParam) {
        // A dialog procedure's return value just says whether the message was handled; the answer
        // to the notification itself has to be left in DWLP_MSGRESULT.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, HandleScripPositionNotify(dialog, *reinterpret_cast<const NmHdr*>(lParam), lParam));
        return 1;
      }
      return 0;
    case ipc::AM_NETPOS_ROW_CHANGED:
      RowChanged(dialog, int32_t(lParam));
      return 1;
    case ipc::AM_LOGGED_OFF:
      // Clears the totals and their fields; the list items are not touched here.
      s.totals = {};
      ShowTotals(dialog);
      return 1;
    case WM_SIZE:
      if (s.list) {
        Rect r;
        GetWindowRect(s.list, &r);
        Point p{r.left, r.top};
        // The list's corner is read in screen coordinates, but MoveWindow on a child expects the
        // parent's client coordinates. The corner stays put and just the size follows: a 400 by
        // 300 client area gives a list of 380 by 250. The lower bound of 0 covers a window smaller
        // than the margins.
        ScreenToClient(dialog, &p);
        MoveWindow(s.list, p.x, p.y, std::max(0, int(LOWORD(lParam)) - 20), std::max(0, int(HIWORD(lParam)) - 50), true);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case WM_DESTROY:
      // The position is saved first, while the window still exists. The handles are cleared just
      // when they belong to this dialog, so the end of an older one cannot wipe those of a newer
      // one.
      SaveWindowPosition(kScripPositionName, dialog);
      if (s.window == dialog) {
        s.window = 0;
        s.list = 0;
      }
      return 0;
    default: return 0;
  }
}

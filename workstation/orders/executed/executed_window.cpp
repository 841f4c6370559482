/*
 * Keeps the fully executed orders as a vector of order indexes and shows them in a dialog whose
 * list view asks for its texts as it paints. The order table changes the rows through the four
 * installed hooks. Each change goes to the vector and, once the list view exists, to the same
 * position there, so a row number means the same in both. Records are looked up again from the
 * index whenever a row is painted, sorted or saved, so no order data is copied here.
 */
#include "workstation/orders/executed/executed_window.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ipc/private_messages.h"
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
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/executed/executed_cells.h"
#include "workstation/orders/orderlog/replacing_file.h"
#include "workstation/orders/pending/pending_sort.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr int kRowHeight = 20;

// The defaults reach the real message box, file chooser and toolbar. A caller that wants other
// hooks sets them on the new state after ResetExecutedBook.
std::unique_ptr<ExecutedOrdersState> MakeState() {
  auto s = std::make_unique<ExecutedOrdersState>();
  s->showBox = [](Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return MessageBox(owner, text, caption, type);
  };
  // The chooser's own result is not looked at; a path left empty is what tells SaveExecutedOrders
  // to stop.
  s->chooseSaveFile = [](Hwnd owner) {
    std::string path;
    ChooseSaveFile(owner, kExecutedSaveKind, path, kExecutedSaveFolderMode);
    return path;
  };
  s->checkToolbarButton = CheckToolbarButton;
  s->enableToolbarButton = EnableToolbarButton;
  return s;
}

// A static inside the function is built at the first call, so other files' static set-up may use
// the state without depending on initialization order.
std::unique_ptr<ExecutedOrdersState>& StatePointer() {
  static std::unique_ptr<ExecutedOrdersState> state = MakeState();
  return state;
}

ListView List() { return ListView(ExecutedBook().list); }

// A negative index or one past the end gives null, which the cell texts and the save line take as
// an unknown scrip. The pointer leads into the master's own storage, so use it before the master
// changes.
const ScripMasterRecord* ScripOf(const OrderRecord& o) {
  const auto& master = ScripMaster().scripMaster;
  return o.ScripIndex >= 0 && size_t(o.ScripIndex) < master.size() ? &master[size_t(o.ScripIndex)] : nullptr;
}

// Without a list view this does nothing and the rows wait in the vector until SetUpList calls it
// again.
void ShowRows() {
  const ExecutedOrdersState& s = ExecutedBook();
  if (!s.list) return;
  const ListView list = List();
  list.DeleteAllItems();
  // The item carries only the order index; DrawRow, HandleNotify and SaveExecutedOrders turn it
  // back into a record.
  for (size_t i = 0; i < s.rows.size(); ++i) list.InsertCallbackItem(int(i), LParam(s.rows[i]));
}

int FindRow(int32_t orderIndex) {
  const std::vector<int32_t>& rows = ExecutedBook().rows;
  const auto it = std::find(rows.begin(), rows.end(), orderIndex);
  return it == rows.end() ? -1 : int(it - rows.begin());
}

void InsertRow(int row, int32_t orderIndex) {
  ExecutedOrdersState& s = ExecutedBook();
  // With three rows, row 9 becomes 3 and appends, and -1 becomes 0. The vector and the list view
  // must both get this clamped row.
  row = std::clamp(row, 0, int(s.rows.size()));
  s.rows.insert(s.rows.begin() + row, orderIndex);
  if (s.list) List().InsertCallbackItem(row, LParam(orderIndex));
}

void DeleteRow(int row) {
  ExecutedOrdersState& s = ExecutedBook();
  // This also takes in the -1 that FindRow gives for an order that is not listed.
  if (row < 0 || row >= int(s.rows.size())) return;
  s.rows.erase(s.rows.begin() + row);
  if (s.list) List().DeleteItem(row);
}

// Newest first: CompareExecutedOrders over the records the rows name. A fill
// moves one row, so only the rows between the first and the last one that
// moved are listed again.
void SortRows() {
  ExecutedOrdersState& s = ExecutedBook();
  // An index without a record is compared as an all-zero record, so the sort can still place it.
  static const OrderRecord kNone{};
  // A copy is sorted so that the old order remains for finding what moved.
  std::vector<int32_t> sorted = s.rows;
  std::stable_sort(sorted.begin(), sorted.end(), [](int32_t a, int32_t b) {
    const OrderRecord* ra = OrderAt(a);
    const OrderRecord* rb = OrderAt(b);
    return CompareExecutedOrders(ra ? *ra : kNone, rb ? *rb : kNone) < 0;
  });
  // Both vectors have the same length, so the shorter form of mismatch cannot run past the end of
  // the rows.
  const auto [first, unused] = std::mismatch(sorted.begin(), sorted.end(), s.rows.begin());
  if (first == sorted.end()) return;
  const auto from = size_t(first - sorted.begin());
  // Rows 5, 3, 8, 9 sorted to 8, 5, 3, 9 give from = 0 and to = 3: three items are listed again
  // and the last one stays untouched.
  size_t to = sorted.size();
  while (to > from && sorted[to - 1] == s.rows[to - 1]) --to;
  s.rows = std::move(sorted);
  if (!s.list) return;
  const ListView list = List();
  // Each deletion moves the next item up to `from`, so the same position is deleted every time.
  for (size_t i = from; i < to; ++i) list.DeleteItem(int(from));
  for (size_t i = from; i < to; ++i) list.InsertCallbackItem(int(i), LParam(s.rows[i]));
}

// The list view asks in stages: each answer requests the next finer one, and without the first two
// the subitem stage, where the colour is set, would never arrive.
LResult DrawRow(NmLvCustomDraw& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const OrderRecord* o = OrderAt(int32_t(draw.nmcd.lItemlParam));
      if (!o) return CDRF_DODEFAULT;
      if (const std::optional<ColorRef> colour = ExecutedRowTextColour(*o)) draw.clrText = *colour;
      // Also returned when no colour was chosen; clrText then still holds what the list view put
      // there.
      return CDRF_NEWFONT;
    }
    default: return CDRF_DODEFAULT;
  }
}

LResult HandleNotify(const NmHdr& header, LParam lParam) {
  if (int(header.idFrom) != kExecutedList) return 0;
  if (header.code == LVN_GETDISPINFO) {
    auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
    if (!WantsItemText(info->item)) return 0;
    const OrderRecord* o = OrderAt(int32_t(info->item.lParam));
    const std::string text = o ? ExecutedCellText(*o, ScripOf(*o), info->item.iSubItem) : std::string();
    SetCallbackText(info->item, text);
    return 0;
  }
  // NmHdr is the first member of each notification structure, so the same lParam is read as the
  // type its code calls for.
  if (header.code == NM_CUSTOMDRAW) return DrawRow(*reinterpret_cast<NmLvCustomDraw*>(lParam));
  return 0;
}

bool SetUpSystemMenu(Hwnd dialog) {
  ExecutedOrdersState& s = ExecutedBook();
  TrimSystemMenu(dialog);
  // False gives this window's own menu for changing; true would put the default menu back.
  const HMenu menu = GetSystemMenu(dialog, false);
  if (!menu) {
    s.showBox(dialog, "GetSystemMenu Failed", "MES", MB_OK);
    return false;
  }
  if (!AppendMenu(menu, MF_SEPARATOR, 0, "") || !AppendMenu(menu, MF_STRING, kExecutedSaveItem, "S&ave ...") ||
      !AppendMenu(menu, MF_STRING, kExecutedSaveCurrencyItem, "Save &Currency ...")) {
    s.showBox(dialog, "AppendMenu Failed", "MES", MB_OK);
    return false;
  }
  return true;
}

bool SetUpList(Hwnd dialog) {
  ExecutedOrdersState& s = ExecutedBook();
  // The handle has to be stored before List() is used, and the columns have to exist before
  // ShowRows adds items.
  s.list = GetDlgItem(dialog, kExecutedList);
  const ListView list = List();
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT;
  // The mask equals the value, so other extended styles stay as they are.
  list.SetExtendedStyle(extended, extended);
  for (int c = 0; c < kExecutedColumnCount; ++c) {
    const ExecutedColumn& column = kExecutedColumns[c];
    if (list.InsertColumn(c, column.header, column.width, column.right ? LVCFMT_RIGHT : LVCFMT_LEFT) < 0) return false;
  }
  // Orders listed before the window existed.
  ShowRows();
  return true;
}

// Goes by whether the window is visible now, not by the message that came, so a caller that means
// only to hide must check first.
void ToggleShown(Hwnd dialog) {
  ExecutedOrdersState& s = ExecutedBook();
  if (IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_HIDE);
    s.checkToolbarButton(kExecutedToolbarButton, false);
  } else {
    ShowWindow(dialog, SW_SHOW);
    s.checkToolbarButton(kExecutedToolbarButton, true);
    BringWindowToTop(dialog);
    SetFocus(s.list);
  }
  s.enableToolbarButton(kExecutedToolbarButton, true);
}

// Esc: the focus goes to the next visible window below, then the window hides.
void Escape(Hwnd dialog) {
  // Without this test Esc on a hidden window would show it, since ToggleShown switches either way.
  if (!IsWindowVisible(dialog)) return;
  FocusVisibleWindowBelow(dialog);
  ToggleShown(dialog);
}

}  // namespace

// The sizes are dialog units, which depend on the font, not pixels. The style lacks WS_VISIBLE, so
// the window stays hidden until it is toggled.
const DialogTemplate ExecutedOrders{
    "ExecutedOrders",
    "Fully Executed Orders",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 342, 97},
    DialogFont{"System", 10},
    std::vector<DialogItem>{
        dlg::ListView(kExecutedList, {2, 2, 336, 88}, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP)}};

ExecutedOrdersState& ExecutedBook() { return *StatePointer(); }

// The old state is destroyed with its rows, handles and hooks, so a reference taken from
// ExecutedBook earlier must not be used afterwards. The window itself is not destroyed.
void ResetExecutedBook() { StatePointer() = MakeState(); }

void InstallExecutedListHooks() {
  OrderListHooks& l = OrderTable().lists;
  l.findExecutedRow = FindRow;
  l.insertExecutedRow = InsertRow;
  l.deleteExecutedRow = DeleteRow;
  l.sortExecutedRows = SortRows;
}

// WM_INITDIALOG arrives while CreateDialog runs, and there the state gets its window and list
// handles.
Hwnd CreateExecutedOrdersWindow(Hwnd mainWindow) {
  InstallExecutedListHooks();
  return CreateDialog(ExecutedOrders, mainWindow, ExecutedOrdersProc);
}

void SaveExecutedOrders(Hwnd dialog, int currency) {
  ExecutedOrdersState& s = ExecutedBook();
  // A missing list view counts as -1 and so takes the same path as a failed read.
  const int count = s.list ? List().ItemCount() : -1;
  if (count < 0) {
    s.showBox(dialog, "Unable to read from list box\n Can not Save Executed Orders !!", "Fully Executed Orders",
              MB_OK | MB_ICONSTOP);
    return;
  }
  if (count == 0) {
    s.showBox(dialog, "No Fully Executed Orders present!!", "Fully Executed Orders", MB_OK | MB_ICONINFORMATION);
    return;
  }
  const std::string path = s.chooseSaveFile(dialog);
  if (path.empty()) return;
  // SetCursor returns the cursor it replaces, which is put back before any result box appears.
  const HCursor arrow = SetCursor(LoadCursor(0, IDC_WAIT));
  // The lines are gathered in memory first, so the file is touched only once, after every row has
  // been looked at.
  std::string bytes;
  int refused = 0;
  for (int row = 0; row < count; ++row) {
    const OrderRecord* o = OrderAt(int32_t(List().ItemData(row)));
    if (!o) continue;
    const ExecutedSaveLine line = ExecutedOrderSaveLine(*o, ScripOf(*o), currency == 1);
    if (line.kind == ExecutedSaveLine::kWritten) bytes += line.text;
    else if (line.kind == ExecutedSaveLine::kRefused) ++refused;
  }
  const FileWrite written = WriteFileReplacing(path, bytes);
  SetCursor(arrow);
  if (written != FileWrite::kWritten) {
    const std::string text = written == FileWrite::kOpenFailed
                                 ? "Can't Open Fully Executed Orders Save-file :  " + path
                                 : "Can't Write Fully Executed Orders Save-file :  " + path;
    s.showBox(dialog, text, "ERROR", MB_OK | MB_ICONSTOP);
    return;
  }
  if (refused > 0) {
    s.showBox(dialog,
              std::to_string(refused) + " order(s) left out: a client or scrip id holds '|' or a line end",
              "MESSAGE", MB_OK | MB_ICONEXCLAMATION);
  }
  s.showBox(dialog, "Fully Executed Orders saved in file : " + path, "MESSAGE", MB_OK);
}

intptr_t ExecutedOrdersProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  ExecutedOrdersState& s = ExecutedBook();
  switch (message) {
    case WM_INITDIALOG:
      s.window = dialog;
      SetUpSystemMenu(dialog);
      RestoreWindowPosition(kExecutedPositionName, dialog);
      SetUpList(dialog);
      return 1;
    case WM_CLOSE:
    case ipc::AM_SHOW_HIDE:
      ToggleShown(dialog);
      return 1;
    case WM_SYSCOMMAND:
      if (wParam == kExecutedSaveItem || wParam == kExecutedSaveCurrencyItem) {
        SaveExecutedOrders(dialog, wParam == kExecutedSaveCurrencyItem ? 1 : 0);
        return 1;
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        Escape(dialog);
        return 1;
      }
      return 0;
    case WM_NOTIFY:
      if (lParam) {
        // A dialog procedure's return value only says that the message was handled; the list view
        // gets its answer, such as a drawing stage request, through DWLP_MSGRESULT.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, HandleNotify(*reinterpret_cast<const NmHdr*>(lParam), lParam));
        return 1;
      }
      return 0;
    case WM_SIZE:
      if (s.list) {
        Rect r;
        GetWindowRect(s.list, &r);
        // GetWindowRect gives screen coordinates, while MoveWindow places a child in its parent's
        // client coordinates.
        Point topLeft{r.left, r.top};
        ScreenToClient(dialog, &topLeft);
        // A client area of 400 by 200 gives a list of 390 by 180; the lower bound keeps a very
        // small window from asking for a negative size.
        MoveWindow(s.list, topLeft.x, topLeft.y, std::max(0, int(LOWORD(lParam)) - 10),
                   std::max(0, int(HIWORD(lParam)) - 20), true);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case WM_MEASUREITEM:
      if (auto* item = reinterpret_cast<MeasureItemStruct*>(lParam)) item->itemHeight = kRowHeight;
      return 1;
    case WM_DESTROY:
      SaveWindowPosition(kExecutedPositionName, dialog);
      // Only the recorded window clears the handles. The rows stay, and later hook calls change
      // the vector alone.
      if (s.window == dialog) {
        s.window = 0;
        s.list = 0;
      }
      return 0;
    default:
      return 0;
  }
}

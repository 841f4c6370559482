/*
 * Runs the client-wise net position dialog: its list, grand totals, P/L refresh and saves. Each
 * list item holds only a row number of the shared client-wise store, and the cell text is fetched
 * when the list asks for it. Messages reach ClientPositionProc, which rebuilds the list, adds or
 * redraws rows, or shows and hides the window. Code that copies, releases or recomputes the
 * store's rows does so under the trade net position mutex. At log-off and at destruction the rows
 * must be saved before the store is released, since the file is built from them.
 */
#include "workstation/trades/positions/client/client_position_window.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <memory>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/kernel/named_mutex.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/limits/rounding/price_rounding.h"
#include "workstation/orders/orderlog/replacing_file.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"
#include "workstation/trades/positions/client/client_details_window.h"
#include "workstation/trades/positions/client/client_position_stores.h"

using namespace platform;

namespace {

constexpr int kClientPositionCsvKind = 30;
constexpr int kUserFolderMode = 2;

// The window reaches message boxes, the file chooser, the toolbar and the host link through these
// replaceable functions. The host link ones read it at each call, so a later change of member,
// trader or main window is picked up.
std::unique_ptr<ClientPositionWindowState> MakeClientPositionWindowState() {
  auto s = std::make_unique<ClientPositionWindowState>();
  ClientPositionWindowServices& v = s->services;
  v.showBox = [](Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return MessageBox(owner, text, caption, type);
  };
  v.chooseSaveFile = [](Hwnd owner, int kind) {
    std::string path;
    ChooseSaveFile(owner, kind, path, kUserFolderMode);
    return path;
  };
  v.checkToolbarButton = CheckToolbarButton;
  v.enableToolbarButton = EnableToolbarButton;
  v.fileContext = [] {
    PositionFileContext c;
    c.memberId = HostLink().memberId;
    c.traderId = HostLink().traderId;
    c.administrator = IsAdministratorLogon();
    c.now = ExchangeNow();
    return c;
  };
  v.netPositionFile = [] { return std::string(); };
  v.userType = [] { return HostLink().userCategory; };
  v.mainWindow = [] { return HostLink().mainWindow; };
  return s;
}

// Built on first use. It hands out the pointer itself so that ResetClientPositionWindow can swap
// the whole state; references taken from ClientPositionWindow() before a reset are dead after it.
std::unique_ptr<ClientPositionWindowState>& ClientPositionWindowPointer() {
  static std::unique_ptr<ClientPositionWindowState> state = MakeClientPositionWindowState();
  return state;
}

ListView List() { return ListView(ClientPositionWindow().list); }

// Sort callback: the first argument is an item's store row and the second the address of the key
// vector. A row beyond the vector gets the key for missing rows instead of an out-of-range read.
LvSortKey ClientPositionRowKey(LParam row, LParam keys) {
  const auto& all = *reinterpret_cast<const std::vector<LvSortKey>*>(keys);
  return row >= 0 && size_t(row) < all.size() ? all[size_t(row)] : MissingClientPositionKey();
}

void SortList() {
  if (!ClientPositionWindow().list) return;
  // The keys are computed once per sort and indexed by store row. The vector is local, so it has
  // to live until the sort call returns.
  const std::vector<LvSortKey> keys = ClientPositionSortKeys();
  List().SortItemsByKey(ClientPositionRowKey, reinterpret_cast<LParam>(&keys));
}

// Passed to MutexGuard as its failure handler where the user should be told; guards without it
// show no box from here.
void MutexBox(const GuardFailure& f) {
  ClientPositionWindowServices& v = ClientPositionWindow().services;
  v.showBox(v.mainWindow(), f.text, f.caption, MB_OK);
}

// Both values and both quantities must be zero. A client who bought and sold equal amounts is
// therefore not empty.
bool EmptyRow(const ClientWiseNetPosRecord& r) {
  return r.BuyValue == 0 && r.BuyQty == 0 && r.SellValue == 0 && r.SellQty == 0;
}

// A copy of a row taken under the mutex, so a cell never reads a half-written figure.
ClientWiseNetPosRecord ClientPositionRowCopy(int32_t row) {
  MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex");
  const ClientWiseNetPosRecord* r = ClientPositions().clientWise.At(row);
  // An item can outlive its row, for instance between the release of the store and the clearing of
  // the list. Such a row yields a blank record.
  return r && row < ClientPositions().clientWise.Count() ? *r : FreeClientWiseRecord();
}

void AddItems(int32_t from) {
  const ListView list = List();
  const int32_t count = ClientPositions().clientWise.Count();
  // The item is appended at the end, but its data is the store row. That number still finds the
  // record after sorting has moved the item.
  for (int32_t r = from; r < count; ++r) list.InsertCallbackItem(list.ItemCount(), LParam(r));
}

void OnNewRows() {
  if (!ClientPositionWindow().list) return;
  // Equal counts mean there is nothing to add, so a repeated message costs no sort or repaint.
  if (List().ItemCount() != ClientPositions().clientWise.Count()) {
    AddItems(List().ItemCount());
    SortList();
    InvalidateRect(ClientPositionWindow().list, nullptr, true);
  }
}

void OnRowChanged(int32_t row) {
  if (!ClientPositionWindow().list) return;
  const ListView list = List();
  // A row that FillClientPositionList left out as empty has no item yet, and gets one on its first
  // change.
  if (list.ItemCount() != ClientPositions().clientWise.Count() && list.FindItemByData(LParam(row)) < 0)
    list.InsertCallbackItem(list.ItemCount(), LParam(row));
  // Looked up by row number, because sorting makes the item's position differ from it. This also
  // finds an item inserted just above.
  const int item = list.FindItemByData(LParam(row));
  if (item >= 0) {
    const Rect r = list.ItemRect(item);
    if (!InvalidateRect(list.Handle(), &r, true)) list.RedrawItems(0, list.ItemCount() - 1);
  }
  // The new figures can change the row's place in the order, so the sort follows each change.
  SortList();
}

LResult HandleClientPositionNotify(Hwnd dialog, const NmHdr& header, LParam lParam) {
  if (int(header.idFrom) != kClientWiseList) return 0;
  if (header.code == LVN_GETDISPINFO) {
    auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
    if (!WantsItemText(info->item)) return 0;
    // The item's data is the store row, and the record is copied under the mutex before it is
    // formatted. The mutex is no longer held while the text is built.
    const std::string text =
        ClientWiseCellText(ClientPositionRowCopy(int32_t(info->item.lParam)), info->item.iSubItem, IsAdministratorLogon());
    SetCallbackText(info->item, text);
    return 0;
  }
  if (header.code == NM_DBLCLK) OpenClientDetails(dialog);
  return 0;
}

// A toggle, used both for closing and for the show message: a visible window is hidden, not
// destroyed, and a hidden one is shown. The list and its rows survive a close.
void ShowOrHide(Hwnd dialog, WParam wParam) {
  ClientPositionWindowState& s = ClientPositionWindow();
  ClientPositionWindowServices& v = s.services;
  if (IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_HIDE);
    if (s.details) SendMessage(s.details, WM_CLOSE, 0, 0);
    v.checkToolbarButton(kClientWiseToolbarButton, false);
    return;
  }
  // Profits are computed before the window appears, so its first paint already has the new
  // figures.
  RefreshClientProfitLoss();
  ShowWindow(dialog, SW_SHOW);
  BringWindowToTop(dialog);
  v.checkToolbarButton(kClientWiseToolbarButton, true);
  if (v.userType() == 0 && IsAdministratorLogon()) v.createAdminTradesWindows(wParam);
  v.enableToolbarButton(kClientWiseToolbarButton, true);
}

}  // namespace

void EscapeToNextWindow(Hwnd dialog) {
  // WM_CLOSE toggles this dialog, so sending it to a hidden one would bring it up.
  if (!IsWindowVisible(dialog)) return;
  FocusVisibleWindowBelow(dialog);
  SendMessage(dialog, WM_CLOSE, 0, 0);
}

namespace {

void SetUpClientPositionWindow(Hwnd dialog) {
  ClientPositionWindowState& s = ClientPositionWindow();
  // Both handles must be stored before List() is used, since it reads the list handle from the
  // shared state.
  s.window = dialog;
  s.list = GetDlgItem(dialog, kClientWiseList);
  const ListView list = List();
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
  list.SetExtendedStyle(extended, extended);
  for (int c = 0; c < kClientWiseColumnCount; ++c)
    list.InsertColumn(c, kClientWiseColumns[c].header, kClientWiseColumns[c].width,
                      kClientWiseColumns[c].right ? LVCFMT_RIGHT : LVCFMT_LEFT);
  TrimSystemMenu(dialog);
  RestoreWindowPosition(kClientWisePositionName, dialog);
  // With false, GetSystemMenu returns this window's own copy of the menu, which may be changed.
  // The CSV item goes in after the trimming above.
  const HMenu menu = GetSystemMenu(dialog, false);
  if (!menu) {
    s.services.showBox(dialog, "GetysMenuFailed", "MES", MB_OK);
    return;
  }
  if (!AppendMenu(menu, MF_SEPARATOR, 0, "") || !AppendMenu(menu, MF_STRING, kClientWiseCsvItem, "&Save As CSV"))
    s.services.showBox(dialog, "AppendMenu Failed", "MES", MB_OK);
}

// 1128: the session's rows go to the file, then the window forgets them.
void ClearAtLogOff(Hwnd dialog) {
  ClientPositionWindowState& s = ClientPositionWindow();
  // Has to come before the release below, because the file is built from the store's rows.
  SaveClientPositionFile();
  if (s.details) DestroyWindow(s.details);
  {
    MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex", MutexBox);
    ClientPositions().clientWise.Release();
    ClientPositions().grandTotals = {};
  }
  if (s.list) List().DeleteAllItems();
  ShowGrandTotals();
  // The window is known to be visible here, so the toggle can only hide it.
  if (IsWindowVisible(dialog)) ShowOrHide(dialog, 0);
}

void Destroyed(Hwnd dialog) {
  ClientPositionWindowState& s = ClientPositionWindow();
  // After a log-off the store is already empty. The test then stops a file with nothing but a
  // header line from replacing the one saved at log-off.
  if (ClientPositions().clientWise.Count() > 0) SaveClientPositionFile();
  {
    MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex");
    ClientPositions().clientTrades.Release();
    ClientPositions().clientWise.Release();
  }
  SaveWindowPosition(kClientWisePositionName, dialog);
  // The handles are cleared only if they belong to this dialog, so the end of another instance
  // leaves the current one's state alone.
  if (s.window == dialog) {
    s.window = 0;
    s.list = 0;
  }
}

}  // namespace

// The three read-only fields above the list are filled by ShowGrandTotals. WM_SIZE adjusts only
// the list; the controls above it stay in place.
const DialogTemplate CPOSITION{
    "CPOSITION",
    "Net Position - Client Wise",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 403, 121},
    DialogFont{"System", 10},
    std::vector<DialogItem>{
        dlg::ListView(kClientWiseList, {3, 20, 381, 98}, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
        dlg::PushButton("&Refresh P/L", kRefreshProfitButton, {334, 4, 50, 13}),
        dlg::LText("Net Real P/L :", -1, {4, 6, 50, 8}),
        dlg::EditText(kGrandRealisedField, {54, 5, 48, 13}, ES_READONLY | ES_RIGHT),
        dlg::LText("Net Unreal P/L :", 9121, {109, 7, 56, 8}),
        dlg::EditText(kGrandUnrealisedField, {165, 5, 56, 13}, ES_READONLY | ES_RIGHT),
        dlg::LText("Net P/L :", 9287, {229, 6, 29, 8}),
        dlg::EditText(kGrandNetField, {265, 5, 44, 13}, ES_READONLY | ES_RIGHT)}};

ClientPositionWindowState& ClientPositionWindow() { return *ClientPositionWindowPointer(); }
void ResetClientPositionWindow() { ClientPositionWindowPointer() = MakeClientPositionWindowState(); }

// CreateDialog delivers WM_INITDIALOG before it returns, so the list is already set up when the
// window is registered to receive messages.
Hwnd CreateClientPositionWindow(Hwnd mainWindow) {
  const Hwnd window = CreateDialog(CPOSITION, mainWindow, ClientPositionProc);
  if (window) RegisterReceiver("CPOSITION", window);
  return window;
}

// Skipping rows makes item positions and store rows differ: with row 1 of three empty, and before
// sorting, items 0 and 1 hold rows 0 and 2.
void FillClientPositionList(bool skipEmptyRows) {
  ClientPositionWindowState& s = ClientPositionWindow();
  if (!s.list) return;
  const ListView list = List();
  list.DeleteAllItems();
  const auto& store = ClientPositions().clientWise;
  for (int32_t r = 0; r < store.Count(); ++r)
    if (!skipEmptyRows || !EmptyRow(*store.At(r))) list.InsertCallbackItem(list.ItemCount(), LParam(r));
  // An administrator's type cells are blank, so the column is shrunk to nothing. Removing it would
  // shift the column numbers that the cell text depends on.
  if (IsAdministratorLogon()) list.SetColumnWidth(1, 0);
  SortList();
}

void RebuildClientPositionList() {
  {
    // One guard covers release, rebuild and the afterRebuild hook, so other holders of the mutex
    // can't see a half-built store. The list is filled once it is released.
    MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex", MutexBox);
    ClientPositions().clientWise.Release();
    RebuildClientSide();
    if (ClientPositions().afterRebuild) ClientPositions().afterRebuild();
  }
  FillClientPositionList(true);
}

void ShowGrandTotals() {
  const ClientPositionWindowState& s = ClientPositionWindow();
  if (!s.window) return;
  const ProfitTotals& t = ClientPositions().grandTotals;
  const int64_t realised = RoundToNearest(t.realised);
  const int64_t unrealised = RoundToNearest(t.unrealised);
  const auto whole = [](int64_t v) { return std::to_string(v); };
  SetDlgItemText(s.window, kGrandRealisedField, whole(realised));
  SetDlgItemText(s.window, kGrandUnrealisedField, whole(unrealised));
  // Adds the rounded parts, as the Net P/L cells do, so the three fields always agree with each
  // other.
  SetDlgItemText(s.window, kGrandNetField, whole(realised + unrealised));
}

// The mutex is held until return. The refresh button, toolbar button and menu item are off while
// the profits are computed, and the wait cursor is up.
void RefreshClientProfitLoss() {
  ClientPositionWindowState& s = ClientPositionWindow();
  MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex", MutexBox);
  if (s.window) EnableWindow(GetDlgItem(s.window, kRefreshProfitButton), false);
  s.services.enableToolbarButton(kClientWiseToolbarButton, false);
  const HMenu menu = s.window ? GetSystemMenu(s.window, false) : HMenu{};
  // Addressed by position, so adding or removing system menu items ahead of it changes which one
  // is greyed. The same position is enabled again below.
  if (menu) EnableMenuItem(menu, 2, MF_BYPOSITION | MF_GRAYED);
  const HCursor arrow = SetCursor(LoadCursor(0, IDC_WAIT));
  // An open details window would go on showing figures from before this refresh, so it is
  // destroyed first.
  if (s.details) DestroyWindow(s.details);
  ComputeClientProfits();
  // This only queues a repaint; the cells ask for their new text when the list is painted.
  if (s.list) InvalidateRect(s.list, nullptr, true);
  ShowGrandTotals();
  if (s.window) EnableWindow(GetDlgItem(s.window, kRefreshProfitButton), true);
  s.services.enableToolbarButton(kClientWiseToolbarButton, true);
  if (menu) EnableMenuItem(menu, 2, MF_BYPOSITION | MF_ENABLED);
  SetCursor(arrow);
}

void SaveClientPositionCsv() {
  ClientPositionWindowState& s = ClientPositionWindow();
  // A count of -1 stands for a missing list, which gets a different message from an empty one.
  const int count = s.list ? List().ItemCount() : -1;
  if (count < 0) {
    s.services.showBox(0, "Unable to read from list box\n Can not Save NetPosition !!", "MESSAGE", MB_OK);
    return;
  }
  if (count == 0) {
    s.services.showBox(0, "No Client Present", "MESSAGE", MB_OK);
    return;
  }
  const std::string path = s.services.chooseSaveFile(s.window, kClientPositionCsvKind);
  if (path.empty()) return;
  const HCursor arrow = SetCursor(LoadCursor(0, IDC_WAIT));
  std::vector<ClientWiseNetPosRecord> rows;
  // Reads the items in their sorted order. Each row is copied under its own lock, so two rows may
  // come from different moments.
  for (int i = 0; i < count; ++i) rows.push_back(ClientPositionRowCopy(int32_t(List().ItemData(i))));
  std::vector<const ClientWiseNetPosRecord*> pointers;
  // The pointers are taken only when the vector is complete, because push_back may move its
  // elements and leave earlier addresses dangling.
  for (const auto& r : rows) pointers.push_back(&r);
  const std::string text = ClientWiseCsvText(pointers, IsAdministratorLogon());
  const FileWrite written = WriteFileReplacing(path, text);
  // SetCursor returned the previous cursor, and it is put back before either message box opens.
  SetCursor(arrow);
  if (written != FileWrite::kWritten) {
    s.services.showBox(0, "Can't Open Client Position Save file :  " + path, "ERROR", MB_OK | MB_ICONSTOP);
    return;
  }
  s.services.showBox(0, "Net Position saved in file : " + path, "MESSAGE", MB_OK);
}

// Returns true only when the file was written. The path must contain "CP" in either case;
// otherwise nothing is written.
bool SaveClientPositionFile() {
  ClientPositionWindowServices& v = ClientPositionWindow().services;
  std::string path = v.netPositionFile();
  std::string upper = path;
  // The upper-case copy serves only the test, and the file is written under the path as given. The
  // unsigned char parameter matters because toupper is undefined for negative values other than
  // EOF.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  if (upper.find("CP") == std::string::npos) return false;
  std::vector<ClientWiseNetPosRecord> rows;
  {
    // The rows are copied inside this block so that the mutex is free again before the slower file
    // write.
    MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex");
    const auto& store = ClientPositions().clientWise;
    for (int32_t r = 0; r < store.Count(); ++r) rows.push_back(*store.At(r));
  }
  return WriteFileReplacing(path, ClientWiseFileText(rows, v.fileContext())) == FileWrite::kWritten;
}

intptr_t ClientPositionProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetUpClientPositionWindow(dialog);
      return 1;
    case WM_NOTIFY:
      if (lParam) {
        // A dialog procedure's return value only says that the message was handled; the
        // notification's real result goes through DWLP_MSGRESULT.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, HandleClientPositionNotify(dialog, *reinterpret_cast<const NmHdr*>(lParam), lParam));
        return 1;
      }
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          const ListView list = List();
          const int focused = list.FocusedItem();
          const std::vector<int> selected = list.SelectedItems();
          // The focused item can be unselected, and then Enter opens nothing.
          if (focused >= 0 && std::find(selected.begin(), selected.end(), focused) != selected.end())
            OpenClientDetails(dialog);
          return 1;
        }
        case IDCANCEL: EscapeToNextWindow(dialog); return 1;
        case kRefreshProfitButton:
          RefreshClientProfitLoss();
          SetFocus(dialog);
          return 1;
        default: return 0;
      }
    case WM_SYSCOMMAND:
      if (wParam == kClientWiseCsvItem) {
        SaveClientPositionCsv();
        return 1;
      }
      // Zero leaves the other system commands, such as moving and closing, to the default
      // handling.
      return 0;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case WM_SIZE:
      // WM_SIZE can arrive before WM_INITDIALOG has stored the list handle.
      if (Hwnd list = ClientPositionWindow().list) {
        Rect r;
        GetWindowRect(list, &r);
        Point topLeft{r.left, r.top};
        ScreenToClient(dialog, &topLeft);
        // The list keeps its top left corner, converted from screen to dialog coordinates. A
        // client area of 600 by 300 gives a list of 580 by 250, and a very small window gives
        // zero, not a negative size.
        MoveWindow(list, topLeft.x, topLeft.y, std::max(0, int(LOWORD(lParam)) - 20),
                   std::max(0, int(HIWORD(lParam)) - 50), true);
      }
      return 0;
    case WM_CLOSE:
    case ipc::AM_SHOW_TOGGLE:
      ShowOrHide(dialog, wParam);
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
      return 1;
    case ipc::AM_CPOSITION_REBUILD:
      RebuildClientPositionList();
      return 1;
    case ipc::AM_CPOSITION_REFRESH:
      OnNewRows();
      return 1;
    case ipc::AM_CPOSITION_ROW:
      // lParam carries the store row that changed, not a list position.
      OnRowChanged(int32_t(lParam));
      return 1;
    case ipc::AM_LOGGED_OFF:
      ClearAtLogOff(dialog);
      return 1;
    case WM_DESTROY:
      Destroyed(dialog);
      return 0;
    default:
      return 0;
  }
}

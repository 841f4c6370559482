/*
 * Runs the risk monitor dialog: a list over the display rows of the risk tables, with filters,
 * flag marking, sorting, export and a jump to the trader limits window. Each list item carries
 * only the index of its display row as item data; text, flag image and colours are looked up from
 * that row when the control asks. Refreshing rebuilds rows and items, while the timer refills the
 * rows in place and adjusts the items. Both end in a sort, which also renews the map from display
 * row to list position. Closing hides the dialog; data and handles are released only on
 * destruction.
 */
#include "workstation/limits/riskmonitor/risk_monitor_window.h"

#include <algorithm>
#include <memory>

#include "ipc/private_messages.h"
#include "platform/files/text_file.h"
#include "platform/files/atomic_rewrite.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/imagelist.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/limits/riskmonitor/admin_client_pnl.h"
#include "workstation/limits/riskmonitor/custom_settings.h"
#include "workstation/limits/riskmonitor/risk_flags.h"
#include "workstation/limits/riskmonitor/risk_tables.h"
#include "workstation/limits/riskmonitor/risk_views.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// A column's place here is the number used everywhere else: as sub-item for text, colour and flag
// image, and as view.sortColumn. Moving an entry means changing the cell and sort code with it.
constexpr platform::ListColumnSpec kColumns[kRiskColumnCount] = {
    {"Flag", 50, false},       {"Br", 100, false},         {"TrGr", 100, false},      {"TrID", 100, true},
    {"% Tol. Loss", 100, true}, {"Profit/Loss (Rs)", 100, true}, {"% NetVal", 100, true}, {"NetVal (L)", 100, true},
    {"% GBuy", 100, true},     {"% GSell", 100, true},     {"GBuy (L)", 100, true},   {"GSell (L)", 100, true}};
// The icons enter the image list in this order, so the two arrow names must stay first to match
// the indexes 0 and 1 below.
constexpr const char* kIconNames[4] = {"UP_COL_ARROW", "DOWN_COL_ARROW", "Flag_LOW", "Flag_HIGH"};
constexpr int kUpArrowImage = 0;
constexpr int kDownArrowImage = 1;

// The navigation hooks currentTab and listItemSearchTraderId are left without a default, so
// NavigateToTraderLimits tests them with Available(). With the default window hook, which gives 0,
// navigation stops at its "Please open" box.
std::unique_ptr<RiskMonitorWindowState> MakeRiskWindowState() {
  auto s = std::make_unique<RiskMonitorWindowState>();
  s->services.showBox = [](Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return MessageBox(owner, text, caption, type);
  };
  s->services.checkToolbarButton = [](int, bool) {};
  s->services.chooseExportFile = [](Hwnd) { return std::string(); };
  s->services.installFolder = [] { return std::string("."); };
  s->details.window = [] { return Hwnd{0}; };
  s->details.showsSearchCopy = [] { return false; };
  s->details.tableExists = [] { return false; };
  s->details.searchCount = [] { return 0; };
  s->details.searchTraderId = [](int32_t) { return -1; };
  return s;
}

std::unique_ptr<RiskMonitorWindowState>& RiskWindowStatePointer() {
  static std::unique_ptr<RiskMonitorWindowState> state = MakeRiskWindowState();
  return state;
}

ListView List() { return ListView(RiskMonitorWindow().list); }

int Box(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type = MB_OK) {
  return RiskMonitorWindow().services.showBox(owner, text, caption, type);
}

// Gives null for an index outside the display rows, so callers must test the result. The pointer
// refers into the display vector and must not be kept across a refresh.
const RiskDisplayRow* DisplayRow(LParam index) {
  const auto& rows = RiskMonitor().display;
  return index >= 0 && size_t(index) < rows.size() ? &rows[size_t(index)] : nullptr;
}

// Builds the reverse of the item data: if the item at position 0 holds display row 2, entry 2
// becomes 0. Rows without an item keep -1. Any change in the order or number of items makes the
// map stale until this runs again.
void NotePositions() {
  RiskMonitorWindowState& w = RiskMonitorWindow();
  const ListView list = List();
  const int n = list.ItemCount();
  w.positionOfDisplayRow.assign(RiskMonitor().display.size(), -1);
  for (int i = 0; i < n; ++i) {
    const LParam data = list.ItemData(i);
    if (data >= 0 && size_t(data) < w.positionOfDisplayRow.size()) w.positionOfDisplayRow[size_t(data)] = i;
  }
}

// The check box is read anew for each sort, so a changed tick takes effect at the next refresh or
// timer tick. The context lives on the stack and is passed by address, so it has to outlast the
// sort call.
void SortList() {
  RiskViewState& view = RiskView();
  view.flaggedOnTop = IsDlgButtonChecked(RiskMonitorWindow().window, kRiskFlaggedOnTopBox) == BST_CHECKED ? 1 : 0;
  const RiskSortContext context = MakeRiskSortContext(LParam(view.sortColumn), view.flaggedOnTop != 0);
  List().SortItemsByKey(
      [](LParam row, LParam c) { return RiskDisplaySortKey(row, *reinterpret_cast<const RiskSortContext*>(c)); },
      reinterpret_cast<LParam>(&context));
  NotePositions();
}


void SetCaption() { SetWindowText(RiskMonitorWindow().window, RiskMonitorCaption(RiskView())); }

// Toggles by the window's real visibility, not by a stored flag. Showing starts the refresh timer
// and hiding stops it, so a hidden monitor does not keep refilling its rows.
void ShowOrHide(Hwnd dialog) {
  RiskMonitorWindowState& w = RiskMonitorWindow();
  if (!IsWindowVisible(dialog)) {
    SetTimer(dialog, kRiskRefreshTimer, kRiskRefreshMs, nullptr);
    ShowWindow(dialog, SW_SHOW);
    BringWindowToTop(dialog);
    SetFocus(w.list);
    SetCaption();
    w.services.checkToolbarButton(kRiskMonitorToolbarButton, true);
    return;
  }
  KillTimer(dialog, kRiskRefreshTimer);
  ShowWindow(dialog, SW_HIDE);
  // The settings window is owned by the monitor's owner and not by the monitor, so it would stay
  // on screen unless it is hidden here too.
  if (const Hwnd settings = CustomSettingsWindow(); settings != 0 && IsWindowVisible(settings)) {
    ResetCustomSettingsView();
    ShowWindow(settings, SW_HIDE);
  }
  w.services.checkToolbarButton(kRiskMonitorToolbarButton, false);
}

void OnTimer() {
  RefreshAdminClientPnl();
  UpdateRiskMonitorList();
  RiskViewState& view = RiskView();
  const Hwnd w = RiskMonitorWindow().window;
  // Alternates the third hint. Setup shows "1) Profit / Loss" with phase 0, so the first tick
  // shows "2) Utilized Limit" and sets phase 1, and the second tick goes back.
  SetDlgItemText(w, kRiskHints[2], view.captionPhase == 0 ? "2) Utilized Limit" : "1) Profit / Loss");
  view.captionPhase = view.captionPhase == 0 ? 1 : 0;
}

// Takes the combo choices into the view state; until then a changed combo has no effect on the
// list. The level is set before EnableFlaggedOnTop, which counts the flags of that level.
void OnView(Hwnd dialog) {
  RiskViewState& view = RiskView();
  const int level = ComboBox(GetDlgItem(dialog, kRiskViewCombo)).CurSel();
  if (level >= 0) view.level = level;
  EnableFlaggedOnTop();
  const int risk = ComboBox(GetDlgItem(dialog, kRiskFilterCombo)).CurSel();
  if (risk >= 0) SetRiskChoice(view, risk);
  // No selection (-1) counts as choice 0 here, whereas for level and risk it keeps the previous
  // value.
  SetLossChoice(view, std::max(0, ComboBox(GetDlgItem(dialog, kLossFilterCombo)).CurSel()));
  SetCaption();
  // A new view starts unsorted: column -1 means no sort column, and the arrows must be cleared
  // along with it so that the header does not show an order the list no longer has.
  ClearSortArrows();
  view.sortColumn = -1;
  view.descending = 0;
  RefreshRiskMonitorList();
  SetFocus(RiskMonitorWindow().list);
}

void OnMark(Hwnd dialog) {
  const ListView list = List();
  if (list.ItemCount() == 0) {
    Box(dialog, "No Record(s) present", "! Error !");
    return;
  }
  if (list.SelectedCount() == 0) {
    Box(dialog, "No Record(s) selected", "! Error !");
    return;
  }
  const int flag = ComboBox(GetDlgItem(dialog, kRiskFlagCombo)).CurSel();
  if (flag < 0)
    Box(dialog, "Incorrect Option Selected", "! Mark Error!");
  else
    MarkRiskMonitorRows(flag);
  // Marking can change the number of flagged rows, so the check box is enabled or disabled
  // afterwards. The refresh then rebuilds the list, which also drops the selection.
  EnableFlaggedOnTop();
  RefreshRiskMonitorList();
  SetFocus(RiskMonitorWindow().list);
}

// Both ways to start an export, menu entry and button, are disabled while it runs. Every outcome
// has to reach the lines that enable them again, so do not return early in between. A cancelled
// file choice also gives 0 and ends in the "Not saved" box.
void OnExport(Hwnd dialog, bool fromMenu) {
  const HMenu menu = GetSystemMenu(dialog, false);
  if (menu) EnableMenuItem(menu, kRiskExportCommand, MF_BYCOMMAND | MF_GRAYED);
  EnableWindow(GetDlgItem(dialog, kRiskExportButton), false);
  const int count = List().ItemCount();
  if (count == 0)
    Box(dialog, "No Record(s) to save", fromMenu ? "! Warning !" : "! Error !");
  else if (!ExportRiskMonitorList(dialog, count))
    Box(dialog, "Record(s) Not saved", "! Error!");
  if (menu) EnableMenuItem(menu, kRiskExportCommand, MF_BYCOMMAND | MF_ENABLED);
  EnableWindow(GetDlgItem(dialog, kRiskExportButton), true);
  SetFocus(RiskMonitorWindow().list);
}

void AutoSizeColumns(Hwnd dialog) {
  const HMenu menu = GetSystemMenu(dialog, false);
  if (menu) EnableMenuItem(menu, kRiskAutoSizeCommand, MF_BYCOMMAND | MF_GRAYED);
  for (int c = 0; c < kRiskColumnCount; ++c) List().SetColumnWidth(c, LVSCW_AUTOSIZE_USEHEADER);
  if (menu) EnableMenuItem(menu, kRiskAutoSizeCommand, MF_BYCOMMAND | MF_ENABLED);
  SetFocus(RiskMonitorWindow().list);
}

// A first click on column 5 sets sortColumn 5 with descending 0 and the up arrow; a second click
// sets descending 1 and the down arrow. Another column starts ascending again. An empty list or
// the branch-group-trader view resets the sorting instead.
void OnColumnClick(Hwnd dialog, int column) {
  RiskViewState& view = RiskView();
  if (List().ItemCount() == 0 || view.level == kLevelBranchGroupTrader) {
    ClearSortArrows();
    view.sortColumn = -1;
    view.descending = 0;
    if (view.level == kLevelBranchGroupTrader) Box(dialog, "Sorting is not applicable in this View", "! Error !");
    return;
  }
  if (column == view.sortColumn) {
    view.descending = view.descending ? 0 : 1;
  } else {
    view.sortColumn = column;
    view.descending = 0;
  }
  // The previous column may still show its arrow, so all are cleared before the clicked one gets
  // its own.
  ClearSortArrows();
  SortList();
  List().SetHeaderImage(column, view.descending ? kDownArrowImage : kUpArrowImage);
}

// The list asks in stages: the answer to the first asks for notices per item, the next for notices
// per cell, and only the cell stage sets colours. Without either answer the cell stage never
// comes. `draw` and `answer` may be the same structure, as in HandleNotify, so read what is needed
// before writing.
LResult PaintRiskMonitorCell(const NmLvCustomDraw& draw, NmLvCustomDraw& answer) {
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
  if (draw.nmcd.dwDrawStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return CDRF_DODEFAULT;
  const RiskDisplayRow* row = DisplayRow(draw.nmcd.lItemlParam);
  if (!row) return CDRF_DODEFAULT;
  const RiskCellColours c = RiskCellColour(*row, draw.iSubItem, int(draw.nmcd.dwItemSpec), RiskView());
  answer.clrText = c.text;
  answer.clrTextBk = c.back;
  return CDRF_NEWFONT;
}

LResult HandleNotify(Hwnd dialog, const NmHdr& header, LParam lParam) {
  if (int(header.idFrom) != kRiskList) return 0;
  switch (header.code) {
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
      const RiskDisplayRow* row = DisplayRow(info->item.lParam);
      if (!row) return 0;
      // The mask says what the control wants. Only column 0 carries a flag image; other cells get
      // kNoImage.
      if (info->item.mask & LVIF_IMAGE) info->item.iImage = info->item.iSubItem == 0 ? RiskFlagImage(*row) : kNoImage;
      if (WantsItemText(info->item)) SetCallbackText(info->item, RiskCellText(*row, info->item.iSubItem, RiskView().level));
      return 0;
    }
    case NM_CUSTOMDRAW: {
      auto* draw = reinterpret_cast<NmLvCustomDraw*>(lParam);
      return PaintRiskMonitorCell(*draw, *draw);
    }
    case LVN_COLUMNCLICK:
      OnColumnClick(dialog, reinterpret_cast<const NmListView*>(lParam)->iSubItem);
      return 0;
    case NM_DBLCLK: NavigateToTraderLimits(); return 0;
    default: return 0;
  }
}

// The window and list handles are stored first because List(), the caption and the enabling code
// all read them from the shared state. A failure to insert the columns ends the setup early,
// leaving combos, hooks and menu entries undone.
void SetUpRiskMonitor(Hwnd dialog) {
  RiskMonitorWindowState& w = RiskMonitorWindow();
  w.window = dialog;
  w.list = GetDlgItem(dialog, kRiskList);
  const ListView list = List();
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
  list.SetExtendedStyle(extended, extended);
  const HImageList images = ImageList_Create(10, 10, ILC_COLOR, 5, 0);
  for (const char* name : kIconNames)
    if (const HIcon icon = LoadIcon(0, name); icon != 0) ImageList_AddIcon(images, icon);
  w.images = images;
  list.SetImageList(images, LVSIL_SMALL);
  if (!list.InsertColumns(kColumns)) return;
  for (int c = 0; c < kRiskColumnCount; ++c) list.SetHeaderImage(c, kNoImage);
  RiskViewState& view = RiskView();
  view.level = kLevelTrader;
  const ComboBox levels(GetDlgItem(dialog, kRiskViewCombo));
  for (std::string_view t : kLevelTexts) levels.AddString(t);
  levels.SetCurSel(kLevelTrader);
  const ComboBox flags(GetDlgItem(dialog, kRiskFlagCombo));
  for (std::string_view t : kFlagChoiceTexts) flags.AddString(t);
  flags.SetCurSel(1);
  const ComboBox risk(GetDlgItem(dialog, kRiskFilterCombo));
  for (std::string_view t : kRiskChoiceTexts) risk.AddString(t);
  const ComboBox loss(GetDlgItem(dialog, kLossFilterCombo));
  for (std::string_view t : kLossChoiceTexts) loss.AddString(t);
  // Loaded after the combos have their texts and before the selections are made, as SetCurSel
  // needs existing entries and the choices come from the loaded state.
  LoadRiskMonitorSettings();
  risk.SetCurSel(view.riskChoice);
  loss.SetCurSel(view.lossChoice);
  CheckDlgButton(dialog, kRiskFlaggedOnTopBox, view.flaggedOnTop ? BST_CHECKED : BST_UNCHECKED);
  // The flags must be in place before EnableFlaggedOnTop counts them.
  LoadRiskMonitorFlags();
  EnableFlaggedOnTop();
  view.sortColumn = -1;
  view.descending = 0;
  const HMenu menu = GetSystemMenu(dialog, false);
  if (!menu) {
    Box(dialog, "GetSystemMenu Failed", "! Message !");
  } else if (!AppendMenu(menu, MF_SEPARATOR, 0, "") || !AppendMenu(menu, MF_STRING, kRiskExportCommand, "&Export") ||
             !AppendMenu(menu, MF_STRING, kRiskAutoSizeCommand, "&Auto-size Columns")) {
    Box(dialog, "AppendMenu Failed", "! Message !");
  }
  if (const HBitmap help = LoadBitmap(0, "FOE_HELP"); help != 0)
    SendDlgItemMessage(dialog, kRiskHelpButton, BM_SETIMAGE, IMAGE_BITMAP, LParam(help));
  SetDlgItemText(dialog, kRiskHints[0], "Monitor Branch/Group/Trader for -");
  SetDlgItemText(dialog, kRiskHints[1], "Details in HELP link ->");
  SetDlgItemText(dialog, kRiskHints[2], "1) Profit / Loss");
  view.captionPhase = 0;
  // This hook and the timer hook look up the handle when called instead of capturing it, so they
  // do nothing once the window state has been cleared.
  view.repaintList = [] {
    if (RiskMonitorWindow().list) InvalidateRect(RiskMonitorWindow().list, nullptr, true);
  };
  RiskFlagsHooks().stopTimer = [] {
    if (RiskMonitorWindow().window) KillTimer(RiskMonitorWindow().window, kRiskRefreshTimer);
  };
  BuildAdminClientPnl();
  // The owner is the monitor's own owner, so the settings window is not destroyed along with the
  // monitor; RiskMonitorDestroyed does that itself.
  CreateCustomSettingsWindow(GetWindow(dialog, GW_OWNER));
  RestoreWindowPosition(kRiskMonitorPositionName, dialog);
}

// The position is saved while the window still exists. CloseRiskMonitorData stops the timer
// through a hook that reads w.window, so the handles are cleared only at the end.
void RiskMonitorDestroyed(Hwnd dialog) {
  RiskMonitorWindowState& w = RiskMonitorWindow();
  SaveWindowPosition(kRiskMonitorPositionName, dialog);
  CloseRiskMonitorData();
  KillTimer(dialog, kRiskRefreshTimer);
  if (w.images) ImageList_Destroy(w.images);
  w.images = 0;
  FreeRiskMonitorDisplay();
  FreeAdminClientPnl();
  RiskView().repaintList = nullptr;
  if (const Hwnd settings = CustomSettingsWindow(); settings != 0 && IsWindow(settings)) DestroyWindow(settings);
  // Handles are cleared only if they still belong to this dialog, so that a newer window's handles
  // are not lost.
  if (w.window == dialog) {
    w.window = 0;
    w.list = 0;
  }
}

// Keeps the list's top-left corner and stretches it to the client area. A client area of 700 by
// 400 gives a list of 699 by 320; a height below 80 gives 0, not a negative size. Before setup
// there is no list handle and nothing is moved.
void OnResize(Hwnd dialog, int width, int height) {
  const Hwnd list = RiskMonitorWindow().list;
  if (!list) return;
  Rect r;
  GetWindowRect(list, &r);
  Point topLeft{r.left, r.top};
  // GetWindowRect answers in screen coordinates, but MoveWindow places a child relative to its
  // parent's client area.
  ScreenToClient(dialog, &topLeft);
  MoveWindow(list, topLeft.x, topLeft.y, std::max(0, width - 1), std::max(0, height - 80), true);
}

}  // namespace

// Has to be called after each change of level or flags, since it compares the flag count of the
// current level only at that moment.
void EnableFlaggedOnTop() {
  const Hwnd w = RiskMonitorWindow().window;
  if (w != 0) EnableWindow(GetDlgItem(w, kRiskFlaggedOnTopBox), FlaggedCountOf(RiskView().level) > 0);
}

// Positions and sizes are in dialog units, not pixels. Without WS_VISIBLE the dialog is created
// hidden and appears through AM_SHOW_TOGGLE. The three hint texts are empty here and filled during
// setup.
const DialogTemplate LIMITMONITOR{
    "LIMITMONITOR",
    "Risk Monitoring Window",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 560, 250},
    DialogFont{"MS Sans Serif", 8},
    std::vector<DialogItem>{
        dlg::GroupBox("Select View", -1, {4, 2, 96, 46}),
        dlg::ComboBox(kRiskViewCombo, {10, 14, 84, 60}),
        dlg::PushButton("&View", kRiskViewButton, {30, 31, 44, 13}),
        dlg::GroupBox("Feature", -1, {104, 2, 168, 46}),
        dlg::LText("% Utlz.", -1, {110, 16, 26, 8}),
        dlg::ComboBox(kRiskFilterCombo, {138, 14, 44, 60}),
        dlg::LText("OR", -1, {186, 16, 12, 8}),
        dlg::LText("% Loss", -1, {200, 16, 24, 8}),
        dlg::ComboBox(kLossFilterCombo, {224, 14, 44, 60}),
        dlg::CheckBox("Flagged On &Top", kRiskFlaggedOnTopBox, {110, 32, 70, 10}),
        dlg::GroupBox("Flag", -1, {276, 2, 110, 46}),
        dlg::ComboBox(kRiskFlagCombo, {282, 14, 62, 60}),
        dlg::PushButton("&Mark", kRiskMarkButton, {348, 13, 34, 13}),
        dlg::PushButton("&Risk Level", kRiskLevelButton, {392, 6, 50, 13}),
        dlg::PushButton("&Export", kRiskExportButton, {392, 23, 50, 13}),
        dlg::PushButton("&Help", kRiskHelpButton, {448, 6, 30, 30}, BS_BITMAP),
        dlg::LText("", kRiskHints[0], {484, 6, 74, 8}),
        dlg::LText("", kRiskHints[1], {484, 16, 74, 8}),
        dlg::LText("", kRiskHints[2], {484, 26, 74, 8}),
        dlg::ListView(kRiskList, {2, 52, 556, 196}, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP)}};

RiskMonitorWindowState& RiskMonitorWindow() { return *RiskWindowStatePointer(); }
// Replaces the whole state object, so references taken from RiskMonitorWindow() before the call
// must not be used after it. An open window is not destroyed.
void ResetRiskMonitorWindow() { RiskWindowStatePointer() = MakeRiskWindowState(); }

// A living window is reused and counts as success. For a new one, WM_INITDIALOG runs inside
// CreateDialog, so the window handle is already in the shared state when this returns 1.
int CreateRiskMonitorWindow(Hwnd mainWindow) {
  if (RiskMonitorWindow().window != 0 && IsWindow(RiskMonitorWindow().window)) return 1;
  const Hwnd window = CreateDialog(LIMITMONITOR, mainWindow, RiskMonitorDlgProc);
  if (window == 0) {
    Box(mainWindow, "Risk Monitoring Dialog Creation Failed", "", MB_OK | MB_ICONSTOP);
    return 0;
  }
  return 1;
}

// Posts a message instead of setting the timer directly, so the timer starts when the window's
// message loop handles it. Without a window the call does nothing.
void StartRiskMonitorTimer() {
  if (const Hwnd w = RiskMonitorWindow().window; w != 0) PostMessage(w, AM_RISK_START_TIMER, 0, 0);
}

// Text and flag image both come by callback.
void InsertRiskMonitorItem(int position) { List().InsertCallbackItem(position, LParam(position), I_IMAGECALLBACK); }

// Takes a display row, not a list position, and finds the item through the map kept by
// NotePositions. Returns 0 without a box when the row is out of range or has no item.
int RedrawRiskMonitorItem(int displayRow) {
  const RiskMonitorWindowState& w = RiskMonitorWindow();
  if (displayRow < 0 || size_t(displayRow) >= w.positionOfDisplayRow.size()) return 0;
  const int position = w.positionOfDisplayRow[size_t(displayRow)];
  if (position < 0) return 0;
  if (!List().RedrawItems(position, position)) {
    Box(w.window, "Failed to Update Record", "! RM Error !", MB_OK | MB_ICONSTOP);
    return 0;
  }
  return 1;
}

void ClearSortArrows() {
  for (int c = 0; c < kRiskColumnCount; ++c) List().SetHeaderImage(c, kNoImage);
}

// Rebuilds the list from nothing. The items go first, so none refers to a row that is being freed,
// and the count is 0 before the allocation, so a failed one leaves an empty list with a matching
// count.
void RefreshRiskMonitorList() {
  RiskMonitorWindowState& w = RiskMonitorWindow();
  if (!w.list) return;
  List().DeleteAllItems();
  FreeRiskMonitorDisplay();
  RiskViewState& view = RiskView();
  view.displayCount = 0;
  {
    // The lock is held only for the allocation and released before the rows are cleared and
    // filled.
    RiskTablesLock lock;
    if (!AllocateRiskMonitorDisplay(view.level)) return;
  }
  ClearRiskMonitorDisplay();
  view.displayCount = FillRiskDisplayRows(view);
  for (int i = 0; i < view.displayCount; ++i) InsertRiskMonitorItem(i);
  SortList();
}

// Refills the allocated rows without deleting the items that remain, unlike
// RefreshRiskMonitorList. Does nothing until a refresh has allocated the display.
void UpdateRiskMonitorList() {
  RiskMonitorWindowState& w = RiskMonitorWindow();
  if (!w.list || !RiskMonitor().displayAllocated) return;
  const ListView list = List();
  const int before = list.ItemCount();
  RiskViewState& view = RiskView();
  view.displayCount = FillRiskDisplayRows(view);
  // The existing items cover rows 0 to before - 1 in some sorted order. Going from 5 rows to 7
  // therefore adds items for rows 5 and 6.
  for (int i = before; i < view.displayCount; ++i) list.InsertCallbackItem(list.ItemCount(), LParam(i), I_IMAGECALLBACK);
  // Going from 5 rows to 3 removes the items holding rows 3 and 4, wherever sorting has put them.
  // Counting down keeps a deletion from shifting items not yet visited.
  for (int i = list.ItemCount() - 1; i >= 0; --i)
    if (list.ItemData(i) >= LParam(view.displayCount)) list.DeleteItem(i);
  SortList();
  InvalidateRect(w.list, nullptr, true);
}

// A sorted list position differs from its display row, so each selected item is translated through
// its item data.
void MarkRiskMonitorRows(int32_t flag) {
  const ListView list = List();
  for (int item : list.SelectedItems()) MarkRiskDisplayRow(int32_t(list.ItemData(item)), flag, RiskView().level);
}

// Returns 1 only after a successful write; an empty path means no file was chosen. Rows are
// collected by list position, so the file follows the order on screen, sorting included.
int ExportRiskMonitorList(Hwnd owner, int itemCount) {
  RiskMonitorWindowState& w = RiskMonitorWindow();
  const std::string path = w.services.chooseExportFile(owner);
  if (path.empty()) return 0;
  std::vector<const RiskDisplayRow*> rows;
  const ListView list = List();
  for (int i = 0; i < itemCount && i < list.ItemCount(); ++i) {
    const LParam data = list.ItemData(i);
    if (data == -1) continue;
    rows.push_back(DisplayRow(data));
  }
  if (!WriteFileAtomically(path, RiskExportText(rows, RiskView().level))) {
    Box(owner, "Cannot Open File - " + path, "! RM Error !");
    return 0;
  }
  Box(owner, "Record(s) saved in File:\n" + path, "! RM Success !", MB_OK | MB_ICONEXCLAMATION);
  return 1;
}

// Selects the chosen trader in the trader limits window. Each precondition has its own message and
// returns 0: a view with single traders, exactly one selected row, and a details window that is
// open and visible.
int NavigateToTraderLimits() {
  RiskMonitorWindowState& w = RiskMonitorWindow();
  const Hwnd owner = w.window;
  const RiskViewState& view = RiskView();
  if (view.level == kLevelBranch || view.level == kLevelBranchGroup) {
    Box(owner, "Screen Navigation Facility Available\nOnly for BRANCH-GROUP-TRADER and TRADER View", "! Warning !");
    return 0;
  }
  const ListView list = List();
  if (list.ItemCount() == 0) {
    Box(owner, "No Trader(s) Present", "! Error !");
    return 0;
  }
  const std::vector<int> selected = list.SelectedItems();
  if (selected.empty()) {
    Box(owner, "No Trader Selected", "! Error !");
    return 0;
  }
  if (selected.size() > 1) {
    Box(owner, "Only 1 Trader allowed at a time for navigation to Trader Limits Details window", "! Error !");
    return 0;
  }
  const TraderLimitsDetailsView& d = w.details;
  const Hwnd details = d.window();
  if (details == 0) {
    Box(owner, "Please open 'Trader Limits Details' Window for navigation", "! Error !");
    return 0;
  }
  if (!IsWindowVisible(details)) {
    Box(owner, "Open 'Trader Limits Details' Window for navigation", "! Error !");
    return 0;
  }
  // Without the tab hook the tab counts as 0, the one navigation works on. Tab 1 gets a message,
  // and any other tab returns 1 without selecting anything.
  const int tab = d.currentTab.Available() ? d.currentTab() : 0;
  if (tab == 1) {
    Box(owner, "Select 'TRADER LIMITS' tab of 'Trader Limit Details' Window for navigation", "! Error !");
    return 0;
  }
  if (tab != 0) return 1;
  const LParam data = list.ItemData(selected.front());
  const RiskDisplayRow* row = data == -1 ? nullptr : DisplayRow(data);
  if (!row) {
    Box(owner, "Could not find 'Trader Limit' structure", "! Error !");
    return 0;
  }
  // Without a search copy, the details list follows the table, so the row's table index is the
  // position. With one, the trader is looked up by number in the search entries, and the list item
  // at that index must name the same trader; otherwise the position stays -1.
  int position = -1;
  if (!d.showsSearchCopy()) {
    if (d.tableExists()) position = row->traderRow;
  } else {
    for (int32_t i = 0; i < d.searchCount(); ++i)
      if (d.searchTraderId(i) == row->traderId) {
        position = d.listItemSearchTraderId.Available() && d.listItemSearchTraderId(i) == row->traderId ? i : -1;
        break;
      }
  }
  const ListView target(d.list());
  // Catches both a trader that was not found (-1) and an index beyond the items the details list
  // holds at present.
  if (position < 0 || position >= target.ItemCount()) {
    Box(owner, "Selected TRADER not present in 'Trader Limits Details' window View", "! Warning !");
    return 0;
  }
  SetFocus(target.Handle());
  // Index -1 addresses all items, so any earlier selection is dropped before the single row is
  // selected.
  target.Select(-1, false);
  target.Select(position, true);
  target.SetFocusedItem(position);
  SendMessage(target.Handle(), WM_KEYUP, 0, 0);
  return 1;
}

intptr_t RiskMonitorDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: SetUpRiskMonitor(dialog); return 1;
    case WM_NOTIFY:
      if (lParam) {
        // A dialog procedure's return value only says whether the message was handled; the answer
        // to the notification, such as the custom draw stages, has to go through DWLP_MSGRESULT.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, HandleNotify(dialog, *reinterpret_cast<const NmHdr*>(lParam), lParam));
        return 1;
      }
      return 0;
    case WM_TIMER:
      if (wParam == kRiskRefreshTimer) OnTimer();
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kRiskViewButton: OnView(dialog); return 1;
        // The two filters exclude each other: a choice above 0 in one sets the other to 0.
        // SetCurSel sends no CBN_SELCHANGE, so the two cases do not trigger each other.
        case kRiskFilterCombo:
          if (HIWORD(wParam) == CBN_SELCHANGE && ComboBox(GetDlgItem(dialog, kRiskFilterCombo)).CurSel() > 0)
            ComboBox(GetDlgItem(dialog, kLossFilterCombo)).SetCurSel(0);
          return 1;
        case kLossFilterCombo:
          if (HIWORD(wParam) == CBN_SELCHANGE && ComboBox(GetDlgItem(dialog, kLossFilterCombo)).CurSel() > 0)
            ComboBox(GetDlgItem(dialog, kRiskFilterCombo)).SetCurSel(0);
          return 1;
        case kRiskMarkButton: OnMark(dialog); return 1;
        case kRiskFlaggedOnTopBox:
          RiskView().flaggedOnTop = IsDlgButtonChecked(dialog, kRiskFlaggedOnTopBox) == BST_CHECKED ? 1 : 0;
          return 1;
        case kRiskLevelButton:
          if (const Hwnd settings = CustomSettingsWindow(); settings != 0) {
            if (IsWindowVisible(settings))
              BringWindowToTop(settings);
            else
              SendMessage(settings, ipc::AM_SHOW_TOGGLE, 0, 0);
          }
          return 1;
        case kRiskExportButton: OnExport(dialog, false); return 1;
        case kRiskHelpButton: {
          const std::string file = RiskMonitorWindow().services.installFolder() + "/KDP32.HLP";
          Box(dialog, "Help \"" + file + "\", context 4, cannot be shown on this system.", "Help");
          return 1;
        }
        case IDOK: NavigateToTraderLimits(); return 1;
        case IDCANCEL:
          KillTimer(dialog, kRiskRefreshTimer);
          // ShowOrHide toggles, so without this test a cancel on a hidden dialog would show it.
          if (IsWindowVisible(dialog)) {
            FocusVisibleWindowBelow(dialog);
            ShowOrHide(dialog);
          }
          return 1;
        default: return 0;
      }
    case WM_SYSCOMMAND:
      if (wParam == kRiskExportCommand) {
        OnExport(dialog, true);
        return 1;
      }
      if (wParam == kRiskAutoSizeCommand) {
        AutoSizeColumns(dialog);
        return 1;
      }
      // Other system commands return 0 and so keep their default handling, such as moving and
      // sizing.
      return 0;
    case WM_SIZE: OnResize(dialog, LOWORD(lParam), HIWORD(lParam)); return 0;
    case AM_RISK_START_TIMER: SetTimer(dialog, kRiskRefreshTimer, kRiskRefreshMs, nullptr); return 1;
    // Closing goes through the same toggle and does not destroy the dialog, so rows, filters and
    // sorting are still there when it is shown again.
    case WM_CLOSE:
    case ipc::AM_SHOW_TOGGLE:
      ShowOrHide(dialog);
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, 1);
      return 1;
    case WM_DESTROY: RiskMonitorDestroyed(dialog); return 0;
    default: return 0;
  }
}

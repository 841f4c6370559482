/*
 * Runs the trades dialog from creation to destruction: its procedure offers each message except
 * WM_INITDIALOG to the rectification code first, then handles what is left. List rows hold just a
 * trade's index in the book, so cell texts and colours are looked up when the control asks for
 * them, and sorting reorders rows without touching the book. One shared state object holds the
 * window handles, the sort flags and the hooks to the outside. Initialise must fill in the handles
 * before the row functions do anything; without a list they return at once. The compact and
 * expanded layouts are told apart by whether the expand button is visible.
 */
#include "workstation/trades/window/trades_window.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/trade_confirm.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/trades/book/net_positions.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/intake/trade_intake.h"
#include "workstation/trades/pipeline/trade_booking.h"
#include "workstation/trades/pipeline/trade_painting.h"
#include "workstation/admin/rectification_reply.h"
#include "workstation/trades/files/trade_files.h"
#include "workstation/trades/files/trade_slips.h"
#include "workstation/trades/saves/trade_saves.h"
#include "workstation/trades/rectification/trades_rectification.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// Command ids of the items added to the system menu; they come back as the wParam of
// WM_SYSCOMMAND, not through WM_COMMAND.
constexpr uint32_t kSaveNormal = 1205, kSaveOddLot = 1206, kSaveDerivative = 2961, kSaveCurrency = 9408;
// Heights of the whole window in pixels, frame included. They lie on either side of the 300 that
// Resize uses for its first choice of layout.
constexpr int kCompactHeight = 270, kExpandedHeight = 462;

// The panel's controls, shown in the expanded layout only.
constexpr int kPanelControls[] = {1751, 1752, 1753, 1754, 1755, 1824, 8002, 9350, 9351, 9352, 9353, 9355, 9356};

// Binds the hooks to the real functions, so a fresh state works at once and a test can replace
// single hooks afterwards.
std::unique_ptr<TradesWindowState> MakeState() {
  auto s = std::make_unique<TradesWindowState>();
  s->showBox = [](Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return MessageBox(owner, text, caption, type);
  };
  s->checkToolbarButton = CheckToolbarButton;
  s->enableToolbarButton = EnableToolbarButton;
  s->beep = [] { MessageBeep(0); };
  return s;
}

// Built at first use, which keeps it clear of the initialisation order of other globals. The
// pointer itself is returned so that ResetTradesWindow can swap the whole object.
std::unique_ptr<TradesWindowState>& StatePointer() {
  static std::unique_ptr<TradesWindowState> state = MakeState();
  return state;
}

// Wraps the handle held at the moment of the call. Callers that may run without a window check the
// handle first.
ListView List() { return ListView(TradesWindow().list); }

// The row data is the index in the trade book, not the row number, so it still names the same
// trade after a sort. Callers test the result for null.
const TradeRecord* TradeOfRow(LParam data) { return TradeAt(int32_t(data)); }

// Goes from the trade's scrip id text to an index in the scrip master, then to the record. The
// cell and name texts accept null for an unknown scrip.
const ScripMasterRecord* ScripOfTrade(const TradeRecord& t) { return ScripAt(FindScripById(TradeText(t.ScripId))); }

// The count is clamped before the cast: a count of -1 would otherwise show as 4294967295.
void ShowCount() {
  TradesWindowState& s = TradesWindow();
  if (s.window) SetDlgItemInt(s.window, kTradesCount, uint32_t(std::max(Trades().shownTradeCount, 0)), false);
}

void ShowPanel(Hwnd dialog, bool shown) {
  for (int id : kPanelControls) ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE);
}

// A control's rectangle in the dialog's client coordinates, the ones MoveWindow expects for a
// child. Just the corner is converted; the width and height are carried over from the screen
// rectangle.
Rect ControlRect(Hwnd dialog, int id) {
  Rect r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  Point topLeft{r.left, r.top};
  ScreenToClient(dialog, &topLeft);
  return Rect{topLeft.x, topLeft.y, topLeft.x + (r.right - r.left), topLeft.y + (r.bottom - r.top)};
}

void MoveControl(Hwnd dialog, int id, int x, int y, int w, int h) { MoveWindow(GetDlgItem(dialog, id), x, y, w, h, true); }

// The state owns one brush: the old one is deleted before its handle is overwritten, or each
// colour change would leak a GDI object. Destroyed frees the last one.
void CreateBackgroundBrush() {
  TradesWindowState& s = TradesWindow();
  if (s.background) DeleteObject(s.background);
  s.background = CreateSolidBrush(TradesColoursOf(s.profiles).background);
}

void SetUpSystemMenu(Hwnd dialog) {
  TradesWindowState& s = TradesWindow();
  TrimSystemMenu(dialog);
  // With false this returns the window's own copy of the system menu, which may be changed without
  // affecting other windows.
  const HMenu menu = GetSystemMenu(dialog, false);
  if (!menu) {
    s.showBox(dialog, "GetSystemMenu Failed", "MES", MB_OK);
    return;
  }
  const std::pair<uint32_t, const char*> items[] = {{kSaveNormal, "Save &Normal Trades"},
                                                    {kSaveOddLot, "Save &Oddlot Trades"},
                                                    {kSaveDerivative, "Save &Derivative Trades"},
                                                    {kSaveCurrency, "Save &Currency Trades"}};
  bool appended = AppendMenu(menu, MF_SEPARATOR, 0, "");
  // AppendMenu stands before the && so that it still runs after an earlier failure: all four items
  // are tried, and one box reports any failure.
  for (const auto& [id, text] : items) appended = AppendMenu(menu, MF_STRING, id, text) && appended;
  if (!appended) s.showBox(dialog, "AppendMenu Failed", "MES", MB_OK);
}

// Steps of the initialisation; false where it stops early (the window still exists).
bool Initialise(Hwnd dialog) {
  TradesWindowState& s = TradesWindow();
  s.window = dialog;
  // Makes the next Resize choose the layout by the window's height alone, not by the expand
  // button.
  s.sized = false;
  TradeIntake().downloadedRectifications = 0;
  SendDlgItemMessage(dialog, kTradesNewClientField, EM_LIMITTEXT, 11, 0);
  SendDlgItemMessage(dialog, kTradesClientField, EM_LIMITTEXT, 11, 0);
  s.list = GetDlgItem(dialog, kTradesList);
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT;
  List().SetExtendedStyle(extended, extended);
  CreateBackgroundBrush();
  SetUpSystemMenu(dialog);
  // The strings are temporaries that live until the call ends; that is enough, because the combo
  // box stores its own copy of the text.
  for (int16_t code : {int16_t(30), int16_t(90), int16_t(20), int16_t(40)})
    SendDlgItemMessage(dialog, kTradesClientTypeCombo, CB_ADDSTRING, 0,
                       reinterpret_cast<LParam>(std::string(GetClientTypeName(code)).c_str()));
  SendDlgItemMessage(dialog, kTradesClientTypeCombo, CB_SETCURSEL, 0, 0);
  OpenSlipPrinter();  // none: no slips, the initialisation goes on
  SubclassTradesList(s.list);
  OpenTradesRectification();
  Rect list{};
  GetClientRect(s.list, &list);
  const Rect at = ControlRect(dialog, kTradesList);
  // Created without WS_VISIBLE, 8 pixels below the list's client height and as wide as its client
  // area. It stays hidden until a right click on the list fills it with a trade's rectification
  // message.
  s.failurePopup = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_BORDER, at.left + 6, at.top + list.bottom + 8,
                                  list.right - list.left, 24, dialog, 0, 0, nullptr);
  ShowWindow(GetDlgItem(dialog, kTradesSelectedCount), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, kTradesSelectedLabel), SW_HIDE);
  RestoreWindowPosition(kTradesPositionName, dialog);
  for (int c = 0; c < kTradesListColumnCount; ++c) {
    const TradesListColumn& column = kTradesListColumns[size_t(c)];
    // A column that cannot be inserted ends the initialisation here, before the button images are
    // set and the rows are filled.
    if (List().InsertColumn(c, column.header, column.width, column.right ? LVCFMT_RIGHT : LVCFMT_LEFT) < 0) return false;
  }
  const std::pair<int, const char*> bitmaps[] = {{kTradesExpand, "DOWNWARD1"}, {kTradesCollapse, "UPWARD"}};
  for (const auto& [id, name] : bitmaps) {
    const Hwnd button = GetDlgItem(dialog, id);
    // BS_BITMAP is added to the style already there, so the flags from the template, such as
    // visibility, are kept; the image then replaces the button's caption.
    SetWindowLongPtr(button, GWL_STYLE, LongPtr(GetWindowStyle(button) | BS_BITMAP));
    SendMessage(button, BM_SETIMAGE, IMAGE_BITMAP, LParam(LoadBitmap(0, name)));
  }
  // Comes last because it needs the list handle and the columns. It picks up trades booked before
  // the window existed and sorts them by the starting sort.
  RefillTradeRows();
  return true;
}

// WM_CLOSE also ends here, so closing a visible window hides it and keeps its rows and state. The
// toolbar button's check mark follows the visibility.
void ToggleShown(Hwnd dialog) {
  TradesWindowState& s = TradesWindow();
  if (IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_HIDE);
    s.checkToolbarButton(kTradesToolbarButton, false);
  } else {
    ShowWindow(dialog, SW_SHOW);
    BringWindowToTop(dialog);
    SetFocus(dialog);
    s.checkToolbarButton(kTradesToolbarButton, true);
  }
  s.enableToolbarButton(kTradesToolbarButton, true);
}

void Escape(Hwnd dialog) {
  // Needed because WM_CLOSE is a toggle here: sent to a hidden window it would show it.
  if (!IsWindowVisible(dialog)) return;
  // The focus is handed on before WM_CLOSE hides this window.
  FocusVisibleWindowBelow(dialog);
  SendMessage(dialog, WM_CLOSE, 0, 0);
}

void SetWindowHeight(Hwnd dialog, int height) {
  Rect r{};
  GetWindowRect(dialog, &r);
  Point topLeft{r.left, r.top};
  if (const Hwnd owner = GetParent(dialog)) ScreenToClient(owner, &topLeft);
  MoveWindow(dialog, topLeft.x, topLeft.y, r.right - r.left, height, true);
}

// The size rule: a compact window follows the size at the bottom row; an expanded one keeps a 200-high list.
void Resize(Hwnd dialog, int w, int h) {
  TradesWindowState& s = TradesWindow();
  Rect r{};
  GetWindowRect(dialog, &r);
  const int windowHeight = r.bottom - r.top, windowWidth = r.right - r.left;
  // Before the first sizing the height decides: below 300 is compact. Afterwards the limit is 1500
  // and the expand button decides, so a compact window dragged to 600 stays compact.
  const int threshold = s.sized ? 1500 : 300;
  // Reads the button's own style bit; IsWindowVisible would also answer false whenever the dialog
  // itself is hidden.
  const bool expandVisible = (GetWindowStyle(GetDlgItem(dialog, kTradesExpand)) & WS_VISIBLE) != 0;
  const Rect list = ControlRect(dialog, kTradesList);
  if (windowHeight < threshold && (!s.sized || expandVisible)) {
    // In a smaller window the controls stay where they are, which keeps the computed sizes from
    // shrinking towards zero. With a client height of 240 the list gets 210 and the bottom row
    // starts at 212.
    if (windowHeight >= 111 && windowWidth >= 271) {
      MoveWindow(s.list, list.left, list.top, w, h - 30, true);
      MoveControl(dialog, kTradesCountLabel, ControlRect(dialog, kTradesCountLabel).left, h - 28, 130, 22);
      MoveControl(dialog, kTradesCount, ControlRect(dialog, kTradesCount).left, h - 28, 70, 22);
      MoveControl(dialog, kTradesExpand, w - 24, h - 28, 18, 24);
    }
  } else {
    MoveWindow(s.list, list.left, list.top, w, 200, true);
  }
  // The same choice as in the branch above, so the controls shown match the list size just set.
  // Keep the two tests in step when changing a limit.
  const bool compact = !s.sized ? windowHeight < 300 : (windowHeight < 1500 && expandVisible);
  if (compact) {
    ShowPanel(dialog, false);
    ShowWindow(GetDlgItem(dialog, kTradesNewClientField), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kTradesCollapse), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kTradesExpand), SW_SHOW);
  } else {
    MoveWindow(s.list, list.left, list.top, w, 200, true);
    ShowPanel(dialog, true);
    ShowWindow(GetDlgItem(dialog, kTradesCount), SW_SHOW);
    ShowWindow(GetDlgItem(dialog, kTradesCollapse), SW_SHOW);
    ShowWindow(GetDlgItem(dialog, kTradesExpand), SW_HIDE);
  }
  // Set at the end because both tests above must see the old value on the first pass.
  s.sized = true;
}

// The control asks in stages: each of the first two answers requests the next finer stage, and the
// colours can be set per cell only when the subitem stage is reached.
LResult DrawRow(NmLvCustomDraw& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const TradeRecord* t = TradeOfRow(draw.nmcd.lItemlParam);
      if (!t) return CDRF_DODEFAULT;
      // The colours are read again for each cell, so after a profile change a repaint of the list
      // is enough.
      const TradeCellColours colours = TradeRowColours(*t, TradesColoursOf(TradesWindow().profiles));
      draw.clrTextBk = colours.background;
      if (colours.text) draw.clrText = *colours.text;
      // Tells the control to use the colours just written into the structure.
      return CDRF_NEWFONT;
    }
    default: return CDRF_DODEFAULT;
  }
}

// Returns the notification's result; the dialog procedure passes it on through DWLP_MSGRESULT.
LResult HandleNotify(const NmHdr& header, LParam lParam) {
  if (int(header.idFrom) != kTradesList) return 0;
  switch (header.code) {
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
      if (!WantsItemText(info->item)) return 0;
      const TradeRecord* t = TradeOfRow(info->item.lParam);
      // A row whose index finds no trade gets an empty text instead of reading a missing record.
      const std::string text = t ? TradeCellText(*t, ScripOfTrade(*t), info->item.iSubItem) : std::string();
      SetCallbackText(info->item, text);
      return 0;
    }
    case NM_CUSTOMDRAW: return DrawRow(*reinterpret_cast<NmLvCustomDraw*>(lParam));
    case LVN_COLUMNCLICK: ClickTradesHeader(reinterpret_cast<const NmListView*>(lParam)->iSubItem); return 0;
    case NM_CLICK:
      ShowTradeSelectionDetails(true);
      UpdateRectifyClientIdField(TradesWindow().window);
      return 0;
    default: return 0;
  }
}

// The log-off's and the destruction's write of the trade files: a failure
// keeps the files open with the trades owed, and the trader reads why in the
// status line and in a box that offers to write again (the workstation is
// closing, so the status line alone would go unseen).
void WriteTradeFilesSaying(Hwnd dialog) {
  bool failed = false;
  // Zero means written. Each Retry runs the write again; any other answer leaves the loop with the
  // failure text still in the status line. Without a box hook the answer counts as Cancel, so the
  // loop cannot spin.
  while (WriteAndCloseTradeFiles() != 0) {
    failed = true;
    if (dialog) SetDlgItemText(dialog, kTradesStatusLine, kTradeFilesWriteFailedText);
    const TradesWindowState& s = TradesWindow();
    const int answer = s.showBox ? s.showBox(GetParent(dialog), kTradeFilesWriteFailedText, kTradeFilesCaption,
                                             MB_RETRYCANCEL | MB_ICONEXCLAMATION)
                                 : IDCANCEL;
    if (answer != IDRETRY) return;
  }
  // Clears the message only if an earlier attempt in this call put it there.
  if (failed && dialog) SetDlgItemText(dialog, kTradesStatusLine, "");
}

// The log-on reply's user type (5, 10 and 15 write no trade files at log-off; 5 none at the end).
int UserType() { return HostLink().userCategory; }

void LoggedOff(Hwnd dialog) {
  StopSlipTimer();
  // SetCursor returns the cursor it replaces, which is put back at the end.
  const HCursor arrow = SetCursor(LoadCursor(0, IDC_WAIT));
  const int type = UserType();
  // The files are written only when the hook exists and reports a log-on. The net positions below
  // are reset in either case.
  if (type != 5 && type != 10 && type != 15 && Trades().services.loggedOn && Trades().services.loggedOn())
    WriteTradeFilesSaying(dialog);
  ResetNetPositionEntries();
  SetCursor(arrow);
}

void Destroyed(Hwnd dialog) {
  TradesWindowState& s = TradesWindow();
  StopSlipTimer();
  // Unlike the log-off, this also writes for types 10 and 15 and does not ask whether anyone is
  // logged on.
  if (UserType() != 5) WriteTradeFilesSaying(dialog);
  if (s.background) DeleteObject(s.background);
  s.background = 0;
  CloseSlipPrinter();
  // The window still exists during WM_DESTROY, so its position can still be read.
  SaveWindowPosition(kTradesPositionName, dialog);
  // The handles are cleared only if they belong to this dialog; if the state already points to
  // another window, that one keeps working. A zero list handle makes the row functions return
  // early.
  if (s.window == dialog) {
    CloseTradesRectification();
    s.window = 0;
    s.list = 0;
    s.failurePopup = 0;
  }
}

// What a sort by key reads: the column and the texts ranked over the book.
struct TradesSortContext {
  int column;
  TradesListRanks ranks;
};

// The row data serves both as the book index and as the place in the ranks. This holds because
// ResortTradesList ranks the trades in book order; a filtered or reordered array there would give
// rows the wrong keys.
LvSortKey RowKey(LParam data, LParam context) {
  const auto& c = *reinterpret_cast<const TradesSortContext*>(context);
  const TradeRecord* t = TradeOfRow(data);
  return t ? TradesListSortKey(*t, c.ranks, size_t(data), c.column) : LvSortKey{};
}

// The list's procedure from before the subclassing, to which TradesListSubclassProc passes the
// messages on. It lies outside the window state, so ResetTradesWindow does not clear it.
WndProc g_listProc = nullptr;

}  // namespace

// The template has no WS_VISIBLE, so the window starts hidden. The expand and collapse buttons
// share one place, and the code shows one while hiding the other. Positions here are dialog units,
// while the code that moves controls works in pixels.
const DialogTemplate TradesInfo{
    "TRADESINFO",
    "Saudas",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 420, 160},
    DialogFont{"System", 10},
    std::vector<DialogItem>{
        dlg::ListView(kTradesList, {2, 2, 414, 128}, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
        dlg::LText("Total Trade Count : ", kTradesCountLabel, {4, 134, 70, 12}),
        dlg::EditText(kTradesCount, {76, 133, 40, 12}, ES_READONLY),
        dlg::PushButton("&Modify", kTradesExpand, {400, 132, 14, 14}),
        dlg::Hidden(dlg::PushButton("&M", kTradesCollapse, {400, 132, 14, 14})),
        dlg::Hidden(dlg::GroupBox("Trade Information", 9356, {2, 150, 414, 60})),
        dlg::Hidden(dlg::GroupBox("Select Trades by ScripId and/or Client Id", 9355, {6, 158, 260, 48})),
        dlg::Hidden(dlg::LText("Scrip ID", 9352, {10, 168, 40, 10})),
        dlg::Hidden(dlg::EditText(kTradesScripField, {52, 167, 80, 12}, ES_UPPERCASE)),
        dlg::Hidden(dlg::LText("Order ID", 9351, {10, 182, 40, 10})),
        dlg::Hidden(dlg::EditText(kTradesOrderIdField, {52, 181, 80, 12})),
        dlg::Hidden(dlg::LText("Client ID", 9353, {136, 168, 40, 10})),
        dlg::Hidden(dlg::EditText(kTradesClientField, {176, 167, 80, 12}, ES_UPPERCASE)),
        dlg::Hidden(dlg::PushButton("S&elect", 1752, {136, 181, 56, 14})),
        dlg::Hidden(dlg::PushButton("&DeSelect All", 1755, {196, 181, 60, 14})),
        dlg::Hidden(dlg::LText("Associated Trades with Ord ID :", 9350, {270, 168, 110, 10})),
        dlg::Hidden(dlg::EditText(kTradesAssociatedCount, {380, 167, 32, 12}, ES_READONLY)),
        dlg::Hidden(dlg::LText("Selected Trades Count :", kTradesSelectedLabel, {270, 182, 110, 10})),
        dlg::Hidden(dlg::EditText(kTradesSelectedCount, {380, 181, 32, 12}, ES_READONLY)),
        dlg::Hidden(dlg::EditText(kTradesStatusLine, {6, 196, 406, 12}, ES_READONLY)),
        dlg::Hidden(dlg::Disabled(dlg::GroupBox("NEW", 9349, {2, 212, 200, 40}))),
        dlg::Hidden(dlg::Disabled(dlg::GroupBox("NEW", 9347, {206, 212, 210, 40}))),
        dlg::Hidden(dlg::Disabled(dlg::LText("Short/Client ID", 9348, {6, 222, 60, 10}))),
        dlg::Hidden(dlg::Disabled(dlg::EditText(kTradesNewClientField, {68, 221, 80, 12}, ES_UPPERCASE))),
        dlg::Hidden(dlg::Disabled(dlg::PushButton("&Rectify", 1749, {150, 220, 48, 14}))),
        dlg::Hidden(dlg::Disabled(dlg::LText("Client Type", 9346, {210, 222, 44, 10}))),
        dlg::Hidden(dlg::Disabled(dlg::ComboBox(kTradesClientTypeCombo, {256, 221, 70, 60}))),
        dlg::Hidden(dlg::Disabled(dlg::PushButton("Cl&ient Type Rectify", 401, {328, 220, 84, 14}))),
        dlg::Hidden(dlg::Disabled(dlg::PushButton("&Batch Upload", 8032, {328, 236, 84, 14})))}};

TradesWindowState& TradesWindow() { return *StatePointer(); }
// Destroys the old state object, so a reference taken from TradesWindow() earlier must not be used
// after this call.
void ResetTradesWindow() { StatePointer() = MakeState(); }

Hwnd CreateTradesInfoWindow(Hwnd mainWindow) {
  // The book starts empty with its allocation; trades booked before the window are listed at its initialisation.
  return CreateDialog(TradesInfo, mainWindow, TradesInfoDlgProc);
}

// The new row goes to the top whatever the sort is and stays there until the next sort. Without a
// list nothing is counted either; RefillTradeRows catches up when the window is initialised.
void InsertTradeRow(int32_t tradeIndex) {
  if (!TradesWindow().list) return;
  List().InsertCallbackItem(0, LParam(tradeIndex));
  // Index 41 raises the count to at least 42; inserting a lower index never reduces it.
  Trades().shownTradeCount = std::max(Trades().shownTradeCount, tradeIndex + 1);
  ShowCount();
}

void RefillTradeRows() {
  if (!TradesWindow().list) return;
  const ListView list = List();
  list.DeleteAllItems();
  const int32_t count = TradeCount();
  // Each insertion at row 0 pushes the earlier ones down, so trades 0, 1, 2 end up as 2, 1, 0.
  // That order remains if no sort column is set.
  for (int32_t i = 0; i < count; ++i) list.InsertCallbackItem(0, LParam(i));
  Trades().shownTradeCount = count;
  ShowCount();
  ResortTradesList();
}

void RepaintTradeRow(int32_t tradeIndex) {
  if (!TradesWindow().list) return;
  // The row is searched by its data because sorting separates row numbers from book indexes.
  // Redrawing is enough to renew the texts, as the control asks for them again.
  const int row = List().FindItemByData(LParam(tradeIndex));
  if (row >= 0) List().RedrawItems(row, row);
}

void ResortTradesList() {
  TradesWindowState& s = TradesWindow();
  const int column = s.sort.Column();
  if (column < 0 || !s.list) return;
  // Filled in book order, so that place i is trade i, as RowKey requires. A negative count gives
  // an empty array.
  std::vector<const TradeRecord*> trades(size_t(std::max(TradeCount(), 0)));
  for (size_t i = 0; i < trades.size(); ++i) trades[i] = TradeAt(int32_t(i));
  // The texts are ranked once up front, so the sort works on ready keys and need not compare
  // strings for each pair. The context is a local passed by address and must outlive the sort
  // call.
  const TradesSortContext context{column, RankTradesListTexts(trades, column)};
  List().SortItemsByKey(RowKey, reinterpret_cast<LParam>(&context), s.sort.descending[size_t(column)]);
}

void ClickTradesHeader(int column) {
  TradesWindowState& s = TradesWindow();
  // With an empty book the click leaves the sort flags unchanged.
  if (TradeCount() == 0) {
    s.beep();
    if (s.window) SetDlgItemText(s.window, kTradesStatusLine, "No records present!");
    return;
  }
  const HCursor arrow = SetCursor(LoadCursor(0, IDC_WAIT));
  s.sort.Click(column);
  ResortTradesList();
  SetCursor(arrow);
}

void ShowTradeSelectionDetails(bool click) {
  TradesWindowState& s = TradesWindow();
  if (!s.window || !s.list) return;
  const ListView list = List();
  if (click) SetDlgItemInt(s.window, kTradesSelectedCount, uint32_t(list.SelectedCount()), false);
  const int focused = list.FocusedItem();
  // The focused row may be unselected. Searching for a selected row from just before it must
  // return the row itself: with focus on 4 the search starts after 3, and a result of 6 means that
  // 4 is not selected.
  if (list.SelectedCount() == 0 || focused < 0 || list.NextItem(focused - 1, LVNI_SELECTED) != focused) {
    // Just the order id and its count are cleared; the scrip and client fields keep their text.
    SetDlgItemText(s.window, kTradesOrderIdField, "");
    SetDlgItemText(s.window, kTradesAssociatedCount, "");
    return;
  }
  const TradeRecord* t = TradeOfRow(list.ItemData(focused));
  if (!t) return;
  const std::string orderText = TradeOrderIdText(*t);
  SetDlgItemText(s.window, kTradesOrderIdField, orderText);
  SetDlgItemText(s.window, kTradesScripField, TradeScripText(*t, ScripOfTrade(*t)));
  SetDlgItemText(s.window, kTradesClientField, TradeText(t->ClientId));
  // Counts the rows with the same order id and kind, the focused one included, so the result is at
  // least 1. It formats the id of every row, so the cost grows with the list.
  uint32_t associated = 0;
  for (int row = 0; row < list.ItemCount(); ++row)
    if (const TradeRecord* other = TradeOfRow(list.ItemData(row)); other && TradeOrderIdText(*other) == orderText) ++associated;
  SetDlgItemInt(s.window, kTradesAssociatedCount, associated, false);
}

void ExpandTradesWindow() {
  TradesWindowState& s = TradesWindow();
  const Hwnd dialog = s.window;
  if (!dialog) return;
  // Must come before the height change: MoveWindow sends WM_SIZE, and Resize would take a still
  // visible expand button as the compact layout.
  ShowWindow(GetDlgItem(dialog, kTradesExpand), SW_HIDE);
  SetWindowHeight(dialog, kExpandedHeight);
  const Rect list = ControlRect(dialog, kTradesList);
  // Puts the count row 10 pixels below the list, which Resize holds at 200 high in this layout.
  MoveControl(dialog, kTradesCountLabel, list.left + 5, list.top + 210, 130, 22);
  MoveControl(dialog, kTradesCount, list.left + 135, list.top + 210, 70, 22);
  // Repeats what Resize does, for the case where the height was already 462 and no WM_SIZE came.
  ShowPanel(dialog, true);
  ShowWindow(GetDlgItem(dialog, kTradesCount), SW_SHOW);
  ShowWindow(GetDlgItem(dialog, kTradesCollapse), SW_SHOW);
}

void CollapseTradesWindow() {
  const Hwnd dialog = TradesWindow().window;
  if (!dialog) return;
  ShowPanel(dialog, false);
  // Shown before the height changes, so that the Resize this triggers finds the button visible and
  // lays the window out as compact.
  ShowWindow(GetDlgItem(dialog, kTradesExpand), SW_SHOW);
  SetWindowHeight(dialog, kCompactHeight);
  ShowWindow(GetDlgItem(dialog, kTradesCollapse), SW_HIDE);
}

LResult TradesListSubclassProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  TradesWindowState& s = TradesWindow();
  switch (message) {
    case WM_RBUTTONDOWN: {
      const ListView view(list);
      // This runs before the list's own procedure sees the click, so the selection examined is the
      // one from before it.
      const int selected = view.SelectedCount();
      if (selected >= 2) {
        s.showBox(s.window, "Message for only one \nitem can be shown", "! Error !", MB_OK);
      } else if (selected == 1 && s.failurePopup) {
        SetWindowText(s.failurePopup, TradeRectificationMessage(int32_t(view.ItemData(view.NextItem(-1, LVNI_SELECTED)))));
        ShowWindow(s.failurePopup, SW_SHOW);
      }
      break;
    }
    // The list gets this message whenever the mouse moves over it, so the popup disappears with
    // the next movement.
    case WM_NCHITTEST:
      if (s.failurePopup && IsWindowVisible(s.failurePopup)) {
        SetWindowText(s.failurePopup, "");
        ShowWindow(s.failurePopup, SW_HIDE);
      }
      break;
    case WM_HSCROLL:
      // Repaints the whole list at once, before the scroll message is passed on.
      InvalidateRect(list, nullptr, true);
      UpdateWindow(list);
      break;
    case WM_KEYUP:
      UpdateRectifyClientIdField(TradesWindow().window);
      // False leaves the selected count field as the last click set it.
      ShowTradeSelectionDetails(false);
      break;
    default:
      break;
  }
  return g_listProc ? CallWindowProc(g_listProc, list, message, wParam, lParam) : 0;
}

void SubclassTradesList(Hwnd list) {
  const WndProc previous = SubclassWindow(list, TradesListSubclassProc);
  // On a second call for the same list the previous procedure is this one; storing it would make
  // the subclass call itself without end.
  if (previous != TradesListSubclassProc) g_listProc = previous;
}

intptr_t TradesInfoDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // WM_INITDIALOG is held back because the rectification part is opened only inside Initialise.
  if (message != WM_INITDIALOG)
    if (const auto handled = TradesRectificationMessage(dialog, message, wParam, lParam)) return *handled;
  switch (message) {
    case WM_INITDIALOG:
      // The result is not used: a window whose initialisation stopped early is kept.
      Initialise(dialog);
      return 1;
    case WM_CLOSE:
    case ipc::AM_SHOW_TOGGLE:
      ToggleShown(dialog);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kTradesExpand: ExpandTradesWindow(); return 1;
        case kTradesCollapse: CollapseTradesWindow(); return 1;
        // The dialog manager sends IDCANCEL when Esc is pressed.
        case IDCANCEL: Escape(dialog); return 1;
        default: return 0;
      }
    case WM_SYSCOMMAND:
      if (wParam == kSaveNormal || wParam == kSaveOddLot || wParam == kSaveDerivative || wParam == kSaveCurrency) {
        SaveTradesFromMenu(uint32_t(wParam));
        return 1;
      }
      return 0;
    case WM_NOTIFY:
      if (lParam) {
        // A dialog procedure's return value only says whether the message was handled, so the
        // result, such as the custom draw flags, must travel in DWLP_MSGRESULT.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, HandleNotify(*reinterpret_cast<const NmHdr*>(lParam), lParam));
        return 1;
      }
      return 0;
    case WM_SIZE:
      Resize(dialog, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case ipc::AM_PUQ_READY:
      DrainPaintQueue();
      ShowCount();
      return 0;
    case ipc::AM_TRADESINFO_REFRESH:
      ResortTradesList();
      return 0;
    case kTradesDownloadPage:
      // The message carries a bare pointer and no length, so the sender must supply a full
      // TradeConfirmMessage that stays valid during the call. The query messages below follow the
      // same rule with their own sizes.
      if (lParam) HandleTradeDownloadPage({reinterpret_cast<const std::byte*>(lParam), sizeof(protocol::TradeConfirmMessage)});
      return 0;
    case kTradesDownloadEnd:
      EndTradeDownload();
      return 1;
    case ipc::AM_RETRY_PARKED_TRADE:
      if (lParam) {
        // Re-parking may move the store lParam points into: the confirmation is copied first.
        protocol::TradeConfirmMessage copy;
        std::memcpy(&copy, reinterpret_cast<const void*>(lParam), sizeof copy);
        HandleRetriedTrade(copy, wParam);
      }
      return 0;
    case kTradesQueryPage:
      if (lParam) HandleTradeQueryPage({reinterpret_cast<const std::byte*>(lParam), kRectificationPageSize});
      return 1;
    case kTradesQueryEnd:
      if (lParam) HandleTradeQueryEnd({reinterpret_cast<const std::byte*>(lParam), 12});
      return 1;
    case ipc::AM_LOGGED_OFF:
      LoggedOff(dialog);
      return 0;
    case kTradesColoursChanged:
      CreateBackgroundBrush();
      // The brush alone changes no row; the repaint makes DrawRow read the new colours.
      if (TradesWindow().list) InvalidateRect(TradesWindow().list, nullptr, true);
      return 0;
    case WM_DESTROY:
      Destroyed(dialog);
      return 0;
    default:
      return 0;
  }
}

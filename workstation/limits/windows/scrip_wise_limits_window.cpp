/*
 * Runs the dialog that shows one trader's scrip-wise quantity limits and group-wise value limits.
 * All of it works on one shared state object holding the window handle, the row table, the chosen
 * trader and replaceable service hooks. The trader view is filled at once from the limit engine,
 * while the administrator view sends a download request and fills up as host messages reach the
 * dialog procedure. List and combo items carry numbers instead of text: a table row, a scrip
 * master index or a group index. Closing destroys the window, and the next opening builds a new
 * one.
 */
#include "workstation/limits/windows/scrip_wise_limits_window.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limit_tables.h"
#include "workstation/limits/engine/limit_engine.h"
#include "workstation/limits/engine/limit_notices.h"
#include "workstation/limits/windows/scrip_limit_checks.h"
#include "workstation/limits/windows/scrip_wise_limits_internal.h"
#include "workstation/limits/windows/trade_limits_window.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace scrip_limits {
namespace {

// The copy keeps the target's own trader id, name, rights mark and assignments.
void CopyTraderLimitRow(int32_t source, int32_t target) {
  TraderLimitTables& t = TraderLimitTablesState();
  const int from = FindTraderRow(source, 0), to = FindTraderRow(target, 0);
  // Checks both that each trader was found and that the row number lies inside the table; if
  // either trader is unknown the copy is dropped silently.
  if (from < 0 || to < 0 || size_t(from) >= t.main.size() || size_t(to) >= t.main.size()) return;
  TraderLimitRecord& row = t.main[size_t(to)];
  // Taken by value, since row is a reference and the assignment below overwrites the whole target
  // record, including the fields that are put back afterwards.
  const TraderLimitRecord keep = row;
  row = t.main[size_t(from)];
  row.traderId = keep.traderId;
  std::memcpy(row.alias, keep.alias, sizeof row.alias);
  row.unrestrictedRights = keep.unrestrictedRights;
  std::memcpy(row.branch, keep.branch, sizeof row.branch);
  std::memcpy(row.traderGroup, keep.traderGroup, sizeof row.traderGroup);
  if (const Hwnd details = TraderLimitDetailsWindow()) InvalidateRect(GetDlgItem(details, kDetailsList), nullptr, true);
}

// The first set flag wins, in the order equity, derivatives, currency: with flags 0, 1, 1 the
// result is the derivatives code. With no flag set it falls back to equity, so callers always get
// a usable segment code.
int32_t FirstLoggedSegment() {
  const auto& flags = Logon().segmentLogonFlags;
  if (flags[0]) return kSegmentEquityCode;
  if (flags[1]) return kSegmentDerivativesCode;
  if (flags[2]) return kSegmentCurrencyCode;
  return kSegmentEquityCode;
}

void FocusLimitsOwner() {
  const Hwnd details = TraderLimitDetailsWindow();
  // A details window that exists but is hidden is passed over in favour of the trade limits
  // window. If neither can take it, the focus stays where it is.
  if (details && IsWindowVisible(details)) {
    SetFocus(details);
  } else if (const Hwnd own = TradeLimitsWindow().window) {
    SetFocus(own);
  }
}

// Builds a fresh state with each hook bound to its live implementation. S() must not be called
// directly in this body: the first call runs inside the initialization of the static in
// StatePointer, and re-entering that is undefined. Inside the lambdas it is fine, because they run
// later.
std::unique_ptr<ScripWiseLimitsState> MakeState() {
  auto s = std::make_unique<ScripWiseLimitsState>();
  ScripWiseLimitsServices& v = s->services;
  v.sendRequest = [](const void* m, int length, Hwnd status) { return SendHostRequest(m, length, 0, status); };
  v.subTraderId = [] { return Logon().subTraderId; };
  v.showBox = [](Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return MessageBox(owner, text, caption, type);
  };
  v.beep = [](int times) {
    for (int i = 0; i < times; ++i) MessageBeep(0xFFFFFFFF);
  };
  v.traderId = [] { return HostLink().traderId; };
  v.firstSegmentCode = FirstLoggedSegment;
  v.sendScripDownload = SendScripLimitDownloadQuery;
  v.traderIds = [] { return DownloadedTraderIds(); };
  v.focusOwner = FocusLimitsOwner;
  v.copyTraderRow = CopyTraderLimitRow;
  v.traderRow = [](int32_t trader) { return int32_t(FindTraderRow(trader, 0)); };
  v.registerReceiver = RegisterReceiver;
  v.createWindow = [] { return CreateScripLimitsWindow(HostLink().mainWindow); };
  v.forgetWindow = [] { RegisterReceiver(kScripWiseLimitsName, 0); };
  v.forwardToMessageScreen = [](int32_t code, const void* m, int length) { ForwardReplyToMessageScreen(code, m, length); };
  v.mainWindow = [] { return HostLink().mainWindow; };
  // A download starts at its first page, or at an end that came without pages.
  s->download.onStart = [] {
    EmptyList();
    S().view = ScripLimitsView::kNone;
  };
  return s;
}

// Created on first use and handed out as a reference to the pointer itself, so that
// ResetScripWiseLimits can swap in a new object.
std::unique_ptr<ScripWiseLimitsState>& StatePointer() {
  static std::unique_ptr<ScripWiseLimitsState> state = MakeState();
  return state;
}

std::vector<DialogItem> ScripLimitItems() {
  // Without a has-strings style, an owner-drawn list or combo box keeps the value passed to its
  // add message as item data. That is why the code adds plain numbers and reads them back later.
  // No sort style is set either, so items stay in the order they were added.
  const uint32_t ownerList = LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER;
  const uint32_t box = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;
  const uint32_t ro = ES_READONLY | WS_BORDER;
  const uint32_t edit = WS_BORDER | WS_TABSTOP | ES_RIGHT;
  // The order of the entries is also the tab order. Labels with id -1 are never addressed again;
  // the ones with an id of their own are enabled, disabled, shown or hidden at run time.
  return {
      dlg::ListBox(kScripLimitsHeader, {6, 6, 318, 12}, ownerList),
      dlg::ListBox(kScripLimitsList, {6, 18, 318, 88}, ownerList | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP),
      dlg::LText("Scrip Id", -1, {6, 112, 34, 10}),
      dlg::ComboBox(kScripIdBox, {42, 110, 120, 120}, box),
      dlg::LText("Scrip Code", -1, {176, 112, 40, 10}),
      dlg::ComboBox(kScripCodeBox, {218, 110, 60, 120}, box),
      dlg::LText("Name", -1, {6, 128, 34, 10}),
      dlg::EditText(kScripNameField, {42, 126, 236, 12}, ro),
      dlg::LText("Buy Qty", -1, {6, 144, 34, 10}),
      dlg::EditText(kScripBuyEdit, {42, 142, 50, 12}, edit),
      dlg::LText("Sell Qty", -1, {98, 144, 30, 10}),
      dlg::EditText(kScripSellEdit, {130, 142, 50, 12}, edit),
      dlg::LText("Avl B Qty", kAvailBuyLabel, {6, 160, 34, 10}),
      dlg::EditText(kAvailBuyField, {42, 158, 50, 12}, ro | ES_RIGHT),
      dlg::LText("Avl S Qty", kAvailSellLabel, {96, 160, 34, 10}),
      dlg::EditText(kAvailSellField, {130, 158, 50, 12}, ro | ES_RIGHT),
      dlg::PushButton("&Add", kScripAddButton, {186, 141, 44, 14}, WS_TABSTOP),
      dlg::PushButton("&Update", kScripUpdateButton, {232, 141, 44, 14}, WS_TABSTOP),
      dlg::PushButton("&Delete", kScripDeleteButton, {278, 141, 44, 14}, WS_TABSTOP),
      dlg::PushButton("&Close", kScripCloseButton, {278, 158, 44, 14}, WS_TABSTOP),
      dlg::GroupBox("Gross Group Wise Limits :", -1, {6, 178, 318, 46}),
      dlg::ComboBox(kGroupBox, {12, 190, 36, 100}, box),
      dlg::LText("B Val:", -1, {54, 192, 22, 10}),
      dlg::EditText(kGroupBuyEdit, {78, 190, 56, 12}, edit),
      dlg::LText("L", -1, {136, 192, 6, 10}),
      dlg::LText("S Val:", -1, {146, 192, 22, 10}),
      dlg::EditText(kGroupSellEdit, {170, 190, 56, 12}, edit),
      dlg::LText("L", -1, {228, 192, 6, 10}),
      dlg::PushButton("&Set\nLimit", kGroupSetButton, {270, 188, 44, 22}, WS_TABSTOP | BS_MULTILINE),
      dlg::LText("Available Values", kRemainLabel, {12, 208, 60, 10}),
      dlg::LText("B:", kRemainBuyLabel, {78, 208, 10, 10}),
      dlg::EditText(kGroupRemainBuy, {90, 206, 60, 12}, ro | ES_RIGHT),
      dlg::LText("S:", kRemainSellLabel, {156, 208, 10, 10}),
      dlg::EditText(kGroupRemainSell, {168, 206, 60, 12}, ro | ES_RIGHT),
      dlg::GroupBox("Set Same Limits", -1, {6, 226, 318, 26}),
      dlg::EditText(kCopyTargetsEdit, {12, 236, 200, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
      dlg::PushButton("Set Same &Limits For", kCopyButton, {220, 234, 96, 14}, WS_TABSTOP),
      dlg::LText("Reply :", -1, {6, 258, 30, 10}),
      dlg::EditText(kScripStatusLine, {42, 256, 282, 12}, ro),
  };
}

// ---- Type-ahead ----------------------------------------------------------------------------

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Scans forward from the last match and never wraps. Nothing is missed by that: a scrip before the
// start failed a shorter prefix, so it cannot match a longer one. The start is clamped to the
// count in case the master has become shorter. The comparison is case-sensitive against text that
// TypeAhead has put in upper case.
int32_t SearchById(const ScripTypeAhead& t) {
  const int32_t count = ScripCount();
  for (int32_t i = int32_t(std::min<size_t>(t.start, size_t(count))); i < count; ++i)
    if (StartsWith(ScripIdOf(i), t.typed)) return i;
  return -1;
}

// Over the code index: the position in it, the scrip behind it.
int32_t SearchByCode(const ScripTypeAhead& t, int32_t& at) {
  // Codes are compared as decimal text, so typing 50 finds 500 or 5001, whichever comes first in
  // the index. On no match, at is left unchanged.
  const auto& map = ScripMaster().scripCodeMap;
  for (size_t i = t.start; i < map.size(); ++i) {
    if (StartsWith(std::to_string(map[i].ScripCode), t.typed)) {
      at = int32_t(i);
      return map[i].MasterIndex;
    }
  }
  return -1;
}

// Adds one character to the typed prefix and moves the selection to the first scrip that matches.
// A character that leads nowhere stays in the prefix, so further typing finds nothing until the
// timer clears it. Once the prefix has reached its maximum length, more characters are ignored.
void TypeAhead(bool byId, char c) {
  ScripWiseLimitsState& s = S();
  ScripTypeAhead& t = byId ? s.idAhead : s.codeAhead;
  if (t.typed.size() >= t.max) return;
  const bool first = t.typed.empty();
  // Started by the first character and not restarted by later ones, so the whole prefix has to be
  // typed within 2000 ms of its first character.
  if (first) SetTimer(s.window, t.timer, kScripTypeAheadMs, nullptr);
  t.typed += char(std::toupper(static_cast<unsigned char>(c)));
  int32_t at = -1;
  const int32_t match = byId ? SearchById(t) : SearchByCode(t, at);
  if (match < 0 || !Scrip(match)) return;
  // Clearing at the first character is enough to drop the previous scrip's figures, since a longer
  // prefix can match only where the first character already did.
  if (first) {
    ClearLimitEdits();
    Status("");
  }
  // The two searches count in different units: the id search starts at a master index, the code
  // search at a position in the code index.
  t.start = size_t(byId ? match : at);
  SelectScrip(match);
  ShowRowOfScrip(match);
}

// The controls' previous window procedures, stored by InitDialog when it subclasses them. They are
// null before that, which the callers check.
WndProc g_idBoxProc = nullptr, g_codeBoxProc = nullptr, g_listProc = nullptr;

LResult BoxTypeAhead(WndProc base, bool byId, Hwnd h, uint32_t m, WParam w, LParam l) {
  if (m == WM_CHAR) {
    // Printable ASCII feeds the type-ahead. Other characters, such as Backspace, are swallowed as
    // well, so a prefix cannot be corrected, only left to time out.
    if (w >= 0x20 && w < 0x7F) TypeAhead(byId, char(w));
    return 0;  // the box's own search never runs
  }
  return base ? CallWindowProc(base, h, m, w, l) : 0;
}
LResult IdBoxProc(Hwnd h, uint32_t m, WParam w, LParam l) { return BoxTypeAhead(g_idBoxProc, true, h, m, w, l); }
LResult CodeBoxProc(Hwnd h, uint32_t m, WParam w, LParam l) { return BoxTypeAhead(g_codeBoxProc, false, h, m, w, l); }

// A horizontal scroll of the list moves its header with it.
LResult ListProc(Hwnd h, uint32_t m, WParam w, LParam l) {
  // The list handles the message first and its result is what gets returned; the header then
  // receives the same scroll parameters, so both start from the same request.
  const LResult r = g_listProc ? CallWindowProc(g_listProc, h, m, w, l) : 0;
  if (m == WM_HSCROLL) {
    const Hwnd header = GetDlgItem(S().window, kScripLimitsHeader);
    SendMessage(header, WM_HSCROLL, w, l);
    InvalidateRect(header, nullptr, true);
    InvalidateRect(h, nullptr, true);
  }
  return r;
}

void EndTypeAhead(Hwnd dialog, ScripTypeAhead& t) {
  // Window timers repeat until killed, so this makes the type-ahead timer fire once. Resetting
  // start matters too: the next prefix is a new search and has to begin at the top.
  KillTimer(dialog, t.timer);
  t.typed.clear();
  t.start = 0;
}

// ---- Selections ----------------------------------------------------------------------------

void OnScripBox(int id, int code) {
  // A selection change always reloads the scrip. The two closing notifications count only if the
  // box now holds a scrip other than the one shown; otherwise merely dropping the box down and
  // closing it would wipe quantities the user had typed.
  const bool change = code == int(CBN_SELCHANGE);
  if (!change && code != int(CBN_SELENDOK) && code != int(CBN_CLOSEUP)) return;
  const int32_t index = BoxScrip(id);
  if (index < 0 || (!change && index == S().shownScrip)) return;
  // Needed although ShowRowOfScrip clears the fields too: that function returns early when the
  // scrip has no limit row, and the fields must then be blank.
  ClearLimitEdits();
  SelectScrip(index);
  ShowRowOfScrip(index);
}

// Goes the opposite way to the scrip boxes: the chosen row sets the boxes and the quantity fields.
// The fields are cleared first, so they stay empty if nothing is selected or the row's scrip is
// not in the master.
void OnListSelection() {
  Status("");
  ClearLimitEdits();
  const Hwnd w = S().window;
  const auto item = SendDlgItemMessage(w, kScripLimitsList, LB_GETCURSEL, 0, 0);
  if (item < 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    Status("No Record Selected");
    return;
  }
  // The item data is a row number of the table, which need not equal the item's position in the
  // list.
  const auto row = int32_t(SendDlgItemMessage(w, kScripLimitsList, LB_GETITEMDATA, WParam(item), 0));
  const ScripWiseLimitRecord* r = S().table.Row(row);
  if (!r) return;
  const int32_t index = FindScrip(r->scripCode);
  if (index < 0) {
    V().showBox(w, "Scripwise Limit scrip (" + std::to_string(r->scripCode) + ") absent in Scrip Master", "Error",
                MB_OK);
    return;
  }
  SelectScrip(index);
  SetText(kScripBuyEdit, std::to_string(r->buyLimitQty));
  SetText(kScripSellEdit, std::to_string(r->sellLimitQty));
  SetText(kAvailBuyField, std::to_string(r->availBuyQty));
  SetText(kAvailSellField, std::to_string(r->availSellQty));
  if (S().view == ScripLimitsView::kAdministrator) EnableId(kScripCloseButton, true);
}

void OnGroupBox(int code) {
  if (code != int(CBN_SELCHANGE) && code != int(CBN_SELENDOK)) return;
  const auto item = SendDlgItemMessage(S().window, kGroupBox, CB_GETCURSEL, 0, 0);
  if (item < 0) return;
  // The item data, not the position, identifies the group, because FillGroupBox skips some groups.
  // With groups A, CD, B the box holds A and B; B is at position 1 but its data is 2.
  ShowGroup(int32_t(SendDlgItemMessage(S().window, kGroupBox, CB_GETITEMDATA, WParam(item), 0)));
}

// ---- Life ----------------------------------------------------------------------------------

void CloseAndDestroy(Hwnd dialog) {
  // The window is hidden and the focus handed over before destruction, so the system does not have
  // to choose the next active window itself. DestroyWindow delivers WM_DESTROY before it returns,
  // and that zeroes S().window, so code that needs the controls cannot follow it.
  ShowWindow(dialog, SW_HIDE);
  V().focusOwner();
  S().view = ScripLimitsView::kNone;
  DestroyWindow(dialog);
}

// A toggle on visibility. On a hidden window it shows the dialog with the available quantities
// disabled; on a visible one it does not just hide the dialog but clears and destroys it. Callers
// that want it shown must therefore make sure it is hidden first.
void ShowOrHide(Hwnd dialog) {
  if (!IsWindowVisible(dialog)) {
    for (int id : {kAvailBuyField, kAvailSellField, kAvailBuyLabel, kAvailSellLabel}) EnableId(id, false);
    ShowWindow(dialog, SW_SHOW);
    BringWindowToTop(dialog);
    Focus(kScripLimitsList);
    return;
  }
  EmptyList();
  Status("");
  ClearLimitEdits();
  CloseAndDestroy(dialog);
}

void InitDialog(Hwnd dialog) {
  ScripWiseLimitsState& s = S();
  // Must come first: the helpers used below do nothing while S().window is zero, and CreateDialog
  // returns the handle only after this initialization has finished.
  s.window = dialog;
  TrimSystemMenu(dialog);
  if (!GetSystemMenu(dialog, false)) V().showBox(dialog, "GetSystemMenu Failed", "MES", MB_OK);
  g_idBoxProc = SubclassWindow(GetDlgItem(dialog, kScripIdBox), IdBoxProc);
  g_codeBoxProc = SubclassWindow(GetDlgItem(dialog, kScripCodeBox), CodeBoxProc);
  g_listProc = SubclassWindow(GetDlgItem(dialog, kScripLimitsList), ListProc);
  const int32_t count = ScripCount();
  // Both boxes get the same indices in the same order, so an item's position equals its master
  // index. SelectScrip relies on this when it sets both boxes with one number.
  for (int id : {kScripIdBox, kScripCodeBox}) {
    SendDlgItemMessage(dialog, id, CB_RESETCONTENT, 0, 0);
    for (int32_t i = 0; i < count; ++i) SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, LParam(i));
  }
  if (count > 0) SelectScrip(0);
  // The header is a list box with a single item, which gives it one owner-drawn line.
  SendDlgItemMessage(dialog, kScripLimitsHeader, LB_ADDSTRING, 0, 0);
  SendDlgItemMessage(dialog, kScripBuyEdit, EM_LIMITTEXT, kScripLimitTextMax, 0);
  SendDlgItemMessage(dialog, kScripSellEdit, EM_LIMITTEXT, kScripLimitTextMax, 0);
  SendDlgItemMessage(dialog, kGroupBuyEdit, EM_LIMITTEXT, kGroupValueTextMax, 0);
  SendDlgItemMessage(dialog, kGroupSellEdit, EM_LIMITTEXT, kGroupValueTextMax, 0);
  SendDlgItemMessage(dialog, kCopyTargetsEdit, EM_LIMITTEXT, 497, 0);
  // Other users can look but not change: the editing controls are disabled and the dialog is tied
  // to their own trader id. Administrators keep the editing controls and lose the fields for
  // available and remaining amounts.
  if (!LoggedInAdministrator()) {
    for (int id : {kScripAddButton, kScripUpdateButton, kScripDeleteButton, kScripBuyEdit, kScripSellEdit,
                   kAvailBuyField, kAvailSellField, kGroupSetButton, kCopyButton, kGroupBuyEdit, kGroupSellEdit,
                   kCopyTargetsEdit})
      EnableId(id, false);
    s.currentTrader = V().traderId();
  } else {
    for (int id : {kAvailBuyField, kAvailSellField, kGroupRemainBuy, kGroupRemainSell, kRemainLabel, kAvailBuyLabel,
                   kAvailSellLabel, kRemainBuyLabel, kRemainSellLabel})
      ShowId(id, false);
  }
  if (const Hdc dc = GetDC(dialog)) {
    TextMetric metrics;
    // If there is no device context or the metrics are unusable, the width already in the state is
    // kept, which is 7 by default.
    if (GetTextMetrics(dc, &metrics) && metrics.tmAveCharWidth > 0) s.charWidth = metrics.tmAveCharWidth;
    ReleaseDC(dialog, dc);
  }
  RestoreWindowPosition(kScripWiseLimitsName, dialog);
  // Done last, so that messages sent to the registered name meet a dialog whose controls are
  // already filled.
  V().registerReceiver(kScripWiseLimitsName, dialog);
}

void OnCommand(Hwnd dialog, int id, int code) {
  switch (id) {
    case kScripIdBox:
    case kScripCodeBox: OnScripBox(id, code); return;
    case kScripLimitsList:
      // Selecting a row from code with LB_SETCURSEL raises no such notification, so ShowRowOfScrip
      // does not come back through here.
      if (code == int(LBN_SELCHANGE)) OnListSelection();
      return;
    case kGroupBox: OnGroupBox(code); return;
    case kScripAddButton: AddScripLimit(); return;
    case kScripUpdateButton: UpdateScripLimit(); return;
    case kScripDeleteButton: DeleteScripLimit(); return;
    case kGroupSetButton: ApplyGroupLimits(); return;
    case kCopyButton: StartLimitsCopy(); return;
    // The window is visible when its button is pressed, so the toggle takes its closing branch and
    // destroys the dialog.
    case kScripCloseButton: SendMessage(dialog, kScripLimitsShowHide, 0, 0); return;
    case IDCANCEL:
      // Has to precede the toggle, which destroys the dialog this call needs.
      FocusVisibleWindowBelow(dialog);
      SendMessage(dialog, kScripLimitsShowHide, 0, 0);
      return;
    default: return;
  }
}

}  // namespace

// ---- Shared helpers ------------------------------------------------------------------------

ScripWiseLimitsState& S() { return ScripWiseLimits(); }
ScripWiseLimitsServices& V() { return S().services; }

// This and the control helpers below do nothing when no window is open, and Text then returns an
// empty string, so callers need no check of their own.
void Status(std::string_view text) { SetText(kScripStatusLine, text); }
void Beeps(int times) { V().beep(times); }
void EnableId(int id, bool enable) {
  if (S().window) EnableWindow(GetDlgItem(S().window, id), enable);
}
void ShowId(int id, bool show) {
  if (S().window) ShowWindow(GetDlgItem(S().window, id), show ? SW_SHOW : SW_HIDE);
}
void Focus(int id) {
  if (S().window) SetFocus(GetDlgItem(S().window, id));
}
std::string Text(int id) { return S().window ? GetDlgItemText(S().window, id) : std::string(); }
void SetText(int id, std::string_view text) {
  if (S().window) SetDlgItemText(S().window, id, text);
}
// Trader ids 0 and 200 count as administrators. The id is read through the hook on each call, so a
// new logon takes effect without any reset here.
bool LoggedInAdministrator() {
  const int32_t trader = V().traderId();
  return trader == 0 || trader == 200;
}

// Returns null for an index outside the master, including the -1 that the searches use for no
// match. The pointer refers into the master itself, so do not keep it across a reload.
const ScripMasterRecord* Scrip(int32_t masterIndex) {
  const auto& scrips = ScripMaster().scripMaster;
  return masterIndex >= 0 && size_t(masterIndex) < scrips.size() ? &scrips[size_t(masterIndex)] : nullptr;
}
int32_t ScripCount() { return int32_t(ScripMaster().scripMaster.size()); }
int32_t FindScrip(int32_t code) { return FindScripByCode(code); }
std::string ScripIdOf(int32_t masterIndex) {
  const ScripMasterRecord* r = Scrip(masterIndex);
  // The length is bounded by the field size because an id that fills the whole array has no
  // terminating zero.
  return r ? std::string(r->ScripId, strnlen(r->ScripId, sizeof r->ScripId)) : std::string();
}

void AddListRow(int32_t row) {
  if (S().window) SendDlgItemMessage(S().window, kScripLimitsList, LB_ADDSTRING, 0, LParam(row));
}
// Finds the list position that holds a given table row by comparing item data, and gives -1 if the
// row is not listed.
int ListItemOfRow(int32_t row) {
  const Hwnd w = S().window;
  if (!w) return -1;
  const auto count = SendDlgItemMessage(w, kScripLimitsList, LB_GETCOUNT, 0, 0);
  for (LResult i = 0; i < count; ++i)
    if (SendDlgItemMessage(w, kScripLimitsList, LB_GETITEMDATA, WParam(i), 0) == LResult(row)) return int(i);
  return -1;
}
void SelectListRow(int32_t row) {
  // A row that is not in the list yields -1, which removes the selection.
  if (S().window) SendDlgItemMessage(S().window, kScripLimitsList, LB_SETCURSEL, WParam(ListItemOfRow(row)), 0);
}
void EmptyList() {
  // Empties the control alone; the rows in S().table remain.
  if (S().window) SendDlgItemMessage(S().window, kScripLimitsList, LB_RESETCONTENT, 0, 0);
}
// Makes one scrip current in both boxes and the name field and remembers it for OnScripBox to
// compare against. An index of -1 leaves the boxes without a selection and the name blank.
// Quantities and the list are not touched.
void SelectScrip(int32_t masterIndex) {
  const Hwnd w = S().window;
  if (!w) return;
  // Items are in master order: the item index is the master index.
  SendDlgItemMessage(w, kScripIdBox, CB_SETCURSEL, WParam(masterIndex), 0);
  SendDlgItemMessage(w, kScripCodeBox, CB_SETCURSEL, WParam(masterIndex), 0);
  const ScripMasterRecord* r = Scrip(masterIndex);
  SetText(kScripNameField, r ? std::string(r->ScripName, strnlen(r->ScripName, sizeof r->ScripName)) : "");
  S().shownScrip = masterIndex;
}
int32_t BoxScrip(int id) {
  const Hwnd w = S().window;
  const auto item = w ? SendDlgItemMessage(w, id, CB_GETCURSEL, 0, 0) : LResult(-1);
  if (item < 0) return -1;
  return int32_t(SendDlgItemMessage(w, id, CB_GETITEMDATA, WParam(item), 0));
}
void ShowRowOfScrip(int32_t masterIndex) {
  const ScripMasterRecord* r = Scrip(masterIndex);
  if (!r) return;
  const int32_t row = S().table.Find(r->ScripCode);
  const ScripWiseLimitRecord* limits = S().table.Row(row);
  // A scrip without limits leaves the fields, the status line and the list selection as they were,
  // so callers that want blanks clear them beforehand.
  if (!limits) return;
  Status("");
  ClearLimitEdits();
  SetText(kScripBuyEdit, std::to_string(limits->buyLimitQty));
  SetText(kScripSellEdit, std::to_string(limits->sellLimitQty));
  SelectListRow(row);
}

}  // namespace scrip_limits

using namespace scrip_limits;

// The style has no visible flag, so the dialog is created hidden and can be filled before one of
// the opening paths shows it.
const DialogTemplate SCRIPWISELIMIT{"SCRIPWISELIMIT",
                                    "Group Limits ",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    DlgRect{0, 0, 330, 274},
                                    DialogFont{},
                                    ScripLimitItems()};

ScripWiseLimitsState& ScripWiseLimits() { return *StatePointer(); }
// Replaces the whole state, hooks included. References obtained earlier from ScripWiseLimits, S()
// or V() are dangling afterwards.
void ResetScripWiseLimits() { StatePointer() = MakeState(); }

std::string ScripLimitCodeText(int32_t code) { return code == 0 ? std::string() : std::to_string(code); }
// Only negative values mean unlimited: -1 gives "No Limit", while 0 is a real limit and gives "0".
std::string ScripLimitQtyText(int32_t quantity) { return quantity < 0 ? "No Limit" : std::to_string(quantity); }

Hwnd CreateScripLimitsWindow(Hwnd owner) {
  ScripWiseLimitsState& s = S();
  // There is one window at a time; a second request returns the one already open, with its
  // contents unchanged.
  if (s.window) return s.window;
  // InitDialog has stored the same handle by now. The assignment matters on failure, when it puts
  // zero back.
  s.window = CreateDialog(SCRIPWISELIMIT, owner, ScripwiseLimitDlgProc);
  if (!s.window) V().showBox(owner, " failed to Create Scripwise Dialog", "ERROR!", MB_OK);
  return s.window;
}

// The trader and alias are stored before the window is made. Rows left from a previous trader are
// then cleared from the list, so they are not on show while the new download is under way.
void OpenScripWiseLimits(int32_t trader, std::string_view alias) {
  if (trader == 0) return;
  ScripWiseLimitsState& s = S();
  s.currentTrader = trader;
  s.currentAlias = std::string(alias);
  if (!V().createWindow()) return;
  SetWindowText(s.window, "Scrip Limits TraderNo: " + std::to_string(trader) + " ->" + s.currentAlias);
  ClearScripLimitView();
  s.view = ScripLimitsView::kAdministrator;
  // The toggle sent next would destroy a visible window, so an open one is hidden first and the
  // message then shows it again.
  if (IsWindowVisible(s.window)) ShowWindow(s.window, SW_HIDE);
  SendMessage(s.window, kScripLimitsShowHide, 0, 0);
  // The view downloads the trader's limits itself: pages, end, then the groups.
  s.download.QuerySent();
  V().sendScripDownload(V().firstSegmentCode());
}

void OpenOwnGroupLimits() {
  ScripWiseLimitsState& s = S();
  s.currentTrader = V().traderId();
  if (!V().createWindow()) return;
  SetWindowText(s.window, "GroupWise Limits");
  // RefreshScripLimitWindows acts only on this view, so setting it is what lets later notices
  // refresh the window.
  s.view = ScripLimitsView::kTrader;
  ShowOwnScripLimits();
}

void ClearScripLimitView() {
  EmptyList();
  Status("");
  ClearLimitEdits();
}

void ClearLimitEdits() {
  for (int id : {kScripBuyEdit, kScripSellEdit, kAvailBuyField, kAvailSellField}) SetText(id, "");
}

// Rebuilds the trader's own view from the limit engine without asking the host. The list is
// emptied before the table, because its items refer to table rows. It is also the refresh path for
// scrip limit notices, so it has to work on a window that is already filled.
void ShowOwnScripLimits() {
  ScripWiseLimitsState& s = S();
  if (!s.window) return;
  EmptyList();
  for (int id : {kScripAddButton, kScripUpdateButton, kScripDeleteButton}) EnableId(id, false);
  ShowWindow(s.window, SW_SHOW);
  BringWindowToTop(s.window);
  Focus(kScripLimitsList);
  Status("");
  ClearLimitEdits();
  s.table.SetCount(0);
  const int32_t count = ScripCount();
  for (int32_t i = 0; i < count; ++i) {
    const ScripWiseLimitRecord self = Limits().SelfRow(i);
    if (self.limitKind != 'N') continue;
    // Looked up by code instead of reusing i, and a limit whose scrip is missing from the master
    // is left out of the list.
    const int32_t index = FindScrip(self.scripCode);
    if (index < 0) continue;
    ScripWiseLimitRecord row = MakeScripLimitRow(self.scripCode, self.buyLimitQty, self.sellLimitQty, index,
                                                 ScripIdOf(index).c_str());
    // MakeScripLimitRow is given the limits but not the available quantities, so these are filled
    // in before the row is appended.
    row.availBuyQty = self.availBuyQty;
    row.availSellQty = self.availSellQty;
    AddListRow(s.table.Append(row));
  }
  FillGroupBox();
}

void RefreshScripLimitRow(int32_t row) {
  const Hwnd w = S().window;
  const int item = ListItemOfRow(row);
  // Removing the item and inserting it again at the same position makes the list draw the row's
  // new figures and keeps its place. LB_DELETESTRING returns the number of items left, so deleting
  // a lone item gives 0 and still counts as success.
  const bool deleted = item >= 0 && SendDlgItemMessage(w, kScripLimitsList, LB_DELETESTRING, WParam(item), 0) >= 0;
  if (!deleted || SendDlgItemMessage(w, kScripLimitsList, LB_INSERTSTRING, WParam(item), LParam(row)) < 0) {
    Beeps(1);
    Status("Update Failed");
  }
}

int CheckScripSelection() {
  const int32_t byId = BoxScrip(kScripIdBox), byCode = BoxScrip(kScripCodeBox);
  // Both boxes must point to the same master index. The test for byId >= 0 is needed because two
  // boxes without a selection would otherwise agree on -1.
  if (byId >= 0 && byId == byCode) return 1;
  Status("Please check Scrip Id and Scrip Code");
  Focus(kScripCodeBox);
  return 0;
}

void FillGroupBox() {
  ScripWiseLimitsState& s = S();
  if (!s.window) return;
  SendDlgItemMessage(s.window, kGroupBox, CB_RESETCONTENT, 0, 0);
  const std::vector<GroupLimitRecord> groups = Limits().GroupRows();
  for (size_t i = 0; i < groups.size(); ++i) {
    const std::string_view name(groups[i].groupName, strnlen(groups[i].groupName, sizeof groups[i].groupName));
    if (name == "CD" || name == "DF") continue;
    // Stores the index in the full group list, not the box position, so skipped groups leave gaps
    // in the numbers.
    SendDlgItemMessage(s.window, kGroupBox, CB_ADDSTRING, 0, LParam(i));
  }
  s.shownGroup = -1;
  // CB_SETCURSEL sends no notification, so the handler is called directly to show the first group.
  // On an empty box the call fails and shownGroup stays -1.
  if (SendDlgItemMessage(s.window, kGroupBox, CB_SETCURSEL, 0, 0) >= 0) OnGroupBox(int(CBN_SELCHANGE));
}

void RefreshScripLimitWindows(uint32_t notice) {
  // Handled before the window check, since the trade limits window has to be refreshed even when
  // this dialog is closed.
  if (notice == kTraderLimitsNotice) {
    ShowTradeLimits();
    return;
  }
  // The administrator view is left alone: it may show another trader, and these notices concern
  // the logged-in one.
  if (!S().window || S().view != ScripLimitsView::kTrader) return;
  if (notice == kGroupLimitsNotice) FillGroupBox();
  else if (notice == kScripLimitsEndNotice || notice == kScripLimitChangeNotice) ShowOwnScripLimits();
}

intptr_t ScripwiseLimitDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // Meaningful only for the host reply messages; for others lParam is a handle, a structure or
  // unused, and body is not read.
  const auto* body = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG: InitDialog(dialog); return 1;
    case kScripLimitsShowHide: ShowOrHide(dialog); return 1;
    case WM_COMMAND: OnCommand(dialog, LOWORD(wParam), HIWORD(wParam)); return 1;
    case WM_MEASUREITEM:
      // Sent while the controls are being created, before WM_INITDIALOG, so this case must not
      // depend on S().window.
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = 20;
      return 1;
    case WM_DRAWITEM:
      if (lParam) DrawScripLimitsItem(*reinterpret_cast<const DrawItemStruct*>(lParam));
      return 1;
    case WM_TIMER:
      if (wParam == kScripIdTypeAheadTimer) EndTypeAhead(dialog, S().idAhead);
      if (wParam == kScripCodeTypeAheadTimer) EndTypeAhead(dialog, S().codeAhead);
      return 1;
    case kScripDownloadReply: OnScripDownloadReply(wParam, body); return 1;
    case kScripDownloadPage: OnScripDownloadPage(body); return 1;
    case kScripDownloadEnd: OnScripDownloadEnd(body); return 1;
    case kGroupDownloadReply: OnGroupDownloadReply(wParam, body); return 1;
    case kScripSetReply: OnScripSetReply(wParam, body); return 1;
    case kGroupSetReply: OnGroupSetReply(wParam, body); return 1;
    case kLimitsCopyReply: OnLimitsCopyReply(wParam, body); return 1;
    case kLimitsCopyNext: NextLimitsCopy(); return 1;
    case WM_CLOSE: CloseAndDestroy(dialog); return 1;
    case WM_MOUSEACTIVATE: BringWindowToTop(dialog); return 0;
    case WM_DESTROY:
      // The position is saved and the timers are stopped while the handle is still valid. Zeroing
      // S().window then turns the control helpers into no-ops and lets the next opening create a
      // new dialog.
      SaveWindowPosition(kScripWiseLimitsName, dialog);
      EndTypeAhead(dialog, S().idAhead);
      EndTypeAhead(dialog, S().codeAhead);
      S().window = 0;
      V().forgetWindow();
      S().view = ScripLimitsView::kNone;
      return 0;
    default: return 0;
  }
}

/*
 * Asks the host for one scrip's deeper market and shows the answer in a dialog that Close and
 * Cancel hide but do not destroy. RequestDeeperMarket sends the query with the dialog as receiver,
 * disables Refresh and arms a timer; the reply message, a failure or that timer ends the wait
 * through EndWait. DeeperReply builds the rows into the one shared DeeperMarketState, and the list
 * then fetches its texts and colours from there by notification. The dialog must exist before a
 * request, and the scrip master must be loaded before the dialog, whose two lists are filled once.
 */
#include "workstation/marketinfo/scriphelp/deeper_market_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ipc/private_messages.h"
#include "ipc/request_slots.h"
#include "platform/kernel/clock.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "protocol/deeper_market.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/marketinfo/scriphelp/scrip_help_window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kDeeperPositionName = "NewScripDetails";
// Must not exceed the size of DeeperMarketSide::rows, since Cell and the row drawing use it as
// their bound when they index that array.
constexpr size_t kDepthRows = 10;

std::unique_ptr<DeeperMarketState>& DeeperStatePointer() {
  static auto state = std::make_unique<DeeperMarketState>();
  return state;
}

void Log(std::string_view line) { SessionLog("deeper market: " + std::string(line)); }

void EnableRefresh(bool enable) {
  if (const Hwnd w = DeeperMarket().window) EnableWindow(GetDlgItem(w, kDeeperRefreshButton), enable);
}

void Status(std::string_view text) {
  if (const Hwnd w = DeeperMarket().window) SetDlgItemText(w, kDeeperStatusText, text);
}

// The common end of a wait, reached from a good reply, a bad one, a failed request and the
// timeout. Clearing the flag also makes a timer message that is already queued do nothing.
void EndWait() {
  DeeperMarketState& s = DeeperMarket();
  s.waiting = false;
  if (s.window) KillTimer(s.window, kDeeperWaitTimer);
  EnableRefresh(true);
}

// Clears only what is on screen. The rows in the state stay, but with no items left the list has
// no cell to ask for.
void EmptyDepth(Hwnd w) {
  ListView(GetDlgItem(w, kDeeperDepthList)).DeleteAllItems();
  SetDlgItemText(w, kDeeperTotalBuyBox, "");
  SetDlgItemText(w, kDeeperTotalSellBox, "");
}

// One position fits both lists because each holds the whole scrip master in the same order, so a
// position is also a scrip master index.
void SelectInLists(int position) {
  if (const Hwnd w = DeeperMarket().window)
    for (const int id : {kDeeperScripList, kDeeperCodeList}) ComboBox(GetDlgItem(w, id)).SetCurSel(position);
}

void ShowInHelp(int32_t index) {
  ShowScripInHelp(index);
  SelectScripInHelp(index);
}

// Takes the reply message: lParam is the address of the reply bytes, and their length comes from
// the host link. A failed request or a null address only ends the wait and leaves the list's items
// as they are.
void DeeperReply(Hwnd w, WParam wParam, LParam lParam) {
  DeeperMarketState& s = DeeperMarket();
  s.rows.buy.count = s.rows.sell.count = 0;
  s.rows.buy.cumulative = s.rows.sell.cumulative = 0;
  if (wParam == ipc::AM_REQUEST_FAILED || lParam == 0) {
    EndWait();
    return;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  ForwardReplyToMessageScreen(int32_t(kDeeperMarketReplyMessage), bytes, sizeof(protocol::DeeperMarketReply));
  // Never read past what came: the rest of a short reply counts as zero.
  protocol::DeeperMarketReply reply{};
  const size_t length = std::min({HostLink().CurrentReplyLength, ipc::kMaxReplyLength, sizeof reply});
  std::memcpy(&reply, bytes, length);
  // The length is tested as well as the error code because fields that did not come read as zero,
  // so a cut reply could pass for a good one. The same test comes first in the status text, so
  // errorText is used only if the reply reaches it.
  if (length < offsetof(protocol::DeeperMarketReply, errorText) || reply.error != 0) {
    Status(length < offsetof(protocol::DeeperMarketReply, errorText)
               ? std::string_view("Deeper market reply cut short")
               : protocol::FixedText(reply.errorText, sizeof reply.errorText));
    EmptyDepth(w);
    EndWait();
    return;
  }
  char text[48];
  std::snprintf(text, sizeof text, "Last Updation Time:%02d:%02d:%02d", reply.hour, reply.minute, reply.second);
  Status(text);
  const ListView list(GetDlgItem(w, kDeeperDepthList));
  list.DeleteAllItems();
  // The rows must be built before the items go in, since the items carry no text and have it
  // fetched from the state through Cell.
  BuildDeeperMarketRows(s.rows, reply);
  SetDlgItemText(w, kDeeperTotalBuyBox, DeeperTotalText(s.rows.totalBuy));
  SetDlgItemText(w, kDeeperTotalSellBox, DeeperTotalText(s.rows.totalSell));
  // All ten items are inserted whatever the row counts are. Rows beyond a side's count were reset
  // to quantity 0, which shows as a blank.
  for (size_t i = 0; i < kDepthRows; ++i) list.InsertCallbackItem(static_cast<int>(i), static_cast<LParam>(i));
  EndWait();
}

std::string Cell(size_t row, int column) {
  const DeeperMarketState& s = DeeperMarket();
  if (row >= kDepthRows) return {};
  const Hwnd w = s.window;
  const int selected = w ? ComboBox(GetDlgItem(w, kDeeperScripList)).CurSel() : -1;
  const int32_t index = selected < 0 ? -1 : selected;
  // The format follows the scrip selected in the first list. A rate of 123456 shows as 12.3456 for
  // segment X and as 1234.56 otherwise; a negative rate is blank unless the spread flag is 1. With
  // nothing selected, the plain format is used.
  const ScripMasterRecord* r = IsScripMasterIndex(index) ? &ScripMaster().scripMaster[static_cast<size_t>(index)] : nullptr;
  const bool currency = r && r->Segment == 'X';
  const bool spread = r && r->SpreadFlag == 1;
  const DeeperDepthRow& buy = s.rows.buy.rows[row];
  const DeeperDepthRow& sell = s.rows.sell.rows[row];
  switch (column) {
    case 0: return DeeperQuantityText(buy);
    case 1: return DeeperRateText(buy, currency, spread);
    case 2: return DeeperRateText(sell, currency, spread);
    case 3: return DeeperQuantityText(sell);
    default: return {};
  }
}

// Each cell on grey when its side's row is a price point, else on white.
LResult DrawDeeperMarketRow(NmLvCustomDraw& draw) {
  // The list sends the cell stage only if the two stages before it are answered with a request for
  // more: first for each item, then for each subitem.
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const auto row = static_cast<size_t>(draw.nmcd.dwItemSpec);
      const DeeperMarketState& s = DeeperMarket();
      // Columns 0 and 1 are the buy quantity and rate, 2 and 3 the sell rate and quantity, in the
      // same order as in Cell.
      const bool buyColumn = draw.iSubItem < 2;
      const bool shaded = row < kDepthRows &&
                          (buyColumn ? s.rows.buy.rows[row].pricePoint : s.rows.sell.rows[row].pricePoint) == 1;
      // White is set explicitly because a colour given to one cell otherwise carries over to the
      // next cells of the row.
      draw.clrTextBk = shaded ? kDeeperPricePointShade : RGB(255, 255, 255);
      return CDRF_NEWFONT;
    }
    default: return CDRF_DODEFAULT;
  }
}

LResult Notify(const NmHdr& header, LParam lParam) {
  if (int(header.idFrom) != kDeeperDepthList) return 0;
  if (header.code == LVN_GETDISPINFO) {
    auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
    if (WantsItemText(info->item))
      SetCallbackText(info->item, Cell(static_cast<size_t>(info->item.iItem), info->item.iSubItem));
    return 0;
  }
  if (header.code == NM_CUSTOMDRAW) return DrawDeeperMarketRow(*reinterpret_cast<NmLvCustomDraw*>(lParam));
  return 0;
}

// Follows a pick in either list: the other list, the current scrip and the scrip help move along.
// Picking another scrip empties the depth, so the old rows do not stand under a new name; nothing
// is sent to the host until Refresh.
void ChooseInList(Hwnd w, int id, uint32_t code) {
  DeeperMarketState& s = DeeperMarket();
  const ComboBox list(GetDlgItem(w, id));
  const ScripListStep step = ChooseScripListPosition(s.choice, code, list.CurSel(), list.IsDropped());
  if (step.otherPick) EmptyDepth(w);
  if (!step.apply) return;
  SelectInLists(step.position);
  s.current = step.position;
  const auto data = static_cast<int32_t>(list.ItemData(step.position));
  // The item data is the index stored by InitDeeperDialog; the check keeps any other value, such
  // as an error result, away from the scrip help.
  if (IsScripMasterIndex(data)) ShowInHelp(data);
}

void InitDeeperDialog(Hwnd w) {
  DeeperMarketState& s = DeeperMarket();
  // Set first, because the helpers that reach the dialog through the state do nothing while the
  // handle is 0.
  s.window = w;
  RestoreWindowPosition(kDeeperPositionName, w);
  SetFocus(GetDlgItem(w, kDeeperScripList));
  for (const int id : {kDeeperScripList, kDeeperCodeList}) {
    const Hwnd list = GetDlgItem(w, id);
    // The procedure that SubclassWindow replaces is kept with its list, both for passing messages
    // on and for putting it back in WM_DESTROY.
    if (list) s.listProcs.emplace_back(list, SubclassWindow(list, DeeperMarketComboTypeAheadProc));
  }
  const ListView depth(GetDlgItem(w, kDeeperDepthList));
  depth.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT,
                         LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
  static constexpr ListColumnSpec kColumns[] = {
      {"Cu. BQty", 60, true}, {"BRate", 72, true}, {"ORate", 72, true}, {"Cu. OQty", 60, true}};
  depth.InsertColumns(kColumns);
  const auto count = static_cast<int32_t>(ScripMaster().scripMaster.size());
  for (const int id : {kDeeperScripList, kDeeperCodeList}) {
    const ComboBox list(GetDlgItem(w, id));
    // Each item holds just its index, added in scrip master order. Selection, type-ahead and
    // Refresh all rely on position and index being the same number.
    for (int32_t i = 0; i < count; ++i) list.AddData(static_cast<uintptr_t>(i));
    list.SetCurSel(0);
  }
}

void Resize(Hwnd w, int width, int height) {
  (void)width;
  // Leaves the layout alone when the window is very low, which includes the height of 0 that comes
  // with minimizing, so the list height below stays above 100.
  if (height <= 180) return;
  auto place = [&](int id, int newWidth) {
    const Hwnd control = GetDlgItem(w, id);
    if (!control) return;
    Rect r{};
    GetWindowRect(control, &r);
    // GetWindowRect answers in screen coordinates while MoveWindow wants those of the parent's
    // client area. The x position is kept; at a height of 300 the control goes to y 280, and the
    // depth list becomes 220 high.
    Point corner{r.left, r.top};
    ScreenToClient(w, &corner);
    MoveWindow(control, corner.x, height - 20, newWidth, 18, true);
  };
  if (const Hwnd list = GetDlgItem(w, kDeeperDepthList)) {
    Rect r{};
    GetWindowRect(list, &r);
    Point corner{r.left, r.top};
    ScreenToClient(w, &corner);
    MoveWindow(list, corner.x, corner.y, r.right - r.left, height - 80, true);
  }
  place(kDeeperTotalLabel, 60);
  place(kDeeperBuyLabel, 10);
  place(kDeeperTotalBuyBox, 70);
  place(kDeeperSellLabel, 10);
  place(kDeeperTotalSellBox, 70);
}

WndProc DeeperBaseProc(Hwnd list) {
  for (const auto& [hwnd, proc] : DeeperMarket().listProcs)
    if (hwnd == list) return proc;
  return nullptr;
}

// Handles one typed character for either list. A search result of 0 or more selects that scrip
// here and in the other list and shows it in the help; a negative one moves nothing.
void DeeperTypeAhead(Hwnd list, char typed) {
  DeeperMarketState& s = DeeperMarket();
  const Hwnd w = GetParent(list);
  const bool codeList = GetDlgCtrlID(list) == kDeeperCodeList;
  const bool fiveLakh = IsDlgButtonChecked(w, kDeeperFiveLakhBox) == BST_CHECKED;
  const HelpTypeAheadStep step = ScripHelpTypeAheadChar(
      s.typeAhead, codeList ? HelpList::kScripCode : HelpList::kScripId, typed, fiveLakh, ScripMaster(), {});
  // The timer belongs to the combo box, not the dialog, so its message arrives in
  // DeeperMarketComboTypeAheadProc.
  if (step.startTimer) SetTimer(list, codeList ? kDeeperCodeTimer : kDeeperScripTimer, 2000, nullptr);
  if (step.scrip >= 0 && ComboBox(list).SetCurSel(step.scrip) >= 0) {
    ShowInHelp(step.scrip);
    ComboBox(GetDlgItem(w, codeList ? kDeeperScripList : kDeeperCodeList)).SetCurSel(step.scrip);
    s.current = step.scrip;
  }
  // Empties the depth only when the scrip has changed: with lastPick 12, reaching 15 empties it,
  // and a further character that stays on 15 does not empty it again.
  if (s.current != s.choice.lastPick) EmptyDepth(w);
  s.choice.lastPick = s.current;
}

}  // namespace

// There is no WS_VISIBLE, so the dialog starts hidden until a request or AM_SHOW_WINDOW shows it.
// The combo boxes are owner-drawn without CBS_HASSTRINGS: they hold numbers only, so the dialog
// procedure must paint the items and the type-ahead must do its own search.
const DialogTemplate NewDetails{
    "NEWDETAILS",
    "Deeper Market View",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 200, 230},
    DialogFont{"MS Sans Serif", 8},
    std::vector<DialogItem>{
        dlg::LText("", -1, {6, 4, 8, 8}, SS_GRAYRECT),
        dlg::LText("Deeper price pts", -1, {18, 4, 70, 8}),
        dlg::ComboBox(kDeeperScripList, {6, 16, 110, 120},
                      CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP),
        dlg::ComboBox(kDeeperCodeList, {120, 16, 46, 120},
                      CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP),
        dlg::CheckBox("5L", kDeeperFiveLakhBox, {170, 17, 24, 10}, BS_AUTOCHECKBOX | WS_TABSTOP),
        dlg::DefPushButton("&Refresh", kDeeperRefreshButton, {6, 32, 50, 14}),
        dlg::LText("", kDeeperStatusText, {60, 35, 136, 10}),
        dlg::ListView(kDeeperDepthList, {6, 50, 188, 150}, LVS_REPORT | LVS_SINGLESEL | WS_BORDER),
        dlg::LText("Total Depth", kDeeperTotalLabel, {6, 206, 40, 10}),
        dlg::LText("B:", kDeeperBuyLabel, {48, 206, 8, 10}),
        dlg::EditText(kDeeperTotalBuyBox, {58, 204, 50, 12}, ES_READONLY),
        dlg::LText("S:", kDeeperSellLabel, {112, 206, 8, 10}),
        dlg::EditText(kDeeperTotalSellBox, {122, 204, 50, 12}, ES_READONLY),
    }};

DeeperMarketState& DeeperMarket() { return *DeeperStatePointer(); }
// Replaces the whole state, including the window handle and the saved list procedures, so it
// belongs to a time when no dialog is open. A reference taken from DeeperMarket() before the call
// is dangling after it.
void ResetDeeperMarket() { DeeperStatePointer() = std::make_unique<DeeperMarketState>(); }

// WM_INITDIALOG runs inside this call, so the state already holds the window handle when it
// returns.
Hwnd CreateDeeperMarketWindow(Hwnd mainWindow) { return CreateDialog(NewDetails, mainWindow, DeeperMarketDlgProc); }

void RequestDeeperMarket(int32_t index) {
  DeeperMarketState& s = DeeperMarket();
  if (!IsScripMasterIndex(index) || !s.window) return;
  protocol::DeeperMarketRequest request{protocol::kDeeperMarketCode, 0,
                                        ScripMaster().scripMaster[static_cast<size_t>(index)].ScripCode};
  // The dialog is named as the receiver of the reply. A negative slot means the query was not
  // queued; Refresh is then enabled for another try and no wait is armed.
  const int slot =
      SendHostRequest(&request, sizeof request, protocol::kDeeperMarketConversion, s.window);
  s.current = index;
  ShowWindow(s.window, SW_SHOW);
  BringWindowToTop(s.window);
  SelectInLists(index);
  if (slot < 0) {
    Status("Deeper market query not sent: all slots full");
    EnableRefresh(true);
  } else {
    EnableRefresh(false);
    s.waiting = true;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        ConfiguredWait("DEEPER_MARKET", std::chrono::seconds(60)));
    // The lower bound of 1 matters for the cast: a wait of -1 would become 4294967295 ms. Setting
    // the timer again under the same id restarts it, so a new request gets its full wait.
    SetTimer(s.window, kDeeperWaitTimer, static_cast<uint32_t>(std::max<int64_t>(1, wait.count())), nullptr);
  }
  ShowWindow(s.window, SW_SHOW);
  BringWindowToTop(s.window);
  SetFocus(s.window);
}

LResult DeeperMarketComboTypeAheadProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  const WndProc base = DeeperBaseProc(list);
  // The character is not passed on, which keeps the combo box's own keyboard search from moving
  // the selection as well.
  if (message == WM_CHAR) {
    DeeperTypeAhead(list, static_cast<char>(wParam & 0xFF));
    return 0;
  }
  if (message == WM_TIMER && (wParam == kDeeperScripTimer || wParam == kDeeperCodeTimer)) {
    // Window timers repeat until killed, and this one is meant to fire once after a pause in
    // typing.
    KillTimer(list, wParam);
    ScripHelpTypeAheadTimer(DeeperMarket().typeAhead,
                            wParam == kDeeperCodeTimer ? HelpList::kScripCode : HelpList::kScripId);
    return 0;
  }
  // A list that is not in listProcs has no saved procedure, so its message is answered with 0
  // instead of being called through null.
  return base ? CallWindowProc(base, list, message, wParam, lParam) : 0;
}

intptr_t DeeperMarketDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  DeeperMarketState& s = DeeperMarket();
  switch (message) {
    case WM_INITDIALOG: InitDeeperDialog(w); return 1;
    case kDeeperMarketReplyMessage: DeeperReply(w, wParam, lParam); return 1;
    case ipc::AM_SHOW_WINDOW:
      if (IsWindowVisible(w)) {
        ShowWindow(w, SW_HIDE);
      } else {
        ShowWindow(w, SW_SHOW);
        BringWindowToTop(w);
      }
      return 1;
    case WM_TIMER:
      if (wParam == kDeeperWaitTimer) {
        KillTimer(w, kDeeperWaitTimer);
        // KillTimer does not take back a timer message already in the queue. Without this test,
        // one arriving just after the reply would replace the update time with the timeout text.
        if (s.waiting) {
          Log("no reply within the wait");
          Status("No reply to the deeper market query");
          EndWait();
        }
      }
      return 1;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const auto code = static_cast<uint32_t>(HIWORD(wParam));
      switch (id) {
        case kDeeperScripList:
        case kDeeperCodeList: ChooseInList(w, id, code); return 1;
        case kDeeperRefreshButton: {
          const int position = ComboBox(GetDlgItem(w, kDeeperScripList)).CurSel();
          // With no selection, the first scrip is asked for; if the scrip master is empty,
          // RequestDeeperMarket refuses index 0.
          s.current = position < 0 ? 0 : position;
          RequestDeeperMarket(s.current);
          return 1;
        }
        case IDCANCEL:
          if (IsWindowVisible(w)) {
            // The focus is handed on while this window is still visible, and only then is it
            // hidden.
            FocusVisibleWindowBelow(w);
            ShowWindow(w, SW_HIDE);
          }
          return 1;
        default: return 0;
      }
    }
    case WM_NOTIFY:
      // A dialog procedure's return value only says that the message was handled; the result the
      // list reads, such as the custom draw flags, must go through DWLP_MSGRESULT.
      SetWindowLongPtr(w, DWLP_MSGRESULT, Notify(*reinterpret_cast<const NmHdr*>(lParam), lParam));
      return 1;
    case WM_SIZE: Resize(w, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_CLOSE: ShowWindow(w, SW_HIDE); return 1;
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = 16;
      return 1;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) {
        // An item id of -1 means the combo box has no item to draw, so only the focus is painted.
        if (item->itemID == 0xFFFFFFFFu) {
          DrawFocusInColour(*item, 0, RGB(255, 255, 255));
          return 1;
        }
        // One message can carry several actions, so each flag is tested on its own. The item's
        // content comes first because the selection and focus are drawn over it.
        if (item->itemAction & ODA_DRAWENTIRE) {
          if (item->CtlID == kDeeperScripList) DrawScripNameItem(*item);
          else if (item->CtlID == kDeeperCodeList) DrawScripCodeItem(*item);
        }
        if (item->itemAction & ODA_SELECT) DrawSelectionInColour(*item, 0, RGB(0, 0, 255));
        if (item->itemAction & ODA_FOCUS) DrawFocusInColour(*item, 0, RGB(255, 255, 255));
      }
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(w);
      SetFocus(w);
      return 0;
    case WM_DESTROY:
      SaveWindowPosition(kDeeperPositionName, w);
      KillTimer(w, kDeeperWaitTimer);
      // The dialog gets WM_DESTROY before its children are destroyed, so the combo boxes finish
      // with their own procedures. Clearing the handle afterwards makes later requests and status
      // calls do nothing.
      for (const auto& [list, proc] : s.listProcs) SubclassWindow(list, proc);
      s.listProcs.clear();
      s.window = 0;
      return 0;
    default: return 0;
  }
}

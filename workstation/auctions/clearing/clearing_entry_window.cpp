#include "workstation/auctions/clearing/clearing_entry_window.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/window/beep.h"
#include "platform/window/controls/bars.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "protocol/transaction_codes.h"
#include "workstation/auctions/clearing/clearing_list_drawing.h"
#include "workstation/auctions/clearing/clearing_services.h"
#include "workstation/auctions/clearing/clearing_view_window.h"
#include "workstation/shell/ui/field_checks.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kEntryPositionName = "CHENTRY";
constexpr int kTradeWidths[5] = {15, 12, 15, 15, 16};  // Member Id, Sett No, Scrip Code, Recvd Qty, Client Id (w)

constexpr int kSingleControls[] = {kChMember,      kChSettlement, kChScrip,  kChQuantity, kChClient, kChSingleSubmit,
                                   kChCancel,      kChSingleReply, kChSingleFrame, 2649, 2650, 2651, 428, 2653, 2654};
constexpr int kBatchControls[] = {kChHeader,      kChList,          kChFastEntry,   kChBatchMember, kChBatchSettlement,
                                  kChBatchScrip,  kChBatchQuantity, kChBatchClient, kChSelectAll,   kChRemove,
                                  kChRemoveAll,   kChLoadFile,      kChBatchSubmit, kChSave,        kChChange,
                                  kChBatchReply,  1056,             2248,           2658,           2245,
                                  2660,           2661,             2662};
constexpr int kBatchButtons[] = {kChSelectAll, kChRemove, kChRemoveAll, kChLoadFile, kChBatchSubmit, kChSave, kChChange};
constexpr int kBatchFields[] = {kChBatchMember, kChBatchSettlement, kChBatchScrip, kChBatchQuantity, kChBatchClient};
constexpr int kSingleFields[] = {kChMember, kChSettlement, kChScrip, kChQuantity, kChClient};

std::unique_ptr<ChEntryState>& Pointer() {
  static auto state = std::make_unique<ChEntryState>();
  return state;
}

Hwnd EntryWindow() {
  const Hwnd w = ChEntry().window;
  return w && IsWindow(w) ? w : Hwnd{0};
}

void SingleReply(std::string_view text) {
  if (EntryWindow()) SetDlgItemText(EntryWindow(), kChSingleReply, text);
}

ClearingHouseBatchRecord* SlotAt(int slot) {
  auto& t = ChEntry().table;
  return slot >= 0 && size_t(slot) < t.size() ? &t[size_t(slot)] : nullptr;
}

void ShowTab(int tab) {
  for (int id : kSingleControls) ShowWindow(chentry::Item(id), tab == 0 ? SW_SHOW : SW_HIDE);
  for (int id : kBatchControls) ShowWindow(chentry::Item(id), tab == 1 ? SW_SHOW : SW_HIDE);
}

void ClearSingleFields() {
  for (int id : kSingleFields) SetDlgItemText(EntryWindow(), id, "");
}

void SubmitSingle() {
  const Hwnd w = EntryWindow();
  SingleReply(" ");
  ChTrade trade;
  const ChCheck check = CheckChSingleEntry(GetDlgItemText(w, kChMember), GetDlgItemText(w, kChSettlement),
                                           GetDlgItemText(w, kChScrip), GetDlgItemText(w, kChQuantity),
                                           GetDlgItemText(w, kChClient), trade);
  if (!check.ok()) {
    chentry::Beep();
    SingleReply(check.text);
    SetFocus(chentry::Item(kSingleFields[check.field]));
    return;
  }
  ChEntryState& s = ChEntry();
  s.origin = ChOrigin::Single;
  s.pending = trade;
  SingleReply(" Please Wait...");
  chentry::EnableSingleAndClose(false, false);
  EnableChBatchButtons(0);
  if (SendClearingHouseTradeEntry() == 0) {
    s.origin = ChOrigin::None;
    SingleReply("");
    chentry::EnableSingleAndClose(true, false);
    EnableChBatchButtons(1);
  }
}

void TakeSingleReply(WParam wParam, const uint8_t* reply) {
  ChEntryState& s = ChEntry();
  s.origin = ChOrigin::None;
  chentry::EnableSingleAndClose(true, false);
  EnableChBatchButtons(1);
  SetFocus(chentry::Item(kChSingleSubmit));
  if (wParam == kClearingRequestFailed || !reply) {
    chentry::Beep();
    SingleReply("Operation Failed");
    return;
  }
  Clearing().toMessageScreen(protocol::code::kClearingHouseTradeEntry, reply,
                             sizeof(protocol::ClearingHouseTradeEntryReply));
  protocol::ClearingHouseTradeEntryReply r;
  std::memcpy(&r, reply, sizeof r);
  if (r.status == 0) {
    char text[64];
    std::snprintf(text, sizeof text, "Transaction Successful Id is %ld", long(r.transactionId));
    SingleReply(text);
    ClearSingleFields();
    return;
  }
  SingleReply(std::string(r.text, strnlen(r.text, sizeof r.text)));
  chentry::Beep();
}

// The batch trade's outcome: its text kept with the record, then the next step.
void TakeBatchReply(WParam wParam, const uint8_t* reply) {
  ChEntryState& s = ChEntry();
  ClearingHouseBatchRecord* record = SlotAt(s.inFlightSlot);
  WParam outcome = kClearingRequestFailed;
  if (wParam == kClearingRequestFailed || !reply) {
    if (record) CopyChText(record->replyMessage, sizeof record->replyMessage, "Operation Failed");
  } else {
    Clearing().toMessageScreen(protocol::code::kClearingHouseTradeEntry, reply,
                               sizeof(protocol::ClearingHouseTradeEntryReply));
    protocol::ClearingHouseTradeEntryReply r;
    std::memcpy(&r, reply, sizeof r);
    if (record)
      CopyChText(record->replyMessage, sizeof record->replyMessage, std::string_view(r.text, strnlen(r.text, sizeof r.text)));
    if (r.status != 0) chentry::Beep();
    outcome = r.status == 0 ? 1 : 0;
  }
  SendMessage(EntryWindow(), kChBatchStepMessage, outcome, 0);
}

std::string TradeCell(const ClearingHouseBatchRecord& r, int column) {
  char text[32];
  switch (column) {
    case 0: std::snprintf(text, sizeof text, "%ld", long(r.memberId)); return text;
    case 1: std::snprintf(text, sizeof text, "%hd", r.settlementNumber); return text;
    case 2: std::snprintf(text, sizeof text, "%ld", long(r.scripCode)); return text;
    case 3: std::snprintf(text, sizeof text, "%ld", long(r.receivedQuantity)); return text;
    default: return TradeOf(r).clientId;
  }
}

void DrawTrade(const DrawItemStruct& item) {
  if (!item.hDC) return;
  const bool header = item.CtlID == kChHeader;
  if (!header && item.itemID == 0xFFFFFFFFu) return DrawItemFocus(item, -1);
  if (!header && item.itemAction == ODA_SELECT) return DrawItemSelection(item, 0);
  if (!header && item.itemAction == ODA_FOCUS) return DrawItemFocus(item, -1);
  const ClearingHouseBatchRecord* r = header ? nullptr : SlotAt(int(item.itemData));
  if (!header && !r) return;
  static constexpr std::string_view kTitles[5] = {"Member Id", "Sett No", "Scrip Code", "Recvd Qty", "Client Id"};
  const int w = ChEntry().averageWidth;
  std::vector<ClearingCell> cells;
  for (int c = 0; c < 5; ++c)
    cells.push_back({header ? std::string(kTitles[c]) : TradeCell(*r, c), kTradeWidths[c] * w, DT_LEFT,
                     header ? RGB(0, 0, 128) : RGB(0, 0, 0), 3 * w});
  Rect area = item.rcItem;
  area.left += 10;
  DrawClearingCells(item, area, cells);
  if (!header && (item.itemState & ODS_SELECTED)) DrawItemSelection(item, 0);
  if (!header && (item.itemState & ODS_FOCUS)) DrawItemFocus(item, -1);
}

void SelectionChanged() {
  const int n = chentry::ItemCount();
  const int selected = int(SendMessage(chentry::List(), LB_GETSELCOUNT, 0, 0));
  ChEntryState& s = ChEntry();
  s.allSelected = n > 0 && selected == n;
  SetDlgItemText(EntryWindow(), kChSelectAll, s.allSelected ? "Deselect A&ll" : "Select A&ll");
  chentry::BatchReply("");
  chentry::FillBatchFields();
}

void SelectAllTrades() {
  const int n = chentry::ItemCount();
  char text[64];
  if (n <= 0) {
    chentry::BatchReply("Batch Trades do not exist");
    chentry::Beep();
    return;
  }
  const int selected = int(SendMessage(chentry::List(), LB_GETSELCOUNT, 0, 0));
  const bool select = selected != n;
  SendMessage(chentry::List(), LB_SETSEL, select ? 1 : 0, LParam(-1));
  std::snprintf(text, sizeof text, select ? "%ld Trade(s) selected" : "%ld Trade(s) deselected", long(n));
  chentry::BatchReply(text);
  ChEntry().allSelected = select;
  SetDlgItemText(EntryWindow(), kChSelectAll, select ? "Deselect A&ll" : "Select A&ll");
  InvalidateRect(chentry::List(), nullptr, true);
}

bool Confirmed(std::string_view caption) {
  return MessageBox(EntryWindow(), "Confirm ?", caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void EmptyBatchFields() {
  for (int id : kBatchFields) SetDlgItemText(EntryWindow(), id, "");
}

void Remove() {
  if (chentry::ItemCount() <= 0) return chentry::BatchReply("Batch Trades do not exist");
  const std::vector<int> items = chentry::SelectedItems();
  if (items.empty()) return chentry::BatchReply("No Trade(s) selected");
  if (!Confirmed("Delete --- ")) return;
  // From the last position back, so the positions before stay true.
  int removed = 0;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (ClearingHouseBatchRecord* r = SlotAt(chentry::SlotOfItem(*it))) FreeChBatchRecord(*r);
    if (SendMessage(chentry::List(), LB_DELETESTRING, WParam(*it), 0) >= 0) ++removed;
  }
  EmptyBatchFields();
  char text[64];
  std::snprintf(text, sizeof text, "%d Trade(s) deleted", removed);
  chentry::BatchReply(text);
  chentry::ResetSelectAll();
}

void RemoveAll() {
  const int n = chentry::ItemCount();
  if (n <= 0) return chentry::BatchReply("Batch Trades do not exist");
  if (!Confirmed("Delete All Trades -- ")) return;
  SendMessage(chentry::List(), LB_RESETCONTENT, 0, 0);
  for (ClearingHouseBatchRecord& r : ChEntry().table) FreeChBatchRecord(r);
  EmptyBatchFields();
  char text[64];
  std::snprintf(text, sizeof text, "%ld Trade(s) deleted", long(n));
  chentry::BatchReply(text);
  chentry::ResetSelectAll();
}

void ChangeTrade() {
  const Hwnd w = EntryWindow();
  if (chentry::ItemCount() <= 0) {
    chentry::BatchReply("Batch Trades do not exist");
    chentry::Beep();
    return;
  }
  const std::vector<int> items = chentry::SelectedItems();
  if (items.empty()) return chentry::BatchReply("No Trade Selected");
  if (items.size() > 1) return chentry::BatchReply("Multiple Trades Selected");
  const int caret = int(SendMessage(chentry::List(), LB_GETCARETINDEX, 0, 0));
  const int item = caret >= 0 ? caret : items.front();
  ClearingHouseBatchRecord* r = SlotAt(chentry::SlotOfItem(item));
  if (!r) return chentry::BatchReply("Error while Uploading Batch Order, Please Submit again");
  const std::string settlement = GetDlgItemText(w, kChBatchSettlement), scrip = GetDlgItemText(w, kChBatchScrip);
  const std::string member = GetDlgItemText(w, kChBatchMember), quantity = GetDlgItemText(w, kChBatchQuantity);
  const std::string client = GetDlgItemText(w, kChBatchClient);
  ChTrade trade;
  const ChCheck check = CheckChChange(settlement, scrip, member, quantity, client, trade);
  const ChTrade now = TradeOf(*r);
  if (check.ok() && trade.settlementNumber == now.settlementNumber && trade.scripCode == now.scripCode &&
      trade.memberId == now.memberId && trade.receivedQuantity == now.receivedQuantity &&
      trade.clientId == now.clientId) {
    chentry::BatchReply("No Attributes updated.");
    SetFocus(chentry::Item(kChChange));
    return;
  }
  if (!check.ok()) {
    // Every field is checked before any is stored: a refusal leaves the record whole.
    chentry::Beep();
    chentry::BatchReply(check.text);
    SetFocus(chentry::Item(kBatchFields[check.field]));
    return;
  }
  StoreChTrade(*r, trade);
  const int slot = chentry::SlotOfItem(item);
  SendMessage(chentry::List(), LB_DELETESTRING, WParam(item), 0);
  SendMessage(chentry::List(), LB_INSERTSTRING, WParam(item), LParam(slot));
  SendMessage(chentry::List(), LB_SETSEL, 1, LParam(item));
  SendMessage(chentry::List(), LB_SETCARETINDEX, WParam(item), 0);
  chentry::BatchReply("Entry Updated");
}

WndProc g_tradeListProc = nullptr;
LResult TradeListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  ChEntryState& s = ChEntry();
  if (message == WM_RBUTTONDOWN) {
    const std::vector<int> items = chentry::SelectedItems();
    if (items.size() > 1) {
      MessageBox(EntryWindow(), "Message for only one \nitem can be shown", "! Error !", MB_OK);
    } else if (items.size() == 1 && s.popup) {
      const int caret = int(SendMessage(list, LB_GETCARETINDEX, 0, 0));
      if (const ClearingHouseBatchRecord* r = SlotAt(chentry::SlotOfItem(caret >= 0 ? caret : items.front()))) {
        SetWindowText(s.popup, std::string_view(r->replyMessage, strnlen(r->replyMessage, sizeof r->replyMessage)));
        ShowWindow(s.popup, SW_SHOW);
      }
    }
    return 0;
  }
  if (message == WM_RBUTTONUP && s.popup) {
    ShowWindow(s.popup, SW_HIDE);
    SetWindowText(s.popup, "");
    return 0;
  }
  const LResult result = CallWindowProc(g_tradeListProc, list, message, wParam, lParam);
  if (message == WM_HSCROLL) SendMessage(chentry::Item(kChHeader), WM_HSCROLL, wParam, 0);
  return result;
}

void InitialiseEntry(Hwnd dialog) {
  ChEntryState& s = ChEntry();
  s.window = dialog;
  s.averageWidth = DialogCharWidths(dialog).average;
  SendMessage(chentry::Item(kChHeader), LB_ADDSTRING, 0, 0);
  g_tradeListProc = SubclassWindow(chentry::List(), TradeListProc);
  s.popup = chentry::Item(kChPopup);
  SendMessage(chentry::Item(kChClient), EM_LIMITTEXT, WParam(kClientIdMax), 0);
  SendMessage(chentry::Item(kChBatchClient), EM_LIMITTEXT, WParam(kClientIdMax), 0);
  ClearSingleFields();
  SingleReply("");
  const Hwnd tabs = chentry::Item(kChTabs);
  for (const char* title : {"Single Entry", "Batch Entry"}) {
    TcItem tab;
    tab.mask = TCIF_TEXT;
    std::string text = title;
    tab.pszText = text.data();
    SendMessage(tabs, TCM_INSERTITEM, WParam(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0)), LParam(&tab));
  }
  SendMessage(tabs, TCM_SETCURSEL, 0, 0);
  ShowTab(0);
  RestoreWindowPosition(kEntryPositionName, dialog);
}

void Close(Hwnd dialog) {
  ChEntryState& s = ChEntry();
  if (s.fileDialogOpen) {
    MessageBox(dialog, "Load/Save File window open.Cannot close window.", "Error", MB_OK | MB_ICONSTOP);
    return;
  }
  if (s.origin == ChOrigin::Batch) return;  // Close is greyed while a batch is submitted
  if (s.loadErrors && IsWindow(s.loadErrors)) DestroyWindow(s.loadErrors);
  DestroyWindow(dialog);
}

// Enter: the fast-entry line when its box has the focus, else the single entry's Submit.
void Enter(int id) {
  const Hwnd focus = GetFocus();
  if (focus && focus == chentry::Item(kChFastEntry)) {
    const int slot = FindFreeChBatchSlot(ChEntry().table, 0);
    ParseChFastEntryLine(slot);
    return;
  }
  if (id == kChSingleSubmit || (id == IDOK && IsWindowVisible(chentry::Item(kChSingleSubmit))))
    if (IsWindowEnabled(chentry::Item(kChSingleSubmit))) SubmitSingle();
}

void Command(Hwnd dialog, int id, int code) {
  switch (id) {
    case kChSingleSubmit:
    case kChFastOk:
    case IDOK: Enter(id); return;
    case kChCancel:
      ClearSingleFields();
      SingleReply("");
      return;
    case kChSingleReply:
      if (code == EN_SETFOCUS) SingleReply("");
      return;
    case kChBatchReply:
      if (code == EN_SETFOCUS) chentry::BatchReply("");
      return;
    case kChList:
      if (code == LBN_SELCHANGE) SelectionChanged();
      return;
    case kChSelectAll: SelectAllTrades(); return;
    case kChRemove: Remove(); return;
    case kChRemoveAll: RemoveAll(); return;
    case kChChange: ChangeTrade(); return;
    case kChLoadFile: LoadChBatchFile(); return;
    case kChSave: SaveChBatchFile(dialog); return;
    case kChBatchSubmit: StartChBatchSubmission(); return;
    case kChClose: Close(dialog); return;
    case IDCANCEL:
      FocusVisibleWindowBelow(dialog);
      Close(dialog);
      return;
    default: return;
  }
}

}  // namespace

namespace chentry {

Hwnd Item(int id) { return GetDlgItem(EntryWindow(), id); }
Hwnd List() { return Item(kChList); }
int ItemCount() { return EntryWindow() ? int(SendMessage(List(), LB_GETCOUNT, 0, 0)) : 0; }
void BatchReply(std::string_view text) {
  if (EntryWindow()) SetDlgItemText(EntryWindow(), kChBatchReply, text);
}
void Beep() { MessageBeep(0xFFFFFFFF); }

std::vector<int> SelectedItems() {
  const int n = int(SendMessage(List(), LB_GETSELCOUNT, 0, 0));
  std::vector<int> items(size_t(std::max(n, 0)));
  if (n > 0) SendMessage(List(), LB_GETSELITEMS, WParam(n), LParam(items.data()));
  return items;
}

std::optional<std::vector<int>> SelectedItemsForBatch(std::string_view handleFailed, std::string_view pointerFailed) {
  const LResult n = SendMessage(List(), LB_GETSELCOUNT, 0, 0);
  std::vector<int> items;
  try {
    items.resize(size_t(std::max<LResult>(n, 0)));
  } catch (const std::bad_alloc&) {
    MessageBox(EntryWindow(), handleFailed, "Batch Upload", MB_OK);
    return std::nullopt;
  }
  if (n < 0 || (n > 0 && SendMessage(List(), LB_GETSELITEMS, WParam(n), LParam(items.data())) != n)) {
    MessageBox(EntryWindow(), pointerFailed, "Batch Upload", MB_OK);
    return std::nullopt;
  }
  return items;
}

int SlotOfItem(int item) {
  if (item < 0 || item >= ItemCount()) return -1;
  const LResult data = SendMessage(List(), LB_GETITEMDATA, WParam(item), 0);
  return data >= 0 && data < kChBatchSlots ? int(data) : -1;
}

void FillBatchFields() {
  const Hwnd w = EntryWindow();
  const int caret = int(SendMessage(List(), LB_GETCARETINDEX, 0, 0));
  const ClearingHouseBatchRecord* r =
      caret >= 0 && SendMessage(List(), LB_GETSEL, WParam(caret), 0) > 0 ? SlotAt(SlotOfItem(caret)) : nullptr;
  if (!r) {
    for (int id : kBatchFields) SetDlgItemText(w, id, "");
    return;
  }
  SetDlgItemText(w, kChBatchMember, std::to_string(r->memberId));
  SetDlgItemText(w, kChBatchSettlement, std::to_string(r->settlementNumber));
  SetDlgItemText(w, kChBatchScrip, std::to_string(r->scripCode));
  SetDlgItemText(w, kChBatchQuantity, std::to_string(r->receivedQuantity));
  SetDlgItemText(w, kChBatchClient, TradeOf(*r).clientId);
}

void ResetSelectAll() {
  ChEntry().allSelected = false;
  SetDlgItemText(EntryWindow(), kChSelectAll, "Select A&ll");
}

void EnableSingleAndClose(bool enable, bool closeToo) {
  EnableWindow(Item(kChSingleSubmit), enable);
  EnableWindow(Item(kChCancel), enable);
  if (!closeToo) return;
  EnableWindow(Item(kChClose), enable);
  if (const HMenu m = GetSystemMenu(EntryWindow(), false)) EnableMenuItem(m, SC_CLOSE, enable ? MF_ENABLED : MF_GRAYED);
}

}  // namespace chentry

const DialogTemplate CHENTRY{
    "CHENTRY",
    "Clearing House Entry",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 340, 264},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::Control("", kChTabs, WC_TABCONTROL, WS_TABSTOP, {4, 4, 332, 14}),
        // Single Entry.
        dlg::GroupBox("", kChSingleFrame, {10, 24, 320, 120}),
        dlg::LText("Member Id", 2649, {24, 40, 60, 8}),
        dlg::EditText(kChMember, {96, 38, 80, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("Settlement No.", 2650, {24, 58, 60, 8}),
        dlg::EditText(kChSettlement, {96, 56, 80, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("ScripCode", 2651, {24, 76, 60, 8}),
        dlg::EditText(kChScrip, {96, 74, 80, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("Quantity", 428, {24, 94, 60, 8}),
        dlg::EditText(kChQuantity, {96, 92, 80, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("Client Id", 2653, {24, 112, 60, 8}),
        dlg::EditText(kChClient, {96, 110, 80, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_UPPERCASE),
        dlg::DefPushButton("&Submit", kChSingleSubmit, {216, 56, 60, 14}),
        dlg::PushButton("&Cancel", kChCancel, {216, 78, 60, 14}),
        dlg::LText("Reply :", 2654, {10, 156, 30, 8}),
        dlg::Control("", kChSingleReply, "EDIT", WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, {42, 154, 290, 12}),
        // Batch Entry.
        ClearingHeaderList(kChHeader, {6, 22, 328, 12}),
        dlg::ListBox(kChList, {6, 34, 328, 110},
                     LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
                         WS_HSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::Hidden(dlg::EditText(kChPopup, {6, 130, 328, 13}, ES_READONLY | WS_BORDER)),
        dlg::LText("Fast Entry ", 1056, {6, 150, 40, 8}),
        dlg::EditText(kChFastEntry, {48, 148, 220, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_UPPERCASE),
        dlg::Hidden(dlg::PushButton("ok", kChFastOk, {272, 148, 20, 12})),
        dlg::LText("Member Id", 2248, {6, 164, 60, 8}),
        dlg::EditText(kChBatchMember, {6, 174, 60, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("Sett No", 2658, {70, 164, 40, 8}),
        dlg::EditText(kChBatchSettlement, {70, 174, 40, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("Scrip Code", 2245, {114, 164, 60, 8}),
        dlg::EditText(kChBatchScrip, {114, 174, 60, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("Quantity", 2660, {178, 164, 60, 8}),
        dlg::EditText(kChBatchQuantity, {178, 174, 60, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("Client Id", 2661, {242, 164, 70, 8}),
        dlg::EditText(kChBatchClient, {242, 174, 70, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_UPPERCASE),
        dlg::PushButton("Select A&ll", kChSelectAll, {6, 192, 50, 14}),
        dlg::PushButton("&Remove", kChRemove, {60, 192, 50, 14}),
        dlg::PushButton("Remove &All", kChRemoveAll, {114, 192, 50, 14}),
        dlg::PushButton("Load &File", kChLoadFile, {168, 192, 50, 14}),
        dlg::PushButton("&Submit", kChBatchSubmit, {222, 192, 50, 14}),
        dlg::PushButton("Sa&ve", kChSave, {276, 192, 50, 14}),
        dlg::PushButton("&Change", kChChange, {6, 210, 50, 14}),
        dlg::LText("Reply ", 2662, {6, 230, 24, 8}),
        dlg::Control("", kChBatchReply, "EDIT", WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, {32, 228, 302, 12}),
        dlg::PushButton("Cl&ose", kChClose, {276, 246, 56, 14}),
    }};

ChEntryState& ChEntry() { return *Pointer(); }

Hwnd CreateClearingHouseEntryWindow(Hwnd mainWindow) {
  if (const Hwnd w = EntryWindow()) return w;
  ChEntryState& s = ChEntry();
  try {
    s.table.assign(kChBatchSlots, ClearingHouseBatchRecord{});
  } catch (const std::bad_alloc&) {
    MessageBox(mainWindow, "GlobalAlloc for DataInfo Failed", "error", MB_OK);
    return 0;
  }
  const Hwnd dialog = CreateDialog(CHENTRY, mainWindow, ChEntryDlgProc);
  if (!dialog) s.table.clear();
  return dialog;
}

void ShowClearingHouseEntryWindow() {
  Hwnd w = EntryWindow();
  if (!w) w = Clearing().createWindow(kEntryPositionName);
  if (!w) return;
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
}

int SendClearingHouseTradeEntry() {
  const protocol::ClearingHouseTradeEntryRequest q = MakeChTradeEntryRequest(ChEntry().pending);
  if (Clearing().sendRequest(&q, int(sizeof q), protocol::code::kClearingHouseTradeEntry, EntryWindow()) < 0) {
    MessageBox(EntryWindow(), " All Slots Full ! Cannot Send Request", "ERROR", MB_OK | MB_ICONSTOP);
    return 0;
  }
  return 1;
}

void SubmitChBatchRecord(int slot) {
  ChEntryState& s = ChEntry();
  const ClearingHouseBatchRecord* r = SlotAt(slot);
  if (!r) return;
  s.origin = ChOrigin::Batch;
  s.inFlightSlot = slot;
  s.pending = TradeOf(*r);
  EnableChBatchButtons(0);
  chentry::EnableSingleAndClose(false, true);
  if (SendClearingHouseTradeEntry() == 0) {
    s.origin = ChOrigin::None;
    chentry::EnableSingleAndClose(true, true);
    EnableChBatchButtons(1);
  }
}

void EnableChBatchButtons(int enable) {
  for (int id : kBatchButtons) EnableWindow(chentry::Item(id), enable != 0);
  EnableWindow(chentry::Item(kChTabs), enable != 0);
  EnableChViewButtons(enable != 0);
}

int RemoveSubmittedChBatchRecord(int slot) {
  ChEntryState& s = ChEntry();
  // The trade in flight is the item it was taken from: no search of the list.
  int item = s.inFlightItem;
  if (chentry::SlotOfItem(item) != slot) return 0;
  if (SendMessage(chentry::List(), LB_DELETESTRING, WParam(item), 0) < 0) return 0;
  if (ClearingHouseBatchRecord* r = SlotAt(slot)) FreeChBatchRecord(*r);
  s.inFlightItem = -1;
  EmptyBatchFields();
  return 1;
}

intptr_t ChEntryDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  ChEntryState& s = ChEntry();
  switch (message) {
    case WM_INITDIALOG: InitialiseEntry(dialog); return 1;
    case WM_COMMAND: Command(dialog, int(LOWORD(wParam)), int(HIWORD(wParam))); return 1;
    case WM_NOTIFY:
      if (const auto* h = reinterpret_cast<const NmHdr*>(lParam); h && h->idFrom == uintptr_t(kChTabs) &&
                                                                  h->code == TCN_SELCHANGE)
        ShowTab(int(SendMessage(chentry::Item(kChTabs), TCM_GETCURSEL, 0, 0)));
      return 1;
    case WM_CLOSE: Close(dialog); return 1;
    case kChEntryReplyMessage: {
      const auto* reply = reinterpret_cast<const uint8_t*>(lParam);
      if (s.origin == ChOrigin::Batch) TakeBatchReply(wParam, reply);
      else if (s.origin == ChOrigin::Single) TakeSingleReply(wParam, reply);
      else Clearing().log("5001 reply with no trade in flight: passed over");
      return 1;
    }
    case kChBatchStepMessage: TakeChBatchStep(wParam); return 1;
    case kChBatchButtonsMessage:
      EnableChBatchButtons(1);
      return 1;
    case WM_MEASUREITEM:
    case WM_DRAWITEM: return AnswerClearingListItem(message, lParam, DrawTrade);
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      return 0;
    case WM_DESTROY:
      SaveWindowPosition(kEntryPositionName, dialog);
      s.table.clear();
      s.table.shrink_to_fit();
      if (s.window == dialog) s.window = 0;
      s.origin = ChOrigin::None;
      s.popup = 0;
      Clearing().forgetWindow(kEntryPositionName);
      return 0;
    default: return 0;
  }
}

/*
 * Lets the user select trades in the admin trade list by filters, give them a new client id or
 * client type, and send them for rectification. RectifySelectedTrades copies the prepared entries
 * into the shared trade log and starts SubmitAdminRectification, which checks entries in order and
 * sends the first that passes. Nothing more goes out until HandleAdminRectificationReply has
 * booked the answer and asked for the next entry; EndSubmission then clears the counters and
 * reopens the controls. The panel state ties the two sides together: entryTrades maps a log entry
 * to its store index, and lastSent names the entry whose answer is awaited. A subclassed list
 * procedure keeps the filters in step with the focused row and shows refusal messages.
 */
#include "workstation/admin/trades/rectification_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/admin/trade_log.h"
#include "workstation/admin/trades/admin_trade_view.h"
#include "workstation/admin/trades/admin_trades_window.h"
#include "workstation/admin/trades/rectification_panel_rules.h"
#include "workstation/market/client_types.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/trades/rectification/rectification_requests.h"
#include "workstation/trades/rectlog/trade_rect_log.h"

using namespace platform;

namespace {

// As wParam of a reply this value ends the submission, even if lParam carries a reply.
constexpr WParam kReplyFailed = 1174;
// Switched together with the panel's controls, so they are closed while an answer is awaited.
constexpr int kToolbarButtons[] = {1418, 1423, 1424};
constexpr int kPanelControls[] = {kPanelSaveTrades, kPanelSelect, kPanelBatchUpload, kPanelRectify,
                                  kPanelNewClientId, kPanelClientType};
constexpr int kFilterEdits[] = {kPanelTraderFilter, kPanelOrderFilter, kPanelScripFilter, kPanelClientFilter};
// In pixels, since the pop-up is made with CreateWindowEx and not from a dialog template.
constexpr int kPopUpHeight = 26;

// Held by pointer so that ResetRectificationPanel can swap in a fresh state. The swap destroys the
// old object, so a reference obtained from P() must not be kept across a reset.
std::unique_ptr<RectificationPanelState>& PanelPointer() {
  static std::unique_ptr<RectificationPanelState> state = std::make_unique<RectificationPanelState>();
  return state;
}
RectificationPanelState& P() { return *PanelPointer(); }

Hwnd View() {
  const Hwnd w = AdminTradeView().window;
  return w && IsWindow(w) ? w : Hwnd{0};
}
// Gives 0 before the panel is made and after it is destroyed; Item then finds no control either.
Hwnd Panel() { return P().panel && IsWindow(P().panel) ? P().panel : Hwnd{0}; }
Hwnd Item(int id) { return GetDlgItem(Panel(), id); }
ListView PanelList() { return ListView(GetDlgItem(View(), kAdminTradesList)); }
ComboBox TypeCombo() { return ComboBox(Item(kPanelClientType)); }

void Status(std::string_view text) { SetDlgItemText(Panel(), kPanelStatus, text); }
void Beep() { MessageBeep(0xFFFFFFFF); }
// Boxes are owned by the view, not by the panel, which is only a child window inside it.
int Box(std::string_view text, std::string_view caption, uint32_t type) {
  return AdminTradeView().services.showBox(View(), text, caption, type);
}
std::string TextOf(int id) { return GetDlgItemText(Panel(), id); }
void SetCaption(std::string_view caption) { SetDlgItemText(Panel(), kPanelSelect, caption); }
// The button's caption is itself the record of the mode: no flag is kept, so whoever changes the
// caption changes what the next press does.
bool Deselecting() { return TextOf(kPanelSelect) == kDeselectCaption; }

// The list's store indices in list order.
std::vector<size_t> ListedTrades() {
  const ListView list = PanelList();
  std::vector<size_t> rows;
  const int n = list.ItemCount();
  // A negative count would turn into a huge size in the cast, so it is taken as 0.
  rows.reserve(size_t(n > 0 ? n : 0));
  for (int r = 0; r < n; ++r) rows.push_back(size_t(list.ItemData(r)));
  return rows;
}

const AdminTradeRecord* TradeAtRow(int row) {
  const auto& store = AdminTradeView().store;
  const LParam data = PanelList().ItemData(row);
  // FocusedItem gives -1 when no row has the focus; such a row, or one without a record, yields
  // null.
  return row >= 0 && data >= 0 && size_t(data) < store.size() ? &store[size_t(data)] : nullptr;
}

// Pairs each selected row with its store index. Rows without a record are left out, so callers may
// index the store with the result directly.
std::vector<SelectedTrade> SelectedTrades() {
  std::vector<SelectedTrade> out;
  const ListView list = PanelList();
  for (int row : list.SelectedItems()) {
    const LParam data = list.ItemData(row);
    if (data >= 0 && size_t(data) < AdminTradeView().store.size()) out.push_back({size_t(data), row});
  }
  return out;
}

void Deselect(size_t storeIndex, bool unfocus) {
  const ListView list = PanelList();
  // The row is looked up afresh from the store index, because sorting or inserting may have moved
  // it since the trade was selected.
  const int row = list.FindItemByData(LParam(storeIndex));
  if (row < 0) return;
  list.Select(row, false);
  if (unfocus && list.FocusedItem() == row) list.SetFocusedItem(-1);
}

// The combo's choice: a row of ClientTypeTable, or none for "-Select-".
int ChosenTypeRow() {
  const ComboBox combo = TypeCombo();
  const int at = combo.CurSel();
  if (at < 0) return kNoClientTypeChosen;
  // The choice is matched by name and not by its position, so the result is a ClientTypeTable row
  // whether or not the combo sorts its entries.
  const std::string name = combo.Text(at);
  for (size_t i = 0; i < ClientTypeTable.size(); ++i)
    if (name == ClientTypeTable[i].Name) return int(i);
  return kNoClientTypeChosen;
}
void ChooseNoType() { TypeCombo().SetCurSel(TypeCombo().FindExact(kNoTypeChosen)); }
bool OwnChosen() {
  const int row = ChosenTypeRow();
  return row >= 0 && std::string_view(ClientTypeTable[size_t(row)].Name) == "OWN";
}

// EnableRectificationInputs: the selected trades decide which inputs stay open.
void EnableRectificationInputs() {
  std::vector<const AdminTradeRecord*> selected;
  // These pointers lead into the store's vector and hold only until it grows, so they are used at
  // once and not kept.
  for (const SelectedTrade& s : SelectedTrades()) selected.push_back(&AdminTradeView().store[s.storeIndex]);
  const PanelInputs in = RectificationInputsFor(selected);
  // On a reset the type goes back to "-Select-" and the id is emptied before the inputs are opened
  // or closed.
  if (in.reset) {
    ChooseNoType();
    SetDlgItemText(Panel(), kPanelNewClientId, "");
  }
  const bool ownTyped = !in.reset && OwnChosen();  // the edit keeps "OWN", closed
  EnableWindow(Item(kPanelNewClientId), in.clientIdEnabled && !ownTyped);
  EnableWindow(Item(kPanelClientType), in.clientTypeEnabled);
}

void ShowCount(int id, long n) { SetDlgItemText(Panel(), id, std::to_string(n)); }

// Callers build the status text from the counters in the argument itself, which is evaluated
// before the lines below set them to zero. Calling PanelSubmittedText after this function would
// report nothing but zeros.
void EndSubmission(std::string_view status) {
  RectificationPanelState& p = P();
  p.submitting = false;
  p.lastSent = -1;
  p.accepted = p.rejected = p.refused = 0;
  p.selectedFigure = 0;
  Status(status);
  SetCaption(kSelectCaption);
  EnableAdminTradeControls(true);
  EnableWindow(Item(kPanelBatchUpload), true);
  EnableWindow(Item(kPanelNewClientId), true);
}

bool AnySelected() { return PanelList().SelectedCount() > 0; }

// The first entry from `from` that passes the checks is sent; refused ones
// are told and deselected. False when the submission ended.
bool SubmitAdminRectification(int32_t from) {
  RectificationPanelState& p = P();
  TradeLogStore& log = TradeLog();
  for (int32_t i = from; i < log.count; ++i) {
    // Checked just before sending, one entry at a time, so a refused entry does not hold back
    // those after it.
    const int error = CheckRectificationRecord(log.entries[size_t(i)], p.context);
    if (error != 0) {
      SetDlgItemText(Panel(), kPanelNewClientId, "");
      ChooseNoType();
      Box(RectificationErrorText(error), "ERROR", MB_OK | MB_SYSTEMMODAL);
      // entryTrades runs parallel to the log's entries, so index i names the same trade in both.
      Deselect(p.entryTrades[size_t(i)], false);
      ++p.refused;
      if (!AnySelected()) {
        // Before anything was sent, the figure is the selection less the refusals: 3 selected and
        // 3 refused give 0. Once an entry has gone out, the accepted answers are counted instead.
        const long submitted = p.lastSent < 0 ? long(p.selectedFigure - p.refused) : long(p.accepted);
        EndSubmission(PanelSubmittedText(p.selectedFigure, submitted, p.rejected > 0));
        return false;
      }
      continue;
    }
    // View() is named as the window for the answer, which arrives there as
    // kAdminRectificationReply and is passed on to HandleAdminRectificationReply.
    if (!SendTradeRectification(i, View())) {
      // SendTradeRectification said why (every slot busy).
      EndSubmission(PanelSubmittedText(p.selectedFigure, p.accepted, p.rejected > 0));
      return false;
    }
    // Set only after the send succeeded; the reply handler uses it to find the entry that was
    // answered and to go on from the one after it.
    p.lastSent = i;
    // The controls stay closed until EndSubmission, so neither the selection buttons nor the
    // inputs can be used between a request and its answer.
    EnableAdminTradeControls(false);
    return true;
  }
  // Reached when no entry is left to send although some rows are still selected, for instance one
  // whose answer had a negative status.
  EndSubmission(PanelSubmittedText(p.selectedFigure, p.lastSent < 0 ? long(p.selectedFigure - p.refused) : long(p.accepted),
                                   p.rejected > 0));
  return false;
}

// An accepted answer: the first admin trade of the entry's trade id, scrip
// and side takes the new client id and type.
void ApplyToAdminTrade(const TradeLogEntry& e) {
  const AdminTradeViewState& v = AdminTradeView();
  // The lookup uses trade number, scrip and side, the same key as FindAdminTradeOfEntry; an entry
  // without a match changes nothing.
  const auto found = v.firstOfTrade.find(std::make_tuple(uint32_t(e.tradeNumber), int32_t(e.scripCode), char(e.side)));
  if (found != v.firstOfTrade.end()) ApplyRectificationToAdminTrade(found->second, e);
}

// The pop-up edit over the list: the single selected trade's refused text.
void ShowTradeMessage() {
  RectificationPanelState& p = P();
  const ListView list = PanelList();
  const int selected = list.SelectedCount();
  if (selected > 1) {
    Box("Message for only one \nitem can be shown", "! Error !", MB_OK);
    return;
  }
  // No selection, or a pop-up that could not be made, ends here without a message.
  if (selected != 1 || !p.messageLine) return;
  const int row = list.NextItem(-1, LVNI_SELECTED);
  const LParam data = list.ItemData(row);
  // Messages are held by store index, and the vector grows only as far as the highest refused
  // trade; a trade beyond its end, or one never refused, shows an empty line.
  const std::string text =
      data >= 0 && size_t(data) < p.messages.size() ? p.messages[size_t(data)].message : std::string();
  SetWindowText(p.messageLine, text);
  ShowWindow(p.messageLine, SW_SHOW);
}

// The procedures that were in place before subclassing. The four filter edits share one, being
// controls of the same class.
WndProc g_listProc = nullptr;
WndProc g_filterProc = nullptr;

// AdminTradeListProc: the right button shows the selected trade's message
// (the selection as it was before the press), moving the mouse hides it, a
// released key makes the panel follow the focused row.
LResult AdminTradeListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  RectificationPanelState& p = P();
  if (message == WM_RBUTTONDOWN) {
    // Runs before the list's own procedure, which may change the selection on this press.
    ShowTradeMessage();
  } else if (message == WM_MOUSEMOVE && p.messageLine && IsWindowVisible(p.messageLine)) {
    ShowWindow(p.messageLine, SW_HIDE);
    SetWindowText(p.messageLine, "");
  }
  const LResult result = g_listProc ? CallWindowProc(g_listProc, list, message, wParam, lParam) : 0;
  // Comes after the list's own procedure, so that an arrow key has already moved the focus and
  // selection when the panel reads them.
  if (message == WM_KEYUP) AdminTradeListChanged(false);
  return result;
}

// FilterEditProc: typing into a filter turns "Dese&lect" back into "Se&lect".
LResult FilterEditProc(Hwnd edit, uint32_t message, WParam wParam, LParam lParam) {
  // Once a filter is edited, the next press of the button should apply it instead of clearing all
  // four.
  if (message == WM_CHAR && Deselecting()) SetCaption(kSelectCaption);
  return g_filterProc ? CallWindowProc(g_filterProc, edit, message, wParam, lParam) : 0;
}

void ClientTypePicked() {
  if (OwnChosen()) {
    SetDlgItemText(Panel(), kPanelNewClientId, "OWN");
    EnableWindow(Item(kPanelNewClientId), false);
    return;
  }
  // Only an "OWN" left over from the earlier choice is cleared; a client id the user typed
  // survives a change of type.
  if (TextOf(kPanelNewClientId) == "OWN") SetDlgItemText(Panel(), kPanelNewClientId, "");
  EnableWindow(Item(kPanelNewClientId), true);
}

void OpenBatchUpload() {
  const Hwnd main = AdminTradeView().services.mainWindow();
  // Both buttons are closed before the batch window is opened.
  EnableWindow(Item(kPanelBatchUpload), false);
  EnableWindow(Item(kPanelRectify), false);
  P().services.openBatchWindow(main);
}

void InitialisePanel(Hwnd panel) {
  RectificationPanelState& p = P();
  // CreateDialog has not returned yet at this point, but Item and TypeCombo already need the
  // handle.
  p.panel = panel;
  const ComboBox combo = TypeCombo();
  for (const ClientTypeRow& row : ClientTypeTable) combo.AddString(row.Name);
  combo.AddString(kNoTypeChosen);
  ChooseNoType();
  // EM_LIMITTEXT binds typing only; text set by the program, such as a trade's client id, is not
  // cut by it.
  SendMessage(Item(kPanelNewClientId), EM_LIMITTEXT, 11, 0);
  SendMessage(Item(kPanelClientFilter), EM_LIMITTEXT, 11, 0);
  for (int id : kFilterEdits) {
    const WndProc previous = SubclassWindow(Item(id), FilterEditProc);
    // Saving FilterEditProc as its own predecessor would make CallWindowProc call it without end,
    // so a second subclassing keeps the earlier value.
    if (previous != FilterEditProc) g_filterProc = previous;
  }
  // Nothing to select, rectify or save until the download has ended.
  for (int id : {kPanelSaveTrades, kPanelSelect, kPanelBatchUpload, kPanelRectify}) EnableWindow(Item(id), false);
}

intptr_t PanelDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG: InitialisePanel(dialog); return 1;
    case WM_COMMAND:
      switch (int(LOWORD(wParam))) {
        case kPanelSelect: SelectByPanelFilters(); return 1;
        case kPanelRectify: RectifySelectedTrades(); return 1;
        case kPanelBatchUpload: OpenBatchUpload(); return 1;
        case kPanelSaveTrades: SaveRectificationTradeFile(); return 1;
        case kPanelClientType:
          // The combo also reports focus changes and its list opening or closing; only a new
          // choice may touch the client id.
          if (HIWORD(wParam) == CBN_SELCHANGE) ClientTypePicked();
          return 1;
        default: return 0;
      }
    case WM_DESTROY:
      // Forgets the handle only if it still belongs to the window being destroyed, so a newer
      // panel's handle is kept.
      if (P().panel == dialog) P().panel = 0;
      return 0;
    default: return 0;
  }
}

}  // namespace

// Writes an accepted rectification into the store, then logs and repaints the trade. An index
// outside the store is ignored.
void ApplyRectificationToAdminTrade(size_t index, const TradeLogEntry& e) {
  AdminTradeViewState& v = AdminTradeView();
  if (index >= v.store.size()) return;
  AdminTradeRecord& r = v.store[index];
  std::memset(r.clientId, 0, sizeof r.clientId);
  const std::string_view id = EntryText(e.newClientId);
  // One byte less than the array is copied at most, and the array was zeroed before, so the id
  // stays terminated; a longer one is cut.
  std::memcpy(r.clientId, id.data(), std::min(id.size(), sizeof r.clientId - 1));
  r.clientTypeCode = e.newClientType;
  std::memset(r.rectStatus, 0, sizeof r.rectStatus);
  LogAdminTradeToCsv(index);
  RepaintAdminTrade(index);
}

// Returns the store index of the entry's trade, or -1. Only the first trade under the key is
// compared, and order, trader, client, quantity, rate and client type must agree too; a later
// trade with the same key is not tried.
int32_t FindAdminTradeOfEntry(const TradeLogEntry& e) {
  const AdminTradeViewState& v = AdminTradeView();
  const auto found = v.firstOfTrade.find(std::make_tuple(uint32_t(e.tradeNumber), int32_t(e.scripCode), char(e.side)));
  if (found == v.firstOfTrade.end() || found->second >= v.store.size()) return -1;
  const AdminTradeRecord& t = v.store[found->second];
  const std::string_view client(t.clientId, strnlen(t.clientId, sizeof t.clientId));
  // Client types are compared by name, so two codes that share a name count as equal.
  const bool same = t.exchangeOrderId == e.orderNumber && t.traderId == e.traderId && client == EntryText(e.clientId) &&
                    t.quantity == e.quantity && t.rate == e.rate &&
                    GetClientTypeName(int16_t(t.clientTypeCode)) == GetClientTypeName(int16_t(e.clientType));
  return same ? int32_t(found->second) : -1;
}

// A child placed at y 218 of the view, beneath the list and the "Sort By" row. Both templates use
// the same font, so their dialog units have the same size.
const DialogTemplate ADMINRECTPANEL{
    "ADMINRECTPANEL",
    "",
    WS_CHILD | WS_VISIBLE | DS_SETFONT,
    DlgRect{0, 218, 470, 50},
    DialogFont{"System", 10},
    {dlg::LText("Trader Id", -1, {4, 4, 34, 10}),
     dlg::EditText(kPanelTraderFilter, {38, 2, 30, 12}, ES_NUMBER),
     dlg::LText("Order Id", -1, {72, 4, 30, 10}),
     dlg::EditText(kPanelOrderFilter, {102, 2, 70, 12}),
     dlg::LText("Scrip code", -1, {176, 4, 36, 10}),
     dlg::EditText(kPanelScripFilter, {212, 2, 40, 12}, ES_NUMBER),
     dlg::LText("Client Id", -1, {256, 4, 30, 10}),
     dlg::EditText(kPanelClientFilter, {286, 2, 50, 12}, ES_UPPERCASE),
     dlg::PushButton("Se&lect", kPanelSelect, {340, 1, 40, 14}),
     dlg::LText("Sel Records", -1, {384, 4, 42, 10}),
     dlg::EditText(kPanelSelectedCount, {426, 2, 40, 12}, ES_READONLY),
     dlg::LText("Associated", -1, {4, 20, 38, 10}),
     dlg::EditText(kPanelAssociated, {42, 18, 26, 12}, ES_READONLY),
     dlg::LText("New ClientId", -1, {72, 20, 42, 10}),
     dlg::EditText(kPanelNewClientId, {114, 18, 58, 12}, ES_UPPERCASE),
     dlg::LText("Client Type", -1, {176, 20, 38, 10}),
     dlg::ComboBox(kPanelClientType, {214, 18, 56, 70}),
     dlg::PushButton("&Rectify", kPanelRectify, {274, 17, 44, 14}),
     dlg::PushButton("&Batch Upload", kPanelBatchUpload, {322, 17, 70, 14}),
     dlg::PushButton("Sa&ve Trades", kPanelSaveTrades, {396, 17, 70, 14}),
     dlg::EditText(kPanelStatus, {4, 34, 462, 12}, ES_READONLY)}};

RectificationPanelState& RectificationPanel() { return P(); }
void ResetRectificationPanel() { PanelPointer() = std::make_unique<RectificationPanelState>(); }

// If the dialog cannot be made, 0 is returned and the list keeps its own procedure.
Hwnd CreateRectificationPanel(Hwnd view) {
  RectificationPanelState& p = P();
  const Hwnd panel = CreateDialog(ADMINRECTPANEL, view, PanelDlgProc);
  if (!panel) return 0;
  p.panel = panel;
  const Hwnd list = GetDlgItem(view, kAdminTradesList);
  const WndProc previous = SubclassWindow(list, AdminTradeListProc);
  // The same guard as for the filter edits: the procedure must not be stored as its own
  // predecessor.
  if (previous != AdminTradeListProc) g_listProc = previous;
  Rect at{};
  GetWindowRect(list, &at);
  Point topLeft{at.left, at.top};
  // A child window is placed in its parent's client coordinates, while GetWindowRect gives screen
  // ones. A list at screen (210, 330) in a view whose client area starts at (200, 300) gives (10,
  // 30).
  ScreenToClient(view, &topLeft);
  // Made without WS_VISIBLE, laid over the top of the list; ShowTradeMessage brings it up and a
  // mouse move hides it.
  p.messageLine = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_BORDER | ES_READONLY, topLeft.x, topLeft.y,
                                 at.right - at.left, kPopUpHeight, view, 0, 0, nullptr);
  return panel;
}

// Makes the panel follow the list after a click or a released key. An empty selection clears the
// filters and counts; otherwise the focused trade fills them, provided it is itself selected.
void AdminTradeListChanged(bool click) {
  if (!Panel()) return;
  const ListView list = PanelList();
  const int selectedCount = list.SelectedCount();
  const int focused = list.FocusedItem();
  const AdminTradeRecord* t = TradeAtRow(focused);
  if (selectedCount == 0) {
    for (int id : {kPanelOrderFilter, kPanelScripFilter, kPanelTraderFilter, kPanelClientFilter, kPanelAssociated,
                   kPanelSelectedCount})
      SetDlgItemText(Panel(), id, "");
    SetCaption(kSelectCaption);
  } else if (t && list.NextItem(focused - 1, LVNI_SELECTED) == focused) {
    // The search for a selected row starts just after focused - 1: with the focus on row 4 it
    // gives 4 only if row 4 is selected, so a focused but deselected row does not fill the
    // filters.
    SetDlgItemText(Panel(), kPanelOrderFilter, PanelOrderIdText(*t));
    SetDlgItemText(Panel(), kPanelScripFilter, std::to_string(int32_t(t->scripCode)));
    SetDlgItemText(Panel(), kPanelTraderFilter, std::to_string(int32_t(t->traderId)));
    SetDlgItemText(Panel(), kPanelClientFilter, std::string(t->clientId, strnlen(t->clientId, sizeof t->clientId)));
    ShowCount(kPanelSelectedCount, selectedCount);
    ShowCount(kPanelAssociated, AssociatedRowCount(AdminTradeView().store, ListedTrades(), *t));
    // Only a click may change the caption here; keys leave it alone. With all rows selected the
    // button offers to deselect.
    if (click) SetCaption(selectedCount == list.ItemCount() ? kDeselectCaption : kSelectCaption);
  } else {
    // The filters keep their texts in this case, as there is no focused selected trade to take
    // them from.
    SetDlgItemText(Panel(), kPanelAssociated, "");
    ShowCount(kPanelSelectedCount, selectedCount);
  }
  EnableRectificationInputs();
}

void EnableAdminTradeControls(bool enable) {
  RectificationPanelState& p = P();
  if (const Hwnd view = View()) EnableWindow(GetDlgItem(view, kTradeFeedButton), enable);
  // The toolbar callback may be unset, so it is tested before each call.
  for (int button : kToolbarButtons)
    if (p.services.enableToolbarButton) p.services.enableToolbarButton(button, enable);
  for (int id : kPanelControls) EnableWindow(Item(id), enable);
}

void SelectByPanelFilters() {
  const ListView list = PanelList();
  // Row -1 stands for all rows, so the old selection goes whichever way the button is about to
  // act.
  list.Select(-1, false);
  // In this mode the press only clears the filters and count and returns the button to selecting.
  if (Deselecting()) {
    SetCaption(kSelectCaption);
    for (int id : kFilterEdits) SetDlgItemText(Panel(), id, "");
    SetDlgItemText(Panel(), kPanelSelectedCount, "");
    EnableRectificationInputs();
    return;
  }
  if (list.ItemCount() == 0) {
    Status("NO Trade(s) Present");
    return;
  }
  PanelFilters f{TextOf(kPanelTraderFilter), TextOf(kPanelOrderFilter), TextOf(kPanelScripFilter),
                 TextOf(kPanelClientFilter)};
  // The listed trades are passed in list order, which makes the returned numbers list rows and not
  // store indices.
  const std::vector<int> rows = RowsSelectedByFilters(AdminTradeView().store, ListedTrades(), f);
  for (int row : rows) list.Select(row, true);
  // Selecting rows from code raises neither the click nor the key message that
  // AdminTradeListChanged depends on, so count, caption and inputs are set here.
  ShowCount(kPanelSelectedCount, long(rows.size()));
  SetCaption(rows.empty() ? kSelectCaption : kDeselectCaption);
  EnableRectificationInputs();
}

void RectifySelectedTrades() {
  RectificationPanelState& p = P();
  const std::vector<SelectedTrade> selected = SelectedTrades();
  if (selected.empty() || p.submitting) return;
  // A request still awaiting its answer blocks a new submission; the user gets the busy text and a
  // beep.
  if (RectificationInFlight()) {
    Status(kRectificationBusyText);
    Beep();
    return;
  }
  // The answers to code 1847 come to this window from now on.
  HostLink().marks.adminBatchRectification = true;
  // Closed for the time of the preparation; each early return below has to open it again.
  EnableWindow(Item(kPanelBatchUpload), false);
  if (!AllocTradeLog()) {
    EnableWindow(Item(kPanelBatchUpload), true);
    return;
  }
  PanelRequest request;
  request.newClientId = TextOf(kPanelNewClientId);
  request.clientTypeRow = ChosenTypeRow();
  // The enabled states go along with the values, so the preparation can tell an input closed by
  // EnableRectificationInputs from one left blank.
  request.clientIdEnabled = IsWindowEnabled(Item(kPanelNewClientId));
  request.clientTypeEnabled = IsWindowEnabled(Item(kPanelClientType));
  request.checkShortClient = [](std::string_view id, std::string& resolved) {
    return P().services.checkShortClient(P().panel, id, resolved);
  };
  // The preparation hands back what is to be shown instead of touching the controls; the lines
  // below carry that out, also when it refuses the request.
  const PanelPreparation prepared = PrepareAdminRectification(AdminTradeView().store, selected, request);
  if (!prepared.box.empty()) Box(prepared.box, "Info", MB_OK | MB_ICONINFORMATION);
  if (prepared.beep) Beep();
  if (!prepared.status.empty()) Status(prepared.status);
  if (prepared.clientIdShown) SetDlgItemText(Panel(), kPanelNewClientId, *prepared.clientIdShown);
  if (prepared.disableClientId) EnableWindow(Item(kPanelNewClientId), false);
  if (prepared.focusClientId) {
    SetFocus(Item(kPanelNewClientId));
    SendMessage(Item(kPanelNewClientId), EM_SETSEL, 0, -1);
  }
  if (!prepared.ok) {
    EnableWindow(Item(kPanelBatchUpload), true);
    return;
  }
  TradeLogStore& log = TradeLog();
  // The log is enlarged step by step until it holds every prepared entry; if that fails, nothing
  // has been copied or sent.
  while (log.entries.size() < prepared.entries.size()) {
    if (!ExpandTradeLog()) {
      EnableWindow(Item(kPanelBatchUpload), true);
      return;
    }
  }
  p.entryTrades.clear();
  for (size_t i = 0; i < prepared.entries.size(); ++i) {
    log.entries[i] = prepared.entries[i];
    // Relies on the prepared entries standing in the order of the selection, so that entry i and
    // selected[i] are the same trade.
    p.entryTrades.push_back(selected[i].storeIndex);
  }
  log.count = int32_t(prepared.entries.size());
  p.selectedFigure = log.count;
  p.accepted = p.rejected = p.refused = 0;
  p.lastSent = -1;
  // The counters and this flag are set before the first entry is tried, because
  // SubmitAdminRectification may end the submission at once and clear them again.
  p.submitting = true;
  SubmitAdminRectification(0);
}

void HandleAdminRectificationReply(WParam wParam, const protocol::TradeRectificationReply* reply) {
  RectificationPanelState& p = P();
  // The request is released before the checks below, so an answer that arrives after the
  // submission has ended still frees it.
  if (RectificationRequests().inFlight == RectificationSender::kBatch) EndRectificationRequest();
  if (!p.submitting || p.lastSent < 0) return;
  // A failed operation ends the whole submission; the entries not yet sent are dropped.
  if (wParam == kReplyFailed || !reply) {
    Beep();
    EndSubmission("Operation Failed");
    return;
  }
  ForwardReplyToMessageScreen(int32_t(kAdminRectificationReply), reply, int(sizeof *reply));
  TradeLogStore& log = TradeLog();
  if (p.lastSent < log.count) {
    TradeLogEntry& e = log.entries[size_t(p.lastSent)];
    const size_t trade = p.entryTrades[size_t(p.lastSent)];
    const int16_t status = reply->status;
    // A negative status is neither kept nor counted, and its row stays selected.
    if (status >= 0) {
      KeepRectificationReply(e, *reply);
      AppendTradeRectLog(e);
    }
    if (status == 0) {
      ApplyToAdminTrade(e);
      // An accepted row also loses the focus, whereas a refused one keeps it.
      Deselect(trade, true);
      ++p.accepted;
    } else if (status > 0) {
      // Grown on demand, as the index is that of the store and not of the submission.
      if (p.messages.size() <= trade) p.messages.resize(trade + 1);
      p.messages[trade] = {int32_t(trade), std::string(EntryText(e.hostMessage))};
      Deselect(trade, false);
      ++p.rejected;
    }
  }
  Status(PanelSubmittedText(p.selectedFigure, p.accepted, false));
  SetDlgItemText(Panel(), kPanelNewClientId, "");
  ChooseNoType();
  // With 3 selected, of which 2 are accepted and 1 rejected, the last answer leaves no row
  // selected, so the submission ends with the figures 3 and 2 and the rejected mark set.
  if (p.accepted == p.selectedFigure || !AnySelected()) {
    EndSubmission(PanelSubmittedText(p.selectedFigure, p.accepted, p.rejected > 0));
    return;
  }
  SubmitAdminRectification(p.lastSent + 1);
}

void SaveRectificationTradeFile() {
  const ListView list = PanelList();
  const int rows = list.ItemCount();
  if (rows == 0) {
    Status("No Trades present!!");
    return;
  }
  const std::string path = P().services.chooseSaveFile(View());
  if (path.empty()) return;
  std::FILE* file = std::fopen(path.c_str(), "w+");
  if (!file) {
    Box("Can't Open Trades Save-file :  " + path, "ERROR", MB_OK);
    return;
  }
  const AdminTradeViewState& v = AdminTradeView();
  std::vector<size_t> trades;
  // With nothing selected, as many store records as the list has rows are saved, in store order
  // and not in the order shown.
  if (list.SelectedCount() == 0) {
    for (size_t i = 0; i < size_t(rows) && i < v.store.size(); ++i) trades.push_back(i);
  } else {
    for (const SelectedTrade& s : SelectedTrades()) trades.push_back(s.storeIndex);
  }
  std::string text = RectificationTradeFileHeader();
  bool whole = true;
  for (size_t index : trades) {
    const AdminTradeRecord& t = v.store[index];
    if (!P().services.scripKnown(int32_t(t.scripCode))) {
      // A scrip that is not known stops the collecting of lines; the box for it comes after the
      // file has been closed.
      whole = false;
      break;
    }
    text += RectificationTradeFileLine(t);
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  // Tested before the write results, so an unknown scrip is what the user is told when both went
  // wrong.
  if (!whole) {
    Beep();
    Box("Scrip not present", "Error", MB_OK);
    return;
  }
  if (!written || !closed) {
    Box("Trades Save-file not written whole :  " + path, "ERROR", MB_OK);
    return;
  }
  Box("Trades saved in file : " + path, "MESSAGE", MB_OK);
}

/*
 * Runs the option position window: downloads position records page by page, lists them sorted and
 * filtered, and lets the user enter, upload and submit exercise or withdraw quantities. The dialog
 * procedure gets the answers as window messages and hands them to the Take functions, which work
 * on the state shared through OptionPosition(). List rows hold a record's own index as item data,
 * and drawing, editing and redrawing look the record up by it. A submission is a chain in which
 * the reply to one record sends the next. Store changes must be followed by a redraw or a rebuild
 * of the rows.
 */
#include "workstation/dormant/options/option_position_window.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/bars.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/limits/admin/load_file_errors_box.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// The key under which Initialise restores the window's place and WM_DESTROY saves it; both must
// use the same name.
constexpr std::string_view kPositionName = "OPENPOSITION";
// A wParam of this value marks a failed request in both reply messages; the reply bytes are then
// not read.
constexpr WParam kRequestFailed = 1174;
// The answer messages bring a bare pointer without a length, so the sizes come from the protocol
// structs, and the sender must supply at least that many bytes.
constexpr int kReplyLength = int(sizeof(protocol::OptionPositionReply));
constexpr int kPageLength = int(sizeof(protocol::OptionPositionPage));
constexpr int kEndLength = int(sizeof(protocol::OptionPositionEnd));
constexpr int kDownloadKind = 225;
constexpr int kExerciseKind = 5002;
// Handed to chooseSaveFile. The exercise kind also serves the Export button, whatever the view,
// and the Save button of the load-errors box.
constexpr int kPositionSaveKind = 29, kExerciseSaveKind = 30;
constexpr ColorRef kBackground = RGB(209, 233, 250);
constexpr ColorRef kInTheMoney = RGB(196, 233, 190), kOutOfMoney = RGB(255, 255, 221), kAtTheMoney = RGB(198, 226, 255);
constexpr ColorRef kRefusedText = RGB(255, 0, 0);
constexpr std::string_view kNoSlot = "No free slot! Unable to send Download Query to backend !";

// The brush lives from WM_INITDIALOG to WM_DESTROY. listProc is the position list's procedure from
// before the subclassing, and PositionListSubclassProc passes its messages on to it.
struct WindowResources {
  HBrush brush = 0;
  WndProc listProc = nullptr;
};
WindowResources& R() {
  static WindowResources r;
  return r;
}

OptionPositionState& S() { return OptionPosition(); }
Hwnd W() { return S().window; }
Hwnd Item(int id) { return GetDlgItem(W(), id); }
// W() is 0 once WM_DESTROY has cleared the handle; the text is then dropped.
void Status(std::string_view text) {
  if (W()) SetDlgItemText(W(), kOptionStatusLine, text);
}
int Box(std::string_view text, std::string_view caption, uint32_t type = MB_OK) {
  return S().services.showBox(W(), text, caption, type);
}
void Show(int id, bool on) { ShowWindow(Item(id), on ? SW_SHOW : SW_HIDE); }
void Enable(int id, bool on) { EnableWindow(Item(id), on); }
ListView Positions() { return ListView(S().positionList); }
ListView Selections() { return ListView(S().selectionList); }

// The two save commands sit in the system menu, where Initialise appends them. The position view
// enables the first, the trade views the second, and DisableOptionControls greys both.
void EnableSaveItems(bool position, bool exercise) {
  if (const HMenu menu = GetSystemMenu(W(), false)) {
    EnableMenuItem(menu, kOptionSavePositionCommand, MF_BYCOMMAND | (position ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, kOptionSaveExerciseCommand, MF_BYCOMMAND | (exercise ? MF_ENABLED : MF_GRAYED));
  }
}

// ---- Lists ----------------------------------------------------------------------------

// One row of the position list: its texts on demand, its item data the record's own index.
void ShowOptionRow(int row, const OptionPositionRecord& record) {
  Positions().InsertCallbackItem(row, LParam(record.ownIndex));
}

void ShowPositionRows() {
  Positions().DeleteAllItems();
  const OptionStore& store = S().store;
  // List row n shows records[rowMap[n]]. The row itself keeps just the record's own index, so
  // after a new sort or filter the rows have to be built anew to follow the map.
  for (size_t row = 0; row < store.rowMap.size(); ++row) ShowOptionRow(int(row), store.records[size_t(store.rowMap[row])]);
}

int PositionRowOf(int32_t ownIndex) { return Positions().FindItemByData(LParam(ownIndex)); }
// A record that the filter left out has no row; the search then gives a negative number and
// nothing is drawn.
void RedrawPositionRow(int32_t ownIndex) {
  const int row = PositionRowOf(ownIndex);
  if (row >= 0) Positions().RedrawItems(row, row);
}

// The selection list's row of a record, found by its item data, drawn again
// with the record's new values.
void RedrawSelectionRow(int32_t ownIndex) {
  const ListView list = Selections();
  const int row = list.FindItemByData(LParam(ownIndex));
  if (row >= 0) list.RedrawItems(row, row);
}

// The selection list as the model holds it (rebuilt whole when rows come or go).
void ShowSelectionRows() {
  const ListView list = Selections();
  list.DeleteAllItems();
  for (size_t i = 0; i < S().selection.size(); ++i) {
    list.InsertCallbackItem(int(i), LParam(S().selection[i].ownIndex));
    // DeleteAllItems loses the list's own selection, so it is put back from the model's flags. A
    // caller that wants to keep the user's latest clicks has to call ReadSelection before this
    // rebuild.
    list.Select(int(i), S().selection[i].selected);
  }
}
// Whether the list shows the model's rows in the model's order.
bool SelectionRowsShown() {
  const ListView list = Selections();
  if (list.ItemCount() != int(S().selection.size())) return false;
  for (size_t i = 0; i < S().selection.size(); ++i)
    if (int32_t(list.ItemData(int(i))) != S().selection[i].ownIndex) return false;
  return true;
}
// The user's selection of the list taken into the model.
void ReadSelection() {
  const ListView list = Selections();
  for (OptionSelectionRow& r : S().selection) {
    const int item = list.FindItemByData(LParam(r.ownIndex));
    // NextItem searches after the given item, so starting at item - 1 it returns the item itself
    // exactly when that is selected; for item 0 the start is -1, before the first row. A record
    // without a row keeps the flag it had.
    if (item >= 0) r.selected = (list.NextItem(item - 1, LVNI_SELECTED) == item);
  }
}
int SelectedRowCount() {
  int n = 0;
  for (const OptionSelectionRow& r : S().selection) n += r.selected ? 1 : 0;
  return n;
}

// Both lists start with eight columns. Initialise deletes column 7 again at once, and
// ShowTradeView puts it back into a list that has fewer than eight.
bool InsertColumns(Hwnd list) {
  const ListView v(list);
  const ListColumnSpec columns[] = {{"Series Id", 110, false}, {"Client Id", 110, false}, {"Client Type", 110, false},
                                    {"Market Lot", 90, true},  {"Buy Qty", 90, true},     {"Sell Qty", 90, true},
                                    {"Open Qty", 90, true},    {"Submit Qty", 110, true}};
  v.SetExtendedStyle(0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_FLATSB);
  return v.InsertColumns(columns);
}

void SetColumn(const ListView& list, int column, std::string_view text, int width) {
  list.SetColumnText(column, text);
  list.SetColumnWidth(column, width);
}

// ---- The quantity editor --------------------------------------------------------------

void EndQuantityEdit() {
  OptionPositionState& s = S();
  Status("");
  SetDlgItemText(W(), kOptionQuantityEdit, "");
  Show(kOptionQuantityEdit, false);
  InvalidateRect(s.positionList, nullptr, true);
  InvalidateRect(s.selectionList, nullptr, true);
  s.editColumn = 0;
  s.editRow = -1;
  SetFocus(s.positionList);
}

// true when the command may go on (no edit open, or the user gave it up).
bool ConfirmEndQuantityEdit() {
  if (S().editColumn == 0) return true;
  // Yes leads back to the editor and stops the command; No, the default button, drops the typed
  // text and lets the command go on.
  if (Box("Do you want enter some value on EditBox?", "Option Exercise", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
      IDYES) {
    SetFocus(Item(kOptionQuantityEdit));
    return false;
  }
  EndQuantityEdit();
  return true;
}

// Places the hidden edit control over the quantity cell of a row. The record is remembered by its
// own index, which SaveQuantityEdit uses later, so saving does not depend on the row number.
void StartQuantityEdit(int row) {
  OptionPositionState& s = S();
  // The position view has no column 7 to edit, and the row is -1 when the E key is pressed with no
  // row selected.
  if (s.view == OptionView::Position || row < 0) return;
  const int32_t own = int32_t(Positions().ItemData(row));
  if (!s.store.ByOwnIndex(own)) return;
  // The column number doubles as the flag that an edit is open.
  s.editColumn = 7;
  s.editRow = row;
  s.editOwnIndex = own;
  Status("Press [Enter Key] to Save and [Escape Key] to Cancel");
  Rect cell = Positions().SubItemRect(row, 7);
  const Hwnd edit = Item(kOptionQuantityEdit);
  // SubItemRect counts from the list's corner, but the editor is a child of the dialog. The shifts
  // of 16 and 133 are the list's place, 11 and 128, plus 5 each, so they must change whenever
  // ShowTradeView puts the list elsewhere. A cell at left 600 and top 20 puts the editor at 616
  // and 153.
  MoveWindow(edit, cell.left + 16, cell.top + 133, cell.right - cell.left, cell.bottom - cell.top + 2, true);
  SetWindowText(edit, "");
  ShowWindow(edit, SW_SHOW);
  BringWindowToTop(edit);
  SetFocus(edit);
}

// Runs when Enter sends IDOK. With no edit open it does nothing, so Enter does not close the
// dialog.
void SaveQuantityEdit() {
  OptionPositionState& s = S();
  if (s.editColumn == 0) return;
  Status("");
  // A new download clears the store, so the record being edited may be gone; the edit is then
  // dropped without a message.
  OptionPositionRecord* r = s.store.ByOwnIndex(s.editOwnIndex);
  if (!r) {
    EndQuantityEdit();
    return;
  }
  const std::string text = GetDlgItemText(W(), kOptionQuantityEdit);
  const bool lotKnown = bool(s.services.contract(r->scripCode));
  const OptionQuantityCheck check = CheckOptionQuantity(text, s.view, *r, lotKnown);
  // A refused quantity leaves the editor open with its text, so the user can correct it or press
  // Escape. The store is not changed before the check has passed.
  if (!check.ok) {
    Status(check.error);
    if (check.refocus) SetFocus(Item(kOptionQuantityEdit));
    return;
  }
  const OptionQuantityEffect effect = ApplyOptionQuantity(s.store, s.selection, s.editOwnIndex, s.view, check.value);
  RedrawPositionRow(s.editOwnIndex);
  EndQuantityEdit();
  SelectAllRows(s.selection, true);
  if (effect == OptionQuantityEffect::Redrawn) {
    // The record keeps its row: only its quantity is drawn again.
    RedrawSelectionRow(s.editOwnIndex);
    // Index -1 stands for every row, which brings the list in line with the flags SelectAllRows
    // has just set. The other branch needs no such call, since ShowSelectionRows applies the flags
    // row by row.
    Selections().Select(-1, true);
  } else {
    ShowSelectionRows();
  }
  SetDlgItemText(W(), kOptionDeselectAllButton, "DeSelect A&ll");
}

// ---- Views ----------------------------------------------------------------------------

void FillOptionFilterCombos() {
  OptionPositionState& s = S();
  std::vector<std::string> underlyings, clients;
  OptionFilterChoices(s.store, s.view, underlyings, clients);
  for (int id : {kOptionUnderlyingCombo, kOptionClientCombo, kOptionStrikeCombo}) {
    const ComboBox combo(Item(id));
    combo.Reset();
    combo.AddString("ALL");
  }
  for (const std::string& u : underlyings) ComboBox(Item(kOptionUnderlyingCombo)).AddString(u);
  for (const std::string& c : clients) ComboBox(Item(kOptionClientCombo)).AddString(c);
  for (int id : {kOptionInstrumentCombo, kOptionMoneynessCombo, kOptionUnderlyingCombo, kOptionStrikeCombo,
                 kOptionClientCombo})
    ComboBox(Item(id)).SetCurSel(0);
}

// With rebuild false the title, the column headings and the selection stay as they are, and just
// the controls, the menu items, the list's size and the filters are set. ChangeTab passes true
// when the view really changes.
void ShowOptionPositionView(bool rebuild) {
  OptionPositionState& s = S();
  const ComboBox instruments(Item(kOptionInstrumentCombo));
  // The instrument list holds ALL, CALL and PUT, and in this view FUTURE as a fourth entry.
  // Testing for a count of 3 keeps repeated calls from adding FUTURE twice.
  if (instruments.Count() == 3) instruments.AddString("FUTURE");
  Enable(kOptionExportButton, true);
  for (int id : {kOptionSubmitButton, kOptionDeselectAllButton, kOptionUploadButton, kOptionSelectionList,
                 kOptionDeleteButton, kOptionSelectAllBalanceButton, kOptionResetButton, kOptionPreviewFrame})
    Show(id, false);
  Show(kOptionRefreshButton, true);
  for (int id : {kOptionFilterButton, kOptionRefreshButton, kOptionTabs}) Enable(id, true);
  EnableSaveItems(true, false);
  // Here the list takes the full height of 450; the trade views cut it to 200 to make room for the
  // preview below it.
  MoveWindow(s.positionList, 11, 128, 820, 450, true);
  s.view = OptionView::Position;
  if (rebuild) {
    SetWindowText(W(), "Open Position");
    // Column 7 belongs to the trade views. A rebuild starts from one of them, so the column is
    // there to be deleted, and columns 4 to 6 get their own headings back.
    Positions().DeleteColumn(7);
    SetColumn(Positions(), 4, "Buy Qty", 90);
    SetColumn(Positions(), 5, "Sell Qty", 90);
    SetColumn(Positions(), 6, "Open Qty", 90);
    s.selection.clear();
    ShowSelectionRows();
  }
  FillOptionFilterCombos();
}

// Exercise and withdraw share one layout and differ in the title, the headings and the view stored
// in the state. The rebuild flag works as in ShowOptionPositionView.
void ShowTradeView(OptionView view, bool rebuild) {
  OptionPositionState& s = S();
  const ComboBox instruments(Item(kOptionInstrumentCombo));
  // Entry 3 is FUTURE, the last of four. With a count of 3 it is already gone, and nothing is
  // deleted.
  if (instruments.Count() == 4) SendMessage(instruments.Handle(), CB_DELETESTRING, 3, 0);
  Status("");
  for (int id : {kOptionSubmitButton, kOptionDeselectAllButton, kOptionUploadButton, kOptionSelectionList,
                 kOptionDeleteButton, kOptionResetButton, kOptionSelectAllBalanceButton, kOptionPreviewFrame}) {
    Show(id, true);
    Enable(id, true);
  }
  Show(kOptionRefreshButton, false);
  Show(kOptionChainButton, false);
  for (int id : {kOptionExportButton, kOptionFilterButton, kOptionTabs}) Enable(id, true);
  EnableSaveItems(false, true);
  MoveWindow(s.positionList, 11, 128, 820, 200, true);
  s.view = view;
  if (rebuild) {
    const bool exercise = view == OptionView::Exercise;
    SetWindowText(W(), exercise ? "Option Exercise" : "Option Withdraw");
    for (const ListView& list : {Positions(), Selections()}) {
      // Coming from the position view, the position list has seven columns. Between exercise and
      // withdraw there are eight already, and a second insert would make a ninth.
      if (list.ColumnCount() < 8) list.InsertColumn(7, "Submit Qty", 110, LVCFMT_RIGHT);
      SetColumn(list, 4, "Sett Price/LTP", 110);
      SetColumn(list, 5, "Open Qty", 90);
      if (exercise) {
        SetColumn(list, 6, "Bal. Qty", 90);
        SetColumn(list, 7, "Submit Qty", 110);
      } else {
        SetColumn(list, 7, "WithDraw Qty", 110);
      }
    }
    // In the withdraw view the two lists head column 6 differently, so it is set for each list by
    // itself after the shared loop.
    if (!exercise) {
      SetColumn(Positions(), 6, "Submit Qty", 90);
      SetColumn(Selections(), 6, "Bal Submit Qty", 110);
    }
    s.selection.clear();
    ShowSelectionRows();
  }
  FillOptionFilterCombos();
}

void ShowOptionExerciseView(bool rebuild) { ShowTradeView(OptionView::Exercise, rebuild); }
void ShowOptionWithdrawView(bool rebuild) { ShowTradeView(OptionView::Withdraw, rebuild); }

void ShowView(OptionView view, bool rebuild) {
  if (view == OptionView::Position)
    ShowOptionPositionView(rebuild);
  else if (view == OptionView::Exercise)
    ShowOptionExerciseView(rebuild);
  else
    ShowOptionWithdrawView(rebuild);
}

// Locks the commands when a download starts or the tab changes; the view functions called
// afterwards enable them again. The filter combos and the lists themselves stay usable.
void DisableOptionControls() {
  for (int id : {kOptionFilterButton, kOptionExportButton, kOptionRefreshButton, kOptionResetButton,
                 kOptionSelectAllBalanceButton, kOptionUploadButton, kOptionDeselectAllButton, kOptionDeleteButton,
                 kOptionSubmitButton, kOptionTabs})
    Enable(id, false);
  EnableSaveItems(false, false);
  Status("");
}

OptionFilter CurrentFilter() {
  OptionFilter f;
  // CurSel is negative when nothing is chosen. The two index filters then fall back to 0, their
  // ALL entry, and the three text filters to the word ALL. A chosen text is cut to its first 11
  // characters.
  f.instrument = std::max(ComboBox(Item(kOptionInstrumentCombo)).CurSel(), 0);
  f.moneyness = std::max(ComboBox(Item(kOptionMoneynessCombo)).CurSel(), 0);
  auto text = [](int id) {
    const ComboBox c(Item(id));
    const int sel = c.CurSel();
    return sel < 0 ? std::string("ALL") : c.Text(sel).substr(0, 11);
  };
  f.underlying = text(kOptionUnderlyingCombo);
  f.client = text(kOptionClientCombo);
  f.strike = text(kOptionStrikeCombo);
  return f;
}

// The rows are rebuilt straight after the filter, since ShowPositionRows reads the row map the
// store then holds. A caller that also sorts does so first, so that the rows come out in the
// sorted order.
void RunFilter() {
  OptionPositionState& s = S();
  const int rows = FilterOptionPositions(s.store, CurrentFilter(), s.view);
  ShowPositionRows();
  char text[64];
  std::snprintf(text, sizeof text, "Total no of records displayed - %ld", long(rows));
  Status(text);
}

void SelectTab(int tab) { TabControl(S().tabs).SetCurSel(tab); }

// The way out of a refused or failed download. The view function enables the controls that
// RequestOptionPositions disabled, and downloadDone must be true again, or ChangeTab would ignore
// a click on the position tab.
void ResetToPositionView() {
  ShowOptionPositionView(false);
  S().downloadDone = true;
  SelectTab(0);
  Status("");
}

// ---- Download -------------------------------------------------------------------------

int RequestOptionPositions(uint16_t kind) {
  OptionPositionState& s = S();
  DisableOptionControls();
  s.downloadDone = false;
  // The rows go before the store is cleared, so no row is left that names a record no longer
  // there.
  Positions().DeleteAllItems();
  s.store.Clear();
  Status("Downloading Record Please wait");
  protocol::OptionPositionRequest q{};
  q.code = protocol::kOptionPositionCode;
  q.kind = kind;
  q.subTraderId = s.services.subTraderId();
  return s.services.sendRequest(&q, int(sizeof q), kDownloadKind, W());
}

void TakeDownloadReply(WParam wParam, const uint8_t* reply) {
  OptionPositionState& s = S();
  if (wParam == kRequestFailed || !reply) {
    MessageBeep(MB_ICONHAND);
    Box("Query For Download Failed", "OE Query : !Host Error!", MB_OK | MB_ICONSTOP);
    ResetToPositionView();
    return;
  }
  s.services.toMessageScreen(kOptionDownloadReply, reply, kReplyLength);
  protocol::OptionPositionReply r;
  // The bytes are copied into a struct because the pointer need not be aligned for one.
  std::memcpy(&r, reply, sizeof r);
  // Status 0 accepts the request. The records come in page messages of their own, and the controls
  // stay disabled until the end message.
  if (r.status == 0) return;
  // The text field may be filled to its last byte without a NUL; strnlen stops at the field's
  // size.
  Box(std::string(r.text, strnlen(r.text, sizeof r.text)), "ERROR : DOWNLOAD REPLY", MB_OK | MB_ICONSTOP);
  ResetToPositionView();
}

void TakeDownloadPage(const uint8_t* page) {
  OptionPositionState& s = S();
  if (!page) return;
  s.services.toMessageScreen(kOptionDownloadPage, page, kPageLength);
  // Contracts and reference prices are looked up through the lambdas while the page is stored. The
  // session and the trading date are read once, so one page is handled under a single pair of
  // values.
  OptionDownloadContext context;
  context.contract = [&s](int32_t code) { return s.services.contract(code); };
  context.referencePrice = [&s](int32_t code) { return s.services.referencePrice(code); };
  context.marketSession = s.services.marketSession();
  context.tradingDate = s.services.tradingDate();
  std::vector<int32_t> absent;
  bool grown = true;
  // A negative result means that the page's count does not fit its length. The page is left out,
  // and the gap shows when TakeDownloadEnd compares the number of stored records with the total.
  if (StoreOptionPositionRecords(s.store, page, size_t(kPageLength), context, absent, &grown) < 0) {
    s.services.log("option positions: a page whose count does not fit: not read");
    return;
  }
  // Lack of room is reported but does not end the download here: the absent scrip codes are still
  // shown, and the end message decides whether the store is complete.
  if (!grown)
    Box(s.store.roomFailure == OptionStore::RoomFailure::RowMap ? "Option Data : Memory Allocation Failure for Filter"
                                                                 : "Option Exercise : Memory Expansion Failure",
        "Error", MB_OK | MB_ICONSTOP);
  for (const int32_t code : absent) {
    char text[80];
    std::snprintf(text, sizeof text, "Scrip code (%ld) absent in Series Master", long(code));
    Box(text, "Error");
  }
}

void TakeDownloadEnd(const uint8_t* end) {
  OptionPositionState& s = S();
  if (!end) return;
  s.services.toMessageScreen(kOptionDownloadEnd, end, kEndLength);
  Status("");
  s.downloadDone = true;
  const int32_t total = int32_t(protocol::LoadLe32(end + 4));
  if (total < 0) return;
  // The store must hold exactly the announced number of records. With 120 announced and 118
  // stored, the 118 are thrown away and the window goes back to the position view; a total of 0
  // takes the same path with its own text.
  if (total != int32_t(s.store.records.size()) || total == 0) {
    Box(total == 0 ? "No Record Present" : "Mismatch in No Of OE downloaded Records", "ERROR!");
    s.store.Clear();
    Positions().DeleteAllItems();
    SelectTab(0);
    ShowOptionPositionView(false);
  } else {
    char text[96];
    std::snprintf(text, sizeof text, "%d %s", int(total), " Records Downloaded Successfully");
    Status(text);
    // The order matters: ShowView puts the filters back to ALL, the sort orders the store, and
    // RunFilter then builds the rows from both.
    ShowView(s.view, false);
    // A column click keeps the direction it used in previousDescending and turns sortDescending
    // round for the next click. Taking the former sorts the new records the way the list was last
    // sorted.
    s.sortDescending = s.previousDescending;
    SortOptionStore(s.store, s.sortColumn, s.view, s.sortDescending);
    RunFilter();
  }
  // Reached after an empty or mismatched download too, so the workspace step is reported as done
  // in those cases as well.
  s.services.workspaceStepDone();
}

// ---- Submission -----------------------------------------------------------------------

void SubmitNextOptionRecord(int row) {
  OptionPositionState& s = S();
  if (row < 0 || size_t(row) >= s.selection.size()) {
    s.run.running = false;
    return;
  }
  const int32_t own = s.selection[size_t(row)].ownIndex;
  OptionPositionRecord* r = s.store.ByOwnIndex(own);
  ++s.run.attempts;
  if (!r || (r->exerciseQuantity <= 0 && r->withdrawQuantity <= 0)) {
    s.run.running = false;
    return;
  }
  // A reply text left from an earlier run would keep the row drawn in red, so it is cleared before
  // the new request goes out.
  r->replyText.clear();
  // TakeExerciseReply finds the record through this index alone, so it must be set before sending,
  // and a second request must not go out before the reply is in.
  s.run.currentOwnIndex = own;
  const protocol::OptionExerciseRequest q = BuildOptionExerciseRequest(*r, s.store.FindOptionRecordByIndex(own), s.view);
  // After a negative result no reply will come to carry the run on, so the run is ended here.
  if (s.services.sendRequest(&q, int(sizeof q), kExerciseKind, W()) < 0) {
    Box("Cannot send Exercise Query. All Slots are Full!!", "ERR", MB_OK | MB_ICONSTOP);
    EnableWindow(s.positionList, true);
    s.run.running = false;
  } else {
    s.run.running = true;
  }
  ++s.run.submitted;
  char text[96];
  std::snprintf(text, sizeof text, "Selected %d records and Submitted %d records", s.run.selectedCount,
                s.run.submitted);
  Status(text);
  // Paints the count at once, without waiting until the message queue has nothing else to do.
  UpdateWindow(Item(kOptionStatusLine));
}

void TakeExerciseReply(WParam wParam, const uint8_t* reply) {
  OptionPositionState& s = S();
  // A null pointer is treated like the failure code, so the bytes below are read just when there
  // are some. The failure itself is passed on to ApplyOptionExerciseReply, which decides how the
  // run continues.
  const bool failed = wParam == kRequestFailed || !reply;
  int16_t status = 0;
  std::string text;
  if (failed) {
    MessageBeep(MB_ICONHAND);
  } else {
    s.services.toMessageScreen(kOptionExerciseReply, reply, kReplyLength);
    protocol::OptionPositionReply r;
    std::memcpy(&r, reply, sizeof r);
    status = r.status;
    text.assign(r.text, strnlen(r.text, sizeof r.text));
  }
  // The user may have clicked in the list while the request was under way. Those clicks must be in
  // the model before the reply is applied, or the rebuild of the rows below would undo them.
  ReadSelection();
  // Copied now, because sending the next record replaces currentOwnIndex.
  const int32_t own = s.run.currentOwnIndex;
  const OptionReplyOutcome out = ApplyOptionExerciseReply(s.store, s.selection, s.run, s.view, failed, status, text);
  RedrawPositionRow(own);
  ShowSelectionRows();
  if (out.deselectAllText) SetDlgItemText(W(), kOptionDeselectAllButton, "Select A&ll");
  if (!out.status.empty()) Status(out.status);
  // A negative nextRow means that nothing follows. The next request is sent after the redraws,
  // when the selection rows already match the model that nextRow counts in.
  if (out.nextRow >= 0) SubmitNextOptionRecord(out.nextRow);
  if (out.runEnded) s.run.running = false;
}

void Submit() {
  OptionPositionState& s = S();
  s.run.selectedCount = 0;
  s.run.submitted = 0;
  Status("");
  // The text in an open editor is not yet in the store and would not be submitted, so the user
  // first drops it or goes back to it.
  if (!ConfirmEndQuantityEdit()) return;
  if (s.view == OptionView::Position) {
    Box("Allowed only in Option Exercise Session", "Error");
    return;
  }
  if (s.run.running) return;  // one run at a time: its replies drive it
  ReadSelection();
  // selectedCount is the number of pending quantities in the store and appears in the status line
  // during the run. The number the user confirms below is a different one, the count of selected
  // preview rows.
  s.run.selectedCount = CountPendingQuantities(s.store, s.view);
  s.run.attempts = 0;
  const int selected = SelectedRowCount();
  if (selected == 0) {
    Box("Select atleast one record to submit", "Error");
    return;
  }
  char text[96];
  std::snprintf(text, sizeof text, "%d Record(s) selected, Click on OK to submit", selected);
  if (Box(text, "Option Exercise", MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;
  s.run.selectedRowsAtStart = selected;
  // Just the first selected row is sent from here; its reply starts the next one. The order of the
  // selection is therefore the order of submission.
  for (size_t i = 0; i < s.selection.size(); ++i) {
    if (!s.selection[i].selected) continue;
    SubmitNextOptionRecord(int(i));
    break;
  }
}

// ---- Saves and the upload -------------------------------------------------------------

void SaveOptionListCsv(const std::string& path) {
  const OptionPositionState& s = S();
  const std::string text = OptionListCsv(s.store, s.view);
  // Binary mode writes the line ends exactly as OptionListCsv made them, and trunc replaces an
  // existing file.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // Flushing inside the test brings a late write error, such as a full disk, to the user; left to
  // the destructor it would go unnoticed. Opening, writing and flushing share one message.
  if (!file || !file.write(text.data(), std::streamsize(text.size())) || !file.flush()) {
    Box("Save Option Exercise - File Open Failed", "Error!", MB_OK | MB_ICONSTOP);
    return;
  }
  const char* format = s.view == OptionView::Exercise   ? "Option Exercise saved in file : %s"
                       : s.view == OptionView::Withdraw ? "Option Withdraw saved in file : %s"
                                                        : "Option Position saved in file : %s";
  // snprintf cuts an overlong path in the message; the file name used for writing is not affected.
  char message[600];
  std::snprintf(message, sizeof message, format, path.c_str());
  Box(message, "MESSAGE");
}

// kind goes just to the file dialog; what is written follows the current view. The two menu
// commands refuse an empty store with emptyText, while Export passes testEmpty false and may write
// a file without records.
void SaveCommand(int kind, bool testEmpty, std::string_view emptyText) {
  OptionPositionState& s = S();
  if (testEmpty && s.store.records.empty()) {
    Box(emptyText, "MESSAGE");
    return;
  }
  const std::string path = s.services.chooseSaveFile(W(), kind);
  if (path.empty()) return;
  const HCursor cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  SaveOptionListCsv(path);
  SetCursor(cursor);
}

// The upload table: one entry a line of the file, the header included.
std::vector<OptionUploadEntry>& UploadTable() {
  static std::vector<OptionUploadEntry> table;
  return table;
}
bool AllocateOptionUploadTable() {
  try {
    UploadTable().reserve(kOptionUploadMaxRecords + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// This window's load-errors window: mouse activation also gives it the
// focus, and Esc hands the focus to the next visible window before it closes;
// "&OK", the close and "Save" (the exercise-save kind) are the shared box's.
intptr_t OptionLoadErrorsDlgProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_MOUSEACTIVATE) {
    BringWindowToTop(box);
    SetFocus(box);
    return MA_ACTIVATE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    FocusVisibleWindowBelow(box);
    CloseLoadFileErrorsBox();
    return 1;
  }
  return LoadFileErrorsDlgProc(box, message, wParam, lParam);
}

// Built on the first call and kept until the program ends, so the reference and the template
// pointer in it stay valid for as long as a box uses them.
const LoadFileErrorsForm& OptionErrorsForm() {
  static const LoadFileErrorsForm form = [] {
    LoadFileErrorsForm f{&OPTION_LOADFILEDLG, kOptionErrorsList, kOptionErrorsTotal, kOptionErrorsCount,
                         kOptionErrorsWarnings, kOptionErrorsSave, kOptionErrorsOk};
    f.chooseSavePath = [](Hwnd box) { return S().services.chooseSaveFile(box, kExerciseSaveKind); };
    f.procedure = OptionLoadErrorsDlgProc;
    return f;
  }();
  return form;
}

// Returns 0 when no file was chosen or it could not be opened, 12 when there are no rows to load
// into, 13 when the file has too many records, and 1 when it was read, with or without errors.
// Upload closes the errors box and stops on 0 alone.
int UploadOptionExerciseFile() {
  OptionPositionState& s = S();
  if (s.store.rowMap.empty() || Positions().ItemCount() == 0) {
    Box("No Records Present for Exercise/Withdraw", "Error!", MB_OK | MB_ICONSTOP);
    return 12;
  }
  const std::string path = s.services.chooseLoadFile(W());
  if (path.empty()) return 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    Box("Failure finding specified file", "Client Registration");
    return 0;
  }
  std::stringstream text;
  text << file.rdbuf();
  const OptionUploadResult r = UploadOptionExerciseText(s.store, s.selection, s.view, text.str());
  if (r.result == 13) {
    Box("Maximum 1000 Records can be uploaded ", "Error!", MB_OK | MB_ICONSTOP);
    return 13;
  }
  for (const auto& [line, error] : r.errors) {
    char entry[128];
    std::snprintf(entry, sizeof entry, "%d : %s", line, std::string(OptionUploadError(error)).c_str());
    AddLoadFileError(entry);
  }
  SetLoadFileTotals(r.lines, int(r.errors.size()), 0);
  for (const int32_t own : r.changed) RedrawPositionRow(own);
  // If the file just changed quantities of rows already in the preview, redrawing those rows is
  // enough and leaves the list's selection alone. If rows came, went or moved, the list no longer
  // matches the model and is rebuilt.
  if (SelectionRowsShown()) {
    for (const int32_t own : r.changed) RedrawSelectionRow(own);
  } else {
    ShowSelectionRows();
  }
  if (const Hwnd box = LoadFileErrorsBox()) {
    ShowWindow(box, SW_SHOW);
    BringWindowToTop(box);
  }
  return 1;
}

void Upload() {
  OptionPositionState& s = S();
  Status("");
  if (!ConfirmEndQuantityEdit()) return;
  if (s.view == OptionView::Position) {
    Box("Allowed only in Option Exercise Session", "Error");
    return;
  }
  // Sets the filters back to ALL, so that RunFilter at the end does not hide a record the file has
  // changed.
  FillOptionFilterCombos();
  // Made before the file is read, so that the errors found have a box to go to.
  // UploadOptionExerciseFile brings it to the front once the totals are set.
  const Hwnd box = CreateLoadFileErrorsBox(s.services.mainWindow(), nullptr, OptionErrorsForm());
  if (box) {
    SetWindowText(box, s.view == OptionView::Exercise ? "Option Exercise - Load File Errors"
                                                      : "Option Withdraw - Load File Errors");
    ShowWindow(GetDlgItem(box, kOptionErrorsSave), SW_SHOW);
  }
  const int result = UploadOptionExerciseFile();
  if (result == 0) {
    CloseLoadFileErrorsBox();
    return;
  }
  // Column 7 is the quantity the file has just set; in descending order the records that have one
  // come to the top.
  s.sortColumn = 7;
  s.sortDescending = true;
  SortOptionStore(s.store, s.sortColumn, s.view, s.sortDescending);
  RunFilter();
}

// ---- Commands and notifications -------------------------------------------------------

void Refresh() {
  OptionPositionState& s = S();
  if (s.view != OptionView::Position) {
    RunFilter();
    return;
  }
  if (RequestOptionPositions(0) < 0) Box(kNoSlot, "Error");
}

void Command(int id, int code) {
  OptionPositionState& s = S();
  switch (id) {
    case kOptionRefreshButton: Refresh(); return;
    // The selection goes first, because its rows name records by own index and the download clears
    // the store. The view is not changed, so a successful download comes back to the same trade
    // view.
    case kOptionResetButton:
      s.selection.clear();
      ShowSelectionRows();
      RequestOptionPositions(1);
      return;
    case kOptionFilterButton:
      if (ConfirmEndQuantityEdit()) RunFilter();
      return;
    case kOptionExportButton: SaveCommand(kExerciseSaveKind, false, {}); return;
    case kOptionSubmitButton: Submit(); return;
    case kOptionUploadButton: Upload(); return;
    case kOptionSelectAllBalanceButton: {
      if (SelectAllWithBalance(s.store, s.selection, s.view) > 0)
        SetDlgItemText(W(), kOptionDeselectAllButton, "DeSelect A&ll");
      InvalidateRect(s.positionList, nullptr, true);
      // Closes an open editor without asking, and its text is lost.
      EndQuantityEdit();
      ShowSelectionRows();
      return;
    }
    // A single selected row counts as none. With 0 or 1 of 5 rows selected, the button selects all
    // 5 and then offers to deselect; with 2 or more selected, it deselects all and then offers to
    // select.
    case kOptionDeselectAllButton: {
      ReadSelection();
      if (SelectedRowCount() == 1) SelectAllRows(s.selection, false);
      const bool none = SelectedRowCount() == 0;
      SelectAllRows(s.selection, none);
      SetDlgItemText(W(), kOptionDeselectAllButton, none ? "DeSelect A&ll" : "Select A&ll");
      ShowSelectionRows();
      return;
    }
    case kOptionDeleteButton: {
      // The delete works on the model's flags, so the list's selection has to be read into them
      // first.
      ReadSelection();
      if (SelectedRowCount() == 0) {
        Box("Select atleast one record to delete", "Error");
        return;
      }
      DeleteSelectedRows(s.store, s.selection, s.view);
      InvalidateRect(s.positionList, nullptr, true);
      ShowSelectionRows();
      return;
    }
    case kOptionUnderlyingCombo: {
      if (code != int(CBN_SELCHANGE)) return;
      const ComboBox underlying(Item(kOptionUnderlyingCombo));
      const int sel = underlying.CurSel();
      const ComboBox strikes(Item(kOptionStrikeCombo));
      strikes.Reset();
      strikes.AddString("ALL");
      // Entry 0 is ALL, for which no strikes are offered; a strike can be chosen just together
      // with one underlying.
      if (sel > 0)
        for (const std::string& strike : OptionStrikesOf(s.store, underlying.Text(sel))) strikes.AddString(strike);
      strikes.SetCurSel(0);
      return;
    }
    case IDOK: SaveQuantityEdit(); return;
    // Escape first closes an open editor. With none open, it hides the window through WM_CLOSE,
    // and the focus is passed on while the window is still visible.
    case IDCANCEL:
      if (s.editColumn != 0) {
        EndQuantityEdit();
        return;
      }
      FocusVisibleWindowBelow(W());
      SendMessage(W(), WM_CLOSE, 0, 0);
      return;
    default: return;
  }
}

// The tab control has already moved when this runs, so a refusal for an open edit, a running
// submission or a lack of eligible records moves it back. SelectTab gets the view's number, so the
// values of OptionView must follow the tab order: position 0, exercise 1, withdraw 2. Setting the
// tab by code sends no TCN_SELCHANGE, so this is not entered again.
void ChangeTab() {
  OptionPositionState& s = S();
  const int tab = TabControl(s.tabs).CurSel();
  if (s.editColumn != 0 &&
      Box("Do you want enter some value on EditBox?", "Option Exercise", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
          IDYES) {
    SetFocus(Item(kOptionQuantityEdit));
    SelectTab(int(s.view));
    return;
  }
  if (s.editColumn != 0) EndQuantityEdit();
  if (s.run.running) {  // the replies of a run find their records by the view they were sent in
    SelectTab(int(s.view));
    return;
  }
  if (tab == 0) {
    // While a download is under way the store is incomplete, so the position view is not filled
    // from it.
    if (!s.downloadDone || !IsWindowVisible(W())) return;
    DisableOptionControls();
    ShowOptionPositionView(s.view != OptionView::Position);
    RunFilter();
    return;
  }
  const OptionView view = tab == 1 ? OptionView::Exercise : OptionView::Withdraw;
  if (s.store.eligibleCount == 0) {
    Box(tab == 1 ? "No Record Present For Option Exercise" : "No Record Present For Option Withdraw", "ERROR!");
    SelectTab(int(s.view));
    return;
  }
  DisableOptionControls();
  // ShowView must come first: on a change of view it clears the selection, which
  // RefillSelectionList then fills for the new view.
  ShowView(view, s.view != view);
  RefillSelectionList(s.selection, s.store, view);
  ShowSelectionRows();
  RunFilter();
}

// A status other than the three letters keeps the caller's colour, which is white in ListNotify.
ColorRef MoneyColour(char status, ColorRef otherwise) {
  switch (status) {
    case 'I': return kInTheMoney;
    case 'O': return kOutOfMoney;
    case 'A': return kAtTheMoney;
    default: return otherwise;
  }
}

// Serves both lists, with selection telling which one sent the message. The result reaches the
// list through DWLP_MSGRESULT, and for custom drawing it decides which drawing stages follow.
LResult ListNotify(const NmHdr& header, LParam lParam, bool selection) {
  OptionPositionState& s = S();
  switch (header.code) {
    // The rows store no texts, so a cell is made from its record each time it is painted. That is
    // why a changed record needs a redraw and no new row; a row whose record is gone stays blank.
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
      if (!WantsItemText(info->item)) return 0;
      const OptionPositionRecord* r = s.store.ByOwnIndex(int32_t(info->item.lParam));
      if (!r) return 0;
      std::string text = OptionCellText(*r, info->item.iSubItem, s.view, selection);
      if (info->item.iSubItem == 0) {
        // The first column prefers the contract's display name to the record's own text. Trailing
        // spaces are cut from either, so "ABC  " is shown as "ABC".
        if (const auto c = s.services.contract(r->scripCode); c && !c->displayName.empty()) text = c->displayName;
        while (!text.empty() && text.back() == ' ') text.pop_back();
      }
      SetCallbackText(info->item, text);
      return 0;
    }
    case NM_CUSTOMDRAW: {
      auto& draw = *reinterpret_cast<NmLvCustomDraw*>(lParam);
      // Colours are set per cell, so the list is asked in two steps to report first its items and
      // then their cells; without these answers the cell stage below would not come.
      if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
      if (draw.nmcd.dwDrawStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return CDRF_DODEFAULT;
      const OptionPositionRecord* r = s.store.ByOwnIndex(int32_t(draw.nmcd.lItemlParam));
      if (!r) return CDRF_DODEFAULT;
      draw.clrTextBk = MoneyColour(r->moneyStatus, RGB(255, 255, 255));
      // A reply text on the record turns its row red: in the position list in both trade views, in
      // the preview just in the exercise view.
      const bool red = !r->replyText.empty() &&
                       (selection ? s.view == OptionView::Exercise : s.view != OptionView::Position);
      draw.clrText = red ? kRefusedText : RGB(0, 0, 0);
      return CDRF_NEWFONT;
    }
    case LVN_COLUMNCLICK: {
      if (selection) return 0;
      const int column = reinterpret_cast<const NmListView*>(lParam)->iSubItem;
      if (column == 7 && s.view == OptionView::Position) return 0;
      if (s.run.running) return 0;  // the replies of a run find their records by own index, but not mid-sort
      // The direction turns with each sort, whichever column is clicked: if one click sorts
      // ascending, the next sorts descending. previousDescending keeps the direction just used,
      // for the sort after a download.
      s.sortColumn = column;
      SortOptionStore(s.store, column, s.view, s.sortDescending);
      s.previousDescending = s.sortDescending;
      s.sortDescending = !s.sortDescending;
      if (s.store.filterActive)
        ShowPositionRows();
      else
        InvalidateRect(s.positionList, nullptr, true);
      return 0;
    }
    case NM_CLICK:
      if (selection) {
        SetDlgItemText(W(), kOptionDeselectAllButton, "Select A&ll");
        return 0;
      }
      if (s.editColumn != 0) EndQuantityEdit();
      // Clicking a row brings its reply text to the status line, so the reason behind a red row
      // can be read there; an empty text clears the line.
      if (s.view != OptionView::Position) {
        const int item = Positions().NextItem(-1, LVNI_SELECTED);
        if (item >= 0)
          if (const OptionPositionRecord* r = s.store.ByOwnIndex(int32_t(Positions().ItemData(item))))
            Status(r->replyText);
      }
      return 0;
    case NM_DBLCLK: {
      if (selection) return 0;
      const auto* activate = reinterpret_cast<const NmItemActivate*>(lParam);
      if (activate->iSubItem == 7) StartQuantityEdit(activate->iItem);
      return 0;
    }
    case LVN_KEYDOWN: {
      const auto* key = reinterpret_cast<const NmLvKeyDown*>(lParam);
      if (!selection && (key->wVKey == 'E' || key->wVKey == 'e'))
        StartQuantityEdit(Positions().NextItem(-1, LVNI_SELECTED));
      return 0;
    }
    default: return 0;
  }
}

// The position list's subclass: a scroll or a mouse activation ends an open edit.
LResult PositionListSubclassProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  // The editor is placed over its cell once and does not move with the list, so after a scroll it
  // would stand over another record's row. The message itself still goes on to the list.
  if ((message == WM_HSCROLL || message == WM_VSCROLL || message == WM_MOUSEACTIVATE) && S().editColumn != 0)
    EndQuantityEdit();
  return CallWindowProc(R().listProc, list, message, wParam, lParam);
}

// The three views' tabs, the position view's selected.
void InitOptionTabs(Hwnd tabControl) {
  const TabControl tabs(tabControl);
  tabs.InsertItem(0, "Open Position");
  tabs.InsertItem(1, "Option Exercise");
  tabs.InsertItem(2, "Option Withdraw");
  tabs.SetCurSel(0);
}

// The handles are stored first, because Positions(), W() and the view functions used below work
// through the shared state.
void Initialise(Hwnd dialog) {
  OptionPositionState& s = S();
  s.window = dialog;
  s.positionList = GetDlgItem(dialog, kOptionPositionList);
  s.selectionList = GetDlgItem(dialog, kOptionSelectionList);
  s.tabs = GetDlgItem(dialog, kOptionTabs);
  InitOptionTabs(s.tabs);
  s.view = OptionView::Position;
  R().brush = CreateSolidBrush(kBackground);
  if (!InsertColumns(s.positionList) || !InsertColumns(s.selectionList)) return;
  Positions().DeleteColumn(7);
  Selections().DeleteColumn(7);
  // CurrentFilter passes on the chosen index, not the text, so the order of the entries in these
  // two lists is part of the filter: CALL is 1, PUT is 2 and FUTURE is 3.
  for (const char* t : {"ALL", "CALL", "PUT", "FUTURE"}) ComboBox(GetDlgItem(dialog, kOptionInstrumentCombo)).AddString(t);
  for (const char* t : {"ALL", "At the Money", "In The Money", "Out of Money"})
    ComboBox(GetDlgItem(dialog, kOptionMoneynessCombo)).AddString(t);
  ComboBox(GetDlgItem(dialog, kOptionInstrumentCombo)).SetCurSel(0);
  ComboBox(GetDlgItem(dialog, kOptionMoneynessCombo)).SetCurSel(0);
  if (const HMenu menu = GetSystemMenu(dialog, false); !menu) {
    MessageBox(dialog, "GetSystemMenu Failed", "MES", MB_OK);
  } else if (!AppendMenu(menu, MF_SEPARATOR, 0, "") ||
             !AppendMenu(menu, MF_STRING, kOptionSavePositionCommand, "Save Option &Position") ||
             !AppendMenu(menu, MF_STRING, kOptionSaveExerciseCommand, "Save Option &Exercise")) {
    MessageBox(dialog, "AppendMenu Failed", "MES", MB_OK);
  }
  s.store.Clear();
  if (!AllocateOptionStore(s.store)) {
    MessageBox(dialog,
               s.store.roomFailure == OptionStore::RoomFailure::RowMap ? "Option Data : Memory Allocation Failure for Filter"
                                                                        : "Option Exercise : Memory Allocation Failure",
               "Error", MB_OK | MB_ICONSTOP);
    return;
  }
  if (!AllocateOptionUploadTable()) MessageBox(dialog, "GlobalAlloc for OE DataInfo Failed", "error", MB_OK);
  R().listProc = SubclassWindow(s.positionList, PositionListSubclassProc);
  ComboBox(GetDlgItem(dialog, kOptionUnderlyingCombo)).AddString("ALL");
  RestoreWindowPosition(kPositionName, dialog);
  MoveWindow(s.positionList, 11, 128, 820, 450, true);
  // No rebuild is needed: the template's title and the columns left after deleting column 7 are
  // already those of the position view.
  ShowOptionPositionView(false);
}

intptr_t OptionExerciseDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // Just the four answer messages at the end use lParam as a pointer to bytes; for the others it
  // has its usual meaning.
  const auto* data = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG: Initialise(dialog); return 1;
    // Showing and closing are one toggle. Closing hides the window instead of destroying it, so
    // the store, the selection and the chosen view are still there when it is shown again. An open
    // edit is dropped first.
    case ipc::AM_SHOW_HIDE:
    case WM_CLOSE:
      if (IsWindowVisible(dialog)) {
        if (S().editColumn != 0) EndQuantityEdit();
        ShowWindow(dialog, SW_HIDE);
      } else {
        ShowWindow(dialog, SW_SHOW);
        BringWindowToTop(dialog);
      }
      return 1;
    case WM_SETFOCUS:
      if (S().editColumn != 0) EndQuantityEdit();
      return 0;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      // With a transparent background the brush returned below shows behind the label texts. The
      // brush stays owned by this window and is deleted in WM_DESTROY.
      SetBkMode(reinterpret_cast<Hdc>(wParam), TRANSPARENT);
      return intptr_t(R().brush);
    case WM_COMMAND: Command(int(LOWORD(wParam)), int(HIWORD(wParam))); return 1;
    case WM_SYSCOMMAND:
      if (wParam == kOptionSavePositionCommand) {
        SaveCommand(kPositionSaveKind, true, "No Record present For Option Position");
        return 1;
      }
      if (wParam == kOptionSaveExerciseCommand) {
        SaveCommand(kExerciseSaveKind, true, "No Record For Option Exercise present!!");
        return 1;
      }
      // Returning 0 leaves the other system commands, such as moving and minimising, to the
      // default handling.
      return 0;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NmHdr*>(lParam);
      LResult result = 0;
      if (int(header.idFrom) == kOptionTabs && header.code == TCN_SELCHANGE) ChangeTab();
      if (int(header.idFrom) == kOptionPositionList) result = ListNotify(header, lParam, false);
      if (int(header.idFrom) == kOptionSelectionList) result = ListNotify(header, lParam, true);
      // The return value of a dialog procedure just says that the message was handled. The list
      // reads its answer from DWLP_MSGRESULT, and without it the custom drawing would stop at its
      // first stage.
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, result);
      return 1;
    }
    case kOptionDownloadReply: TakeDownloadReply(wParam, data); return 1;
    case kOptionDownloadPage: TakeDownloadPage(data); return 1;
    case kOptionDownloadEnd: TakeDownloadEnd(data); return 1;
    case kOptionExerciseReply: TakeExerciseReply(wParam, data); return 1;
    // The place is saved while the window handle still exists. The handle in the state is cleared
    // before destroyed() is called, so that the hook no longer finds this window there.
    case WM_DESTROY:
      if (R().brush) DeleteObject(R().brush);
      R().brush = 0;
      SaveWindowPosition(kPositionName, dialog);
      if (S().window == dialog) S().window = 0;
      S().services.destroyed();
      return 0;
    default: return 0;
  }
}

}  // namespace

// One state for the whole program, made on the first call. It outlives the window, and so do the
// service hooks in it; Initialise clears the store for a new window.
OptionPositionState& OptionPosition() {
  static OptionPositionState state;
  return state;
}

// The places here are in dialog units, while the view functions later move the position list in
// pixels. Refresh and Reset share one place: the position view shows the first, the trade views
// the second. The quantity editor takes digits and gets its real place in StartQuantityEdit.
const DialogTemplate OPTIONEXCERCISE{
    "OPTIONEXCERCISE",
    "Open Position",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 560, 420},
    DialogFont{"System", 10},
    {dlg::Control("", kOptionTabs, "SysTabControl32", dlg::kChild | WS_TABSTOP, {4, 2, 300, 14}),
     dlg::GroupBox("Search Option", -1, {4, 18, 552, 40}),
     dlg::LText("Instrument Type", -1, {10, 28, 60, 10}),
     dlg::ComboBox(kOptionInstrumentCombo, {10, 38, 66, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
     dlg::LText("Moneyness", -1, {82, 28, 60, 10}),
     dlg::ComboBox(kOptionMoneynessCombo, {82, 38, 70, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
     dlg::LText("Underlying", -1, {158, 28, 60, 10}),
     dlg::ComboBox(kOptionUnderlyingCombo, {158, 38, 80, 120}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
     dlg::LText("Strike Price", -1, {244, 28, 60, 10}),
     dlg::ComboBox(kOptionStrikeCombo, {244, 38, 60, 120}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
     dlg::LText("Client Id", -1, {310, 28, 60, 10}),
     dlg::ComboBox(kOptionClientCombo, {310, 38, 70, 120}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
     dlg::PushButton("&Filter", kOptionFilterButton, {388, 37, 44, 14}, WS_TABSTOP),
     dlg::PushButton("Export", kOptionExportButton, {436, 37, 44, 14}, WS_TABSTOP),
     dlg::PushButton("&Refresh", kOptionRefreshButton, {484, 37, 44, 14}, WS_TABSTOP),
     dlg::Hidden(dlg::PushButton("Reset", kOptionResetButton, {484, 37, 44, 14}, WS_TABSTOP)),
     dlg::Hidden(dlg::PushButton("Option Chain", kOptionChainButton, {388, 62, 60, 14})),
     dlg::ListView(kOptionPositionList, {7, 80, 546, 200}, LVS_SHOWSELALWAYS),
     dlg::Hidden(dlg::PushButton("Select All with Bal Qty", kOptionSelectAllBalanceButton, {7, 206, 90, 14}, WS_TABSTOP)),
     dlg::Hidden(dlg::PushButton("&Upload File", kOptionUploadButton, {101, 206, 60, 14}, WS_TABSTOP)),
     dlg::Hidden(dlg::GroupBox("Preview", kOptionPreviewFrame, {4, 222, 552, 150})),
     dlg::Hidden(dlg::ListView(kOptionSelectionList, {7, 232, 546, 120}, LVS_SHOWSELALWAYS)),
     dlg::Hidden(dlg::PushButton("De-SelectAll", kOptionDeselectAllButton, {7, 356, 60, 14}, WS_TABSTOP)),
     dlg::Hidden(dlg::PushButton("Delete", kOptionDeleteButton, {71, 356, 50, 14}, WS_TABSTOP)),
     dlg::Hidden(dlg::PushButton("&Submit", kOptionSubmitButton, {125, 356, 50, 14}, WS_TABSTOP)),
     dlg::Hidden(dlg::EditText(kOptionQuantityEdit, {0, 0, 50, 12}, ES_NUMBER | WS_BORDER | ES_RIGHT)),
     dlg::EditText(kOptionStatusLine, {4, 376, 552, 12}, ES_READONLY | ES_AUTOHSCROLL)}};

// The control ids must be the ones OptionErrorsForm names, since the shared box code is given
// those. "Save" starts hidden, and Upload shows it after making the box.
const DialogTemplate OPTION_LOADFILEDLG{
    "LOADFILEDLG",
    "LOAD FILE",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 300, 170},
    DialogFont{"MS Sans Serif", 8},
    {dlg::LText("Erroneous Records List :", -1, {6, 4, 120, 8}),
     dlg::ListBox(kOptionErrorsList, {6, 14, 288, 110}, WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP),
     dlg::LText("Total Records:", -1, {6, 130, 50, 8}),
     dlg::EditText(kOptionErrorsTotal, {58, 128, 40, 12}, ES_READONLY),
     dlg::LText("Errors:", -1, {104, 130, 28, 8}),
     dlg::EditText(kOptionErrorsCount, {134, 128, 40, 12}, ES_READONLY),
     dlg::LText("Warnings:", -1, {180, 130, 36, 8}),
     dlg::EditText(kOptionErrorsWarnings, {218, 128, 40, 12}, ES_READONLY),
     dlg::DefPushButton("&OK", kOptionErrorsOk, {86, 150, 56, 14}),
     dlg::Hidden(dlg::PushButton("Save", kOptionErrorsSave, {158, 150, 56, 14}))}};

// Gives back the existing window, hidden or not, so a second call makes no second one.
// CreateDialog runs Initialise through WM_INITDIALOG before it returns, so the shared state is
// already filled for the caller. A result of 0 means failure and is logged.
Hwnd CreateOptionPositionWindow(Hwnd owner) {
  if (W() && IsWindow(W())) return W();
  const Hwnd dialog = CreateDialog(OPTIONEXCERCISE, owner, OptionExerciseDlgProc);
  if (!dialog) S().services.log("option positions: the window could not be made");
  return dialog;
}

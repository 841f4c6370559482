/*
 * Runs a dialog in which limit records are read from a file or typed, edited, sorted, submitted
 * and saved, next to a second tab of downloaded records. The records live in the stores of
 * BatchWindow(), and a list item holds only a record number, so drawing, comparing and editing go
 * from the item through that number to the record. The dialog procedure hands commands to the
 * functions here and other messages to HandleBatchRunMessage. Everything outside the window is
 * reached through the hooks of BatchServices(). Destroyed resets the whole state, so work that
 * needs it must come earlier.
 */
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/atomic_rewrite.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/bars.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "workstation/limits/admin/load_file_errors_box.h"
#include "workstation/limits/batches/batch_load_internal.h"
#include "workstation/limits/batches/sw_record_edit.h"
#include "workstation/limits/windows/scrip_wise_limits_window.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/save_file_chooser.h"

using namespace platform;

namespace {

constexpr int kTslLoadFilter = 13;   // "Data Files(*.TSL)|*.TSL|"
constexpr int kTslSaveKind = 7;
constexpr int kCommonFolder = 2;
// This control and the command below belong to the details window, not to this dialog;
// EnableBatchButtons switches them together with its own buttons.
constexpr int kDetailsLoadFileButton = 2501;
constexpr uint32_t kDetailsSaveCommand = 1208;
constexpr int kItemHeight = 20;
constexpr std::string_view kSelectAll = "Select&All", kDeselectAll = "Deselect&All";
constexpr int kSwErrorsList = 440, kSwErrorsTotal = 441, kSwErrorsCount = 442, kSwErrorsWarnings = 444;

// The order matters: ModifyCommand takes the number of the refused field, less 1, as the index
// here, so field 1 is the action and field 5 the sell limit.
constexpr int kRecordEdits[] = {kBatchActionEdit, kBatchTraderEdit, kBatchScripEdit, kBatchBuyEdit, kBatchSellEdit};
// The load tab's own controls (the report tab has Refresh All).
constexpr int kLoadTabControls[] = {kBatchLineEdit,   kBatchActionEdit,   kBatchTraderEdit,   kBatchScripEdit,
                                    kBatchBuyEdit,    kBatchSellEdit,     kBatchModifyButton, kBatchSubmitButton,
                                    kBatchRemoveButton, kBatchLoadFileButton};
constexpr int kCommonButtons[] = {kBatchTabs, kBatchSaveButton, kBatchCloseButton, kBatchGotoButton,
                                  kBatchSortScripButton, kBatchSortTraderButton, kBatchSelectAllButton};

std::string Text(int id) { return GetDlgItemText(BatchWindow().window, id); }
Hwnd Item(int id) { return GetDlgItem(BatchWindow().window, id); }
void Enable(int id, bool on) { EnableWindow(Item(id), on); }
void Beep() { MessageBeep(MB_OK); }

// The format must contain exactly one conversion, for a long; a result over 159 characters is cut.
std::string Format(const char* format, long value) {
  char text[160];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The hooks are looked up when a check is made, not when it is built. Without a hook no trader and
// no scrip code counts as known.
SwLineChecks Checks() {
  SwLineChecks c;
  c.knownTrader = [](int32_t trader) {
    if (!BatchServices().traderIds) return false;
    for (int32_t t : BatchServices().traderIds())
      if (t == trader) return true;
    return false;
  };
  c.knownScrip = [](int32_t code) { return BatchServices().knownScrip && BatchServices().knownScrip(code); };
  return c;
}

// The list's handle decides which store the number refers to. The test is against the count in
// use, not the allocated size, so callers must be ready for null.
const BatchLimitRecord* RecordOf(const ListBox& list, int item) {
  const BatchWindowState& s = BatchWindow();
  const size_t n = list.ItemData(item);
  if (list.Handle() == ReportList().Handle()) return n < size_t(s.store.reportCount) ? &s.store.report[n] : nullptr;
  return n < size_t(s.store.loadCount) ? &s.store.load[n] : nullptr;
}

void ListLoadRecord(int number) {
  LoadList().AddData(uintptr_t(number));
}

// Adding the items again is what sorts them anew, since the list compares only on insertion.
// Removed records are still in the store in state 'D' and are passed over.
void RefillShownList() {
  BatchWindowState& s = BatchWindow();
  if (s.view == 1) return ListReportRecords();
  const ListBox list = LoadList();
  list.Reset();
  for (int32_t i = 0; i < s.store.loadCount; ++i)
    if (s.store.load[size_t(i)].state != 'D') ListLoadRecord(i);
  ShowBatchCount();
}

// ---- Drawing ------------------------------------------------------------------------

void DrawColumns(const DrawItemStruct& item, const std::string (&cells)[5], ColorRef colour, bool selected) {
  const int w = BatchWindow().columnWidth;
  if (selected) {
    item.hDC->FillSolid(item.rcItem, RGB(0, 0, 128));
  } else {
    item.hDC->FillRect(item.rcItem, BatchWindow().background);
  }
  item.hDC->SetBkMode(TRANSPARENT);
  item.hDC->SetTextColor(selected ? RGB(255, 255, 255) : colour);
  for (int c = 0; c < 5; ++c) {
    Rect cell{item.rcItem.left + c * w, item.rcItem.top, item.rcItem.left + (c + 1) * w - 4, item.rcItem.bottom};
    item.hDC->DrawText(cells[c], &cell, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

// Only the rows the list shows come here: the list asks for its visible items.
void DrawItem(const DrawItemStruct& item) {
  // The header is a disabled list with one item, drawn by the same routine as the rows so that the
  // titles line up with the columns.
  if (item.CtlID == uint32_t(kBatchHeader)) {
    const std::string titles[5] = {" Trader Id ", "S Code ", "B_Limit", "S_Limit", "Flag"};
    return DrawColumns(item, titles, RGB(0, 0, 0), false);
  }
  // An empty list that gets the focus asks for item -1, which has no record to draw.
  if (item.itemID == 0xFFFFFFFFu) return;
  const ListBox list(item.hwndItem);
  const BatchLimitRecord* r = RecordOf(list, int(item.itemID));
  if (!r) return;
  // Any negative limit is shown as -1.
  auto limit = [](int32_t v) { return v < 0 ? std::string("-1") : std::to_string(v); };
  const std::string cells[5] = {std::to_string(r->trader), r->scripCode ? std::to_string(r->scripCode) : std::string(),
                                limit(r->buyLimit), limit(r->sellLimit), std::string(1, r->action)};
  // Report rows are red and load rows blue; DrawColumns turns the text white on a selected row.
  const bool report = item.CtlID == uint32_t(kBatchReportList);
  DrawColumns(item, cells, report ? RGB(255, 0, 0) : RGB(0, 0, 255), (item.itemState & ODS_SELECTED) != 0);
  if (item.itemState & ODS_FOCUS) DrawItemFocus(item, 0);
}

int CompareItems(const CompareItemStruct& c) {
  const BatchWindowState& s = BatchWindow();
  const bool load = c.CtlID == uint32_t(kBatchLoadList);
  const std::vector<BatchLimitRecord>& records = load ? s.store.load : s.store.report;
  // The bound is the allocated size, because an item can be compared while its record is just
  // being added. Numbers beyond it compare as equal.
  if (c.itemData1 >= records.size() || c.itemData2 >= records.size()) return 0;
  return CompareBatchRecords(records[c.itemData1], records[c.itemData2], s.sortKey, load);
}

// ---- Tabs, edits and the command groups ---------------------------------------------

void SwitchTab() {
  BatchWindowState& s = BatchWindow();
  // The view is set before anything else, since ShowBatchCount picks its list by it. Any selection
  // other than tab 1, even none, counts as the load tab.
  s.view = TabControl(Item(kBatchTabs)).CurSel() == 1 ? 1 : 0;
  const bool load = s.view == 0;
  for (int id : kLoadTabControls) Enable(id, load);
  Enable(kBatchRefreshAllButton, !load);
  ShowWindow(LoadList().Handle(), load ? SW_SHOW : SW_HIDE);
  ShowWindow(ReportList().Handle(), load ? SW_HIDE : SW_SHOW);
  ClearBatchEdits();
  ShowBatchCount();
}

// The list allows several selections, so the caret, which follows the last click, tells which
// record to show in the edits.
void ShowEditedRecord() {
  BatchWindowState& s = BatchWindow();
  const ListBox list = LoadList();
  const int caret = int(SendMessage(list.Handle(), LB_GETCARETINDEX, 0, 0));
  if (caret < 0 || caret >= list.Count()) {
    BatchStatus("No Record Selected");
    return;
  }
  ClearBatchEdits();
  s.editedRecord = -1;
  // The click may have deselected the item; then the edits stay empty.
  if (!list.IsSelected(caret)) return;
  const BatchLimitRecord* r = RecordOf(list, caret);
  if (!r) return;
  s.editedRecord = int(list.ItemData(caret));
  SetDlgItemText(s.window, kBatchActionEdit, std::string(1, r->action));
  SetDlgItemText(s.window, kBatchTraderEdit, std::to_string(r->trader));
  SetDlgItemText(s.window, kBatchScripEdit, std::to_string(r->scripCode));
  SetDlgItemText(s.window, kBatchBuyEdit, std::to_string(r->buyLimit));
  SetDlgItemText(s.window, kBatchSellEdit, std::to_string(r->sellLimit));
}

// ---- Loading ------------------------------------------------------------------------

// Takes a parsed record into the load store and lists it; false when the store cannot grow.
bool TakeRecord(const BatchLimitRecord& parsed) {
  BatchWindowState& s = BatchWindow();
  BatchLimitRecord* r = NextLoadRecord(s.store);
  if (!r) {
    BatchStatus("Reallocation Failed");
    return false;
  }
  *r = parsed;
  r->state = 'V';
  // The number listed is the count before the increase: the first record is listed as 0 and the
  // count becomes 1.
  ListLoadRecord(s.store.loadCount++);
  return true;
}

// Reads a file line by line into the load store, adding to the records already there and
// collecting the bad lines in an error box. The buttons are switched off at the start. Each early
// return switches them on again, while after a load they wait for the message posted when the box
// closes.
void LoadSwLimitsFileCommand() {
  BatchWindowState& s = BatchWindow();
  BatchStatus("");
  ClearBatchEdits();
  EnableBatchButtons(false);
  // Messages still reach this window while the file dialog is open; CloseCommand tests this flag
  // and refuses to destroy the window under it.
  s.fileDialogUp = true;
  const std::optional<std::string> path = ChooseLoadFile(s.window, kTslLoadFilter);
  s.fileDialogUp = false;
  if (!path) {
    EnableBatchButtons(true);
    return;
  }
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    MessageBox(s.window, "Failure finding specified file", "Trader Limit", MB_OK);
    EnableBatchButtons(true);
    return;
  }
  if (s.store.loadCount > 0) {
    // Compacting renumbers the records, so the list, whose items still hold the old numbers, has
    // to be refilled straight after it.
    CompactLoadedRecords(s.store);
    RefillShownList();
  }
  // The handle is copied into the callback, which runs after this function has returned and so
  // cannot rely on its locals.
  const Hwnd window = s.window;
  // Static, so that the form outlives this call, as the box does.
  static const LoadFileErrorsForm form{&SW_LOADFILEDLG, kSwErrorsList, kSwErrorsTotal, kSwErrorsCount,
                                       kSwErrorsWarnings, 0};
  if (!CreateLoadFileErrorsBox(window, [window] { PostMessage(window, kLoadFileBoxClosed, 0, 0); }, form)) {
    EnableBatchButtons(true);
    return;
  }
  std::string line;
  for (int header = 0; header < 2 && std::getline(in, line); ++header) {
  }
  int lines = 0, errors = 0;
  const SwLineChecks checks = Checks();
  while (std::getline(in, line)) {
    ++lines;
    // getline removes the line feed and reaches the end of the file only when the last line had
    // none, so a line feed is put back just where there was one.
    if (!in.eof()) line += '\n';  // a file line keeps its line feed
    BatchLimitRecord parsed;
    const int code = ParseSwLimitLine(line, SwLineMode::kFile, checks, parsed);
    if (code == 0) {
      // If the store cannot grow, reading stops here; the records taken so far stay listed and the
      // totals below cover the lines read up to this point.
      if (!TakeRecord(parsed)) break;
      BatchStatus(std::to_string(s.store.loadCount));
      continue;
    }
    // A refused line does not stop the load; its number and the reason go to the box.
    ++errors;
    char text[160];
    std::snprintf(text, sizeof text, " %ld : %s ", long(lines), std::string(SwLimitLineText(code)).c_str());
    AddLoadFileError(text);
  }
  SetLoadFileTotals(lines, errors, 0);
  if (const Hwnd box = LoadFileErrorsBox()) {
    ShowWindow(box, SW_SHOW);
    BringWindowToTop(box);
  }
  // The buttons are left off on purpose: kLoadFileBoxClosed switches them on in the dialog
  // procedure.
  ShowBatchCount();
}

void TypedLine() {
  BatchWindowState& s = BatchWindow();
  BatchStatus("");
  std::string line = Text(kBatchLineEdit);
  if (line.empty()) {
    BatchStatus("Empty String not allowed");
    Beep();
    return;
  }
  BatchLimitRecord parsed;
  // Parsed before any edit is cleared, so a refused line stays in its box for correction.
  const int code = ParseSwLimitLine(line, SwLineMode::kTyped, Checks(), parsed);
  if (code != 0) {
    BatchStatus(SwLimitLineText(code));
    SetFocus(Item(kBatchLineEdit));
    return;
  }
  // The text has already been copied and parsed, so emptying the edits loses nothing.
  ClearBatchEdits();
  if (!TakeRecord(parsed)) return;
  BatchStatus(std::to_string(s.store.loadCount));
  ShowBatchCount();
  SetDlgItemText(s.window, kBatchLineEdit, "");
  SetFocus(Item(kBatchLineEdit));
}

// ---- Modify, Remove, Select All, sort and go-to -------------------------------------

void ModifyCommand() {
  BatchWindowState& s = BatchWindow();
  BatchStatus("");
  // The edits hold the values of one record, so exactly one item must be selected.
  const std::vector<int> selected = LoadList().SelectedItems();
  if (selected.empty()) return BatchStatus("No item selected !");
  if (selected.size() > 1) return BatchStatus("More than one item selected !");
  const int item = selected.front();
  const int number = int(LoadList().ItemData(item));
  if (number < 0 || number >= s.store.loadCount) return;
  const SwRecordForm form{Text(kBatchActionEdit), Text(kBatchTraderEdit), Text(kBatchScripEdit), Text(kBatchBuyEdit),
                          Text(kBatchSellEdit)};
  // The record is changed in the store itself; an empty text in the outcome means that the form
  // was accepted.
  const SwEditOutcome out = ModifyBatchRecord(form, Checks(), s.store.load[size_t(number)]);
  if (!out.text.empty()) {
    BatchStatus(out.text);
    // Puts the focus on the edit that was refused: field 3 is index 2, the scrip code.
    SetFocus(Item(kRecordEdits[int(out.field) - 1]));
    return;
  }
  // Redrawn in place: taken out and put back at its place in the order.
  LoadList().DeleteString(item);
  // The record may sort to another place after the change, so the selection goes to the position
  // that AddData returns, not to the old one.
  LoadList().SetSel(LoadList().AddData(uintptr_t(number)), true);
  ClearBatchEdits();
}

void RemoveCommand() {
  BatchWindowState& s = BatchWindow();
  BatchStatus("");
  const ListBox list = LoadList();
  const std::vector<int> selected = list.SelectedItems();
  if (selected.empty()) return BatchStatus("No Item Selected");
  // Goes from the last item to the first, because a deletion moves up the items after it: with 1
  // and 3 selected, deleting 1 first would leave the other one at 2.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    const size_t n = list.ItemData(*it);
    // The record is only marked, so the remaining numbers stay valid; the next file load drops it
    // for good.
    if (n < size_t(s.store.loadCount)) s.store.load[n].state = 'D';
    list.DeleteString(*it);
  }
  ClearBatchEdits();
  ShowBatchCount();
  SetSelectAllCaption(kSelectAll);
}

void SelectAllCommand() {
  const ListBox list = ShownList();
  const int count = list.Count();
  if (count == 0) {
    BatchStatus("No item in List Box");
    Beep();
    return;
  }
  // The button toggles: with 3 of 5 items selected it selects all, with 5 of 5 it deselects them.
  const bool all = int(list.SelectedItems().size()) == count;
  // Item -1 stands for every item of a multiple-selection list.
  list.SetSel(-1, !all);
  BatchStatus(Format(all ? "%ld items deselected" : "%ld items selected", count));
  // The caption names what the next press will do.
  SetSelectAllCaption(all ? kSelectAll : kDeselectAll);
}

void SortCommand(SubmitKey key) {
  BatchWindowState& s = BatchWindow();
  // Set before the refill, because CompareItems reads the key while the items are being added.
  s.sortKey = key;
  ClearBatchEdits();
  SetDlgItemText(s.window, kBatchGotoButton, key == SubmitKey::kTrader ? "&GoTo TraderId" : "&GoTo ScripCode");
  RefillShownList();
}

void GotoCommand() {
  BatchWindowState& s = BatchWindow();
  BatchStatus("");
  // Nine characters keep the number at 999999999 at most, which fits 32 bits.
  const std::string text = Text(kBatchGotoEdit).substr(0, 9);
  if (text.empty()) return BatchStatus("type something in goto edit box");
  if (text.find_first_not_of("0123456789 ") != std::string::npos)
    return BatchStatus("non numeric character in goto box");
  const ListBox list = ShownList();
  if (list.Count() == 0) return BatchStatus("Empty List Box");
  // Blanks alone pass the test above and give 0, which the trader check below refuses.
  const int32_t value = int32_t(std::strtol(text.c_str(), nullptr, 10));
  const bool scrip = s.sortKey == SubmitKey::kScripCode;
  if (scrip && !Checks().knownScrip(value)) return BatchStatus("Invalid Scrip Code");
  if (!scrip && value == 0) return BatchStatus(" TraderId  '0' Invalid");
  if (!scrip && !Checks().knownTrader(value)) return BatchStatus("Invalid Trader Id");
  // The list is sorted by the key being searched, so the first match is the top one of its group.
  for (int i = 0; i < list.Count(); ++i) {
    const BatchLimitRecord* r = RecordOf(list, i);
    if (r && (scrip ? r->scripCode : r->trader) == value) {
      // Moves the caret and scrolls the row to the top; the selection is left unchanged.
      SendMessage(list.Handle(), LB_SETCARETINDEX, WParam(i), 0);
      SendMessage(list.Handle(), LB_SETTOPINDEX, WParam(i), 0);
      SetDlgItemText(s.window, kBatchGotoEdit, "");
      return;
    }
  }
  BatchStatus(scrip ? "Could not find This Scrip Code in List Box" : "Could not find This Trader Id in List Box");
}

// ---- Save ---------------------------------------------------------------------------

void SaveCommand() {
  BatchWindowState& s = BatchWindow();
  ClearBatchEdits();
  BatchStatus("");
  EnableBatchButtons(false);
  // Called on every way out, so that the buttons do not stay off after a refusal, a cancelled
  // choice or a failed write.
  auto done = [] { EnableBatchButtons(true); };
  // Without the hook, saving is allowed.
  if (BatchServices().administrator && !BatchServices().administrator()) {
    BatchStatus("You can't save Scripwise Limits in the file :  ");
    return done();
  }
  const ListBox list = ShownList();
  if (list.Count() == 0) {
    BatchStatus("No Scripwise Limits present!!");
    return done();
  }
  std::string path;
  ChooseSaveFile(s.window, kTslSaveKind, path, kCommonFolder);
  // An empty path means that no file was chosen.
  if (path.empty()) return done();
  int day = 0, month = 0, year = 0;
  if (BatchServices().tradingDate) BatchServices().tradingDate(day, month, year);
  std::string text = SwLimitsFileHeader(BatchServices().memberId ? BatchServices().memberId() : 0, day, month, year);
  // Follows the list rather than the store, so the file has the order on screen and leaves out
  // removed records.
  for (int i = 0; i < list.Count(); ++i)
    if (const BatchLimitRecord* r = RecordOf(list, i)) text += SwLimitsFileLine(*r);
  // The whole text is built in memory first, so the target file is not touched until every line is
  // ready.
  if (ReplaceFileContents(path, text) != ReplaceOutcome::kReplaced) {
    BatchStatus("Can't Open Scripwise Limits Save-file :  " + path);
    return done();
  }
  BatchStatus("Scripwise Limits saved in file : " + path);
  done();
}

// ---- The reply text under the right button ------------------------------------------

LResult LoadListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  BatchWindowState& s = BatchWindow();
  if (message == WM_RBUTTONDOWN) {
    const std::vector<int> selected = LoadList().SelectedItems();
    if (selected.size() > 1) {
      MessageBox(s.window, "Message for only one \n item can be shown", "! Error !", MB_OK);
    } else if (selected.size() == 1 && s.replyLine) {
      const BatchLimitRecord* r = RecordOf(LoadList(), selected.front());
      SetWindowText(s.replyLine, r ? std::string(r->replyText) : std::string());
      ShowWindow(s.replyLine, SW_SHOW);
    }
    // The list does not see the press, so the right button leaves its selection alone.
    return 0;
  }
  if (message == WM_RBUTTONUP && s.replyLine) {
    ShowWindow(s.replyLine, SW_HIDE);
    return 0;
  }
  return s.listProc ? CallWindowProc(s.listProc, list, message, wParam, lParam) : 0;
}

// ---- Creation and closing -----------------------------------------------------------

void Initialise(Hwnd w) {
  BatchWindowState& s = BatchWindow();
  // Set first, since Item, LoadList and the other helpers find their controls through this handle.
  s.window = w;
  // Four horizontal dialog units are one average character width, so a mapped width of 6 pixels
  // gives columns of 66. The minimum of 1 keeps the columns from collapsing.
  Rect unit{0, 0, 4, 8};
  MapDialogRect(w, &unit);
  s.columnWidth = 11 * std::max(unit.right, 1);
  s.background = CreateSolidBrush(RGB(255, 255, 0));
  const TabControl tabs(Item(kBatchTabs));
  tabs.InsertItem(0, "Load SWLimits");
  tabs.InsertItem(1, "Save SWLimits");
  tabs.SetCurSel(0);
  SetDlgItemText(w, kBatchCountLabel, "Total Records");
  SetDlgItemText(w, kBatchGotoButton, "&GoTo TraderId");
  // One item is needed to make the list ask for drawing; its data is not used.
  ListBox(Item(kBatchHeader)).AddData(0);
  // The first 10 report records are allocated here while the report count stays 0.
  s.store.report.assign(kReportStoreStep, BatchLimitRecord{});
  s.listProc = SubclassWindow(LoadList().Handle(), LoadListProc);
  Rect at{};
  GetWindowRect(LoadList().Handle(), &at);
  // The list's rectangle is in screen coordinates and has to be converted before the reply line
  // can be placed 2 pixels below it.
  Point bottomLeft{at.left, at.bottom};
  ScreenToClient(w, &bottomLeft);
  // Created without the visible style, so it stays hidden until the right button is pressed.
  s.replyLine = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_BORDER | ES_READONLY, bottomLeft.x, bottomLeft.y + 2,
                               at.right - at.left, 22, w, HMenu(kBatchReplyTextLine), 0, nullptr);
  MakeBatchRuns();
  // Brings the controls, lists and count into line with tab 0; it needs the tab selected above.
  SwitchTab();
  if (BatchServices().restorePosition) BatchServices().restorePosition(kBatchLimitsWindowName, w);
  if (BatchServices().registerReceiver) BatchServices().registerReceiver(kBatchLimitsWindowName, w);
}

void CloseCommand() {
  BatchWindowState& s = BatchWindow();
  if (s.fileDialogUp) {
    MessageBox(s.window, kCloseUnderFileDialogText, "Error", MB_OK | MB_ICONSTOP);
    return;
  }
  // Destroyed runs inside this call and resets the state. LockLimitWindows then finds no window
  // here and only releases the others.
  DestroyWindow(s.window);
  LockLimitWindows(true);
  const Hwnd details = BatchServices().detailsWindow ? BatchServices().detailsWindow() : 0;
  if (details && IsWindowVisible(details)) SetFocus(details);
}

void Destroyed(Hwnd w) {
  BatchWindowState& s = BatchWindow();
  // A window other than the recorded one must not clear the state.
  if (s.window != w) return;
  // The error box may belong to another window, so it is closed only if this one owns it.
  if (LoadFileErrorsBox() != 0 && GetWindow(LoadFileErrorsBox(), GW_OWNER) == w) CloseLoadFileErrorsBox();
  const Hwnd details = BatchServices().detailsWindow ? BatchServices().detailsWindow() : 0;
  // Allows the window to be opened again; CreateBatchLimitsWindow had disabled this control.
  if (details) EnableWindow(GetDlgItem(details, kOpenBatchLimitsCommand), true);
  if (BatchServices().savePosition) BatchServices().savePosition(kBatchLimitsWindowName, w);
  SetScripLimitBatchFlag(false);
  if (BatchServices().registerReceiver) BatchServices().registerReceiver(kBatchLimitsWindowName, 0);
  // The brush has to go before the reset below, which forgets its handle.
  if (s.background) DeleteObject(s.background);
  // Also frees the two runs and the stores, so run messages that arrive later are refused.
  s = BatchWindowState{};
  if (BatchServices().forgetWindow) BatchServices().forgetWindow(kBatchLimitsWindowName);
}

intptr_t LoadSwLimitsDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: Initialise(w); return 1;
    // Fixed-height lists ask for this while being created, before WM_INITDIALOG, so the answer
    // must not depend on the window state.
    case WM_MEASUREITEM: reinterpret_cast<MeasureItemStruct*>(lParam)->itemHeight = kItemHeight; return 1;
    case WM_DRAWITEM: DrawItem(*reinterpret_cast<const DrawItemStruct*>(lParam)); return 1;
    // For this message a dialog procedure's return value is itself the result, so the -1, 0 or 1
    // is passed back directly.
    case WM_COMPAREITEM: return CompareItems(*reinterpret_cast<const CompareItemStruct*>(lParam));
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NmHdr*>(lParam);
      if (!header || header->idFrom != uintptr_t(kBatchTabs) || header->code != TCN_SELCHANGE) return 0;
      SwitchTab();
      return 1;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kBatchLoadFileButton: LoadSwLimitsFileCommand(); return 1;
        // Enter acts as the hidden default button and so adds the typed line.
        case IDOK:
        case kBatchAddLineButton: TypedLine(); return 1;
        case kBatchModifyButton: ModifyCommand(); return 1;
        case kBatchRemoveButton: RemoveCommand(); return 1;
        case kBatchSelectAllButton: SelectAllCommand(); return 1;
        case kBatchSortScripButton: SortCommand(SubmitKey::kScripCode); return 1;
        case kBatchSortTraderButton: SortCommand(SubmitKey::kTrader); return 1;
        case kBatchGotoButton: GotoCommand(); return 1;
        case kBatchSaveButton: SaveCommand(); return 1;
        case kBatchSubmitButton: SubmitSelectedRecords(); return 1;
        case kBatchRefreshAllButton: RefreshAllReports(); return 1;
        case kBatchLoadList:
          // Other notifications of the list are taken as handled, with nothing done.
          if (HIWORD(wParam) == LBN_SELCHANGE) ShowEditedRecord();
          return 1;
        case kBatchCloseButton:
        // Escape arrives as IDCANCEL and closes the window like the button.
        case IDCANCEL: CloseCommand(); return 1;
        default: return 0;
      }
    case WM_CLOSE: CloseCommand(); return 1;
    case WM_DESTROY: Destroyed(w); return 0;
    default:
      // The error box has been closed after a load, so the controls that were off since its start
      // come back.
      if (message == kLoadFileBoxClosed) {
        EnableBatchButtons(true);
        EnableBatchEditControls(true);
        return 1;
      }
      return HandleBatchRunMessage(message, wParam, lParam) ? 1 : 0;
  }
}

}  // namespace

// ---- Shared helpers -------------------------------------------------------------------

BatchWindowState& BatchWindow() {
  // One object for the whole program: closing resets its contents but not its address, so
  // references held across DestroyWindow stay valid.
  static BatchWindowState state;
  return state;
}
BatchLimitsServices& BatchServices() { return BatchLimitsServiceHooks(); }
BatchLimitsServices& BatchLimitsServiceHooks() {
  // Filled once, on first use. Only sending and asking have defaults; the other hooks stay empty
  // until set, which is why they are tested before each call.
  static BatchLimitsServices services = [] {
    BatchLimitsServices s;
    s.send = SendHostRequest;
    s.ask = AskSubmitQuestion;
    return s;
  }();
  return services;
}
void BatchStatus(std::string_view text) { SetDlgItemText(BatchWindow().window, kBatchStatusLine, text); }
ListBox LoadList() { return ListBox(Item(kBatchLoadList)); }
ListBox ReportList() { return ListBox(Item(kBatchReportList)); }
ListBox ShownList() { return BatchWindow().view == 1 ? ReportList() : LoadList(); }

int FindBatchItem(const ListBox& list, int record) {
  for (int i = 0; i < list.Count(); ++i)
    if (int(list.ItemData(i)) == record) return i;
  return -1;
}

// Counts the items of the list shown, so removed records are not included.
void ShowBatchCount() { SetDlgItemText(BatchWindow().window, kBatchCountEdit, std::to_string(ShownList().Count())); }

void ClearBatchEdits() {
  for (int id : {kBatchSellEdit, kBatchBuyEdit, kBatchActionEdit, kBatchScripEdit, kBatchTraderEdit, kBatchLineEdit,
                 kBatchGotoEdit})
    SetDlgItemText(BatchWindow().window, id, "");
}

// Commands of the other tab stay off whatever is asked, since each group is also tied to the view.
// The matching commands of the details window follow along if that window exists.
void EnableBatchButtons(bool on) {
  const bool load = BatchWindow().view == 0;
  for (int id : kCommonButtons) Enable(id, on);
  for (int id : {kBatchLoadFileButton, kBatchModifyButton, kBatchSubmitButton, kBatchRemoveButton})
    Enable(id, on && load);
  Enable(kBatchRefreshAllButton, on && !load);
  const Hwnd details = BatchServices().detailsWindow ? BatchServices().detailsWindow() : 0;
  if (!details) return;
  EnableWindow(GetDlgItem(details, kDetailsLoadFileButton), on);
  if (const HMenu menu = GetSystemMenu(details, false))
    EnableMenuItem(menu, kDetailsSaveCommand, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

void EnableBatchEditControls(bool on) {
  // Comes before the administrator test, so that other users can still close the window; the
  // remaining controls are left as they were for them.
  Enable(kBatchCloseButton, on);
  if (BatchServices().administrator && !BatchServices().administrator()) return;
  const bool load = BatchWindow().view == 0;
  for (int id : kCommonButtons) Enable(id, on);
  // The load tab's controls come back only if that tab is in view.
  for (int id : kLoadTabControls) Enable(id, on && load);
  Enable(kBatchGotoEdit, on);
  Enable(kBatchRefreshAllButton, on && !load);
}

void SetSelectAllCaption(std::string_view caption) {
  SetDlgItemText(BatchWindow().window, kBatchSelectAllButton, caption);
}

void ListReportRecords() {
  const BatchWindowState& s = BatchWindow();
  const ListBox list = ReportList();
  list.Reset();
  // The store index becomes the item's data and the list sorts the items itself, so the loop needs
  // no order of its own.
  for (int32_t i = 0; i < s.store.reportCount; ++i) list.AddData(uintptr_t(i));
  ShowBatchCount();
}

// The argument means enabled: false locks the tabs and the other limit windows during a run, true
// releases them.
void LockLimitWindows(bool on) {
  if (BatchWindow().window) Enable(kBatchTabs, on);
  if (BatchServices().lockOtherLimitWindows) BatchServices().lockOtherLimitWindows(on);
}

const BatchLoadStore& BatchLimitsStore() { return BatchWindow().store; }
Hwnd BatchLimitsWindow() { return BatchWindow().window; }

Hwnd CreateBatchLimitsWindow() {
  BatchWindowState& s = BatchWindow();
  // The handle is checked as well, so a stale one leads to a new window instead of being returned.
  if (s.window && IsWindow(s.window)) return s.window;
  const Hwnd owner = BatchServices().mainWindow ? BatchServices().mainWindow() : 0;
  // WM_INITDIALOG is handled inside this call, so the state is already set up when the handle
  // comes back.
  const Hwnd w = CreateDialog(LOADSWLIMITS, owner, LoadSwLimitsDlgProc);
  if (!w) {
    MessageBox(owner, " failed to Create Scripwise Dialog", "ERROR!", MB_OK);
    return 0;
  }
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
  const Hwnd details = BatchServices().detailsWindow ? BatchServices().detailsWindow() : 0;
  // Switched off while this window exists; Destroyed switches it on again.
  if (details) EnableWindow(GetDlgItem(details, kOpenBatchLimitsCommand), false);
  return w;
}

// Brings an existing window to the front, so at most one is open at a time and its loaded records
// are kept.
Hwnd OpenBatchLoadSwLimits(Hwnd) {
  if (const Hwnd w = BatchWindow().window; w && IsWindow(w)) {
    ShowWindow(w, SW_SHOW);
    BringWindowToTop(w);
    return w;
  }
  return CreateBatchLimitsWindow();
}

// The two lists share one rectangle, and SwitchTab shows one of them at a time. Both are sorted
// and owner-drawn without strings, so their order comes from WM_COMPAREITEM. The hidden default
// button exists to receive Enter from the record line.
const DialogTemplate LOADSWLIMITS{
    "LOADSWLIMITS",
    "Batch Load SW Limits",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 356, 270},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::Control("", kBatchTabs, "SysTabControl32", dlg::kChild | WS_TABSTOP, {4, 2, 276, 14}),
        dlg::Control("", kBatchHeader, "LISTBOX", dlg::kChild | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | WS_DISABLED,
                     {4, 18, 262, 14}),
        dlg::ListBox(kBatchLoadList, {4, 32, 276, 128},
                     LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
                         WS_BORDER | WS_TABSTOP),
        dlg::ListBox(kBatchReportList, {4, 32, 276, 128},
                     LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
                         WS_BORDER | WS_TABSTOP),
        dlg::PushButton("&LoadFile", kBatchLoadFileButton, {288, 18, 62, 14}),
        dlg::PushButton("Select&All", kBatchSelectAllButton, {288, 36, 62, 14}),
        dlg::PushButton("&Modify", kBatchModifyButton, {288, 54, 62, 14}),
        dlg::PushButton("&Remove", kBatchRemoveButton, {288, 72, 62, 14}),
        dlg::PushButton("&Submit", kBatchSubmitButton, {288, 90, 62, 14}),
        dlg::PushButton("Re&freshAll", kBatchRefreshAllButton, {288, 108, 62, 14}),
        dlg::PushButton("Sa&ve", kBatchSaveButton, {288, 126, 62, 14}),
        dlg::PushButton("&Close", kBatchCloseButton, {288, 144, 62, 14}),
        dlg::GroupBox("Sort By", -1, {4, 186, 120, 28}),
        dlg::PushButton("Scri&pCode", kBatchSortScripButton, {10, 196, 52, 14}),
        dlg::PushButton("&TraderId", kBatchSortTraderButton, {66, 196, 52, 14}),
        dlg::EditText(kBatchGotoEdit, {132, 196, 60, 12}, ES_AUTOHSCROLL | WS_TABSTOP),
        dlg::PushButton("&GOTO", kBatchGotoButton, {196, 196, 84, 14}),
        dlg::LText("Flag", -1, {4, 168, 20, 8}),
        dlg::EditText(kBatchActionEdit, {24, 166, 16, 12}, WS_TABSTOP),
        dlg::LText("Trader", -1, {44, 168, 24, 8}),
        dlg::EditText(kBatchTraderEdit, {68, 166, 40, 12}, WS_TABSTOP),
        dlg::LText("Scrip", -1, {112, 168, 20, 8}),
        dlg::EditText(kBatchScripEdit, {132, 166, 44, 12}, WS_TABSTOP),
        dlg::LText("Buy", -1, {180, 168, 16, 8}),
        dlg::EditText(kBatchBuyEdit, {196, 166, 40, 12}, WS_TABSTOP),
        dlg::LText("Sell", -1, {240, 168, 16, 8}),
        dlg::EditText(kBatchSellEdit, {256, 166, 40, 12}, WS_TABSTOP),
        dlg::LText("Record", -1, {4, 222, 26, 8}),
        dlg::EditText(kBatchLineEdit, {32, 220, 248, 12}, ES_AUTOHSCROLL | WS_TABSTOP),
        dlg::Hidden(dlg::DefPushButton("", kBatchAddLineButton, {300, 220, 10, 10})),
        dlg::LText("Total Records", kBatchCountLabel, {288, 186, 62, 8}),
        dlg::EditText(kBatchCountEdit, {288, 196, 62, 12}, ES_READONLY),
        dlg::LText("Reply :", -1, {4, 240, 26, 8}),
        dlg::EditText(kBatchStatusLine, {32, 238, 318, 12}, ES_READONLY),
    }};

// The identifiers of the list and the three totals must match the form that
// LoadSwLimitsFileCommand passes to the error box.
const DialogTemplate SW_LOADFILEDLG{
    "LOADFILEDLG",
    "LOAD FILE",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 260, 150},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::ListBox(kSwErrorsList, {6, 6, 248, 100}, WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::LText("Total Records:", -1, {6, 112, 50, 8}),
        dlg::EditText(kSwErrorsTotal, {58, 110, 30, 12}, ES_READONLY),
        dlg::LText("Errors:", -1, {94, 112, 28, 8}),
        dlg::EditText(kSwErrorsCount, {124, 110, 30, 12}, ES_READONLY),
        dlg::LText("Warnings:", -1, {160, 112, 36, 8}),
        dlg::EditText(kSwErrorsWarnings, {198, 110, 30, 12}, ES_READONLY),
        dlg::DefPushButton("&OK", IDOK, {70, 130, 56, 14}),
        dlg::PushButton("Save", 443, {134, 130, 56, 14}),
    }};

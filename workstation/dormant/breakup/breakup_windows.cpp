/*
 * Runs the break-up data window, its position details window and the file errors list over one
 * shared BreakupWindowState. A download fills the store page by page, the end message sorts the
 * rows and lists them, and list items from then on carry store row indexes. Submit and restore put
 * the selected rows in a queue that sends one request at a time: each answer is applied to the row
 * in flight and then lets the next row go. The details window edits the current row in place and
 * passes its own submit or restore to the data window, which does the sending.
 */
#include "workstation/dormant/breakup/breakup_windows.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/dormant/columns/column_cells.h"
#include "workstation/shell/ui/owner_drawn.h"

using namespace platform;
using namespace protocol;

namespace {

// The wParam of an answer message whose request failed; no reply bytes are read in that case.
constexpr uint32_t kFailed = 1174;
// Pixels. The heading list's two items therefore take 40 and the details window's four clients 80.
constexpr int kItemHeight = 20;
// 1964 is used twice: it brings a detail answer to the data window, and the data window then sends
// it on to the details window with the row in lParam.
constexpr uint32_t kShowDetails = 1219, kChangeReplyToDetails = 1218, kDetailReplyMessage = 1964;
// The first two are posted by the data window to itself to start a queue. The last two come from
// the details window with the row in lParam and start a queue of that single row.
constexpr uint32_t kSubmitNext = 1216, kRestoreNext = 1962, kDetailsSubmitted = 1217, kDetailsRestore = 1963;
constexpr uint32_t kRedrawRow = 1220, kFileErrorsClosed = 1205;
constexpr int kFileErrorsList = 440, kFileErrorsTotal = 441, kFileErrorsInvalid = 442, kFileErrorsOk = 443;
// The controls locked together while a download or a queue runs. Save is not among them and is
// switched on its own by EnableSave.
const int kButtons[] = {kBreakupSelectAll, kBreakupDelete, kBreakupDeleteAll, kBreakupLoadFile,
                        kBreakupSubmit,    kBreakupSortById, kBreakupSortByCode, kBreakupRestoreDefault};

// Built on first use, so no other static has to exist before it. ResetBreakup puts a new object
// here, and a reference taken from Breakup() before that must not be used afterwards.
std::unique_ptr<BreakupWindowState>& StatePointer() {
  static auto state = std::make_unique<BreakupWindowState>();
  return state;
}
BreakupWindowState& S() { return Breakup(); }
// Optional services are asked through Available() first and fall back to a neutral value, here 0.
// showBox and sendRequest are called without that question, so the host has to set both.
Hwnd MainWindow() { return S().services.mainWindow.Available() ? S().services.mainWindow() : 0; }
uint16_t Sub() { return S().services.subTraderId.Available() ? S().services.subTraderId() : 0; }
// The list's own window procedure, kept by Initialise when it subclasses the list;
// BreakupListSubclassProc passes on to it what it does not answer itself.
WndProc g_listProc = nullptr;

ListBox ScripList() { return ListBox(GetDlgItem(S().window, kBreakupList)); }
void Status(std::string_view text) {
  if (S().window) SetDlgItemText(S().window, kBreakupStatus, text);
}
void DetailsStatus(std::string_view text) {
  if (S().details) SetDlgItemText(S().details, kDetailsStatus, text);
}
void Beep() {
  if (S().services.beep.Available()) S().services.beep();
}
void SetBreakupToolbarButton(bool enable) {
  if (S().services.toolbarButton.Available()) S().services.toolbarButton(enable);
}
void EnableSave(bool enable) { EnableWindow(GetDlgItem(S().window, kBreakupSave), enable); }
// Change is switched only with `withChange`, because showing a row has to leave it disabled until
// ClientSelected finds a client to change.
void EnableDetailsButtons(bool enable, bool withChange) {
  if (!S().details) return;
  for (int id : {kDetailsSubmit, kDetailsRevert, kDetailsRestoreDefault}) EnableWindow(GetDlgItem(S().details, id), enable);
  if (withChange) EnableWindow(GetDlgItem(S().details, kDetailsChange), enable);
}

std::string Number(int64_t v) { return std::to_string(v); }

// ---- The scrip list -------------------------------------------------------------------

void AddListItem(int32_t row) { ScripList().AddData(uintptr_t(row)); }

// The list is filled again from the store in index order, and its sort style places each item
// through CompareScripRows. Rows deleted from the list come back here, since deleting takes away
// items and not store rows.
void RefillList() {
  const ListBox list = ScripList();
  list.Reset();
  for (int32_t i = 0; i < S().store.listCount; ++i) AddListItem(i);
}

// The list item showing `row`, or -1.
int ItemOfRow(int32_t row) {
  // Item position and row index differ as soon as the list is sorted by scrip id or an item is
  // deleted, so the row is searched for in the item data.
  const ListBox list = ScripList();
  for (int i = 0; i < list.Count(); ++i) {
    if (int32_t(list.ItemData(i)) == row) return i;
  }
  return -1;
}

// A row that is no longer listed needs no painting. For a listed one the whole list is
// invalidated, not just its item.
void RedrawRow(int32_t row) {
  const int item = ItemOfRow(row);
  if (item < 0) return;
  InvalidateRect(ScripList().Handle(), nullptr, true);
}

// Turns selected item positions into store row indexes, which stay valid for the queue even if the
// list is sorted another way meanwhile.
std::vector<int32_t> SelectedRows() {
  std::vector<int32_t> rows;
  const ListBox list = ScripList();
  for (int i : list.SelectedItems()) rows.push_back(int32_t(list.ItemData(i)));
  return rows;
}

// The rows in the order shown and without the deleted ones; both save commands write just these,
// so the file follows the chosen sort order.
std::vector<int32_t> ListedRows() {
  std::vector<int32_t> rows;
  const ListBox list = ScripList();
  for (int i = 0; i < list.Count(); ++i) rows.push_back(int32_t(list.ItemData(i)));
  return rows;
}

// Item 0 is the line of group captions and the other item the column titles. A group's width
// covers its columns: "TODAY's GROSS" takes 18 for Purchase and Sell of 9 each.
void DrawHeading(const DrawItemStruct& item) {
  if (item.itemID == 0) {
    DrawColumnCells(item, S().averageWidth,
                    {{"TODAY's GROSS", 18, DT_CENTER}, {"", 11, DT_LEFT, 2}, {"UPTO TODAY", 10, DT_CENTER, 2},
                     {"CUMULATIVE POSITION TILL YESTERDAY", 59, DT_CENTER}, {"B/D GROSS", 19, DT_CENTER, 2}},
                    RGB(0, 0, 255));
    return;
  }
  static const char* const kTitles[] = {"Purchase", "Sell", "ScripId", "NetPos", "PC",       "SC",
                                        "PD",       "SD",   "SB",      "VB",     "Purchase", "Sell"};
  std::vector<ColumnCell> cells;
  // Widths, alignment and the last value per column have to equal those in DrawScripRow, otherwise
  // titles and figures drift apart. ScripId is 11 wide, NetPos 10 and the rest 9.
  for (size_t i = 0; i < 12; ++i) {
    cells.push_back({kTitles[i], i == 2 ? 11 : i == 3 ? 10 : 9, uint32_t(i == 2 ? DT_LEFT : DT_RIGHT),
                     i == 2 || i == 3 || i == 10 ? 2 : 1});
  }
  DrawColumnCells(item, S().averageWidth, cells, RGB(255, 0, 255));
}

void DrawScripRow(const DrawItemStruct& item) {
  // An empty list that gets the focus asks for drawing with item -1, which has no row behind it.
  if (item.itemID == 0xFFFFFFFFu) return;
  const BreakupStore& store = S().store;
  const auto row = int32_t(item.itemData);
  if (row < 0 || size_t(row) >= store.working.size()) return;
  const BreakupRecord& r = store.working[size_t(row)];
  const std::vector<std::string> texts = BreakupRowTexts(r);
  std::vector<ColumnCell> cells;
  for (size_t i = 0; i < texts.size(); ++i) {
    cells.push_back({texts[i], i == 2 ? 11 : i == 3 ? 10 : 9, uint32_t(i == 2 ? DT_LEFT : DT_RIGHT),
                     i == 2 || i == 3 || i == 10 ? 2 : 1});
  }
  // Green marks the host's own break-up, red a change the host accepted, black a row loaded from a
  // file or changed here and not yet accepted.
  const ColorRef colour = r.state == 2 ? RGB(0, 185, 0) : r.state == 1 ? RGB(255, 0, 0) : RGB(0, 0, 0);
  DrawColumnCells(item, S().averageWidth, cells, colour);
  // Selection and focus are drawn after the cells, so that they work on the finished row.
  DrawSelectionOnBackground(item, 0, RGB(255, 255, 255));
  DrawFocusOnBackground(item, 0, RGB(255, 255, 255));
}

// nullopt hides the field, while an empty text still shows it, empty. A row without a message
// therefore looks different from no item at all.
void ShowMessageField(std::optional<std::string> text) {
  const Hwnd field = S().messageField;
  if (!field) return;
  if (!text) {
    ShowWindow(field, SW_HIDE);
    return;
  }
  SetWindowText(field, *text);
  ShowWindow(field, SW_SHOW);
}

LResult BreakupListSubclassProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  BreakupWindowState& s = S();
  switch (message) {
    // The right button shows the selected scrip's message for as long as it is held. Both button
    // messages end here and never reach the list's own procedure.
    case WM_RBUTTONDOWN: {
      const int caret = int(SendMessage(hwnd, LB_GETCARETINDEX, 0, 0));
      ShowMessageField(BreakupMessageFieldText(s.store, SelectedRows(), caret));
      return 0;
    }
    case WM_RBUTTONUP:
      if (s.messageField) {
        SetWindowText(s.messageField, "");
        ShowWindow(s.messageField, SW_HIDE);
      }
      return 0;
    case WM_MOUSEMOVE:
      // With the right button held, the status line shows the caret row's message. The move itself
      // still goes on to the list.
      if (wParam & MK_RBUTTON) {
        const int caret = int(SendMessage(hwnd, LB_GETCARETINDEX, 0, 0));
        if (caret >= 0 && caret < ScripList().Count()) {
          const int32_t row = int32_t(ScripList().ItemData(caret));
          if (const BreakupRecord* r = s.store.Row(row)) Status(r->message);
        }
      }
      break;
    default: break;
  }
  const LResult r = CallWindowProc(g_listProc, hwnd, message, wParam, lParam);
  // The list has scrolled by now, and the same scroll goes to the heading so that the titles stay
  // above their columns. The list is then repainted in full.
  if (message == WM_HSCROLL && s.window) {
    SendMessage(GetDlgItem(s.window, kBreakupHeading), WM_HSCROLL, wParam, lParam);
    InvalidateRect(hwnd, nullptr, true);
  }
  return r;
}

// ---- Commands ---------------------------------------------------------------------------

// "No scrips present !!" with a beep when the scrip list is empty.
bool NoScripsPresent() {
  if (ScripList().Count() != 0) return false;
  Status("No scrips present !!");
  Beep();
  return true;
}

// A list command's button, disabled while the command runs; 0 (the button
// stays disabled) when the list is empty.
Hwnd StartListCommand(int button) {
  const Hwnd b = GetDlgItem(S().window, button);
  EnableWindow(b, false);
  return NoScripsPresent() ? 0 : b;
}

// "%ld Scrips ..." of a number of rows in the status field.
void StatusCount(const char* format, long rows) {
  char text[64];
  std::snprintf(text, sizeof text, format, rows);
  Status(text);
}

// Tells the user why a command cannot run, in the status line and with a beep. The empty list is
// tested first, so "No scrips selected !!" appears only when there is something to select.
bool CheckRows(bool needSelection) {
  if (NoScripsPresent()) return false;
  if (needSelection && ScripList().SelectedItems().empty()) {
    Status("No scrips selected !!");
    Beep();
    return false;
  }
  return true;
}

// Copies the selection into the queue, so later clicks in the list do not change what is sent.
// Both windows' buttons are locked until FinishQueue.
void StartQueue(bool detail) {
  BreakupWindowState& s = S();
  const std::vector<int32_t> rows = SelectedRows();
  s.pending.assign(rows.begin(), rows.end());
  s.pendingDetail = detail;
  SetBreakupToolbarButton(false);
  EnableBreakupButtons(false);
  EnableDetailsButtons(false, true);
  // Posted rather than sent, so the button's command returns before the first request goes out.
  // Both messages end in SendNext; pendingDetail alone decides which request is made.
  PostMessage(s.window, detail ? kRestoreNext : kSubmitNext, 0, 0);
}

// The single way out of a queue, whether it ran empty, a request could not be sent or an answer
// reported failure. Rows still waiting are dropped, and the locked controls of both windows are
// released.
void FinishQueue() {
  BreakupWindowState& s = S();
  s.pending.clear();
  s.inFlightRow = -1;
  EnableBreakupButtons(true);
  EnableSave(true);
  EnableDetailsButtons(true, true);
  SetBreakupToolbarButton(true);
}

// Sends the next queued row; the queue ends when none is left or one cannot go.
void SendNext() {
  BreakupWindowState& s = S();
  while (!s.pending.empty()) {
    // The row leaves the queue before it is sent; SendBreakupRowRequest keeps it in inFlightRow
    // until its answer comes.
    const int32_t row = s.pending.front();
    s.pending.pop_front();
    const int sent = s.pendingDetail ? SendBreakupDetailRequest(row) : SendBreakupChangeRequest(row);
    // One request at a time: the next row goes only when this one's answer calls SendNext again.
    if (sent) return;
    FinishQueue();
    return;
  }
  FinishQueue();
}

void SelectAll() {
  BreakupWindowState& s = S();
  const Hwnd button = StartListCommand(kBreakupSelectAll);
  if (!button) return;
  const ListBox list = ScripList();
  // The direction comes from the remembered flag and not from the items themselves. After a full
  // select the button reads "Deselect &All" and the next press clears every item.
  const bool select = !s.allSelected;
  for (int i = 0; i < list.Count(); ++i) list.SetSel(i, select);
  s.allSelected = select;
  SetWindowText(button, select ? "Deselect &All" : "Select &All");
  StatusCount(select ? "%ld Scrips selected" : "%ld Scrips deselected", long(list.Count()));
  EnableWindow(button, true);
}

void DeleteAllBreakupRows() {
  BreakupWindowState& s = S();
  // The buttons are locked while the question is open. A "no" releases them again, a "yes" leaves
  // them off because the list is then empty.
  EnableBreakupButtons(false);
  EnableSave(false);
  const int answer =
      s.services.showBox(s.window, "Delete all scrips. Are you sure ?", "WARNING", MB_YESNO | MB_ICONQUESTION);
  if (answer != IDYES) {
    EnableBreakupButtons(true);
    EnableSave(true);
    return;
  }
  // Counted before the reset, which would make it 0. Only the list is emptied; the store keeps its
  // rows.
  const long removed = ScripList().Count();
  ScripList().Reset();
  s.allSelected = false;
  SetDlgItemText(s.window, kBreakupSelectAll, "Select &All");
  StatusCount("%ld Scrips deleted", removed);
  // Of the buttons locked above, Load File is the one released here.
  EnableWindow(GetDlgItem(s.window, kBreakupLoadFile), true);
}

void DeleteSelected() {
  const Hwnd button = StartListCommand(kBreakupDelete);
  if (!button) return;
  const ListBox list = ScripList();
  std::vector<int> selected = list.SelectedItems();
  // Deleting every item is the same as Delete All, so it asks the same question instead of
  // emptying the list unasked.
  if (int(selected.size()) == list.Count()) {
    DeleteAllBreakupRows();
    EnableWindow(button, true);
    return;
  }
  // From the last position to the first, because each deletion moves the later items up. With
  // items 1 and 3 selected, deleting 1 first would turn 3 into 2 and the wrong scrip would go.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) list.DeleteString(*it);
  StatusCount("%ld Scrips deleted", long(selected.size()));
  EnableWindow(button, true);
}

void LoadBreakupFile() {
  BreakupWindowState& s = S();
  // A window left open from an earlier load goes first, so its errors do not mix with the new
  // file's.
  if (s.fileErrors && IsWindow(s.fileErrors)) DestroyWindow(s.fileErrors);
  // Created before the file is chosen but shown only at the end, when the list and the counts are
  // filled in.
  s.fileErrors = CreateDialog(BRKUPFILEDLG, MainWindow(), BreakupFileErrorsDlgProc);
  const std::string path = s.services.chooseLoadFile.Available() ? s.services.chooseLoadFile(s.window) : std::string();
  BreakupLoadResult load;
  if (!path.empty()) {
    const HCursor old = SetCursor(LoadCursor(0, IDC_WAIT));
    load = LoadBreakupFileLines(s.store, path);
    SetCursor(old);
    if (!load.opened) s.services.showBox(s.window, "Failure finding specified file", "Batch Uplaod", MB_OK);
  }
  // A cancelled choice and a file that did not open end alike. DestroyWindow does not pass through
  // the dialog's WM_CLOSE branch, so the message that sets the buttons again is sent from here.
  if (path.empty() || !load.opened) {
    if (s.fileErrors) DestroyWindow(s.fileErrors);
    s.fileErrors = 0;
    SendMessage(s.window, kFileErrorsClosed, 0, 0);
    return;
  }
  if (s.fileErrors) {
    const ListBox errors(GetDlgItem(s.fileErrors, kFileErrorsList));
    for (const std::string& e : load.errors) errors.AddString(e);
    SetDlgItemText(s.fileErrors, kFileErrorsTotal, std::to_string(load.lines));
    SetDlgItemText(s.fileErrors, kFileErrorsInvalid, std::to_string(load.bad));
  }
  // A line changes the row of a scrip already in the store and adds none, so the existing items
  // only need painting again.
  InvalidateRect(ScripList().Handle(), nullptr, true);
  SetFocus(s.window);
  if (ScripList().Count() > 0) {
    EnableBreakupButtons(true);
    EnableSave(true);
    s.allSelected = false;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%d Record(s) loaded from file", int(load.loadedRows.size()));
  Status(text);
  if (s.fileErrors) {
    // Shown after every load of an opened file, even one without errors, since it also gives the
    // total of records read.
    ShowWindow(s.fileErrors, SW_SHOW);
    BringWindowToTop(s.fileErrors);
    SetFocus(s.fileErrors);
  }
}

// Writes to the host's fixed path without a question, whereas SaveBreakupDataAs lets the user pick
// the file. The answer text goes straight to the status line.
void Save() {
  BreakupWindowState& s = S();
  const std::string path = s.services.saveFilePath.Available() ? s.services.saveFilePath() : std::string();
  Status(SaveBreakupFile(s.store, ListedRows(), path));
}

void DoubleClick() {
  BreakupWindowState& s = S();
  const int caret = ScripList().CurSel() >= 0 ? ScripList().CurSel() : int(SendMessage(ScripList().Handle(), LB_GETCARETINDEX, 0, 0));
  if (caret < 0 || caret >= ScripList().Count()) return;
  // The details window is given the store row held in the item, not the item's position.
  if (s.details) SendMessage(s.details, kShowDetails, 0, LParam(ScripList().ItemData(caret)));
}

// ---- Answers ----------------------------------------------------------------------------

void BreakupDownloadReply(WParam wParam, const uint8_t* reply) {
  // A missing reply counts as a failed request. No page will follow then, so the controls locked
  // by OpenBreakupData are released here.
  if (wParam == kFailed || !reply) {
    Status("Breakup Data download failed");
    EnableBreakupButtons(true);
    SetBreakupToolbarButton(true);
    return;
  }
  // The reply is 92 bytes long: the text starts at byte 12 and has 80 characters, 12 + 80 = 92.
  // The status sits at byte 8.
  if (S().services.toMessageScreen.Available()) S().services.toMessageScreen(1212, reply, 92);
  const int16_t status = int16_t(LoadLe16(reply + 8));
  // Status 0 leaves everything locked, because the pages are still to come and DownloadEnd does
  // the release.
  if (status != 0) {
    Status(FixedText(reinterpret_cast<const char*>(reply + 12), 80));
    EnableBreakupButtons(true);
    SetBreakupToolbarButton(true);
  }
}

void Page(const uint8_t* page) {
  BreakupWindowState& s = S();
  if (!page) return;
  if (s.services.toMessageScreen.Available()) s.services.toMessageScreen(1213, page, sizeof(BreakupDataPage));
  std::string failure;
  // Without a scripId service each scrip counts as missing from the master. A missing scrip gets
  // its own box and is skipped, and the page's remaining entries are still stored.
  AddBreakupDataPage(
      s.store, page, sizeof(BreakupDataPage),
      [&](int32_t code) { return s.services.scripId.Available() ? s.services.scripId(code) : std::nullopt; },
      [&](int32_t code) {
        char text[96];
        std::snprintf(text, sizeof text, "Scrip Master does not contain the scrip code [%ld]", long(code));
        s.services.showBox(s.window, text, "ERROR", MB_OK);
      },
      &failure);
  if (!failure.empty()) s.services.showBox(s.window, failure, "ERROR", MB_OK);
}

void DownloadEnd() {
  BreakupWindowState& s = S();
  // Set before the sort, which works on rows 0 to listCount-1; while pages arrive only rowCount
  // grows.
  s.store.listCount = s.store.rowCount;
  // Emptied before the sort because items hold row indexes, and the sort moves rows to other
  // indexes. An old item would then show another scrip.
  ScripList().Reset();
  SortBreakupRows(s.store);
  for (int32_t i = 0; i < s.store.listCount; ++i) AddListItem(i);
  EnableBreakupButtons(true);
  EnableSave(true);
  SetBreakupToolbarButton(true);
  // Computed from the saved rows, which SortBreakupRows has just filled.
  ShowCarryForwardValue();
  StatusCount("%ld Scrips downloaded", long(s.store.listCount));
}

// ---- The details window -----------------------------------------------------------------

BreakupRecord* CurrentRow() { return S().store.Row(S().currentRow); }

// The totals item carries no figures of its own: painting it computes them from the current row,
// so invalidating it is enough to update them.
void ShowBreakupTotals() {
  if (S().details) InvalidateRect(GetDlgItem(S().details, kDetailsTotals), nullptr, true);
}
void ShowNetPositionDifference() {
  if (const BreakupRecord* r = CurrentRow())
    SetDlgItemText(S().details, kDetailsDifference, Number(NetPositionDifference(*r)));
}
void ClearBreakupDetailFields() {
  for (int id : {kDetailsPd, kDetailsPc, kDetailsSd, kDetailsSc, kDetailsSb}) SetDlgItemText(S().details, id, "");
}
void RefillClients() {
  const ListBox list(GetDlgItem(S().details, kDetailsClients));
  list.Reset();
  // Row in the upper half, client index in the lower 16 bits. Client 2 of row 5 is 0x00050002,
  // which DrawBreakupDetailsRow takes apart again into 5 and 2.
  for (int c = 0; c < 4; ++c) list.AddData(uintptr_t((uint32_t(S().currentRow) << 16) | uint32_t(c)));
}

void ShowBreakupDetails(int32_t row) {
  BreakupWindowState& s = S();
  BreakupRecord* r = s.store.Row(row);
  if (!r || !s.details) return;
  const std::string name = s.services.scripName.Available() ? s.services.scripName(r->scripCode) : std::string();
  char title[160];
  std::snprintf(title, sizeof title, " BrkUpPosition Details -- %s[ %s : %ld]", r->scripId.c_str(), name.c_str(),
                long(r->scripCode));
  SetWindowText(s.details, title);
  // Set before the fields are filled, because the difference, the client items and the totals all
  // read currentRow.
  s.currentRow = row;
  // A newly shown row has no change yet, so the next change takes a fresh backup of it.
  s.unsavedChange = false;
  ClearBreakupDetailFields();
  ShowNetPositionDifference();
  RefillClients();
  ShowBreakupTotals();
  // Off until a client is selected; the call below leaves this button alone.
  EnableWindow(GetDlgItem(s.details, kDetailsChange), false);
  EnableDetailsButtons(true, false);
  ShowWindow(s.details, SW_SHOW);
  BringWindowToTop(s.details);
  SetFocus(s.details);
}

int SelectedClient() { return ListBox(GetDlgItem(S().details, kDetailsClients)).CurSel(); }

void ClientSelected() {
  const int c = SelectedClient();
  BreakupRecord* r = CurrentRow();
  // No selection gives an index below 0. The fields are emptied so that they cannot show the
  // figures of a client no longer selected.
  if (c < 0 || c > 3 || !r) {
    ClearBreakupDetailFields();
    return;
  }
  EnableWindow(GetDlgItem(S().details, kDetailsChange), true);
  DetailsStatus("");
  // Five of the six quantities can be edited. VB has no field; it appears only in the client rows
  // and the totals.
  const BreakupClientEntry& e = r->clients[size_t(c)];
  SetDlgItemText(S().details, kDetailsSc, Number(e.sc));
  SetDlgItemText(S().details, kDetailsSd, Number(e.sd));
  SetDlgItemText(S().details, kDetailsPc, Number(e.pc));
  SetDlgItemText(S().details, kDetailsPd, Number(e.pd));
  SetDlgItemText(S().details, kDetailsSb, Number(e.sb));
}

void ChangeClient() {
  BreakupWindowState& s = S();
  const int c = SelectedClient();
  BreakupRecord* r = CurrentRow();
  if (c < 0 || c > 3 || !r) return;
  // The backup is taken once, before the first change, so Revert goes back over all changes made
  // since and not just the last one. It must come before ChangeBreakupClient, which may store some
  // values even when it reports a failure.
  if (!s.unsavedChange) {
    BackupBreakupRow(s.store, s.currentRow);
    s.unsavedChange = true;
  }
  // In the order ChangeBreakupClient expects: PD, PC, SD, SC, SB. The quantities are all plain
  // numbers, so a swap here would go unnoticed.
  const std::array<std::string, 5> fields = {GetDlgItemText(s.details, kDetailsPd), GetDlgItemText(s.details, kDetailsPc),
                                             GetDlgItemText(s.details, kDetailsSd), GetDlgItemText(s.details, kDetailsSc),
                                             GetDlgItemText(s.details, kDetailsSb)};
  const int32_t lot = s.services.marketLot.Available() ? s.services.marketLot(r->scripCode) : 1;
  const std::string failure = ChangeBreakupClient(r->clients[size_t(c)], fields, lot);
  if (!failure.empty()) {
    DetailsStatus(failure);
    return;
  }
  InvalidateRect(GetDlgItem(s.details, kDetailsClients), nullptr, true);
  ClearBreakupDetailFields();
  ShowNetPositionDifference();
  ShowBreakupTotals();
  // The row now differs from what the host holds, so it loses its green or red and is drawn black.
  r->state = 0;
  SendMessage(s.window, kRedrawRow, 0, LParam(s.currentRow));
}

void ShowBreakupSubmitError(int error) { DetailsStatus(BreakupSubmitErrorText(error)); }

void SubmitDetails() {
  BreakupWindowState& s = S();
  BreakupRecord* r = CurrentRow();
  if (!r) return;
  // Locked before the check so that a second press cannot submit again. When the row passes, the
  // buttons stay locked until the answer arrives or the queue ends; when it fails, they are
  // released below.
  EnableDetailsButtons(false, false);
  const int error = ValidateBreakupSubmit(*r);
  if (error == 0) {
    SendMessage(s.window, kDetailsSubmitted, 0, LParam(s.currentRow));
    return;
  }
  ShowBreakupSubmitError(error);
  EnableDetailsButtons(true, false);
}

void RevertDetails() {
  BreakupWindowState& s = S();
  EnableWindow(GetDlgItem(s.details, kDetailsRevert), false);
  // Restored before the window is filled again, since ShowBreakupDetails reads the working row.
  // That call also enables the Revert button again.
  RestoreBreakupRow(s.store, s.currentRow);
  s.unsavedChange = false;
  const int32_t row = s.currentRow;
  ShowBreakupDetails(row);
  SendMessage(s.window, kRedrawRow, 0, LParam(row));
}

void RestoreDefaultDetails() {
  BreakupWindowState& s = S();
  // "No" is the default button, so pressing Enter by habit does not replace the row. The new
  // values come from the host as a detail answer, not from the saved row.
  const int answer = s.services.showBox(MainWindow(), "Selected Record will be restored to default values.\n\nContinue ?",
                                        "! Warning !", MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
  if (answer == IDNO) return;
  EnableDetailsButtons(false, false);
  SendMessage(s.window, kDetailsRestore, 0, LParam(s.currentRow));
}

// A change (1218) or detail (1964) answer for `row`.
void DetailsReply(int32_t row, WParam wParam, const uint8_t* reply, bool detail) {
  BreakupWindowState& s = S();
  EnableDetailsButtons(true, true);
  if (wParam == kFailed || !reply) return;
  if (s.services.toMessageScreen.Available()) s.services.toMessageScreen(detail ? 1964 : 1214, reply, detail ? 168 : 92);
  BreakupRecord* r = s.store.Row(row);
  if (!r) return;
  BreakupDetailReply d{};
  BreakupChangeReply c{};
  // Copied into a structure of the right kind instead of being read in place, so the buffer's
  // alignment does not matter.
  if (detail) std::memcpy(&d, reply, sizeof d);
  else std::memcpy(&c, reply, sizeof c);
  const int16_t status = detail ? d.status : c.status;
  const std::string text(detail ? FixedText(d.text) : FixedText(c.text));
  // Any other status is a refusal: the figures, the backup and the state stay as they are, and
  // only the host's text is stored and shown.
  if (status == 0) {
    if (row == s.currentRow) s.unsavedChange = false;
    // A detail answer brings the host's break-up (state 2); an accepted change is kept as saved, then marked 1.
    if (detail) ApplyBreakupDetailReply(*r, d);
    // From now on Revert leads back to what the host has confirmed and no longer to the figures
    // before the change.
    BackupBreakupRow(s.store, row);
    if (!detail) r->state = 1;
  }
  r->message = text;
  // In a queue the answered row is often not the one in the details window, which must then keep
  // its own status text and figures.
  if (row == s.currentRow) {
    DetailsStatus(text);
    InvalidateRect(GetDlgItem(s.details, kDetailsClients), nullptr, true);
    ShowNetPositionDifference();
    ShowBreakupTotals();
  }
  SendMessage(s.window, kRedrawRow, 0, LParam(row));
}

void DrawBreakupDetailsRow(const DrawItemStruct& item, bool totals) {
  if (item.itemID == 0xFFFFFFFFu) return;
  // The totals belong to the current row, while a client item names its row in the upper half of
  // its data.
  const BreakupRecord* r = totals ? CurrentRow() : S().store.Row(int32_t(item.itemData >> 16));
  if (!r) return;
  // Zero is left blank to keep the table readable; the edit fields, filled through Number, do show
  // 0.
  auto cell = [](int64_t v) { return v == 0 ? std::string() : std::to_string(v); };
  std::vector<ColumnCell> cells;
  ColorRef colour = RGB(0, 0, 0);
  if (totals) {
    const BreakupTotals t = ComputeBreakupTotals(*r);
    cells = {{"Total", 12, DT_LEFT}, {cell(t.pd), 12, DT_RIGHT}, {cell(t.pc), 12, DT_RIGHT}, {cell(t.sd), 12, DT_RIGHT},
             {cell(t.sc), 12, DT_RIGHT}, {cell(t.sb), 12, DT_RIGHT}, {cell(t.vb), 12, DT_RIGHT}};
    colour = RGB(128, 0, 0);
  } else {
    // The remainder keeps the index within the four entries whatever the item data holds.
    const BreakupClientEntry& e = r->clients[size_t(item.itemData & 0xFFFF) % 4];
    cells = {{std::string(GetBreakupClientLabel(e.clientCode)), 12, DT_LEFT}, {cell(e.pd), 12, DT_RIGHT},
             {cell(e.pc), 12, DT_RIGHT}, {cell(e.sd), 12, DT_RIGHT}, {cell(e.sc), 12, DT_RIGHT},
             {cell(e.sb), 12, DT_RIGHT}, {cell(e.vb), 12, DT_RIGHT}};
  }
  DrawColumnCells(item, S().averageWidth, cells, colour);
  if (!totals) {
    DrawSelectionOnBackground(item, 0, RGB(255, 255, 255));
    DrawFocusOnBackground(item, 0, RGB(255, 255, 255));
  }
}

void DrawBreakupClientRow(const DrawItemStruct& item) { DrawBreakupDetailsRow(item, false); }
void DrawBreakupTotals(const DrawItemStruct& item) { DrawBreakupDetailsRow(item, true); }

// The titles follow the cell order of DrawBreakupDetailsRow, PD, PC, SD, SC, SB, VB, at the same
// width of 12, so all three have to change together.
void DrawBreakupDetailsHeader(const DrawItemStruct& item) {
  DrawColumnCells(item, S().averageWidth,
                  {{"Clients", 12, DT_LEFT}, {"PurchDel", 12, DT_RIGHT}, {"PurchCarF", 12, DT_RIGHT},
                   {"SellDel", 12, DT_RIGHT}, {"SellCarF", 12, DT_RIGHT}, {"ShareBadla", 12, DT_RIGHT},
                   {"VyajBadla", 12, DT_RIGHT}},
                  RGB(128, 0, 0));
}

void Initialise(Hwnd w) {
  BreakupWindowState& s = S();
  // Stored first: CreateDialog has not returned yet, and Status, EnableSave and the other helpers
  // below find the window through the state.
  s.window = w;
  s.averageWidth = DialogAverageCharWidth(w);
  TrimBreakupSystemMenu(w);
  std::string failure;
  // Only when there are no blocks. Destroying the window gives them up, so a window created again
  // comes here with an empty store.
  if (s.store.working.empty() && !AllocBreakupStore(s.store, true, &failure)) s.services.showBox(w, failure, "ERROR", MB_OK);
  const ListBox heading(GetDlgItem(w, kBreakupHeading));
  // Two items for the two heading lines; DrawHeading tells them apart by their position.
  heading.AddData(0);
  heading.AddData(1);
  Status("");
  CheckRadioButton(w, kBreakupSortByCode, kBreakupSortById, kBreakupSortByCode);
  // Owned by the data window's owner and not by the data window itself.
  s.details = CreateBreakupDetailsWindow(GetWindow(w, GW_OWNER));
  g_listProc = SubclassWindow(GetDlgItem(w, kBreakupList), BreakupListSubclassProc);
  Rect client{};
  GetClientRect(GetDlgItem(w, kBreakupList), &client);
  // Created without the visible style; the right button in the list shows it and hides it again.
  s.messageField = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_BORDER | ES_READONLY, 3, 65, client.right - client.left, 24, w,
                                  HMenu(kBreakupMessageField), 0, nullptr);
  EnableBreakupButtons(false);
  EnableSave(false);
}

// Hides both windows and destroys neither, so the store, the list and a running queue live on.
void Close(Hwnd w) {
  BreakupWindowState& s = S();
  if (s.services.closeWhToFi.Available()) s.services.closeWhToFi();
  ShowWindow(w, SW_HIDE);
  if (s.details) ShowWindow(s.details, SW_HIDE);
  SetBreakupToolbarButton(true);
  if (const Hwnd main = MainWindow()) PostMessage(main, 1224, 0, 4);
}

// The scrip list's order: by scrip id text when "ScripId" is chosen, else by scrip code.
int CompareScripRows(const CompareItemStruct& c) {
  const BreakupWindowState& s = S();
  const BreakupRecord* a = S().store.Row(int32_t(c.itemData1));
  const BreakupRecord* b = S().store.Row(int32_t(c.itemData2));
  // An item whose row is outside the store compares as equal instead of being read.
  if (!a || !b) return 0;
  if (s.sortById) return a->scripId < b->scripId ? -1 : a->scripId > b->scripId ? 1 : 0;
  return a->scripCode < b->scripCode ? -1 : a->scripCode > b->scripCode ? 1 : 0;
}

// The client list keeps the four client entries in their order.
int CompareClientRows(const CompareItemStruct& c) {
  const int a = int(c.itemData1 & 0xFFFF), b = int(c.itemData2 & 0xFFFF);
  return a < b ? -1 : a > b ? 1 : 0;
}

struct ListPainter {
  int control;
  void (*draw)(const DrawItemStruct&);
};

// The owner-drawn lists' messages of both windows: items 20 high, their
// order and their drawing by control; nullopt for any other message.
std::optional<intptr_t> OwnerDrawnLists(uint32_t message, LParam lParam, std::initializer_list<ListPainter> painters,
                                        int (*compare)(const CompareItemStruct&)) {
  switch (message) {
    // This arrives while the dialog is still creating its controls, before WM_INITDIALOG, so
    // nothing here may depend on the window handles in the state.
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kItemHeight;
      return 1;
    case WM_COMPAREITEM: {
      const auto* c = reinterpret_cast<const CompareItemStruct*>(lParam);
      // WM_COMPAREITEM is one of the messages whose result a dialog procedure returns directly, so
      // the -1, 0 or 1 reaches the list as it is. A 0 is still an answer and differs from nullopt.
      return c ? compare(*c) : 0;
    }
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) {
        for (const ListPainter& p : painters)
          if (int(item->CtlID) == p.control) p.draw(*item);
      }
      return 1;
    default: return std::nullopt;
  }
}

}  // namespace

// Positions move up after each removal. From the usual Restore, Move, Size, Minimize, Maximize,
// separator, Close, the first call leaves Move in front, the next four at position 1 take Size to
// the separator, and Move and Close remain. The last two calls remove whatever a longer menu has
// after Close.
void TrimBreakupSystemMenu(Hwnd window) {
  const HMenu menu = GetSystemMenu(window, false);
  if (!menu) return;
  RemoveMenu(menu, 0, MF_BYPOSITION);
  for (int i = 0; i < 4; ++i) RemoveMenu(menu, 1, MF_BYPOSITION);
  for (int i = 0; i < 2; ++i) RemoveMenu(menu, 2, MF_BYPOSITION);
  DrawMenuBar(window);
}

namespace {

// The three break-up windows' templates: pop-ups with a caption and a system
// menu in the dialog font.
DialogTemplate BreakupTemplate(std::string_view name, std::string_view caption, uint32_t extraStyle, DlgRect rect,
                               std::vector<DialogItem> items) {
  return DialogTemplate(name, caption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | extraStyle, rect,
                        DialogFont{"MS Sans Serif", 8}, std::move(items));
}

}  // namespace

// The scrip list is owner-drawn and sorted without holding strings, which is why Windows asks for
// the order through WM_COMPAREITEM. Multiple selection is what the queue and the delete commands
// build on.
const DialogTemplate BRKUPQUERY = BreakupTemplate(
    "BRKUPQUERY", "Breakup Data", WS_MINIMIZEBOX, DlgRect{0, 0, 470, 250},
    std::vector<DialogItem>{
        dlg::ListBox(kBreakupHeading, {2, 4, 466, 26}, LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT),
        dlg::ListBox(kBreakupList, {2, 30, 466, 150},
                     LBS_OWNERDRAWFIXED | LBS_SORT | LBS_MULTIPLESEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                         WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::PushButton("Select  &All", kBreakupSelectAll, {2, 186, 56, 14}),
        dlg::PushButton("&Delete", kBreakupDelete, {62, 186, 50, 14}),
        dlg::PushButton("Dele&te All", kBreakupDeleteAll, {116, 186, 50, 14}),
        dlg::PushButton("&Load  File", kBreakupLoadFile, {170, 186, 50, 14}),
        dlg::PushButton("Su&bmit", kBreakupSubmit, {224, 186, 50, 14}),
        dlg::PushButton("&Save", kBreakupSave, {278, 186, 50, 14}),
        dlg::PushButton("Restore De&fault", kBreakupRestoreDefault, {332, 186, 62, 14}),
        dlg::GroupBox("Sort By", -1, {398, 180, 70, 40}),
        dlg::RadioButton("ScripCode", kBreakupSortByCode, {402, 192, 60, 10}),
        dlg::RadioButton("ScripId", kBreakupSortById, {402, 204, 60, 10}),
        dlg::LText("Reply:", -1, {2, 210, 26, 10}),
        dlg::LText("", kBreakupStatus, {30, 210, 360, 10}),
        dlg::LText("CumCFValue", -1, {2, 226, 50, 10}),
        dlg::LText("", kBreakupCarryForward, {54, 226, 100, 10}),
    });

// The client list has no sort style and keeps the order in which RefillClients adds its items.
// Change starts disabled, as no client is selected yet.
const DialogTemplate BRKUPDETAILS = BreakupTemplate(
    "BRKUPDETAILS", "Breakup  Position  Details", 0, DlgRect{0, 0, 360, 200},
    std::vector<DialogItem>{
        dlg::ListBox(kDetailsHeading, {4, 4, 352, 14}, LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT),
        dlg::ListBox(kDetailsClients, {4, 18, 352, 64},
                     LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_TABSTOP),
        dlg::ListBox(kDetailsTotals, {4, 84, 352, 14}, LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT),
        dlg::LText("PurchDelv", -1, {4, 104, 40, 10}),
        dlg::EditText(kDetailsPd, {4, 114, 50, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("PurchCarF", -1, {60, 104, 40, 10}),
        dlg::EditText(kDetailsPc, {60, 114, 50, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("SellDelv", -1, {116, 104, 40, 10}),
        dlg::EditText(kDetailsSd, {116, 114, 50, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("SellCarfF", -1, {172, 104, 40, 10}),
        dlg::EditText(kDetailsSc, {172, 114, 50, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("ShareBadla", -1, {228, 104, 40, 10}),
        dlg::EditText(kDetailsSb, {228, 114, 50, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("NetPosDifference", -1, {284, 104, 72, 10}),
        dlg::LText("(Actual-Current)", -1, {284, 114, 72, 10}),
        dlg::LText("", kDetailsDifference, {284, 126, 72, 10}),
        dlg::PushButton("&Revert", kDetailsRevert, {4, 140, 60, 14}),
        dlg::Disabled(dlg::PushButton("&Change", kDetailsChange, {70, 140, 60, 14})),
        dlg::PushButton("&Submit", kDetailsSubmit, {136, 140, 60, 14}),
        dlg::PushButton("Restore De&fault", kDetailsRestoreDefault, {202, 140, 70, 14}),
        dlg::LText("Reply:", -1, {4, 164, 26, 10}),
        dlg::LText("", kDetailsStatus, {32, 164, 324, 10}),
    });

const DialogTemplate BRKUPFILEDLG = BreakupTemplate(
    "BRKUPFILEDLG", "Breakup Data File - Errors", 0, DlgRect{0, 0, 240, 170},
    std::vector<DialogItem>{
        dlg::ListBox(kFileErrorsList, {4, 4, 232, 120}, WS_VSCROLL | WS_BORDER),
        dlg::LText("Total Records", -1, {4, 130, 50, 10}),
        dlg::LText("0", kFileErrorsTotal, {56, 130, 40, 10}),
        dlg::LText("Invalid Records", -1, {100, 130, 56, 10}),
        dlg::LText("0", kFileErrorsInvalid, {158, 130, 40, 10}),
        dlg::DefPushButton("&OK", kFileErrorsOk, {95, 148, 50, 14}),
    });

BreakupWindowState& Breakup() { return *StatePointer(); }
// The old state is freed with its store and its window handles; the windows themselves are not
// destroyed here.
void ResetBreakup() { StatePointer() = std::make_unique<BreakupWindowState>(); }

namespace {

// Makes one of the two windows once; its failure box (no owner, default caption).
Hwnd CreateOnce(Hwnd& handle, const DialogTemplate& dialog, Hwnd owner, DlgProc proc, std::string_view failure) {
  if (handle && IsWindow(handle)) return handle;
  // `handle` is the state's own field, which WM_INITDIALOG has already set while CreateDialog ran.
  // A failed creation leaves 0, so the next call tries again.
  handle = CreateDialog(dialog, owner, proc);
  if (!handle) S().services.showBox(0, failure, "", MB_OK);
  return handle;
}

// The change (1202) or detail (1203) request of one row, sent for the data window.
template <class Request>
int SendBreakupRowRequest(int32_t row, Request (*query)(const BreakupRecord&, uint16_t), int conversionKind) {
  // Gives 1 when the request went out and 0 when the row is outside the store or the host refused
  // to send, which ends the queue in SendNext.
  BreakupWindowState& s = S();
  const BreakupRecord* r = s.store.Row(row);
  if (!r) return 0;
  const Request q = query(*r, Sub());
  if (s.services.sendRequest(&q, int(sizeof q), conversionKind, s.window) < 0) return 0;
  // The answer handler takes its row from here and not from the reply, so a second request may not
  // be sent before the first is answered.
  s.inFlightRow = row;
  return 1;
}

}  // namespace

Hwnd CreateBreakupWindow(Hwnd mainWindow) {
  return CreateOnce(S().window, BRKUPQUERY, mainWindow, BreakupDlgProc, "Creation of Breakup Main Dialog Failed");
}

Hwnd CreateBreakupDetailsWindow(Hwnd mainWindow) {
  return CreateOnce(S().details, BRKUPDETAILS, mainWindow, BreakupDetailsDlgProc, "Creation of Breakup Detail Dialog Failed");
}

void OpenBreakupData(Hwnd w) {
  BreakupWindowState& s = S();
  if (!w) return;
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
  SetFocus(w);
  // Queued rows are indexes into the store, so a new download must not refill it beneath them; the
  // window is only shown.
  if (!s.pending.empty()) return;
  // Only the counts go back to 0. The blocks stay allocated and are used again by the new
  // download.
  s.store.rowCount = 0;
  s.store.listCount = 0;
  ScripList().Reset();
  Status("");
  // The controls are locked only if the request went out, since only an answer or the end of the
  // download would release them.
  if (SendBreakupDownloadRequest() >= 0) {
    SetBreakupToolbarButton(false);
    EnableBreakupButtons(false);
  }
}

int SendBreakupDownloadRequest() {
  const BreakupDownloadRequest r = BreakupDownloadQuery(Sub());
  // Passes on the host's result, where a negative value means not sent. The two row requests give
  // 0 for failure instead, so the callers' tests differ.
  return S().services.sendRequest(&r, int(sizeof r), kBreakupDownloadKind, S().window);
}

int SendBreakupChangeRequest(int32_t row) { return SendBreakupRowRequest(row, BreakupChangeQuery, kBreakupChangeKind); }
int SendBreakupDetailRequest(int32_t row) { return SendBreakupRowRequest(row, BreakupDetailQuery, kBreakupDetailKind); }

void EnableBreakupButtons(bool enable) {
  if (!S().window) return;
  for (int id : kButtons) EnableWindow(GetDlgItem(S().window, id), enable);
}

void SaveBreakupDataAs() {
  BreakupWindowState& s = S();
  const std::vector<int32_t> rows = ListedRows();
  if (rows.empty()) {
    s.services.showBox(s.window, "No break up data present !!", "Save file", MB_OK);
    return;
  }
  const std::string path = s.services.chooseSaveFile.Available() ? s.services.chooseSaveFile(s.window) : std::string();
  if (path.empty()) return;
  const std::string said = SaveBreakupFile(s.store, rows, path);
  // SaveBreakupFile reports only by its text, so failure is recognised by these exact words. If
  // the wording changes there and not here, a failed save is announced as done.
  if (said == "Error encountered in File Save!") {
    s.services.showBox(s.window, "Error opening file!", "Save file", MB_OK);
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "Data for %ld no. of scrips saved", long(rows.size()));
  s.services.showBox(s.window, text, "Save file", MB_OK);
}

void ShowCarryForwardValue() {
  if (S().window) SetDlgItemText(S().window, kBreakupCarryForward, CarryForwardValueText(S().store));
}

std::optional<std::string> BreakupMessageFieldText(const BreakupStore& store, const std::vector<int32_t>& selectedRows,
                                                   int caretItem) {
  // The caret only decides whether there is an item at all; the message comes from the one
  // selected row. No selection and several selected rows each get a fixed text.
  if (caretItem < 0) return std::nullopt;
  if (selectedRows.empty()) return std::string("No Scrips Selected !!");
  if (selectedRows.size() > 1) return std::string("Message for only 1 item can be shown");
  const int32_t row = selectedRows.front();
  if (row < 0 || size_t(row) >= store.working.size()) return std::string();
  return store.working[size_t(row)].message;
}

std::vector<std::string> BreakupRowTexts(const BreakupRecord& r) {
  // Twelve texts in the order of the titles in DrawHeading. The scrip id is cut at its first
  // blank, so "ABC EQ" becomes "ABC"; without a blank find gives npos and the whole id stays.
  return {Number(r.grossPurchase), Number(r.grossSale), r.scripId.substr(0, r.scripId.find(' ')), Number(r.cumNetPosition),
          Number(r.cumPc),         Number(r.cumSc),     Number(r.cumPd),  Number(r.cumSd),
          Number(r.cumSb),         Number(r.cumVb),     Number(r.badGrossPurchase), Number(r.badGrossSale)};
}

intptr_t BreakupDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  BreakupWindowState& s = S();
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  // Asked first because these messages need their own return values; nullopt lets every other
  // message go on to the switch.
  if (const auto painted = OwnerDrawnLists(message, lParam, {{kBreakupHeading, DrawHeading}, {kBreakupList, DrawScripRow}},
                                           CompareScripRows))
    return *painted;
  switch (message) {
    case WM_INITDIALOG: Initialise(w); return 1;
    case ipc::AM_SHOW_HIDE:
      if (IsWindowVisible(w)) Close(w);
      else OpenBreakupData(w);
      return 1;
    case 1212: BreakupDownloadReply(wParam, bytes); return 1;
    case 1131: Page(bytes); return 1;
    case 1215: DownloadEnd(); return 1;
    case 1214:
    case kDetailReplyMessage: {
      // Kept in a local, because inFlightRow is cleared below and then set to the next row by
      // SendNext.
      const int32_t row = s.inFlightRow;
      DetailsReply(row, wParam, bytes, message == kDetailReplyMessage);
      if (s.details) {
        // The details window hears the answer of its own row too.
        SendMessage(s.details, message == 1214 ? kChangeReplyToDetails : kDetailReplyMessage, 0, LParam(row));
      }
      // Cleared before SendNext, which stores the next row here; clearing it afterwards would lose
      // the row its answer belongs to.
      s.inFlightRow = -1;
      // A failed request ends the whole queue. A row the host merely refused does not: its text is
      // kept and the next row goes out.
      if (wParam == kFailed) {
        FinishQueue();
      } else {
        SendNext();
      }
      return 1;
    }
    case kSubmitNext:
    case kRestoreNext: SendNext(); return 1;
    case kDetailsSubmitted:
    case kDetailsRestore:
      // A queue of this one row, so the details window's requests take the same path and end in
      // the same release of the buttons. SendNext is called directly here, without a posted
      // message.
      s.pending.assign(1, int32_t(lParam));
      s.pendingDetail = message == kDetailsRestore;
      SetBreakupToolbarButton(false);
      EnableBreakupButtons(false);
      SendNext();
      return 1;
    case kRedrawRow: RedrawRow(int32_t(lParam)); return 1;
    case kFileErrorsClosed:
      // After the errors window closes or a load is given up, an empty list leaves Load File as
      // the button to enable, as Delete All does.
      if (ScripList().Count() > 0) {
        EnableBreakupButtons(true);
        EnableSave(true);
      } else {
        EnableWindow(GetDlgItem(w, kBreakupLoadFile), true);
      }
      return 1;
    case 1128: return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kBreakupList:
          if (HIWORD(wParam) == LBN_DBLCLK) DoubleClick();
          return 1;
        case kBreakupSelectAll: SelectAll(); return 1;
        case kBreakupDelete: DeleteSelected(); return 1;
        case kBreakupDeleteAll: DeleteAllBreakupRows(); return 1;
        case kBreakupLoadFile: LoadBreakupFile(); return 1;
        case kBreakupSave: Save(); return 1;
        case kBreakupSubmit:
          if (CheckRows(true)) StartQueue(false);
          return 1;
        case kBreakupRestoreDefault: {
          const int answer = s.services.showBox(w, "Selected Records will be restored to default values.\n\nContinue ?",
                                                "! Warning !", MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
          if (answer != IDNO && CheckRows(true)) StartQueue(true);
          return 1;
        }
        case kBreakupSortByCode:
        case kBreakupSortById:
          // The order must be set before the refill, because the list calls CompareScripRows while
          // the items are being added.
          s.sortById = LOWORD(wParam) == kBreakupSortById;
          RefillList();
          return 1;
        case IDCANCEL: Close(w); return 1;
        default: return 0;
      }
    case WM_CLOSE: Close(w); return 1;
    case WM_DESTROY:
      // The rows go with the window. Clearing the handle makes the helpers that test it do nothing
      // from then on.
      s.store = BreakupStore{};
      if (s.window == w) s.window = 0;
      if (s.services.destroyed.Available()) s.services.destroyed("BRKUPQUERY");
      return 0;
    default: return 0;
  }
}

intptr_t BreakupDetailsDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  BreakupWindowState& s = S();
  if (const auto painted = OwnerDrawnLists(message, lParam,
                                           {{kDetailsHeading, DrawBreakupDetailsHeader},
                                            {kDetailsClients, DrawBreakupClientRow},
                                            {kDetailsTotals, DrawBreakupTotals}},
                                           CompareClientRows))
    return *painted;
  switch (message) {
    case WM_INITDIALOG:
      s.details = w;
      // One item each, since an owner-drawn list without items has nothing to paint; the item data
      // is not used in drawing.
      SendMessage(GetDlgItem(w, kDetailsHeading), LB_ADDSTRING, 0, 0);
      SendMessage(GetDlgItem(w, kDetailsTotals), LB_ADDSTRING, 0, 0);
      return 1;
    case kShowDetails: ShowBreakupDetails(int32_t(lParam)); return 1;
    case kChangeReplyToDetails:
    case kDetailReplyMessage:
      // The data window applied the answer; this window shows its row again.
      if (int32_t(lParam) == s.currentRow) {
        // Only the painted lists are refreshed. The status text and the difference were already
        // set by DetailsReply.
        InvalidateRect(GetDlgItem(w, kDetailsClients), nullptr, true);
        ShowBreakupTotals();
      }
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kDetailsClients:
          if (HIWORD(wParam) == LBN_SELCHANGE) ClientSelected();
          return 1;
        case kDetailsChange: ChangeClient(); return 1;
        case kDetailsSubmit: SubmitDetails(); return 1;
        case kDetailsRevert: RevertDetails(); return 1;
        case kDetailsRestoreDefault: RestoreDefaultDetails(); return 1;
        // Hidden, not destroyed, so the next double click can fill and show the same window.
        // Unsaved changes stay in the working row.
        case IDCANCEL: ShowWindow(w, SW_HIDE); return 1;
        default: return 0;
      }
    case WM_CLOSE: ShowWindow(w, SW_HIDE); return 1;
    case WM_DESTROY:
      // DoubleClick and the details helpers test this handle, so it has to be 0 once the window is
      // gone.
      if (s.details == w) s.details = 0;
      if (s.services.destroyed.Available()) s.services.destroyed("BRKUPDETAILS");
      return 0;
    default: return 0;
  }
}

intptr_t BreakupFileErrorsDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG: return 1;
    // Raises the window on a click and returns 0, which leaves the activation itself to the
    // default handling.
    case WM_MOUSEACTIVATE: BringWindowToTop(w); return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) != kFileErrorsOk && LOWORD(wParam) != IDCANCEL) return 0;
      // OK and Escape close the window in the same way as its close box.
      [[fallthrough]];
    case WM_CLOSE:
      DestroyWindow(w);
      // Cleared so that the next LoadBreakupFile does not take this window for one still open. The
      // data window is told last and sets its buttons by whether scrips are listed.
      if (S().fileErrors == w) S().fileErrors = 0;
      if (S().window) SendMessage(S().window, kFileErrorsClosed, 0, 0);
      return 1;
    default: return 0;
  }
}

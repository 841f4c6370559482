/*
 * Runs the batch dialog and its load-errors dialog over two shared objects, the window state and
 * the TradeLog store. The list keeps no text: its rows are callback items drawn from the entry
 * with the same number, so rows and entries must be added and removed together. Loading fills the
 * store first and inserts the rows afterwards. Submitting is a chain driven by messages: one row
 * is sent, its answer comes back as kBatchRectReply, the row is removed or deselected, and the
 * next one is sent. The list selection is therefore the queue of rows still to send.
 */
#include "workstation/trades/batchrect/batch_rect_window.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/window/beep.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/admin/rectification_reply.h"
#include "workstation/admin/trade_log.h"
#include "workstation/market/client_types.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/window_positions.h"
#include "workstation/trades/batchrect/batch_rect_load.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/rectification/rectification_requests.h"
#include "workstation/trades/rectlog/trade_rect_log.h"

using namespace platform;

namespace {

constexpr WParam kReplyFailed = 1174;
constexpr int kRectificationFileFilter = 22;
constexpr std::string_view kSelectAll = "Select A&ll";
constexpr std::string_view kDeselectAll = "Deselect A&ll";

// Sets just the three hooks that have a default; refreshPositions, closed and the administrator's
// functions stay empty, so code that uses them has to test them or pass them on as empty.
std::unique_ptr<BatchRectWindowState> MakeState() {
  auto s = std::make_unique<BatchRectWindowState>();
  s->showBox = [](Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return MessageBox(owner, text, caption, type);
  };
  s->beep = [](uint32_t type) { MessageBeep(type); };
  s->chooseFile = [](Hwnd owner) { return ChooseLoadFile(owner, kRectificationFileFilter); };
  return s;
}
std::unique_ptr<BatchRectWindowState>& StatePointer() {
  static std::unique_ptr<BatchRectWindowState> state = MakeState();
  return state;
}

ListView List() { return ListView(BatchRectWindow().list); }
void Status(std::string_view text) { SetDlgItemText(BatchRectWindow().window, kBatchStatus, text); }
// The all-ones value asks MessageBeep for the plain beep instead of a sound tied to a message box
// icon.
void Beep() { BatchRectWindow().beep(0xFFFFFFFF); }
void SetSelectCaption(std::string_view text) { SetDlgItemText(BatchRectWindow().window, kBatchSelectAll, text); }
int Box(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  return BatchRectWindow().showBox(owner, text, caption, type);
}

std::string Format(const char* format, long value) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}
std::string Format2(const char* format, long a, long b) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

void EnableClose(bool enable) {
  const HMenu menu = GetSystemMenu(BatchRectWindow().window, false);
  if (menu) EnableMenuItem(menu, SC_CLOSE, enable ? MF_ENABLED : MF_GRAYED);
}

// The position of a column here is the subitem number CellText switches on, so a column that is
// moved or inserted needs its case changed as well.
constexpr platform::ListColumnSpec kColumns[] = {{"TraderId", 60, false},   {"B/S", 35, false},        {"Qty", 50, true},
                               {"Scrip Code", 89, true},  {"Rate", 88, true},        {"OrdID", 125, false},
                               {"Trd ID", 76, true},      {"Client ID", 75, false},  {"Client Type", 85, false},
                               {"New ClientID", 80, false}, {"New Client Type", 100, false}};

std::string CellText(const TradeLogEntry& e, int column) {
  char buffer[64];
  switch (column) {
    case 0: return Format("%ld", long(e.traderId));
    case 1: return std::string(1, e.side);
    case 2: return Format("%ld", long(e.quantity));
    case 3: return Format("%ld", long(e.scripCode));
    case 4: {
      const auto scrip = BatchRectWindow().context.findScrip ? BatchRectWindow().context.findScrip(e.scripCode)
                                                            : std::nullopt;
      // Rates are whole numbers scaled by the segment: 825000 in segment 'X' shows as 82.5000, and
      // 12345 elsewhere as 123.45. An unknown scrip is shown with two decimals.
      if (scrip && scrip->segment == 'X') {
        std::snprintf(buffer, sizeof buffer, "% 6.4f", double(e.rate) / 10000.0);
      } else {
        std::snprintf(buffer, sizeof buffer, "% 6.2f", double(e.rate) / 100.0);
      }
      return buffer;
    }
    case 5: std::snprintf(buffer, sizeof buffer, "%" PRId64, e.orderNumber); return buffer;
    case 6: return Format("%ld", long(e.tradeNumber));
    case 7: return std::string(EntryText(e.clientId));
    case 8: return std::string(GetClientTypeName(int16_t(e.clientType)));
    case 9: return std::string(EntryText(e.newClientId));
    // A zero new client type means none is set and leaves the cell blank.
    case 10: return e.newClientType ? std::string(GetClientTypeName(int16_t(e.newClientType))) : std::string();
    default: return {};
  }
}

// Removes row and entry `row`: the entries behind it move down by one.
void RemoveRow(int row) {
  TradeLogStore& log = TradeLog();
  List().DeleteItem(row);
  if (row < 0 || row >= log.count) return;
  // With four entries, removing row 1 copies 2 to 1 and 3 to 2, unlists slot 3 and leaves a count
  // of 3. Painting finds its entry by the row's current position, not by the lParam given at
  // insertion, so the remaining rows need no renumbering.
  for (int32_t i = row; i + 1 < log.count; ++i) log.entries[size_t(i)] = log.entries[size_t(i + 1)];
  log.entries[size_t(log.count - 1)].listed = 0;  // the entry past the new last
  --log.count;
}

void ResetEntries() {
  TradeLogStore& log = TradeLog();
  // Goes through the whole store, not just the first log.count entries, so no slot keeps an old
  // host message or trade index.
  for (TradeLogEntry& e : log.entries) {
    e.listed = 0;
    e.parseResult = -1;
    e.flag = 0;
    std::memset(e.hostMessage, 0, sizeof e.hostMessage);
    e.tradeIndex = -1;
  }
  SetSelectCaption(kSelectAll);
  List().DeleteAllItems();
  log.count = 0;
  InitTradeLogRecords(0);
}

// Gives the controls and the Close command back after a batch. It zeroes `accepted`, so a status
// that quotes that figure must be formatted before the call.
void EndSubmission(std::string_view status) {
  BatchRectWindowState& s = BatchRectWindow();
  s.submitting = false;
  s.accepted = 0;
  EnableBatchRectControls(true);
  EnableClose(true);
  Status(status);
  SetFocus(GetDlgItem(s.window, kBatchStatus));
}

// Applies an accepted answer to the entry's trade, as the trade thread's rule asks: under MutexToTradePrcs.
void ApplyToTrade(const TradeLogEntry& e) {
  TradeRecord* t = nullptr;
  // The client the trade leaves: its open windows are refreshed as well.
  char (&oldClient)[12] = RectificationRequests().RectOldClientId;
  {
    // The lock covers the lookup and the field changes only; the repaint and the position refresh
    // below run after it is released.
    MutexGuard guard(HostLink().g_TradePocessingMutex, "g_TradePocessingMutex");
    t = TradeAt(e.tradeIndex);
    if (t) {
      // The precision limits the read to 11 characters, so the copy fits the 12-byte buffer with
      // its terminator even when ClientId fills its own array without one.
      std::snprintf(oldClient, sizeof oldClient, "%.*s", int(sizeof oldClient - 1), t->ClientId);
      t->ClientType = e.newClientType;
      // For client type 20 the trade gets the fixed id "OWN", whatever new client id the entry
      // carries.
      SetTradeText(t->ClientId, e.newClientType == 20 ? std::string_view("OWN") : EntryText(e.newClientId));
      t->RectMessageIndex = -1;
    }
  }
  if (!t) return;
  Rectification().repaintTradeRow(e.tradeIndex);
  if (BatchRectWindow().context.findScrip && BatchRectWindow().context.findScrip(e.scripCode) &&
      BatchRectWindow().refreshPositions)
    BatchRectWindow().refreshPositions(e.tradeIndex);
  // The old id lies in shared request state, so it is wiped once the refresh is done and not
  // before.
  std::memset(oldClient, 0, sizeof oldClient);
}

void ShowHostMessage() {
  BatchRectWindowState& s = BatchRectWindow();
  const ListView list = List();
  if (list.ItemCount() == 0) return;
  const int selected = list.SelectedCount();
  if (selected >= 2) {
    Box(s.window, "Message for only one \nitem can be shown", "! Error !", MB_OK);
  } else if (selected == 1 && s.messageLine) {
    const int row = list.NextItem(-1, LVNI_SELECTED);
    const TradeLogStore& log = TradeLog();
    // The row is checked against log.count because the text comes from the store, not from the
    // list.
    if (row >= 0 && row < log.count) SetWindowText(s.messageLine, EntryText(log.entries[size_t(row)].hostMessage));
    ShowWindow(s.messageLine, SW_SHOW);
  }
}

WndProc g_listProc = nullptr;

LResult BatchRectListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  BatchRectWindowState& s = BatchRectWindow();
  // This runs before the list's own handling of the click, so the message shown belongs to the row
  // that was selected before it. Windows sends WM_NCHITTEST on mouse activity over the list, so
  // the line disappears as soon as the mouse is used there again. Both messages still go on to the
  // original procedure.
  if (message == WM_RBUTTONDOWN) {
    ShowHostMessage();
  } else if (message == WM_NCHITTEST && s.messageLine && IsWindowVisible(s.messageLine)) {
    ShowWindow(s.messageLine, SW_HIDE);
    SetWindowText(s.messageLine, "");
  }
  return g_listProc ? CallWindowProc(g_listProc, list, message, wParam, lParam) : 0;
}

void Initialise(Hwnd dialog) {
  BatchRectWindowState& s = BatchRectWindow();
  s.window = dialog;
  s.list = GetDlgItem(dialog, kBatchList);
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
  List().SetExtendedStyle(extended, extended);
  List().InsertColumns(kColumns);
  RestoreWindowPosition(kBatchRectPositionName, dialog);
  const WndProc previous = SubclassWindow(s.list, BatchRectListProc);
  // If the list is already subclassed, the previous procedure is this one; storing it would make
  // BatchRectListProc call itself without end.
  if (previous != BatchRectListProc) g_listProc = previous;
  Rect client{};
  GetClientRect(s.list, &client);
  Rect at{};
  GetWindowRect(s.list, &at);
  Point topLeft{at.left, at.top};
  ScreenToClient(dialog, &topLeft);
  // Created without WS_VISIBLE, so it stays hidden until ShowHostMessage shows it. A child is
  // placed in its parent's client coordinates, hence the ScreenToClient conversion of the list's
  // corner above.
  s.messageLine = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_BORDER, topLeft.x + 8, topLeft.y + client.bottom + 2,
                                 client.right - client.left, 26, dialog, 0, 0, nullptr);
  TradeLog().count = 0;
  RegisterReceiver(kBatchRectReceiver, dialog);
  // An administrator's answers come under the administrator's name.
  if (IsAdministrator(HostLink())) RegisterReceiver(kAdminBatchRectReceiver, dialog);
}

// Also ends the lock on the batch controls that the errors dialog sets when it is created. The
// stored handle is cleared before DestroyWindow, so a nested call returns at the first test.
void CloseErrorsWindow() {
  BatchRectWindowState& s = BatchRectWindow();
  if (!s.errorsWindow) return;
  const Hwnd errors = s.errorsWindow;
  s.errorsWindow = 0;
  FreeErrorInfo();
  DestroyWindow(errors);
  EnableBatchRectControls(true);
  if (s.window) SetFocus(s.window);
}

void Close(Hwnd dialog) {
  ShowWindow(dialog, SW_HIDE);
  List().DeleteAllItems();
  // This has to come before DestroyWindow, since it re-enables controls of the batch window and
  // sets the focus to it. DestroyWindow then runs Destroyed before it returns.
  CloseErrorsWindow();
  DestroyWindow(dialog);
  if (const Hwnd trades = ReceiverWindow(kTradesInfoReceiver); trades && IsWindowVisible(trades)) SetFocus(trades);
}

void Destroyed(Hwnd dialog) {
  BatchRectWindowState& s = BatchRectWindow();
  // Ignores a dialog that is not the current one, so its end cannot clear the state or free the
  // store of another.
  if (s.window != dialog) return;
  SaveWindowPosition(kBatchRectPositionName, dialog);
  s.window = 0;
  s.list = 0;
  s.messageLine = 0;
  // A request still in flight is answered to no one: the next one may leave.
  if (RectificationRequests().inFlight == RectificationSender::kBatch) EndRectificationRequest();
  s.submitting = false;
  FreeTradeLog();
  RegisterReceiver(kBatchRectReceiver, 0);
  // The administrator's name is released only if it still points at this dialog; another window
  // may have registered under it since.
  if (ReceiverWindow(kAdminBatchRectReceiver) == dialog) RegisterReceiver(kAdminBatchRectReceiver, 0);
  // Called last, so the hook already finds the window handle cleared and the store freed.
  if (s.closed) s.closed();
}

void ToggleSelectAll() {
  const ListView list = List();
  Status("");
  const int rows = list.ItemCount();
  if (rows == 0) {
    Status("No Trade(s) exist.");
    Beep();
    return;
  }
  // The choice follows the actual selection, not the button's caption: with 3 of 10 rows selected
  // it selects all 10, and only a full selection is cleared.
  if (list.SelectedCount() != rows) {
    list.Select(-1, true);
    Status(Format("%ld Trade(s) selected", rows));
    SetSelectCaption(kDeselectAll);
  } else {
    list.Select(-1, false);
    Status(Format("%ld Trade(s) deselected", rows));
    SetSelectCaption(kSelectAll);
  }
}

void RemoveSelected() {
  const ListView list = List();
  if (list.ItemCount() == 0) {
    Status("No Trade(s) exist");
    Beep();
    return;
  }
  if (list.SelectedCount() == 0) {
    BatchRectWindow().beep(MB_ICONINFORMATION);
    Status("No Record(s) selected");
    return;
  }
  if (Box(BatchRectWindow().window, "Confirm ?", "Delete", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  int removed = 0;
  // Each removal moves the later rows up, so the search starts again from the top. With rows 1 and
  // 3 selected, removing 1 turns the old row 3 into row 2, where the next search finds it.
  for (int row = list.NextItem(-1, LVNI_SELECTED); row >= 0; row = list.NextItem(-1, LVNI_SELECTED)) {
    RemoveRow(row);
    ++removed;
  }
  if (list.ItemCount() == 0) InitTradeLogRecords(0);
  Status(Format("%ld Trade(s) deleted", removed));
}

void RemoveAll() {
  const ListView list = List();
  SetFocus(BatchRectWindow().list);
  // Taken before ResetEntries empties the list, because the final status quotes it.
  const int rows = list.ItemCount();
  if (rows == 0) {
    Status("No Trade(s) exist");
    Beep();
    return;
  }
  if (Box(BatchRectWindow().window, "Confirm ?", "Delete", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  ResetEntries();
  Status(Format("%ld Trade(s) Deleted", rows));
}

void LoadCommand() {
  BatchRectWindowState& s = BatchRectWindow();
  EnableBatchRectControls(false);
  Status("");
  EnableClose(false);
  // LoadRectificationFile enables the batch controls again itself on its early returns. After a
  // load that opened the errors window they stay disabled until that window is closed, so only the
  // Close command is restored here.
  LoadRectificationFile();
  SetFocus(s.list);
  EnableClose(true);
  if (s.errorsWindow && IsWindowVisible(s.errorsWindow)) SetFocus(GetDlgItem(s.errorsWindow, kLoadErrorsOk));
}

// Sends the first selected row that passes the checks; ends the submission when none is left.
void SendNextSelected() {
  BatchRectWindowState& s = BatchRectWindow();
  const ListView list = List();
  for (int row = list.NextItem(-1, LVNI_SELECTED); row >= 0; row = list.NextItem(-1, LVNI_SELECTED)) {
    const int error = CheckRectificationRecord(TradeLog().entries[size_t(row)], s.context);
    if (error != 0) {
      Box(s.window, RectificationErrorText(error), "ERROR", MB_OK | MB_SYSTEMMODAL);
      // Deselecting takes the row out of the queue. The search starts from the top each time, so
      // without this the same row would be found and reported again without end.
      list.Select(row, false);
      continue;
    }
    // One request is out at a time; the reply handler calls this method again for the next row.
    // When sending fails the batch stops here, the status line is left as it stands and the
    // remaining rows keep their selection.
    if (SendTradeRectification(row, s.window)) return;  // waits for the reply
    s.submitting = false;
    s.accepted = 0;
    EnableBatchRectControls(true);
    EnableClose(true);
    return;
  }
  // The selected figure was fixed when the batch began, so rows that failed a check or were
  // refused show as the difference: of 5 rows with 1 failed and 1 refused, 3 count as submitted.
  EndSubmission(Format2("Selected : %d Submitted : %d", s.selectedFigure, s.accepted));
}

}  // namespace

// Has no WS_VISIBLE, so the dialog is created hidden and OpenBatchRectWindow shows it once the
// store is there.
const DialogTemplate BatchRectTemplate{
    "BATCHRECT",
    "Batch upload",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 520, 200},
    DialogFont{"System", 10},
    std::vector<DialogItem>{
        dlg::ListView(kBatchList, {4, 4, 512, 150}, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
        dlg::PushButton("Load &File", kBatchLoadFile, {4, 160, 60, 14}),
        dlg::PushButton("Select A&ll", kBatchSelectAll, {70, 160, 60, 14}),
        dlg::PushButton("&Remove", kBatchRemove, {136, 160, 60, 14}),
        dlg::PushButton("Remove &All", kBatchRemoveAll, {202, 160, 60, 14}),
        dlg::PushButton("&Submit", kBatchSubmit, {268, 160, 60, 14}),
        dlg::EditText(kBatchStatus, {4, 180, 512, 12}, ES_READONLY)}};

// Also created hidden: LoadRectificationFile fills in the totals and the rows before it shows the
// window.
const DialogTemplate LoadTradeFileTemplate{
    "LOADTRDFILE",
    "Trades - Load File Errors",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 340, 190},
    DialogFont{"System", 10},
    std::vector<DialogItem>{
        dlg::ListView(kLoadErrorsList, {4, 4, 332, 140}, LVS_REPORT | WS_BORDER | WS_TABSTOP),
        dlg::LText("Total Record", -1, {4, 150, 50, 10}),
        dlg::EditText(kLoadErrorsTotal, {56, 149, 40, 12}, ES_READONLY),
        dlg::LText("Errors/Warnings", -1, {104, 150, 60, 10}),
        dlg::EditText(kLoadErrorsCount, {166, 149, 40, 12}, ES_READONLY),
        dlg::PushButton("OK", kLoadErrorsOk, {140, 170, 60, 14})}};

BatchRectWindowState& BatchRectWindow() { return *StatePointer(); }
// Destroys the old state object, so a reference obtained earlier from BatchRectWindow() must not
// be used after this call.
void ResetBatchRectWindow() { StatePointer() = MakeState(); }

Hwnd OpenBatchRectWindow(Hwnd mainWindow) {
  BatchRectWindowState& s = BatchRectWindow();
  if (!s.window) {
    s.mainWindow = mainWindow;
    // WM_INITDIALOG is handled inside this call, so Initialise has already stored the handle in
    // s.window when it returns.
    const Hwnd window = CreateDialog(BatchRectTemplate, mainWindow, BatchRectDlgProc);
    if (!window) return 0;
    // The window survives a failed allocation; the next call then takes the branch below and tries
    // the allocation again.
    if (!AllocTradeLog()) return window;  // the window stays hidden
  } else if (TradeLog().entries.empty() && !AllocTradeLog()) {
    return s.window;
  }
  ShowWindow(s.window, SW_SHOW);
  BringWindowToTop(s.window);
  SetFocus(s.window);
  return s.window;
}

void EnableBatchRectControls(bool enable) {
  const Hwnd w = BatchRectWindow().window;
  for (int id : {kBatchLoadFile, kBatchSelectAll, kBatchRemove, kBatchRemoveAll, kBatchSubmit, kBatchList})
    EnableWindow(GetDlgItem(w, id), enable);
}

// Indexes must be added in ascending order from 0 into an empty list, so that each row gets the
// number of its entry. An index outside the store is ignored.
void AddBatchRectEntry(int32_t entryIndex) {
  TradeLogStore& log = TradeLog();
  if (entryIndex < 0 || size_t(entryIndex) >= log.entries.size()) return;
  List().InsertCallbackItem(entryIndex, LParam(entryIndex));
  log.entries[size_t(entryIndex)].listed = 1;
  std::memset(log.entries[size_t(entryIndex)].hostMessage, 0, sizeof log.entries[0].hostMessage);
}

int LoadRectificationFile() {
  BatchRectWindowState& s = BatchRectWindow();
  if (TradeCount() == 0) {
    Status("No Trade(s) exist..");
    EnableBatchRectControls(true);
    return 0;
  }
  const std::optional<std::string> path = s.chooseFile(s.window);
  if (!path) {
    EnableBatchRectControls(true);
    return 0;
  }
  // In binary mode a line ending in CR LF keeps its CR, which counts towards the line limit and
  // reaches the parser.
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    Box(s.mainWindow, "File open failed ", "Error", MB_OK | MB_ICONERROR);
    EnableBatchRectControls(true);
    return 0;
  }
  // Done only now that the file is open, so a cancelled choice or a failed open leaves the present
  // list as it was. Closing the errors window frees the old error rows, so it has to come before
  // AllocErrorInfo.
  ResetEntries();
  CloseErrorsWindow();
  if (!AllocErrorInfo()) {
    EnableBatchRectControls(true);
    return 0;
  }
  const BatchLoadResult result = LoadRectificationLines(in, s.context, s.findAdminTrade);
  if (result.overCapacity) {
    Box(s.window, "Maximum Buffer Capacity = 1000\nFile Not Loaded", "! Error !", MB_OK | MB_ICONERROR);
    SetFocus(s.window);
    // The rows of the earlier file are already gone at this point, so a file that is too long
    // leaves an empty list.
    ResetEntries();
    FreeErrorInfo();
    EnableBatchRectControls(true);
    return 0;
  }
  for (int32_t i = 0; i < TradeLog().count; ++i) AddBatchRectEntry(i);
  // Opened even when no line failed, because it also shows the record total. Creating it disables
  // the batch controls, and CloseErrorsWindow enables them again; if it cannot be created they are
  // enabled below.
  s.errorsWindow = CreateDialog(LoadTradeFileTemplate, s.mainWindow, LoadTradeFileDlgProc);
  if (s.errorsWindow) {
    SetDlgItemInt(s.errorsWindow, kLoadErrorsTotal, uint32_t(result.records), false);
    SetDlgItemInt(s.errorsWindow, kLoadErrorsCount, uint32_t(result.errors), false);
    ListView errors(GetDlgItem(s.errorsWindow, kLoadErrorsList));
    for (int32_t i = 0; i < TradeLog().errorCount; ++i) errors.InsertCallbackItem(i, LParam(i));
    ShowWindow(s.errorsWindow, SW_SHOW);
    BringWindowToTop(s.errorsWindow);
  } else {
    EnableBatchRectControls(true);
  }
  if (result.listed > 0) SetSelectCaption(kSelectAll);
  return 1;
}

void SubmitBatchRectification() {
  BatchRectWindowState& s = BatchRectWindow();
  const ListView list = List();
  Status("");
  if (list.ItemCount() == 0) {
    Status("No Trade(s) exist");
    Beep();
    return;
  }
  if (list.SelectedCount() == 0) {
    s.beep(MB_ICONINFORMATION);
    Status("No Trade(s) selected");
    return;
  }
  // The request state is shared with other senders of rectifications, so a batch cannot start
  // while any of them waits for an answer.
  if (RectificationInFlight()) {
    Status(kRectificationBusyText);
    Beep();
    return;
  }
  // These must be set before SendNextSelected, which may end the batch at once if no row passes
  // the checks and then reports both figures.
  s.selectedFigure = list.SelectedCount();
  s.accepted = 0;
  s.submitting = true;
  EnableBatchRectControls(false);
  EnableClose(false);
  SendNextSelected();
}

void HandleBatchRectReply(WParam wParam, const protocol::TradeRectificationReply* reply) {
  BatchRectWindowState& s = BatchRectWindow();
  TradeLogStore& log = TradeLog();
  // Read before EndRectificationRequest, since the index belongs to the request being ended. The
  // request is ended even if the window has gone or the batch is over, so that others can send.
  const int32_t row = RectificationRequests().batchEntry;
  if (RectificationRequests().inFlight == RectificationSender::kBatch) EndRectificationRequest();
  if (!s.window || !s.submitting) return;
  // A failed request ends the whole batch, not just this row. The row and those after it keep
  // their place and their selection, so they can be submitted again.
  if (wParam == kReplyFailed || !reply) {
    Beep();
    EndSubmission("Operation Failed");
    return;
  }
  ForwardReplyToMessageScreen(kBatchRectReply, reply, int(sizeof *reply));
  const ListView list = List();
  if (row >= 0 && row < log.count) {
    TradeLogEntry& e = log.entries[size_t(row)];
    const auto takeAnswer = [&] { KeepRectificationReply(e, *reply); };
    // A positive status is a refusal: the row stays in the list with the answer kept for
    // ShowHostMessage, but leaves the selection.
    if (reply->status > 0) {
      takeAnswer();
      list.Select(row, false);
      AppendTradeRectLog(e);
    } else if (reply->status == 0) {
      takeAnswer();
      AppendTradeRectLog(e);
      if (s.applyToAdminTrade) s.applyToAdminTrade(e.tradeIndex, e);
      else ApplyToTrade(e);
      // Must come last: `e` refers to this slot, and RemoveRow copies the next entry over it, so
      // the log and the trade would otherwise get the wrong row's data.
      RemoveRow(row);
      ++s.accepted;
    } else {
      // Neither accepted nor refused: left as it is, but no longer selected, so it is not sent again.
      list.Select(row, false);
    }
  }
  Status(Format2("Selected : %d Submitted : %d", s.selectedFigure, s.accepted));
  // True only when every selected row was accepted. If one of three is refused the count stops at
  // 2, and the batch ends instead when SendNextSelected finds no selected row.
  if (s.accepted == s.selectedFigure) {
    const std::string status = Format2("Selected : %d Submitted : %d", s.selectedFigure, s.accepted);
    if (list.ItemCount() == 0) log.count = 0;
    SetSelectCaption(kSelectAll);
    EndSubmission(status);
    return;
  }
  EnableBatchRectControls(false);
  SendNextSelected();
}

intptr_t BatchRectDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: Initialise(dialog); return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kBatchLoadFile: LoadCommand(); return 1;
        case kBatchSubmit: SubmitBatchRectification(); return 1;
        case kBatchSelectAll: ToggleSelectAll(); return 1;
        case kBatchRemove: RemoveSelected(); return 1;
        case kBatchRemoveAll: RemoveAll(); return 1;
        case IDCANCEL:
          if (IsWindowVisible(dialog)) {
            // The focus moves on to the next window before this one closes.
            SetFocus(GetWindow(dialog, GW_HWNDNEXT));
            SendMessage(dialog, WM_CLOSE, 0, 0);
          }
          return 1;
        default: return 0;
      }
    case WM_NOTIFY: {
      if (!lParam) return 0;
      const auto& header = *reinterpret_cast<const NmHdr*>(lParam);
      if (int(header.idFrom) != kBatchList) return 0;
      if (header.code == LVN_GETDISPINFO) {
        auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
        const TradeLogStore& log = TradeLog();
        const int row = info->item.iItem;
        // Reports the message as handled but gives no text when the row has no listed entry, so a
        // list briefly out of step with the store never reads a slot past the count.
        if (!WantsItemText(info->item) || row < 0 || row >= log.count || !log.entries[size_t(row)].listed) return 1;
        SetCallbackText(info->item, CellText(log.entries[size_t(row)], info->item.iSubItem));
        return 1;
      }
      // Clicking rows changes the selection without the button, so its caption is worked out again
      // from the counts.
      if (header.code == NM_CLICK) {
        const ListView list = List();
        const bool all = list.ItemCount() > 0 && list.SelectedCount() == list.ItemCount();
        SetSelectCaption(all ? kDeselectAll : kSelectAll);
        return 1;
      }
      return 0;
    }
    case WM_CLOSE: Close(dialog); return 1;
    case WM_DESTROY: Destroyed(dialog); return 0;
    case kBatchRectReply:
      HandleBatchRectReply(wParam, reinterpret_cast<const protocol::TradeRectificationReply*>(lParam));
      return 1;
    default: return 0;
  }
}

intptr_t LoadTradeFileDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      ListView list(GetDlgItem(dialog, kLoadErrorsList));
      const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
      list.SetExtendedStyle(extended, extended);
      list.InsertColumn(0, "Rec No.", 65);
      list.InsertColumn(1, "Error List", 580);
      SetWindowText(dialog, "Trades - Load File Errors");
      // Keeps the batch list from being changed or submitted while the errors are on show.
      EnableBatchRectControls(false);
      return 1;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kLoadErrorsOk) {
        CloseErrorsWindow();
        return 1;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        SetFocus(GetWindow(dialog, GW_HWNDNEXT));
        CloseErrorsWindow();
        return 1;
      }
      return 0;
    case WM_CLOSE: CloseErrorsWindow(); return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      // Returning 0 lets the normal activation by the mouse go on.
      return 0;
    case WM_NOTIFY: {
      if (!lParam) return 0;
      const auto& header = *reinterpret_cast<const NmHdr*>(lParam);
      if (header.code != LVN_GETDISPINFO) return 0;
      auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
      const TradeLogStore& log = TradeLog();
      const int row = info->item.iItem;
      if (!WantsItemText(info->item) || row < 0 || row >= log.errorCount) return 1;
      const ErrorInfoRecord& r = log.errors[size_t(row)];
      // The number counts data records from 1 after the header, so record 1 is the second line of
      // the file.
      SetCallbackText(info->item, info->item.iSubItem == 0 ? Format("%ld", long(r.lineNumber))
                                                           : std::string(EntryText(r.text)));
      return 1;
    }
    default: return 0;
  }
}

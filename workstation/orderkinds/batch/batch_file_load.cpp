/*
 * Turns the text of a batch order file into records of the shared batch order table and lists the
 * lines that were refused or drew a warning. The load by dialog picks a path and hands it to the
 * load by name, which reads the whole file, lets LoadBatchText fill free records, and then copies
 * the outcome into the error window. That window is reached through the loadErrors handle in the
 * batch window state, so it has to be created before a load for the entries to be seen. The same
 * window also shows the single-order limit warnings for orders already in the batch.
 */
#include "workstation/orderkinds/batch/batch_file_load.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/window/common_dialogs.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/limits/admin/load_file_errors_box.h"
#include "workstation/orderkinds/batch/batch_order_parts.h"
#include "workstation/orderkinds/batch/batch_record_checks.h"
#include "workstation/orderkinds/batch/batch_warning_limits.h"
#include "workstation/orderkinds/batch/batch_window_state.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/file_dialogs.h"

using namespace platform;

namespace {

// The precision argument is needed because a string_view need not end in a zero byte. Text that
// would pass the 256-byte line is cut by snprintf. Number 3 with the text "Bad" gives "3 : Bad".
std::string Entry(int number, std::string_view text) {
  char line[256];
  std::snprintf(line, sizeof line, "%d : %.*s", number, static_cast<int>(text.size()), text.data());
  return line;
}

const DialogTemplate BATCH_LOADFILEDLG{
    "LOADFILEDLG",
    "LOAD FILE",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 300, 170},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::LText("Erroneous Records List :", -1, {6, 4, 120, 8}),
        dlg::ListBox(kBatchErrorsList, {6, 14, 288, 110}, WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::LText("Total Records:", -1, {6, 130, 50, 8}),
        dlg::EditText(kBatchErrorsTotal, {58, 128, 40, 12}, ES_READONLY),
        dlg::LText("Errors:", -1, {104, 130, 28, 8}),
        dlg::EditText(kBatchErrorsCount, {134, 128, 40, 12}, ES_READONLY),
        dlg::LText("Warnings:", -1, {180, 130, 36, 8}),
        dlg::EditText(kBatchErrorsWarnings, {218, 128, 40, 12}, ES_READONLY),
        dlg::DefPushButton("&OK", kBatchErrorsOk, {122, 150, 56, 14}),
    }};

const LoadFileErrorsForm kBatchErrorsForm{&BATCH_LOADFILEDLG, kBatchErrorsList,    kBatchErrorsTotal, kBatchErrorsCount,
                                          kBatchErrorsWarnings, 0,                 kBatchErrorsOk};

// Does nothing while the load error window is absent, so a load also runs without it. AddEntry
// keeps to the same rule.
void SetCount(int id, int value) {
  if (const Hwnd box = BatchOrderWindow().loadErrors) SetDlgItemText(box, id, std::to_string(value));
}

void AddEntry(const std::string& entry) {
  if (const Hwnd box = BatchOrderWindow().loadErrors) ListBox(GetDlgItem(box, kBatchErrorsList)).AddString(entry);
}

// The wait cursor for the length of a load; the cursor shown before comes
// back on every way out.
class WaitCursorWhileLoading {
 public:
  // SetCursor returns the cursor it replaces, which is kept here for the destructor to put back.
  WaitCursorWhileLoading() : before_(SetCursor(LoadCursor(0, IDC_WAIT))) {}
  ~WaitCursorWhileLoading() { SetCursor(before_); }
  WaitCursorWhileLoading(const WaitCursorWhileLoading&) = delete;
  WaitCursorWhileLoading& operator=(const WaitCursorWhileLoading&) = delete;

 private:
  HCursor before_;
};

// Binary mode hands line ends over exactly as stored, leaving them to the line splitter. When the
// file cannot be opened, content is left as it was.
bool ReadWhole(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  content = text.str();
  return true;
}

}  // namespace

// Works with one target position at a time: a line is checked straight into that record, and the
// position moves on only when the record is kept. A bad CSV header ends the load before a record
// is touched. The records count includes refused lines but not the header, so entry numbers count
// data lines from 1.
BatchLoadOutcome LoadBatchText(std::string_view content, BatchFileFormat format) {
  BatchLoadOutcome out;
  int32_t position = FindFreeBatchOrderRecord(0);
  if (position < 0) {
    out.tableFull = true;
    return out;
  }
  bool headerSeen = format != BatchFileFormat::Csv;
  for (const BatchFileLine& line : SplitBatchFileLines(content)) {
    if (!headerSeen) {
      if (!CheckCsvBatchHeader(line.text)) {
        out.headerInvalid = true;
        return out;
      }
      headerSeen = true;
      continue;
    }
    BatchOrderRecord& record = *BatchRecordAt(position);
    // An overlong line skips both checkers and keeps this preset code. Its record is reset so that
    // nothing from an earlier use stays in it.
    int code = kBatchRecordTooLong;
    if (line.overlong) record = BatchOrderRecord{};
    else if (format == BatchFileFormat::Csv) code = CheckCsvBatchRecord(line.text, record, position);
    else code = CheckPipeBatchRecord(line.text, record, position);
    ++out.records;
    // A warning is a nonzero code too, but its record is kept. Errors alone take this branch.
    if (code != 0 && !IsBatchWarning(code)) {
      ++out.errors;
      // The position is not advanced here, so the next line is checked into this same record and
      // refused lines use up no space.
      record.Status = kBatchRecordFree;
      out.entries.push_back(Entry(out.records, BatchResultText(code)));
      continue;
    }
    record.Status = kBatchRecordLoaded;
    if (code != 0) {
      ++out.warnings;
      out.entries.push_back(Entry(out.records, BatchResultText(code)));
    }
    // The next free record is sought as soon as one is taken, before it is known whether another
    // line follows. Using up the last free record therefore ends the load as full, and the release
    // call runs before returning.
    position = FindFreeBatchOrderRecord(position + 1);
    if (position < 0) {
      out.tableFull = true;
      ReleaseLoadedBatchOrders();
      return out;
    }
  }
  return out;
}

void ShowBatchCapacityMessage() {
  char text[96];
  std::snprintf(text, sizeof text, "Maximum %ld records can be uploaded through the file", long{kBatchFileCapacity});
  BatchOrderWindowState& w = BatchOrderWindow();
  w.hooks.box(w.window, text, "! Error !", MB_OK | MB_ICONSTOP);
  if (w.window) SetFocus(w.window);
}

Hwnd CreateBatchLoadErrorsWindow() {
  BatchOrderWindowState& w = BatchOrderWindow();
  const Hwnd batch = w.window;
  // The closing callback clears the shared handle so that SetCount and AddEntry stop writing to a
  // closed window. The batch window may be gone by then, hence the IsWindow test before posting to
  // it.
  w.loadErrors = CreateLoadFileErrorsBox(w.mainWindow, [batch] {
    BatchOrderWindow().loadErrors = 0;
    if (batch && IsWindow(batch)) PostMessage(batch, kLoadErrorsClosedMessage, 0, 0);
  }, kBatchErrorsForm);
  if (w.loadErrors) SetWindowText(w.loadErrors, kLoadErrorsTitle);
  return w.loadErrors;
}

// Creates no error window itself; it fills and shows the one already open, if there is one. When
// the table fills, entries and counts are still written, but the capacity message takes the place
// of showing the window.
int LoadBatchFileNamed(const std::string& path, bool* headerInvalid) {
  BatchOrderWindowState& w = BatchOrderWindow();
  if (headerInvalid) *headerInvalid = false;
  const WaitCursorWhileLoading waiting;
  std::string content;
  if (!ReadWhole(path, content)) {
    w.hooks.box(w.mainWindow, "Failure finding specified file", kFileDialogCaption, MB_OK);
    return 0;
  }
  if (FindFreeBatchOrderRecord(0) < 0) {
    ShowBatchCapacityMessage();
    return 0;
  }
  const BatchLoadOutcome out = LoadBatchText(content, BatchFileFormatOf(path));
  if (out.headerInvalid) {
    w.hooks.box(w.window, "Invalid File Format for CSV Batch Order File", "! Error !", MB_OK);
    if (headerInvalid) *headerInvalid = true;
    SetBatchReply("");
    return 1;
  }
  for (const std::string& entry : out.entries) AddEntry(entry);
  if (out.records > 0) {
    SetCount(kBatchErrorsTotal, out.records);
    SetCount(kBatchErrorsCount, out.errors);
    if (out.warnings > 0) SetCount(kBatchErrorsWarnings, out.warnings);
  }
  if (out.tableFull) {
    ShowBatchCapacityMessage();
    return 0;
  }
  SetBatchReply("");
  if (w.window) SetFocus(w.window);
  if (const Hwnd box = w.loadErrors) {
    ShowWindow(box, SW_SHOW);
    BringWindowToTop(box);
  }
  return 1;
}

int LoadBatchFile(bool* headerInvalid) {
  BatchOrderWindowState& w = BatchOrderWindow();
  if (!LoadFileFilter(kBatchFileFilterKind)) return 0;
  FileDialogBlock block;
  FillOpenFileName(kLoadFileCommand, block);
  // The dialog block only points into this string, so it must live until GetOpenFileName returns.
  // An empty folder is passed as a null pointer.
  const std::string folder = SessionPath(kBatchFileFolder);
  block.ofn.hwndOwner = w.window ? w.window : w.mainWindow;
  block.ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  if (!GetOpenFileName(&block.ofn)) {
    ShowFileDialogError(CommDlgExtendedError(), w.window);
    return 0;
  }
  return LoadBatchFileNamed(ChosenFileName(block), headerInvalid);
}

// Value comes out in rupees. A rate of 12550 with quantity 10 gives 12550 * 10 / 100 = 1255. For
// Segment 'X' the rate is in ten-thousandths and the contract multiplier joins in: 825000 * 2 *
// 1000 / 10000 = 165000. The rate is made a double first so that the product cannot overflow an
// int.
std::vector<std::string> OrderWarningEntries(int listCount) {
  std::vector<std::string> entries;
  const OrderEntryWarnings limits = Session().orderEntryWarnings;
  for (int i = 0; i < listCount && i < kBatchTableSize; ++i) {
    const BatchOrderRecord r = *BatchRecordAt(i);
    const auto& master = ScripMaster().scripMaster;
    // The index is checked against the master before use; a record without a valid scrip is
    // counted as non-currency.
    const bool currency = r.ScripIndex >= 0 && static_cast<size_t>(r.ScripIndex) < master.size() &&
                          master[static_cast<size_t>(r.ScripIndex)].Segment == 'X';
    double quantity = r.TotalQty;
    double value = double(r.Rate) * r.TotalQty / 100.0;
    if (currency) {
      const double multiplier = BatchContractMultiplier(r.ScripIndex);
      quantity = double(r.TotalQty) * multiplier;
      value = double(r.Rate) * r.TotalQty * multiplier / 10000.0;
    }
    // Reaching the limit exactly already warns. The two tests are independent, so one order can
    // add two entries under the same number.
    if (limits.singleOrderQuantityOn && quantity >= limits.singleOrderQuantity)
      entries.push_back(Entry(i + 1, "Warning:Order Qty exceeds Single Order Qty Limit"));
    if (limits.singleOrderValueOn && value >= limits.singleOrderValue)
      entries.push_back(Entry(i + 1, "Warning:Order Value exceeds Single Order Value Limit"));
  }
  return entries;
}

void ShowOrderWarningList(int listCount) {
  // The window must exist before the entries are added, because AddEntry finds it through the
  // shared handle.
  const Hwnd box = CreateBatchLoadErrorsWindow();
  const std::vector<std::string> entries = OrderWarningEntries(listCount);
  for (const std::string& entry : entries) AddEntry(entry);
  if (!box) return;
  SetCount(kBatchErrorsTotal, listCount);
  // Counts entries, not orders: an order over both limits adds two.
  SetCount(kBatchErrorsWarnings, static_cast<int>(entries.size()));
  ShowWindow(box, SW_SHOW);
  BringWindowToTop(box);
}

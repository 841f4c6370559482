/*
 * Runs the dialog in which auction offers are typed, loaded from a file, changed, sorted, saved
 * and submitted as a batch. The offers live in the book behind BatchOffers(), and the list view
 * holds no text of its own: row n is drawn from slot n, so code that adds, removes or sorts offers
 * has to keep the two in step. BatchProc receives the window messages and passes them to the
 * handlers, which share their state through g. Submission sends one selected offer at a time, and
 * the answer to it, arriving as kBatchOfferResult, starts the next. The book is allocated on
 * kPrepareAuctionMessage, which has to come before offers are entered.
 */
#include "workstation/auctions/windows/auction_batch_window.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_template.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "workstation/auctions/auction_scrip_master.h"
#include "workstation/auctions/batch_offers.h"
#include "workstation/auctions/windows/auction_list_aids.h"
#include "workstation/auctions/windows/auction_start.h"
#include "workstation/auctions/windows/auction_windows_state.h"
#include "workstation/auctions/windows/offer_entry_window.h"
#include "workstation/limits/shortclients/short_client_check.h"
#include "workstation/market/master_text.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr int kOfferFileFilter = 8;  // "Data Files(*.OFF)|*.OFF|"

struct BatchWindow {
  Hwnd window = 0, summary = 0, mainWindow = 0;
  // submitIndex is both the list row and the book slot of the offer now awaiting its answer, and
  // falls back to -1 when no selected row is left. SubmitSelectedCount is fixed at the start of a
  // run, while submitted grows with each accepted offer.
  int submitIndex = -1, SubmitSelectedCount = 0, submitted = 0;
  // fileDialog is true only while a load or save dialog is open and stops ToggleBatch from hiding
  // the window under it. descending is the direction of the next sort, not of the last one.
  bool submitting = false, fileDialog = false, descending = true;
  HImageList arrows = 0;
  HBrush brush = 0;
} g;

Hwnd BatchItem(int id) { return GetDlgItem(g.window, id); }
ListView BatchList() { return ListView(BatchItem(kBatchOfferList)); }
BatchOfferBook& Book() { return BatchOffers(); }
// Gives 0 when there is no window, so the handlers' check for an empty list also covers that case.
int Rows() { return g.window ? BatchList().ItemCount() : 0; }

void BatchStatus(const std::string& text) {
  if (g.window) SetDlgItemText(g.window, kBatchStatus, text);
}
// Returns nothing, which lets a handler refuse and leave in one statement with "return
// Beeped(...)".
void Beeped(const std::string& text) {
  MessageBeep(0);
  BatchStatus(text);
}

// Builds the text of one cell when the list asks for it. Rates are held in hundredths, so 12345 is
// shown as 123.45 and 12305 as 123.05, with the whole part padded to six places so the figures
// line up.
std::string BatchCell(const BatchOfferRecord& r, int column) {
  char text[32];
  switch (column) {
    case 0: return std::string(TrimRightBlanks(r.scripId));
    case 1: return std::to_string(r.quantity);
    case 2: std::snprintf(text, sizeof text, "%6ld.%02ld", long(r.rate / 100), long(r.rate % 100)); return text;
    case 3: return r.clientId;
    default: return {};
  }
}

// Bundles the checks that AddOfferFromText and LoadOfferLines call back into, so that typed and
// loaded offers pass the same client and limit tests. ChangeSelectedOffer replaces the limit test
// with one that asks the user.
BatchOfferServices Services() {
  BatchOfferServices s;
  s.shortClient = [](const std::string& client, std::string& resolved) {
    if (CheckShortClientList(0, client, 21, "CLIENT", 0) == 1) return false;
    const std::string& id = ShortClientCheck().ResolvedClientId;
    // An empty resolved id means the check found no other id to use, so the client stays as it was
    // entered.
    resolved = id.empty() ? client : id;
    return true;
  };
  s.warningLimits = [](int32_t quantity, double value) {
    const OrderEntryWarnings& w = Session().orderEntryWarnings;
    const bool q = w.singleOrderQuantityOn && quantity >= w.singleOrderQuantity;
    const bool v = w.singleOrderValueOn && value >= w.singleOrderValue;
    // The result works as two flags: 1 for quantity, 2 for value, 3 for both and 0 for neither. A
    // limit is reached at equality, so with a quantity limit of 500 an offer of exactly 500
    // already warns.
    return q && v ? 3 : q ? 1 : v ? 2 : 0;
  };
  return s;
}

// The item is added without text, and the list asks for each cell through LVN_GETDISPINFO when it
// paints. That request is answered by row number, so the row appended here has to land at the same
// index as its slot.
void AddRow(int slot) { BatchList().InsertCallbackItem(BatchList().ItemCount(), slot, 0); }

// Rebuilds the rows from the slots whose state is 1. Rows match slots only while those slots are
// contiguous from 0: with slots 0, 1 and 3 in use, slot 3 would become row 2 and the list would
// draw slot 2 there. The size test makes this do nothing while the book has no slots.
void RelistBatch() {
  BatchList().DeleteAllItems();
  for (int i = 0; i < kBatchOfferSlots && static_cast<size_t>(i) < Book().slots.size(); ++i)
    if (Book().slots[size_t(i)].state == 1) AddRow(i);
}

void SelectAllText(bool all) { SetDlgItemText(g.window, kBatchSelectAll, all ? "Deselect &All" : "Select &All"); }

// Parses the typed line straight into the first free slot through a reference, so the slot has to
// be wiped again if the offer is refused. The outcome is read from two places: r.state tells
// whether the offer was kept, and the code picks the reply text.
void FastEntry() {
  const std::string text = GetDlgItemText(g.window, kBatchFastEntry).substr(0, 99);
  if (text.empty()) return Beeped("Empty string not allowd");
  const int slot = FindFreeBatchSlot(Book(), 0);
  if (slot < 0) return Beeped("No free slot available in batch offer book !!");
  BatchOfferRecord& r = Book().slots[size_t(slot)];
  const int code = AddOfferFromText(AuctionTables(), text, r, Services());
  if (r.state == 1) {
    SetDlgItemText(g.window, kBatchFastEntry, "");
    // The rows are the book's first slots in order.
    RelistBatch();
  } else {
    // A refused line may have filled some fields before it failed, so the slot is reset to stay
    // free. The typed text is left in the box for the user to correct.
    r = BatchOfferRecord{};
    SetFocus(BatchItem(kBatchFastEntry));
  }
  if (code == 0) {
    BatchStatus("Offer OK");
    SelectAllText(false);
  } else {
    BatchStatus(code == 103 ? "Order Value exceeds Single Order Value Limit" : BatchOfferCodeText(code));
  }
}

void SelectAll() {
  const int rows = Rows();
  if (rows == 0) return Beeped("No Offers present !!");
  // Only a full selection is turned off; anything less is completed. With 3 of 5 rows selected all
  // 5 become selected, and the next press clears them.
  const bool all = BatchList().SelectedCount() == rows;
  for (int i = 0; i < rows; ++i) BatchList().Select(i, !all);
  char text[64];
  std::snprintf(text, sizeof text, all ? "%ld Offer(s) deselected" : "%ld Offer(s) selected", long(rows));
  // Written after the loop because each Select call sends LVN_ITEMCHANGED, and Selection blanks
  // the status whenever exactly one row is selected.
  BatchStatus(text);
  SetDlgItemText(g.window, kBatchSelectAll, all ? "Select &All" : "DeSelect &All");
}

// Returns false if the user declines, with nothing changed. Otherwise the slots are reset and the
// rows removed together, so neither side is left with offers the other lacks.
bool DeleteAllBatchOffers() {
  if (MessageBox(g.window, "Delete all offers.\n Are you sure ?", "WARNING", MB_YESNO) != IDYES) return false;
  for (BatchOfferRecord& r : Book().slots) r = BatchOfferRecord{};
  BatchList().DeleteAllItems();
  for (int id : {kBatchFastEntry, kBatchScripId, kBatchQty, kBatchRate, kBatchClient}) SetDlgItemText(g.window, id, "");
  SelectAllText(false);
  ResetOfferColumnArrows();
  return true;
}

// Deletes a row: every later offer one slot down, the entry fields emptied.
void RemoveOfferRow(int row) {
  RemoveBatchOffer(Book(), row);
  BatchList().DeleteItem(row);
  for (int id : {kBatchScripId, kBatchQty, kBatchRate, kBatchClient}) SetDlgItemText(g.window, id, "");
}

void Delete() {
  const int rows = Rows();
  if (rows == 0) return Beeped("No Offers present !!");
  const int selected = BatchList().SelectedCount();
  if (selected == 0) return Beeped("No Offers selected !!");
  char text[64];
  if (selected == rows) {
    if (!DeleteAllBatchOffers()) return;
    std::snprintf(text, sizeof text, "%ld Scrips deleted", long(rows));
  } else {
    if (MessageBox(g.window, "Delete selected offer(s).\n Are you sure ?", "WARNING", MB_YESNO) != IDYES) return;
    // The search restarts from the top each time because a removal moves the later rows up. With
    // rows 1 and 3 selected, removing row 1 turns the old row 3 into row 2, where the next search
    // finds it. The loop ends because each pass takes one selected row out of the list.
    for (int row; (row = BatchList().NextItem(-1, LVNI_SELECTED)) >= 0;) RemoveOfferRow(row);
    RelistBatch();
    std::snprintf(text, sizeof text, "%ld Offers deleted", long(selected));
  }
  BatchStatus(text);
  SetFocus(BatchItem(kBatchOfferList));
}

// Joins the four entry fields into one line and runs it through the same parser as fast entry,
// working on a copy. The slot is overwritten only after the parse succeeds and something really
// differs, so a failed or declined change leaves the offer as it was.
void ChangeSelectedOffer() {
  const int rows = Rows();
  if (rows == 0) return Beeped("No Offers present !!");
  const int selected = BatchList().SelectedCount();
  if (selected == 0) return Beeped("Error : No Offers selected for change !!");
  if (selected > 1) return Beeped("Error : More than 1 Offer selected for change !!");
  const int row = BatchList().NextItem(-1, LVNI_SELECTED);
  BatchOfferRecord edited = Book().slots[size_t(row)];
  const std::string line = GetDlgItemText(g.window, kBatchScripId).substr(0, 11) + " " +
                           GetDlgItemText(g.window, kBatchQty).substr(0, 19) + " " +
                           GetDlgItemText(g.window, kBatchRate).substr(0, 19) + " " +
                           GetDlgItemText(g.window, kBatchClient).substr(0, 11);
  BatchOfferServices s = Services();
  // Replaces the coded warning with a question to the user. Yes gives 0, as if no limit had been
  // reached, and No gives -1, which the caller below treats as a quiet cancel. No is the default
  // button, so a stray Enter does not accept the warning.
  s.warningLimits = [](int32_t quantity, double value) {
    const OrderEntryWarnings& w = Session().orderEntryWarnings;
    const bool q = w.singleOrderQuantityOn && quantity >= w.singleOrderQuantity;
    const bool v = w.singleOrderValueOn && value >= w.singleOrderValue;
    if (!q && !v) return 0;
    char text[160];
    if (q && v) std::snprintf(text, sizeof text, "Current Order Value & Quantity \nWarning limits\nDo you still want to continue?");
    else if (q)
      std::snprintf(text, sizeof text, "Current Order Qty = %ld \nWarning limit = %ld \nDo you still want to continue?",
                    long(quantity), long(w.singleOrderQuantity));
    else
      std::snprintf(text, sizeof text, "Current Order Value = %.2lf \nWarning limit = %ld \nDo you still want to continue?",
                    value, long(w.singleOrderValue));
    return MessageBox(g.window, text, "ORDER WARNING!", MB_YESNO | MB_DEFBUTTON2) == IDYES ? 0 : -1;
  };
  const BatchOfferRecord before = edited;
  const int code = AddOfferFromText(AuctionTables(), line, edited, s);
  if (code == -1 || code == 101) return;  // declined or not in the list: the offer stays as it was
  if (code != 0) return BatchStatus(BatchOfferCodeText(code));
  // The scrip ids are trimmed before comparing so that padding alone does not count as a change:
  // "ABC  " equals "ABC".
  if (edited.quantity == before.quantity && edited.rate == before.rate && edited.clientId == before.clientId &&
      std::string(TrimBlanks(edited.scripId)) == std::string(TrimBlanks(before.scripId)))
    return BatchStatus("No Attributes updated.");
  // Keeps the reply already stored for this offer, so a right click still shows it after the
  // change.
  edited.message = before.message;
  Book().slots[size_t(row)] = edited;
  // The row count is unchanged and the cells are drawn from the book, so a repaint is enough to
  // show the new values.
  InvalidateRect(BatchItem(kBatchOfferList), nullptr, true);
  BatchStatus("Changed Offer OK");
}

void SubmitCurrent() {
  // Passes a copy, so the record being sent stays steady during the call even if slots in the book
  // move.
  const BatchOfferRecord copy = Book().slots[size_t(g.submitIndex)];
  SubmitBatchOffer(g.window, copy);
}

// Starts a run over the selected rows. The selection itself is the queue: each answer removes or
// deselects its row, and the next selected row is then sent. The entry controls stay disabled
// until EndBatchOfferSubmission.
void Submit() {
  if (Rows() == 0) return Beeped("Can't upload : No Offers present!!");
  g.SubmitSelectedCount = BatchList().SelectedCount();
  if (g.SubmitSelectedCount < 1) {
    SetFocus(BatchItem(kBatchOfferList));
    return Beeped("Error : No Offers selected for upload !!");
  }
  EnableBatchEntryControls(false);
  g.submitIndex = BatchList().NextItem(-1, LVNI_SELECTED);
  AuctionShared().batchSubmitAbort = false;
  g.submitted = 0;
  // Set before the first offer goes out, because SubmitResult drops any answer that arrives while
  // this is false.
  g.submitting = true;
  SubmitCurrent();
}

// Handles the answer for the row at submitIndex and moves the run on. For example, with rows 0, 2
// and 3 selected, accepting row 0 removes it and the others become 1 and 2; refusing row 1
// deselects it, and row 2 is sent next.
void SubmitResult(WParam result) {
  if (!g.submitting) return;
  // A failed request ends the whole run. The current offer and those not yet sent stay in the book
  // and stay selected, so they can be submitted again.
  if (result == ipc::AM_REQUEST_FAILED) {
    MessageBox(g.window, "Operation Failed !!\nAborting Offer Submission", "ERROR", MB_OK | MB_ICONSTOP);
    char text[64];
    std::snprintf(text, sizeof text, "  %d Offers submitted", g.submitted);
    EndBatchOfferSubmission(text);
    return;
  }
  if (result == 1) {
    RemoveOfferRow(g.submitIndex);
    ++g.submitted;
    char text[64];
    std::snprintf(text, sizeof text, "Selected : %d    Submitted : %d", g.SubmitSelectedCount, g.submitted);
    BatchStatus(text);
  } else {
    // A refused offer stays in the book but has to lose its selection, or the search below would
    // find the same row and send it again without end.
    BatchList().Select(g.submitIndex, false);
  }
  g.submitIndex = BatchList().NextItem(-1, LVNI_SELECTED);
  if (g.submitIndex < 0) {
    char text[64];
    std::snprintf(text, sizeof text, " %d  Offers submitted", g.submitted);
    EndBatchOfferSubmission(text);
    if (Rows() == 0) ResetOfferColumnArrows();
    return;
  }
  SubmitCurrent();
}

// The summary is a modeless dialog, so it closes through DestroyWindow rather than EndDialog. Its
// WM_DESTROY posts kOfferLoadSummaryClosed to the batch window, which is what enables the controls
// again after a successful load.
intptr_t SummaryProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG: return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == kOfferSummaryOk || LOWORD(wParam) == IDCANCEL) PostMessage(dialog, WM_CLOSE, 0, 0);
      return 1;
    case WM_CLOSE:
      DestroyWindow(dialog);
      return 1;
    case WM_DESTROY:
      if (g.summary == dialog) g.summary = 0;
      if (g.window) PostMessage(g.window, kOfferLoadSummaryClosed, 0, 0);
      return 0;
    default: return 0;
  }
}

const DialogTemplate OFFERFILEDLG{
    "OFFERFILEDLG", "OFFER - LOAD FILE ERRORS", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, DlgRect{0, 0, 300, 170},
    DialogFont{},
    {dlg::LText("Erroneous offer records", -1, {6, 4, 120, 8}),
     dlg::ListBox(kOfferSummaryList, {6, 14, 288, 110}, WS_VSCROLL | WS_HSCROLL),
     dlg::LText("Total Recs", -1, {6, 132, 40, 8}), dlg::EditText(kOfferSummaryTotal, {48, 130, 30, 12}, ES_READONLY),
     dlg::LText("Errors", -1, {86, 132, 30, 8}), dlg::EditText(kOfferSummaryErrors, {118, 130, 30, 12}, ES_READONLY),
     dlg::LText("Warnings", -1, {156, 132, 34, 8}), dlg::EditText(kOfferSummaryWarnings, {192, 130, 30, 12}, ES_READONLY),
     dlg::DefPushButton("&OK", kOfferSummaryOk, {240, 150, 50, 14})}};

void ShowBookFullError() {
  char box[96];
  std::snprintf(box, sizeof box, "Maximum Buffer Capacity = %d\nOffer File Not Loaded", kBatchOfferSlots);
  MessageBox(g.window, box, "! Error !", MB_OK | MB_ICONSTOP);
  SetFocus(g.window);
}

// Adds the offers of a chosen file to the book and shows a summary of the bad records. Each early
// exit enables the controls again through enableAll, but once the summary is open they stay
// disabled until it closes.
void LoadOffersFile() {
  EnableBatchEntryControls(false);
  EnableWindow(BatchItem(kBatchSave), false);
  EnableToolbarButton(kBatchButton, false);
  const auto enableAll = [] {
    EnableBatchEntryControls(true);
    EnableWindow(BatchItem(kBatchSave), true);
    EnableToolbarButton(kBatchButton, true);
  };
  // The dialog runs its own message loop, so the batch window can still receive a close or toggle
  // message; the flag makes ToggleBatch refuse it.
  g.fileDialog = true;
  const std::optional<std::string> path = ChooseLoadFile(g.window, kOfferFileFilter);
  g.fileDialog = false;
  if (!path) return enableAll();
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    MessageBox(g.window, "Failure finding specified file", "Batch Uplaod", MB_OK);
    return enableAll();
  }
  std::stringstream text;
  text << in.rdbuf();
  const OfferLoadSummary sum = LoadOfferLines(AuctionTables(), Book(), ReadOfferFileLines(text.str()), Services());
  if (!sum.loaded) {
    ShowBookFullError();
    return enableAll();
  }
  int loaded = 0;
  // State 2 marks the offers that this load has just added. Turning them into 1 makes them
  // ordinary offers and counts them, so with 4 offers already present and 6 loaded the status says
  // 6. It has to happen before RelistBatch, which lists only state 1.
  for (BatchOfferRecord& r : Book().slots)
    if (r.state == 2) {
      r.state = 1;
      ++loaded;
    }
  RelistBatch();
  for (int i = 0; i < Rows(); ++i) BatchList().Select(i, false);
  SelectAllText(false);
  char status[64];
  std::snprintf(status, sizeof status, "%d Offer(s) loaded from file", loaded);
  BatchStatus(status);
  g.summary = CreateDialog(OFFERFILEDLG, g.mainWindow, SummaryProc);
  if (!g.summary) return enableAll();
  const ListBox lines(GetDlgItem(g.summary, kOfferSummaryList));
  for (const std::string& line : sum.lines) lines.AddString(line);
  SetDlgItemText(g.summary, kOfferSummaryTotal, std::to_string(sum.total));
  SetDlgItemText(g.summary, kOfferSummaryErrors, std::to_string(sum.errors));
  SetDlgItemText(g.summary, kOfferSummaryWarnings, std::to_string(sum.warnings));
  ShowWindow(g.summary, SW_SHOW);
  BringWindowToTop(g.summary);
  SetFocus(g.summary);
}

// Writes one line per row in the order shown, so an earlier sort carries over into the file. The
// scrip code is not kept in the offer and is looked up by id; offers whose id is not found are
// left out.
void SaveOffersFile() {
  const int rows = Rows();
  if (rows == 0) return Beeped("No Offers present !!");
  EnableBatchEntryControls(false);
  g.fileDialog = true;
  const std::optional<std::string> path = ChooseSaveFileByFilter(g.window, kOfferFileFilter);
  g.fileDialog = false;
  if (path) {
    std::ofstream out(*path, std::ios::trunc | std::ios::binary);
    if (!out) {
      MessageBox(g.window, "Can not open save file", "ERR", MB_OK | MB_ICONSTOP);
    } else {
      int skipped = 0;
      for (int row = 0; row < rows; ++row) {
        const BatchOfferRecord& r = Book().slots[size_t(row)];
        const int32_t index = FindAuctionScripById(AuctionTables(), r.scripId);
        if (index < 0) {
          ++skipped;
          continue;
        }
        out << OfferFileLine(AuctionTables().scrips[size_t(index)].scripCode, r) << "\n";
      }
      char status[320];
      // Counts only what was written: 10 rows with 2 unknown scrips give 8. A very long path is
      // cut to fit the buffer.
      std::snprintf(status, sizeof status, "%d offers saved in file %s", rows - skipped, path->c_str());
      BatchStatus(status);
    }
  }
  EnableBatchEntryControls(true);
  SetFocus(g.window);
}

// The message box under the list: one offer's answer, shown on a right click.
void ShowOfferMessage(const std::string& text) {
  SetDlgItemText(g.window, kBatchMessageBox, text);
  ShowWindow(BatchItem(kBatchMessageBox), text.empty() ? SW_HIDE : SW_SHOW);
}

// Runs on each LVN_ITEMCHANGED, including those caused by the code's own Select calls. A single
// selected offer is copied into the entry fields for changing; with none or several the fields are
// emptied, so they cannot show an offer that is not the one selected.
void Selection() {
  ShowOfferMessage("");
  const int selected = BatchList().SelectedCount();
  SelectAllText(selected > 0 && selected == Rows());
  if (selected != 1) {
    for (int id : {kBatchScripId, kBatchQty, kBatchRate, kBatchClient}) SetDlgItemText(g.window, id, "");
    return;
  }
  const BatchOfferRecord& r = Book().slots[size_t(BatchList().NextItem(-1, LVNI_SELECTED))];
  char rate[32];
  std::snprintf(rate, sizeof rate, "%ld.%02ld", long(r.rate / 100), long(r.rate % 100));
  SetDlgItemText(g.window, kBatchScripId, std::string(TrimRightBlanks(r.scripId)));
  SetDlgItemText(g.window, kBatchQty, std::to_string(r.quantity));
  SetDlgItemText(g.window, kBatchRate, rate);
  SetDlgItemText(g.window, kBatchClient, r.clientId);
  BatchStatus("");
}

// Sorts the book rather than the list, then repaints, since the rows draw from the slots. The
// direction flips after each sort whichever column was clicked, and the first sort is descending.
void SortBatch(int column) {
  const int rows = Rows();
  if (rows == 0 || column < 0 || column > 3) return;
  auto& slots = Book().slots;
  ShowColumnArrow(BatchItem(kBatchOfferList), column, g.descending ? kDownColumnArrow : kUpColumnArrow);
  const bool ascending = !g.descending;
  // Only the first rows slots are sorted, which keeps the unused slots behind the offers.
  std::stable_sort(slots.begin(), slots.begin() + rows, [&](const BatchOfferRecord& x, const BatchOfferRecord& y) {
    long long a = 0, b = 0;
    int c = 0;
    if (column == 0) c = std::strcoll(x.scripId.c_str(), y.scripId.c_str());
    else if (column == 3) c = std::strcoll(x.clientId.c_str(), y.clientId.c_str());
    else {
      a = column == 1 ? x.quantity : x.rate;
      b = column == 1 ? y.quantity : y.rate;
      c = a < b ? -1 : a > b ? 1 : 0;
    }
    // Equal quantities, rates or clients are ordered by scrip id, in the same direction as the
    // main key. Offers that are still equal keep their order because the sort is stable.
    if (c == 0 && column != 0) c = std::strcoll(x.scripId.c_str(), y.scripId.c_str());
    return ascending ? c < 0 : c > 0;
  });
  g.descending = !g.descending;
  InvalidateRect(BatchItem(kBatchOfferList), nullptr, true);
}

// Hides the window rather than destroying it, so the offers survive a close. The toolbar button's
// checked state follows the window's visibility.
void ToggleBatch() {
  if (!IsWindowVisible(g.window)) {
    ShowWindow(g.window, SW_SHOW);
    CheckToolbarButton(kBatchButton, true);
    BringWindowToTop(g.window);
    BatchStatus("");
    SetFocus(BatchItem(kBatchLoad));
  } else if (g.fileDialog) {
    MessageBox(g.window, "Load/Save File window open.Cannot close window.", "Error", MB_OK | MB_ICONSTOP);
  } else {
    ShowWindow(g.window, SW_HIDE);
    CheckToolbarButton(kBatchButton, false);
  }
  EnableToolbarButton(kBatchButton, true);
}

LResult BatchNotify(LParam lParam) {
  const auto* header = reinterpret_cast<const NmHdr*>(lParam);
  if (static_cast<int>(header->idFrom) != kBatchOfferList) return 0;
  switch (header->code) {
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
      if (!WantsItemText(info->item)) return 0;
      const auto row = static_cast<size_t>(info->item.iItem);
      // The bounds test covers a row asked for while the book has fewer slots, for instance after
      // it is freed.
      SetCallbackText(info->item, row < Book().slots.size() ? BatchCell(Book().slots[row], info->item.iSubItem) : std::string());
      return 0;
    }
    case LVN_ITEMCHANGED: Selection(); return 0;
    case LVN_COLUMNCLICK: SortBatch(reinterpret_cast<const NmListView*>(lParam)->iSubItem); return 0;
    case NM_RCLICK: {
      const int selected = BatchList().SelectedCount();
      if (Rows() == 0) Beeped("No Offers present !!");
      else if (selected == 0) Beeped("Error : No Offer selected!!");
      else if (selected > 1) Beeped("Error : Message for only one offer can be shown!!");
      else {
        const std::string& message = Book().slots[size_t(BatchList().NextItem(-1, LVNI_SELECTED))].message;
        // ShowOfferMessage hides its box on an empty text, so a blank is passed to show that the
        // offer has no message yet.
        ShowOfferMessage(message.empty() ? " " : message);
      }
      return 0;
    }
    default: return 0;
  }
}

intptr_t BatchProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // Colour messages have to return the brush itself as the procedure's result, so they are
  // answered before the switch.
  if (const intptr_t brush = AuctionDialogColour(message, wParam, g.brush, kAuctionBackground)) return brush;
  switch (message) {
    case WM_INITDIALOG: {
      // Stored first because BatchItem, BatchStatus and the other helpers work through g.window,
      // and CreateDialog has not returned yet.
      g.window = dialog;
      RestoreWindowPosition("AUCBATCHENTRY", dialog);
      // Matches the 11 characters ChangeSelectedOffer takes from this field, so nothing the user
      // types there is cut off unseen.
      SendDlgItemMessage(dialog, kBatchClient, EM_LIMITTEXT, 11, 0);
      const ListView list(GetDlgItem(dialog, kBatchOfferList));
      list.SetExtendedStyle(0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
      const char* headers[] = {"ScripId", "Qty", "Rate", "Client"};
      for (int i = 0; i < 4; ++i) list.InsertColumn(i, headers[i], 90, i == 1 || i == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT);
      g.arrows = PrepareOfferList(list.Handle());
      g.brush = CreateSolidBrush(kAuctionBackground);
      InstallNoSpaceEditFilter(GetDlgItem(dialog, kBatchRate));
      return 1;
    }
    case kPrepareAuctionMessage:
      if (!AllocBatchOfferBook(Book())) {
        MessageBox(dialog, "Unable to allocate memory \nfor batch upload of offers", "ERR", MB_OK);
        return 1;
      }
      BatchList().DeleteAllItems();
      EnableBatchEntryControls(true);
      AuctionTables().flags.AuctionWindowsInitialised = true;
      return 1;
    case ipc::AM_SHOW_HIDE: ToggleBatch(); return 1;
    case WM_CLOSE: ToggleBatch(); return 1;
    case kOfferLoadSummaryClosed:
      EnableBatchEntryControls(true);
      EnableWindow(BatchItem(kBatchSave), true);
      EnableToolbarButton(kBatchButton, true);
      SetFocus(BatchItem(kBatchOfferList));
      return 1;
    case kBatchOfferResult: SubmitResult(wParam); return 1;
    // A dialog procedure's return value only says that the message was handled; the notification's
    // own result has to go through DWLP_MSGRESULT.
    case WM_NOTIFY: SetWindowLongPtr(dialog, DWLP_MSGRESULT, BatchNotify(lParam)); return 1;
    case WM_SIZE: ResizeControl(dialog, kBatchOfferList, LOWORD(uintptr_t(lParam)) - 15, 145); return 0;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(BatchItem(kBatchLoad));
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_SETFOCUS && (LOWORD(wParam) == kBatchStatus || LOWORD(wParam) == kBatchFastEntry)) {
        BatchStatus("");
        return 1;
      }
      switch (LOWORD(wParam)) {
        // Enter arrives as IDOK from any field, so it adds an offer only when the fast entry box
        // has the focus.
        case IDOK:
          if (GetFocus() == BatchItem(kBatchFastEntry)) FastEntry();
          return 1;
        case kBatchSelectAll: SelectAll(); return 1;
        case kBatchDelete: Delete(); return 1;
        case kBatchChange: ChangeSelectedOffer(); return 1;
        case kBatchSubmit: Submit(); return 1;
        case kBatchLoad: LoadOffersFile(); return 1;
        case kBatchSave: SaveOffersFile(); return 1;
        case IDCANCEL:
          // Focus is handed on while the window is still visible, before ToggleBatch hides it.
          // With a file dialog open the window stays, so focus is left alone.
          if (IsWindowVisible(dialog) && !g.fileDialog) FocusWindowBelow(dialog);
          ToggleBatch();
          return 1;
        default: return 1;
      }
    case WM_DESTROY:
      FreeBatchOfferBook(Book());
      SaveWindowPosition("AUCBATCHENTRY", dialog);
      DestroyColumnArrows(g.arrows);
      if (g.brush) DeleteObject(g.brush);
      g.brush = 0;
      // Clearing the handle turns later calls to the status, control and reset functions into
      // no-ops and lets the window be created again.
      g.window = 0;
      return 0;
    default: return 0;
  }
}

// The scrip id field is read-only, so a change can alter quantity, rate and client but not the
// scrip. The disabled buttons are those EnableBatchEntryControls handles, and they come alive once
// the book has been allocated.
const DialogTemplate AUCBATCHENTRY{
    "AUCBATCHENTRY", "Auction Batch Offer Entry", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 380, 250}, DialogFont{},
    {dlg::LText("Scrip ID    Qty    Rate    S/Client", -1, {6, 4, 200, 8}),
     dlg::EditText(kBatchFastEntry, {6, 14, 368, 12}, ES_UPPERCASE),
     dlg::ListView(kBatchOfferList, {6, 30, 368, 140}, LVS_SHOWSELALWAYS),
     dlg::Hidden(dlg::LText("", kBatchMessageBox, {6, 171, 368, 9}, WS_BORDER)),
     dlg::LText("ScripId", -1, {6, 182, 30, 8}), dlg::EditText(kBatchScripId, {38, 180, 60, 12}, ES_READONLY),
     dlg::LText("Quantity", -1, {104, 182, 32, 8}), dlg::EditText(kBatchQty, {138, 180, 50, 12}),
     dlg::LText("Rate", -1, {194, 182, 20, 8}), dlg::EditText(kBatchRate, {216, 180, 50, 12}),
     dlg::LText("Short/Client ID", -1, {272, 182, 52, 8}), dlg::EditText(kBatchClient, {326, 180, 48, 12}, ES_UPPERCASE),
     dlg::Disabled(dlg::PushButton("Select &All", kBatchSelectAll, {6, 200, 56, 14})),
     dlg::Disabled(dlg::PushButton("&Delete", kBatchDelete, {66, 200, 50, 14})),
     dlg::Disabled(dlg::PushButton("Su&bmit", kBatchSubmit, {120, 200, 50, 14})),
     dlg::Disabled(dlg::PushButton("&Load", kBatchLoad, {174, 200, 50, 14})),
     dlg::PushButton("&Save", kBatchSave, {228, 200, 50, 14}),
     dlg::Disabled(dlg::PushButton("&Change", kBatchChange, {282, 200, 50, 14})),
     dlg::LText("Reply :", -1, {6, 224, 26, 8}), dlg::EditText(kBatchStatus, {34, 222, 340, 12}, ES_READONLY)}};

}  // namespace

// Returns the existing window if there is one, so repeated calls do not create a second. The
// result of CreateDialog is not needed, because BatchProc stores the handle in g.window during
// WM_INITDIALOG.
Hwnd CreateAuctionBatchEntryWindow(Hwnd mainWindow) {
  if (g.window && IsWindow(g.window)) return g.window;
  g.mainWindow = mainWindow;
  CreateDialog(AUCBATCHENTRY, mainWindow, BatchProc);
  AuctionShared().batchEntry = g.window;
  return g.window;
}

// Empties the list and fields, hides the window and drops any submission in progress. With
// submitting cleared, an answer that arrives late is ignored instead of removing a row.
void ResetAuctionBatchEntry() {
  if (!g.window) return;
  for (int id : {kBatchFastEntry, kBatchScripId, kBatchQty, kBatchRate, kBatchClient, kBatchStatus})
    SetDlgItemText(g.window, id, "");
  BatchList().DeleteAllItems();
  AuctionShared().batchSubmitAbort = false;
  g.submitting = false;
  if (IsWindowVisible(g.window)) {
    ShowWindow(g.window, SW_HIDE);
    CheckToolbarButton(kBatchButton, false);
    EnableToolbarButton(kBatchButton, true);
  }
}

// Stores the reply text on the offer now being submitted, cut to 39 characters. It has to be
// called before that offer's result is handled, since SubmitResult then moves submitIndex on. The
// range test ignores calls made when no offer is current.
void SetCurrentOfferMessage(const std::string& text) {
  BatchOfferBook& book = Book();
  if (g.submitIndex >= 0 && static_cast<size_t>(g.submitIndex) < book.slots.size())
    book.slots[size_t(g.submitIndex)].message = text.substr(0, 39);
}

void SetBatchOfferStatus(const std::string& text) { BatchStatus(text); }

// Leaves the Save button alone, so LoadOffersFile switches that one itself. Enabling also moves
// the focus to Load, so a caller that wants it elsewhere has to set it afterwards.
void EnableBatchEntryControls(bool enable) {
  if (!g.window) return;
  for (int id : {kBatchSelectAll, kBatchDelete, kBatchSubmit, kBatchLoad, kBatchChange}) EnableWindow(BatchItem(id), enable);
  if (enable) SetFocus(BatchItem(kBatchLoad));
}

bool BatchOfferSubmitting() { return g.submitting; }

void ResetOfferColumnArrows() {
  if (g.window) ShowColumnArrow(BatchItem(kBatchOfferList), -1, kNoColumnArrow);
}

// Closes a run whether it finished or failed. The status is written after the controls are enabled
// and the focus moved, so that it is the last text left in the box.
void EndBatchOfferSubmission(const std::string& status) {
  g.submitting = false;
  EnableBatchEntryControls(true);
  SetFocus(BatchItem(kBatchOfferList));
  BatchStatus(status);
  SelectAllText(false);
  AuctionShared().batchSubmitAbort = false;
}

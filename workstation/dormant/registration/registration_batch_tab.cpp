// The "Batch Upload" tab of CLIENTREG: a ".CTP" file into 500 slots, the
// listed records corrected, removed, saved, and the selected ones submitted
// one after another as additions; an accepted one joins the downloaded list.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/dormant/registration/user_registration_window.h"
#include "workstation/limits/admin/load_file_errors_box.h"

using namespace platform;
using protocol::FixedText;

namespace {

// Control ids of the load-errors dialog. The template places the controls under these ids and
// LoadFile passes the same ids to the errors box, so both must change together.
constexpr int kErrorsList = 440, kErrorsTotal = 441, kErrorsCount = 442, kErrorsOk = 443, kErrorsWarnings = 444;
constexpr int kErrorsWarningsLabel = 445;

// Each item's data is its slot number in the batch. Row numbers shift when rows are deleted, slots
// do not, so records are reached through the data and not through the row.
ListBox BatchList() { return ListBox(UserRegistrationItem(kRegBatchList)); }
// Here the item data is an index into the registration store, not a batch slot.
ListBox DownloadedList() { return ListBox(UserRegistrationItem(kRegList)); }
RegistrationServices& BatchTabServices() { return UserRegistration().services; }

// Load File, Save, Select All, Remove, Change, Submit and the tab control together.
void EnableBatchButtons(bool on) {
  // The tabs are included so that the user cannot leave this one while a load, a save or a
  // submission is under way.
  for (int id : {kRegLoadFile, kRegSaveBatch, kRegSelectAll, kRegRemove, kRegBatchChange, kRegSubmit, kRegTabs})
    EnableWindow(UserRegistrationItem(id), on);
}

// Returns null for a slot outside the batch. A negative value turned into size_t is out of range
// too, so callers need only test the pointer.
BatchRegistrationRecord* SlotAt(size_t slot) {
  auto& b = UserRegistration().batch;
  return slot < b.size() ? &b[slot] : nullptr;
}

// Finds the row that shows a slot now, by searching the item data, because earlier deletions may
// have moved it. Returns -1 when the slot is not listed.
int ItemOfSlot(int slot) {
  const ListBox list = BatchList();
  for (int i = 0, n = list.Count(); i < n; ++i)
    if (int(list.ItemData(i)) == slot) return i;
  return -1;
}

// A slot's state is 0 when free, 2 when read from a file but not yet listed, and 1 once listed.
// The search starts at the given slot and does not wrap round; -1 means none is free from there
// on.
int FirstFreeSlot(int from) {
  const auto& b = UserRegistration().batch;
  for (size_t i = size_t(std::max(from, 0)); i < b.size(); ++i)
    if (b[i].state == 0) return int(i);
  return -1;
}

// The list's count and selection as the commands check them first.
std::optional<std::vector<int>> CheckedSelection(std::string_view noRoom) {
  return CheckedListSelection(UserRegistrationItem(kRegBatchList), UserRegistrationWindow(), noRoom, SetRegistrationStatus);
}

// The flag and the button's text have to change together, or the next click would do the opposite
// of what the button says. The list's own selection is left alone.
void ClearSelectAllState() {
  UserRegistrationState& s = UserRegistration();
  if (!s.batchSelectAll) return;
  SetSelectAllText(false);
  s.batchSelectAll = false;
}

void SelectAllBatch() {
  ClearRegistrationForm();
  ToggleListSelection(UserRegistrationItem(kRegBatchList), UserRegistration().batchSelectAll, SetRegistrationStatus, SetSelectAllText);
}

// ---- Load File --------------------------------------------------------------
void LoadFailed() {
  // Undoes what LoadFile set up before the file was chosen: the errors box, the disabled buttons
  // and the toolbar state. A cancelled file dialog ends here as well.
  CloseLoadFileErrorsBox();
  UserRegistration().loadErrors = 0;
  EnableBatchButtons(true);
  BatchTabServices().toolbarButton(true, true);
  if (UserRegistrationWindow()) SetFocus(UserRegistrationWindow());
}

// Loads in two steps: the reader puts good lines into slots with state 2, then this method lists
// those slots and sets them to 1. The errors box is created first because the reader reports into
// it. After a successful load the buttons stay disabled until that box closes, and its callback
// enables them again.
void LoadFile(Hwnd dialog) {
  UserRegistrationState& s = UserRegistration();
  SetRegistrationStatus("");
  // The callback runs later, when the box is closed. By then the dialog may be hidden or gone, so
  // it is tested before it gets the focus.
  s.loadErrors = CreateLoadFileErrorsBox(s.mainWindow ? s.mainWindow : dialog, [dialog] {
    UserRegistration().loadErrors = 0;
    EnableBatchButtons(true);
    UserRegistration().services.toolbarButton(IsWindowVisible(dialog), true);
    if (IsWindow(dialog) && IsWindowVisible(dialog)) SetFocus(dialog);
  }, LoadFileErrorsForm{&REG_LOADFILEDLG, kErrorsList, kErrorsTotal, kErrorsCount, kErrorsWarnings, 0, kErrorsOk});
  EnableBatchButtons(false);
  BatchTabServices().toolbarButton(true, false);
  s.fileDialogOpen = true;
  const std::string path = BatchTabServices().chooseBatchFile(dialog);
  s.fileDialogOpen = false;
  if (path.empty() || !LoadRegistrationBatchFile(path)) return LoadFailed();
  int loaded = 0;
  const ListBox list = BatchList();
  for (size_t i = 0; i < s.batch.size(); ++i) {
    // Only records of this load are listed; those in state 1 already have a row and would
    // otherwise appear twice.
    if (s.batch[i].state != 2) continue;
    list.AddData(uintptr_t(i));
    s.batch[i].state = 1;
    ++loaded;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%d Record(s) loaded from file", loaded);
  SetRegistrationStatus(text);
  SetFocus(list.Handle());
  SendMessage(list.Handle(), LB_SETCARETINDEX, 0, 0);
  BatchListSelectionChanged();
  // New rows come in unselected, so a list that was fully selected no longer is. If nothing was
  // loaded and rows are present, the state just worked out from the selection stands.
  if (loaded > 0 || list.Count() == 0) {
    SetSelectAllText(false);
    s.batchSelectAll = false;
  }
  // Comes last because the list took the focus above, and the user should see the errors first.
  if (s.loadErrors) SetFocus(s.loadErrors);
}

// ---- Save -------------------------------------------------------------------
void SaveBatch(Hwnd dialog) {
  UserRegistrationState& s = UserRegistration();
  SetRegistrationStatus("");
  const ListBox list = BatchList();
  const int n = list.Count();
  if (n < 0) return SetRegistrationStatus("Unable to read from list box.Cannot Save!!");
  if (n == 0) return SetRegistrationStatus("No Records present!!");
  EnableBatchButtons(false);
  BatchTabServices().toolbarButton(true, false);
  // The list is disabled along with the buttons, so that the rows counted in n stay as they are
  // while the file dialog is open.
  EnableWindow(list.Handle(), false);
  s.fileDialogOpen = true;
  const std::string path = BatchTabServices().chooseBatchSaveFile(dialog);
  s.fileDialogOpen = false;
  bool saved = false;
  if (!path.empty()) {
    std::vector<const BatchRegistrationRecord*> records;
    // Records are written in the order of the list, not of the slots. The pointers lead into the
    // batch, which is not resized while they are in use.
    for (int i = 0; i < n; ++i)
      if (const BatchRegistrationRecord* r = SlotAt(list.ItemData(i))) records.push_back(r);
    saved = WriteRegistrationBatchFile(path, records) == RegistrationFileWrite::kWritten;
    if (saved) {
      char text[600];
      // A path too long for the buffer is cut in this message only; the file is written under its
      // full name.
      std::snprintf(text, sizeof text, "Available Records saved in file : %s", path.c_str());
      SetRegistrationStatus(text);
    } else {
      MessageBox(s.mainWindow, "Failure finding specified file", "User Registration", MB_OK);
    }
  }
  // Reached after a save, a failed write and a cancelled dialog alike, so the controls come back
  // in each case. The form is cleared only when the file was written.
  EnableBatchButtons(true);
  BatchTabServices().toolbarButton(true, true);
  EnableWindow(list.Handle(), true);
  SetFocus(dialog);
  if (saved) {
    ClearRegistrationForm();
    ClearSelectAllState();
  }
}

// ---- Remove and change ------------------------------------------------------
void Remove(Hwnd dialog) {
  UserRegistrationState& s = UserRegistration();
  const std::optional<std::vector<int>> items = CheckedSelection("User Deletion (Batch Upload) : Memory Allocation Failed");
  if (!items) return;
  // A single record is removed without a question. For several, No is the default button, so Enter
  // alone deletes nothing.
  if (items->size() > 1 &&
      MessageBox(dialog, "Confirm ?", "Delete Multiple Records", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    SetRegistrationStatus("");
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%d Records selected ", int(items->size()));
  SetRegistrationStatus(text);
  const ListBox list = BatchList();
  // Goes from the last row to the first: with rows 1 and 3 selected, deleting row 1 first would
  // turn row 3 into row 2. The slot is read from the item data before its row is deleted, and
  // resetting the record returns the slot to state 0 for a later load.
  for (auto it = items->rbegin(); it != items->rend(); ++it) {
    if (BatchRegistrationRecord* r = SlotAt(list.ItemData(*it))) *r = BatchRegistrationRecord{};
    list.DeleteString(*it);
  }
  ClearRegistrationForm();
  std::snprintf(text, sizeof text, "%d Record(s) deleted", int(items->size()));
  SetRegistrationStatus(text);
  if (s.batchSelectAll) ClearSelectAllState();
}

// Takes the form's values into the one selected record. The form is checked first, then compared
// with the record, so the record is written only when something differs.
void ChangeBatchRecord() {
  const std::vector<int> items = BatchList().SelectedItems();
  if (items.empty()) {
    RegistrationBeep();
    SetRegistrationStatus("No Record Selected");
    return;
  }
  if (items.size() > 1) {
    RegistrationBeep();
    SetRegistrationStatus("Multiple Records Cannot Be Changed");
    ClearRegistrationForm();
    return;
  }
  BatchRegistrationRecord* r = SlotAt(BatchList().ItemData(items[0]));
  if (!r) return;
  const std::optional<RegistrationFormValues> values = ValidateRegistrationForm(RegistrationFormMode::kChangeBatch);
  if (!values) return;
  // Works on a copy, so the listed record stays untouched if the comparison finds no change. The
  // two dates are read straight from their fields in the dialog.
  protocol::UserRegistrationBody body = values->body;
  protocol::SetFixedText(body.activationDate, GetDlgItemText(UserRegistrationWindow(), kRegActivationDate));
  protocol::SetFixedText(body.deactivationDate, GetDlgItemText(UserRegistrationWindow(), kRegDeactivationDate));
  if (SameRegistrationAttributes(body, r->body) && values->parts == r->parts) {
    RegistrationBeep();
    SetRegistrationStatus("No Attributes updated.");
    return;
  }
  // The record changes in place. Its slot stays the same, so the list's item data still leads to
  // it.
  r->body = body;
  r->parts = values->parts;
  SetRegistrationStatus("Record successfully updated");
  SendMessage(UserRegistrationItem(kRegBatchList), LB_SETCARETINDEX, WParam(items[0]), 0);
  BatchList().SetSel(items[0], true);
  InvalidateRect(UserRegistrationItem(kRegBatchList), nullptr, true);
  ClearRegistrationForm();
}

// ---- Submit -----------------------------------------------------------------
// Sends the first selected record; false (after its box) when it was not sent.
bool SendFirstSelectedBatch(Hwnd dialog) {
  // The list's selection serves as the queue: the first selected row is next. The row's slot
  // travels with the request and returns in the reply's tag, which is how the answer finds its
  // record.
  UserRegistrationState& s = UserRegistration();
  const std::vector<int> items = BatchList().SelectedItems();
  if (items.empty()) return false;
  const int slot = int(BatchList().ItemData(items[0]));
  SendMessage(UserRegistrationItem(kRegBatchList), LB_SETCARETINDEX, WParam(items[0]), 0);
  const BatchRegistrationRecord* r = SlotAt(size_t(slot));
  if (!r || SendRegistrationRequest(protocol::code::kUserRegistration, r->body, uint16_t(slot), dialog) == -1) {
    MessageBox(dialog, "Error Sending Add Request", "Error!", MB_OK);
    // With no slot in flight, a reply that still arrives is ignored.
    s.batchInFlight = -1;
    return false;
  }
  s.batchInFlight = slot;
  return true;
}

// Sends only the first record; each reply then leads through TakeBatchStep to the next. The total
// is fixed here because accepted rows leave the list during the run.
void SubmitBatch(Hwnd dialog) {
  UserRegistrationState& s = UserRegistration();
  const std::optional<std::vector<int>> items = CheckedSelection("User Reg (Batch Upload) : Memory Allocation Failure");
  if (!items) return;
  s.batchTotal = long(items->size());
  s.batchAccepted = 0;
  SetRegistrationStatus(" Please Wait...");
  // The buttons are disabled only after the first request is out, so a failed send leaves them
  // usable.
  if (!SendFirstSelectedBatch(dialog)) return;
  EnableBatchButtons(false);
  // Resets the button's text and the flag, not the rows: their selection still holds the records
  // to be sent.
  ClearSelectAllState();
  ClearRegistrationForm();
}

// The accepted record leaves the batch for the registration store and list 1733.
void MoveSubmittedBatchRecord(int slot, const protocol::UserRegistrationReply& reply) {
  UserRegistrationState& s = UserRegistration();
  const int item = ItemOfSlot(slot);
  // If the row cannot be deleted, the record stays in its slot, so the list and the batch still
  // agree.
  if (item < 0 || !BatchList().DeleteString(item)) {
    RegistrationBeep();
    SetRegistrationStatus("Delete from list box failed");
    return;
  }
  BatchRegistrationRecord* r = SlotAt(size_t(slot));
  if (!r) return;
  // A copy is needed because r points into the batch and the slot is reset on the next line,
  // before the record is filled into the store.
  const BatchRegistrationRecord record = *r;
  *r = BatchRegistrationRecord{};
  const int stored = TakeRegistrationSlot(s.store);
  if (stored < 0) {
    MessageBox(UserRegistrationWindow(), "KDP/GAQ User Registration Data : Memory Expansion Failure", "Error", MB_OK | MB_ICONSTOP);
    return;
  }
  FillRegistration(s.store.records[size_t(stored)], record.body, reply.stamp, FixedText(reply.text), &record.parts);
  DownloadedList().AddData(uintptr_t(stored));
  // The new row in the downloaded list is not selected, so "all selected" no longer holds for that
  // list.
  s.selectAll = false;
}

void EndOfSubmission(Hwnd dialog) {
  UserRegistrationState& s = UserRegistration();
  char text[80];
  // "Submitted" counts accepted records only: with five selected and one refused the line reads
  // "Selected : 5  Submitted : 4".
  std::snprintf(text, sizeof text, "Selected : %ld  Submitted : %d", s.batchTotal, s.batchAccepted);
  SetRegistrationStatus(text);
  EnableBatchButtons(true);
  SetFocus(dialog);
}

}  // namespace

// Layout of the errors window that LoadFile opens. The warnings label and field are hidden, and
// the reader passes 0 warnings to the totals.
const platform::DialogTemplate REG_LOADFILEDLG{
    "LOADFILEDLG",
    "User Registration - Load File Errors",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 300, 170},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::LText("Erroneous Records List :", -1, {6, 4, 120, 8}),
        dlg::ListBox(kErrorsList, {6, 14, 288, 110}, WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::LText("Total Records:", -1, {6, 130, 50, 8}),
        dlg::EditText(kErrorsTotal, {58, 128, 40, 12}, ES_READONLY),
        dlg::LText("Errors:", -1, {104, 130, 28, 8}),
        dlg::EditText(kErrorsCount, {134, 128, 40, 12}, ES_READONLY),
        dlg::Hidden(dlg::LText("Warnings:", kErrorsWarningsLabel, {182, 130, 34, 8})),
        dlg::Hidden(dlg::EditText(kErrorsWarnings, {218, 128, 40, 12}, ES_READONLY)),
        dlg::DefPushButton("&OK", kErrorsOk, {122, 150, 56, 14}),
    }};

// Gives the batch its full number of slots, all free, and drops records held before. It has to run
// before a load: with an empty batch no slot is free, and the load would stop with the capacity
// message.
bool AllocRegistrationBatch() {
  UserRegistrationState& s = UserRegistration();
  try {
    s.batch.assign(kRegistrationBatchSlots, BatchRegistrationRecord{});
  } catch (const std::bad_alloc&) {
    MessageBox(UserRegistrationWindow(), "Client Registration Loading from file : Memory Allocation Failure", "Error",
               MB_OK | MB_ICONSTOP);
    return false;
  }
  return true;
}

// Reads the file line by line into free slots and reports bad lines to the errors box. Good
// records get state 2 and are not listed here; the caller does that after a true result. A false
// result leaves no record of this file in the batch.
bool LoadRegistrationBatchFile(const std::string& path) {
  UserRegistrationState& s = UserRegistration();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    MessageBox(s.mainWindow, "Failure finding specified file", "Client Registration", MB_OK);
    return false;
  }
  const std::string tradingDate = BatchTabServices().tradingDate();
  int lines = 0, errors = 0, slot = 0;
  for (std::string line; std::getline(in, line);) {
    // The search resumes at the slot last used. A good line has taken it, so the search moves on;
    // a bad or empty line has given it back, so it is used again.
    slot = FirstFreeSlot(slot);
    if (slot < 0) {
      char text[80];
      std::snprintf(text, sizeof text, "Maximum Buffer Capacity = %d\nFile Not Loaded", kRegistrationBatchSlots);
      MessageBox(UserRegistrationWindow(), text, "! Error !", MB_OK | MB_ICONSTOP);
      // A file is loaded whole or not at all. With 490 of 500 slots listed, the eleventh good line
      // finds no room, and the ten in state 2 are dropped while the 490 in state 1 stay.
      for (BatchRegistrationRecord& r : s.batch)
        if (r.state == 2) r = BatchRegistrationRecord{};
      return false;
    }
    BatchRegistrationRecord& r = s.batch[size_t(slot)];
    const BatchLineResult result = ParseRegistrationBatchLine(line, tradingDate, r);
    if (result.outcome == BatchLineOutcome::kEmpty) {
      // The parser works directly on the slot, so whatever it wrote is cleared before the slot is
      // used for the next line.
      r = BatchRegistrationRecord{};
      continue;
    }
    // Empty lines are not counted, so the number before an error can be lower than the line's
    // place in the file: after one blank line, the third line is reported as 2.
    ++lines;
    if (result.outcome == BatchLineOutcome::kGood) {
      r.state = 2;
    } else {
      ++errors;
      r = BatchRegistrationRecord{};
      AddLoadFileError(std::to_string(lines) + " : " + std::string(RegistrationBatchErrorText(result.error)));
    }
    SetLoadFileTotals(lines, errors, 0);
  }
  if (UserRegistrationWindow()) SetFocus(UserRegistrationWindow());
  if (s.loadErrors) {
    ShowWindow(s.loadErrors, SW_SHOW);
    BringWindowToTop(s.loadErrors);
  }
  return true;
}

// Keeps the select-all state and the form in step with the list. An empty list does not count as
// fully selected. The form shows the record at the caret only if that row is selected; otherwise
// it is cleared.
void BatchListSelectionChanged() {
  UserRegistrationState& s = UserRegistration();
  const ListBox list = BatchList();
  const int n = list.Count();
  const bool all = n > 0 && int(list.SelectedItems().size()) == n;
  SetSelectAllText(all);
  s.batchSelectAll = all;
  const int caret = int(SendMessage(list.Handle(), LB_GETCARETINDEX, 0, 0));
  if (caret >= 0 && caret < n && list.IsSelected(caret)) {
    if (const BatchRegistrationRecord* r = SlotAt(list.ItemData(caret))) {
      ShowRegistrationInForm(r->body, nullptr);
      return;
    }
  }
  ClearRegistrationForm();
}

void RegistrationBatchCommand(int command) {
  const Hwnd dialog = UserRegistrationWindow();
  if (!dialog) return;
  switch (command) {
    case kRegLoadFile: LoadFile(dialog); return;
    case kRegSaveBatch: SaveBatch(dialog); return;
    case kRegRemove: Remove(dialog); return;
    case kRegBatchChange: ChangeBatchRecord(); return;
    case kRegSubmit: SubmitBatch(dialog); return;
    case kRegSelectAll: SelectAllBatch(); return;
    default: return;
  }
}

// Handles the answer to an addition: it first settles the record, then sends the step message that
// continues or ends the run.
void TakeBatchAddReply(WParam wParam, const uint8_t* record) {
  UserRegistrationState& s = UserRegistration();
  const Hwnd dialog = UserRegistrationWindow();
  if (!dialog) return;
  if (wParam == kRegFailed || !record) {
    RegistrationBeep();
    // Cleared before the step message ends the run, so a late answer cannot move a record
    // afterwards.
    s.batchInFlight = -1;
    SendMessage(dialog, kRegBatchStepMessage, kRegFailed, 0);
    return;
  }
  protocol::UserRegistrationReply reply;
  // Copied out because the bytes need not be aligned for the struct. The caller must supply at
  // least the size of a whole reply.
  std::memcpy(&reply, record, sizeof reply);
  // Only the answer for the record in flight moves a record.
  if (s.batchInFlight < 0 || reply.tag.recordIndex != uint16_t(s.batchInFlight)) return;
  const int slot = s.batchInFlight;
  // Must be cleared before the step message. SendMessage returns only after TakeBatchStep has run,
  // which may send the next record and set this field again; clearing it later would lose that
  // record's answer.
  s.batchInFlight = -1;
  BatchTabServices().toMessageScreen(kRegAddReplyMessage, record, sizeof reply);
  if (reply.status == 0) {
    // The row is deleted before the step message goes out, so the next step no longer finds the
    // record in the selection.
    MoveSubmittedBatchRecord(slot, reply);
    SendMessage(dialog, kRegBatchStepMessage, 1, LParam(slot));
  } else {
    RegistrationBeep();
    // A refused record stays in its slot with the host's text, and the user can correct it and
    // submit it again.
    if (BatchRegistrationRecord* r = SlotAt(size_t(slot))) protocol::SetFixedText(r->hostText, FixedText(reply.text));
    SendMessage(dialog, kRegBatchStepMessage, 0, LParam(slot));
  }
}

// Runs after each answer: counts an accepted record, takes a refused one out of the selection,
// then sends the next or closes the run. A failed outcome stops at once and leaves the remaining
// rows listed.
void TakeBatchStep(WParam outcome, LParam answeredSlot) {
  UserRegistrationState& s = UserRegistration();
  const Hwnd dialog = UserRegistrationWindow();
  if (!dialog) return;
  if (outcome == kRegFailed) {
    MessageBox(dialog, "Operation Failed.\nAborting Batch Submission", "!Error!", MB_OK | MB_ICONSTOP);
    char text[64];
    std::snprintf(text, sizeof text, " %d   Record(s) Added", s.batchAccepted);
    SetRegistrationStatus(text);
    EnableBatchButtons(true);
    SetFocus(dialog);
    return;
  }
  if (outcome == 1) {
    ++s.batchAccepted;
    char text[80];
    std::snprintf(text, sizeof text, "Selected : %ld  Submitted : %d", s.batchTotal, s.batchAccepted);
    SetRegistrationStatus(text);
  }
  // The answered record, refused and still listed, leaves the selection.
  if (const int item = ItemOfSlot(int(answeredSlot)); item >= 0) BatchList().SetSel(item, false);
  InvalidateRect(UserRegistrationItem(kRegBatchList), nullptr, true);
  std::vector<int> left;
  // What is still selected is what remains to be sent. A refused record was deselected above;
  // otherwise it would be first again and be sent without end.
  if (ReadSelection(UserRegistrationItem(kRegBatchList), left) == SelectionRead::kNoRoom) {
    ShowSelectionRoomError(dialog, "Client Reg (Batch Upload) : Memory Allocation Failure");
    EnableBatchButtons(true);
    return;
  }
  if (!left.empty()) {
    // While the run goes on the buttons stay disabled; a send that fails ends the run, so they are
    // enabled here.
    if (!SendFirstSelectedBatch(dialog)) EnableBatchButtons(true);
    return;
  }
  EndOfSubmission(dialog);
}

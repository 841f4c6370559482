// Tab 1 of the single-entry window: ".UID" files loaded into the batch
// table, the loaded records reviewed, corrected, removed and submitted one
// after another (21504 with the batch index, replies 2045).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/window/beep.h"
#include "platform/window/controls/bars.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/auctions/custodial/custodial_batch_window.h"
#include "workstation/auctions/custodial/entry_6a7a_table.h"
#include "workstation/dormant/custodial6a7a/batch_6a7a_file.h"
#include "workstation/dormant/custodial6a7a/entry_6a7a_window.h"
#include "workstation/dormant/custodial6a7a/sixaseven_requests.h"
#include "workstation/limits/admin/load_file_errors_box.h"

using namespace platform;

namespace {

// A slot goes from free to loading to loaded. The middle state separates the file being read from
// records loaded earlier, so a failed load can be undone without touching those.
constexpr uint16_t kFree = 0, kLoading = 70, kLoaded = 2;

// Null when the table does not exist or the index lies outside it, so list item data and reply
// indexes can be passed in and the result tested.
Entry6A7ARecord* Batch(int index) {
  Entry6A7AState& b = Entry6A7A();
  return b.table && index >= 0 && index < kEntry6A7ARecords ? &(*b.table)[size_t(index)] : nullptr;
}

// The first free record at or after `from`; -1 past the last usable one.
int FindFreeBatch6A7ASlot(int from) {
  // The last usable index is itself included in the search.
  for (int i = from; i <= kEntry6A7ALastUsable; ++i)
    if (Batch(i) && Batch(i)->slotState == kFree) return i;
  return -1;
}

// Clears only slots still marked loading; it must therefore run before `LoadBatch6A7AFile`
// promotes them to loaded.
void UndoBatch6A7ALoad() {
  for (int i = 0; i < kEntry6A7ARecords; ++i)
    if (Batch(i) && Batch(i)->slotState == kLoading) ClearEntry6A7ARecord(i);
}

void ButtonsBack() {
  EnableEntry6A7AControls(1);
  SixASevenWindowServices().toolbarButton(false, true);
}

int ItemCount() { return int(SendMessage(Entry6A7AList(), LB_GETCOUNT, 0, 0)); }
int SelCount() { return int(SendMessage(Entry6A7AList(), LB_GETSELCOUNT, 0, 0)); }

// The first selected item: its position, -1 when none.
int FirstSelected() {
  // A selected item answers above 0; both 0 for unselected and the negative error value are passed
  // over.
  for (int i = 0, n = ItemCount(); i < n; ++i)
    if (SendMessage(Entry6A7AList(), LB_GETSEL, WParam(i), 0) > 0) return i;
  return -1;
}

// Ends a run, whether it finished, had nothing left to send or failed. Zeroing the refused count
// here matters, since `StartBatch6A7ARun` compares it with the records still unsubmitted.
void RunOver() {
  Entry6A7AWindowState& s = Entry6A7AWindow();
  EnableWindow(Entry6A7AItem(kEntryTabs), true);
  ButtonsBack();
  Enable6A7ACloseItem(Entry6A7ADialog(), true);
  SetEntry6A7AText(kEntrySelectAll, "Select &All");
  s.runInProgress = false;
  Entry6A7A().window.refusedCount = 0;
}

std::string RunStatus() {
  const Entry6A7AWindowState& s = Entry6A7AWindow();
  return Format6A7A("Selected : %ld  Submitted : %d Bank and %d PMS", s.runSelected, s.bankSubmitted, s.pmsSubmitted);
}

// Sends the first selected record with the run's letter (the continuation of a run).
void SendFirstSelected(char letter) {
  // A run is a chain: this sends one record, and `TakeBatch6A7AReply` calls it again after each
  // answer that leaves rows selected. It always takes the first selected row, so the reply must
  // delete or unselect that row before the next call.
  Entry6A7AWindowState& s = Entry6A7AWindow();
  const int position = FirstSelected();
  if (position < 0) return RunOver();
  // Position and batch index are kept because the reply needs both: the index to match the answer
  // and the position to find the row.
  s.currentPosition = position;
  s.currentBatch = int(SendMessage(Entry6A7AList(), LB_GETITEMDATA, WParam(position), 0));
  Entry6A7A().window.listPosition = position;
  Enable6A7ACloseItem(Entry6A7ADialog(), false);
  SixASevenWindowServices().toolbarButton(true, false);
  if (SendEntry6A7AAddRequest(s.currentBatch, letter) == 1) {
    s.runLetter = letter;
    EnableEntry6A7AControls(0);
  }
}

}  // namespace

// Rebuilds the list from the loaded slots in table order. Each row carries its table index, which
// the other functions read back with LB_GETITEMDATA, so a row's position and its record's index
// may differ.
void FillBatch6A7AList() {
  SendMessage(Entry6A7AList(), LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < kEntry6A7ARecords; ++i)
    if (Batch(i) && Batch(i)->slotState == kLoaded) SendMessage(Entry6A7AList(), LB_ADDSTRING, 0, LParam(i));
}

// Loads a file all or nothing as far as room goes: lines with errors are listed and skipped, but
// running out of slots discards what this file brought in. Accepted records stay in the loading
// state until the last line is read, then become loaded together.
void LoadBatch6A7AFile() {
  Entry6A7AWindowState& s = Entry6A7AWindow();
  EnableEntry6A7AControls(0);
  SixASevenWindowServices().toolbarButton(true, false);
  CreateLoadFileErrorsBox(Entry6A7ADialog(), [] { ButtonsBack(); }, kBatchConfirmErrorsForm);
  if (const Hwnd box = LoadFileErrorsBox()) SetWindowText(box, "6A7A - Load File Errors");
  // Every early exit after this point goes through here, so that the errors box is closed and the
  // controls disabled above come back.
  const auto fail = [] {
    CloseLoadFileErrorsBox();
    ButtonsBack();
    if (Entry6A7ADialog()) SetFocus(Entry6A7ADialog());
  };
  s.fileDialogOpen = true;
  const std::string path = SixASevenWindowServices().chooseBatchFile(Entry6A7ADialog());
  s.fileDialogOpen = false;
  if (path.empty()) return fail();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    MessageBox(GetParent(Entry6A7ADialog()), "Failure finding specified file", "Batch Uplaod", MB_OK);
    return fail();
  }
  // From here on `current` names a free slot. A line with an error leaves it unchanged, so the
  // next line reuses the slot.
  int current = FindFreeBatch6A7ASlot(0);
  if (current < 0) {
    Show6A7ACapacityError();
    return fail();
  }
  int lines = 0, errors = 0, bank = 0, pms = 0;
  const Scrip6A7ALookup scrip = SixASevenScripLookup();
  const SettlementNumberFor settlement = [](int32_t code) { return SixASevenWindowServices().settlementNumber(code); };
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lines;
    Entry6A7ARecord& record = *Batch(current);
    record = Entry6A7ARecord{};
    const int error = ParseBatch6A7ALine(line, record, scrip, settlement);
    if (error != 0) {
      Beep6A7A(3);
      // The parser stores fields until one fails, so the partly filled record is wiped before the
      // slot is used again.
      record = Entry6A7ARecord{};
      ++errors;
      SetLoadFileTotals(lines, errors, 0);
      AddLoadFileError(Format6A7A("%d : %s", lines, std::string(Batch6A7AErrorText(error)).c_str()));
      continue;
    }
    // Marked before looking for the next slot, so that the search passes over it and the undo
    // below includes it.
    record.slotState = kLoading;
    // The next slot is found as soon as a record is accepted, so a file needs one more free slot
    // than it has good records: three good lines need four.
    const int next = FindFreeBatch6A7ASlot(current + 1);
    if (next < 0) {
      Show6A7ACapacityError();
      UndoBatch6A7ALoad();
      return fail();
    }
    (record.deliveryMethod == 'B' ? bank : pms)++;
    current = next;
    SetLoadFileTotals(lines, errors, 0);
  }
  // Reached only when the whole file was read; from here the records appear in the list and the
  // undo no longer affects them.
  for (int i = 0; i < kEntry6A7ARecords; ++i)
    if (Batch(i) && Batch(i)->slotState == kLoading) Batch(i)->slotState = kLoaded;
  if (const Hwnd box = LoadFileErrorsBox()) {
    SetLoadFileTotals(lines, errors, 0);
    ShowWindow(box, SW_SHOW);
    BringWindowToTop(box);
  }
  FillBatch6A7AList();
  SetFocus(Entry6A7AList());
  SendMessage(Entry6A7AList(), LB_SETCARETINDEX, 0, 0);
  ShowBatch6A7ASelection();
  Entry6A7AStatus(Format6A7A("%d Bank and %d PMS 6A7A(s) loaded from file", bank, pms));
  SetEntry6A7AText(kEntrySelectAll, "Select &All");
  if (const Hwnd box = LoadFileErrorsBox()) SetFocus(box);
}

void ShowBatch6A7ARecord(int batchIndex) {
  const Entry6A7ARecord* r = Batch(batchIndex);
  if (!r) return;
  // The value is held in hundredths: 1234505 is shown as 12345.05, the two-digit padding keeping
  // the zero.
  SetEntry6A7AText(kEntryValue, Format6A7A("%lld.%02lld", (long long)(r->contractValue / 100), (long long)(r->contractValue % 100)));
  SetEntry6A7AText(kEntryQuantity, Format6A7A("%ld", long(r->quantity)));
  SetEntry6A7AText(kEntryClient, FieldText(r->clientCode));
  SetEntry6A7AText(kEntryContractNo, FieldText(r->contractNumber));
  // The remaining fields are filled only when the scrip is known; the four set above stay as they
  // are.
  const std::optional<Scrip6A7AFacts> facts = SixASevenWindowServices().scrip(r->scripCode);
  if (!facts) {
    Beep6A7A(3);
    Entry6A7AStatus("Invalid ScripCode");
    return;
  }
  SetEntry6A7AText(kEntryScripId, facts->scripId);
  SetEntry6A7AText(kEntryBuySell, std::string(1, r->buySell));
  SetEntry6A7AText(kEntryDelivery, std::string(1, r->deliveryMethod));
  SetEntry6A7AText(kEntryDate, FieldText(r->contractDate));
  SetEntry6A7AText(kEntryCustodian, Format6A7A("%ld", long(r->custodianCode)));
  SetEntry6A7AText(kEntrySettNo, Format6A7A("%d", int(r->settlementNumber)));
  CheckDlgButton(Entry6A7ADialog(), kEntryBlockDeal, r->blockDeal == 1 ? BST_CHECKED : 0);
}

// Brings the button caption, status line and entry fields into step with the list selection.
// Details are shown for a single selected row; with none or several the fields are cleared.
void ShowBatch6A7ASelection() {
  const int items = ItemCount(), selected = SelCount();
  SetEntry6A7AText(kEntrySelectAll, items > 0 && selected == items ? "Deselect &All" : "Select &All");
  Entry6A7AStatus("");
  if (selected == 1) {
    Entry6A7AStatus("1 6a7a record selected.");
    // The caret can rest on a row that is not the selected one, for instance after a click that
    // unselected it, so its own selection is checked before its record is shown.
    const int caret = int(SendMessage(Entry6A7AList(), LB_GETCARETINDEX, 0, 0));
    if (caret >= 0 && SendMessage(Entry6A7AList(), LB_GETSEL, WParam(caret), 0) > 0)
      ShowBatch6A7ARecord(int(SendMessage(Entry6A7AList(), LB_GETITEMDATA, WParam(caret), 0)));
  } else {
    Clear6A7AEntryFields();
  }
  if (selected >= 1) Entry6A7AStatus(Format6A7A("%d 6a7a record(s) selected", selected));
}

void ShowBatch6A7AMessage(bool show) {
  const Hwnd popup = Entry6A7AWindow().messagePopup;
  if (!popup) return;
  if (!show) {
    SetWindowText(popup, "");
    ShowWindow(popup, SW_HIDE);
    return;
  }
  if (ItemCount() <= 0 || SelCount() < 1) return;
  if (SelCount() > 1) {
    MessageBox(Entry6A7ADialog(), "Message for only one \nitem can be shown", "! Error !", MB_OK);
    return;
  }
  // Exactly one row is selected by now, so the first selected row is the one whose text is wanted.
  if (const Entry6A7ARecord* r = Batch(int(SendMessage(Entry6A7AList(), LB_GETITEMDATA, WParam(FirstSelected()), 0)))) {
    SetWindowText(popup, FieldText(r->statusText));
    ShowWindow(popup, SW_SHOW);
  }
}

// Anything short of a full selection is completed first: with 3 of 10 rows selected all 10 become
// selected, and only the next use clears them.
void ToggleBatch6A7ASelection() {
  Clear6A7AEntryFields();
  EnableEntry6A7AControls(0);
  const int items = ItemCount();
  if (items <= 0) {
    SetFocus(Entry6A7AList());
    Entry6A7AStatus("Batch 6A7A records do not exist");
    MessageBeep(0xFFFFFFFF);
  } else if (SelCount() != items) {
    // Item -1 makes LB_SETSEL act on the whole list.
    SendMessage(Entry6A7AList(), LB_SETSEL, 1, LParam(-1));
    Entry6A7AStatus(Format6A7A("%ld 6a7a record(s) selected", long(items)));
    SetEntry6A7AText(kEntrySelectAll, "Deselect &All");
  } else {
    SendMessage(Entry6A7AList(), LB_SETSEL, 0, LParam(-1));
    Entry6A7AStatus(Format6A7A("%ld 6a7a record(s) deselected", long(items)));
    SetEntry6A7AText(kEntrySelectAll, "Select &All");
  }
  EnableEntry6A7AControls(1);
  SetFocus(Entry6A7AItem(kEntrySelectAll));
}

void RemoveBatch6A7ARecords() {
  EnableEntry6A7AControls(0);
  if (ItemCount() <= 0) {
    Entry6A7AStatus("Batch 6A7A records do not exist");
    MessageBeep(0xFFFFFFFF);
    return EnableEntry6A7AControls(1);
  }
  const int selected = SelCount();
  if (selected < 1) {
    MessageBeep(MB_ICONASTERISK);
    Entry6A7AStatus("No 6A7A record(s) selected");
    return EnableEntry6A7AControls(1);
  }
  if (MessageBox(Entry6A7ADialog(), "Confirm?", "Error!", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return EnableEntry6A7AControls(1);
  // Each deletion moves the later rows up, so the first selected row is searched for again instead
  // of stepping through positions.
  for (int n = 0; n < selected; ++n) {
    const int position = FirstSelected();
    if (position < 0) break;
    // The table index is read from the row before the row is deleted; afterwards nothing in the
    // list leads to that slot.
    ClearEntry6A7ARecord(int(SendMessage(Entry6A7AList(), LB_GETITEMDATA, WParam(position), 0)));
    SendMessage(Entry6A7AList(), LB_DELETESTRING, WParam(position), 0);
  }
  Clear6A7AEntryFields();
  Entry6A7AStatus(Format6A7A("%d 6a7a record(s) deleted.", selected));
  EnableEntry6A7AControls(1);
  SetEntry6A7AText(kEntrySelectAll, "Select &All");
}

// Writes the entry fields back into the one selected record. They are first read into a separate
// record, so a failed check leaves the batch record as it was. The scrip code is passed to the
// check but is not among the values written back.
void ChangeBatch6A7ARecord() {
  if (ItemCount() <= 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    SetFocus(Entry6A7AList());
    return Entry6A7AStatus("Batch 6A7A records do not exist");
  }
  const int selected = SelCount();
  if (selected < 1) return Entry6A7AStatus("No Record Selected");
  if (selected > 1) {
    Entry6A7AStatus("At a time only 1 record can be changed.");
    return Clear6A7AEntryFields();
  }
  const int index = int(SendMessage(Entry6A7AList(), LB_GETITEMDATA, WParam(FirstSelected()), 0));
  Entry6A7ARecord* r = Batch(index);
  if (!r) return;
  SixASevenARecord edited{};
  const Change6A7ACheck check = Read6A7AChangeFields(Entry6A7ADialog(), true, r->scripCode, edited);
  if (!check.error.empty()) {
    Entry6A7AStatus(check.error);
    Beep6A7A(3);
    if (check.focus) SetFocus(Entry6A7AItem(check.focus));
    return;
  }
  // Compares the ten editable values one by one and leaves without rebuilding the list when none
  // differs.
  if (r->custodianCode == edited.counterpartyCode && r->deliveryMethod == edited.deliveryMethod &&
      r->buySell == edited.buySell && r->quantity == edited.quantity && r->contractValue == edited.contractValue &&
      FieldText(r->contractDate) == FieldText(edited.contractDate) &&
      FieldText(r->clientCode) == FieldText(edited.clientCode) &&
      FieldText(r->contractNumber) == FieldText(edited.contractNumber) &&
      r->settlementNumber == edited.settlementNumber && r->blockDeal == edited.blockDeal) {
    MessageBeep(0xFFFFFFFF);
    SetFocus(Entry6A7AList());
    return Entry6A7AStatus("No Attributes updated.");
  }
  r->custodianCode = edited.counterpartyCode;
  r->deliveryMethod = edited.deliveryMethod;
  r->buySell = edited.buySell;
  r->quantity = edited.quantity;
  r->contractValue = edited.contractValue;
  SetField(r->contractDate, FieldText(edited.contractDate));
  SetField(r->clientCode, FieldText(edited.clientCode));
  SetField(r->contractNumber, FieldText(edited.contractNumber));
  r->settlementNumber = edited.settlementNumber;
  r->blockDeal = edited.blockDeal;
  Entry6A7AStatus(" Please Wait...");
  // `r` points into the table, not the list, so it stays valid across the rebuild. The rebuild
  // drops the selection, which is why the fields are cleared and the caption reset below.
  FillBatch6A7AList();
  SetFocus(Entry6A7AList());
  Entry6A7AStatus(r->deliveryMethod == 'B' ? "A Record updated successfully for Bank."
                                           : "A Record updated successfully for PMS.");
  Clear6A7AEntryFields();
  SetEntry6A7AText(kEntrySelectAll, "Select &All");
}

// Starts a run or takes up one in progress, then sends its first record; the replies drive the
// rest. `submit` marks the kind of run that is remembered in `runInProgress`.
void StartBatch6A7ARun(char letter, bool submit) {
  Entry6A7AWindowState& s = Entry6A7AWindow();
  int& failed = Entry6A7A().window.refusedCount;
  Entry6A7AStatus("");
  // When the records not yet submitted are exactly the refused ones, nothing is left to try. With
  // 5 selected, 2 bank and 1 PMS submitted and 2 refused, 5 - 2 - 1 = 2, so the totals are shown
  // and the run ends.
  if (submit && s.runInProgress && s.runSelected - s.bankSubmitted - s.pmsSubmitted == failed) {
    Entry6A7AStatus(RunStatus());
    RunOver();
    return;
  }
  const auto stop = [&](std::string_view text, uint32_t beep) {
    MessageBeep(beep);
    Entry6A7AStatus(text);
    if (submit) {
      Enable6A7ACloseItem(Entry6A7ADialog(), true);
      SixASevenWindowServices().toolbarButton(false, true);
    }
  };
  if (ItemCount() <= 0) return stop("Batch 6A7A records do not exist", 0xFFFFFFFF);
  if (SelCount() < 1) return stop("No 6A7A record(s) selected", MB_ICONASTERISK);
  // A submit run already under way keeps its totals; otherwise they start afresh from the present
  // selection.
  if (!submit || !s.runInProgress) {
    s.runSelected = SelCount();
    s.bankSubmitted = s.pmsSubmitted = 0;
    if (submit) s.runInProgress = true;
  }
  SendFirstSelected(letter);
}

// Handles the answer to the outstanding request. An accepted record moves from the batch table to
// the window's store, while a refused one stays in the list with the reason as its status text.
// Either way the row leaves the selection, and the next selected record is sent.
void TakeBatch6A7AReply(WParam wParam, const uint8_t* m, size_t length) {
  Entry6A7AWindowState& s = Entry6A7AWindow();
  Entry6A7AState& batch = Entry6A7A();
  if (wParam == kSixASevenRequestFailed) {
    Beep6A7A(3);
    Entry6A7AStatus("Operation Failed");
    // A failed request brings no reply to read, so the record's index is taken from the low 16
    // bits of the pending request id.
    SetEntry6A7AStatusText(int(batch.window.pendingRequestId & 0xFFFF), "Operation failed.");
    RunOver();
    return;
  }
  SixASevenWindowServices().toMessageScreen(kSixASevenAddReply, m, sizeof(protocol::CustodialConfirmAddReply));
  const SixASevenReply reply = ReadSixASevenReply(m, length);
  if (!reply.valid) return;
  // The index must match both the pending request and the record last sent; otherwise a late or
  // stray answer would remove the wrong row.
  if (reply.recordIndex != (batch.window.pendingRequestId & 0xFFFF) || int(reply.recordIndex) != s.currentBatch) {
    SixASevenWindowServices().log("6A7A batch reply for record " + std::to_string(reply.recordIndex) + " while " +
            std::to_string(batch.window.pendingRequestId & 0xFFFF) + " is outstanding: dropped");
    return;
  }
  Entry6A7ARecord* r = Batch(int(reply.recordIndex));
  if (!r) return;
  if (reply.status == 0) {
    // The accepted record is copied out in full first, because clearing the slot below wipes what
    // `r` points to.
    SixASevenARecord record = EmptySixASevenRecord<SixASevenARecord>();
    record.scripCode = r->scripCode;
    record.counterpartyCode = r->custodianCode;
    record.quantity = r->quantity;
    record.contractValue = r->contractValue;
    SetField(record.contractDate, FieldText(r->contractDate));
    SetField(record.contractNumber, FieldText(r->contractNumber));
    SetField(record.clientCode, FieldText(r->clientCode));
    record.buySell = r->buySell;
    record.deliveryMethod = r->deliveryMethod;
    record.blockDeal = r->blockDeal;
    // Zero stands for no settlement number, in which case the scrip's number is looked up now.
    record.settlementNumber = r->settlementNumber != 0 ? r->settlementNumber : SixASevenWindowServices().settlementNumber(r->scripCode);
    record.confirmFlag = 'N';
    record.transactionCode = s.runLetter;
    AcceptSixASevenRecord(record, reply);
    // Kept aside for the counters, which are updated after the slot has been cleared.
    const bool bank = r->deliveryMethod == 'B';
    // Uses the position saved when the record was sent, the row that this reply answers.
    SendMessage(Entry6A7AList(), LB_DELETESTRING, WParam(s.currentPosition), 0);
    ClearEntry6A7ARecord(int(reply.recordIndex));
    (bank ? s.bankSubmitted : s.pmsSubmitted)++;
    Entry6A7AStatus(RunStatus());
    if (!s.store.Append(record)) {
      MessageBox(Entry6A7ADialog(), "Expand Memory Failed", "Error", MB_OK);
      return;
    }
  } else {
    Beep6A7A(3);
    SetFocus(Entry6A7AList());
    Entry6A7AStatus(RunStatus());
    ++batch.window.refusedCount;
    SetEntry6A7AStatusText(int(reply.recordIndex), reply.text);
    // The row rebuilt at its place, unselected.
    SendMessage(Entry6A7AList(), LB_SETSEL, 0, LParam(s.currentPosition));
  }
  // Each answer handled here takes one row out of the selection, so the chain ends when none is
  // left.
  if (SelCount() < 1) return RunOver();
  SendFirstSelected(s.runLetter);
}

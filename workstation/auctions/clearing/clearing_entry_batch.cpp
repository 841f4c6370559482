// The "Batch Entry" tab's fast entry, ".SDT" load and save, and the batch
// submission of the selected trades, one 5001 after another.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_template.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/auctions/clearing/clearing_entry_window.h"
#include "workstation/auctions/clearing/clearing_services.h"
#include "workstation/limits/admin/load_file_errors_box.h"

using namespace platform;
using namespace chentry;

namespace {

constexpr int kErrorsList = 440, kErrorsTotal = 441, kErrorsCount = 442, kErrorsWarnings = 444, kErrorsOk = 443;
constexpr int kErrorsWarningsLabel = 445, kErrorsSave = 501;
constexpr std::string_view kLoadErrorsName = "LOADFILEDLG";

const DialogTemplate CH_LOADFILEDLG{
    "LOADFILEDLG",
    "Load File Errors",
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
        dlg::Hidden(dlg::LText("Warnings:", kErrorsWarningsLabel, {180, 130, 36, 8})),
        dlg::Hidden(dlg::EditText(kErrorsWarnings, {218, 128, 40, 12}, ES_READONLY)),
        dlg::DefPushButton("&OK", kErrorsOk, {86, 150, 56, 14}),
        dlg::PushButton("Save", kErrorsSave, {158, 150, 56, 14}),
    }};
// Its "Save" does nothing here: the form names no save button.
const LoadFileErrorsForm kChLoadErrorsForm{&CH_LOADFILEDLG, kErrorsList, kErrorsTotal, kErrorsCount,
                                           kErrorsWarnings, 0, kErrorsOk};

Hwnd Entry() {
  const Hwnd w = ChEntry().window;
  return w && IsWindow(w) ? w : Hwnd{0};
}

void CapacityBox(std::string_view what) {
  char text[96];
  std::snprintf(text, sizeof text, "Maximum Buffer Capacity = %d\n%s", kChBatchSlots, std::string(what).c_str());
  MessageBox(Entry(), text, "! Error !", MB_OK | MB_ICONSTOP);
}

// Every free-again control of a batch: the buttons, the single entry, the system-menu Close.
void EndOfBatch() {
  ChEntryState& s = ChEntry();
  s.origin = ChOrigin::None;
  s.inFlightSlot = s.inFlightItem = -1;
  EnableSingleAndClose(true, true);
  EnableChBatchButtons(1);
}

void ListLoadedSlots() {
  ChEntryState& s = ChEntry();
  int listed = 0;
  for (size_t i = 0; i < s.table.size(); ++i) {
    if (s.table[i].state != kChSlotLoaded) continue;
    if (SendMessage(List(), LB_ADDSTRING, 0, LParam(i)) < 0) {
      FreeChBatchRecord(s.table[i]);
      continue;
    }
    s.table[i].state = kChSlotListed;
    ++listed;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%d Trade(s) loaded from file", listed);
  BatchReply(text);
  SendMessage(List(), LB_SETCARETINDEX, 0, 0);
  FillBatchFields();
  ResetSelectAll();
}

// Reads the file into free slots as loaded; false when it did not load whole.
bool ReadBatchFile(const std::string& path) {
  ChEntryState& s = ChEntry();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    MessageBox(GetParent(Entry()) ? GetParent(Entry()) : Entry(), "Failure finding specified file", "Batch Uplaod",
               MB_OK);
    return false;
  }
  int slot = FindFreeChBatchSlot(s.table, 0);
  if (slot < 0) {
    CapacityBox("File Not Loaded");
    return false;
  }
  int lines = 0, errors = 0;
  for (std::string line; std::getline(in, line);) {
    if (slot < 0) {
      // A line with no slot left: nothing of this file is kept.
      CapacityBox("File Not Loaded");
      DropLoadedChBatchRecords(s.table);
      return false;
    }
    ++lines;
    ChTrade trade;
    const std::string_view error = ParseChBatchFileLine(line, trade);
    if (!error.empty()) {
      ++errors;
      AddLoadFileError(std::to_string(lines) + " : " + std::string(error));
      SetLoadFileTotals(lines, errors, 0);
      continue;
    }
    ClearingHouseBatchRecord& r = s.table[size_t(slot)];
    FreeChBatchRecord(r);
    StoreChTrade(r, trade);
    r.state = kChSlotLoaded;
    SetLoadFileTotals(lines, errors, 0);
    slot = FindFreeChBatchSlot(s.table, slot + 1);
  }
  SetLoadFileTotals(lines, errors, 0);
  return true;
}

}  // namespace

Hwnd CreateChLoadErrorsWindow(Hwnd owner) {
  const Hwnd entry = Entry() ? Entry() : owner;
  const Hwnd box = CreateLoadFileErrorsBox(entry, [entry] {
    ChEntry().loadErrors = 0;
    Clearing().forgetWindow(kLoadErrorsName);
    if (entry && IsWindow(entry)) PostMessage(entry, kChBatchButtonsMessage, 0, 0);
  }, kChLoadErrorsForm);
  if (box) SetWindowText(box, "Load File Errors");
  return box;
}

int ParseChFastEntryLine(int slot) {
  ChEntryState& s = ChEntry();
  const Hwnd w = Entry();
  std::string text = GetDlgItemText(w, kChFastEntry);
  if (text.find_first_not_of(' ') == std::string::npos) {
    Beep();
    BatchReply("Empty String not allowed");
    return 0;
  }
  if (slot < 0 || size_t(slot) >= s.table.size() || s.table[size_t(slot)].state != kChSlotFree) {
    Beep();
    CapacityBox("Entry Not Loaded");
    return 0;
  }
  ChTrade trade;
  const ChCheck check = ParseChFastEntryText(text, trade);
  if (!check.ok()) {
    Beep();
    BatchReply(check.text);
    SetFocus(Item(kChFastEntry));
    return 0;
  }
  ClearingHouseBatchRecord& r = s.table[size_t(slot)];
  FreeChBatchRecord(r);
  StoreChTrade(r, trade);
  const LResult item = SendMessage(List(), LB_ADDSTRING, 0, LParam(slot));
  if (item < 0) {
    FreeChBatchRecord(r);
    BatchReply("Error while Uploading SDBatch Order, Please Submit again");
    return 0;
  }
  r.state = kChSlotListed;
  SetDlgItemText(w, kChFastEntry, "");
  BatchReply("");
  SendMessage(List(), LB_SETCARETINDEX, WParam(item), 0);
  FillBatchFields();
  SetFocus(Item(kChFastEntry));
  return 1;
}

int LoadChBatchFile() {
  ChEntryState& s = ChEntry();
  const Hwnd entry = Entry();
  s.loadErrors = Clearing().createWindow(kLoadErrorsName);
  EnableChBatchButtons(0);
  s.fileDialogOpen = true;
  const std::string path = Clearing().chooseBatchLoadFile(entry);
  s.fileDialogOpen = false;
  const bool whole = !path.empty() && ReadBatchFile(path);
  if (entry) SetFocus(entry);
  if (!whole) {
    // The load ended early: its error window goes, the buttons come back by 1205.
    if (s.loadErrors) CloseLoadFileErrorsBox();
    else PostMessage(entry, kChBatchButtonsMessage, 0, 0);
    return 0;
  }
  ListLoadedSlots();
  if (s.loadErrors) {
    ShowWindow(s.loadErrors, SW_SHOW);
    BringWindowToTop(s.loadErrors);
    SetFocus(s.loadErrors);
  } else {
    EnableChBatchButtons(1);
  }
  return 1;
}

void SaveChBatchFile(Hwnd entryWindow) {
  ChEntryState& s = ChEntry();
  EnableChBatchButtons(0);
  const int n = ItemCount();
  if (n <= 0) {
    Beep();
    BatchReply("No Trade(s) to save");
    EnableChBatchButtons(1);
    return;
  }
  s.fileDialogOpen = true;
  const std::string path = Clearing().chooseBatchSaveFile(entryWindow);
  s.fileDialogOpen = false;
  if (!path.empty()) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    char text[1200];
    if (!file) {
      std::snprintf(text, sizeof text, "Can't Open SD/EP Trades Batch file : %s", path.c_str());
      Beep();
      BatchReply(text);
    } else {
      long lines = 0;
      bool ok = true;
      for (int i = 0; i < n && ok; ++i) {
        const int slot = SlotOfItem(i);
        if (slot < 0) continue;
        const std::string line = ChBatchSaveLine(s.table[size_t(slot)]) + "\r\n";
        ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
        if (ok) ++lines;
      }
      ok = std::fclose(file) == 0 && ok;
      if (ok) {
        std::snprintf(text, sizeof text, "%ld %s %s", lines, "Trade(s) stored in file : ", path.c_str());
      } else {
        std::snprintf(text, sizeof text, "Can't Write SD/EP Trades Batch file : %s", path.c_str());
        Beep();
      }
      BatchReply(text);
    }
  }
  EnableChBatchButtons(1);
  if (entryWindow) SetFocus(entryWindow);
}

void StartChBatchSubmission() {
  ChEntryState& s = ChEntry();
  if (ItemCount() <= 0) return BatchReply("Batch SD/EP Trade do not exist");
  const std::optional<std::vector<int>> selected = SelectedItemsForBatch("Handle Failed in Trades UPLOAD", "Long Pointer Failed in Trades UPLOAD");
  if (!selected) return;
  const std::vector<int>& items = *selected;
  if (items.empty()) return BatchReply("No Trade(s) selected");
  const int slot = SlotOfItem(items.front());
  if (slot < 0) {
    Beep();
    BatchReply("Error while Uploading Batch Order, Please Submit again");
    SetFocus(Item(kChBatchSubmit));
    return;
  }
  s.selectedAtStart = int(items.size());
  s.accepted = 0;
  s.plan = items;
  s.planNext = 1;
  s.removed = 0;
  s.inFlightItem = items.front();
  SendMessage(List(), LB_SETCARETINDEX, WParam(items.front()), 0);
  ResetSelectAll();
  SubmitChBatchRecord(slot);
}

void TakeChBatchStep(WParam outcome) {
  ChEntryState& s = ChEntry();
  char text[96];
  if (outcome == kClearingRequestFailed) {
    MessageBox(Entry(), "Operation Failed.\nAborting Batch Trade(s) Submission.", "!Error!", MB_OK | MB_ICONSTOP);
    EndOfBatch();
    std::snprintf(text, sizeof text, "%d  Trade(s) submitted", s.accepted);
    BatchReply(text);
    SetFocus(List());
    return;
  }
  if (outcome == 1) {
    if (RemoveSubmittedChBatchRecord(s.inFlightSlot) == 0) {
      BatchReply("SDBatch Order Submitted, Please Delete.");
      EndOfBatch();
      Beep();
      return;
    }
    ++s.accepted;
    ++s.removed;
    std::snprintf(text, sizeof text, "Selected : %ld  Submitted : %d", long(s.selectedAtStart), s.accepted);
    BatchReply(text);
  } else if (s.inFlightItem >= 0 && SlotOfItem(s.inFlightItem) == s.inFlightSlot) {
    // Refused: it stays listed with its text, no longer selected.
    SendMessage(List(), LB_SETSEL, 0, LParam(s.inFlightItem));
  }
  // The next position of the plan that is still selected.
  int next = -1;
  while (next < 0 && s.planNext < s.plan.size()) {
    const int position = s.plan[s.planNext++] - s.removed;
    const LResult selected = position >= 0 && position < ItemCount()
                                 ? SendMessage(List(), LB_GETSEL, WParam(position), 0)
                                 : LResult(0);
    if (selected < 0) {
      // The list cannot be read: the submission stops with everything enabled.
      MessageBox(Entry(), "Long Pointer Failed in IDC_UPLOAD", "Batch Upload", MB_OK);
      EndOfBatch();
      return;
    }
    if (selected > 0) next = position;
  }
  if (next < 0 && ItemCount() < 0) {
    MessageBox(Entry(), "Handle Failed in IDC_UPLOAD", "Batch Upload", MB_OK);
    EndOfBatch();
    return;
  }
  if (next < 0) {
    EndOfBatch();
    SetFocus(List());
    std::snprintf(text, sizeof text, "%d   Trade(s) submitted", s.accepted);
    BatchReply(text);
    return;
  }
  const int slot = SlotOfItem(next);
  if (slot < 0) {
    Beep();
    BatchReply("Error while Uploading SDBatch Order, Please Submit again");
    EndOfBatch();
    SetFocus(Item(kChBatchSubmit));
    return;
  }
  s.inFlightItem = next;
  SendMessage(List(), LB_SETCARETINDEX, WParam(next), 0);
  SubmitChBatchRecord(slot);
}

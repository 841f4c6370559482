/*
 * Builds the batch order window and routes its messages to the list, the fast entry line, the edit
 * form, file load and save, and submission. The list holds no cell text: row n is drawn on request
 * from table record n, so adding, removing and sorting must keep rows and records in step. A
 * change of selection refills or clears the form. The table is allocated before the dialog is
 * created and freed when it is destroyed. Handlers find the window, its list and its popup in one
 * shared state, whose handles are filled by InitDialog and set to 0 by Destroyed.
 */
#include "workstation/orderkinds/batch/batch_order_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "workstation/limits/admin/load_file_errors_box.h"
#include "platform/window/paint.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/market/client_types.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/batch/batch_fast_entry.h"
#include "workstation/orderkinds/batch/batch_file_load.h"
#include "workstation/orderkinds/batch/batch_file_save.h"
#include "workstation/orderkinds/batch/batch_order_editing.h"
#include "workstation/orderkinds/batch/batch_order_parts.h"
#include "workstation/orderkinds/batch/batch_order_table.h"
#include "workstation/orderkinds/batch/batch_submission_run.h"
#include "workstation/orderkinds/batch/batch_timed_submission.h"
#include "workstation/orderkinds/batch/batch_window_state.h"
#include "workstation/shell/ui/control_tooltip.h"
#include "workstation/shell/ui/owner_drawn.h"

using namespace platform;

namespace {

constexpr std::string_view kSelectAllText = "Select A&ll";
constexpr std::string_view kDeselectAllText = "Deselect A&ll";
constexpr std::string_view kNoOrdersText = "Batch Orders do not exist";

constexpr platform::ListColumnSpec kColumns[] = {{"B/S", 35, true},      {"Total Qty", 70, true}, {"Rev Qty", 70, true},
                               {"Scrip ID", 98, false}, {"Rate", 97, true},      {" Client", 115, false},
                               {"ReFl", 115, false},    {"Client Type", 100, false}, {"Type", 60, false}};

// The list's own window procedure, kept while the subclass is in place; the subclass hands every
// message on to it.
WndProc g_listProc = nullptr;
bool g_selectAllToggle = false;
// One direction shared by all columns. It flips after each sort, so a click on another column goes
// on from the flipped value and does not start afresh.
bool g_sortFlag = false;
// Raised for the length of a load or a save, so that Close refuses to take the window down while
// either is still going on.
bool g_loadRunning = false, g_saveRunning = false;

Hwnd Item(int id) { return GetDlgItem(BatchOrderWindowHandle(), id); }
ListView List() { return ListView(BatchOrderWindow().list); }

// The order of the items is also the Tab order of the dialog, so moving an entry here changes
// keyboard use as well as the layout.
std::vector<DialogItem> Items() {
  const uint32_t edit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
  const uint32_t combo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
  return {
      dlg::ListView(kBatchOrderList, {4, 4, 382, 98}, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP),
      dlg::LText("Fast Entry :", -1, {4, 110, 40, 8}),
      dlg::EditText(kBatchFastEntry, {46, 108, 200, 12}, edit | ES_UPPERCASE),
      dlg::LText("B/S  Qty  RevQ  Scrip ID/Code  Rate  S/Client  OrdType", kBatchHintLabel, {46, 122, 200, 8}),
      dlg::LText("Mkt Prot (%)", -1, {250, 110, 44, 8}),
      dlg::EditText(kBatchProtectionField, {296, 108, 24, 12}, edit),
      dlg::ComboBox(kBatchFastRetention, {324, 108, 60, 60}, combo),
      dlg::CheckBox("Retain", kBatchRetainBox, {250, 122, 34, 10}),
      dlg::ComboBox(kBatchFastClientType, {324, 122, 60, 60}, combo),
      dlg::LText("B/S", -1, {4, 136, 16, 8}),
      dlg::EditText(kBatchFormSide, {4, 146, 16, 12}, edit | ES_UPPERCASE),
      dlg::LText("Total Qty", -1, {22, 136, 36, 8}),
      dlg::EditText(kBatchFormTotalQty, {22, 146, 40, 12}, edit),
      dlg::LText("Revealed Qty", -1, {64, 136, 44, 8}),
      dlg::EditText(kBatchFormRevealedQty, {64, 146, 40, 12}, edit),
      dlg::LText("Scrip ID", -1, {106, 136, 40, 8}),
      dlg::EditText(kBatchFormScrip, {106, 146, 60, 12}, edit | ES_READONLY),
      dlg::LText("Rate", -1, {168, 136, 30, 8}),
      dlg::EditText(kBatchFormRate, {168, 146, 40, 12}, edit),
      dlg::LText("Short/Client ID", -1, {210, 136, 54, 8}),
      dlg::EditText(kBatchFormClientId, {210, 146, 50, 12}, edit | ES_UPPERCASE),
      dlg::LText("Type", -1, {262, 136, 18, 8}),
      dlg::EditText(kBatchFormType, {262, 146, 16, 12}, edit | ES_UPPERCASE),
      dlg::LText("Retain Till", -1, {280, 136, 40, 8}),
      dlg::ComboBox(kBatchFormRetention, {280, 146, 50, 60}, combo),
      dlg::LText("Client Type", -1, {332, 136, 40, 8}),
      dlg::ComboBox(kBatchFormClientType, {332, 146, 54, 60}, combo),
      dlg::CheckBox("&Market Order", kBatchMarketOrderBox, {4, 162, 60, 10}),
      dlg::CheckBox("Bul&k Price Change", kBatchBulkBox, {70, 162, 70, 10}),
      dlg::LText("ID/Code", -1, {142, 163, 28, 8}),
      dlg::EditText(kBatchBulkId, {172, 161, 70, 12}, edit | ES_UPPERCASE | WS_DISABLED),
      dlg::LText("Price", -1, {246, 163, 20, 8}),
      dlg::EditText(kBatchBulkPrice, {268, 161, 40, 12}, edit | WS_DISABLED),
      dlg::PushButton("Change &Price", kBatchChangePrice, {312, 160, 56, 14}, WS_DISABLED),
      dlg::PushButton("Load &File", kBatchLoadFile, {4, 178, 44, 14}),
      dlg::PushButton("Select A&ll", kBatchSelectAll, {50, 178, 48, 14}),
      dlg::PushButton("&Submit", kBatchSubmit, {100, 178, 40, 14}),
      dlg::PushButton("&Remove", kBatchRemove, {142, 178, 40, 14}),
      dlg::PushButton("Remove &All", kBatchRemoveAll, {184, 178, 44, 14}),
      dlg::PushButton("&Change", kBatchChange, {230, 178, 40, 14}),
      dlg::PushButton("Sa&ve", kBatchSave, {272, 178, 40, 14}),
      dlg::PushButton("Sto&p", kBatchStop, {314, 178, 40, 14}, WS_DISABLED),
      dlg::CheckBox("A&uto Submit All", kBatchAutoSubmit, {4, 198, 66, 10}),
      dlg::EditText(kBatchHours, {72, 196, 16, 12}, edit | WS_DISABLED),
      dlg::EditText(kBatchMinutes, {90, 196, 16, 12}, edit | WS_DISABLED),
      dlg::EditText(kBatchSeconds, {108, 196, 16, 12}, edit | WS_DISABLED),
      dlg::PushButton("Set   &Time", kBatchSetTime, {128, 195, 50, 14}, WS_DISABLED),
      dlg::Bitmap("#2037", kBatchHelpIcon, {370, 196, 14, 12}, SS_NOTIFY),
      dlg::LText("Reply :", -1, {4, 216, 24, 8}),
      dlg::EditText(kBatchReplyLine, {30, 214, 356, 12}, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER),
      dlg::Hidden(dlg::DefPushButton("ok", kBatchEnter, {0, 0, 1, 1})),
      dlg::Hidden(dlg::CheckBox("&Basket Order", kBatchBasketOrder, {0, 0, 1, 1})),
      dlg::Hidden(dlg::CheckBox("R&everse", kBatchReverse, {0, 0, 1, 1}, WS_DISABLED)),
      dlg::Hidden(dlg::EditText(kBatchExecuted, {0, 0, 1, 1}, WS_DISABLED)),
      dlg::Hidden(dlg::LText("% Executed", -1, {0, 0, 1, 1}, WS_DISABLED)),
  };
}

// strnlen stops at the field's width, so a name that fills its field without a NUL is not read
// past the end. Blanks are then cut from both ends.
std::string Trimmed(const char* text, size_t n) {
  std::string s(text, strnlen(text, n));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

// The record refers to its scrip by index into the master. An index outside the master gives null,
// and callers must have a fallback for that.
const ScripMasterRecord* ScripOf(const BatchOrderRecord& r) {
  const auto& master = ScripMaster().scripMaster;
  const int32_t i = r.ScripIndex;
  if (i < 0 || static_cast<size_t>(i) >= master.size()) return nullptr;
  return &master[static_cast<size_t>(i)];
}

std::string CellText(const BatchOrderRecord& r, int column) {
  char text[64];
  switch (column) {
    case 0: return std::string(1, r.Side);
    case 1: std::snprintf(text, sizeof text, "%ld", long{r.TotalQty}); return text;
    case 2: std::snprintf(text, sizeof text, "%ld", long{r.RevealedQty}); return text;
    case 3: {
      const ScripMasterRecord* s = ScripOf(r);
      // Without a master entry the cell falls back to the scrip id stored in the record itself.
      return s ? Trimmed(s->DisplayName, sizeof s->DisplayName) : BatchField(r.ScripId);
    }
    case 4: {
      // For order type 'G' the cell shows the protection percentage in place of a rate: 2.5 reads
      // "M ( 2.50 % )", and the value -1 reads "M( )".
      if (r.OrderType == 'G') {
        const float p = r.MarketProtectionPct;
        if (p == -1.0f) return "M( )";
        std::snprintf(text, sizeof text, "M ( %.2f %% )", static_cast<double>(p));
        return text;
      }
      const ScripMasterRecord* s = ScripOf(r);
      // Rates are scaled integers: 725000 shows as 72.5000 in segment 'X' and as 7250.00
      // elsewhere. The space in the format leaves a blank where a minus sign would stand.
      if (s && s->Segment == 'X') std::snprintf(text, sizeof text, "% .4f", r.Rate / 10000.0);
      else std::snprintf(text, sizeof text, "% .2f", r.Rate / 100.0);
      return text;
    }
    case 5: return BatchField(r.ClientId);
    case 6:
      // Only 1 and 0 have names of their own; every other value reads as EOTODY.
      switch (r.Retention) {
        case 1: return "EOSESS";
        case 0: return "IOC";
        default: return "EOTODY";
      }
    case 7: return std::string(GetClientTypeName(static_cast<int16_t>(r.ClientTypeCode)));
    case 8: return std::string(1, r.OrderType);
    default: return {};
  }
}

// The help icon's tip: white, black text.
void AddBatchHelpTooltip(Hwnd icon) { AddControlTooltip(icon, "Click for Help", RGB(255, 255, 255), RGB(0, 0, 0)); }

void Beep(bool asterisk = true) { BatchBeep(1, asterisk); }

// ---- Popup -----------------------------------------------------------------------

void HidePopup() {
  if (BatchOrderWindow().popup) ShowWindow(BatchOrderWindow().popup, SW_HIDE);
}

// The remarks of one order at a time: an empty list is ignored, two or more selected rows bring a
// box, and no selection does nothing.
void ShowRemarksPopup() {
  BatchOrderWindowState& w = BatchOrderWindow();
  if (BatchListCount() == 0) return;
  const int selected = BatchSelectedCount();
  if (selected >= 2) {
    w.hooks.box(w.window, "Message for only one \nitem can be shown", "! Error !", MB_OK);
    return;
  }
  if (selected != 1 || !w.popup) return;
  const BatchOrderRecord* r = BatchRecordAt(FirstSelectedBatchEntry());
  if (!r) return;
  SetWindowText(w.popup, BatchField(r->Remarks));
  ShowWindow(w.popup, SW_SHOW);
}

LResult BatchListSubclassProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  // Runs before the list handles the press itself, so the popup follows the selection as it stood
  // before this click.
  if (message == WM_RBUTTONDOWN) ShowRemarksPopup();
  return CallWindowProc(g_listProc, list, message, wParam, lParam);
}

// ---- Commands ----------------------------------------------------------------------

void ListChanged() {
  ShowBatchSelectedCount();
  RefreshBatchTitle();
}

// The cache hint: the popup hidden, the toggle and the form follow the selection.
void SelectionChanged() {
  HidePopup();
  const int count = BatchListCount(), selected = BatchSelectedCount();
  // In an empty list the selected count equals the row count too (0 and 0), so the count is tested
  // first to keep the caption at "Select A&ll".
  SetBatchSelectAllCaption(count > 0 && selected == count);
  if (selected == 1) FillBatchEntryForm(FirstSelectedBatchEntry());
  else ClearBatchEntryForm();
}

void SelectAll() {
  const int count = BatchListCount();
  if (count == 0) {
    SetBatchReply(kNoOrdersText);
    Beep(false);
    return;
  }
  if (BatchSelectedCount() == count) {
    // Entry -1 stands for all rows. While auto submit is ticked the rows stay selected, and only
    // the caption and the form fields are reset.
    if (!BatchChecked(kBatchAutoSubmit)) SelectBatchEntry(-1, false);
    SetBatchSelectAllCaption(false);
    ClearBatchEntryFields();
  } else {
    SelectBatchEntry(-1, true);
    SetBatchSelectAllCaption(true);
  }
  ListChanged();
}

void FastEntry() {
  BatchOrderWindowState& w = BatchOrderWindow();
  std::string line = BatchControlText(kBatchFastEntry);
  // The same 99 characters that InitDialog sets as the limit of the edit field.
  if (line.size() > 99) line.resize(99);
  if (line.empty()) {
    Beep();
    SetBatchReply("Empty String not allowed");
    return;
  }
  // Rows and records share their numbers, so the position found here is also the row the new entry
  // is inserted at below.
  const int32_t position = FindFreeBatchOrderRecord(0);
  if (position < 0) {
    Beep(false);
    char text[96];
    std::snprintf(text, sizeof text, "Maximum Buffer Capacity = %d\nOrder Not Loaded", kBatchTableSize);
    w.hooks.box(w.window, text, "! Error !", MB_OK | MB_ICONSTOP);
    return;
  }
  const int result = ParseFastEntryLine(position, line);
  // A refused line gives its position back, so the next attempt can use it again. The typed text
  // stays in the field, with the focus on it for correction.
  if (result == 0) {
    BatchRecordAt(position)->Status = kBatchRecordFree;
    SetFocus(Item(kBatchFastEntry));
    return;
  }
  // Any other non-zero result lists the order as well, but leaves the reply line as it is.
  if (result == 1) SetBatchReply("");
  BatchRecordAt(position)->Status = kBatchRecordListed;
  SetBatchControlText(kBatchFastEntry, "");
  // The client type goes back to its first row after each entry unless "Retain" is ticked; then
  // the last row used is set again.
  SetBatchComboRow(kBatchFastClientType, BatchChecked(kBatchRetainBox) ? w.lastClientTypeRow : 0);
  AddBatchListEntry(position);
  ListChanged();
}

void Remove() {
  BatchOrderWindowState& w = BatchOrderWindow();
  if (BatchListCount() == 0) {
    SetBatchReply(kNoOrdersText);
    Beep(false);
    return;
  }
  // Counted once before the loop, because the list's own count falls with every row deleted.
  const int selected = BatchSelectedCount();
  if (selected == 0) {
    Beep();
    SetBatchReply("No order(s) selected");
    return;
  }
  if (w.hooks.box(w.window, "Confirm ?", "Delete --- ", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // Each pass deletes the first selected row and closes the gap in the table, so rows and records
  // agree again before the next search. With rows 1 and 3 selected, row 1 goes first; the old row
  // 3 is then row 2 in both list and table, and the second pass takes it.
  for (int n = 0; n < selected; ++n) {
    const int entry = FirstSelectedBatchEntry();
    if (entry < 0) break;
    RemoveBatchListEntry(entry);
    // Until the compaction below, the record still sits at its old position, so `entry` names it
    // even though its row is gone.
    BatchRecordAt(entry)->Status = kBatchRecordFree;
    CompactBatchOrderTable();
  }
  ClearBatchEntryFields();
  char text[64];
  std::snprintf(text, sizeof text, "%d Order(s) deleted", selected);
  SetBatchReply(text);
  ResetBatchSelectAll();
  RefreshBatchTitle();
}

void RemoveAll() {
  BatchOrderWindowState& w = BatchOrderWindow();
  const int count = BatchListCount();
  if (count == 0) {
    SetBatchReply(kNoOrdersText);
    Beep(false);
    return;
  }
  if (w.hooks.box(w.window, "Confirm ?", "Delete All Orders -- ", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  List().DeleteAllItems();
  // Every slot is reset, listed or not, so no compaction is needed afterwards. The rows went
  // first, which leaves none to ask for the text of an emptied record.
  for (BatchOrderRecord& r : *BatchTable()) r = BatchOrderRecord{};
  ClearBatchEntryFields();
  char text[64];
  std::snprintf(text, sizeof text, "%ld Order(s) deleted", long{count});
  SetBatchReply(text);
  ResetBatchSelectAll();
  RefreshBatchTitle();
}

// Gives back the controls that LoadFile disabled. After a good load it runs when
// kLoadErrorsClosedMessage arrives; after a refused one LoadFile calls it directly.
void LoadErrorsClosed() {
  EnableBatchLoadControls(1);
  EnableBatchControl(kBatchAutoSubmit, true);
  if (BatchChecked(kBatchAutoSubmit)) EnableAutoSubmitFields(true);
  SetFocus(BatchOrderWindow().list);
}

void LoadFile() {
  g_loadRunning = true;
  SetBatchReply("");
  CreateBatchLoadErrorsWindow();
  EnableBatchControl(kBatchAutoSubmit, false);
  // On the good path the controls are still disabled when this function returns, because they come
  // back only through LoadErrorsClosed.
  EnableBatchLoadControls(0);
  bool headerInvalid = false;
  const int ok = LoadBatchFile(&headerInvalid);
  if (ok && !headerInvalid) {
    // Going upwards lets each row be inserted at the number of its record: with three rows listed,
    // records loaded at 3 and 4 become rows 3 and 4.
    for (int32_t i = 0; i < kBatchTableSize; ++i) {
      BatchOrderRecord* r = BatchRecordAt(i);
      if (r->Status != kBatchRecordLoaded) continue;
      AddBatchListEntry(i);
      // Once marked listed, the record is no longer one that ReleaseLoadedBatchOrders would set
      // free.
      r->Status = kBatchRecordListed;
    }
    SetFocus(BatchOrderWindow().list);
    if (BatchListCount() > 0) {
      // Drops whatever was selected before the load, so that the first row ends up as the only
      // selected one and the form shows its order.
      SelectBatchEntry(-1, false);
      SelectBatchEntry(0, true);
    }
    ResetBatchSelectAll();
    if (BatchListCount() > 0) ShowBatchSelectedCount();
    else SetBatchReply("0 Order(s) loaded from file");
    RefreshBatchTitle();
    if (const Hwnd box = BatchOrderWindow().loadErrors) SetFocus(box);
  } else {
    CloseLoadFileErrorsBox();
    LoadErrorsClosed();
  }
  g_loadRunning = false;
}

void Save() {
  g_saveRunning = true;
  EnableBatchControl(kBatchAutoSubmit, false);
  EnableBatchControl(kBatchSave, false);
  EnableBatchLoadControls(0);
  // Listed orders sit at the front of the table, one for each row, so the row count also gives the
  // number of records to save.
  SaveBatchFile(BatchListCount());
  EnableBatchControl(kBatchSave, true);
  SetFocus(BatchOrderWindow().list);
  g_saveRunning = false;
  EnableBatchLoadControls(1);
  EnableBatchControl(kBatchAutoSubmit, true);
}

// Protection and rate exclude each other: ticking the box opens the protection field and locks the
// rate, unticking does the reverse. Either way a protection typed earlier is replaced by the
// default.
void MarketOrderClicked() {
  BatchOrderWindow().marketProtection = BatchDefaultProtection();
  SetBatchControlText(kBatchProtectionField, BatchDefaultProtectionText());
  const bool market = BatchChecked(kBatchMarketOrderBox);
  EnableBatchControl(kBatchProtectionField, market);
  EnableBatchControl(kBatchFormRate, !market);
}

void ResetProtection() {
  BatchOrderWindow().marketProtection = BatchDefaultProtection();
  SetBatchControlText(kBatchProtectionField, BatchDefaultProtectionText());
  EnableBatchControl(kBatchProtectionField, false);
}

// The protection is reset on every showing, since a window that was only hidden would otherwise
// still hold the value typed last time.
void Show(Hwnd dialog) {
  ShowWindow(dialog, SW_SHOW);
  BatchOrderWindow().hooks.toolbarCheck(kBatchToolbarButton, true);
  BringWindowToTop(dialog);
  SetFocus(BatchOrderWindow().list);
  SetBatchReply("");
  ResetProtection();
}

// Serves both WM_CLOSE and the show/hide message, so it works as a toggle: called on a hidden
// window it shows it, called on a visible one it closes it.
void Close(Hwnd dialog) {
  BatchOrderWindowState& w = BatchOrderWindow();
  if (!IsWindowVisible(dialog)) {
    Show(dialog);
    return;
  }
  if (g_loadRunning || g_saveRunning) {
    w.hooks.box(dialog, "Load/Save File window open.Cannot close Batch Order window.", "Error", MB_OK | MB_ICONSTOP);
    return;
  }
  ShowWindow(dialog, SW_HIDE);
  w.hooks.toolbarCheck(kBatchToolbarButton, false);
  // Destroying the window stops the auto submit timer and frees the table. With auto submit ticked
  // the window is therefore only hidden, and its orders and timer live on.
  if (!BatchChecked(kBatchAutoSubmit)) DestroyWindow(dialog);
}

void InitDialog(Hwnd dialog) {
  BatchOrderWindowState& w = BatchOrderWindow();
  // Stored before anything else, because Item and EnableBatchControl find the controls through
  // this handle.
  w.window = dialog;
  w.detachedTexts.clear();
  w.detachedChecks.clear();
  w.detachedRows.clear();
  // 1. The submission time log is the main window's; without it the window stays bare.
  if (!w.hooks.timeLogOpen()) {
    w.hooks.box(0, "Can't open ATFILE.txt File", "!! Error !!", MB_OK | MB_ICONSTOP);
    return;
  }
  // 2.
  for (int id : {kBatchHours, kBatchMinutes, kBatchSeconds}) SendDlgItemMessage(dialog, id, EM_LIMITTEXT, 2, 0);
  SetDlgItemText(dialog, kBatchHours, "HH");
  SetDlgItemText(dialog, kBatchMinutes, "MM");
  SetDlgItemText(dialog, kBatchSeconds, "SS");
  SendDlgItemMessage(dialog, kBatchFormType, EM_LIMITTEXT, 1, 0);
  SendDlgItemMessage(dialog, kBatchBulkId, EM_LIMITTEXT, 39, 0);
  SendDlgItemMessage(dialog, kBatchFormClientId, EM_LIMITTEXT, 11, 0);
  SendDlgItemMessage(dialog, kBatchFastEntry, EM_LIMITTEXT, 99, 0);
  SendDlgItemMessage(dialog, kBatchProtectionField, EM_LIMITTEXT, 4, 0);
  // 3.
  AddBatchHelpTooltip(Item(kBatchHelpIcon));
  ResetBatchRun();
  EnableBatchControl(kBatchStop, false);
  // 4.
  w.list = GetDlgItem(dialog, kBatchOrderList);
  ListView list(w.list);
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
  // Passed both as mask and as value, so only these three styles are touched.
  list.SetExtendedStyle(extended, extended);
  if (!list.InsertColumns(kColumns)) return;
  // 5.
  for (int id : {kBatchFastRetention, kBatchFormRetention}) {
    ComboBox box(Item(id));
    // The row order differs from the Retention codes in a record: IOC is row 2 here but code 0
    // there, so a row number must be translated before it is stored.
    for (const char* r : {"EOTODY", "EOSESS", "IOC"}) box.AddString(r);
    box.SetCurSel(0);
  }
  for (int id : {kBatchFastClientType, kBatchFormClientType}) {
    ComboBox box(Item(id));
    for (const ClientTypeRow& row : ClientTypeTable) box.AddString(row.Name);
    box.SetCurSel(0);
  }
  // 6.
  if (!BatchLoggedOnHost()) EnableBatchControl(kBatchSubmit, false);
  // 7.
  g_listProc = SubclassWindow(w.list, BatchListSubclassProc);
  Rect client{};
  GetWindowRect(w.list, &client);
  // The remarks popup goes just below the list: the list's lower left corner is turned from screen
  // into dialog coordinates, then moved 3 right and 8 down. It is created without WS_VISIBLE and
  // stays hidden until a right click.
  Point corner{client.left, client.bottom};
  ScreenToClient(dialog, &corner);
  w.popup = CreateWindow("EDIT", "", WS_CHILD | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, corner.x + 3, corner.y + 8,
                         client.right - client.left, 26, dialog, 0, 0, nullptr);
  // 9.
  ResetProtection();
  // 10.
  w.hooks.restorePosition(kBatchPositionName, dialog);
  RefreshBatchTitle();
  InstallNoSpaceEditFilter(Item(kBatchFormRate));
}

LResult HandleNotify(const NmHdr& header, LParam lParam) {
  if (static_cast<int>(header.idFrom) != kBatchOrderList) return 0;
  switch (header.code) {
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
      if (!WantsItemText(info->item)) return 0;
      // The row number is used as the record position without any mapping, which is why rows and
      // records must stay in the same order. A row with no record behind it gets an empty text.
      const BatchOrderRecord* r = BatchRecordAt(info->item.iItem);
      SetCallbackText(info->item, r ? CellText(*r, info->item.iSubItem) : std::string());
      return 0;
    }
    case LVN_COLUMNCLICK: SortBatchOrders(reinterpret_cast<const NmListView*>(lParam)->iSubItem); return 0;
    // Comes for changes made by mouse, by keyboard or by code, so a call to SelectBatchEntry
    // updates the form through here too.
    case LVN_ITEMCHANGED: SelectionChanged(); return 0;
    case NM_CLICK: ListChanged(); return 0;
    default: return 0;
  }
}

bool HandleCommand(Hwnd dialog, int id, uint32_t code) {
  if ((id == kBatchFastEntry || id == kBatchReplyLine) && code == EN_SETFOCUS) {
    SetBatchReply("");
    return true;
  }
  if (id == kBatchFormClientType && (code == CBN_SELCHANGE || code == CBN_KILLFOCUS || code == CBN_SELENDCANCEL)) {
    ApplyBatchClientType();
    return true;
  }
  if (id == kBatchHelpIcon && code == STN_CLICKED) {
    BatchOrderWindow().hooks.showHelp("kdp32.hlp", 2);
    return true;
  }
  // BN_CLICKED is 0, which is also the code that Enter and Escape arrive with as IDOK and
  // IDCANCEL. Handlers for other notification codes have to stand above this line.
  if (code != BN_CLICKED) return false;
  BatchRunState& run = BatchRun();
  switch (id) {
    case kBatchSelectAll: SelectAll(); return true;
    case kBatchSubmit: SubmitBatchOrders(false); return true;
    case kBatchStop: StopBatchOrders(); return true;
    case kBatchRemove: Remove(); return true;
    case kBatchRemoveAll: RemoveAll(); return true;
    case kBatchLoadFile: LoadFile(); return true;
    case kBatchSave: Save(); return true;
    case kBatchChange: ChangeBatchOrder(); return true;
    case kBatchBulkBox: BulkPriceBoxClicked(); return true;
    case kBatchChangePrice: ChangeBatchPrice(); return true;
    case kBatchAutoSubmit: AutoSubmitClicked(); return true;
    case kBatchSetTime: SetAutoSubmitTime(); return true;
    case kBatchMarketOrderBox: MarketOrderClicked(); return true;
    case kBatchRetainBox:
      if (!BatchChecked(kBatchRetainBox)) SetBatchComboRow(kBatchFastClientType, 0);
      return true;
    case IDOK:
    case kBatchEnter:
      // Enter first serves as a stop key: during a run it asks for the stop wherever the focus is.
      // Without a run, or once the stop is requested, it takes the fast entry line, provided the
      // focus is in that field.
      if (run.running && !run.stopRequested) StopBatchOrders();
      else if (GetFocus() == Item(kBatchFastEntry)) FastEntry();
      return true;
    case IDCANCEL:
      // Close would show a hidden window, so Escape is passed to it only while the window is
      // visible. The focus is handed on before the window disappears.
      if (IsWindowVisible(dialog)) {
        FocusVisibleWindowBelow(dialog);
        Close(dialog);
      }
      return true;
    default: return false;
  }
}

void Destroyed(Hwnd dialog) {
  BatchOrderWindowState& w = BatchOrderWindow();
  if (w.window != dialog) return;
  // The timer is stopped before the table is freed, so no tick follows once the records are gone.
  StopAutoSubmitTimer();
  FreeBatchOrderTable();
  // The list gets its own procedure back before the saved pointer is cleared, as the subclass
  // cannot pass messages on without it.
  if (g_listProc && w.list) SubclassWindow(w.list, g_listProc);
  g_listProc = nullptr;
  w.hooks.savePosition(kBatchPositionName, dialog);
  // Cleared after the last use of the handles. From here on the list helpers report no rows and no
  // selection, and CreateBatchOrderWindow can build a new window.
  w.window = w.list = w.popup = 0;
  w.hooks.destroyed();
}

}  // namespace

// The style has no WS_VISIBLE, so the template itself does not ask for the window to be shown;
// Show does that later.
const DialogTemplate BatchOrderTemplate{"BATLOAD",
                                        "Batch Submission - Orders",
                                        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
                                        DlgRect{0, 0, 390, 248},
                                        DialogFont{"MS Sans Serif", 8},
                                        Items()};

// At most one window exists: a second call returns the living one. The handlers rely on the table
// being there, so it is allocated before the dialog and freed again if the dialog cannot be
// created.
Hwnd CreateBatchOrderWindow(Hwnd mainWindow) {
  BatchOrderWindowState& w = BatchOrderWindow();
  if (w.window && IsWindow(w.window)) return w.window;
  w.mainWindow = mainWindow;
  if (!AllocateBatchOrderTable()) return 0;
  const Hwnd dialog = CreateDialog(BatchOrderTemplate, mainWindow, BatchOrderDlgProc);
  if (!dialog) FreeBatchOrderTable();
  return dialog;
}

// Unlike Close, this destroys the window whether or not auto submit is ticked or a file is being
// loaded or saved.
void DestroyBatchOrderWindow() {
  if (const Hwnd w = BatchOrderWindowHandle()) {
    ShowWindow(w, SW_HIDE);
    BatchOrderWindow().hooks.toolbarCheck(kBatchToolbarButton, false);
    DestroyWindow(w);
  }
}

// The list helpers test the handle first, so they may be called before InitDialog has stored it or
// after Destroyed has cleared it; a missing list counts as empty.
int BatchListCount() { return BatchOrderWindow().list ? List().ItemCount() : 0; }
int BatchSelectedCount() { return BatchOrderWindow().list ? List().SelectedCount() : 0; }
bool BatchEntrySelected(int entry) {
  if (!BatchOrderWindow().list) return false;
  const std::vector<int> rows = List().SelectedItems();
  return std::find(rows.begin(), rows.end(), entry) != rows.end();
}
// An entry of -1 addresses all rows at once, as SelectAll and LoadFile use it.
void SelectBatchEntry(int entry, bool selected) {
  if (BatchOrderWindow().list) List().Select(entry, selected);
}
int FirstSelectedBatchEntry() { return BatchOrderWindow().list ? List().NextItem(-1, LVNI_SELECTED) : -1; }
void AddBatchListEntry(int position) {
  // The row carries no text of its own; its cells are asked for through LVN_GETDISPINFO when they
  // are drawn.
  if (BatchOrderWindow().list) List().InsertCallbackItem(position, position, 0);
}
void RemoveBatchListEntry(int entry) {
  if (BatchOrderWindow().list) List().DeleteItem(entry);
}
void RedrawBatchList() {
  if (BatchOrderWindow().list) InvalidateRect(BatchOrderWindow().list, nullptr, true);
}

std::string BatchTitleText(int count) {
  char text[80];
  std::snprintf(text, sizeof text, "Batch Submission - Orders (Total Count : %d)", count);
  return text;
}

void RefreshBatchTitle() {
  if (BatchOrderWindowHandle()) SetWindowText(BatchOrderWindowHandle(), BatchTitleText(BatchListCount()));
}

void ShowBatchSelectedCount() {
  // With no rows the reply line keeps the message it already shows.
  if (BatchListCount() == 0) return;
  char text[64];
  std::snprintf(text, sizeof text, "%d Order(s) Selected", BatchSelectedCount());
  SetBatchReply(text);
}

void SetBatchSelectAllCaption(bool all) {
  g_selectAllToggle = all;
  if (BatchOrderWindowHandle()) SetDlgItemText(BatchOrderWindowHandle(), kBatchSelectAll, all ? kDeselectAllText : kSelectAllText);
}
void ResetBatchSelectAll() { SetBatchSelectAllCaption(false); }

void EnableBatchControl(int id, bool enable) {
  if (BatchOrderWindowHandle()) EnableWindow(Item(id), enable);
}

void EnableBatchLoadControls(int enable) {
  if (!BatchOrderWindowHandle()) return;
  for (int id : {kBatchRemove, kBatchLoadFile, kBatchRemoveAll, kBatchChange, kBatchSelectAll, kBatchSave})
    EnableBatchControl(id, enable != 0);
  // Submission also needs the host logon, so enabling the group does not open this button while
  // logged off.
  EnableBatchControl(kBatchSubmit, enable != 0 && BatchLoggedOnHost());
  if (!enable) EnableAutoSubmitFields(false);
  else EnableAutoSubmitFields(BatchChecked(kBatchAutoSubmit));
}

void ClearBatchEntryFields() {
  for (int id : {kBatchFormScrip, kBatchFormSide, kBatchFormRate, kBatchFormTotalQty, kBatchFormRevealedQty,
                 kBatchFormClientId, kBatchFormType, kBatchBulkId, kBatchBulkPrice})
    SetBatchControlText(id, "");
  SetBatchComboRow(kBatchFormClientType, 0);
  // ApplyBatchClientType may have locked this field for OWN, so clearing the form opens it again.
  EnableBatchControl(kBatchFormClientId, true);
}

void ApplyBatchClientType() {
  BatchOrderWindowState& w = BatchOrderWindow();
  const std::string type = BatchComboText(kBatchFormClientType);
  if (BatchSelectedCount() == 1) {
    if (type != "OWN") {
      EnableBatchControl(kBatchFormClientId, true);
      // Leaving OWN clears the id, because the text there is the "OWN" filled in below. A change
      // between two other types keeps the id that was typed.
      if (w.rememberedClientType == "OWN") SetBatchControlText(kBatchFormClientId, "");
    } else {
      EnableBatchControl(kBatchFormClientId, false);
      SetBatchControlText(kBatchFormClientId, "OWN");
    }
  }
  // Remembered even when no single row is selected, so that the next call compares with the latest
  // type.
  w.rememberedClientType = type;
}

bool CompareBatchOrders(const BatchOrderRecord& a, const BatchOrderRecord& b, int column, bool flag) {
  // With `flag` false 100 comes before 500, with true after it. Equal numbers are ordered by scrip
  // index, upwards in both directions.
  auto numbers = [&](int64_t x, int64_t y) {
    if (x == y) {
      const int32_t i = a.ScripIndex, j = b.ScripIndex;
      return i < j;
    }
    return flag ? x > y : x < y;
  };
  // Texts run the other way round from numbers: `flag` true gives A to Z. Equal texts return false
  // both ways, so the stable sort leaves them in their present order.
  auto texts = [&](const std::string& x, const std::string& y) {
    const int c = x.compare(y);
    return flag ? c < 0 : c > 0;
  };
  switch (column) {
    case 1: return numbers(a.TotalQty, b.TotalQty);
    case 2: return numbers(a.RevealedQty, b.RevealedQty);
    case 4: return numbers(a.Rate, b.Rate);
    case 3: return texts(CellText(a, 3), CellText(b, 3));
    case 5: return texts(BatchField(a.ClientId), BatchField(b.ClientId));
    default: return false;
  }
}

void SortBatchOrders(int column) {
  if (column < 1 || column > 5 || !BatchTable()) return;
  const int n = BatchListCount();
  BatchOrderTable& table = *BatchTable();
  // Only the first n records are sorted, those behind the rows. The list itself is not reordered;
  // its rows simply draw the records now at their positions.
  std::stable_sort(table.begin(), table.begin() + n, [column](const BatchOrderRecord& a, const BatchOrderRecord& b) {
    return CompareBatchOrders(a, b, column, g_sortFlag);
  });
  // The records carried their old index along in the sort, so each index is set to the new
  // position again.
  for (int i = 0; i < n; ++i) table[static_cast<size_t>(i)].RecordIndex = i;
  g_sortFlag = !g_sortFlag;
  RedrawBatchList();
}

intptr_t BatchOrderDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: InitDialog(dialog); return 1;
    case WM_NOTIFY:
      if (!lParam) return 0;
      // A dialog procedure's return value only says that the message was handled; the
      // notification's real result has to go through DWLP_MSGRESULT.
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, HandleNotify(*reinterpret_cast<const NmHdr*>(lParam), lParam));
      return 1;
    case WM_COMMAND: return HandleCommand(dialog, LOWORD(wParam), HIWORD(wParam)) ? 1 : 0;
    case WM_CLOSE:
    case ipc::AM_SHOW_HIDE: Close(dialog); return 1;
    // Returning 0 leaves the activation itself to the default handling.
    case WM_MOUSEACTIVATE: SetFocus(dialog); return 0;
    case WM_SIZE:
      if (BatchOrderWindow().list) {
        Rect r{};
        GetWindowRect(BatchOrderWindow().list, &r);
        // MoveWindow expects a child's place in dialog coordinates, hence the conversion. The list
        // keeps its corner and a height of 196 and takes the full new width.
        Point p{r.left, r.top};
        ScreenToClient(dialog, &p);
        MoveWindow(BatchOrderWindow().list, p.x, p.y, LOWORD(lParam), 196, true);
      }
      return 0;
    case kLimitsChangedMessage: {
      if (IsWindowVisible(dialog) && BatchWarningLimitSwitchedOn()) {
        ShowOrderWarningList(BatchListCount());
        EnableBatchControl(kBatchSubmit, true);
      }
      return 1;
    }
    case kLoadErrorsClosedMessage: LoadErrorsClosed(); return 1;
    case kBatchProgressMessage: HandleBatchProgress(wParam, lParam); return 1;
    case WM_TIMER:
      // Two neighbouring timer ids lead to the same tick; any other timer is ignored.
      if (wParam == kAutoSubmitTimer || wParam == kAutoSubmitTimer + 1) AutoSubmitTimerTick();
      return 1;
    case WM_DESTROY: Destroyed(dialog); return 0;
    default: return 0;
  }
}

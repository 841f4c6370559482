/*
 * Loads a confirmation file into a fixed table of slots, lists the accepted records and submits
 * the selected ones one at a time. The item data of a list row is its slot number, which stays
 * valid while rows are deleted and positions shift. A slot's state is 0 when free, 2 while its
 * file is still being read and 1 once listed. Submission is a chain: SubmitCurrent sends one
 * record, and the kBatchOutcomeMessage that answers it makes TakeOutcome pick the next selected
 * row, until EndOfSubmission. The table is allocated before the dialog is created and released in
 * WM_DESTROY.
 */
#include "workstation/auctions/custodial/custodial_batch_window.h"

#include <cstdio>
#include <fstream>
#include <new>
#include <optional>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/auctions/custodial/custodial_authorisation_window.h"
#include "workstation/auctions/custodial/custodial_batch_lines.h"
#include "workstation/limits/admin/load_file_errors_box.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kBatchPositionName = "BAT6A7A";
constexpr int kPopup = 2735;
constexpr int kBatchRowHeight = 20;
// Must cover the sum of kWidths, which is 287, or the last column could not be scrolled fully into
// view.
constexpr int kBatchExtentChars = 290;
// Column widths in average characters, shared by the header and the rows so that both stay
// aligned.
constexpr int kWidths[kSixSevenColumns] = {6, 10, 12, 14, 5, 12, 22, 6, 27, 12, 26, 22,
                                           6, 6,  9,  7,  12, 14, 7, 10, 17, 15, 10};
constexpr int kErrorsList = 440, kErrorsTotal = 441, kErrorsCount = 442, kErrorsWarnings = 444, kErrorsOk = 443;

std::unique_ptr<BatchConfirmState>& BatchPointer() {
  static auto state = std::make_unique<BatchConfirmState>();
  return state;
}

// A handle whose window has been destroyed is reported as 0, so callers need only one test.
Hwnd BatchWindow() {
  const Hwnd w = BatchConfirm().window;
  return w && IsWindow(w) ? w : Hwnd{0};
}
Hwnd BatchItem(int id) { return GetDlgItem(BatchWindow(), id); }
Hwnd BatchList() { return BatchItem(kBatchConfirmList); }
void BatchReply(std::string_view text) {
  if (BatchWindow()) SetDlgItemText(BatchWindow(), kBatchConfirmReply, text);
}
CustodialServices& Services() { return SixSeven().services; }

// The bounds check also catches -1, from LB_ERR or an unset current record: as uintptr_t it
// becomes a huge number and yields nullptr.
CustodialBatchRecord* SlotAt(uintptr_t slot) {
  auto& t = BatchConfirm().table;
  return slot < t.size() ? &t[slot] : nullptr;
}

// The table's room: 2000 slots; false when it cannot be had.
bool AllocBatchStore() {
  try {
    BatchConfirm().table.resize(kBatchConfirmSlots);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void ClearBatchStore() {
  for (CustodialBatchRecord& r : BatchConfirm().table) r = CustodialBatchRecord{};
}

void ShowBatchCapacityError() {
  char text[80];
  std::snprintf(text, sizeof text, "Maximum Buffer Capacity = %d\nFile Not Loaded", kBatchConfirmSlots);
  MessageBox(BatchWindow(), text, "! Error !", MB_OK | MB_ICONSTOP);
}

Hwnd CreateBatchConfirmDialog(Hwnd mainWindow) {
  const Hwnd dialog = CreateDialog(BAT6A7A, mainWindow, BatchConfirmDlgProc);
  if (!dialog) MessageBox(mainWindow, "6a7a Batch Confirmation Dialog creation Failed !!", "ERROR", MB_OK | MB_ICONSTOP);
  return dialog;
}

// Returns the first free slot at or after start, or -1 when there is none. A negative start counts
// as 0.
int FindFreeBatchSlot(int start) {
  const auto& t = BatchConfirm().table;
  for (size_t i = size_t(std::max(start, 0)); i < t.size(); ++i)
    if (t[i].state == 0) return int(i);
  return -1;
}

// The selected items in list order; nullopt when their room cannot be had.
std::optional<std::vector<int>> SelectedItems() {
  const Hwnd list = BatchList();
  const int n = int(SendMessage(list, LB_GETSELCOUNT, 0, 0));
  std::vector<int> items;
  try {
    items.resize(size_t(std::max(n, 0)));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  if (n > 0) SendMessage(list, LB_GETSELITEMS, WParam(n), LParam(items.data()));
  return items;
}

// The row has to be searched for each time, because deleting a row moves up those below it: once
// row 0 is gone, the slot shown in row 1 is found in row 0.
int ItemOfSlot(int slot) {
  const int n = int(SendMessage(BatchList(), LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (int(SendMessage(BatchList(), LB_GETITEMDATA, WParam(i), 0)) == slot) return i;
  return -1;
}

void SaveMenuEnabled(bool on) {
  if (const HMenu m = GetSystemMenu(BatchWindow(), false)) EnableMenuItem(m, kBatchConfirmSaveCommand, on ? MF_ENABLED : MF_GRAYED);
}

// The authorisation window's Submit, list and "S&ave" popup, and the toolbar's 1438.
void AuthorisationParts(bool on) {
  const Hwnd a = SixSeven().window;
  if (a && IsWindow(a)) {
    EnableWindow(GetDlgItem(a, kSixSevenSubmit), on);
    EnableWindow(GetDlgItem(a, kSixSevenList), on);
    if (const HMenu m = GetSystemMenu(a, false))
      EnableMenuItem(m, kSixSevenSavePopupPosition, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  }
  Services().toolbarButton(true, on);
}

// Undoes what SubmitBatchFile locked, then ends the holding of custodian updates and applies those
// that piled up during the batch.
void EndOfSubmission() {
  BatchConfirmState& b = BatchConfirm();
  if (const HMenu m = GetSystemMenu(BatchWindow(), false)) EnableMenuItem(m, SC_CLOSE, MF_ENABLED);
  EnableBatchButtons(1);
  char text[96];
  std::snprintf(text, sizeof text, " %d Bank and %d PMS  6a7a(s) submitted", b.bankCount, b.pmsCount);
  BatchReply(text);
  SixSeven().holding = false;
  if (!SixSeven().store.held.empty()) ApplyHeldCustodianUpdates();
}

// A current record that is not a valid slot ends the submission. The text of a record settled at
// once is stored in the record, where a right click on its row can show it.
void SubmitCurrent() {
  BatchConfirmState& b = BatchConfirm();
  CustodialBatchRecord* r = SlotAt(uintptr_t(b.current));
  if (!r) return EndOfSubmission();
  std::string replyText;
  if (SubmitBatchRecord(*r, replyText) == 1) SetField(r->replyText, replyText);
}

// The item's record becomes the record in flight, the caret on it.
void TakeItem(int item) {
  SendMessage(BatchList(), LB_SETCARETINDEX, WParam(item), 0);
  BatchConfirm().current = int(SendMessage(BatchList(), LB_GETITEMDATA, WParam(item), 0));
}

// kRequestFailed aborts the whole batch. An outcome of 1 deletes the row and frees its slot; after
// any other outcome the record stays listed, so that it can be looked at, saved or selected again.
void TakeOutcome(WParam outcome) {
  BatchConfirmState& b = BatchConfirm();
  if (outcome == kRequestFailed) {
    MessageBox(BatchWindow(), "Operation Failed.\nAborting Batch 6a7a(s) Submission.", "!Error!", MB_OK | MB_ICONSTOP);
    return EndOfSubmission();
  }
  const int item = ItemOfSlot(b.current);
  if (outcome == 1) {
    if (item >= 0) SendMessage(BatchList(), LB_DELETESTRING, WParam(item), 0);
    if (CustodialBatchRecord* r = SlotAt(uintptr_t(b.current))) r->state = 0;
    char text[96];
    std::snprintf(text, sizeof text, "Selected : %ld  Submitted : %d Bank and %d PMS ", long(b.selectedAtStart),
                  b.bankCount, b.pmsCount);
    BatchReply(text);
  }
  // A record that stayed must be deselected, or it would be the first selected row again and be
  // sent without end. The row is looked up afresh because a deleted one gives -1, and LB_SETSEL
  // with -1 would deselect every row.
  const int still = ItemOfSlot(b.current);
  if (still >= 0) SendMessage(BatchList(), LB_SETSEL, 0, LParam(still));
  // Asked only now, so the answer holds just the records still to be sent. With rows 0, 1 and 2
  // selected and row 0 deleted, it is rows 0 and 1, and row 0 goes next.
  const std::optional<std::vector<int>> items = SelectedItems();
  if (!items) MessageBox(BatchWindow(), "Handle Failed in IDC_B6A7ASUBMIT", "Batch Confirmation", MB_OK);
  // A failure ends the submission as its last record would, so the held updates are not kept back for good.
  if (!items || items->empty()) {
    EndOfSubmission();
    EnableSixSevenControls(1);
    return;
  }
  TakeItem(items->front());
  SubmitCurrent();
}

// Locks the Save command, the parts of the authorisation window and both buttons before the file
// is chosen. After a successful load they come back through kBatchButtonsBackMessage, which the
// callback of the errors box posts.
void LoadFile() {
  BatchConfirmState& b = BatchConfirm();
  SaveMenuEnabled(false);
  AuthorisationParts(false);
  // The rows go before the table is cleared, since they refer to its slots.
  SendMessage(BatchList(), LB_RESETCONTENT, 0, 0);
  ClearBatchStore();
  const Hwnd batch = BatchWindow();
  // The window handle is captured by value and tested again inside, because the batch window may
  // be gone when the callback runs.
  b.loadErrors = CreateLoadFileErrorsBox(GetParent(batch) ? GetParent(batch) : batch, [batch] {
    BatchConfirm().loadErrors = 0;
    if (batch && IsWindow(batch)) PostMessage(batch, kBatchButtonsBackMessage, 0, 0);
  }, kBatchConfirmErrorsForm);
  if (b.loadErrors) SetWindowText(b.loadErrors, "6a7a - Load File Errors");
  EnableBatchButtons(0);
  // While this flag is set CloseBatch refuses to close the window, which the rest of this function
  // still needs once the file dialog returns.
  SixSeven().batchFileDialogOpen = true;
  const std::string path = Services().chooseLoadFile(batch);
  SixSeven().batchFileDialogOpen = false;
  // A cancelled dialog and a failed load end alike: the locks are lifted, the errors box is closed
  // and the buttons return with the posted message.
  if (path.empty() || !LoadBatchConfirmFile(path)) {
    SaveMenuEnabled(true);
    AuthorisationParts(true);
    if (b.loadErrors) CloseLoadFileErrorsBox();
    PostMessage(batch, kBatchButtonsBackMessage, 0, 0);
    return;
  }
  int bank = 0, pms = 0;
  // State 2 marks the records accepted from this file. The list is owner-drawn without
  // LBS_HASSTRINGS, so LB_ADDSTRING stores the slot number itself as the item data. Delivery
  // method 'B' counts as Bank and any other as PMS.
  for (size_t i = 0; i < b.table.size(); ++i) {
    if (b.table[i].state != 2) continue;
    SendMessage(BatchList(), LB_ADDSTRING, 0, LParam(i));
    b.table[i].state = 1;
    (b.table[i].deliveryMethod == 'B' ? bank : pms)++;
  }
  char text[96];
  std::snprintf(text, sizeof text, "%d Bank and %d PMS 6a7a(s) loaded from file", bank, pms);
  BatchReply(text);
  SetFocus(BatchList());
  SendMessage(BatchList(), LB_SETCARETINDEX, 0, 0);
  if (b.loadErrors) SetFocus(b.loadErrors);
}

// Saves whatever is still listed, which includes records that were never submitted. The count is
// tested first, so no file name is asked for when there is nothing to write.
void SaveRejected(Hwnd window) {
  const int n = int(SendMessage(BatchList(), LB_GETCOUNT, 0, 0));
  if (n < 0) {
    MessageBox(window, "Unable to read from list box\n Can not Save Rejected Batch 6a7a!!", "Batch Confirmation", MB_OK);
    return;
  }
  if (n == 0) {
    MessageBox(window, "No 6a7a present!!", "Batch Confirmation", MB_OK);
    return;
  }
  const std::string path = Services().chooseSaveFile(window, 11);
  if (path.empty()) return;
  char text[600];
  // Binary mode writes the lines exactly as BatchConfirmLine builds them, with no conversion of
  // line ends.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::snprintf(text, sizeof text, "Can't Open Batch 6a7a Save-file :  %s", path.c_str());
    MessageBox(window, text, "ERROR", MB_OK | MB_ICONSTOP);
    return;
  }
  const HCursor before = SetCursor(LoadCursor(0, IDC_WAIT));
  WriteRejectedBatchRecords(file);
  std::fclose(file);
  SetCursor(before);
  std::snprintf(text, sizeof text, "Rejected 6a7as saved in file : %s", path.c_str());
  MessageBox(window, text, "MESSAGE", MB_OK);
}

// Columns 3, 11, 18 and 22 are worked out here. For the others the record is copied into a
// CustodialConfirmRecord and given to SixSevenCellText, so a field added to those columns must be
// copied below as well.
std::string CellText(const CustodialBatchRecord& b, int column) {
  const CommentCodes& codes = SixSeven().commentCodes;
  switch (column) {
    // Shows the display name up to its first blank, or all of it when it has none; a scrip code
    // not found in the master leaves the cell empty.
    case 3: {
      const int32_t i = FindScripByCode(b.scripCode);
      const auto& master = ScripMaster().scripMaster;
      if (i < 0 || size_t(i) >= master.size()) return "";
      const std::string name = FieldText(master[size_t(i)].DisplayName);
      return name.substr(0, name.find(' '));
    }
    case 11: {
      const std::string* d = CommentDescription(FieldText(b.commentCode), codes);
      return d ? *d : " ";
    }
    // Gives the starting year of a year that runs from April: 2003-02-14 shows 2002 and 2003-04-01
    // shows 2003. A date too short to hold a year shows 0.
    case 18: {
      const std::string date = FieldText(b.settlementDate);
      int year = date.size() >= 4 ? std::atoi(date.substr(0, 4).c_str()) : 0;
      if (date.size() >= 7 && std::atoi(date.substr(5, 2).c_str()) < 4) --year;
      return std::to_string(year);
    }
    case 22: return b.blockDeal == 1 ? "Y" : b.blockDeal == 0 ? "N" : " ";
    default: break;
  }
  CustodialConfirmRecord r;
  r.counterpartyCode = b.counterpartyCode, r.confirmationId = b.confirmationId, r.scripCode = b.scripCode;
  r.buySell = b.buySell, r.quantity = b.quantity, r.contractValue = b.contractValue, r.confirmFlag = b.confirmFlag;
  SetField(r.contractNumber, FieldText(b.contractNumber));
  SetField(r.contractDate, FieldText(b.contractDate));
  SetField(r.clientCode, FieldText(b.clientCode));
  r.transactionCode = b.transactionCode, r.deliveryMethod = b.deliveryMethod, r.tradeId = b.tradeId;
  r.settlementNumber = b.settlementNumber;
  SetField(r.settlementDate, FieldText(b.settlementDate));
  SetField(r.isin, FieldText(b.isin));
  r.physicalQty = b.physicalQty, r.dematDepraQty = b.dematDepraQty, r.dematCdsQty = b.dematCdsQty;
  return SixSevenCellText(r, column);
}

// Draws both the header list and the record list, told apart by the control id. For the header the
// item data is the title row, 0 or 1; for the records it is the slot.
void Draw(const DrawItemStruct& item) {
  if (!item.hDC) return;
  const bool header = item.CtlID == kBatchConfirmHeader;
  // An item id of -1 means that an empty list has the focus. A bare change of selection or focus
  // is drawn over the existing row without painting its texts again.
  if (!header && item.itemID == 0xFFFFFFFFu) return DrawItemFocus(item, -1);
  if (!header && item.itemAction == ODA_SELECT) return DrawItemSelection(item, 0);
  if (!header && item.itemAction == ODA_FOCUS) return DrawItemFocus(item, -1);
  FillRect(item.hDC, &item.rcItem, HBrush(GetStockObject(WHITE_BRUSH)));
  const CustodialBatchRecord* b = header ? nullptr : SlotAt(item.itemData);
  if (!header && !b) return;
  SetBkMode(item.hDC, TRANSPARENT);
  // Buy rows are red, sell rows blue and rows with another flag navy; the header is maroon.
  SetTextColor(item.hDC, header ? RGB(128, 0, 0) : b->buySell == 'B' ? RGB(255, 0, 0) : b->buySell == 'S' ? RGB(0, 0, 255) : RGB(0, 0, 128));
  Rect row = item.rcItem;
  if (!header) row.left += 2, row.top += 2, row.right -= 2, row.bottom -= 2;
  int x = row.left;
  for (int c = 0; c < kSixSevenColumns; ++c) {
    Rect cell = row;
    cell.left = x;
    cell.right = x + kWidths[c] * SixSeven().averageWidth;
    const std::string text = header ? SixSevenColumnTitle(c, int(item.itemData)) : CellText(*b, c);
    DrawText(item.hDC, text, &cell, DT_LEFT | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    x = cell.right;
  }
  // The white fill above has wiped these marks, so a full repaint has to draw them again.
  if (!header && (item.itemState & ODS_SELECTED)) DrawItemSelection(item, 0);
  if (!header && (item.itemState & ODS_FOCUS)) DrawItemFocus(item, -1);
}

WndProc g_batchListProc = nullptr;
LResult BatchListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  BatchConfirmState& b = BatchConfirm();
  // The reply text shows for as long as the right button is held. It belongs to the single
  // selected row, which need not be the one under the pointer.
  if (message == WM_RBUTTONDOWN) {
    const std::vector<int> items = SelectedItems().value_or(std::vector<int>{});
    if (items.size() > 1) {
      MessageBox(BatchWindow(), "Message for only one \nitem can be shown", "! Error !", MB_OK);
    } else if (items.size() == 1) {
      if (const CustodialBatchRecord* r = SlotAt(uintptr_t(SendMessage(list, LB_GETITEMDATA, WParam(items[0]), 0)))) {
        SetWindowText(b.popup, FieldText(r->replyText));
        ShowWindow(b.popup, SW_SHOW);
      }
    }
  } else if (message == WM_RBUTTONUP && b.popup) {
    ShowWindow(b.popup, SW_HIDE);
    SetWindowText(b.popup, "");
  }
  const LResult result = CallWindowProc(g_batchListProc, list, message, wParam, lParam);
  // Forwarded after the list has handled the scroll itself, so that the column titles follow the
  // rows.
  if (message == WM_HSCROLL) SendMessage(BatchItem(kBatchConfirmHeader), WM_HSCROLL, wParam, 0);
  return result;
}

// Runs once for each dialog. The handle is stored first because BatchWindow, and with it every
// helper that looks up a control, depends on it.
void InitialiseBatch(Hwnd dialog) {
  BatchConfirmState& b = BatchConfirm();
  b.window = dialog;
  TrimSystemMenu(dialog);
  const Hwnd header = GetDlgItem(dialog, kBatchConfirmHeader);
  // The two header items carry 0 and 1, which Draw passes to SixSevenColumnTitle as the row of the
  // title.
  SendMessage(header, LB_ADDSTRING, 0, 0);
  SendMessage(header, LB_ADDSTRING, 0, 1);
  if (const HMenu m = GetSystemMenu(dialog, false)) {
    if (!AppendMenu(m, MF_SEPARATOR, 0, "") || !AppendMenu(m, MF_STRING, kBatchConfirmSaveCommand, "S&ave B6a7a"))
      MessageBox(dialog, "AppendMenu Failed", "MES", MB_OK);
  } else {
    MessageBox(dialog, "GetSystemMenu Failed", "MES", MB_OK);
  }
  if (!Services().loggedOn()) EnableWindow(GetDlgItem(dialog, kBatchConfirmSubmit), false);
  g_batchListProc = SubclassWindow(GetDlgItem(dialog, kBatchConfirmList), BatchListProc);
  b.popup = GetDlgItem(dialog, kPopup);
  RestoreWindowPosition(kBatchPositionName, dialog);
}

// Closing by the user can be refused, and it also closes the errors box and gives the Batch Load
// button back; the AM_SHOW_HIDE toggle skips all that. DestroyWindow runs WM_DESTROY before it
// returns, so the list is emptied while its handle can still be looked up.
void CloseBatch(Hwnd window, bool fromCloseBox) {
  BatchConfirmState& b = BatchConfirm();
  if (fromCloseBox) {
    if (SixSeven().batchFileDialogOpen) {
      MessageBox(window, "Load File window open.Cannot close window.", "Error", MB_OK | MB_ICONSTOP);
      return;
    }
    if (b.loadErrors) CloseLoadFileErrorsBox();
    if (const Hwnd a = SixSeven().window; a && IsWindow(a)) EnableWindow(GetDlgItem(a, kSixSevenBatchLoad), true);
  }
  ShowWindow(window, SW_HIDE);
  SendMessage(BatchList(), LB_RESETCONTENT, 0, 0);
  DestroyWindow(window);
}

}  // namespace

// The warnings box is hidden, as a batch load passes 0 for that total.
const DialogTemplate BATCH_6A7A_LOADFILEDLG{
    "LOADFILEDLG",
    "6a7a - Load File Errors",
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
        dlg::Hidden(dlg::EditText(kErrorsWarnings, {218, 128, 40, 12}, ES_READONLY)),
        dlg::DefPushButton("&OK", kErrorsOk, {122, 150, 56, 14}),
    }};
const LoadFileErrorsForm kBatchConfirmErrorsForm{&BATCH_6A7A_LOADFILEDLG, kErrorsList, kErrorsTotal, kErrorsCount,
                                                 kErrorsWarnings, 0, kErrorsOk};


// The dialog is created without WS_VISIBLE and appears on AM_SHOW_HIDE. The header list has no
// selection and no scroll bar of its own; it moves only with the list below it. The hidden edit
// box holds the reply text shown on a right click.
const DialogTemplate BAT6A7A{
    "BAT6A7A",
    "Batch Confirmation",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 470, 220},
    DialogFont{"System", 10},
    {
        dlg::ListBox(kBatchConfirmHeader, {6, 6, 458, 24}, LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_NOSEL),
        dlg::ListBox(kBatchConfirmList, {6, 30, 458, 130},
                     LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
                         WS_HSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::Hidden(dlg::EditText(kPopup, {6, 160, 458, 13}, ES_READONLY | WS_BORDER)),
        dlg::PushButton("&Load File", kBatchConfirmLoad, {6, 178, 60, 14}),
        dlg::PushButton("&Submit File", kBatchConfirmSubmit, {72, 178, 60, 14}),
        dlg::LText("Reply :", -1, {6, 200, 26, 8}),
        dlg::Control("", kBatchConfirmReply, "EDIT", WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, {34, 198, 430, 12}),
    }};

BatchConfirmState& BatchConfirm() { return *BatchPointer(); }

// Returns the window that is already up, if there is one. Otherwise the table is made ready first,
// because the dialog's handlers index it; 0 means that either the memory or the dialog could not
// be had.
Hwnd OpenBatchConfirmWindow(Hwnd mainWindow) {
  if (const Hwnd w = BatchWindow()) return w;
  if (!AllocBatchStore()) {
    MessageBox(mainWindow, "GlobalAlloc for DataInfo Failed", "error", MB_OK);
    return 0;
  }
  ClearBatchStore();
  return CreateBatchConfirmDialog(mainWindow);
}

// Loading a file is possible without a log-on, but submitting needs one.
void EnableBatchButtons(int flag) {
  EnableWindow(BatchItem(kBatchConfirmLoad), flag != 0);
  EnableWindow(BatchItem(kBatchConfirmSubmit), flag != 0 && Services().loggedOn());
}

// Writes to the record in flight; the text is dropped when there is none.
void SetBatchStatusText(std::string_view text) {
  if (CustodialBatchRecord* r = SlotAt(uintptr_t(BatchConfirm().current))) SetField(r->replyText, text);
}

// True means that the file was read to its end, even if every line was refused. False means that
// it could not be opened or the table ran out of slots, and then nothing is left pending.
bool LoadBatchConfirmFile(const std::string& path) {
  BatchConfirmState& b = BatchConfirm();
  const HCursor before = SetCursor(LoadCursor(0, IDC_WAIT));
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    MessageBox(BatchWindow(), "Failure finding specified file", "Batch Uplaod", MB_OK);
    SetCursor(before);
    return false;
  }
  int slot = FindFreeBatchSlot(0);
  if (slot < 0) {
    ShowBatchCapacityError();
    SetCursor(before);
    return false;
  }
  int lines = 0, errors = 0;
  for (std::string line; std::getline(in, line);) {
    ++lines;
    CustodialBatchRecord& r = b.table[size_t(slot)];
    // A line longer than the reader's room is refused like any wrong length.
    const int error = line.size() > 199 ? 20 : ParseBatchConfirmLine(line + "\n", r, SixSeven().store, SixSeven().commentCodes);
    if (error != 0) {
      ++errors;
      SetLoadFileTotals(lines, errors, 0);
      AddLoadFileError(std::to_string(lines) + " : " + std::string(BatchLoadMessage(error)));
      // The parser may have filled the slot before a check failed. It is cleared and used again
      // for the next line, so refused lines take up no room.
      r = CustodialBatchRecord{};
      continue;
    }
    r.state = 2;
    slot = FindFreeBatchSlot(slot + 1);
    if (slot < 0) {
      ShowBatchCapacityError();
      // Records already accepted from this file are freed again, so a file is listed as a whole or
      // not at all.
      for (CustodialBatchRecord& t : b.table)
        if (t.state == 2) t.state = 0;  // ResetPendingBatchRecords
      SetCursor(before);
      return false;
    }
  }
  SetLoadFileTotals(lines, errors, 0);
  if (BatchWindow()) SetFocus(BatchWindow());
  SetCursor(before);
  if (b.loadErrors) {
    ShowWindow(b.loadErrors, SW_SHOW);
    BringWindowToTop(b.loadErrors);
  }
  return true;
}

// Starts the chain with the first selected row; TakeOutcome carries it on. The selection count is
// stored now because the selection shrinks as the records are settled.
void SubmitBatchFile() {
  BatchConfirmState& b = BatchConfirm();
  if (SendMessage(BatchList(), LB_GETCOUNT, 0, 0) <= 0) {
    BatchReply("No records present");
    MessageBeep(0xFFFFFFFF);
    return;
  }
  const std::optional<std::vector<int>> items = SelectedItems();
  if (!items) {
    MessageBox(BatchWindow(), "Handle Failed in 6a7a Confirmation", "Batch Confirmation", MB_OK);
    return;
  }
  if (items->empty()) {
    MessageBeep(MB_ICONASTERISK);
    BatchReply("No 6a7a(s) selected");
    return;
  }
  TakeItem(items->front());
  b.selectedAtStart = int(items->size());
  b.bankCount = b.pmsCount = 0;
  // The Close command stays grey until EndOfSubmission, since the outcomes are sent to this
  // window.
  if (const HMenu m = GetSystemMenu(BatchWindow(), false)) EnableMenuItem(m, SC_CLOSE, MF_GRAYED);
  EnableBatchButtons(0);
  SubmitCurrent();
}

// Returns the number of complete lines written and stops at the first short write, as on a full
// disk.
int WriteRejectedBatchRecords(std::FILE* file) {
  const int n = int(SendMessage(BatchList(), LB_GETCOUNT, 0, 0));
  int written = 0;
  for (int i = 0; i < n; ++i) {
    const CustodialBatchRecord* r = SlotAt(uintptr_t(SendMessage(BatchList(), LB_GETITEMDATA, WParam(i), 0)));
    if (!r) continue;
    const std::string line = BatchConfirmLine(*r);
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) break;
    ++written;
  }
  return written;
}

intptr_t BatchConfirmDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  BatchConfirmState& b = BatchConfirm();
  switch (message) {
    case WM_INITDIALOG: InitialiseBatch(dialog); return 1;
    case ipc::AM_SHOW_HIDE:
      if (IsWindowVisible(dialog)) {
        CloseBatch(dialog, false);
      } else {
        ShowWindow(dialog, SW_SHOW);
        const WParam extent = WParam(kBatchExtentChars * SixSeven().averageWidth);
        // Both lists get the same extent, 2030 pixels at an average width of 7, so that a
        // forwarded scroll moves them equally.
        SendMessage(BatchList(), LB_SETHORIZONTALEXTENT, extent, 0);
        SendMessage(BatchItem(kBatchConfirmHeader), LB_SETHORIZONTALEXTENT, extent, 0);
        SendMessage(BatchList(), LB_RESETCONTENT, 0, 0);
        BringWindowToTop(dialog);
        BatchReply("");
        SetFocus(BatchList());
      }
      return 1;
    case WM_CLOSE: CloseBatch(dialog, true); return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kBatchConfirmLoad: LoadFile(); return 1;
        case kBatchConfirmSubmit: SubmitBatchFile(); return 1;
        case kBatchConfirmReply:
          if (HIWORD(wParam) == EN_SETFOCUS) BatchReply("");
          return 1;
        case IDCANCEL:
          FocusVisibleWindowBelow(dialog);
          CloseBatch(dialog, true);
          return 1;
        default: return 1;
      }
    case WM_SYSCOMMAND:
      if (wParam == kBatchConfirmSaveCommand) {
        SaveRejected(dialog);
        return 1;
      }
      // Other system commands must return 0, or the dialog would lose its default moving and
      // closing.
      return 0;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case kBatchButtonsBackMessage:
      EnableBatchButtons(1);
      SaveMenuEnabled(true);
      AuthorisationParts(true);
      return 1;
    case kBatchOutcomeMessage: TakeOutcome(wParam); return 1;
    // Windows sends this for a fixed-height list before WM_INITDIALOG, so it must not depend on
    // anything set up there.
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kBatchRowHeight;
      return 1;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) Draw(*item);
      return 1;
    // clear alone would keep the memory, so the table is shrunk as well; OpenBatchConfirmWindow
    // allocates it again. The stored handle is dropped only if it is this dialog's.
    case WM_DESTROY:
      SaveWindowPosition(kBatchPositionName, dialog);
      b.table.clear();
      b.table.shrink_to_fit();
      if (b.window == dialog) b.window = 0;
      SixSeven().batchWindow = 0;
      return 0;
    default: return 0;
  }
}

/*
 * Runs a dialog that downloads custodial confirmation records, lists them in an owner-drawn list
 * box, and shows or submits the one selected. Showing the window builds an empty store and sends
 * the request; a reply, pages and an end message then come back through the dialog procedure, and
 * the end message checks the total before the list is filled. Updates that arrive while a download
 * runs are held and applied after it. The list box holds only indices into the store, so a record
 * must be in the store before its row is added. Everything shares the single state object returned
 * by `SixSeven()`.
 */
#include "workstation/auctions/custodial/custodial_authorisation_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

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
#include "protocol/byte_reader.h"
#include "workstation/auctions/custodial/custodial_batch_window.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kSixSevenPositionName = "SIXSEVEN";
constexpr int kDownloadKind = 104;
constexpr int kSixSevenRowHeight = 20;
// Must cover the sum of the widths in `kColumns`, which is 298 characters, or the last column
// could not be scrolled fully into view. At 7 pixels a character that is 2100 pixels of extent for
// 2086 of columns.
constexpr int kSixSevenExtentChars = 300;
constexpr ColorRef kTitleColour = RGB(128, 0, 0);

// Widths are in average characters and become pixels only in `DrawCells`.
struct Column {
  std::string_view title;
  int width;
};
// The position in this table is the column number that `SixSevenCellText` and
// `SixSevenColumnTitle` switch on, so a column moved or inserted here needs the same change in
// both.
constexpr Column kColumns[kSixSevenColumns] = {
    {"Memb", 6},        {"CTID", 10},     {"Scrip Code", 12},      {"Scrip Id", 14},      {"B/S", 5},
    {"Qty", 12},        {"Cont Value", 22}, {"Conf", 7},           {"Contract No", 27},   {"Cont Date", 12},
    {"Client", 26},     {"Comment", 30},  {"Tran", 6},             {"Delv", 6},           {"Trade Id", 9},
    {"Sett No", 7},     {"Sett Date", 12}, {"ISIN Code", 16},      {"Fi Year", 8},        {"Phy Qty", 10},
    {"Demat-DEPRA Qty", 16}, {"Demat-CDS Qty", 15}, {"Block Deal", 10}};

// Hands out the owning pointer itself, not the object, so that `ResetSixSeven` can replace the
// state. The state is built on the first call.
std::unique_ptr<SixSevenState>& SixSevenPointer() {
  static auto state = std::make_unique<SixSevenState>();
  return state;
}

Hwnd SixSevenList() { return SixSevenItem(kSixSevenList); }
// Does nothing when the dialog does not exist, so callers may report text without checking for the
// window first.
void SetText(int id, std::string_view text) {
  if (SixSevenWindow()) SetDlgItemText(SixSevenWindow(), id, text);
}

// The format must take exactly one `long`. Output longer than 47 characters is cut, not overrun.
std::string Format(const char* format, long value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Gives null for a code the master lacks, which callers must test. The pointer leads into the
// master's own storage, so use it at once and do not keep it.
const ScripMasterRecord* ScripOf(int32_t scripCode) {
  const int32_t i = FindScripByCode(scripCode);
  const auto& master = ScripMaster().scripMaster;
  return i >= 0 && size_t(i) < master.size() ? &master[size_t(i)] : nullptr;
}

// Copies up to the first blank or zero byte, and never reads past `n`, so a field that fills its
// whole width without a terminator is handled too. "ABC  " gives "ABC".
std::string UpToBlank(const char* text, size_t n) {
  size_t e = 0;
  while (e < n && text[e] && text[e] != ' ') ++e;
  return std::string(text, e);
}

// Turns an item's data back into its record. A negative index such as -1 becomes a huge unsigned
// number on the way in, fails the first test and gives null, so list box error values need no
// separate check.
const CustodialConfirmRecord* SixSevenRecordAt(uintptr_t index) {
  const CustodialStore& s = SixSeven().store;
  return index < size_t(s.count) && index < s.records.size() ? &s.records[index] : nullptr;
}

// Finds the row that shows a given store index. The list is sorted and may be filtered, so row and
// index differ and each row's data has to be searched. Gives -1 when the record is not listed,
// which is normal under a Confirmed or Unconfirmed view.
int ItemOf(int storeIndex) {
  const Hwnd list = SixSevenList();
  const int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (int(SendMessage(list, LB_GETITEMDATA, WParam(i), 0)) == storeIndex) return i;
  return -1;
}

// The list box keeps no strings, so the value passed is stored as the item's data. Because the box
// sorts, this call makes it send WM_COMPAREITEM, which reads the record: the store must already
// hold it.
void AddItem(int storeIndex) { SendMessage(SixSevenList(), LB_ADDSTRING, 0, LParam(storeIndex)); }

// The two items carry 0 and 1 as data, which `DrawHeader` passes on as the row number of the
// column titles.
void ResetHeader() {
  const Hwnd header = SixSevenItem(kSixSevenHeader);
  SendMessage(header, LB_RESETCONTENT, 0, 0);
  SendMessage(header, LB_ADDSTRING, 0, 0);
  SendMessage(header, LB_ADDSTRING, 0, 1);
}

// Compares by the locale's collation and reduces the result to -1, 0 or 1.
int CompareTexts(const std::string& a, const std::string& b) {
  const int c = std::strcoll(a.c_str(), b.c_str());
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string ScripName(int32_t scripCode) {
  const ScripMasterRecord* s = ScripOf(scripCode);
  // A scrip the master lacks sorts by its code's text, after the names.
  return s ? FieldText(s->DisplayName) : "\x7f" + std::to_string(scripCode);
}

int ByConfirmationId(const CustodialConfirmRecord& a, const CustodialConfirmRecord& b) {
  return a.confirmationId < b.confirmationId ? -1 : a.confirmationId > b.confirmationId ? 1 : 0;
}
// Settles ties by confirmation id, so that records with equal keys still have a fixed order. Two
// records of the same member with ids 40 and 41 compare as -1, whichever arrived first.
int Then(int c, const CustodialConfirmRecord& a, const CustodialConfirmRecord& b) {
  return c != 0 ? (c < 0 ? -1 : 1) : ByConfirmationId(a, b);
}
int CompareByScrip(const CustodialConfirmRecord& a, const CustodialConfirmRecord& b) {
  return Then(CompareTexts(ScripName(a.scripCode), ScripName(b.scripCode)), a, b);
}
int CompareByMember(const CustodialConfirmRecord& a, const CustodialConfirmRecord& b) {
  return Then(a.counterpartyCode < b.counterpartyCode ? -1 : a.counterpartyCode > b.counterpartyCode, a, b);
}
int CompareByClient(const CustodialConfirmRecord& a, const CustodialConfirmRecord& b) {
  return Then(CompareTexts(FieldText(a.clientCode), FieldText(b.clientCode)), a, b);
}
// Compares the dates as text, which is also date order for the yyyy-mm-dd form named in this
// column's heading.
int CompareBySettlementDate(const CustodialConfirmRecord& a, const CustodialConfirmRecord& b) {
  return Then(CompareTexts(FieldText(a.settlementDate), FieldText(b.settlementDate)), a, b);
}

// The one ordering for the list: both `AddItemsInOrder` and WM_COMPAREITEM come here, and they
// must agree or rows sorted beforehand would be placed elsewhere by the list box. A key without
// its own case sorts by scrip.
int CompareRecords(const CustodialConfirmRecord& a, const CustodialConfirmRecord& b) {
  switch (SixSeven().sortKey) {
    case CustodialSortKey::Member: return CompareByMember(a, b);
    case CustodialSortKey::Client: return CompareByClient(a, b);
    case CustodialSortKey::SettlementDate: return CompareBySettlementDate(a, b);
    default: return CompareByScrip(a, b);
  }
}

// Many records into the sorted list: put in order first, so that each one
// lands at the list's end and none moves the items already listed.
void AddItemsInOrder(std::vector<int> indices) {
  const CustodialStore& store = SixSeven().store;
  std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) {
    return CompareRecords(store.records[size_t(a)], store.records[size_t(b)]) < 0;
  });
  for (int i : indices) AddItem(i);
}

// Lays the cells side by side, each starting where the last one ended. With an average width of 7,
// the first column takes 6 * 7 = 42 pixels and the second runs from 42 to 112. The header and the
// records share this routine, which keeps their columns the same width. `texts` must hold
// `kSixSevenColumns` strings.
void DrawCells(Hdc dc, const Rect& row, const std::string* texts, ColorRef colour) {
  const int w = SixSeven().averageWidth;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  int x = row.left;
  for (int c = 0; c < kSixSevenColumns; ++c) {
    Rect cell = row;
    cell.left = x;
    cell.right = x + kColumns[c].width * w;
    DrawText(dc, texts[c], &cell, DT_LEFT | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    x = cell.right;
  }
}

void DrawHeader(const DrawItemStruct& item) {
  if (!item.hDC) return;
  FillRect(item.hDC, &item.rcItem, HBrush(GetStockObject(WHITE_BRUSH)));
  std::string texts[kSixSevenColumns];
  for (int c = 0; c < kSixSevenColumns; ++c) texts[c] = SixSevenColumnTitle(c, int(item.itemData));
  DrawCells(item.hDC, item.rcItem, texts, kTitleColour);
}

// Paints one row according to why the list box asked. The record is looked up through the item's
// data, and a row whose index no longer leads to a record is left blank apart from its selection
// and focus marks.
void DrawRecord(const DrawItemStruct& item) {
  if (!item.hDC) return;
  // This item id means that the list is empty but has the focus, so there is no record to look up
  // and only the focus is drawn.
  if (item.itemID == 0xFFFFFFFFu) {
    DrawFocusOnBackground(item, -1, RGB(0, 255, 0));
    return;
  }
  // A change of selection or focus redraws just that mark; the background and the texts are
  // painted only when the whole row is asked for.
  if (item.itemAction == ODA_SELECT) return DrawSelectionOnBackground(item, 0, RGB(255, 255, 255));
  if (item.itemAction == ODA_FOCUS) return DrawFocusOnBackground(item, -1, RGB(0, 255, 0));
  FillRect(item.hDC, &item.rcItem, HBrush(GetStockObject(WHITE_BRUSH)));
  if (const CustodialConfirmRecord* r = SixSevenRecordAt(item.itemData)) {
    std::string texts[kSixSevenColumns];
    for (int c = 0; c < kSixSevenColumns; ++c) texts[c] = SixSevenCellText(*r, c);
    Rect row = item.rcItem;
    row.left += 2, row.top += 2, row.right -= 2, row.bottom -= 2;
    // Buys are red, sells blue, and any other side dark blue.
    const ColorRef colour = r->buySell == 'B' ? RGB(255, 0, 0) : r->buySell == 'S' ? RGB(0, 0, 255) : RGB(0, 0, 128);
    DrawCells(item.hDC, row, texts, colour);
  }
  DrawSelectionOnBackground(item, 0, RGB(255, 255, 255));
  DrawFocusOnBackground(item, -1, RGB(0, 255, 0));
}

// The list box's own procedure, which `InitialiseSixSeven` stores here when it installs the one
// below. Every message still has to be passed to it.
WndProc g_sixSevenListProc = nullptr;
// Keeps the header above its columns by sending it the same horizontal scroll. The list's own
// procedure runs first, so the list has already moved when it is invalidated and repainted.
LResult SixSevenListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  const LResult result = CallWindowProc(g_sixSevenListProc, list, message, wParam, lParam);
  if (message == WM_HSCROLL) {
    SendMessage(SixSevenItem(kSixSevenHeader), WM_HSCROLL, wParam, 0);
    InvalidateRect(list, nullptr, true);
  }
  return result;
}

// Needs the average character width, which `Create6A7AAuthorisationWindow` measures only after
// WM_INITDIALOG has run. That is why the extents are set when the window is shown and not during
// initialisation.
void SetExtents() {
  const WParam extent = WParam(kSixSevenExtentChars * SixSeven().averageWidth);
  SendMessage(SixSevenList(), LB_SETHORIZONTALEXTENT, extent, 0);
  SendMessage(SixSevenItem(kSixSevenHeader), LB_SETHORIZONTALEXTENT, extent, 0);
}

// The combo box is not created sorted, so a position in it equals the position in `commentCodes`;
// `ShowCodeDescription` and `ShowDetails` both rely on that. Without a service to supply the codes
// the list is simply empty.
void FillCommentCodes() {
  SixSevenState& s = SixSeven();
  s.commentCodes = s.services.commentCodes.Available() ? s.services.commentCodes() : CommentCodes{};
  const Hwnd combo = SixSevenItem(kSixSevenCommentCodes);
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  for (const CommentCode& c : s.commentCodes) SendMessage(combo, CB_ADDSTRING, 0, LParam(c.code.c_str()));
  SendMessage(combo, CB_SETCURSEL, 0, 0);
}

// `ShowCodeDescription`: the chosen code's description in the Comment box.
void ShowCodeDescription() {
  const SixSevenState& s = SixSeven();
  const int i = int(SendMessage(SixSevenItem(kSixSevenCommentCodes), CB_GETCURSEL, 0, 0));
  SetText(kSixSevenComment, i >= 0 && size_t(i) < s.commentCodes.size() ? s.commentCodes[size_t(i)].description : "");
}

// Puts the save commands in the system menu, so they reach the dialog as WM_SYSCOMMAND and not as
// WM_COMMAND. Once appended, the popup belongs to the system menu and is destroyed with it.
void AddSavePopup(Hwnd dialog) {
  TrimSystemMenu(dialog);
  const HMenu system = GetSystemMenu(dialog, false);
  if (!system) {
    MessageBox(dialog, "GetSystemMenu Failed", "MES", MB_OK);
    return;
  }
  const HMenu save = CreatePopupMenu();
  AppendMenu(save, MF_STRING, kSaveConfirmedCommand, "Con&firmed");
  AppendMenu(save, MF_STRING, kSaveUnconfirmedCommand, "&Unconfirmed");
  AppendMenu(save, MF_STRING, kSaveAllCommand, "&All");
  AppendMenu(system, MF_SEPARATOR, 0, "");
  AppendMenu(system, MF_POPUP, uintptr_t(save), "S&ave");
}

// Runs inside `CreateDialog`, before the creating function has the handle. The handle must be
// stored first, because `ResetHeader` and `FillCommentCodes` find their controls through
// `SixSevenWindow()`. View and sort key go back to their defaults for each new dialog, in step
// with the button checked here.
void InitialiseSixSeven(Hwnd dialog) {
  SixSevenState& s = SixSeven();
  s.window = dialog;
  AddSavePopup(dialog);
  ResetHeader();
  g_sixSevenListProc = SubclassWindow(GetDlgItem(dialog, kSixSevenList), SixSevenListProc);
  CheckDlgButton(dialog, kSixSevenViewAll, BST_CHECKED);
  s.view = CustodialView::All;
  s.sortKey = CustodialSortKey::Scrip;
  FillCommentCodes();
  RestoreWindowPosition(kSixSevenPositionName, dialog);
}

// Closing destroys the dialog, and WM_DESTROY then saves its position and empties the store. It is
// refused while the batch window's file dialog is open, so callers cannot assume the window is
// gone afterwards.
void CloseSixSeven(Hwnd window) {
  SixSevenState& s = SixSeven();
  if (s.batchFileDialogOpen) {
    MessageBox(window, "Load File window open.Cannot close window.", "Error", MB_OK | MB_ICONSTOP);
    return;
  }
  ShowWindow(window, SW_HIDE);
  ClearSixSevenDetails();
  s.services.toolbarButton(false, true);
  // The stored handle may belong to a window already destroyed, hence the second test. SendMessage
  // returns only after the batch window has handled the close, so that happens before this dialog
  // goes.
  if (s.batchWindow && IsWindow(s.batchWindow)) SendMessage(s.batchWindow, WM_CLOSE, 0, 0);
  DestroyWindow(window);
}

// The common way out of a failed download. Holding ends, or later updates would go on being set
// aside, and the workspace step is reported done even when the dialog is already gone.
void CloseAfterFailure() {
  SixSevenState& s = SixSeven();
  s.holding = false, CustodialDownloadState() = kCustodialDownloadIdle;
  if (const Hwnd w = SixSevenWindow()) CloseSixSeven(w);
  s.services.workspaceStepDone();
}

// Starts a fresh download each time the window is shown. The controls stay disabled until
// `TakeEnd` enables them, so the view and the sort cannot be changed while the store is filling.
// Store and hold area are created before the request goes out, since pages need the one and live
// updates the other.
void Show(Hwnd window) {
  SixSevenState& s = SixSeven();
  ShowWindow(window, SW_SHOW);
  SetExtents();
  EnableSixSevenControls(0);
  BringWindowToTop(window);
  s.services.toolbarButton(true, true);
  ClearSixSevenDetails();
  s.confirming = false;
  SendMessage(SixSevenList(), LB_RESETCONTENT, 0, 0);
  if (!CreateCustodialStore(s.store)) {
    MessageBox(window, "6A7A Data : Memory Allocation Failure", "Error", MB_OK | MB_ICONSTOP);
    s.services.workspaceStepDone();
    return;
  }
  if (!AllocCustodialHoldArea(s.store)) {
    MessageBox(window, "Tmp 6A7A Data : Memory Allocation Failure", "Error", MB_OK | MB_ICONSTOP);
    s.services.workspaceStepDone();
    return;
  }
  // A negative slot means that no request went out and no end message will follow. What
  // `SendCustodialDownloadRequest` set up is therefore undone here: controls, toolbar button,
  // holding and download state. The dialog is only hidden, so it can be shown again to retry.
  if (SendCustodialDownloadRequest() < 0) {
    MessageBox(window, "No free slot! Unable to send Download Query to backend !", "Error", MB_OK);
    s.services.workspaceStepDone();
    ShowWindow(window, SW_HIDE);
    EnableSixSevenControls(1);
    s.services.toolbarButton(false, true);
    s.holding = false, CustodialDownloadState() = kCustodialDownloadIdle;
  }
}

// Handles the answer to the request itself. A status of zero means that records will follow and
// nothing more is done here; a failed request or any other status ends the download and closes the
// window.
void TakeDownloadReply(WParam wParam, const uint8_t* reply, size_t length) {
  SixSevenState& s = SixSeven();
  if (wParam == kRequestFailed) {
    MessageBeep(0xFFFFFFFF);
    MessageBox(SixSevenWindow(), "Query For Download Failed", "6A7A : !Host Error!", MB_OK | MB_ICONSTOP);
    CloseAfterFailure();
    return;
  }
  s.services.toMessageScreen(kCustodialDownloadReplyMessage, reply, sizeof(protocol::CustodialDownloadReply));
  // Everything before the text must be present, but the text itself may be cut short.
  if (!reply || length < offsetof(protocol::CustodialDownloadReply, text)) return;
  const int16_t status = int16_t(protocol::LoadLe16(reply + offsetof(protocol::CustodialDownloadReply, status)));
  if (status == 0) return;  // the pages follow
  // Zeroed first, so that whatever a short reply does not fill stays zero.
  protocol::CustodialDownloadReply r{};
  std::memcpy(&r, reply, std::min(length, sizeof r));
  MessageBox(SixSevenWindow(), FieldText(r.text), "ERROR : DOWNLOAD REPLY", MB_OK | MB_ICONSTOP);
  CloseAfterFailure();
}

// Adds one page of records to the store. Nothing is listed yet: the rows wait for `TakeEnd`, when
// the total has been checked.
void TakePage(const uint8_t* page, size_t length) {
  SixSevenState& s = SixSeven();
  s.services.toMessageScreen(kCustodialPageMessage, page, sizeof(protocol::CustodialDownloadPage));
  if (StoreCustodialDownloadPage(s.store, page, length) < 0) {
    s.services.log("6A7A download: the store cannot grow past " + std::to_string(s.store.records.size()));
    MessageBox(SixSevenWindow(), "Failure in Memory expansion in Process UMS", "Error", MB_OK);
    CloseAfterFailure();
  }
}

// Finishes the download by comparing the number of records stored with the total announced. If
// they agree the list is filled; if not, say 118 stored and 120 announced, the partial data is
// dropped and the window closed, so that the user never works on an incomplete list.
void TakeEnd(const uint8_t* end, size_t length) {
  SixSevenState& s = SixSeven();
  s.services.toMessageScreen(kCustodialEndMessage, end, sizeof(protocol::CustodialEnd));
  // A missing or short message gives -1, which can match no count and so leads to the mismatch
  // branch once records have arrived.
  const int32_t total =
      end && length >= sizeof(protocol::CustodialEnd) ? int32_t(protocol::LoadLe32(end + offsetof(protocol::CustodialEnd, total))) : -1;
  EnableSixSevenControls(1);
  ShowSixSevenReply("");
  if (s.store.count == 0) {
    MessageBox(SixSevenWindow(), "No  data downloaded !", "Message", MB_OK);
    s.services.toolbarButton(true, true);
  } else if (total == s.store.count) {
    std::vector<int> received;
    // Entries without a confirmation id stay in the store but get no row, as in
    // `RefillSixSevenList`.
    for (int i = 0; i < s.store.received; ++i)
      if (s.store.records[size_t(i)].confirmationId != 0) received.push_back(i);
    AddItemsInOrder(std::move(received));
    ShowSixSevenReply("Download Successful !!");
    s.holding = false, CustodialDownloadState() = kCustodialDownloadIdle;
    // Held updates come after the downloaded records are stored and listed, because they may
    // replace one of those and must win over it.
    if (!s.store.held.empty()) ApplyHeldCustodianUpdates();
    ShowSixSevenCount();
    s.services.toolbarButton(true, true);
  } else {
    s.services.log("6A7A download: " + std::to_string(s.store.count) + " records received, " + std::to_string(total) +
                   " announced");
    MessageBox(SixSevenWindow(), "Mismatch in downloaded and received No. of Records", "ERROR", MB_OK);
    CreateCustodialStore(s.store);
    s.holding = false, CustodialDownloadState() = kCustodialDownloadIdle;
    if (const Hwnd w = SixSevenWindow()) CloseSixSeven(w);
  }
  s.holding = false, CustodialDownloadState() = kCustodialDownloadIdle;
  s.services.workspaceStepDone();
}

// Copies the selected record into the detail fields and decides which controls may be used. The
// data comes from the store, not from the row's text.
void ShowDetails() {
  SixSevenState& s = SixSeven();
  ShowSixSevenReply("");
  const int item = int(SendMessage(SixSevenList(), LB_GETCURSEL, 0, 0));
  if (item < 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    ShowSixSevenReply("No Record Selected");
    return;
  }
  // Keeps the store index and not the row number, since rows move when the list is sorted or
  // filtered again.
  s.selected = int(SendMessage(SixSevenList(), LB_GETITEMDATA, WParam(item), 0));
  const CustodialConfirmRecord* r = SixSevenRecordAt(uintptr_t(s.selected));
  if (!r) return;
  // Submitting is possible only when the record's state is not 2 and no other confirmation is in
  // progress.
  EnableWindow(SixSevenItem(kSixSevenSubmit), r->confirmState != 2 && !s.confirming);
  EnableWindow(SixSevenItem(kSixSevenPhysical), false);
  EnableWindow(SixSevenItem(kSixSevenDepra), true);
  EnableWindow(SixSevenItem(kSixSevenCds), true);
  SetText(kSixSevenValue, CustodialValueText(r->contractValue));
  SetText(kSixSevenQuantity, Format("%ld", long(r->quantity)));
  SetText(kSixSevenClient, FieldText(r->clientCode));
  SetText(kSixSevenContractNo, FieldText(r->contractNumber));
  SetText(kSixSevenStatus, std::string(1, r->confirmFlag));
  SetText(kSixSevenPhysical, Format("%ld", long(r->physicalQty)));
  SetText(kSixSevenDepra, Format("%ld", long(r->dematDepraQty)));
  SetText(kSixSevenCds, Format("%ld", long(r->dematCdsQty)));
  SetText(kSixSevenComment, FieldText(r->comment));
  // Finds the code whose description equals the record's comment. The first match wins, and a
  // comment that matches none leaves the first entry chosen; the comment box still shows the
  // record's own text.
  int code = 0;
  for (size_t i = 0; i < s.commentCodes.size(); ++i)
    if (s.commentCodes[i].description == FieldText(r->comment)) {
      code = int(i);
      break;
    }
  SendMessage(SixSevenItem(kSixSevenCommentCodes), CB_SETCURSEL, WParam(code), 0);
  const ScripMasterRecord* scrip = ScripOf(r->scripCode);
  if (!scrip) {
    SixSevenBeeps(3);
    ShowSixSevenReply("Invalid ScripCode");
    return;
  }
  SetText(kSixSevenSettNo, Format("%ld", long(r->settlementNumber)));
  SetText(kSixSevenSettDate, FieldText(r->settlementDate));
  SetText(kSixSevenSettType, GetSettlementTypeText(r->transactionCode));
  SetText(kSixSevenScripId, FieldText(scrip->ScripId));
  SetText(kSixSevenBuySell, std::string(1, r->buySell));
  SetText(kSixSevenDate, FieldText(r->contractDate));
  SetText(kSixSevenMember, Format("%ld", long(r->counterpartyCode)));
  // Only 'Y' selects Yes; every other flag value, blank included, selects No.
  CheckRadioButton(SixSevenWindow(), kSixSevenYes, kSixSevenNo, r->confirmFlag == 'Y' ? kSixSevenYes : kSixSevenNo);
  CheckDlgButton(SixSevenWindow(), kSixSevenBlockDeal, r->blockDeal == 1 ? BST_CHECKED : 0);
}

void SetView(CustodialView view, int button) {
  SixSeven().view = view;
  CheckRadioButton(SixSevenWindow(), kSixSevenViewConf, kSixSevenViewAll, button);
  RefillSixSevenList();
}

// The list box applies its order only when an item is added, so a new key has no effect on rows
// already there and the list must be refilled.
void SetSort(CustodialSortKey key) {
  SixSeven().sortKey = key;
  ResetHeader();
  RefillSixSevenList();
}

// Dispatches the dialog's buttons and list notifications. `code` matters only for the list and the
// combo box, which send several kinds of notification under one id.
void Command(Hwnd window, int id, int code) {
  switch (id) {
    case kSixSevenViewAll: return SetView(CustodialView::All, id);
    case kSixSevenViewConf: return SetView(CustodialView::Confirmed, id);
    case kSixSevenViewUnconf: return SetView(CustodialView::Unconfirmed, id);
    case kSixSevenSortScrip: return SetSort(CustodialSortKey::Scrip);
    case kSixSevenSortMember: return SetSort(CustodialSortKey::Member);
    case kSixSevenSortClient: return SetSort(CustodialSortKey::Client);
    case kSixSevenSortSettDate: return SetSort(CustodialSortKey::SettlementDate);
    case kSixSevenList:
      if (code == int(LBN_SELCHANGE)) ShowDetails();
      return;
    case kSixSevenCommentCodes:
      if (code == int(CBN_SELCHANGE) || code == int(CBN_KILLFOCUS)) ShowCodeDescription();
      return;
    case kSixSevenYes:
    case kSixSevenNo: CheckRadioButton(window, kSixSevenYes, kSixSevenNo, id); return;
    case kSixSevenSubmit: return SubmitSixSevenRecord();
    case kSixSevenBatchLoad: {
      SixSevenState& s = SixSeven();
      // An existing batch window is reused; a new one is opened only when there is none or its
      // handle is stale. Its parent is this dialog's parent, not this dialog.
      if (!s.batchWindow || !IsWindow(s.batchWindow)) s.batchWindow = OpenBatchConfirmWindow(GetParent(window));
      if (!s.batchWindow) return;
      EnableWindow(SixSevenItem(kSixSevenBatchLoad), false);
      SendMessage(s.batchWindow, ipc::AM_SHOW_HIDE, 0, 0);
      return;
    }
    // Esc arrives as IDCANCEL. Focus moves to the window below first, while this one still exists
    // to be measured against.
    case IDCANCEL:
      if (!IsWindowVisible(window)) return;
      FocusVisibleWindowBelow(window);
      CloseSixSeven(window);
      return;
    default: return;
  }
}

}  // namespace

// Gives 0 once the dialog has been destroyed, even if a handle is still stored. Use this and not
// `SixSeven().window` wherever the window may be gone.
Hwnd SixSevenWindow() {
  const Hwnd w = SixSeven().window;
  return w && IsWindow(w) ? w : Hwnd{0};
}
Hwnd SixSevenItem(int id) { return GetDlgItem(SixSevenWindow(), id); }
void ShowSixSevenReply(std::string_view text) { SetText(kSixSevenReply, text); }
void SixSevenBeeps(int n) {
  for (int i = 0; i < n; ++i) MessageBeep(0xFFFFFFFF);
}

// The record list is owner-drawn and sorted but has no LBS_HASSTRINGS, which makes its items plain
// numbers and sends each ordering question to the dialog as WM_COMPAREITEM. The header box is
// unsorted, so its two rows keep the order in which they are added.
const DialogTemplate SIXSEVEN{
    "SIXSEVEN",
    "6A7A AUTHORIZATION",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 470, 300},
    DialogFont{"System", 10},
    {
        dlg::ListBox(kSixSevenHeader, {6, 6, 458, 24}, LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_NOSEL),
        dlg::ListBox(kSixSevenList, {6, 30, 458, 120},
                     LBS_OWNERDRAWFIXED | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL |
                         WS_BORDER | WS_TABSTOP),
        dlg::GroupBox("View", -1, {6, 152, 150, 26}),
        dlg::RadioButton("&All", kSixSevenViewAll, {12, 162, 30, 10}, WS_GROUP),
        dlg::RadioButton("C&onf", kSixSevenViewConf, {44, 162, 34, 10}),
        dlg::RadioButton("&Unconf", kSixSevenViewUnconf, {80, 162, 40, 10}),
        dlg::LText("Count", -1, {160, 162, 22, 8}),
        dlg::Control("", kSixSevenCount, "EDIT", WS_BORDER | ES_READONLY, {184, 160, 40, 12}),
        dlg::GroupBox("Sort", -1, {230, 152, 234, 26}),
        dlg::PushButton("Scri&p", kSixSevenSortScrip, {236, 161, 52, 13}),
        dlg::PushButton("&Mem", kSixSevenSortMember, {292, 161, 52, 13}),
        dlg::PushButton("&Client", kSixSevenSortClient, {348, 161, 52, 13}),
        dlg::PushButton("Sett &Date", kSixSevenSortSettDate, {404, 161, 56, 13}),
        dlg::LText("Member", -1, {6, 184, 40, 8}),
        dlg::Control("", kSixSevenMember, "EDIT", WS_BORDER | ES_READONLY, {48, 182, 40, 12}),
        dlg::LText("B/S", -1, {92, 184, 16, 8}),
        dlg::Control("", kSixSevenBuySell, "EDIT", WS_BORDER | ES_READONLY, {110, 182, 16, 12}),
        dlg::LText("Quantity", -1, {130, 184, 32, 8}),
        dlg::Control("", kSixSevenQuantity, "EDIT", WS_BORDER | ES_READONLY, {164, 182, 50, 12}),
        dlg::LText("Scrip Id", -1, {218, 184, 30, 8}),
        dlg::Control("", kSixSevenScripId, "EDIT", WS_BORDER | ES_READONLY, {250, 182, 60, 12}),
        dlg::LText("Cont Value", -1, {314, 184, 40, 8}),
        dlg::Control("", kSixSevenValue, "EDIT", WS_BORDER | ES_READONLY, {356, 182, 108, 12}),
        dlg::LText("Date", -1, {6, 200, 40, 8}),
        dlg::Control("", kSixSevenDate, "EDIT", WS_BORDER | ES_READONLY, {48, 198, 50, 12}),
        dlg::LText("Sett No", -1, {102, 200, 28, 8}),
        dlg::Control("", kSixSevenSettNo, "EDIT", WS_BORDER | ES_READONLY, {132, 198, 30, 12}),
        dlg::LText("Sett Date", -1, {166, 200, 34, 8}),
        dlg::Control("", kSixSevenSettDate, "EDIT", WS_BORDER | ES_READONLY, {202, 198, 50, 12}),
        dlg::Hidden(dlg::Control("", kSixSevenSettType, "EDIT", WS_BORDER | ES_READONLY, {256, 198, 40, 12})),
        dlg::LText("Status", -1, {300, 200, 24, 8}),
        dlg::Control("", kSixSevenStatus, "EDIT", WS_BORDER | ES_READONLY, {326, 198, 16, 12}),
        dlg::Disabled(dlg::CheckBox("Block Deal", kSixSevenBlockDeal, {350, 199, 60, 10})),
        dlg::LText("Client", -1, {6, 216, 40, 8}),
        dlg::Control("", kSixSevenClient, "EDIT", WS_BORDER | ES_READONLY, {48, 214, 70, 12}),
        dlg::LText("Contract No", -1, {122, 216, 42, 8}),
        dlg::Control("", kSixSevenContractNo, "EDIT", WS_BORDER | ES_READONLY, {166, 214, 110, 12}),
        dlg::LText("Comments Codes", -1, {280, 216, 56, 8}),
        dlg::ComboBox(kSixSevenCommentCodes, {338, 214, 40, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        dlg::Control("", kSixSevenComment, "EDIT", WS_BORDER | ES_READONLY, {382, 214, 82, 12}),
        dlg::LText("Physical Qty", -1, {6, 232, 42, 8}),
        dlg::EditText(kSixSevenPhysical, {48, 230, 50, 12}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::LText("Dmat DEPRA", -1, {102, 232, 42, 8}),
        dlg::EditText(kSixSevenDepra, {146, 230, 50, 12}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::LText("Dmat CDS", -1, {200, 232, 36, 8}),
        dlg::EditText(kSixSevenCds, {238, 230, 50, 12}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::GroupBox("Confirm", -1, {294, 224, 80, 22}),
        dlg::RadioButton("Yes", kSixSevenYes, {300, 232, 30, 10}, WS_GROUP),
        dlg::RadioButton("No", kSixSevenNo, {334, 232, 30, 10}),
        dlg::PushButton("&Batch Load", kSixSevenBatchLoad, {380, 230, 40, 14}),
        dlg::DefPushButton("&Submit", kSixSevenSubmit, {424, 230, 40, 14}),
        dlg::LText("Reply", -1, {6, 258, 24, 8}),
        dlg::Control("", kSixSevenReply, "EDIT", WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, {32, 256, 432, 12}),
    }};

SixSevenState& SixSeven() { return *SixSevenPointer(); }

// Starts from a blank state but carries the services over, so they need not be connected again.
// The old object is destroyed, and any reference obtained earlier from `SixSeven()` is dangling
// afterwards.
void ResetSixSeven() {
  auto fresh = std::make_unique<SixSevenState>();
  fresh->services = std::move(SixSevenPointer()->services);
  SixSevenPointer() = std::move(fresh);
}

// Creates the dialog without showing it; AM_SHOW_HIDE does that and starts the download. An
// existing dialog is left as it is. The result is 1 in every case, creation failure included, so
// it says nothing about success.
int Create6A7AAuthorisationWindow(Hwnd mainWindow) {
  SixSevenState& s = SixSeven();
  if (SixSevenWindow()) return 1;
  const Hwnd dialog = CreateDialog(SIXSEVEN, mainWindow, SixSevenDlgProc);
  if (!dialog) {
    MessageBox(mainWindow, "6A7A Auth Dialog creation Failed !!", "ERROR", MB_OK | MB_ICONSTOP);
    return 1;
  }
  // Used when the font cannot be measured, so that column widths never become zero.
  s.averageWidth = 7;
  if (const Hdc dc = GetDC(dialog)) {
    TextMetric metrics;
    if (GetTextMetrics(dc, &metrics) && metrics.tmAveCharWidth > 0) s.averageWidth = metrics.tmAveCharWidth;
    ReleaseDC(dialog, dc);
  }
  s.store.count = s.store.received = 0;
  return 1;
}

// Holding starts before the request is sent, so no update can reach the store between the two. The
// slot is returned unchecked: the caller must treat a negative one as not sent and clear the flags
// set here.
int SendCustodialDownloadRequest() {
  SixSevenState& s = SixSeven();
  s.holding = true;
  CustodialDownloadState() = kCustodialDownloadRunning;
  const protocol::CustodialDownloadRequest request{protocol::code::kCustodialDownloadRecord, 0,
                                                   s.services.subTraderId()};
  const int slot = s.services.sendRequest(&request, int(sizeof request), kDownloadKind, SixSevenWindow());
  ShowSixSevenReply("Downloading data. Please Wait...");
  s.services.toolbarButton(true, false);
  return slot;
}

// Any non-zero flag enables. This switches Submit as well, regardless of the selected record;
// `ShowDetails` sets it again for each selection.
void EnableSixSevenControls(int flag) {
  for (int id : {kSixSevenViewAll, kSixSevenViewConf, kSixSevenViewUnconf, kSixSevenSortScrip, kSixSevenSortMember,
                 kSixSevenSortClient, kSixSevenSortSettDate, kSixSevenSubmit, kSixSevenYes, kSixSevenNo,
                 kSixSevenBatchLoad})
    EnableWindow(SixSevenItem(id), flag != 0);
}

// Blanks the count and the reply line along with the record's fields, so a message meant to stay
// must be shown after this call.
void ClearSixSevenDetails() {
  for (int id : {kSixSevenCount, kSixSevenMember, kSixSevenBuySell, kSixSevenQuantity, kSixSevenScripId,
                 kSixSevenValue, kSixSevenDate, kSixSevenSettNo, kSixSevenSettDate, kSixSevenSettType,
                 kSixSevenStatus, kSixSevenClient, kSixSevenContractNo, kSixSevenComment, kSixSevenReply,
                 kSixSevenPhysical, kSixSevenDepra, kSixSevenCds})
    SetText(id, "");
  if (!SixSevenWindow()) return;
  CheckDlgButton(SixSevenWindow(), kSixSevenBlockDeal, 0);
  SendMessage(SixSevenItem(kSixSevenCommentCodes), CB_SETCURSEL, 0, 0);
}

// Takes away the row only. The record stays in the store, so the indices held by the other rows
// remain valid.
void RemoveSixSevenListItem(int storeIndex) {
  const int item = ItemOf(storeIndex);
  if (item >= 0) SendMessage(SixSevenList(), LB_DELETESTRING, WParam(item), 0);
}

// Invalidates just the one row, and does nothing when the current view does not list the record.
void RedrawSixSevenListItem(int storeIndex) {
  const int item = ItemOf(storeIndex);
  if (item < 0) return;
  Rect r;
  if (SendMessage(SixSevenList(), LB_GETITEMRECT, WParam(item), LParam(&r)) != LB_ERR) InvalidateRect(SixSevenList(), &r, true);
}

// Rebuilds the rows from the store for the current view and sort key. Drawing is off meanwhile to
// avoid flicker; turning it on again does not repaint by itself, hence the invalidation that
// follows.
void RefillSixSevenList() {
  const SixSevenState& s = SixSeven();
  const Hwnd list = SixSevenList();
  SendMessage(list, WM_SETREDRAW, 0, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  std::vector<int> listed;
  for (int i = 0; i < s.store.count; ++i) {
    const CustodialConfirmRecord& r = s.store.records[size_t(i)];
    if (r.confirmationId != 0 && InCustodialView(r, s.view)) listed.push_back(i);
  }
  AddItemsInOrder(std::move(listed));
  SendMessage(list, WM_SETREDRAW, 1, 0);
  InvalidateRect(list, nullptr, true);
  ShowSixSevenCount();
}

void ShowSixSevenCount() { SetText(kSixSevenCount, Format("%ld", long(SendMessage(SixSevenList(), LB_GETCOUNT, 0, 0)))); }

// Takes a page of live updates. During a download each record is set aside, because the store is
// still being filled; otherwise it goes into the store first and the list is then changed to
// match. The beeps sound once a page, not once a record.
void ApplyCustodianUpdate(const uint8_t* page, size_t length) {
  SixSevenState& s = SixSeven();
  SixSevenBeeps(3);
  for (const CustodialConfirmRecord& r : CustodialPageRecords(page, length)) {
    if (s.holding) {
      HoldCustodianUpdate(s.store, r);
      continue;
    }
    // Shows the wait cursor when the store is past its usable end, where taking another record may
    // mean growing it. `before` stays 0 otherwise, and the cursor is left alone.
    const HCursor before = s.store.count > s.store.LastUsable() ? SetCursor(LoadCursor(0, IDC_WAIT)) : 0;
    const CustodialUpdateResult u = ApplyUpdateToStore(s.store, r, s.view);
    if (before) SetCursor(before);
    // One record that cannot be stored does not stop the rest of the page, since a later one may
    // only replace an existing entry.
    if (u.index < 0) {
      s.services.log("6A7A update: the store cannot grow; CTID " + std::to_string(r.confirmationId) + " not stored");
      MessageBox(SixSevenWindow(), "Cust6A7A Data : Memory Expansion Failure", "Error", MB_OK | MB_ICONSTOP);
      continue;
    }
    // The store has already decided, from the current view, what should happen to the row. Its
    // index is valid by now, so the comparisons set off by adding a row can find the record.
    switch (u.change) {
      case CustodialListChange::Add: AddItem(u.index); break;
      case CustodialListChange::Remove: RemoveSixSevenListItem(u.index); break;
      case CustodialListChange::Repaint: RedrawSixSevenListItem(u.index); break;
      case CustodialListChange::None: break;
    }
  }
  ShowSixSevenCount();
}

// Merges the updates set aside during the download. A record with the same confirmation id and
// counterparty is overwritten, and any other is appended. Overwriting may change where a row
// belongs, so one refill follows the loop: with three held updates of which two replace records,
// the list is still rebuilt once.
void ApplyHeldCustodianUpdates() {
  SixSevenState& s = SixSeven();
  bool rebuild = false;
  for (const CustodialConfirmRecord& h : s.store.held) {
    const int found = FindCustodialRecord(s.store, h.confirmationId, h.counterpartyCode);
    if (found >= 0 && found < s.store.count) {
      PutCustodialRecord(s.store, found, h);
      rebuild = true;
      continue;
    }
    const int index = AppendCustodialRecord(s.store, h);
    if (index < 0) {
      s.services.log("6A7A held update: the store cannot grow; CTID " + std::to_string(h.confirmationId) + " not stored");
      continue;
    }
    if (s.view != CustodialView::Confirmed) AddItem(index);
  }
  if (rebuild && s.view != CustodialView::Confirmed) {
    ResetHeader();
    RefillSixSevenList();
  }
  // The hold area is renewed only after the loop, which is still walking it until then.
  AllocCustodialHoldArea(s.store);
  ShowSixSevenCount();
}

// Gives the heading for either header row: row 0 has the titles, row 1 a second line for a few
// columns. Column 0 thus reads "Memb" over "Code", and column 16 "Sett Date" over "yyyy-mm-dd".
std::string SixSevenColumnTitle(int column, int row) {
  if (column < 0 || column >= kSixSevenColumns) return {};
  if (row == 0) return std::string(kColumns[column].title);
  if (column == 0 || column == 12) return "Code";
  if (column == 9 || column == 16) return "yyyy-mm-dd";
  return {};
}

std::string GetSettlementTypeText(char transactionCode) { return transactionCode == 'D' ? "Rolling" : ""; }

// Builds the text of one cell, with case numbers following the order of `kColumns`. Ids, numbers
// and amounts that are not set become blank cells, while plain quantities show their zero. A
// column out of range gives an empty text.
std::string SixSevenCellText(const CustodialConfirmRecord& r, int column) {
  switch (column) {
    case 0: return r.counterpartyCode == 0 ? "" : Format("%4ld", long(r.counterpartyCode));
    case 1: return r.confirmationId == 0 ? "" : Format("%ld", long(r.confirmationId));
    case 2: return Format("%ld", long(r.scripCode));
    case 3: {
      const ScripMasterRecord* s = ScripOf(r.scripCode);
      return s ? UpToBlank(s->ScripId, sizeof s->ScripId) : "";
    }
    case 4: return r.buySell == 'B' ? " B " : r.buySell == 'S' ? " S " : "";
    case 5: return Format("%ld", long(r.quantity));
    case 6: return r.contractValue == 0 ? "" : CustodialValueText(r.contractValue);
    // Anything but 'Y' reads as N, the same rule as for the Yes and No buttons.
    case 7: return r.confirmFlag == 'Y' ? " Y " : " N ";
    case 8: return FieldText(r.contractNumber);
    case 9: return FieldText(r.contractDate);
    case 10: return FieldText(r.clientCode);
    case 11: return FieldText(r.comment);
    // A zero byte is replaced by a blank, as it would otherwise end the text early.
    case 12: return std::string(" ") + (r.transactionCode ? r.transactionCode : ' ') + " ";
    case 13: return r.deliveryMethod == 'H' ? " H " : " B ";
    case 14: return r.tradeId < 1 ? "" : Format("%7ld", long(r.tradeId));
    case 15: return r.settlementNumber < 1 ? "" : Format("%2ld", long(r.settlementNumber));
    case 16: return FieldText(r.settlementDate);
    case 17: return FieldText(r.isin);
    case 18: return Format("%ld", long(CustodialFinancialYear(FieldText(r.settlementDate), r.settlementNumber)));
    case 19: return Format("%ld", long(r.physicalQty));
    case 20: return Format("%ld", long(r.dematDepraQty));
    case 21: return Format("%ld", long(r.dematCdsQty));
    // Three outcomes: 1 is yes, 0 is no, and any other value leaves the cell blank.
    case 22: return r.blockDeal == 1 ? " Y " : r.blockDeal == 0 ? " N " : " ";
    default: return {};
  }
}

// For the private messages `lParam` points to the raw message, and the length passed on is the
// full size of its structure, so the sender must supply at least that many bytes. Returning 0
// leaves a message to the default handling.
intptr_t SixSevenDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  SixSevenState& s = SixSeven();
  const auto* data = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG: InitialiseSixSeven(dialog); return 1;
    case ipc::AM_SHOW_HIDE:
      // The same message opens and closes the window, depending on whether it is visible now.
      if (IsWindowVisible(dialog)) CloseSixSeven(dialog);
      else Show(dialog);
      return 1;
    case WM_CLOSE:
      if (IsWindowVisible(dialog)) CloseSixSeven(dialog);
      return 1;
    case WM_COMMAND: Command(dialog, int(LOWORD(wParam)), int(HIWORD(wParam))); return 1;
    case WM_SYSCOMMAND:
      // Only the three save commands are taken here. Moving, closing and the rest of the system
      // menu must return 0 to keep working.
      if (wParam == kSaveConfirmedCommand || wParam == kSaveUnconfirmedCommand || wParam == kSaveAllCommand) {
        SaveCustodialRecords(int(wParam));
        return 1;
      }
      return 0;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case kCustodialDownloadReplyMessage: TakeDownloadReply(wParam, data, sizeof(protocol::CustodialDownloadReply)); return 1;
    case kCustodialPageMessage:
      if (wParam != kRequestFailed) TakePage(data, sizeof(protocol::CustodialDownloadPage));
      return 1;
    case kCustodialEndMessage:
      if (wParam != kRequestFailed) TakeEnd(data, sizeof(protocol::CustodialEnd));
      return 1;
    case kCustodialUpdateMessage:
      if (wParam == kRequestFailed) return 1;
      s.services.toMessageScreen(kCustodialUpdateMessage, data, sizeof(protocol::CustodialDownloadPage));
      ApplyCustodianUpdate(data, sizeof(protocol::CustodialDownloadPage));
      return 1;
    case kCustodialConfirmReplyMessage:
      TakeCustodialConfirmReply(wParam, data, sizeof(protocol::CustodialConfirmReply));
      return 1;
    case WM_MEASUREITEM:
      // Windows asks for this while the list boxes are being created, before WM_INITDIALOG, so the
      // height cannot depend on anything set up there.
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kSixSevenRowHeight;
      return 1;
    case WM_COMPAREITEM: {
      // Both data values are store indices. If either leads to no record the two count as equal,
      // so the list box still gets an answer.
      const auto* c = reinterpret_cast<const CompareItemStruct*>(lParam);
      if (!c) return 0;
      const CustodialConfirmRecord* a = SixSevenRecordAt(c->itemData1);
      const CustodialConfirmRecord* b = SixSevenRecordAt(c->itemData2);
      return a && b ? CompareRecords(*a, *b) : 0;
    }
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) {
        if (item->CtlID == kSixSevenHeader) DrawHeader(*item);
        if (item->CtlID == kSixSevenList) DrawRecord(*item);
      }
      return 1;
    case WM_DESTROY:
      // The position is saved while the window still exists. The store is then emptied, and the
      // handle is cleared only if it is this dialog's, so a newer window's handle would survive.
      SaveWindowPosition(kSixSevenPositionName, dialog);
      s.store = CustodialStore{};
      if (s.window == dialog) s.window = 0;
      if (s.services.destroyed.Available()) s.services.destroyed();
      return 0;
    default: return 0;
  }
}

/*
 * Runs the entry window for 6A/7A records and the companion view of those that can no longer be
 * changed. A download fills one record store, and the lists hold just indices into it, which the
 * drawing, comparing and saving code looks up again. Adding and changing work as a request
 * followed by a reply message, with the controls disabled in between and the pending record kept
 * in the window state. The second tab puts batch table indices into the same list control. Create
 * the windows first, then send AM_SHOW_HIDE to open and download; closing destroys both.
 */
#include "workstation/dormant/custodial6a7a/entry_6a7a_window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/controls/bars.h"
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
#include "workstation/auctions/custodial/entry_6a7a_table.h"
#include "workstation/dormant/custodial6a7a/sixaseven_drawing.h"
#include "workstation/dormant/custodial6a7a/sixaseven_requests.h"
#include "workstation/dormant/custodial6a7a/sorted_list_row.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kEntryPositionName = "ENTRY6A7A";
constexpr int kEntryRowHeight = 20;
constexpr int kExtentChars = 301;
constexpr ColorRef kHeaderColour = RGB(128, 0, 0);
// Zero-based position of the Close item in the system menu once TrimSystemMenu has run. It is used
// with MF_BYPOSITION, so a change to the items before Close has to change it too.
constexpr uint32_t kCloseItemPosition = 2;

// A static inside the function is built on first use, so the state exists however early another
// global asks for it.
std::unique_ptr<Entry6A7AWindowState>& EntryPointer() {
  static auto state = std::make_unique<Entry6A7AWindowState>();
  return state;
}

Entry6A7AWindowState& EntryView() { return *EntryPointer(); }

// Gives an empty string when the dialog is gone, and cuts longer text to the given number of
// characters.
std::string GetText(int id, size_t most) {
  std::string text = Entry6A7ADialog() ? GetDlgItemText(Entry6A7ADialog(), id) : std::string();
  if (text.size() > most) text.resize(most);
  return text;
}

// Splits paise into rupees and two digits of paise: 123456 gives "1234.56" and 5 gives "0.05".
std::string ValueText(int64_t paise) {
  return Format6A7A("%lld.%02lld", (long long)(paise / 100), (long long)(paise % 100));
}

// State 2 decides which window lists a record: the view takes it, and the entry list leaves it
// out.
bool NonUpdatable(const SixASevenARecord& r) { return r.confirmState == 2; }

// Turns list item data back into a record. A -1 from a failed lookup becomes a huge unsigned
// number, fails the range test and gives null, so callers need no separate check for it.
const SixASevenARecord* StoreRecord(uintptr_t index) {
  const SixASevenAData& store = EntryView().store;
  return store.Allocated() && index < store.Count() ? &store.At(index) : nullptr;
}

// The record list's row of store record `storeIndex` in tab 0, -1 when it
// has none, found in the list's own order.
int StoreItemOf(size_t storeIndex) {
  const SixASevenARecord* wanted = StoreRecord(storeIndex);
  if (!wanted) return -1;
  const Scrip6A7ALookup scrip = SixASevenScripLookup();
  const SixASevenSort mode = Entry6A7ASortMode();
  // The search has to compare in the mode the list was filled with; Sort keeps the two in step by
  // setting the mode and then refilling. An item that names no record compares as coming after the
  // wanted one.
  return SortedListRowOf(Entry6A7AList(), storeIndex, [&](uintptr_t data) {
    const SixASevenARecord* r = StoreRecord(data);
    return r ? Compare6A7ARecords(mode, *r, *wanted, scrip) : 1;
  });
}

// The header is itself an owner-drawn list of two rows. Their data, 0 and 1, tells
// Draw6A7AHeaderRow which line of the column titles to draw.
void ResetEntryHeader(Hwnd header) {
  SendMessage(header, LB_RESETCONTENT, 0, 0);
  SendMessage(header, LB_ADDSTRING, 0, 0);
  SendMessage(header, LB_ADDSTRING, 0, 1);
}

// Many records into a sorted list: in order first, so each lands at the end.
void AddInOrder(Hwnd list, std::vector<size_t> indices, SixASevenSort sort) {
  const Scrip6A7ALookup scrip = SixASevenScripLookup();
  const SixASevenAData& store = EntryView().store;
  // Records that compare equal keep their store order. The indices go straight to At without a
  // range check, so callers must pass valid ones.
  std::stable_sort(indices.begin(), indices.end(), [&](size_t a, size_t b) {
    return Compare6A7ARecords(sort, store.At(a), store.At(b), scrip) < 0;
  });
  for (size_t i : indices) SendMessage(list, LB_ADDSTRING, 0, LParam(i));
}

// Picks store indices for one of the two lists. Records with confirmation id 0 go into neither.
// The view takes those in state 2, while the entry list takes those with flag 'N' in another
// state: flag 'N' with state 0 is listed for entry, flag 'N' with state 2 for the view.
std::vector<size_t> Listable(bool view) {
  std::vector<size_t> out;
  const SixASevenAData& store = EntryView().store;
  for (size_t i = 0; i < store.Count(); ++i) {
    const SixASevenARecord& r = store.At(i);
    if (r.confirmationId == 0) continue;
    if (view ? NonUpdatable(r) : (r.confirmFlag == 'N' && !NonUpdatable(r))) out.push_back(i);
  }
  return out;
}

void FillEntryList() {
  SendMessage(Entry6A7AList(), LB_RESETCONTENT, 0, 0);
  AddInOrder(Entry6A7AList(), Listable(false), Entry6A7ASortMode());
}

// The list's own window procedure, saved when the dialog initialises. The replacement procedure
// hands its messages on to it, so it must be set before the list can work.
WndProc g_entryListProc = nullptr;
WndProc g_viewListProc = nullptr;

// Sends a horizontal scroll to the header list before the record list, so the titles stay above
// their columns. This relies on both having the same extent, which SetExtents gives them. The full
// repaint afterwards redraws the rows at their new offset instead of keeping shifted pixels.
LResult ScrollWithHeader(WndProc own, Hwnd list, int header, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_HSCROLL) {
    SendMessage(GetDlgItem(GetParent(list), header), WM_HSCROLL, wParam, lParam);
    const LResult result = CallWindowProc(own, list, message, wParam, lParam);
    InvalidateRect(list, nullptr, true);
    UpdateWindow(GetParent(list));
    return result;
  }
  return CallWindowProc(own, list, message, wParam, lParam);
}

LResult EntryListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  // On the batch tab, pressing the right button passes true and releasing it passes false. The
  // message still goes on to the list afterwards.
  if (!Entry6A7AFirstTab() && (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP))
    ShowBatch6A7AMessage(message == WM_RBUTTONDOWN);
  return ScrollWithHeader(g_entryListProc, list, kEntryHeader, message, wParam, lParam);
}
LResult ViewListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  return ScrollWithHeader(g_viewListProc, list, kViewHeader, message, wParam, lParam);
}

// Gives both lists the same scroll width in pixels: 301 characters at an average width of 7 make
// 2107. The average width has to be measured first, which Create6A7AEntryWindow does.
void SetExtents(Hwnd window, int list, int header, int chars) {
  const WParam extent = WParam(chars * EntryView().averageWidth);
  SendMessage(GetDlgItem(window, list), LB_SETHORIZONTALEXTENT, extent, 0);
  SendMessage(GetDlgItem(window, header), LB_SETHORIZONTALEXTENT, extent, 0);
}

void Draw6A7AHeaderRow(const DrawItemStruct& item) {
  // An item id of -1 means the list is empty and there is no row to draw.
  if (!item.hDC || item.itemID == 0xFFFFFFFFu) return;
  std::vector<int> lefts, rights;
  SixASevenColumnEdges(kSixASevenHeaderWidths.data(), kSixASevenColumns, EntryView().averageWidth, lefts, rights);
  std::vector<std::string> texts;
  for (int c = 0; c < kSixASevenColumns; ++c) texts.push_back(SixASevenHeaderText(c, int(item.itemData)));
  DrawSixASevenCells(item.hDC, item.rcItem, texts, lefts, rights, kHeaderColour);
}

// 'B' gives red and 'S' blue. Anything else gives navy, including the 0 left when a row has no
// record behind it.
ColorRef SideColour(char side) { return side == 'B' ? RGB(255, 0, 0) : side == 'S' ? RGB(0, 0, 255) : RGB(0, 0, 128); }

void DrawCells(const DrawItemStruct& item, const std::vector<std::string>& texts, ColorRef colour) {
  std::vector<int> lefts, rights;
  SixASevenColumnEdges(kSixASevenCellWidths.data(), kSixASevenColumns, EntryView().averageWidth, lefts, rights);
  DrawSixASevenCells(item.hDC, SixASevenCellArea(item.rcItem), texts, lefts, rights, colour);
}

// Paints one row of the entry list, whichever tab is showing. A change of selection or focus alone
// redraws just that mark; otherwise the background, the cells and then both marks are drawn, in
// that order, because the background fill would wipe out marks drawn earlier.
void Draw6A7ARecordRow(const DrawItemStruct& item) {
  if (!item.hDC) return;
  if (item.itemID == 0xFFFFFFFFu) return DrawFocusOnBackground(item, -1, RGB(0, 0, 0));
  if (item.itemAction == ODA_SELECT) return DrawItemSelection(item, 0);
  if (item.itemAction == ODA_FOCUS) return DrawItemFocus(item, -1);
  Rect back = item.rcItem;
  // Widens the fill to the list's right edge, so no unpainted strip is left beside a row narrower
  // than the window.
  back.right = std::max(back.right, ClientRect(item.hwndItem).right);
  const HBrush grey = CreateSolidBrush(RGB(192, 192, 192));
  FillRect(item.hDC, &back, grey);
  DeleteObject(grey);
  const Scrip6A7ALookup scrip = SixASevenScripLookup();
  std::vector<std::string> texts;
  char side = 0;
  // The same list control holds store indices on the first tab and batch table indices on the
  // second, so the tab decides how to read the item data. Both paths check the range before
  // indexing, and a row that fails gets background and marks but no text.
  if (Entry6A7AFirstTab()) {
    if (const SixASevenARecord* r = StoreRecord(item.itemData)) {
      side = r->buySell;
      for (int c = 0; c < kSixASevenColumns; ++c) texts.push_back(SixASevenCellText(*r, c, scrip));
    }
  } else if (const Entry6A7AState& batch = Entry6A7A(); batch.table && item.itemData < kEntry6A7ARecords) {
    const Entry6A7ARecord& r = (*batch.table)[item.itemData];
    side = r.buySell;
    for (int c = 0; c < kSixASevenColumns; ++c) texts.push_back(Batch6A7ACellText(r, c, scrip));
  }
  DrawCells(item, texts, SideColour(side));
  DrawItemSelection(item, 0);
  DrawItemFocus(item, -1);
}

void Draw6A7AViewRow(const DrawItemStruct& item) {
  if (!item.hDC) return;
  if (item.itemID == 0xFFFFFFFFu) return DrawFocusOnBackground(item, -1, RGB(0, 0, 0));
  if (item.itemAction == ODA_SELECT) return DrawSelectionOnBackground(item, 0, RGB(255, 255, 255));
  if (item.itemAction == ODA_FOCUS) return DrawFocusOnBackground(item, -1, RGB(0, 255, 0));
  Rect back = item.rcItem;
  back.right = std::max(back.right, ClientRect(item.hwndItem).right);
  const HBrush cyan = CreateSolidBrush(RGB(0, 255, 255));
  FillRect(item.hDC, &back, cyan);
  DeleteObject(cyan);
  // The state is tested again when drawing, so a row whose record is missing or not in state 2
  // stays blank cyan.
  if (const SixASevenARecord* r = StoreRecord(item.itemData); r && NonUpdatable(*r)) {
    const Scrip6A7ALookup scrip = SixASevenScripLookup();
    std::vector<std::string> texts;
    for (int c = 0; c < kSixASevenColumns; ++c) texts.push_back(SixASevenCellText(*r, c, scrip));
    DrawCells(item, texts, RGB(226, 36, 232));
  }
  DrawSelectionOnBackground(item, 0, RGB(255, 255, 255));
  DrawFocusOnBackground(item, -1, RGB(0, 0, 0));
}

// Answers WM_COMPAREITEM, from which the sorted lists get the place of a new row. Rows that can't
// be resolved count as equal, which leaves the list to place them without reading outside a table.
int CompareItems(const CompareItemStruct& c, bool view) {
  const Scrip6A7ALookup scrip = SixASevenScripLookup();
  // The view's list holds store indices whichever tab is showing, so the tab matters to the entry
  // list alone.
  if (!view && !Entry6A7AFirstTab()) {
    const Entry6A7AState& batch = Entry6A7A();
    if (!batch.table || c.itemData1 >= kEntry6A7ARecords || c.itemData2 >= kEntry6A7ARecords) return 0;
    return CompareBatch6A7ARecords(Entry6A7ASortMode(), (*batch.table)[c.itemData1], (*batch.table)[c.itemData2],
                                   scrip);
  }
  const SixASevenARecord* a = StoreRecord(c.itemData1);
  const SixASevenARecord* b = StoreRecord(c.itemData2);
  return a && b ? Compare6A7ARecords(view ? View6A7ASortMode() : Entry6A7ASortMode(), *a, *b, scrip) : 0;
}

// ---- Opening and closing ----

void SetBusy(bool busy) {
  Enable6A7AEntryControls(!busy);
  EnableWindow(Entry6A7AItem(kEntryTabs), !busy);
}

// Rebuilds the window for the tab now selected. The list is emptied first because its old item
// data would be read against the other table. Refilling from the store also brings in updates that
// arrived while the batch tab was showing.
void SwitchTab() {
  Clear6A7AEntryFields();
  SendMessage(Entry6A7AList(), LB_RESETCONTENT, 0, 0);
  const bool first = Entry6A7AFirstTab();
  SixASevenWindowServices().firstTabShown(first);
  for (int id : {kEntryFastLabel, kEntryEntryLabel, kEntryFastLine, kEntrySave})
    ShowWindow(Entry6A7AItem(id), first ? SW_SHOW : SW_HIDE);
  for (int id : {kEntryLoadBatch, kEntryRemove, kEntrySelectAll}) {
    ShowWindow(Entry6A7AItem(id), first ? SW_HIDE : SW_SHOW);
    EnableWindow(Entry6A7AItem(id), !first);
  }
  EnableWindow(Entry6A7AItem(kEntrySave), first);
  if (first) {
    FillEntryList();
  } else {
    FillBatch6A7AList();
    // The refill drops any selection, so the button's caption goes back to offering "Select All".
    SetEntry6A7AText(kEntrySelectAll, "Select &All");
  }
  Entry6A7AStatus(" ");
}

// Shows the window and starts a fresh download. The controls and the Close item are disabled
// before the request goes out. The records then come as page messages, and TakeEntryEnd or
// CloseAfterFailure finishes the job, so on success this method returns with the window still
// busy.
void OpenEntry(Hwnd window) {
  Entry6A7AWindowState& s = EntryView();
  SetExtents(window, kEntryList, kEntryHeader, kExtentChars);
  ShowWindow(window, SW_SHOW);
  BringWindowToTop(window);
  SetFocus(Entry6A7AItem(kEntryFastLine));
  Clear6A7AEntryFields();
  SixASevenWindowServices().toolbarButton(true, false);
  SetBusy(true);
  Enable6A7ACloseItem(window, false);
  if (!s.store.Reset()) {
    MessageBox(0, "6A7A Data : Memory Allocation Failure", "Error", MB_OK | MB_ICONSTOP);
    Enable6A7ACloseItem(window, true);
    SixASevenWindowServices().workspaceStepDone();
    return;
  }
  // Forgets an add or change left from before. TakeModifyReply then returns at once, and
  // TakeAddReply stores nothing without a waiting record, so a late reply can't be applied to the
  // new store.
  s.waiting.reset();
  s.changing.reset();
  const protocol::CustodialAdminDownloadRequest request = BuildSixASevenDownloadRequest(SixASevenWindowServices().subTraderId());
  // A negative result means the request was not queued and no reply will come, so the window is
  // hidden and the busy state undone here.
  if (SixASevenWindowServices().sendRequest(&request, int(sizeof request), kSixASevenDownloadKind, window) < 0) {
    MessageBox(window, "No free slot! Unable to send Download Query to backend !", "Error", MB_OK);
    ShowWindow(window, SW_HIDE);
    SetBusy(false);
    SixASevenWindowServices().toolbarButton(false, true);
    SixASevenWindowServices().workspaceStepDone();
    return;
  }
  s.downloading = true;
  s.announcedTotal = 0;
  // The store has just been reset, so this clears the list and sets up the controls for the
  // current tab. The status text has to follow it, because SwitchTab blanks the status line as its
  // last step.
  SwitchTab();
  Entry6A7AStatus("Downloading data. Please Wait...");
}

// Destroys the window instead of hiding it, so it must be created again before the next opening.
// An open file dialog refuses the close and leaves everything as it was.
void CloseEntry(Hwnd window) {
  Entry6A7AWindowState& s = EntryView();
  if (s.fileDialogOpen) {
    MessageBox(window, "Load File window open.Cannot close window.", "Error", MB_OK | MB_ICONSTOP);
    return;
  }
  Clear6A7AEntryFields();
  ShowWindow(window, SW_HIDE);
  SixASevenWindowServices().toolbarButton(false, true);
  if (s.view && IsWindow(s.view)) {
    ShowWindow(s.view, SW_HIDE);
    SendDlgItemMessage(s.view, kViewList, LB_RESETCONTENT, 0, 0);
  }
  SendMessage(Entry6A7AList(), LB_RESETCONTENT, 0, 0);
  // WM_DESTROY is handled before this call returns. It frees the store, destroys the view and
  // clears the saved handles, so nothing after this point may use them.
  DestroyWindow(window);
}

void InitialiseEntry(Hwnd dialog) {
  Entry6A7AWindowState& s = EntryView();
  // WM_INITDIALOG runs inside CreateDialog, before Create6A7AEntryWindow receives the handle.
  // Setting it here lets helpers that go through Entry6A7ADialog work during start-up.
  s.window = dialog;
  // The batch code keeps its own copy of the handle. WM_DESTROY clears both copies.
  Entry6A7A().window.window = dialog;
  TrimSystemMenu(dialog);
  const TabControl tabs(GetDlgItem(dialog, kEntryTabs));
  tabs.InsertItem(0, "Submitted 6A7A records / Single entry");
  tabs.InsertItem(1, "6A7A batch entry");
  tabs.SetCurSel(0);
  ResetEntryHeader(GetDlgItem(dialog, kEntryHeader));
  g_entryListProc = SubclassWindow(GetDlgItem(dialog, kEntryList), EntryListProc);
  const Rect listArea = ClientRect(GetDlgItem(dialog, kEntryList));
  // Without WS_VISIBLE the popup stays hidden until it is shown explicitly. Its top is the height
  // of the list's client area plus 30 pixels in dialog coordinates, so a list 100 pixels high puts
  // it at 130.
  s.messagePopup = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_BORDER | ES_READONLY, 3, listArea.bottom + 30,
                                  listArea.right, 24, dialog, HMenu(kEntryMessagePopup), 0, nullptr);
  RestoreWindowPosition(kEntryPositionName, dialog);
  // Matches the 11 characters that Read6A7AChangeFields takes from this field, so nothing typed is
  // silently cut off.
  SendDlgItemMessage(dialog, kEntryClient, EM_LIMITTEXT, 11, 0);
  for (int id : {kEntryLoadBatch, kEntryRemove, kEntrySelectAll}) EnableWindow(GetDlgItem(dialog, id), false);
  EnableWindow(GetDlgItem(dialog, kEntrySave), true);
  SixASevenWindowServices().firstTabShown(true);
}

// ---- Replies and pages ----

void CloseAfterFailure() {
  EntryView().downloading = false;
  if (const Hwnd w = Entry6A7ADialog()) CloseEntry(w);
  SixASevenWindowServices().workspaceStepDone();
}

// Handles the answer to the download request itself, not the records. A failed request or a
// non-zero status closes the window after a message.
void TakeEntryDownloadReply(WParam wParam, const uint8_t* m) {
  using R = protocol::CustodialAdminDownloadReply;
  if (wParam == kSixASevenRequestFailed) {
    MessageBeep(0xFFFFFFFF);
    MessageBox(Entry6A7ADialog(), "Query For Download Failed", "6A7A : !Host Error!", MB_OK | MB_ICONSTOP);
    CloseAfterFailure();
    return;
  }
  SixASevenWindowServices().toMessageScreen(kSixASevenDownloadReply, m, sizeof(R));
  if (!m) return;
  // Status 0 needs no action here, because the records and the closing total arrive in messages of
  // their own.
  if (int16_t(protocol::LoadLe16(m + offsetof(R, status))) == 0) return;
  R r{};
  std::memcpy(&r, m, sizeof r);
  MessageBox(Entry6A7ADialog(), FieldText(r.text), "ERROR : DOWNLOAD REPLY", MB_OK | MB_ICONSTOP);
  CloseAfterFailure();
}

// The entries of a page, the client ids trimmed.
std::vector<SixASevenARecord> EntryPageRecords(const uint8_t* page) {
  std::string problem;
  std::vector<SixASevenARecord> out = ReadSixASevenPage(page, problem);
  // A problem with the page is logged, and the records that were read still go to the caller.
  if (!problem.empty()) SixASevenWindowServices().log(problem);
  for (SixASevenARecord& r : out) SetField(r.clientCode, TrimBlanks(FieldText(r.clientCode)));
  return out;
}

void TakeEntryPage(const uint8_t* page) {
  Entry6A7AWindowState& s = EntryView();
  SixASevenWindowServices().toMessageScreen(kSixASevenPage, page, sizeof(protocol::CustodialAdminDownloadRecord));
  const std::vector<SixASevenARecord> records = EntryPageRecords(page);
  // Despite its name, this field counts the records received. TakeEntryEnd compares it with the
  // total sent by the host.
  s.announcedTotal += long(records.size());
  // Pages just fill the store. Listing waits for the end message, when the whole set can be sorted
  // once and its count checked.
  for (const SixASevenARecord& r : records) {
    if (!s.store.Append(r)) {
      MessageBox(0, "6A7A Data : Memory Expansion Failure", "Error", MB_OK | MB_ICONSTOP);
      MessageBox(Entry6A7ADialog(), "Failure in Memory expansion in Process UMS", "Error", MB_OK);
      return;
    }
  }
}

// Closes the download in one of three ways: nothing received gives a message, a matching count
// fills both lists, and a mismatch discards everything and closes the window. With 120 records
// received, a total of 120 succeeds and 119 is a mismatch.
void TakeEntryEnd(const uint8_t* end) {
  Entry6A7AWindowState& s = EntryView();
  using E = protocol::CustodialAdminEnd;
  SixASevenWindowServices().toMessageScreen(kSixASevenEnd, end, sizeof(E));
  // A missing message gives -1, which can't equal a count of received records, so a download that
  // did bring records is then treated as a mismatch.
  const int32_t total = end ? int32_t(protocol::LoadLe32(end + offsetof(E, total))) : -1;
  s.downloading = false;
  SetBusy(false);
  Entry6A7AStatus("");
  if (s.announcedTotal == 0) {
    MessageBox(Entry6A7ADialog(), "No  data downloaded !", "Message", MB_OK);
    SetFocus(Entry6A7ADialog());
  } else if (total == s.announcedTotal) {
    // Collects store indices, not copies. The lists keep these numbers, so a record must hold its
    // position in the store for as long as it is listed.
    std::vector<size_t> entry;
    for (size_t i = 0; i < s.store.Count(); ++i) {
      const SixASevenARecord& r = s.store.At(i);
      if (r.confirmationId != 0 && !NonUpdatable(r)) entry.push_back(i);
    }
    AddInOrder(Entry6A7AList(), std::move(entry), Entry6A7ASortMode());
    FillView6A7AList();
    Entry6A7AStatus("Download Successful !!");
  } else {
    SixASevenWindowServices().log("6A7A download: " + std::to_string(s.announcedTotal) + " received, " + std::to_string(total) +
            " announced");
    MessageBox(Entry6A7ADialog(), "Mismatch in downloaded and received No. of Records", "ERROR", MB_OK);
    s.announcedTotal = 0;
    // An incomplete set is thrown away, not shown in part. The early return is needed because the
    // lines at the end would mark the toolbar as for an open window, after CloseEntry has
    // destroyed it.
    s.store.Clear();
    if (const Hwnd w = Entry6A7ADialog()) {
      Enable6A7ACloseItem(w, true);
      SixASevenWindowServices().toolbarButton(false, true);
      SixASevenWindowServices().workspaceStepDone();
      CloseEntry(w);
      return;
    }
  }
  // Reached after an empty or a successful download: the window stays open, so closing it is
  // allowed again.
  if (const Hwnd w = Entry6A7ADialog()) Enable6A7ACloseItem(w, true);
  SixASevenWindowServices().toolbarButton(true, true);
  SixASevenWindowServices().workspaceStepDone();
}

// Applies changes sent by the host without a request from this window. A known confirmation id
// updates the stored record, and an unknown one is appended as new.
void TakeUpdate(const uint8_t* page) {
  Entry6A7AWindowState& s = EntryView();
  SixASevenWindowServices().toMessageScreen(kSixASevenUpdate, page, sizeof(protocol::CustodialAdminDownloadRecord));
  Beep6A7A(3);
  for (const SixASevenARecord& u : EntryPageRecords(page)) {
    if (const std::optional<size_t> found = s.store.Find(u.confirmationId); found && *found < s.store.Count()) {
      SixASevenARecord& r = s.store.At(*found);
      // Has to be read before the new state is copied in; afterwards it could no longer tell
      // whether the entry list held the row.
      const bool listed = !NonUpdatable(r);  // tab 0 lists the updatable records
      // Just the flag, comment, confirmed quantities and state are taken over. The trade's own
      // fields, such as price value and client, keep their stored values.
      r.confirmFlag = u.confirmFlag;
      std::memcpy(r.comment, u.comment, sizeof r.comment);
      r.physicalQty = u.physicalQty;
      r.dematDepraQty = u.dematDepraQty;
      r.dematCdsQty = u.dematCdsQty;
      r.confirmState = u.confirmState;
      // On the batch tab the list holds other data, so the store alone is changed. A record that
      // was already non-updatable has no row in the entry list to alter.
      if (!Entry6A7AFirstTab() || !listed) continue;
      const int item = StoreItemOf(*found);
      if (item < 0) continue;
      // The record has just become non-updatable, so its row moves from the entry list to the
      // view. A change from state 0 to 2 takes this path; from 0 to 1 it just repaints the row.
      if (NonUpdatable(r)) {
        SendMessage(Entry6A7AList(), LB_DELETESTRING, WParam(item), 0);
        if (s.view) SendDlgItemMessage(s.view, kViewList, LB_ADDSTRING, 0, LParam(*found));
        Entry6A7AStatus("Confirmation From Custodian....");
      } else {
        Repaint6A7AListItem(*found);
        Entry6A7AStatus("Updated By Custodian....");
      }
      continue;
    }
    const std::optional<size_t> index = s.store.Append(u);
    if (!index) {
      MessageBox(0, "6A7A Data : Memory Expansion Failure", "Error", MB_OK | MB_ICONSTOP);
      return;
    }
    // Keeps the received count in step with the store when a new record arrives.
    ++s.announcedTotal;
    if (Entry6A7AFirstTab()) Add6A7AListItem(*index);
  }
}

// ---- Tab 0: fast entry, change and their replies ----

void SubmitFastEntry(char letter) {
  Entry6A7AWindowState& s = EntryView();
  SixASevenARecord record = EmptySixASevenRecord<SixASevenARecord>();
  const FastEntryResult result = ParseFastEntry6A7A(
      GetText(kEntryFastLine, 99), letter, SixASevenScripLookup(),
      [](BlockDealQuestion q) {
        if (q == BlockDealQuestion::kTooSmall) {
          MessageBox(Entry6A7ADialog(), "Block Deal Flag is 1.!\nPlease Check Quantity or Value or Both!", "Error", MB_OK);
          return false;
        }
        return MessageBox(Entry6A7ADialog(), "You are reporting 6A7A for Block Deal trades.!\nDo you want to continue?",
                          "Warning", MB_YESNO) == IDYES;
      },
      record);
  if (!result.passed) {
    // An empty error means there is no text to show, so the status line is left alone and just the
    // focus returns to the line.
    if (!result.error.empty()) {
      Entry6A7AStatus(result.error);
      Beep6A7A(result.beeps);
    }
    SetFocus(Entry6A7AItem(kEntryFastLine));
    return;
  }
  Entry6A7AStatus(" Please Wait...");
  // The position the record will take if accepted, cut to 16 bits: 65537 records give 1. The reply
  // brings the number back for Outstanding to compare.
  const uint16_t index = uint16_t(s.store.Count() & 0xFFFF);
  const protocol::CustodialConfirmRequest request =
      BuildSixASevenAddRequest(record, index, SixASevenWindowServices().subTraderId(), SixASevenWindowServices().settlementNumber(record.scripCode));
  if (SixASevenWindowServices().sendRequest(&request, int(sizeof request), kSixASevenAddKind, Entry6A7ADialog()) < 0) {
    MessageBox(Entry6A7ADialog(), " All Slots Full ! Cannot Send Request", "ERROR", MB_OK | MB_ICONSTOP);
    SixASevenWindowServices().workspaceStepDone();
    return;
  }
  // The index is in the low 16 bits and the sub-trader id above it, so id 3 with index 5 gives
  // 0x00030005. It is set after a successful send, so a refused send leaves the earlier value.
  s.lastRequestWord = (uint32_t(request.subTraderId) << 16) | index;
  // One slot is enough, because SetBusy disables the buttons that could send a second request.
  s.waiting = record;
  SetBusy(true);
}

// The reply's record index against the request outstanding: a mismatch is logged and dropped.
bool Outstanding(const SixASevenReply& reply) {
  // Compares the low half alone; the sub-trader id in the high half plays no part.
  if (reply.recordIndex == (EntryView().lastRequestWord & 0xFFFF)) return true;
  SixASevenWindowServices().log("6A7A reply for record " + std::to_string(reply.recordIndex) + " while " +
          std::to_string(EntryView().lastRequestWord & 0xFFFF) + " is outstanding: dropped");
  return false;
}

// Finishes the add begun by SubmitFastEntry. A failed request or a refusal drops the waiting
// record but keeps the typed line, so the user can correct it. A reply that is invalid, or belongs
// to another record, is ignored and the wait goes on.
void TakeAddReply(WParam wParam, const uint8_t* m) {
  Entry6A7AWindowState& s = EntryView();
  SetFocus(Entry6A7AItem(kEntryFastLine));
  if (wParam == kSixASevenRequestFailed) {
    Beep6A7A(3);
    Entry6A7AStatus("Operation Failed");
    s.waiting.reset();
    SetBusy(false);
    return;
  }
  SixASevenWindowServices().toMessageScreen(kSixASevenAddReply, m, sizeof(protocol::CustodialConfirmAddReply));
  const SixASevenReply reply = ReadSixASevenReply(m, m ? sizeof(protocol::CustodialConfirmAddReply) : 0);
  if (!reply.valid || !s.waiting || !Outstanding(reply)) return;
  Entry6A7AStatus(reply.text);
  if (reply.status != 0) {
    Beep6A7A(3);
    s.waiting.reset();
    SetBusy(false);
    return;
  }
  SetEntry6A7AText(kEntryFastLine, "");
  Clear6A7AEntryFields();
  // Copied out before the reset, which destroys the waiting record. AcceptSixASevenRecord then
  // combines the copy with the reply before it is stored.
  SixASevenARecord record = *s.waiting;
  s.waiting.reset();
  AcceptSixASevenRecord(record, reply);
  const std::optional<size_t> index = s.store.Append(record);
  SetBusy(false);
  if (!index) {
    MessageBox(0, "6A7A Data : Memory Expansion Failure", "Error", MB_OK | MB_ICONSTOP);
    MessageBox(Entry6A7ADialog(), "Expand Memory Failed", "Error", MB_OK);
    return;
  }
  Add6A7AListItem(*index);
}

int SelectedCount(Hwnd list) { return int(SendMessage(list, LB_GETSELCOUNT, 0, 0)); }

// Returns the item data of the topmost selected row, not its row number. With nothing selected it
// returns -1, which StoreRecord rejects.
int FirstSelectedData(Hwnd list) {
  const int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (SendMessage(list, LB_GETSEL, WParam(i), 0) > 0) return int(SendMessage(list, LB_GETITEMDATA, WParam(i), 0));
  return -1;
}

void ShowStoreRecord(const SixASevenARecord& r) {
  SetEntry6A7AText(kEntryValue, ValueText(r.contractValue));
  SetEntry6A7AText(kEntryQuantity, Format6A7A("%ld", long(r.quantity)));
  SetEntry6A7AText(kEntryClient, FieldText(r.clientCode));
  SetEntry6A7AText(kEntryContractNo, FieldText(r.contractNumber));
  SetEntry6A7AText(kEntrySettNo, Format6A7A("%d", int(r.settlementNumber)));
  SetEntry6A7AText(kEntrySettDate, FieldText(r.settlementDate));
  SetEntry6A7AText(kEntryComment, FieldText(r.comment));
  const std::optional<Scrip6A7AFacts> facts = SixASevenWindowServices().scrip(r.scripCode);
  if (!facts) {
    Beep6A7A(3);
    Entry6A7AStatus("Invalid ScripCode");
    return;
  }
  SetEntry6A7AText(kEntryScripId, facts->scripId);
  // A zero byte would end the field's text at once, so a missing letter is shown as a blank.
  SetEntry6A7AText(kEntryBuySell, std::string(1, r.buySell ? r.buySell : ' '));
  SetEntry6A7AText(kEntryDelivery, std::string(1, r.deliveryMethod ? r.deliveryMethod : ' '));
  SetEntry6A7AText(kEntryDate, FieldText(r.contractDate));
  SetEntry6A7AText(kEntryCustodian, Format6A7A("%ld", long(r.counterpartyCode)));
  CheckDlgButton(Entry6A7ADialog(), kEntryBlockDeal, r.blockDeal == 1 ? BST_CHECKED : 0);
  // Transaction code 'S' locks side and quantity. Clear6A7AEntryFields unlocks them, so the lock
  // doesn't carry over to the next record.
  const bool locked = r.transactionCode == 'S';
  EnableWindow(Entry6A7AItem(kEntryBuySell), !locked);
  EnableWindow(Entry6A7AItem(kEntryQuantity), !locked);
}

void SelectionChanged() {
  Entry6A7AStatus("");
  if (!Entry6A7AFirstTab()) return ShowBatch6A7ASelection();
  const int count = SelectedCount(Entry6A7AList());
  // A list answers the selection count with a negative number on error; 0 is the normal answer for
  // no selection.
  if (count < 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    Entry6A7AStatus("No Record Selected");
    return;
  }
  if (count != 1) {
    Clear6A7AEntryFields();
    return;
  }
  SetEntry6A7AText(kEntryFastLine, "");
  const int caret = int(SendMessage(Entry6A7AList(), LB_GETCARETINDEX, 0, 0));
  // The caret may rest on a row that was just deselected. If Ctrl+click turns row 4 off while row
  // 2 stays selected, the count is 1 but the caret is on 4, so the fields are left as they are.
  if (caret < 0 || SendMessage(Entry6A7AList(), LB_GETSEL, WParam(caret), 0) <= 0) return;
  const uintptr_t index = uintptr_t(SendMessage(Entry6A7AList(), LB_GETITEMDATA, WParam(caret), 0));
  if (const SixASevenARecord* r = StoreRecord(index)) ShowStoreRecord(*r);
}

// Ignores case but not length. The cast to unsigned char is required because toupper is undefined
// for negative values other than EOF.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Changes the one selected record from the edit fields. The new values are written to the store
// before the host has agreed, with the old record kept in changeCopy. A failed send, a failed
// request or a refusal puts the old record back.
void ChangeStoreRecord() {
  Entry6A7AWindowState& s = EntryView();
  const int count = int(SendMessage(Entry6A7AList(), LB_GETCOUNT, 0, 0));
  if (count <= 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    SetFocus(Entry6A7AList());
    Entry6A7AStatus("6A7A records do not exist");
    return;
  }
  const int selected = SelectedCount(Entry6A7AList());
  if (selected < 1) return Entry6A7AStatus("No Record Selected");
  if (selected > 1) {
    Entry6A7AStatus("At a time only 1 record can be changed.");
    Clear6A7AEntryFields();
    return;
  }
  const int data = FirstSelectedData(Entry6A7AList());
  const SixASevenARecord* current = StoreRecord(uintptr_t(data));
  if (!current) return;
  // Editing a copy leaves the stored record untouched until every check and question has passed.
  SixASevenARecord edited = *current;
  const Change6A7ACheck check = Read6A7AChangeFields(Entry6A7ADialog(), false, current->scripCode, edited);
  if (!check.error.empty()) {
    Entry6A7AStatus(check.error);
    Beep6A7A(3);
    if (check.focus) SetFocus(Entry6A7AItem(check.focus));
    return;
  }
  const SixASevenARecord& c = *current;
  // Sends nothing when no field differs. The demat quantity is compared with the new quantity
  // because the change would overwrite it: 100 in both quantity fields but 80 in the demat one
  // still counts as a change.
  if (c.counterpartyCode == edited.counterpartyCode && c.deliveryMethod == edited.deliveryMethod &&
      c.dematDepraQty == edited.quantity && c.buySell == edited.buySell && c.quantity == edited.quantity &&
      c.contractValue == edited.contractValue && SameText(FieldText(c.contractDate), FieldText(edited.contractDate)) &&
      SameText(FieldText(c.clientCode), FieldText(edited.clientCode)) &&
      SameText(FieldText(c.contractNumber), FieldText(edited.contractNumber)) &&
      c.settlementNumber == edited.settlementNumber && c.blockDeal == edited.blockDeal) {
    MessageBeep(0xFFFFFFFF);
    SetFocus(Entry6A7AList());
    Entry6A7AStatus("No Attributes updated.");
    return;
  }
  if (edited.blockDeal == 1) {
    // A block deal is refused when both limits are missed, so reaching one is enough. 600,000
    // shares worth 10,000,000 rupees pass on quantity. The value is held in paise, hence the
    // division: 5,000,000,000 paise make exactly 50,000,000 rupees and are not small.
    const bool small = edited.quantity < 500'000 && edited.contractValue / 100 < 50'000'000;
    if (small) {
      Beep6A7A(3);
      MessageBox(Entry6A7ADialog(), "Block Deal Flag is 1.!\nPlease Check Quantity or Value or Both!", "Error", MB_OK);
      ShowStoreRecord(c);
      return;
    }
    if (MessageBox(Entry6A7ADialog(), "You are reporting 6A7A for Block Deal trades.!\nDo you want to continue?", "Warning",
                   MB_YESNO) != IDYES) {
      ShowStoreRecord(c);
      return;
    }
  }
  edited.dematDepraQty = edited.quantity;
  // c refers to the record inside the store, so the old values must be saved before the next
  // assignment overwrites them.
  s.changeCopy = c;
  s.store.At(size_t(data)) = edited;
  Entry6A7AStatus(" Please Wait...");
  const uint16_t index = uint16_t(unsigned(data) & 0xFFFF);
  const protocol::CustodialConfirmModifyRequest request = BuildSixASevenModifyRequest(
      s.store.At(size_t(data)), index, SixASevenWindowServices().subTraderId(), SixASevenWindowServices().settlementNumber(edited.scripCode));
  if (SixASevenWindowServices().sendRequest(&request, int(sizeof request), kSixASevenModifyKind, Entry6A7ADialog()) < 0) {
    s.store.At(size_t(data)) = s.changeCopy;
    MessageBox(Entry6A7ADialog(), " All Slots Full ! Cannot Send Request", "ERROR", MB_OK | MB_ICONSTOP);
    SixASevenWindowServices().workspaceStepDone();
    return;
  }
  s.lastRequestWord = (uint32_t(request.subTraderId) << 16) | index;
  // Keeps the full store index, because the 16-bit index in the request could not identify a
  // record beyond 65535.
  s.changing = size_t(data);
  SetBusy(true);
}

// Settles the change begun by ChangeStoreRecord. With no change pending it does nothing beyond
// moving the focus. Success keeps the values already in the store and adds the settlement date
// from the reply; failure or refusal restores changeCopy.
void TakeModifyReply(WParam wParam, const uint8_t* m) {
  Entry6A7AWindowState& s = EntryView();
  SetFocus(Entry6A7AList());
  if (!s.changing) return;
  const size_t index = *s.changing;
  if (wParam == kSixASevenRequestFailed) {
    s.store.At(index) = s.changeCopy;
    s.changing.reset();
    Beep6A7A(3);
    Entry6A7AStatus("Operation Failed");
    SetBusy(false);
    return;
  }
  SixASevenWindowServices().toMessageScreen(kSixASevenModifyReply, m, sizeof(protocol::CustodialConfirmModifyReply));
  const SixASevenReply reply = ReadSixASevenReply(m, m ? sizeof(protocol::CustodialConfirmModifyReply) : 0);
  if (!reply.valid || !Outstanding(reply)) return;
  s.changing.reset();
  Entry6A7AStatus(reply.text);
  if (reply.status == 0) {
    SetField(s.store.At(index).settlementDate, reply.settlementDate);
    SetEntry6A7AText(kEntrySettDate, reply.settlementDate);
    Repaint6A7AListItem(index);
  } else {
    s.store.At(index) = s.changeCopy;
    Beep6A7A(3);
  }
  SetBusy(false);
}

// Reorders by emptying and refilling, since a sorted list does not rearrange rows it already
// holds. The mode is stored before the empty-list check, so it applies to the next fill as well.
// Both ways out must enable the controls again.
void Sort(SixASevenSort mode) {
  Clear6A7AEntryFields();
  EnableEntry6A7AControls(0);
  Entry6A7AStatus("");
  Entry6A7ASortMode() = mode;
  if (SendMessage(Entry6A7AList(), LB_GETCOUNT, 0, 0) <= 0) {
    MessageBeep(0xFFFFFFFF);
    Entry6A7AStatus("No 6A7A records to sort.");
    EnableEntry6A7AControls(1);
    return;
  }
  ResetEntryHeader(Entry6A7AItem(kEntryHeader));
  if (Entry6A7AFirstTab()) FillEntryList();
  else FillBatch6A7AList();
  EnableEntry6A7AControls(1);
  SetEntry6A7AText(kEntrySelectAll, "Select &All");
}

// Several buttons serve both tabs, so the tab is read first and picks the single-entry or the
// batch action. Buttons that belong to one tab do nothing on the other.
void EntryCommand(Hwnd dialog, int id, int code) {
  const bool first = Entry6A7AFirstTab();
  switch (id) {
    case kEntrySubmit:
    case kEntryWeekly:
    case kEntryFGroup: {
      // The button pressed becomes the letter sent along: 'D' for Submit, 'N' for Weekly and 'F'
      // for F Group.
      const char letter = id == kEntrySubmit ? 'D' : id == kEntryWeekly ? 'N' : 'F';
      if (first) SubmitFastEntry(letter);
      else StartBatch6A7ARun(letter, id == kEntrySubmit);
      return;
    }
    case kEntryChange:
      if (first) ChangeStoreRecord();
      else ChangeBatch6A7ARecord();
      return;
    case kEntrySortScrip: return Sort(SixASevenSort::kScrip);
    case kEntrySortClient: return Sort(SixASevenSort::kClient);
    case kEntrySortCustodian: return Sort(SixASevenSort::kCustodian);
    case kEntryShowView:
      Entry6A7AStatus("");
      // For the view this message just shows the window and brings it to the front, so pressing
      // the button again does not hide it.
      if (EntryView().view) SendMessage(EntryView().view, ipc::AM_SHOW_HIDE, 0, 0);
      return;
    case kEntrySave:
      if (first) {
        Entry6A7AStatus("");
        Save6A7AList(0, Entry6A7AList(), kUpdSaveKind, true);
      }
      return;
    case kEntryLoadBatch:
      if (!first) LoadBatch6A7AFile();
      return;
    case kEntrySelectAll:
      if (!first) ToggleBatch6A7ASelection();
      return;
    case kEntryRemove:
      if (!first) RemoveBatch6A7ARecords();
      return;
    case kEntryList:
      if (code == LBN_SELCHANGE) SelectionChanged();
      return;
    // Escape arrives as IDCANCEL and is turned into WM_CLOSE, so it follows the same path as the
    // Close item.
    case IDCANCEL:
      SendMessage(dialog, WM_CLOSE, 0, 0);
      return;
    case kEntryReply: case kEntryQuantity: case kEntryScripId: case kEntryBuySell: case kEntryDate:
    case kEntryClient: case kEntryCustodian: case kEntrySettNo: case kEntrySettDate: case kEntryValue:
      // Entering one of these fields clears the last message, so an old error is not taken for the
      // result of the new edit.
      if (code == EN_SETFOCUS) Entry6A7AStatus("");
      return;
    default: return;
  }
}

}  // namespace

Entry6A7AWindowState& Entry6A7AWindow() { return EntryView(); }

// A stored handle can outlive its window, so it is checked with IsWindow. Callers must be ready
// for 0.
Hwnd Entry6A7ADialog() {
  const Hwnd w = EntryView().window;
  return w && IsWindow(w) ? w : Hwnd{0};
}
Hwnd Entry6A7AItem(int id) { return GetDlgItem(Entry6A7ADialog(), id); }
Hwnd Entry6A7AList() { return Entry6A7AItem(kEntryList); }
void SetEntry6A7AText(int id, std::string_view text) {
  if (Entry6A7ADialog()) SetDlgItemText(Entry6A7ADialog(), id, text);
}
// Replaces the whole state object, so a reference obtained earlier from Entry6A7AWindow is invalid
// afterwards.
void ResetEntry6A7AWindow() { EntryPointer() = std::make_unique<Entry6A7AWindowState>(); }

// Holds the callbacks to the rest of the program. They live outside the window state, so
// ResetEntry6A7AWindow leaves them in place.
SixASevenServices& SixASevenWindowServices() {
  static SixASevenServices services;
  return services;
}

// The entry list and the view each have their own mode, so sorting one leaves the other's order
// alone. Both outlive the windows, and a reopened window keeps the last choice.
SixASevenSort& Entry6A7ASortMode() {
  static SixASevenSort mode = SixASevenSort::kScrip;
  return mode;
}
SixASevenSort& View6A7ASortMode() {
  static SixASevenSort mode = SixASevenSort::kScrip;
  return mode;
}

// The lambda asks the services at the time of the call, so a lookup made earlier still uses the
// current callback.
Scrip6A7ALookup SixASevenScripLookup() {
  return [](int32_t code) { return SixASevenWindowServices().scrip(code); };
}

// With no dialog the answer is true, so callers fall back to the record store instead of the batch
// table.
bool Entry6A7AFirstTab() { return !Entry6A7ADialog() || TabControl(Entry6A7AItem(kEntryTabs)).CurSel() == 0; }

void Entry6A7AStatus(std::string_view text) { SetEntry6A7AText(kEntryReply, text); }

void Beep6A7A(int times) {
  for (int i = 0; i < times; ++i) MessageBeep(0xFFFFFFFF);
}

// Also empties the fast line and undoes the side and quantity lock set by ShowStoreRecord. Text
// still needed from these fields has to be read before this call.
void Clear6A7AEntryFields() {
  for (int id : {kEntryCustodian, kEntryBuySell, kEntryQuantity, kEntryScripId, kEntryValue, kEntryDate, kEntryDelivery,
                 kEntrySettNo, kEntrySettDate, kEntryClient, kEntryContractNo, kEntryFastLine, kEntryComment})
    SetEntry6A7AText(id, "");
  EnableWindow(Entry6A7AItem(kEntryBuySell), true);
  EnableWindow(Entry6A7AItem(kEntryQuantity), true);
  if (Entry6A7ADialog()) CheckDlgButton(Entry6A7ADialog(), kEntryBlockDeal, 0);
}

// The list asks for comparisons while it places the row, so the record must be in the store before
// this is called.
void Add6A7AListItem(size_t storeIndex) { SendMessage(Entry6A7AList(), LB_ADDSTRING, 0, LParam(storeIndex)); }

// Redraws the one row instead of the whole list. A record without a row gives a beep and "Update
// Failed".
void Repaint6A7AListItem(size_t storeIndex) {
  const int item = StoreItemOf(storeIndex);
  if (item < 0) {
    MessageBeep(0xFFFFFFFF);
    Entry6A7AStatus("Update Failed");
    return;
  }
  Rect r{};
  SendMessage(Entry6A7AList(), LB_GETITEMRECT, WParam(item), LParam(&r));
  InvalidateRect(Entry6A7AList(), &r, true);
  UpdateWindow(Entry6A7ADialog());
}

void FillView6A7AList() {
  const Hwnd view = EntryView().view;
  if (!view) return;
  ResetEntryHeader(GetDlgItem(view, kViewHeader));
  SendDlgItemMessage(view, kViewList, LB_RESETCONTENT, 0, 0);
  AddInOrder(GetDlgItem(view, kViewList), Listable(true), View6A7ASortMode());
}

// The fast line is not among these, so the user can type the next entry while a request is out but
// not submit it.
void Enable6A7AEntryControls(bool enable) {
  for (int id : {kEntryChange, kEntryShowView, kEntrySortScrip, kEntrySortCustodian, kEntrySortClient, kEntrySave,
                 kEntryWeekly, kEntryFGroup, kEntrySubmit})
    EnableWindow(Entry6A7AItem(id), enable);
}

void Enable6A7ACloseItem(Hwnd window, bool enable) {
  const HMenu menu = GetSystemMenu(window, false);
  if (menu) EnableMenuItem(menu, kCloseItemPosition, MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
}

// Writes the rows in the order the list shows them, so the current sorting carries over to the
// file. Cancelling the file choice ends without a message; the other outcomes are reported in one
// box at the end.
void Save6A7AList(Hwnd owner, Hwnd list, int kind, bool entryWindow) {
  const int items = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  std::string result;
  if (items < 0) {
    result = "Unable to read from list box\n Can not Save Records !!";
  } else if (items == 0) {
    result = "No Records present!!";
  } else {
    const std::string name = SixASevenWindowServices().chooseSaveFile(owner ? owner : Entry6A7ADialog(), kind);
    if (name.empty()) return;
    std::FILE* file = std::fopen(name.c_str(), "w");
    if (!file) {
      result = "Can't Open  Save-file :  " + name;
    } else {
      const std::array<int, 5> now = SixASevenWindowServices().now();
      std::string text = SixASevenAFileHeader(now[0], now[1], now[2], now[3], now[4]);
      for (int i = 0; i < items; ++i) {
        const uintptr_t index = uintptr_t(SendMessage(list, LB_GETITEMDATA, WParam(i), 0));
        // A row whose data no longer names a record is left out of the file.
        if (StoreRecord(index)) text += SixASevenAFileLine(EntryView().store.At(index), entryWindow);
      }
      // The platform's text line ends.
      std::string out;
      for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
      }
      std::fwrite(out.data(), 1, out.size(), file);
      std::fclose(file);
      result = "6A7A Records saved in file : " + name;
    }
  }
  MessageBox(owner, result, "MESSAGE", MB_OK);
}

// Checks the edit fields for both the store and the batch change; the batch flag alters just some
// wording. It stops at the first problem and returns its text with the control to focus. The
// record is written after the last check, so a failure leaves it unchanged, and an empty error
// means success.
Change6A7ACheck Read6A7AChangeFields(Hwnd window, bool batch, int32_t scripCode, SixASevenARecord& r) {
  const auto text = [&](int id, size_t most) {
    std::string t = GetDlgItemText(window, id);
    return t.size() > most ? t.substr(0, most) : t;
  };
  const std::string quantity = text(kEntryQuantity, 9), value = text(kEntryValue, 19), date = text(kEntryDate, 10);
  const std::string custodian = text(kEntryCustodian, 9), side = text(kEntryBuySell, 1);
  const std::string delivery = text(kEntryDelivery, 1), client(TrimBlanks(text(kEntryClient, 11)));
  const std::string contract = text(kEntryContractNo, 25), settlement = text(kEntrySettNo, 4);
  const bool blockDeal = IsDlgButtonChecked(window, kEntryBlockDeal) == BST_CHECKED;
  const auto fail = [](std::string error, int focus) { return Change6A7ACheck{std::move(error), focus}; };
  if (custodian.empty()) return fail("Bank Code : Blank not allowed", kEntryCustodian);
  if (!IsAllDigits(custodian)) return fail("Bank Code : Non-Numeric", kEntryCustodian);
  if (side != "B" && side != "S") return fail("Invalid Buy/Sell Indicator", kEntryBuySell);
  if (delivery != "H" && delivery != "B") return fail("Invalid Delv Method Indicator", kEntryDelivery);
  if (!IsAllDigits(quantity)) return fail("Qty : Non-Numeric", kEntryQuantity);
  // The field was cut to nine characters, so the largest quantity is 999,999,999, which fits the
  // 32-bit field it is stored in.
  const long q = std::atol(quantity.c_str());
  if (q < 1) return fail(batch ? "Qty should be greater than 0" : "Qty should be greater than 0 ", kEntryQuantity);
  const std::string code = std::to_string(scripCode);
  if (!IsAllDigits(code)) return fail("ScripCode - Non numeric", kEntryQuantity);
  if (code.size() > 7) return fail("ScripCode - Too long", kEntryQuantity);
  const std::optional<Scrip6A7AFacts> facts = SixASevenWindowServices().scrip(scripCode);
  if (!facts) return fail("Invalid ScripCode", kEntryQuantity);
  // The lot is tested for less than 1 first, because a lot of 0 would divide by zero. With a lot
  // of 50, a quantity of 150 passes and 120 leaves 20 and is refused.
  if (facts->marketLot < 1 || q % facts->marketLot != 0) return fail("Qty should be a multiple of market lot ", kEntryQuantity);
  if (value.find_first_not_of("0123456789.") != std::string::npos)
    return fail(batch ? "Value : Illegal characters" : "Value - Invalid ", kEntryValue);
  // An empty value, or one starting with a point, is refused before conversion, so half a rupee
  // must be typed as "0.50".
  const std::optional<int64_t> paise =
      value.empty() || value[0] == '.' ? std::nullopt : SixASevenValueFromText(value);
  if (!paise) return fail("Value - Invalid", kEntryValue);
  // With no foreign character the search returns npos, which min turns into the text's length. A
  // count of 10 therefore means ten characters, each a digit or a hyphen.
  const size_t dateChars = std::min(date.find_first_not_of("0123456789-"), date.size());
  if (batch ? (dateChars != 10 || date.size() > 10) : (date.size() > 10 || dateChars != 10))
    return fail("Invalid Date", kEntryDate);
  // Checks the length before taking the substring, so a short date fails instead of reading past
  // its end. The year is at 0 to 3, the month at 5 and 6, and the day at 8 and 9.
  const auto digits = [&](size_t at, size_t n) { return date.size() >= at + n && IsAllDigits(date.substr(at, n)); };
  if (!digits(0, 4) || date[4] != '-') return fail("Invalid Year", kEntryDate);
  if (!digits(5, 2) || std::atoi(date.substr(5, 2).c_str()) > 12) return fail("Invalid Month", kEntryDate);
  if (!digits(8, 2)) return fail("Invalid Date", kEntryDate);
  if (client.empty() || client.find(' ') != std::string::npos) return fail("Invalid Client", kEntryClient);
  if (client.size() > 11) return fail("ClientId should not be more than 11 characters", kEntryClient);
  if (contract.size() > 25) return fail("Invalid Contract No", kEntryContractNo);
  if (!settlement.empty() && !IsAllDigits(settlement)) return fail("SettNo. : Non-Numeric", kEntrySettNo);
  // An empty settlement number converts to 0 and is refused here. Cut to four characters, the
  // largest is 9999, which fits the 16-bit field.
  if (std::atoi(settlement.c_str()) < 1) return fail("SettNo. should be greater than 0 ", kEntrySettNo);
  r.counterpartyCode = int32_t(std::atol(custodian.c_str()));
  r.buySell = side[0];
  r.deliveryMethod = delivery[0];
  r.quantity = int32_t(q);
  r.contractValue = *paise;
  SetField(r.contractDate, date);
  SetField(r.clientCode, client);
  SetField(r.contractNumber, contract);
  r.settlementNumber = int16_t(std::atoi(settlement.c_str()));
  r.blockDeal = blockDeal ? 1 : 0;
  return {};
}

// Creates both dialogs hidden and measures the character width that the columns and scroll extents
// depend on. It returns 0 without the entry window or its text metrics, and 1 otherwise; a missing
// view is tolerated, since users of its handle test it first.
int Create6A7AEntryWindow(Hwnd mainWindow) {
  Entry6A7AWindowState& s = EntryView();
  s.window = CreateDialog(ENTRY6A7A, mainWindow, Entry6A7ADlgProc);
  s.view = CreateDialog(DLG6A7AVIEW, mainWindow, View6A7ADlgProc);
  if (!s.window) return 0;
  TextMetric metric{};
  const Hdc dc = GetDC(s.window);
  const bool measured = dc && GetTextMetrics(dc, &metric);
  if (dc) ReleaseDC(s.window, dc);
  if (!measured) return 0;
  // A width of at least 1 keeps the column edges from all falling on the same pixel.
  s.averageWidth = std::max<int>(1, metric.tmAveCharWidth);
  // The store stays empty until OpenEntry resets it for a download.
  s.store.Free();
  s.announcedTotal = 0;
  return 1;
}

// Routes window messages and the host's replies. For the replies, wParam can carry the failure
// mark and lParam points to the message bytes. Pages, end messages and updates marked as failed
// are ignored.
intptr_t Entry6A7ADlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  Entry6A7AWindowState& s = EntryView();
  const auto* data = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG: InitialiseEntry(dialog); return 1;
    case ipc::AM_SHOW_HIDE:
      if (IsWindowVisible(dialog)) CloseEntry(dialog);
      else OpenEntry(dialog);
      return 1;
    case WM_CLOSE:
      // A window that was created but never opened ignores the close, so it remains available for
      // AM_SHOW_HIDE.
      if (IsWindowVisible(dialog)) CloseEntry(dialog);
      return 1;
    case WM_COMMAND: EntryCommand(dialog, int(LOWORD(wParam)), int(HIWORD(wParam))); return 1;
    case WM_NOTIFY:
      if (const auto* h = reinterpret_cast<const NmHdr*>(lParam);
          h && int(h->idFrom) == kEntryTabs && h->code == TCN_SELCHANGE)
        SwitchTab();
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(GetDlgItem(dialog, kEntryFastLine));
      return 0;
    case kSixASevenAddReply: TakeAddReply(wParam, data); return 1;
    case kSixASevenModifyReply: TakeModifyReply(wParam, data); return 1;
    case kSixASevenBatchReply: TakeBatch6A7AReply(wParam, data, sizeof(protocol::CustodialConfirmAddReply)); return 1;
    case kSixASevenDownloadReply: TakeEntryDownloadReply(wParam, data); return 1;
    case kSixASevenPage:
      if (wParam != kSixASevenRequestFailed) TakeEntryPage(data);
      return 1;
    case kSixASevenEnd:
      if (wParam != kSixASevenRequestFailed) TakeEntryEnd(data);
      return 1;
    case kSixASevenUpdate:
      if (wParam != kSixASevenRequestFailed) TakeUpdate(data);
      return 1;
    case WM_MEASUREITEM:
      // For a fixed-height owner-drawn list this message comes before WM_INITDIALOG, so the height
      // is a constant and can't depend on anything set up there.
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kEntryRowHeight;
      return 1;
    case WM_COMPAREITEM:
      // WM_COMPAREITEM is one of the messages whose answer a dialog procedure returns directly, so
      // the comparison result is the return value.
      if (const auto* c = reinterpret_cast<const CompareItemStruct*>(lParam)) return CompareItems(*c, false);
      return 0;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) {
        if (item->CtlID == kEntryHeader) Draw6A7AHeaderRow(*item);
        if (item->CtlID == kEntryList) Draw6A7ARecordRow(*item);
      }
      return 1;
    case WM_DESTROY:
      s.store.Free();
      // The view belongs to the main window, not to this dialog, so it has to be destroyed
      // explicitly.
      if (s.view && IsWindow(s.view)) DestroyWindow(s.view);
      s.view = 0;
      SaveWindowPosition(kEntryPositionName, dialog);
      // Clears the handle just when it still names this dialog, so one already replaced by a newer
      // window is kept.
      if (s.window == dialog) s.window = 0;
      Entry6A7A().window.window = 0;
      SixASevenWindowServices().firstTabShown(true);
      SixASevenWindowServices().destroyed("ENTRY6A7A");
      return 0;
    default: return 0;
  }
}

// Serves the read-only view, whose rows are indices into the entry window's store. Showing it does
// not load anything; FillView6A7AList and TakeUpdate put the rows in.
intptr_t View6A7ADlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  Entry6A7AWindowState& s = EntryView();
  switch (message) {
    case WM_INITDIALOG:
      s.view = dialog;
      TrimSystemMenu(dialog);
      ResetEntryHeader(GetDlgItem(dialog, kViewHeader));
      g_viewListProc = SubclassWindow(GetDlgItem(dialog, kViewList), ViewListProc);
      RestoreWindowPosition("DLG6A7AVIEW", dialog);
      return 1;
    case ipc::AM_SHOW_HIDE:
      if (!IsWindowVisible(dialog)) {
        SetExtents(dialog, kViewList, kViewHeader, 297);
        ShowWindow(dialog, SW_SHOW);
      }
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 1;
    case WM_CLOSE:
      // The window is hidden and its rows stay, so it can be shown again without another download.
      ShowWindow(dialog, SW_HIDE);
      if (Entry6A7ADialog()) BringWindowToTop(Entry6A7ADialog());
      SetFocus(Entry6A7AItem(kEntryFastLine));
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case WM_COMMAND:
      switch (int(LOWORD(wParam))) {
        // The mode must be set before the refill, because the rows are placed by it as they are
        // added.
        case kViewSortBank: View6A7ASortMode() = SixASevenSort::kCustodian; FillView6A7AList(); return 1;
        case kViewSortClient: View6A7ASortMode() = SixASevenSort::kClient; FillView6A7AList(); return 1;
        case kViewSortScrip: View6A7ASortMode() = SixASevenSort::kScrip; FillView6A7AList(); return 1;
        case kViewSave: Save6A7AList(dialog, GetDlgItem(dialog, kViewList), kNupSaveKind, false); return 1;
        case kViewClose:
        case IDCANCEL:
          ShowWindow(dialog, SW_HIDE);
          SetFocus(Entry6A7AItem(kEntryFastLine));
          return 1;
        default: return 1;
      }
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kEntryRowHeight;
      return 1;
    case WM_COMPAREITEM:
      if (const auto* c = reinterpret_cast<const CompareItemStruct*>(lParam)) return CompareItems(*c, true);
      return 0;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) {
        if (item->CtlID == kViewHeader) Draw6A7AHeaderRow(*item);
        if (item->CtlID == kViewList) Draw6A7AViewRow(*item);
      }
      return 1;
    case WM_DESTROY:
      SaveWindowPosition("DLG6A7AVIEW", dialog);
      if (s.view == dialog) s.view = 0;
      return 0;
    default: return 0;
  }
}

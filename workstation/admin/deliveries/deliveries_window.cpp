/*
 * Drives one modeless dialog and keeps its window handle, record store, sort flag and service
 * hooks in a single shared DeliveriesState. SendDeliveryQuery empties the store and list, checks
 * the two edits and queues the request; the answer then arrives as window messages handled by
 * TakeReply, ProcessSDMemViewQryData and TakeEnd. List rows hold an index into the store instead
 * of text, so drawing, comparing and saving look the record up through RecordAt. The view button
 * stays disabled from a queued query until a refusal, a failure or the end message gives it back.
 */
#include "workstation/admin/deliveries/deliveries_window.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ipc/private_messages.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// The key under which the position is both restored at creation and saved on destruction; the two
// calls must use the same one.
constexpr std::string_view kPositionName = "ADMINDELV";
// Arrives as the wParam of kDeliveriesReply, and is tested before the reply pointer is looked at.
constexpr WParam kRequestFailed = 1174;
constexpr int kSettlementEdit = kDeliverySettlementEdit;
constexpr int kScripEdit = kDeliveryScripEdit;
constexpr int kRowHeight = 20;
constexpr ColorRef kHeaderColour = RGB(128, 0, 0);
constexpr ColorRef kRowColour = RGB(0, 0, 255);
constexpr ColorRef kWhite = RGB(255, 255, 255);
// Column widths in average character widths: "Sett No", "Scrip Code", "Quantity", "Client Id", "Time".
constexpr int kColumnChars[] = {8, 16, 12, 20, 25};
constexpr int kTimeExtraPixels = 35;  // the record rows' time column

// Inert hooks for a state nobody has wired up yet: sending answers -1, which SendDeliveryQuery
// treats as full slots, and the file chooser answers an empty path, which counts as cancelled.
DeliveriesServices DefaultServices() {
  DeliveriesServices v;
  v.sendRequest = [](const void*, int, Hwnd) { return -1; };
  v.subTraderId = [] { return uint16_t(0); };
  v.toolbarButton = [](bool, bool) {};
  v.showBox = [](Hwnd, std::string_view, std::string_view, uint32_t) { return IDOK; };
  v.beep = [] {};
  v.chooseSaveFile = [](Hwnd) { return std::string(); };
  v.toMessageScreen = [](uint32_t, const uint8_t*, size_t) {};
  v.log = [](const std::string&) {};
  return v;
}

// Built on first use and held by pointer so that ResetDeliveries can replace the whole state. A
// reference taken from Deliveries() before such a replacement dangles afterwards.
std::unique_ptr<DeliveriesState>& Pointer() {
  static auto state = [] {
    auto s = std::make_unique<DeliveriesState>();
    s->services = DefaultServices();
    return s;
  }();
  return state;
}

// A stored handle that no longer names a living window counts as none, so callers need only test
// for zero.
Hwnd Window() {
  const Hwnd w = Deliveries().window;
  return w && IsWindow(w) ? w : Hwnd{0};
}

Hwnd Item(int id) { return GetDlgItem(Window(), id); }
void Enable(int id, bool on) { EnableWindow(Item(id), on); }
void Status(std::string_view text) {
  if (Window()) SetDlgItemText(Window(), kDeliveriesStatus, text);
}

// The format must consume exactly one long. "%4ld" pads to four places, so 123 becomes " 123".
std::string Format(const char* format, long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Takes the row's item data as an index into the store. An index past the end gives null, which
// also covers the list's negative error answer once cast to unsigned. The pointer holds only until
// the store next grows or is cleared.
const DeliveryRecord* RecordAt(uintptr_t data) {
  const auto& records = Deliveries().store.records;
  return data < records.size() ? &records[data] : nullptr;
}

// Adds record `index` to the list (at its sorted place once the sort mode is on); false when refused.
bool ListRecord(size_t index) {
  // The list has no strings of its own, so the lParam is kept as the row's data. Errors come back
  // as negative numbers, a good insertion as the row's position.
  return SendMessage(Item(kDeliveriesList), LB_ADDSTRING, 0, LParam(index)) >= 0;
}

// Rebuilds the rows from the store with painting switched off, then repaints once. Rows are placed
// through WM_COMPAREITEM as they are added, so the sort mode must be set before this runs.
void ListEveryRecord() {
  const Hwnd list = Item(kDeliveriesList);
  SendMessage(list, WM_SETREDRAW, 0, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < Deliveries().store.records.size(); ++i)
    if (!ListRecord(i)) break;
  SendMessage(list, WM_SETREDRAW, 1, 0);
  InvalidateRect(list, nullptr, true);
}

// Draws one cell and moves `left` past it, so consecutive calls lay the columns side by side. At
// an average width of 7, the first column takes 8 * 7 = 56 pixels.
void DrawCell(Hdc dc, Rect row, int& left, int width, const std::string& text, uint32_t align) {
  Rect cell = row;
  cell.left = left;
  cell.right = left + width;
  DrawText(dc, text, &cell, align | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  left += width;
}

// The header is a list box with a single item whose data is not read; the captions are fixed here.
// It shares kColumnChars with the record rows, so a changed width moves both.
void DrawHeader(const DrawItemStruct& item) {
  if (!item.hDC) return;
  FillRect(item.hDC, &item.rcItem, HBrush(GetStockObject(WHITE_BRUSH)));
  const int w = Deliveries().averageWidth;
  int x = item.rcItem.left + 4;
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, kHeaderColour);
  DrawCell(item.hDC, item.rcItem, x, kColumnChars[0] * w, "Sett No", DT_LEFT);
  DrawCell(item.hDC, item.rcItem, x, kColumnChars[1] * w, "Scrip Code", DT_LEFT);
  DrawCell(item.hDC, item.rcItem, x, kColumnChars[2] * w, "Quantity", DT_LEFT);
  DrawCell(item.hDC, item.rcItem, x, kColumnChars[3] * w, "  Client Id", DT_RIGHT);
  DrawCell(item.hDC, item.rcItem, x, kColumnChars[4] * w, "            Time", DT_CENTER);
}

void DrawRecordRow(const DrawItemStruct& item) {
  if (!item.hDC) return;
  if (item.itemID == 0xFFFFFFFFu) {  // an empty list: its focus only
    DrawFocusOnBackground(item, 0, kWhite);
    return;
  }
  // The background goes first, the text over it, and selection and focus last, so that the fill
  // does not wipe them out.
  FillRect(item.hDC, &item.rcItem, HBrush(GetStockObject(WHITE_BRUSH)));
  if (const DeliveryRecord* r = RecordAt(item.itemData)) {
    const DeliveryRowTexts texts = DeliveryRow(*r);
    Rect row = item.rcItem;
    // Only the text is inset by 2 pixels; the fill above covers the whole item.
    row.left += 2, row.top += 2, row.right -= 2, row.bottom -= 2;
    const int w = Deliveries().averageWidth;
    int x = row.left + 4;
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, kRowColour);
    DrawCell(item.hDC, row, x, kColumnChars[0] * w, texts.settlement, DT_LEFT);
    DrawCell(item.hDC, row, x, kColumnChars[1] * w, texts.scrip, DT_LEFT);
    DrawCell(item.hDC, row, x, kColumnChars[2] * w, texts.quantity, DT_RIGHT);
    DrawCell(item.hDC, row, x, kColumnChars[3] * w, texts.client, DT_RIGHT);
    DrawCell(item.hDC, row, x, kColumnChars[4] * w + kTimeExtraPixels, texts.time, DT_CENTER);
  }
  if (item.itemState & ODS_SELECTED) DrawItemSelection(item, 0);
  if (item.itemState & ODS_FOCUS) DrawItemFocus(item, 0);
}

// The record list's subclass: sideways scrolling takes the header with it.
WndProc g_listProc = nullptr;
LResult RecordListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  const LResult result = CallWindowProc(g_listProc, list, message, wParam, lParam);
  // Sent after the list has handled the message itself. The header gets the same scroll request
  // and thumb position, which lines up only because ShowOrHide gives both lists the same
  // horizontal extent.
  if (message == WM_HSCROLL) SendMessage(Item(kDeliveriesHeader), WM_HSCROLL, wParam, 0);
  return result;
}

// The division drops the fraction: at width 7, 98 / 10 gives 9, times 70 is 630 pixels. The
// columns need 81 * 7 + 35 = 602 plus a 6 pixel indent, so they fit.
int HorizontalExtent() { return (14 * Deliveries().averageWidth / 10) * 70; }

// Toggles visibility and keeps the toolbar button's check in step. Hiding destroys nothing, so the
// records and rows are there when the window is shown again. It refuses while SaveDeliveries waits
// in the file chooser, because that call still works with this window.
void ShowOrHide(Hwnd window) {
  DeliveriesState& s = Deliveries();
  if (s.saveDialogOpen) {
    s.services.showBox(window, "Save File window open.Cannot close window.", "Error", MB_OK);
    return;
  }
  if (IsWindowVisible(window)) {
    ShowWindow(window, SW_HIDE);
    s.services.toolbarButton(false, true);
    return;
  }
  SendMessage(Item(kDeliveriesList), LB_SETHORIZONTALEXTENT, WParam(HorizontalExtent()), 0);
  SendMessage(Item(kDeliveriesHeader), LB_SETHORIZONTALEXTENT, WParam(HorizontalExtent()), 0);
  ShowWindow(window, SW_SHOW);
  s.services.toolbarButton(true, true);
}

void ClearEdits() {
  SetDlgItemText(Window(), kSettlementEdit, "");
  SetDlgItemText(Window(), kScripEdit, "");
}

// Sorts a reply into failed, accepted or refused. An accepted one changes nothing here: the view
// button stays disabled until TakeEnd. The other two give the buttons back and clear the edits for
// a new query.
void TakeReply(WParam wParam, const uint8_t* reply) {
  DeliveriesState& s = Deliveries();
  if (wParam == kRequestFailed) {
    Status("Query for Viewing Delivery Details Failed !!");
    s.services.toolbarButton(IsWindowVisible(Window()), true);
    Enable(kDeliveriesViewButton, true);
    ClearEdits();
    return;
  }
  if (!reply) return;
  const int16_t status = int16_t(protocol::LoadLe16(reply + protocol::kClearingHouseViewReplyStatusAt));
  if (status == 0) return;  // the data follow
  // Zero-filled and one byte longer than the copy, so the text is terminated even when the host
  // fills all 80 bytes.
  char text[81] = {};
  std::memcpy(text, reply + protocol::kClearingHouseViewReplyTextAt, sizeof text - 1);
  s.services.log("deliveries query refused: status " + std::to_string(status) + ": " + text);
  s.services.beep();
  s.services.toolbarButton(IsWindowVisible(Window()), true);
  Status(text);
  Enable(kDeliveriesViewButton, true);
  ClearEdits();
  SetDlgItemText(Window(), kDeliveriesCountEdit, "");
}

// Closes a download. The announced count, with a missing message read as 0, decides what is shown
// and which buttons are enabled; a difference from the stored number is only logged.
void TakeEnd(const uint8_t* end) {
  DeliveriesState& s = Deliveries();
  s.services.toMessageScreen(kDeliveriesEnd, end, protocol::kClearingHouseViewEndLength);
  const int32_t count = end ? int32_t(protocol::LoadLe32(end + offsetof(protocol::ClearingHouseViewEnd, count))) : 0;
  const size_t stored = s.store.records.size();
  if (size_t(count) != stored)
    s.services.log("deliveries: " + std::to_string(stored) + " records stored, " + std::to_string(count) + " announced");
  if (count == 0) {
    Status("No Data Downloaded ");
    SetDlgItemText(Window(), kDeliveriesCountEdit, Format("%ld", 0));
    Enable(kDeliveriesSaveButton, false);
    Enable(kDeliveriesSortButton, false);
  } else {
    s.services.beep();
    Status("Download Successful.");
    SetDlgItemText(Window(), kDeliveriesCountEdit, Format("%ld", long(count)));
    Enable(kDeliveriesSaveButton, true);
    Enable(kDeliveriesSortButton, true);
  }
  // Given back after records too, so the window can be hidden again.
  s.services.toolbarButton(IsWindowVisible(Window()), true);
  Enable(kDeliveriesViewButton, true);
  SetFocus(Window());
}

void Initialise(Hwnd dialog) {
  DeliveriesState& s = Deliveries();
  // Set here because WM_INITDIALOG runs before CreateDialog returns, and the helpers find the
  // controls through this handle.
  s.window = dialog;
  if (const Hdc dc = GetDC(dialog)) {
    TextMetric metrics;
    // If the font cannot be measured, the state's default width of 7 remains and the columns still
    // have a size.
    if (GetTextMetrics(dc, &metrics) && metrics.tmAveCharWidth > 0) s.averageWidth = metrics.tmAveCharWidth;
    ReleaseDC(dialog, dc);
  }
  // The same 9 characters CheckDeliveryQuery keeps, so what the user sees typed is what is
  // checked.
  for (int id : {kSettlementEdit, kScripEdit}) SendMessage(GetDlgItem(dialog, id), EM_LIMITTEXT, 9, 0);
  // One empty item is enough to make the header list ask for drawing.
  SendMessage(GetDlgItem(dialog, kDeliveriesHeader), LB_ADDSTRING, 0, 0);
  g_listProc = SubclassWindow(GetDlgItem(dialog, kDeliveriesList), RecordListProc);
  EnableWindow(GetDlgItem(dialog, kDeliveriesSaveButton), false);
  EnableWindow(GetDlgItem(dialog, kDeliveriesSortButton), false);
  RestoreWindowPosition(kPositionName, dialog);
}

void Command(Hwnd window, int id) {
  DeliveriesState& s = Deliveries();
  switch (id) {
    case kDeliveriesViewButton: SendDeliveryQuery(); return;
    case kDeliveriesSortButton:
      // Must precede the rebuild: WM_COMPAREITEM reads this flag for the rows being inserted.
      s.sortMode = true;
      ListEveryRecord();
      return;
    case kDeliveriesSaveButton: SaveDeliveries(window); return;
    case IDCANCEL:
      // ShowOrHide is a toggle, so a cancel that reached a hidden window would otherwise show it.
      if (!IsWindowVisible(window)) return;
      FocusVisibleWindowBelow(window);
      ShowOrHide(window);
      return;
    default: return;
  }
}

intptr_t DeliveriesDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  DeliveriesState& s = Deliveries();
  const auto* data = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG: Initialise(dialog); return 1;
    case ipc::AM_SHOW_HIDE:
    case WM_CLOSE: ShowOrHide(dialog); return 1;
    case WM_COMMAND: Command(dialog, int(LOWORD(wParam))); return 1;
    case kDeliveriesReply: TakeReply(wParam, data); return 1;
    case kDeliveriesPage:
      s.services.toMessageScreen(kDeliveriesPage, data, protocol::kClearingHouseViewPageLength);
      Status("Downloading Data.....");
      ProcessSDMemViewQryData(data, protocol::kClearingHouseViewPageLength);
      return 1;
    case kDeliveriesEnd: TakeEnd(data); return 1;
    case WM_MEASUREITEM:
      // Fixed-height owner-drawn lists ask for this while being created, before WM_INITDIALOG, so
      // the answer must not depend on anything Initialise sets.
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kRowHeight;
      return 1;
    // The comparison is returned directly, since WM_COMPAREITEM is one of the messages whose
    // result a dialog procedure hands back as its own return value.
    case WM_COMPAREITEM: {
      const auto* c = reinterpret_cast<const CompareItemStruct*>(lParam);
      if (!c || !s.sortMode) return 1;  // arrival order: the new record after the one there
      const DeliveryRecord* a = RecordAt(c->itemData1);
      const DeliveryRecord* b = RecordAt(c->itemData2);
      return a && b ? CompareDeliveries(*a, *b) : 1;
    }
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) {
        if (item->CtlID == kDeliveriesHeader) DrawHeader(*item);
        if (item->CtlID == kDeliveriesList) DrawRecordRow(*item);
      }
      return 1;
    case WM_DESTROY:
      // The position is saved while the window still exists. The records are then released, but
      // the service hooks stay, so the window can be created again without rewiring.
      SaveWindowPosition(kPositionName, dialog);
      s.store = DeliveryStore{};
      if (s.window == dialog) s.window = 0;
      return 0;
    default: return 0;
  }
}

}  // namespace

// The header list ends at 44 + 14 = 58, exactly where the record list starts, and both share left
// edge and width, so they read as one table. LBS_SORT on the record list is what produces
// WM_COMPAREITEM.
const DialogTemplate ADMINDELV{
    "ADMINDELV",
    "   Deliveries Details View",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 340, 236},
    DialogFont{"System", 10},
    {dlg::LText("Settlement No.", -1, {6, 8, 54, 10}),
     dlg::EditText(kSettlementEdit, {62, 6, 44, 13}, ES_AUTOHSCROLL),
     dlg::LText("Scrip Code", -1, {114, 8, 40, 10}),
     dlg::EditText(kScripEdit, {156, 6, 50, 13}, ES_AUTOHSCROLL),
     dlg::DefPushButton("&View Deliveries", kDeliveriesViewButton, {214, 5, 62, 14}),
     dlg::Disabled(dlg::PushButton("S&ort by Sett No", kDeliveriesSortButton, {6, 24, 62, 14})),
     dlg::Disabled(dlg::PushButton("&Save", kDeliveriesSaveButton, {72, 24, 40, 14})),
     dlg::LText("No of Recs", -1, {214, 27, 40, 10}),
     dlg::Control("", kDeliveriesCountEdit, "EDIT", WS_BORDER | ES_READONLY, {256, 24, 40, 13}),
     dlg::ListBox(kDeliveriesHeader, {6, 44, 328, 14}, LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | WS_HSCROLL),
     dlg::ListBox(kDeliveriesList, {6, 58, 328, 150},
                  LBS_OWNERDRAWFIXED | LBS_SORT | LBS_NOINTEGRALHEIGHT | WS_HSCROLL),
     dlg::LText("Reply", -1, {6, 216, 24, 10}),
     dlg::Control("", kDeliveriesStatus, "EDIT", WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, {32, 214, 302, 13})}};

DeliveriesState& Deliveries() { return *Pointer(); }

// Swaps in a fresh state with inert hooks. It does not destroy an open window, whose handle is
// simply forgotten, so destroy the window first.
void ResetDeliveries() {
  auto fresh = std::make_unique<DeliveriesState>();
  fresh->services = DefaultServices();
  Pointer() = std::move(fresh);
}

Hwnd CreateDeliveriesViewWindow(Hwnd owner) {
  // A second call returns the living window with its records untouched.
  if (const Hwnd w = Window()) return w;
  const Hwnd dialog = CreateDialog(ADMINDELV, owner, DeliveriesDlgProc);
  if (!dialog) {
    Deliveries().services.showBox(owner, "Failed to Create Dialog Box", "Error", MB_OK);
    return 0;
  }
  Deliveries().store.records.clear();
  return dialog;
}

bool SendDeliveryQuery() {
  DeliveriesState& s = Deliveries();
  const Hwnd w = Window();
  if (!w) return false;
  // The store and then the list are emptied before the edits are checked, so a rejected entry
  // leaves an empty view as well.
  if (!AllocDeliveryStore(s.store)) {
    s.services.showBox(w, "SDMemTrades Data : Memory Allocation Failure", "Error", MB_OK | MB_ICONSTOP);
    return false;
  }
  SendMessage(Item(kDeliveriesList), LB_RESETCONTENT, 0, 0);
  SetDlgItemText(w, kDeliveriesCountEdit, "");
  Enable(kDeliveriesSaveButton, false);
  Enable(kDeliveriesSortButton, false);
  const DeliveryQueryCheck check = CheckDeliveryQuery(GetDlgItemText(w, kSettlementEdit), GetDlgItemText(w, kScripEdit));
  if (!check.ok) {
    Status(check.text);
    SetFocus(Item(check.field));
    return false;
  }
  // Disabled before sending so that no second query can start while pages of this one arrive; the
  // failure path below enables it again.
  Enable(kDeliveriesViewButton, false);
  // The request lives on this stack frame, so the hook has to take its bytes before it returns.
  const protocol::ClearingHouseViewRequest request =
      MakeDeliveryQuery(s.services.subTraderId(), check.scripCode, check.settlementNumber);
  if (s.services.sendRequest(&request, int(sizeof request), w) < 0) {
    s.services.log("deliveries query: the request could not be queued");
    s.services.showBox(w, "Cannot send Query. All Slots Full!!", "ERR", MB_OK | MB_ICONSTOP);
    Enable(kDeliveriesViewButton, true);
    s.services.toolbarButton(IsWindowVisible(w), true);
    return false;
  }
  // Cleared only once the query is queued, so the new pages are listed in arrival order.
  s.sortMode = false;
  s.services.toolbarButton(IsWindowVisible(w), false);
  Status("Downloading Data. Please Wait....");
  return true;
}

// Stores and lists one page. An unreadable page is logged and adds nothing; a full store or a
// refused row stops the loop and drops the rest of the page.
int ProcessSDMemViewQryData(const uint8_t* page, size_t length) {
  DeliveriesState& s = Deliveries();
  std::string error;
  const auto records = ReadDeliveryPage(page, length, error);
  if (!records) {
    s.services.log(error);
    return 0;
  }
  int stored = 0;
  for (const DeliveryRecord& r : *records) {
    if (!AddDelivery(s.store, r)) {
      // What the store cannot hold is not stored past its end.
      s.services.log("deliveries: the store cannot grow past " + std::to_string(s.store.records.size()) + " records");
      s.services.showBox(Window(), "SDMemtrades Data : Memory Expansion Failure", "Error", MB_OK);
      break;
    }
    ++stored;
    // The record must already be in the store, because inserting a row may compare it through its
    // index.
    if (!ListRecord(s.store.records.size() - 1)) {
      s.services.showBox(Window(), "in ProcessSDMemViewQryData", "", MB_OK);
      break;
    }
  }
  return stored;
}

// Walks the list rows instead of the store, so the file follows the order on screen. A cancelled
// chooser gives an empty path, which skips the writing but still restores the buttons and the
// flag.
void SaveDeliveries(Hwnd window) {
  DeliveriesState& s = Deliveries();
  for (int id : {kDeliveriesSaveButton, kDeliveriesViewButton, kDeliveriesSortButton}) Enable(id, false);
  // The chooser may let other messages through while it is open; this flag makes ShowOrHide refuse
  // in the meantime.
  s.saveDialogOpen = true;
  const std::string path = s.services.chooseSaveFile(window);
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "wt");
  if (!path.empty() && !file) s.services.showBox(window, "File Cannot be Opened.", "Error", MB_OK);
  if (file) {
    const Hwnd list = Item(kDeliveriesList);
    const int rows = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    bool written = true;
    for (int row = 0; row < rows && written; ++row) {
      const DeliveryRecord* r = RecordAt(uintptr_t(SendMessage(list, LB_GETITEMDATA, WParam(row), 0)));
      if (!r) continue;
      const std::string line = DeliverySaveLine(*r);
      written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    }
    // Closing flushes buffered output, so a full disk may show up only here; success needs both
    // results.
    const bool closed = std::fclose(file) == 0;
    if (written && closed) {
      char text[400];
      // A very long path is cut to the buffer in the status text only; the file itself was opened
      // with the full path.
      std::snprintf(text, sizeof text, "%ld Record(s) stored in file %s", long(rows), path.c_str());
      Status(text);
    } else {
      s.services.log("deliveries save: " + path + " not written whole");
      Status("Deliveries not saved whole in file " + path);
    }
  }
  for (int id : {kDeliveriesSaveButton, kDeliveriesViewButton, kDeliveriesSortButton}) Enable(id, true);
  s.saveDialogOpen = false;
}

DeliveryRowTexts DeliveryRow(const DeliveryRecord& r) {
  DeliveryRowTexts t;
  t.settlement = Format("%4ld", long(r.settlementNumber));  // "%4d"
  t.scrip = Format("%4ld", long(r.scripCode));
  t.quantity = Format("%ld", long(r.quantity));
  t.client = std::string(r.clientId, strnlen(r.clientId, sizeof r.clientId));
  t.time = std::string(r.time, strnlen(r.time, sizeof r.time));
  return t;
}

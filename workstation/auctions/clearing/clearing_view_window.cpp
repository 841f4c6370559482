/*
 * Runs the dialog that asks the host for the trades of one settlement and scrip, collects them and
 * lists them. ViewData checks the fields, sends the request and clears the previous download. The
 * answers then arrive as window messages: TakeReply for the request, TakePage for each block of
 * trades, TakeEnd for the closing count. They share the store in ChView(), where `downloadFailed`
 * carries a page's failure on to TakeEnd. A list item holds only an index into that store, so
 * DrawView and Save check it against `stored` before they read a record.
 */
#include "workstation/auctions/clearing/clearing_view_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/window/beep.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/transaction_codes.h"
#include "workstation/auctions/clearing/clearing_list_drawing.h"
#include "workstation/auctions/clearing/clearing_services.h"
#include "workstation/shell/ui/field_checks.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// The same name keys the saved window position and the frame's record of the window.
constexpr std::string_view kViewPositionName = "SDEPCHVIEW";
// Column widths in units of the largest character width: at 8 pixels, the scrip column of 9 units
// is 72 pixels wide. Headings and rows must agree up to the last column, or the titles drift from
// their data.
constexpr int kHeaderUnits[7] = {8, 4, 9, 7, 11, 13, 8};
constexpr int kRowUnits[7] = {8, 4, 9, 7, 11, 13, 14};

// Gives 0 for a handle whose window is gone, so callers need only test for 0.
Hwnd ViewWindow() {
  const Hwnd w = ChView().window;
  return w && IsWindow(w) ? w : Hwnd{0};
}
Hwnd ViewItem(int id) { return GetDlgItem(ViewWindow(), id); }
void ViewReply(std::string_view text) {
  if (ViewWindow()) SetDlgItemText(ViewWindow(), kChViewReply, text);
}
void Beeps(int n) {
  for (int i = 0; i < n; ++i) MessageBeep(0xFFFFFFFF);
}

// Skips leading spaces and reads digits up to the first other character: " 12 5" gives 12, and an
// empty text gives 0. The loop stops once the value reaches INT32_MAX, so the 64-bit sum cannot
// overflow, and the result is capped there.
int32_t FieldValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && v < INT32_MAX; ++i) v = v * 10 + (text[i] - '0');
  return int32_t(std::min<int64_t>(v, INT32_MAX));
}

// Refuses the first bad field with beeps, a reply text and the focus on it, and sends nothing. A
// blank field passes the check and counts as 0.
void ViewData() {
  const Hwnd w = ViewWindow();
  ViewReply(" ");
  const std::string settlement = GetDlgItemText(w, kChViewSettlement), scrip = GetDlgItemText(w, kChViewScrip),
                    member = GetDlgItemText(w, kChViewMember);
  struct Field {
    const std::string& text;
    int id;
    std::string_view refusal;
  };
  // A settlement number that does not fit its 16 bits is refused as a wrong character would be.
  const bool settlementFits = FieldValue(settlement) <= INT16_MAX;
  // Each Field refers to one of the strings above, which outlive the loop.
  for (const Field& f : {Field{settlement, kChViewSettlement, "Invalid characters in Setl No. Field"},
                         Field{scrip, kChViewScrip, "Invalid characters in Scrip Code Field"},
                         Field{member, kChViewMember, "Invalid characters in Member Id Field"}}) {
    // A settlement of 40000 has only legal characters but exceeds 32767, so it is refused here,
    // before SendClearingHouseViewRequest narrows it to 16 bits.
    const bool bad = f.text.size() > 24 || FindIllegalChar(f.text, "0123456789 ") != std::string_view::npos ||
                     (f.id == kChViewSettlement && !settlementFits);
    if (bad) {
      Beeps(3);
      ViewReply(f.refusal);
      SetFocus(ViewItem(f.id));
      return;
    }
  }
  // When the request is not queued, the previous download stays in the store and on the list.
  if (SendClearingHouseViewRequest() == 0) return;
  EnableWindow(ViewItem(kChViewData), false);
  // The store is emptied together with the list below, as items left behind would point at records
  // that are gone. The answers come as later messages, so they find both empty.
  ResetChViewStore(ChView().store);
  SetDlgItemText(w, kChViewCount, " ");
  SendMessage(ViewItem(kChViewList), LB_RESETCONTENT, 0, 0);
}

// A failed request gives both buttons back, since no pages will follow to do it.
void TakeReply(WParam wParam, const uint8_t* reply) {
  if (wParam == kClearingRequestFailed || !reply) {
    Beeps(2);
    ViewReply("Query For Download Failed");
    EnableWindow(ViewItem(kChViewSave), true);
    EnableWindow(ViewItem(kChViewData), true);
    return;
  }
  Clearing().toMessageScreen(protocol::code::kClearingHouseViewDownloadRecord, reply,
                             sizeof(protocol::ClearingHouseViewFullReply));
  protocol::ClearingHouseViewFullReply r;
  std::memcpy(&r, reply, sizeof r);
  // Status 0 means the request was taken: View Data stays disabled while the pages come, and
  // TakeEnd enables it again. Any other status shows the host's text and ends the attempt.
  if (r.status == 0) return;
  ViewReply(std::string(r.text, strnlen(r.text, sizeof r.text)));
  EnableWindow(ViewItem(kChViewData), true);
}

void TakePage(const uint8_t* page) {
  ChViewStore& store = ChView().store;
  EnableWindow(ViewItem(kChViewData), false);
  Clearing().toMessageScreen(protocol::code::kClearingHouseViewDownloadRecord, page,
                             protocol::kClearingHouseViewPageLength);
  // After one failed page the later ones still reach the message screen but are not stored,
  // because the download already has a hole.
  if (store.downloadFailed) return;
  switch (StoreChViewTrades(store, page, protocol::kClearingHouseViewPageLength)) {
    case ChViewPageResult::Empty:
      ViewReply("No records Present for this entry");
      Beeps(1);
      return;
    case ChViewPageResult::Stored: ViewReply(" Downloading Data Please Wait...."); return;
    case ChViewPageResult::GrowthFailed:
      Beeps(1);
      ViewReply("Memory Expansoin Failure");
      ViewReply("ExpandCHViewBook Failed");
      EnableWindow(ViewItem(kChViewData), true);
      store.downloadFailed = true;
      return;
    case ChViewPageResult::Malformed:
      // A count beyond the page's fourteen: the download cannot be trusted.
      Clearing().log("CH View page with a count beyond its fourteen trades: download failed");
      store.downloadFailed = true;
      return;
  }
}

// Closes the download. Rows are added to the list only here, once the host's count equals both the
// trades announced and those stored, so a partial download is never listed.
void TakeEnd(const uint8_t* message) {
  ChViewState& v = ChView();
  const Hwnd w = ViewWindow();
  if (v.store.downloadFailed || !message) {
    ViewReply("UMS could not be processed -Download Failed ");
    // This also clears the failed flag, so the next download starts afresh.
    ResetChViewStore(v.store);
    EnableWindow(ViewItem(kChViewData), true);
    SetFocus(w);
    return;
  }
  Clearing().toMessageScreen(protocol::code::kClearingHouseViewEnd, message, protocol::kClearingHouseViewEndLength);
  protocol::ClearingHouseViewEnd end;
  std::memcpy(&end, message, sizeof end);
  if (end.count == 0) {
    ViewReply("No Data Downloaded...");
  } else if (int64_t(end.count) != v.store.announced || size_t(end.count) != v.store.stored) {
    ViewReply("Downloaded Records & No Of Records Mismatch ");
  } else {
    SetDlgItemText(w, kChViewCount, std::to_string(uint32_t(end.count)));
    Beeps(2);
    bool failed = false;
    // The item is the record's index, not a text. With three trades stored, the items are 0, 1 and
    // 2. A negative answer from the list box means the item was not added.
    for (size_t i = 0; i < v.store.stored; ++i)
      if (SendMessage(ViewItem(kChViewList), LB_ADDSTRING, 0, LParam(i)) < 0) failed = true;
    ViewReply(failed ? "LB_ADDSTRING Failed" : "Download Successful ");
  }
  EnableWindow(ViewItem(kChViewData), true);
  SetFocus(w);
}

void Save(Hwnd dialog) {
  ChViewState& v = ChView();
  const int n = int(SendMessage(ViewItem(kChViewList), LB_GETCOUNT, 0, 0));
  // Covers an empty list and also the negative answer of a failed count.
  if (n <= 0) return ViewReply(" No Records Present");
  const std::string path = Clearing().chooseViewSaveFile(dialog);
  if (path.empty()) return;
  char text[1200];
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::snprintf(text, sizeof text, "Can't Open SD/EP Trades Save-file  : %s", path.c_str());
    return ViewReply(text);
  }
  bool ok = true;
  for (int i = 0; i < n && ok; ++i) {
    const size_t index = size_t(SendMessage(ViewItem(kChViewList), LB_GETITEMDATA, WParam(i), 0));
    // A failed LB_GETITEMDATA gives -1, which becomes the largest size_t and is skipped here too.
    if (index >= v.store.stored) continue;
    std::string line = ChViewSaveLine(v.store.records[index]);
    // The line ends in a bare line feed. It is replaced by CR LF by hand because the file is
    // opened in binary mode, which translates nothing.
    line.pop_back();
    line += "\r\n";  // the file is text: CR LF
    ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  }
  // fclose stands first so that the file is closed even after a failed write. Its result counts
  // because buffered bytes may only be written then.
  ok = std::fclose(file) == 0 && ok;
  std::snprintf(text, sizeof text, ok ? "SD/EP Trades save in file: %s" : "Can't Open SD/EP Trades Save-file  : %s",
                path.c_str());
  ViewReply(text);
}

std::string ViewCell(const ChViewRecord& r, int column) {
  switch (column) {
    case 0: return std::to_string(r.memberId);
    case 1: return std::to_string(r.settlementNumber);
    case 2: return std::to_string(r.scripCode);
    case 3: return std::to_string(r.receivedQuantity);
    case 4: return std::string(r.clientId, strnlen(r.clientId, sizeof r.clientId));
    case 5: return std::to_string(r.transactionId);
    default: return std::string(r.time, strnlen(r.time, sizeof r.time));
  }
}

// Draws both lists: the header's single item shows the titles, any other item the record its data
// points to.
void DrawView(const DrawItemStruct& item) {
  if (!item.hDC) return;
  const bool header = item.CtlID == kChViewHeader;
  // Item 0xFFFFFFFF stands for an empty list, and a pure focus change leaves the cells as they
  // are, so neither reads a record.
  if (!header && (item.itemID == 0xFFFFFFFFu || item.itemAction == ODA_FOCUS)) return DrawItemFocus(item, -1);
  const ChViewState& v = ChView();
  if (!header && item.itemData >= v.store.stored) return;
  static constexpr std::string_view kTitles[7] = {"MemberId", "SetlNo",        "Scripcode", "Quantity",
                                                  "ClientId", "TransactionId", "Time"};
  std::vector<ClearingCell> cells;
  for (int c = 0; c < 7; ++c)
    cells.push_back({header ? std::string(kTitles[c]) : ViewCell(v.store.records[item.itemData], c),
                     (header ? kHeaderUnits[c] : kRowUnits[c]) * v.maxWidth, DT_RIGHT,
                     header ? RGB(0, 0, 128) : RGB(0, 0, 255)});
  Rect area = item.rcItem;
  area.left += header ? 2 : 0;
  DrawClearingCells(item, area, cells);
  // Comes last because DrawClearingCells fills the whole item white.
  if (!header && (item.itemState & ODS_FOCUS)) DrawItemFocus(item, -1);
}

// The list's own procedure, kept so that ViewListProc can pass every message on to it.
WndProc g_viewListProc = nullptr;
// The list handles a message first. A sideways scroll is then repeated on the header, which has no
// scroll bar, so that the titles stay above their columns.
LResult ViewListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  const LResult result = CallWindowProc(g_viewListProc, list, message, wParam, lParam);
  if (message == WM_HSCROLL) {
    SendMessage(ViewItem(kChViewHeader), WM_HSCROLL, wParam, 0);
    InvalidateRect(ViewItem(kChViewHeader), nullptr, true);
  }
  return result;
}

void InitialiseView(Hwnd dialog) {
  ChViewState& v = ChView();
  // Must come before the ViewItem calls below, which find the controls through this handle.
  v.window = dialog;
  v.maxWidth = DialogCharWidths(dialog).largest;
  // The row columns add up to 66 units, so 70 leaves a little room: at 8 pixels a unit, 528 of 560
  // pixels are used.
  const WParam extent = WParam(70 * v.maxWidth);
  SendMessage(ViewItem(kChViewList), LB_SETHORIZONTALEXTENT, extent, 0);
  SendMessage(ViewItem(kChViewHeader), LB_SETHORIZONTALEXTENT, extent, 0);
  // One item is enough to make the header list ask for its titles to be drawn.
  SendMessage(ViewItem(kChViewHeader), LB_ADDSTRING, 0, 0);
  g_viewListProc = SubclassWindow(ViewItem(kChViewList), ViewListProc);
  RestoreWindowPosition(kViewPositionName, dialog);
}

}  // namespace

const DialogTemplate SDEPCHVIEW{
    "SDEPCHVIEW",
    "CH  View",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 360, 230},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::LText("Settlement No.", -1, {6, 8, 50, 8}),
        dlg::EditText(kChViewSettlement, {58, 6, 50, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("Scrip Code", -1, {116, 8, 40, 8}),
        dlg::EditText(kChViewScrip, {158, 6, 60, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        dlg::LText("Member Id", -1, {226, 8, 40, 8}),
        dlg::EditText(kChViewMember, {268, 6, 50, 12}, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        ClearingHeaderList(kChViewHeader, {6, 24, 348, 12}),
        dlg::ListBox(kChViewList, {6, 36, 348, 130},
                     LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER |
                         WS_TABSTOP),
        dlg::LText("Total No. Of Records : ", -1, {6, 174, 80, 8}),
        dlg::Control("", kChViewCount, "EDIT", WS_BORDER | ES_READONLY, {88, 172, 50, 12}),
        dlg::DefPushButton("&View Data", kChViewData, {150, 172, 60, 14}),
        dlg::PushButton("&Save", kChViewSave, {216, 172, 60, 14}),
        dlg::PushButton("&Close", kChViewClose, {282, 172, 60, 14}),
        dlg::LText("Reply :", -1, {6, 196, 30, 8}),
        dlg::Control("", kChViewReply, "EDIT", WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, {38, 194, 316, 12}),
    }};

ChViewState& ChView() {
  static ChViewState state;
  return state;
}

// Only one such window exists at a time, as all of them would share the state in ChView(). A
// living one is returned as it is.
Hwnd CreateChViewWindow(Hwnd mainWindow) {
  if (const Hwnd w = ViewWindow()) return w;
  return CreateDialog(SDEPCHVIEW, mainWindow, ChViewDlgProc);
}

// Reads the fields again without checking them, so ViewData must have passed them first. Returns 1
// when the request got a slot, which may be slot 0, and 0 when it got none.
int SendClearingHouseViewRequest() {
  const Hwnd w = ViewWindow();
  const protocol::ClearingHouseViewRequest q =
      MakeChViewRequest(Clearing().subTraderId(), FieldValue(GetDlgItemText(w, kChViewScrip)),
                        int16_t(FieldValue(GetDlgItemText(w, kChViewSettlement))));
  return Clearing().sendRequest(&q, int(sizeof q), protocol::code::kClearingHouseViewDownloadRecord, w) < 0 ? 0 : 1;
}

void EnableChViewButtons(bool enable) {
  if (!ViewWindow()) return;
  EnableWindow(ViewItem(kChViewData), enable);
  EnableWindow(ViewItem(kChViewSave), enable);
}

// Routes the buttons and the host's messages to the functions above. Each way of closing goes
// through DestroyWindow, so the clean-up stands once, under WM_DESTROY.
intptr_t ChViewDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  ChViewState& v = ChView();
  const auto* data = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG: InitialiseView(dialog); return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kChViewData:
        case IDOK: ViewData(); return 1;
        case kChViewSave: Save(dialog); return 1;
        // The focus moves to another window while this one still exists, then the case goes on to
        // close it.
        case IDCANCEL: FocusVisibleWindowBelow(dialog); [[fallthrough]];
        case kChViewClose: DestroyWindow(dialog); return 1;
        default: return 1;
      }
    case WM_CLOSE: DestroyWindow(dialog); return 1;
    case kChViewReplyMessage: TakeReply(wParam, data); return 1;
    case kChViewPageMessage: TakePage(data); return 1;
    case kChViewEndMessage: TakeEnd(data); return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(dialog);
      return 0;
    case WM_MEASUREITEM:
    // The lists ask for their row height while they are being created, before WM_INITDIALOG, so
    // this answer must not depend on `v.window`.
    case WM_DRAWITEM: return AnswerClearingListItem(message, lParam, DrawView);
    case WM_DESTROY:
      ResetChViewStore(v.store);
      // Done here because the window still exists during WM_DESTROY and its place can be read.
      SaveWindowPosition(kViewPositionName, dialog);
      if (v.window == dialog) v.window = 0;
      Clearing().forgetWindow(kViewPositionName);
      return 0;
    default: return 0;
  }
}

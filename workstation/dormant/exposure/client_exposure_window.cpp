/*
 * Runs the exposure window as a chain of messages: StartRequests sends the capital request, the
 * capital end message sends the exposure request, and the exposure end message sorts and lists
 * what came in. Handlers share one ClientExposureState, which holds the window handles, the rows
 * and the sort order. The list holds row indexes and fetches its text from the rows through
 * Notify, so rows must be in place and in order before ShowRows runs. The buttons and the shared
 * busy flag go off once the first send succeeds and come back when the chain ends or a request
 * fails.
 */
#include "workstation/dormant/exposure/client_exposure_window.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include "ipc/private_messages.h"
#include "ipc/ums_queue.h"
#include "platform/window/beep.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "protocol/capital_info.h"
#include "workstation/limits/member/capital_requests.h"

using namespace platform;

namespace {

// Comes in wParam of a reply message, in place of a usable reply; it is not a message number here.
constexpr WParam kRequestFailed = 1174;
constexpr int kCapitalKind = 226, kExposureKind = 227;
// The messages bring a pointer without a length, so these sizes bound what is logged and, for an
// exposure page, what is parsed.
constexpr int kReplyLength = 52, kExposurePageLength = 408, kEndLength = 12;
// A capital page is read no further than the message entry that holds it.
constexpr int kCapitalPageLength = int(std::min(protocol::kCapitalInfoNoticeMaxBytes, size_t(ipc::kUmsMessageSize)));
constexpr std::string_view kNoSlot = "No free slot! Unable to send Download Query to backend !";

ClientExposureState& S() { return ClientExposure(); }
Hwnd W() { return S().window; }
void Status(std::string_view text) {
  if (W()) SetDlgItemText(W(), kExposureStatusLine, text);
}
int Box(std::string_view text, std::string_view caption, uint32_t type = MB_OK) {
  return S().services.showBox(W(), text, caption, type);
}
ListView List() { return ListView(S().list); }

// Buttons and the shared busy flag move together and in opposite senses. A path that ends a
// download has to call this with true, or Refresh and Export stay disabled.
void EnableButtons(bool on) {
  EnableWindow(GetDlgItem(W(), kExposureExportButton), on);
  EnableWindow(GetDlgItem(W(), kExposureRefreshButton), on);
  S().services.setRequestBusy(!on);
}

// Asks again from the capital information on; false (the window hidden) when no slot was free.
bool StartRequests() {
  if (SendClientCapitalRequest() < 0) {
    Box(kNoSlot, "Error");
    ShowWindow(W(), SW_HIDE);
    S().services.toolbarButton(false, true);
    return false;
  }
  // Done after the send, so a request that found no slot leaves the buttons and the busy flag
  // untouched.
  EnableButtons(false);
  return true;
}

// Toggles on the current visibility, so a caller that means to hide must first know that the
// window is visible. StartRequests comes last because, with no free slot, it hides the window
// again and releases the toolbar button.
void ShowOrHide(Hwnd w) {
  if (IsWindowVisible(w)) {
    ShowWindow(w, SW_HIDE);
    S().services.toolbarButton(false, true);
    return;
  }
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
  SetFocus(w);
  SetFocus(GetDlgItem(w, kExposureRefreshButton));
  S().services.toolbarButton(true, true);
  StartRequests();
}

// The text takes up to 40 bytes from +12, which ends exactly at kReplyLength (12 + 40 = 52).
// strnlen stops at the field's end when no terminator is there.
std::string ReplyText(const uint8_t* reply) {
  const char* text = reinterpret_cast<const char*>(reply + 12);
  return std::string(text, strnlen(text, 40));
}

// Serves the replies to both requests. A zero status leaves the buttons disabled, because pages
// and an end message are still to come; a failure or another status ends the download here and
// gives the buttons back.
void TakeReply(WParam wParam, const uint8_t* reply, int32_t number) {
  if (wParam == kRequestFailed || !reply) {
    EnableButtons(true);
    MessageBeep(MB_ICONHAND);
    Box("Query For Download Failed", "OE : !Host Error!", MB_OK | MB_ICONSTOP);
    return;
  }
  S().services.toMessageScreen(number, reply, kReplyLength);
  const int16_t status = int16_t(protocol::LoadLe16(reply + 8));
  if (status == 0) {
    if (number == int32_t(kExposureCapitalReply)) Status("");
    return;
  }
  EnableButtons(true);
  Status(ReplyText(reply));
}

// A page without the member's entry leaves the fields as they are, so in an answer of several
// pages the one that holds the entry fills them.
void TakeCapitalPage(WParam wParam, const uint8_t* page) {
  if (!page) return;
  if (wParam == 0) S().services.toMessageScreen(kExposureCapitalPage, page, kCapitalPageLength);
  const auto figures = ReadMemberCapitalFigures(page, size_t(kCapitalPageLength), S().services.memberId());
  if (!figures) return;
  SetDlgItemText(W(), kExposureMemberField, std::to_string(figures->memberCode));
  SetDlgItemText(W(), kExposureAllocatedField, std::to_string(figures->allocated));
  SetDlgItemText(W(), kExposureUtilisedField, std::to_string(figures->utilised));
  SetDlgItemText(W(), kExposurePercentField, CapitalUtilisationText(figures->allocated, figures->utilised));
  SetDlgItemText(W(), kExposureAdequacyField, std::to_string(figures->available));
}

// Second link of the chain: the exposure request goes out even when the end message has no data.
// If it finds no slot, no exposure end will arrive to enable the buttons, so that happens here.
void TakeCapitalEnd(const uint8_t* end) {
  if (end) S().services.toMessageScreen(kExposureCapitalEnd, end, kEndLength);
  if (SendClientExposureRequest(0) < 0) {
    Box(kNoSlot, "Error");
    EnableButtons(true);
  }
}

void TakeExposurePage(WParam wParam, const uint8_t* page) {
  ClientExposureState& s = S();
  if (!page) return;
  if (wParam == 0) s.services.toMessageScreen(kExposurePage, page, kExposurePageLength);
  // The old rows stay on show until the first page of the new answer arrives.
  // SendClientExposureRequest resets the flag, so later pages of the same answer append.
  if (!s.firstPageSeen) {
    List().DeleteAllItems();
    s.rows.clear();
    s.firstPageSeen = true;
  }
  // Room for the page first: what the store cannot hold is not taken.
  if (s.rows.capacity() - s.rows.size() < protocol::kClientExposureEntriesPerPage) {
    try {
      // Grows by a block beyond the present size: with capacity 100 and 98 rows, two places are
      // too few for a page, so room is made for 198.
      s.rows.reserve(s.rows.size() + kClientExposureBlock);
    } catch (const std::bad_alloc&) {
      Box("Client Wise Limit: Memory Expansion Failure", "Error", MB_OK | MB_ICONSTOP);
      // A failed reserve leaves the vector unchanged, so the earlier rows stay, this page is
      // dropped and later pages may still be tried.
      return;
    }
  }
  TakeClientExposurePage(s.rows, page, size_t(kExposurePageLength), s.services.memberId());
}

// Items carry an index instead of text, and Notify looks the text up when the list paints. Their
// number must therefore follow rows.size().
void ShowRows() {
  const ListView list = List();
  list.DeleteAllItems();
  for (size_t i = 0; i < S().rows.size(); ++i) list.InsertCallbackItem(int(i), LParam(i));
}

void TakeExposureEnd(const uint8_t* end) {
  ClientExposureState& s = S();
  if (!end) return;
  s.services.toMessageScreen(kExposureEnd, end, kEndLength);
  // Signed: zero means no records, a positive value is the number reported to the user, and a
  // negative one changes neither rows nor status line. The number reported is this field, not
  // rows.size().
  const int32_t count = int32_t(protocol::LoadLe32(end + 8));
  if (count == 0) {
    Box("No Record present For Client Wise Exposure", "ERROR!");
  } else if (count > 0) {
    // Each completed download starts again from client id ascending. Because the flag is left
    // false, the first header click afterwards also sorts ascending.
    s.sortDescending = false;
    s.sortColumn = 0;
    SortClientExposureRows(s.rows, s.sortColumn, s.sortDescending);
    char text[64];
    std::snprintf(text, sizeof text, "%d Records Downloaded successfully", int(count));
    Status(text);
    ShowRows();
  }
  EnableButtons(true);
  SetFocus(GetDlgItem(W(), kExposureRefreshButton));
}

// Writes the rows in their present sort order. An empty path from the file chooser ends the export
// without a message.
void Export() {
  ClientExposureState& s = S();
  if (s.rows.empty()) {
    Box("No Record present For Client Wise Exposure", "MESSAGE");
    return;
  }
  const std::string path = s.services.chooseSaveFile(W());
  if (path.empty()) return;
  const std::string text = ClientExposureFile(s.rows);
  std::ofstream file(path, std::ios::trunc);
  // The flush belongs to the test: a write error may surface when the buffer is emptied, and
  // success must not be reported before that.
  if (!file || !file.write(text.data(), std::streamsize(text.size())) || !file.flush()) {
    Box("Save Client Wise Exposure - File Open Failed", "Error!", MB_OK | MB_ICONSTOP);
    return;
  }
  file.close();
  char message[600];
  std::snprintf(message, sizeof message, "Client Wise Exposure saved in file : %s", path.c_str());
  Box(message, "MESSAGE");
}

LResult Notify(const NmHdr& header, LParam lParam) {
  ClientExposureState& s = S();
  if (int(header.idFrom) != kExposureList) return 0;
  if (header.code == LVN_GETDISPINFO) {
    auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
    if (!WantsItemText(info->item)) return 0;
    const size_t row = size_t(info->item.iItem);
    // The list may ask for an item whose row is no longer there, for instance between clearing the
    // rows and filling the list again.
    if (row >= s.rows.size()) return 0;
    const ClientExposureRow& r = s.rows[row];
    switch (info->item.iSubItem) {
      case 0: SetCallbackText(info->item, r.clientId); break;
      case 1: SetCallbackText(info->item, ClientExposureTypeText(r.clientType, false)); break;
      default: {
        char text[32];
        std::snprintf(text, sizeof text, "%" PRId64, r.exposure);
        SetCallbackText(info->item, text);
      }
    }
    return 0;
  }
  if (header.code == LVN_COLUMNCLICK) {
    // The direction is shared by the columns and flips after each click. After a download, a click
    // on column 2 sorts ascending and a following click on column 1 sorts descending.
    s.sortColumn = reinterpret_cast<const NmListView*>(lParam)->iSubItem;
    SortClientExposureRows(s.rows, s.sortColumn, s.sortDescending);
    s.sortDescending = !s.sortDescending;
    // The items keep their indexes while the rows beneath them move, so a repaint is enough to
    // show the new order.
    InvalidateRect(s.list, nullptr, true);
  }
  return 0;
}

void Initialise(Hwnd dialog) {
  ClientExposureState& s = S();
  // Stored before anything else because Status, Box and the button helpers reach the dialog
  // through the state.
  s.window = dialog;
  s.list = GetDlgItem(dialog, kExposureList);
  const ListView list(s.list);
  list.SetExtendedStyle(0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_FLATSB);
  const ListColumnSpec columns[] = {{"Client Code", 100, true}, {"Client Type", 100, true}, {"Client Exposure", 130, true}};
  list.InsertColumns(columns);
  SetWindowText(dialog, "ClientWise Limit");
  try {
    s.rows.reserve(kClientExposureBlock);
  } catch (const std::bad_alloc&) {
    MessageBox(dialog, "Client Wise Limit: Memory Allocation Failure", "Error", MB_OK | MB_ICONSTOP);
  }
}

intptr_t ClientExposureDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  const auto* data = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG: Initialise(dialog); return 1;
    case ipc::AM_SHOW_HIDE:
    case WM_CLOSE: ShowOrHide(dialog); return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kExposureRefreshButton:
          // The flag is shared with another window, so it can be set while this window's own
          // button is enabled.
          if (S().services.requestBusy()) {
            Box("TM/CM Request Processing in Progreass Please Wait", "!Message!");
            return 1;
          }
          StartRequests();
          return 1;
        case kExposureExportButton: Export(); return 1;
        case IDCANCEL:
          // ShowOrHide is a toggle; without this test, Escape on a hidden window would show it and
          // start a download.
          if (!IsWindowVisible(dialog)) return 1;
          FocusVisibleWindowBelow(dialog);
          ShowOrHide(dialog);
          return 1;
        default: return 0;
      }
    case WM_NOTIFY:
      // A dialog procedure hands a notification's result back through DWLP_MSGRESULT; the 1 it
      // returns just says the message was handled.
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, Notify(*reinterpret_cast<const NmHdr*>(lParam), lParam));
      return 1;
    case kExposureCapitalReply: TakeReply(wParam, data, int32_t(kExposureCapitalReply)); return 1;
    case kExposureCapitalPage: TakeCapitalPage(wParam, data); return 1;
    case kExposureCapitalEnd: TakeCapitalEnd(data); return 1;
    case kExposureReply: TakeReply(wParam, data, int32_t(kExposureReply)); return 1;
    case kExposurePage: TakeExposurePage(wParam, data); return 1;
    case kExposureEnd: TakeExposureEnd(data); return 1;
    case WM_DESTROY:
      if (S().window == dialog) S().window = 0;
      S().services.destroyed();
      return 0;
    default: return 0;
  }
}

}  // namespace

// One state for the process, built on first use. It outlives the window, so rows and sort order
// are still there after WM_DESTROY.
ClientExposureState& ClientExposure() {
  static ClientExposureState state;
  return state;
}

const DialogTemplate CLIENTWISE{
    "CLIENTWISE",
    "Clientwise Exposure",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 423, 232},
    DialogFont{"System", 10},
    {dlg::LText("Trading Member Code", -1, {6, 4, 78, 10}),
     dlg::EditText(kExposureMemberField, {6, 16, 78, 13}, ES_READONLY),
     dlg::LText("Allocated Collateral", -1, {90, 4, 78, 10}),
     dlg::EditText(kExposureAllocatedField, {90, 16, 78, 13}, ES_READONLY | ES_RIGHT),
     dlg::LText("Uitilised Collateral", -1, {174, 4, 78, 10}),
     dlg::EditText(kExposureUtilisedField, {174, 16, 78, 13}, ES_READONLY | ES_RIGHT),
     dlg::LText("Uitilised Collateral (%)", -1, {258, 4, 78, 10}),
     dlg::EditText(kExposurePercentField, {258, 16, 78, 13}, ES_READONLY | ES_RIGHT),
     dlg::LText("Capital Adequacy", -1, {342, 4, 76, 10}),
     dlg::EditText(kExposureAdequacyField, {342, 16, 76, 13}, ES_READONLY | ES_RIGHT),
     dlg::ListView(kExposureList, {6, 36, 411, 160}, LVS_SHOWSELALWAYS),
     dlg::PushButton("&Refresh", kExposureRefreshButton, {6, 200, 50, 14}, WS_TABSTOP),
     dlg::PushButton("&Export", kExposureExportButton, {60, 200, 50, 14}, WS_TABSTOP),
     dlg::EditText(kExposureStatusLine, {6, 216, 411, 12}, ES_READONLY | ES_AUTOHSCROLL)}};

Hwnd CreateClientExposureWindow() {
  // The handle was stored by Initialise during WM_INITDIALOG. IsWindow guards against a stored
  // handle whose window is gone.
  if (W() && IsWindow(W())) return W();
  return CreateDialog(CLIENTWISE, S().services.mainWindow(), ClientExposureDlgProc);
}

int SendClientCapitalRequest() {
  ClientExposureState& s = S();
  // The route is set before sending so that the answer already finds this window as its target.
  s.services.routeCapitalInfoHere();
  const protocol::CapitalInfoRequest r = BuildCapitalInfoRequest(s.services.subTraderId());
  return s.services.sendRequest(&r, int(sizeof r), kCapitalKind, W());
}

int SendClientExposureRequest(uint16_t value) {
  ClientExposureState& s = S();
  // Cleared before the send, so the first page of the new answer replaces the old rows instead of
  // adding to them.
  s.firstPageSeen = false;
  protocol::ClientExposureRequest r = BuildClientExposureRequest(s.services.subTraderId());
  r.zero = value;
  return s.services.sendRequest(&r, int(sizeof r), kExposureKind, W());
}

/*
 * Shows the demat break-up dialog, fills it from the host and submits the selected scrips. Opening
 * sends a first query whose pages fill the scrip table; its end message, once the counts agree,
 * sends a second query for the details, whose end links them to their scrips and lists the rows. A
 * submission handles one scrip at a time: SubmitStep deselects a row, checks it and sends it, and
 * the reply posts the message that starts the next step. All of it shares the state behind
 * Demat(), where list rows carry indexes into the scrip table, so the order on screen is free to
 * differ from the table's.
 */
#include "workstation/auctions/clearing/demat_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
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
#include "workstation/auctions/clearing/demat_detail_window.h"
#include "workstation/shell/ui/owner_drawn.h"

using namespace platform;

namespace {

constexpr std::string_view kWindowName = "DEMATBRK";
// Page messages arrive as a bare pointer, so this size stands in for the bytes received when the
// page readers check a count.
constexpr size_t kUms = 1028;  // the dispatchers' message buffer

// The stored handle may outlive its window, so it is tested at each use. With the window gone the
// result is 0 and the helpers below have no control to act on.
Hwnd DematWindow() {
  const Hwnd w = Demat().window;
  return w && IsWindow(w) ? w : Hwnd{0};
}
Hwnd DematItem(int id) { return GetDlgItem(DematWindow(), id); }
Hwnd DematList() { return DematItem(kDematList); }
void DematReply(std::string_view text) {
  if (DematWindow()) SetDlgItemText(DematWindow(), kDematReply, text);
}
void Beep() { MessageBeep(0xFFFFFFFF); }

// Null for an index outside the table, including the -1 that inFlight holds when nothing is in
// flight. Callers rely on this to drop replies that belong to no scrip.
DematBreakupScripRecord* ScripAt(int scrip) {
  auto& s = Demat().tables.scrips;
  return scrip >= 0 && size_t(scrip) < s.size() ? &s[size_t(scrip)] : nullptr;
}

void SetMessage(int scrip, std::string_view text) {
  if (DematBreakupScripRecord* s = ScripAt(scrip)) {
    // Cut to leave room for the terminator: a host text of 100 characters keeps its first 79 in
    // the 80-byte field.
    const size_t n = std::min(text.size(), sizeof s->message - 1);
    std::memcpy(s->message, text.data(), n);
    s->message[n] = 0;
  }
}

// strnlen stops at the field's end, so a host text that fills its field with no terminator is
// still read within bounds.
std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The window and its detail window gone, the toolbar button released.
void CloseDemat() {
  // DestroyWindow runs WM_DESTROY before it returns, and that frees the tables. Nothing may use a
  // scrip or detail record after this call.
  DematState& d = Demat();
  if (d.detail && IsWindow(d.detail)) DestroyWindow(d.detail);
  if (const Hwnd w = DematWindow()) DestroyWindow(w);
  SetDematBreakupToolbarButton(false, true);
}

void HideAfterNoSlot(std::string_view text) {
  // The dialog is hidden, not destroyed, so the next show command finds it invisible and goes
  // through Open again, which sends a new query.
  MessageBox(DematWindow(), text, "Error", MB_OK);
  ShowWindow(DematWindow(), SW_HIDE);
  EnableDematBreakupButtons(1);
  SetDematBreakupToolbarButton(false, true);
}

// Rows follow the sort order, not the table's, so the scrip index is looked for in each row's item
// data. Returns -1 when the scrip is not listed.
int ItemOfScrip(int scrip) {
  const int n = int(SendMessage(DematList(), LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (int(SendMessage(DematList(), LB_GETITEMDATA, WParam(i), 0)) == scrip) return i;
  return -1;
}

std::vector<int> SelectedItems() {
  // LB_GETSELCOUNT gives a negative value on error; clamping it keeps the vector's size from
  // wrapping to a huge number. The items come back in ascending order, which makes the topmost
  // selected row the first one submitted.
  const int n = int(SendMessage(DematList(), LB_GETSELCOUNT, 0, 0));
  std::vector<int> items(size_t(std::max(n, 0)));
  if (n > 0) SendMessage(DematList(), LB_GETSELITEMS, WParam(n), LParam(items.data()));
  return items;
}

void ListScrips() {
  DematState& d = Demat();
  SendMessage(DematList(), LB_RESETCONTENT, 0, 0);
  // Sorts indexes and leaves the table alone: the links from scrips to their runs of details,
  // inFlight and the detail window's scrip all depend on positions that do not move. The sort is
  // stable, so equal keys keep their table order.
  std::vector<int> order(d.tables.scrips.size());
  std::iota(order.begin(), order.end(), 0);
  const auto& s = d.tables.scrips;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (d.sortById) return std::strncmp(s[size_t(a)].scripId, s[size_t(b)].scripId, sizeof s[0].scripId) < 0;
    return s[size_t(a)].scripCode < s[size_t(b)].scripCode;
  });
  // The list is owner-drawn and holds no strings, so the value passed as the string becomes the
  // row's item data: the scrip index that ScripAt takes.
  for (int i : order) SendMessage(DematList(), LB_ADDSTRING, 0, LParam(i));
}

// A row drawn again: its item taken out and put back at its place, its selection kept.
void RedrawScrip(int scrip) {
  const int item = ItemOfScrip(scrip);
  if (item < 0) return;
  // Deleting the row loses its selection, so that is read first. Putting the row back at the same
  // index keeps the sort order and leaves the indexes of the other rows as they were.
  const bool selected = SendMessage(DematList(), LB_GETSEL, WParam(item), 0) > 0;
  SendMessage(DematList(), LB_DELETESTRING, WParam(item), 0);
  SendMessage(DematList(), LB_INSERTSTRING, WParam(item), LParam(scrip));
  if (selected) SendMessage(DematList(), LB_SETSEL, 1, LParam(item));
}

void FailedDownload(std::string_view box, std::string_view caption) {
  // The text is shown while the dialog still exists to own the box. CloseDemat then frees the
  // tables, so callers return at once.
  MessageBox(DematWindow(), box, caption, MB_OK);
  CloseDemat();
}

// Serves the first reply of both queries. A failed request or a non-zero status closes the dialog;
// success only puts up the waiting text, because the records follow in page messages of their own.
void TakeQueryReply(WParam wParam, const uint8_t* reply, std::string_view failure, std::string_view waiting) {
  if (wParam == kClearingRequestFailed || !reply) {
    Beep();
    MessageBox(DematWindow(), failure, "BRKUP : !Host Error!", MB_OK | MB_ICONSTOP);
    CloseDemat();
    return;
  }
  protocol::DematBreakupQueryReply r;
  std::memcpy(&r, reply, sizeof r);
  Clearing().toMessageScreen(r.code, reply, sizeof r);
  if (r.status != 0) {
    MessageBox(DematWindow(), Text(r.text, sizeof r.text), "ERROR:BRKUP REPLY", MB_OK | MB_ICONSTOP);
    CloseDemat();
    return;
  }
  DematReply(waiting);
}

// false when the download was closed.
bool TakeScripPage(const uint8_t* page) {
  DematState& d = Demat();
  Clearing().toMessageScreen(protocol::code::kDematBreakupPage, page, protocol::kDematScripPageLength);
  const auto entries = ReadDematScripPage(page, kUms);
  if (!entries) {
    // A count beyond the page's 39 entries: nothing of the page can be trusted.
    FailedDownload("Mismatch in downloaded and received No. of scrips", "ERROR");
    return false;
  }
  for (const protocol::DematBreakupScripEntry& e : *entries) {
    const int32_t code = e.scripCode;
    const std::optional<ClearingScrip> scrip = Clearing().findScrip(code);
    // An unknown code is reported and passed over while the rest of the page is still read. It
    // gets no record, so it does not count in the table size that TakeScripEnd compares with the
    // host's total.
    if (!scrip) {
      char text[96];
      std::snprintf(text, sizeof text, "Scrip Master does not contain the scrip code [%ld]", long(code));
      MessageBox(DematWindow(), text, "ERROR", MB_OK);
      continue;
    }
    DematBreakupScripRecord r;
    const size_t n = std::min(scrip->scripId.size(), sizeof r.scripId - 1);
    std::memcpy(r.scripId, scrip->scripId.data(), n);
    r.scripCode = code;
    r.netDelivery = e.netDelivery;
    r.netReceive = e.netReceive;
    r.netShareBadla = e.netShareBadla;
    r.detailCount = e.detailCount;
    if (!AppendDematScrip(d.tables, r)) {
      FailedDownload("Memory Reallocation failure for main Demat breakup data", "ERROR");
      return false;
    }
  }
  return true;
}

void TakeScripEnd(const uint8_t* message) {
  DematState& d = Demat();
  // The button stays pressed but disabled while the second download runs; TakeDetailEnd enables it
  // again.
  SetDematBreakupToolbarButton(true, false);
  Clearing().toMessageScreen(protocol::code::kDematBreakupEnd, message, sizeof(protocol::DematBreakupEnd));
  protocol::DematBreakupEnd end;
  std::memcpy(&end, message, sizeof end);
  if (d.tables.scrips.empty()) return FailedDownload("No Demat breakup data downloaded !", "ERROR");
  // The sign is tested before the conversion to size_t, which would turn a negative count into a
  // huge one. The detail query goes out only once the scrip table is known to be complete.
  if (end.count < 0 || size_t(end.count) != d.tables.scrips.size())
    return FailedDownload("Mismatch in downloaded and received No. of scrips", "ERROR");
  if (SendDematBreakupQuery(protocol::code::kDematBreakupPage1302) < 0)
    HideAfterNoSlot("No free slot! Unable to send Detail breakup Query to backend !");
}

bool TakeDetailPage(const uint8_t* page) {
  DematState& d = Demat();
  Clearing().toMessageScreen(protocol::code::kDematBreakupPage1302, page, protocol::kDematDetailPageLength);
  const auto entries = ReadDematDetailPage(page, kUms);
  if (!entries) {
    FailedDownload("Mismatch in NetPos and Detail structures", "ERR");
    return false;
  }
  for (const protocol::DematBreakupDetailEntry& e : *entries) {
    DematBreakupDetailRecord r;
    r.scripCode = e.scripCode;
    std::memcpy(r.isin, e.isin, sizeof r.isin);
    // The last byte is forced to zero, so the code can be read as a C string even if the host
    // filled all 16 bytes.
    r.isin[sizeof r.isin - 1] = 0;
    r.quantities = e.quantities;
    r.state = kDematDownloaded;
    // One call stores the detail and its revert copy, and the returned code tells which of the two
    // tables could not grow, hence the two texts.
    if (const int failed = AppendDematDetail(d.tables, r); failed != kDematTablesOk) {
      FailedDownload(failed == kDematRevertFailed ? "Memory Reallocation failure for temporary breakup data"
                                                  : "Memory Reallocation failure for main breakup data",
                     "ERROR");
      return false;
    }
  }
  return true;
}

void TakeDetailEnd(const uint8_t* message) {
  DematState& d = Demat();
  EnableDematBreakupButtons(1);
  DematReply("");
  SetDematBreakupToolbarButton(true, true);
  Clearing().toMessageScreen(protocol::code::kDematBreakupEnd1306, message, sizeof(protocol::DematBreakupEnd));
  protocol::DematBreakupEnd end;
  std::memcpy(&end, message, sizeof end);
  if (d.tables.details.empty()) return FailedDownload("No Detail Demat breakup data downloaded !", "ERROR");
  if (end.count < 0 || size_t(end.count) != d.tables.details.size())
    return FailedDownload("Mismatch in downloaded and received No. of scrips", "ERROR");
  // Linking has to succeed before any row is listed: drawing a row asks for the state of the
  // scrip's first detail, which is found through the link.
  if (const std::string_view failure = LinkDematDetails(d.tables); !failure.empty())
    return FailedDownload(failure, "ERR");
  ListScrips();
}

void EndSubmission() {
  DematState& d = Demat();
  d.submitting = false;
  // With no scrip in flight, a reply that arrives late resolves to no record and changes nothing.
  d.inFlight = -1;
  SetDematBreakupToolbarButton(true, true);
  EnableDematBreakupButtons(1);
}

void SubmitStep() {
  DematState& d = Demat();
  // Goes round until a request is on its way or no row is left selected. With A, B and C selected
  // and A failing the netting check, A gets its message, B is sent and the function returns; B's
  // reply posts the step that takes C. If the host accepts both, the closing text reads "2 Scrips
  // submitted", since only accepted scrips are counted.
  for (;;) {
    const std::vector<int> items = SelectedItems();
    char text[96];
    std::snprintf(text, sizeof text, "Selected Scrips = %ld      Submitted Scrips = %ld ", long(items.size()),
                  d.submitted);
    DematReply(text);
    if (items.empty()) {
      std::snprintf(text, sizeof text, "%ld Scrips submitted", d.submitted);
      DematReply(text);
      EndSubmission();
      d.allSelected = false;
      SetDlgItemText(DematWindow(), kDematSelectAll, "Select &All");
      return;
    }
    const int scrip = int(SendMessage(DematList(), LB_GETITEMDATA, WParam(items.front()), 0));
    // Deselected before the check, because the selection is the queue: a row left selected would
    // be picked again on the next turn and a failing scrip would loop without end.
    SendMessage(DematList(), LB_SETSEL, 0, LParam(items.front()));
    SendMessage(DematList(), LB_SETCARETINDEX, WParam(items.front()), 0);
    d.inFlight = scrip;
    if (CheckDematBreakupNetting(scrip) == 0) {
      RedrawScrip(scrip);
      continue;
    }
    const int sent = SendDematBreakupChange(scrip);
    // After 1 the reply carries the submission on. After 0 there was no free slot, so the
    // submission stops and the rows not yet reached stay selected. Only -1 falls through to the
    // next scrip.
    if (sent == 1) return;
    if (sent == 0) return EndSubmission();
    RedrawScrip(scrip);  // more details than one request carries: its message says so
  }
}

void SubmitDemat() {
  DematState& d = Demat();
  // The buttons go off before anything is checked, so each early return has to turn them on again.
  // Once the submission has started, EndSubmission does that.
  EnableDematBreakupButtons(0);
  if (SendMessage(DematList(), LB_GETCOUNT, 0, 0) <= 0) {
    DematReply("No scrips present !!");
    Beep();
    return EnableDematBreakupButtons(1);
  }
  if (SendMessage(DematList(), LB_GETSELCOUNT, 0, 0) <= 0) {
    DematReply("No scrips selected !!");
    Beep();
    return EnableDematBreakupButtons(1);
  }
  SetDematBreakupToolbarButton(true, false);
  d.submitted = 0;
  d.submitting = true;
  SubmitStep();
}

void Accepted(int scrip) {
  DematState& d = Demat();
  // The state is set before the copy, so the revert copy is taken from records already marked
  // accepted.
  SetScripDematDetailState(d.tables, size_t(scrip), kDematAccepted);
  CopyScripDematDetailsToRevert(d.tables, size_t(scrip));
}

void TakeChangeReply(WParam wParam, const uint8_t* reply) {
  DematState& d = Demat();
  // Read once at the start, because the flag is cleared further down. It decides whose scrip the
  // reply belongs to: the one open in the detail window or the one in flight from the list.
  const bool fromDetail = d.detailSubmitting;
  const int scrip = fromDetail ? DetailDematScrip() : d.inFlight;
  // A request that failed altogether ends the whole submission. A refusal by the host, handled
  // below, only leaves its text in the scrip's message, and the next scrip still gets its turn.
  if (wParam == kClearingRequestFailed || !reply) {
    Beep();
    MessageBox(DematWindow(), "Demat Breakup details submission failed", "BRKUP : !Host Error!", MB_OK | MB_ICONSTOP);
    if (fromDetail) {
      d.detailSubmitting = false;
      EnableDematBreakupButtons(1);
    } else {
      EndSubmission();
    }
    return;
  }
  protocol::DematBreakupChangeReply r;
  std::memcpy(&r, reply, sizeof r);
  Clearing().toMessageScreen(protocol::code::kDematBreakupChange, reply, sizeof r);
  const std::string text = Text(r.text, sizeof r.text);
  SetMessage(scrip, text);
  if (fromDetail) {
    SetDetailDematReply(text);
    if (r.status == 0 && ScripAt(scrip)) {
      Accepted(scrip);
      RedrawScrip(scrip);
    }
    d.detailSubmitting = false;
    EnableDematBreakupButtons(1);
    return;
  }
  if (!d.submitting) return;
  if (r.status == 0 && ScripAt(scrip)) {
    Accepted(scrip);
    ++d.submitted;
  }
  RedrawScrip(scrip);
  // Posted, not called, so this reply is fully dealt with before the next request is built and
  // sent.
  PostMessage(DematWindow(), kDematSubmitStep, 0, 0);
}

void SelectAllScrips() {
  DematState& d = Demat();
  EnableWindow(DematItem(kDematSelectAll), false);
  const int n = int(SendMessage(DematList(), LB_GETCOUNT, 0, 0));
  char text[64];
  if (n <= 0) {
    DematReply("No scrips present !!");
    Beep();
  } else {
    const bool select = !d.allSelected;
    // An index of -1 applies LB_SETSEL to every row. The direction comes from allSelected, not
    // from the rows: with 12 scrips and the flag false, all 12 are selected, the button turns to
    // "Deselect &All" and the next press clears them.
    if (SendMessage(DematList(), LB_SETSEL, select ? 1 : 0, LParam(-1)) < 0) MessageBox(DematWindow(), "LB_SETSEL Failed", "", MB_OK);
    SetDlgItemText(DematWindow(), kDematSelectAll, select ? "Deselect &All" : "Select &All");
    std::snprintf(text, sizeof text, select ? "%ld Scrips selected" : "%ld Scrips deselected", long(n));
    DematReply(text);
    d.allSelected = select;
  }
  EnableWindow(DematItem(kDematSelectAll), true);
}

void DrawScrip(const DrawItemStruct& item) {
  if (!item.hDC) return;
  const DematState& d = Demat();
  const int w = d.averageWidth;
  const bool header = item.CtlID == kDematHeader;
  // Item -1 is what Windows passes for a focused list with no rows, so there is no scrip to look
  // up.
  if (!header && item.itemID == 0xFFFFFFFFu) return DrawItemFocus(item, -1);
  // When only the selection or the focus changes, just the highlight is drawn and the cells' text
  // is left as it stands.
  if (!header && item.itemAction == ODA_SELECT) return DrawItemSelection(item, 0);
  if (!header && item.itemAction == ODA_FOCUS) return DrawItemFocus(item, -1);
  // Both header rows and the scrip rows add up to 60 characters. "Net Position" takes 36, which is
  // 12 + 11 + 13, and so spans the three quantity columns beneath it; at an average width of 7 the
  // row is 420 pixels wide. Change one set of widths and the others must follow.
  std::vector<ClearingCell> columns;  // widths in average character widths, made pixels below
  const ColorRef blue = RGB(0, 0, 255), magenta = RGB(255, 0, 255);
  if (header && item.itemData == 0) {
    columns = {{"Scrip", 8, DT_RIGHT, blue}, {"Scrip", 16, DT_CENTER, blue}, {"  Net Position", 36, DT_CENTER, magenta}};
  } else if (header) {
    columns = {{"Code", 8, DT_RIGHT, blue},          {"Id", 16, DT_CENTER, blue},
               {"Delivery", 12, DT_RIGHT, magenta}, {"Receive", 11, DT_RIGHT, magenta},
               {"Share Badla", 13, DT_RIGHT, magenta}};
  } else {
    const DematBreakupScripRecord* s = ScripAt(int(item.itemData));
    if (!s) return;
    const uint16_t state = ScripDematState(d.tables, item.itemData);
    const ColorRef colour = state == kDematDownloaded ? RGB(0, 185, 0) : state == kDematAccepted ? RGB(255, 0, 0)
                                                                                                  : RGB(0, 0, 0);
    columns = {{std::to_string(s->scripCode), 8, DT_RIGHT, colour},
               {Text(s->scripId, sizeof s->scripId), 16, DT_RIGHT, colour},
               {std::to_string(s->netDelivery), 12, DT_RIGHT, colour},
               {std::to_string(s->netReceive), 11, DT_RIGHT, colour},
               {std::to_string(s->netShareBadla), 13, DT_RIGHT, colour}};
  }
  for (ClearingCell& c : columns) c.width *= w;
  Rect row = item.rcItem;
  if (!header) row.left += 2, row.top += 2, row.right -= 2, row.bottom -= 2;
  DrawClearingCells(item, row, columns);
  // Drawing the cells repaints the row, so a selection or focus it already had is put on again
  // last.
  if (!header && (item.itemState & ODS_SELECTED)) DrawItemSelection(item, 0);
  if (!header && (item.itemState & ODS_FOCUS)) DrawItemFocus(item, -1);
}

// The list's own window procedure, saved when InitialiseDemat subclasses it. ScripListProc passes
// on to it whatever it does not answer itself.
WndProc g_scripListProc = nullptr;
// Holding the right button down shows the selected scrip's message, such as the host's answer or a
// failed check, and releasing it hides the text. An empty list leaves the button press to the
// original procedure.
LResult ScripListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  DematState& d = Demat();
  if (message == WM_RBUTTONDOWN && d.popup && SendMessage(list, LB_GETCOUNT, 0, 0) > 0) {
    const std::vector<int> items = SelectedItems();
    std::string text;
    if (items.empty()) {
      text = "No Scrips Selected !!";
    } else if (items.size() == 1) {
      const int caret = int(SendMessage(list, LB_GETCARETINDEX, 0, 0));
      const DematBreakupScripRecord* s =
          ScripAt(int(SendMessage(list, LB_GETITEMDATA, WParam(caret >= 0 ? caret : items.front()), 0)));
      text = s ? Text(s->message, sizeof s->message) : "";
    } else {
      text = "Message for only 1 item can be shown";
    }
    SetWindowText(d.popup, text);
    ShowWindow(d.popup, SW_SHOW);
    return 0;
  }
  if (message == WM_RBUTTONUP && d.popup) {
    SetWindowText(d.popup, "");
    ShowWindow(d.popup, SW_HIDE);
    return 0;
  }
  return CallWindowProc(g_scripListProc, list, message, wParam, lParam);
}

bool InitialiseDemat(Hwnd dialog) {
  DematState& d = Demat();
  // Set before anything else, since DematReply and the other helpers find the dialog through this
  // handle and CreateDialog has not returned yet.
  d.window = dialog;
  TrimSystemMenu(dialog);
  // The two header rows carry 0 and 1 as item data, by which DrawScrip tells the upper line from
  // the lower.
  SendMessage(GetDlgItem(dialog, kDematHeader), LB_ADDSTRING, 0, 0);
  SendMessage(GetDlgItem(dialog, kDematHeader), LB_ADDSTRING, 0, 1);
  // Indexed by the code AllocDematTables returns, so the order must match: 1 for the scrips, 2 for
  // the details, 3 for the revert copy.
  static constexpr std::string_view kAllocationFailures[] = {
      "", "Memory allocation failure for main Demat breakup data", "Memory allocation failure for main breakup data",
      "Memory allocation failure for temporary breakup data"};
  if (const int failed = AllocDematTables(d.tables); failed != kDematTablesOk) {
    MessageBox(dialog, kAllocationFailures[failed], "ERROR", MB_OK);
    return false;
  }
  d.sortById = false;
  d.allSelected = d.detailSubmitting = d.submitting = false;
  d.inFlight = -1;
  d.detail = Clearing().createWindow(kDetailWindowName);
  DematReply("");
  g_scripListProc = SubclassWindow(GetDlgItem(dialog, kDematList), ScripListProc);
  d.popup = GetDlgItem(dialog, kDematPopup);
  return true;
}

void Open(Hwnd dialog) {
  ShowWindow(dialog, SW_SHOW);
  BringWindowToTop(dialog);
  SetDematBreakupToolbarButton(true, false);
  // Stays off through both downloads, until TakeDetailEnd has the counts and the tables are ready
  // to be linked.
  EnableDematBreakupButtons(0);
  if (SendDematBreakupQuery(protocol::code::kDematBreakupPage) < 0)
    HideAfterNoSlot("No free slot! Unable to send breakup Query to backend !");
}

}  // namespace

// The list has no sort style, so rows stay in the order ListScrips adds them, and LBS_NOTIFY is
// what lets a double click reach the dialog. The hidden message box lies over the foot of the
// list, which runs from 30 to 160 while the box runs from 146 to 159. Without WS_VISIBLE the
// dialog stays hidden until Open.
const DialogTemplate DEMATBRK{
    "DEMATBRK",
    "Demat Breakup",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 300, 230},
    DialogFont{"MS Sans Serif", 8},
    {
        ClearingHeaderList(kDematHeader, {6, 6, 288, 24}),
        dlg::ListBox(kDematList, {6, 30, 288, 130},
                     LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
                         WS_BORDER | WS_TABSTOP),
        dlg::Hidden(dlg::EditText(kDematPopup, {6, 146, 288, 13}, ES_READONLY | WS_BORDER)),
        dlg::PushButton("Select &All", kDematSelectAll, {6, 166, 56, 14}),
        dlg::PushButton("&Submit", kDematSubmit, {68, 166, 56, 14}),
        dlg::PushButton("&Close", kDematClose, {130, 166, 56, 14}),
        dlg::GroupBox("Sort By", -1, {194, 160, 100, 26}),
        dlg::PushButton("Scrip Co&de", kDematSortCode, {198, 170, 46, 12}),
        dlg::PushButton("Scrip &Id", kDematSortId, {246, 170, 44, 12}),
        dlg::LText("Reply", -1, {6, 198, 24, 8}),
        dlg::Control("", kDematReply, "EDIT", WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, {32, 196, 262, 12}),
    }};

// The state outlives the dialog, so WM_DESTROY and InitialiseDemat between them have to reset what
// the next dialog must not inherit.
DematState& Demat() {
  static DematState state;
  return state;
}

Hwnd CreateDematBreakupWindow(Hwnd mainWindow) {
  if (const Hwnd w = DematWindow()) return w;
  const Hwnd dialog = CreateDialog(DEMATBRK, mainWindow, DematBreakupDlgProc);
  if (!dialog) {
    MessageBox(mainWindow, "Creation of Demat Brkup Dialog Failed", "ERROR", MB_OK);
    return 0;
  }
  DematState& d = Demat();
  const ClearingCharWidths widths = DialogCharWidths(dialog);
  d.averageWidth = widths.average;
  if (widths.failed) MessageBox(mainWindow, "GetTextMetrics Failed", "ERROR", MB_OK);
  // When the tables cannot be allocated, WM_INITDIALOG destroys the dialog while it is being
  // created, so the handle is tested once more before it is handed out.
  return IsWindow(dialog) ? dialog : Hwnd{0};
}

// One request layout serves both downloads, with only the code differing. Callers take a negative
// result to mean that no slot was free.
int SendDematBreakupQuery(int32_t code) {
  protocol::DematBreakupQueryRequest q{};
  q.code = code;
  q.subTraderId = Clearing().subTraderId();
  return Clearing().sendRequest(&q, int(sizeof q), code, DematWindow());
}

int CheckDematBreakupNetting(int scrip) {
  DematState& d = Demat();
  if (!ScripAt(scrip)) return 0;
  const std::string_view failure = DematNettingFailure(d.tables, size_t(scrip), d.detailSubmitting);
  if (failure.empty()) return 1;
  SetMessage(scrip, failure);
  // The wording was chosen above with this flag still set. It is cleared here because no request
  // goes out after a failed check, so no reply would come to clear it.
  if (d.detailSubmitting) {
    SetDetailDematReply(failure);
    d.detailSubmitting = false;
  }
  return 0;
}

int SendDematBreakupChange(int scrip) {
  DematState& d = Demat();
  std::string why;
  const auto q = MakeDematChangeRequest(d.tables, size_t(std::max(scrip, 0)), Clearing().subTraderId(), why);
  // A scrip with 10 ISIN codes, one over the limit of 9, yields no request; the reason becomes its
  // message and -1 lets SubmitStep move on.
  if (!q) {
    SetMessage(scrip, why);
    if (d.detailSubmitting) SetDetailDematReply(why);
    return -1;
  }
  const Hwnd owner = d.detailSubmitting && d.detail ? d.detail : DematWindow();
  return Clearing().sendRequest(&*q, int(sizeof *q), protocol::code::kDematBreakupChange, owner) < 0 ? 0 : 1;
}

// Covers the detail window's buttons as well, so neither window can start a submission while the
// other has one running.
void EnableDematBreakupButtons(int enable) {
  for (int id : {kDematSelectAll, kDematSubmit, kDematClose, kDematSortCode, kDematSortId})
    EnableWindow(DematItem(id), enable != 0);
  EnableDetailDematButtons(enable != 0);
}

void SetDematBreakupToolbarButton(bool pressed, bool enabled) { Clearing().dematToolbarButton(pressed, enabled); }

intptr_t DematBreakupDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  DematState& d = Demat();
  // Points to message bytes only for the reply, page and end messages; the other cases use lParam
  // directly or ignore it.
  const auto* data = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG:
      if (!InitialiseDemat(dialog)) DestroyWindow(dialog);
      return 1;
    case ipc::AM_SHOW_HIDE:
      if (IsWindowVisible(dialog)) CloseDemat();
      else Open(dialog);
      return 1;
    case WM_CLOSE: CloseDemat(); return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kDematSelectAll: SelectAllScrips(); return 1;
        case kDematSubmit: SubmitDemat(); return 1;
        case kDematClose:
        case IDCANCEL: CloseDemat(); return 1;
        case kDematSortCode:
        case kDematSortId:
          d.sortById = LOWORD(wParam) == kDematSortId;
          ListScrips();
          return 1;
        case kDematList:
          if (HIWORD(wParam) == LBN_DBLCLK && d.detail && IsWindow(d.detail)) {
            const int caret = int(SendMessage(DematList(), LB_GETCARETINDEX, 0, 0));
            if (caret >= 0)
              SendMessage(d.detail, kDematOpenScrip, 0, LParam(SendMessage(DematList(), LB_GETITEMDATA, WParam(caret), 0)));
          }
          return 1;
        default: return 1;
      }
    case kDematScripReply:
      TakeQueryReply(wParam, data, "Query For Breakup details Failed", "Downloading Demat data. Please Wait...");
      return 1;
    case kDematScripPage: TakeScripPage(data); return 1;
    case kDematScripEnd: TakeScripEnd(data); return 1;
    case kDematDetailReply:
      TakeQueryReply(wParam, data, "Query For Detail Breakup details Failed",
                     "Downloading Detail Demat data. Please Wait...");
      return 1;
    case kDematDetailPage: TakeDetailPage(data); return 1;
    case kDematDetailEnd: TakeDetailEnd(data); return 1;
    case kDematSubmitStep:
      // A posted step can arrive after the submission has ended, so the flag is tested again here.
      if (d.submitting) SubmitStep();
      return 1;
    case kDematChangeReply: TakeChangeReply(wParam, data); return 1;
    case kDematRedrawScrip: RedrawScrip(int(lParam)); return 1;
    case WM_MEASUREITEM:
    case WM_DRAWITEM: return AnswerClearingListItem(message, lParam, DrawScrip);
    case WM_DESTROY:
      // Repeated here for the paths that do not pass through CloseDemat, such as a failed
      // initialisation. The detail window goes before the tables, whose records it edits.
      if (d.detail && IsWindow(d.detail)) DestroyWindow(d.detail);
      d.detail = 0;
      FreeDematTables(d.tables);
      if (d.window == dialog) d.window = 0;
      d.popup = 0;
      d.submitting = d.detailSubmitting = false;
      Clearing().forgetWindow(kWindowName);
      return 0;
    default: return 0;
  }
}

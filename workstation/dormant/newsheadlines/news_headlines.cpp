/*
 * Runs two linked dialogs: a list of news headlines, fetched a page at a time, and the text of the
 * headline that was double-clicked. Requests go out through service hooks, and both replies come
 * back to the headlines dialog, which fills the shared NewsHeadlinesState and tells the details
 * dialog to show itself. The list box and the state's table are filled together in the same order,
 * so a list index is also a table index. Closing hides the windows and keeps the table, so
 * reopening shows the same page without a new request.
 */
#include "workstation/dormant/newsheadlines/news_headlines.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr uint32_t kFailed = 1174;
constexpr size_t kHeadlineReplyBytes = sizeof(protocol::NewsHeadlinesReply);
constexpr size_t kDetailReplyBytes = sizeof(protocol::NewsDetailReply);

// Held by pointer so that ResetNewsHeadlines can swap in a fresh state as a whole.
std::unique_ptr<NewsHeadlinesState>& StatePointer() {
  static auto state = std::make_unique<NewsHeadlinesState>();
  return state;
}
NewsHeadlinesState& S() { return NewsHeadlines(); }

// This hook may be unset, as may the two behind Sub and Category; a zero then stands in for its
// value.
Hwnd MainWindow() { return S().services.mainWindow.Available() ? S().services.mainWindow() : 0; }
void Enable(Hwnd w, int id, bool on) { EnableWindow(GetDlgItem(w, id), on); }
uint16_t Sub() { return S().services.subTraderId.Available() ? S().services.subTraderId() : 0; }
uint16_t Category() { return S().services.categoryCode.Available() ? S().services.categoryCode() : 0; }

void QueryFailedBox() {
  for (int i = 0; i < 3; ++i) S().services.beep();
  S().services.showBox(MainWindow(), "Query For News Failed", "!Host Error!", MB_OK | MB_ICONSTOP);
}
// A status without a known text shows no box.
void StatusBox(uint16_t status) {
  const std::string_view text = NewsStatusText(status);
  if (!text.empty()) S().services.showBox(MainWindow(), text, "ERROR", MB_OK | MB_ICONSTOP);
}

// Pages relative to what is on show: 'P' sends the first row's id and any other direction the last
// row's. With rows 120, 119 and 118, Previous sends 120 and Next sends 118; an empty table sends
// 0.
void AskHeadlines(char direction) {
  NewsHeadlinesState& s = S();
  uint32_t id = 0;
  if (!s.table.empty()) id = direction == 'P' ? s.table.front().newsId : s.table.back().newsId;
  // Kept for HeadlineReply, which needs to know which button to disable when no more rows come.
  s.lastDirection = direction;
  const protocol::NewsHeadlinesRequest r = NewsHeadlinesQuery(Sub(), Category(), direction, id);
  s.services.sendRequest(&r, int(sizeof r), protocol::kNewsHeadlinesKind, 0);
}

void ListDoubleClick(Hwnd w) {
  NewsHeadlinesState& s = S();
  BringWindowToTop(w);
  const ListBox list(GetDlgItem(w, kHeadlinesList));
  const int index = list.CurSel();
  // CurSel gives a negative index when nothing is selected; the second test keeps the table access
  // within bounds.
  if (index < 0 || size_t(index) >= s.table.size()) return;
  // The dialog procedure puts this into the details window's title as soon as this function
  // returns.
  s.chosenHeadline = list.Text(index);
  // The list and buttons are locked while the query is out, so a second headline cannot be chosen
  // meanwhile. DetailReply unlocks them when a reply arrives.
  Enable(w, kHeadlinesList, false);
  const protocol::NewsDetailRequest r = NewsDetailQuery(Sub(), Category(), s.table[size_t(index)].newsId);
  Enable(w, kHeadlinesNext, false);
  Enable(w, kNewsWindowClose, false);
  Enable(w, kHeadlinesPrevious, false);
  if (s.services.sendRequest(&r, int(sizeof r), protocol::kNewsDetailKind, w) < 0) {
    // No free slot: nothing will answer, so the list and the buttons come back at once.
    Enable(w, kHeadlinesList, true);
    Enable(w, kHeadlinesNext, true);
    Enable(w, kNewsWindowClose, true);
    Enable(w, kHeadlinesPrevious, true);
  }
}

// A failure, a non-zero status or an empty page leaves the table and the list as they were; rows
// are replaced only when new ones came.
void HeadlineReply(Hwnd w, WParam wParam, const uint8_t* reply) {
  NewsHeadlinesState& s = S();
  BringWindowToTop(w);
  // Has to come before the empty-page case below, which may disable the same button again.
  Enable(w, kHeadlinesNext, true);
  if (reply && s.services.toMessageScreen.Available())
    s.services.toMessageScreen(kHeadlinesReply, reply, kHeadlineReplyBytes);
  if (wParam == kFailed || !reply) {
    QueryFailedBox();
    return;
  }
  const uint16_t status = protocol::LoadLe16(reply + 4);
  if (status != 0) {
    StatusBox(status);
    return;
  }
  std::vector<HeadlinePageEntry> rows = NewsHeadlinesOf(reply, kHeadlineReplyBytes);
  if (rows.empty()) {
    // No rows means the end was reached in the direction last asked, so that button goes off.
    // Pressing the opposite button turns it on again.
    Enable(w, s.lastDirection == 'N' ? kHeadlinesNext : kHeadlinesPrevious, false);
    return;
  }
  // Table and list are replaced together, which keeps list indexes valid as table indexes.
  s.table = std::move(rows);
  const ListBox list(GetDlgItem(w, kHeadlinesList));
  list.Reset();
  for (const HeadlinePageEntry& e : s.table) list.AddString(e.text);
}

void DetailReply(Hwnd w, WParam wParam, const uint8_t* reply) {
  NewsHeadlinesState& s = S();
  if (reply && s.services.toMessageScreen.Available()) s.services.toMessageScreen(kNewsDetailReply, reply, kDetailReplyBytes);
  if (wParam == kFailed || !reply) {
    QueryFailedBox();
    return;
  }
  // Undoes the lock set by ListDoubleClick. It comes before the status test, so a refused query
  // leaves the headlines usable too.
  for (int id : {kHeadlinesList, kHeadlinesPrevious, kHeadlinesNext, kNewsWindowClose}) Enable(w, id, true);
  if (s.details) BringWindowToTop(s.details);
  const uint16_t status = protocol::LoadLe16(reply + 4);
  if (status != 0) {
    StatusBox(status);
    return;
  }
  // The text must be stored before the message below is sent, because the details dialog fills its
  // list from newsText while handling it.
  s.newsText = std::string(protocol::FixedText(reinterpret_cast<const char*>(reply + 16), 400));
  if (s.details) SendMessage(s.details, ipc::AM_SHOW_HIDE, 0, 0);
}

// Empties the details list but leaves the headlines table alone, which is what lets
// OpenNewsHeadlines skip the request next time.
void HideBoth() {
  NewsHeadlinesState& s = S();
  if (s.headlines) ShowWindow(s.headlines, SW_HIDE);
  if (s.details) {
    ShowWindow(s.details, SW_HIDE);
    ListBox(GetDlgItem(s.details, kNewsDetailList)).Reset();
  }
}

}  // namespace

const DialogTemplate LIST{
    "LIST",
    "HeadLines",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 163, 183},
    DialogFont{"System", 10},
    std::vector<DialogItem>{
        dlg::ListBox(kHeadlinesList, {4, 4, 155, 150}, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::Disabled(dlg::PushButton("&Previous", kHeadlinesPrevious, {4, 162, 48, 14})),
        dlg::PushButton("&Next", kHeadlinesNext, {57, 162, 48, 14}),
        dlg::DefPushButton("&Close", kNewsWindowClose, {110, 162, 48, 14}),
    }};

const DialogTemplate EDIT{
    "EDIT",
    "News  Details",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 265, 129},
    DialogFont{"Fixedsys", 10},
    std::vector<DialogItem>{
        dlg::ListBox(kNewsDetailList, {4, 4, 257, 100}, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::DefPushButton("&Close", kNewsWindowClose, {108, 110, 48, 14}),
    }};

NewsHeadlinesState& NewsHeadlines() { return *StatePointer(); }
// Replaces the state object, so a reference obtained from NewsHeadlines() earlier must not be used
// afterwards. Window handles in the old state are forgotten; the windows themselves are not
// destroyed here.
void ResetNewsHeadlines() { StatePointer() = std::make_unique<NewsHeadlinesState>(); }

Hwnd CreateNewsHeadlinesWindow(Hwnd mainWindow) {
  NewsHeadlinesState& s = S();
  // A second call returns the window that is already there; IsWindow rules out a stale handle.
  if (s.headlines && IsWindow(s.headlines)) return s.headlines;
  s.headlines = CreateDialog(LIST, mainWindow, NewsHeadlinesDlgProc);
  return s.headlines;
}

Hwnd CreateNewsDetailWindow(Hwnd mainWindow) {
  NewsHeadlinesState& s = S();
  if (s.details && IsWindow(s.details)) return s.details;
  s.details = CreateDialog(EDIT, mainWindow, NewsDetailDlgProc);
  return s.details;
}

void OpenNewsHeadlines() {
  NewsHeadlinesState& s = S();
  if (!s.headlines) return;
  ShowWindow(s.headlines, SW_SHOW);
  BringWindowToTop(s.headlines);
  SetFocus(s.headlines);
  // The first opening has no rows and asks with id 0. Later openings show the kept page.
  if (s.table.empty()) AskHeadlines('N');
}

protocol::NewsHeadlinesRequest NewsHeadlinesQuery(uint16_t subTraderId, uint16_t category, char direction,
                                                  uint32_t newsId) {
  protocol::NewsHeadlinesRequest r{};
  r.code = protocol::kNewsHeadlinesCode;
  // The id goes into the upper half of the 32-bit word: 7 becomes 0x00070000.
  r.subTraderWord = uint32_t(subTraderId) << 16;
  r.categoryCode = category;
  r.direction = direction;
  r.newsId = newsId;
  return r;
}

protocol::NewsDetailRequest NewsDetailQuery(uint16_t subTraderId, uint16_t category, uint32_t newsId) {
  protocol::NewsDetailRequest r{};
  r.code = protocol::kNewsDetailCode;
  r.subTraderWord = uint32_t(subTraderId) << 16;
  r.categoryCode = category;
  r.newsId = newsId;
  return r;
}

std::string_view NewsStatusText(uint16_t status) {
  switch (status) {
    case 361: return "Invalid User";
    case 362: return "Invalid Session";
    case 364: return "Invalid News Id";
    default: return {};
  }
}

// The count in the reply is not taken at its word: it is limited to 15 and to the whole entries
// that fit the length. A count of 20 yields at most 15 rows, and a negative one yields none.
std::vector<HeadlinePageEntry> NewsHeadlinesOf(const uint8_t* reply, size_t length) {
  std::vector<HeadlinePageEntry> rows;
  // Also protects the subtraction below, which is unsigned and would wrap for a length under 14.
  if (!reply || length < 14) return rows;
  const int16_t said = int16_t(protocol::LoadLe16(reply + 8));
  const size_t fit = (std::min(length, kHeadlineReplyBytes) - 14) / sizeof(protocol::NewsHeadlineWire);
  const size_t n = said <= 0 ? 0 : std::min({size_t(said), size_t(15), fit});
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* e = reply + 14 + i * sizeof(protocol::NewsHeadlineWire);
    // An entry starts with its id, and its text is read from +10, at most 39 characters.
    rows.push_back({protocol::LoadLe32(e), std::string(protocol::FixedText(reinterpret_cast<const char*>(e + 10), 39))});
  }
  return rows;
}

// Splits at semicolons and drops empty pieces: "A;;B;" gives "A" and "B". Text beyond 399
// characters is cut off first.
std::vector<std::string> NewsDetailLines(std::string_view text) {
  text = text.substr(0, std::min<size_t>(text.size(), 399));
  std::vector<std::string> lines;
  size_t start = 0;
  // start may equal the size after a trailing semicolon. substr allows that and gives an empty
  // piece, and the loop then ends at the npos test.
  while (start <= text.size()) {
    const size_t semi = text.find(';', start);
    const std::string_view piece = text.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
    if (!piece.empty()) lines.emplace_back(piece);
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return lines;
}

// Receives the replies to both requests, including the one for the news text. Closing hides the
// pair of windows instead of destroying them.
intptr_t NewsHeadlinesDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  NewsHeadlinesState& s = S();
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case WM_INITDIALOG:
      s.headlines = w;
      Enable(w, kHeadlinesPrevious, false);
      RestoreWindowPosition("HEADLINES", w);
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(w);
      SetFocus(w);
      return 0;
    case ipc::AM_SHOW_HIDE:
      if (IsWindowVisible(w)) HideBoth();
      else OpenNewsHeadlines();
      return 1;
    case kHeadlinesReply: HeadlineReply(w, wParam, bytes); return 1;
    case kNewsDetailReply: DetailReply(w, wParam, bytes); return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kHeadlinesPrevious:
          AskHeadlines('P');
          // After a step back there may be a page ahead again, even if an empty reply had disabled
          // Next.
          Enable(w, kHeadlinesNext, true);
          return 1;
        case kHeadlinesNext:
          AskHeadlines('N');
          Enable(w, kHeadlinesPrevious, true);
          return 1;
        case kHeadlinesList:
          if (HIWORD(wParam) == LBN_DBLCLK) ListDoubleClick(w);
          // Runs on any notification from the list, not just a double click; the empty test covers
          // the time before a first headline was chosen.
          if (s.details && !s.chosenHeadline.empty()) SetWindowText(s.details, "News Details - " + s.chosenHeadline);
          return 1;
        case kNewsWindowClose:
          HideBoth();
          if (s.services.categoryWindow.Available()) {
            if (const Hwnd c = s.services.categoryWindow()) SetFocus(c);
          }
          return 1;
        case IDCANCEL:
          // Escape on an already hidden window must not move the focus to another one.
          if (IsWindowVisible(w)) {
            FocusVisibleWindowBelow(w);
            HideBoth();
          }
          return 1;
        default: return 0;
      }
    case WM_CLOSE: HideBoth(); return 1;
    case WM_DESTROY:
      // Saved while the window still exists, since its position is read from the handle.
      SaveWindowPosition("HEADLINES", w);
      if (s.headlines == w) s.headlines = 0;
      if (s.services.destroyed.Available()) s.services.destroyed("HEADLINES");
      return 0;
    default: return 0;
  }
}

// Displays what DetailReply left in newsText and sends no requests of its own.
intptr_t NewsDetailDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  (void)lParam;
  NewsHeadlinesState& s = S();
  switch (message) {
    case WM_INITDIALOG:
      s.details = w;
      RestoreWindowPosition("NDETAILS", w);
      return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(w);
      SetFocus(w);
      return 0;
    // Unlike in the headlines dialog this does not toggle: it shows the window and rebuilds the
    // lines, so a second news item replaces the first while the window is open.
    case ipc::AM_SHOW_HIDE: {
      ShowWindow(w, SW_SHOW);
      const ListBox list(GetDlgItem(w, kNewsDetailList));
      list.Reset();
      for (const std::string& line : NewsDetailLines(s.newsText)) list.AddString(line);
      BringWindowToTop(w);
      return 1;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kNewsWindowClose:
          ShowWindow(w, SW_HIDE);
          ListBox(GetDlgItem(w, kNewsDetailList)).Reset();
          // The Close button returns the focus to the headlines, so the next item can be picked;
          // Escape hands it to the visible window below instead.
          if (s.headlines) SetFocus(s.headlines);
          return 1;
        case IDCANCEL:
          if (IsWindowVisible(w)) {
            FocusVisibleWindowBelow(w);
            ShowWindow(w, SW_HIDE);
            ListBox(GetDlgItem(w, kNewsDetailList)).Reset();
          }
          return 1;
        default: return 0;
      }
    case WM_CLOSE:
      ShowWindow(w, SW_HIDE);
      ListBox(GetDlgItem(w, kNewsDetailList)).Reset();
      return 1;
    case WM_DESTROY:
      SaveWindowPosition("NDETAILS", w);
      // Cleared only if it is this window's handle, so a newer details window is not forgotten.
      if (s.details == w) s.details = 0;
      if (s.services.destroyed.Available()) s.services.destroyed("EDIT");
      return 0;
    default: return 0;
  }
}

/*
 * Runs the headlines window and stores its headlines whether or not the window is visible.
 * Broadcasts enter through AddNewsHeadline, which stores the entry, puts its text in the list and
 * then makes room for the next. A double click goes the other way, from the row's text back to the
 * table for a news id and so to a page path. Creating the dialog allocates the table, so it has to
 * come before the first headline. Showing, hiding and closing share one message, which toggles.
 */
#include "workstation/marketinfo/news/news_window.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ipc/private_messages.h"
#include "ipc/request_slots.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kPositionName = "NCATEGORY";
// The 672 bytes are the 12 in front and 15 categories of 44 bytes: 12 + 15 * 44.
constexpr size_t kCategoryReplyBytes = 672, kCategoriesAt = 12, kCategoryBytes = 44, kMaxCategories = 15;

// Made at first use. A reset replaces the whole object, hooks included, so references taken from
// NewsWindow before it are dead.
std::unique_ptr<NewsWindowState>& StatePointer() {
  static auto state = std::make_unique<NewsWindowState>();
  return state;
}

int Box(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  const NewsHooks& h = NewsWindow().hooks;
  if (h.showBox) return h.showBox(owner, text, caption, type);
  return MessageBox(owner, text, caption, type);
}

void Toggle(Hwnd w) {
  if (IsWindowVisible(w)) {
    ShowWindow(w, SW_HIDE);
    CheckToolbarButton(kNewsToolbarButton, false);
  } else {
    ShowWindow(w, SW_SHOW);
    BringWindowToTop(w);
    CheckToolbarButton(kNewsToolbarButton, true);
  }
  EnableToolbarButton(kNewsToolbarButton, true);
}

// The row's text is the only key to its news id, so two headlines with equal text open the same
// page.
void OpenRow(Hwnd w) {
  const ListBox list(GetDlgItem(w, kNewsHeadlineList));
  const int row = list.CurSel();
  if (row < 0) return;
  const NewsHooks& h = NewsWindow().hooks;
  if (h.openReportPage.Available())
    h.openReportPage(NewsPagePath(list.Text(row), HostLink().memberId, HostLink().traderId));
}

void CategoryReply(WParam wParam, LParam lParam) {
  NewsWindowState& s = NewsWindow();
  const Hwnd main = HostLink().mainWindow;
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  if (bytes) ForwardReplyToMessageScreen(int32_t(kNewsCategoryMessage), bytes, int(kCategoryReplyBytes));
  if (wParam == ipc::AM_REQUEST_FAILED || !bytes) {
    for (int i = 0; i < 3; ++i) MessageBeep(MB_OK);
    Box(main, "Query For News Failed", "!Host Error!", MB_OK | MB_ICONSTOP);
  } else {
    const size_t length = std::min({HostLink().CurrentReplyLength, ipc::kMaxReplyLength, kCategoryReplyBytes});
    // A reply too short to hold its status counts as -1 and takes the error branch.
    const int16_t status = length >= 6 ? int16_t(protocol::LoadLe16(bytes + 4)) : int16_t(-1);
    if (status == 0) {
      const int16_t said = length >= 8 ? int16_t(protocol::LoadLe16(bytes + 6)) : int16_t(0);
      // Whole categories within the bytes received: a reply of 100 bytes has room for (100 - 12) /
      // 44 = 2, whatever count it states.
      const size_t fit = length > kCategoriesAt ? (length - kCategoriesAt) / kCategoryBytes : 0;
      // A negative count becomes 0 before the cast to size_t, which would turn it into a huge one.
      const size_t count = said <= 0 ? 0 : std::min({size_t(said), kMaxCategories, fit, s.categories.size()});
      const ListBox list(GetDlgItem(s.window, kNewsHeadlineList));
      for (size_t i = 0; i < count; ++i) {
        const uint8_t* c = bytes + kCategoriesAt + i * kCategoryBytes;
        NewsCategoryEntry& e = s.categories[i];
        // Clearing the entry also terminates the name, as at most 42 bytes go into its 100.
        e = NewsCategoryEntry{};
        e.id = protocol::LoadLe16(c);
        const std::string_view name = protocol::FixedText(reinterpret_cast<const char*>(c + 2), kCategoryBytes - 2);
        std::memcpy(e.name, name.data(), name.size());
        if (s.window) list.AddString(name);
      }
    } else {
      MessageBeep(MB_OK);
      Box(main, "Error in News Reply", "!Reply Error!", MB_OK | MB_ICONSTOP);
      EnableToolbarButton(kNewsToolbarButton, true);
    }
  }
  // Set on every path, failed replies too, so that an error does not hold up a waiter.
  HostLink().workspaceLoadAck.Set();
}

void InitDialog(Hwnd w) {
  NewsWindowState& s = NewsWindow();
  s.window = w;
  s.tableUsable = s.headlines.Allocate();
  if (!s.tableUsable) Box(w, "Memory Allocation Failure for News Category", "Error", MB_OK | MB_ICONSTOP);
  ListBox(GetDlgItem(w, kNewsHeadlineList)).AddString(kAllNewsRow);
  RestoreWindowPosition(kPositionName, w);
}

}  // namespace

const DialogTemplate LIST1{
    "LIST1",
    "News Headlines",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 260, 170},
    DialogFont{"MS Sans Serif", 8},
    std::vector<DialogItem>{
        dlg::ListBox(kNewsHeadlineList, {4, 4, 252, 140}, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::PushButton("&Close", kNewsCloseButton, {105, 150, 50, 14}),
    }};

NewsWindowState& NewsWindow() { return *StatePointer(); }
void ResetNewsWindow() { StatePointer() = std::make_unique<NewsWindowState>(); }

Hwnd CreateNewsWindow(Hwnd mainWindow) { return CreateDialog(LIST1, mainWindow, NewsDlgProc); }

void AddNewsHeadline(const uint8_t* record, int layout) {
  NewsWindowState& s = NewsWindow();
  // False until the dialog has allocated the table, and again after a failed growth; headlines are
  // then dropped.
  if (!s.tableUsable) return;
  const HeadlineEntry* entry = s.headlines.Add(record, layout);
  if (!entry) return;
  // Row 1 lies right below the all-news row, so older headlines and any categories move down.
  // Without a window the table still takes the headline.
  if (s.window)
    ListBox(GetDlgItem(s.window, kNewsHeadlineList))
        .InsertString(1, std::string_view(entry->text, strnlen(entry->text, kHeadlineTextLength)));
  if (!s.headlines.GrowWhenFull()) {
    // Entries stored so far stay in the table, so their pages can still be found.
    s.tableUsable = false;
    Box(s.window, "Memory Expansion Failure for News Category", "Error", MB_OK | MB_ICONSTOP);
  }
}

std::string NewsPagePath(std::string_view rowText, int32_t memberId, int32_t traderId) {
  if (const auto id = NewsWindow().headlines.FindNewsId(rowText))
    return "/kdpreports/exchangeAnn_news.aspx?id=" + std::to_string(*id);
  return "/kdpreports/exchangeAnn.aspx?&memid=" + std::to_string(memberId) + "&trdid=" + std::to_string(traderId);
}

intptr_t NewsDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  NewsWindowState& s = NewsWindow();
  switch (message) {
    case WM_INITDIALOG: InitDialog(w); return 1;
    case ipc::AM_SHOW_WINDOW: Toggle(w); return 1;
    case kNewsCategoryMessage: CategoryReply(wParam, lParam); return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kNewsHeadlineList:
          if (HIWORD(wParam) == LBN_DBLCLK) OpenRow(w);
          return 1;
        case kNewsCloseButton: SendMessage(w, ipc::AM_SHOW_WINDOW, 0, 0); return 1;
        case IDCANCEL:
          // The show message toggles, so without this check a cancel sent to a hidden window would
          // make it visible.
          if (IsWindowVisible(w)) {
            FocusVisibleWindowBelow(w);
            SendMessage(w, ipc::AM_SHOW_WINDOW, 0, 0);
          }
          return 1;
        default: return 0;
      }
    case WM_CLOSE: SendMessage(w, ipc::AM_SHOW_WINDOW, 0, 0); return 1;
    case WM_DESTROY:
      // The handle still names the window during WM_DESTROY, so its position can be read here.
      SaveWindowPosition(kPositionName, w);
      // From here on AddNewsHeadline fills the table alone.
      s.window = 0;
      return 0;
    default: return 0;
  }
}

/*
 * Runs the index details dialog: a one-item header list above an owner-drawn list with one item
 * per index table row. Broadcast records go through IndexWindowRecord into the table, and then
 * only the changed rows and the views that depend on them are refreshed through hooks.
 * RefillIndexList rebuilds the whole list when the window is shown or paged. The indexListReady
 * flag connects the two paths, since it holds back row repaints for non-flagship messages until
 * the list is filled. Closing only hides the window, and trend downloads arriving here are handed
 * to the trend feed.
 */
#include "workstation/marketinfo/indices/index_window.h"

#include <array>
#include <memory>
#include <string>

#include "ipc/private_messages.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/marketinfo/index_trend_feed.h"
#include "workstation/marketinfo/indices/index_table_apply.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/name_tables.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kPositionName = "Index";
constexpr int kIndexRowHeight = 20;
constexpr std::array<int32_t, 5> kEveryDependant = {1, 2, 11, 12, 15};
// The order must match the values in RowCells, since both are drawn by column number; %CHANGE is
// column 5.
constexpr std::array<const char*, 6> kHeaders = {"HIGH", "LOW", "OPEN", "CLOSE", "CURRENT", "%CHANGE"};

std::unique_ptr<IndexWindowState>& StatePointer() {
  static auto state = std::make_unique<IndexWindowState>();
  return state;
}

void Enable(Hwnd w, int id, bool on) { EnableWindow(GetDlgItem(w, id), on); }

// Column positions follow the average character width: a width of 8 gives a name column ending at
// 160 and value columns 112 wide, the last one ending at 160 + 6 * 112 = 832. If the metrics
// cannot be read, the earlier values stay.
void MeasureColumns(Hwnd w) {
  IndexWindowState& s = IndexWindow();
  const Hdc dc = GetDC(w);
  if (!dc) return;
  TextMetric tm{};
  if (GetTextMetrics(dc, &tm)) {
    const int cw = tm.tmAveCharWidth;
    s.nameRight = 10 * cw + 80;
    s.columnWidth = 14 * cw;
  }
  ReleaseDC(w, dc);
}

Rect Column(const Rect& item, int column) {
  const IndexWindowState& s = IndexWindow();
  Rect rc = item;
  rc.left = s.nameRight + column * s.columnWidth;
  rc.right = rc.left + s.columnWidth;
  return rc;
}

void DrawIndexHeader(const DrawItemStruct& item) {
  const IndexWindowState& s = IndexWindow();
  Rect name{6, 2, s.nameRight, item.rcItem.bottom + 1};
  DrawText(item.hDC, "INDEX", &name, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  for (size_t c = 0; c < kHeaders.size(); ++c) {
    Rect rc = Column(item.rcItem, int(c));
    DrawText(item.hDC, kHeaders[c], &rc, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  // Inverting comes after the text so that letters and background are flipped together.
  Rect all = item.rcItem;
  InvertRect(item.hDC, &all);
}

// The name, the five values and the change a row draws.
std::array<std::string, 7> RowCells(const IndexRow& r, IndexChange* change) {
  std::array<std::string, 7> cells;
  cells[0].assign(r.displayName, strnlen(r.displayName, sizeof r.displayName));
  const int32_t values[5] = {r.high, r.low, r.open, r.close, r.current};
  for (int c = 0; c < 5; ++c) cells[size_t(c + 1)] = IndexValueText(values[c]);
  *change = IndexChangeText(r.current, r.close);
  cells[6] = change->text;
  return cells;
}

void DrawIndexRow(const DrawItemStruct& item) {
  const auto row = static_cast<size_t>(item.itemData);
  const auto& rows = NameTables().indexTable.rows;
  // The item data is a table row number, checked here because the table is read at draw time.
  if (row >= rows.size()) return;
  IndexChange change;
  const std::array<std::string, 7> cells = RowCells(rows[row], &change);
  Rect rc = item.rcItem;
  // The inset sets the top and bottom of each cell and the left edge of the name; the remaining
  // edges come from the measured columns.
  rc.left += 2, rc.top += 2, rc.right -= 2, rc.bottom -= 2;
  Rect name = rc;
  name.right = IndexWindow().nameRight;
  // The display name has its '&' doubled for this prefix-taking draw.
  DrawText(item.hDC, cells[0], &name, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  for (int c = 0; c < 5; ++c) {
    Rect cell = Column(rc, c);
    DrawText(item.hDC, cells[size_t(c + 1)], &cell, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  // Set only after the name and the five values are drawn, so just the change takes the trend
  // colour. An unchanged row keeps the current colour.
  if (change.sign < 0) SetTextColor(item.hDC, TouchlineColourOf(kDowntrend));
  if (change.sign > 0) SetTextColor(item.hDC, TouchlineColourOf(kUptrend));
  Rect cell = Column(rc, 5);
  DrawText(item.hDC, cells[6], &cell, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // Puts black back so that the colour does not carry over to later drawing on the same device
  // context.
  SetTextColor(item.hDC, RGB(0, 0, 0));
}

// Searches by item data because a list position need not equal a table row. It stops at the first
// match, as a refill lists each row once.
void RepaintListRow(int32_t row) {
  const IndexWindowState& s = IndexWindow();
  if (!s.indexList) return;
  const ListBox list(s.indexList);
  for (int i = 0, n = list.Count(); i < n; ++i) {
    if (static_cast<int32_t>(list.ItemData(i)) != row) continue;
    Rect rc{};
    // The rectangle is used only when the list could supply it; erasing is left out, so the row is
    // drawn over its old content.
    if (SendMessage(s.indexList, LB_GETITEMRECT, WParam(i), reinterpret_cast<LParam>(&rc)) != LB_ERR)
      InvalidateRect(s.indexList, &rc, false);
    return;
  }
}

void Hide(Hwnd w) {
  IndexWindowState& s = IndexWindow();
  // From here on, all-indices messages still update the table but no longer repaint list rows.
  s.indexListReady = false;
  ShowWindow(w, SW_HIDE);
  CheckToolbarButton(kIndexToolbarButton, false);
  EnableToolbarButton(kIndexToolbarButton, true);
}

// The buttons are off while the list is rebuilt. RefillIndexList turns Close and Show Trend on
// again and Next follows here, while Previous stays off until Next has been used.
void Show(Hwnd w) {
  IndexWindowState& s = IndexWindow();
  Enable(w, kIndexPreviousButton, false);
  Enable(w, kIndexShowTrendButton, false);
  s.indexListReady = false;
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
  CheckToolbarButton(kIndexToolbarButton, true);
  Enable(w, kIndexNextButton, false);
  Enable(w, kIndexCloseButton, false);
  RefillIndexList();
  Enable(w, kIndexNextButton, true);
}

// Swaps which of the two paging buttons is usable. With an empty table the buttons still swap, but
// the list is not refilled.
void Page(Hwnd w, int enable, int disable) {
  Enable(w, enable, true);
  Enable(w, disable, false);
  if (NameTables().indexTable.count > 0) RefillIndexList();
}

void InitDialog(Hwnd w) {
  IndexWindowState& s = IndexWindow();
  s.window = w;
  s.headerList = GetDlgItem(w, kIndexHeaderList);
  s.indexList = GetDlgItem(w, kIndexValueList);
  // The single item makes the owner-drawn list ask for one drawing, which becomes the column
  // headings; its data is not used.
  ListBox(s.headerList).AddData(0);
  RestoreWindowPosition(kPositionName, w);
}

}  // namespace

const DialogTemplate INDEX{
    "INDEX",
    "INDEX    DETAILS",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 402, 186},
    DialogFont{"System", 10},
    std::vector<DialogItem>{
        dlg::ListBox(kIndexHeaderList, {3, 2, 396, 16}, LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT),
        dlg::ListBox(kIndexValueList, {3, 18, 396, 146},
                     LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP),
        dlg::PushButton("&Previous", kIndexPreviousButton, {40, 168, 60, 14}),
        dlg::PushButton("&Next", kIndexNextButton, {120, 168, 60, 14}),
        dlg::PushButton("&Close", kIndexCloseButton, {200, 168, 60, 14}),
        dlg::PushButton("&Show Trend", kIndexShowTrendButton, {280, 168, 60, 14}),
    }};

IndexWindowState& IndexWindow() { return *StatePointer(); }
// Destroys the old state, so a reference obtained from IndexWindow() before this call must not be
// used after it.
void ResetIndexWindow() { StatePointer() = std::make_unique<IndexWindowState>(); }

Hwnd CreateIndexWindow(Hwnd mainWindow) {
  const Hwnd w = CreateDialog(INDEX, mainWindow, IndexDlgProc);
  if (w) MeasureColumns(w);
  return w;
}

// Without a status hook the status counts as 0, which is below closing, so the previous close is
// updated along with the close. The refreshes run once per returned row; a record that changes
// nothing triggers none.
void IndexWindowRecord(uint32_t message, const uint8_t* record) {
  if (!record) return;
  IndexWindowState& s = IndexWindow();
  const std::vector<int32_t> rows =
      ApplyIndexBroadcast(message, std::span<const uint8_t>(record, 2048),
                          s.hooks.marketStatus.Available() ? s.hooks.marketStatus() : 0);
  const bool flagship = IsFlagshipIndexMessage(message);
  for (const int32_t row : rows) {
    if (s.hooks.refreshDependants.Available()) s.hooks.refreshDependants(IndexDependantCodes(message));
    if (s.hooks.repaintStrips.Available()) s.hooks.repaintStrips();
    // Flagship rows are repainted even while the list is not marked ready.
    if (flagship || s.indexListReady) RepaintListRow(row);
    if (s.hooks.repaintWatchRow.Available())
      s.hooks.repaintWatchRow(NameTables().indexTable.rows[size_t(row)].indexCode, !flagship);
  }
}

// Needs the dialog to exist, since the list and the buttons belong to it. It can run again at any
// time: the list is emptied first and then built from the current row count.
void RefillIndexList() {
  IndexWindowState& s = IndexWindow();
  if (!s.window) return;
  const ListBox list(s.indexList);
  list.Reset();
  IndexTable& table = NameTables().indexTable;
  for (int32_t row = 0; row < table.count; ++row) {
    IndexRow& r = table.rows[size_t(row)];
    // Retried on each refill, so rows whose names were fallbacks get their display names once the
    // index master knows them.
    ResolveIndexRow(row, r.shortName);
    list.AddData(uintptr_t(row));
    if (s.hooks.repaintWatchRow.Available()) s.hooks.repaintWatchRow(r.indexCode, false);
  }
  // Set only when all rows are in the list, so row repaints find complete item data.
  s.indexListReady = true;
  EnableToolbarButton(kIndexToolbarButton, true);
  // A refill may affect any index, so all five dependent codes go out at once instead of one
  // message pair's codes.
  if (s.hooks.refreshDependants.Available()) s.hooks.refreshDependants(kEveryDependant);
  Enable(s.window, kIndexCloseButton, true);
  Enable(s.window, kIndexShowTrendButton, true);
  SetFocus(s.window);
  // Signalled only after the list is filled and the buttons are usable.
  HostLink().workspaceLoadAck.Set();
  if (IndexTrendFeed().refreshIndexList.Available()) IndexTrendFeed().refreshIndexList();
  if (s.hooks.repaintStrips.Available()) s.hooks.repaintStrips();
}

// Builds the texts with the same RowCells as the drawing, so they match what is painted, including
// the padding blanks of the value cells.
std::vector<std::string> IndexListShownTexts() {
  std::vector<std::string> texts;
  const IndexWindowState& s = IndexWindow();
  if (!s.indexList) return texts;
  const ListBox list(s.indexList);
  const auto& rows = NameTables().indexTable.rows;
  for (int i = 0, n = list.Count(); i < n; ++i) {
    const auto row = static_cast<size_t>(list.ItemData(i));
    if (row >= rows.size()) continue;
    IndexChange change;
    std::string text;
    for (const std::string& cell : RowCells(rows[row], &change)) text += (text.empty() ? "" : "|") + cell;
    texts.push_back(text);
  }
  return texts;
}

intptr_t IndexDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  IndexWindowState& s = IndexWindow();
  switch (message) {
    case WM_INITDIALOG: InitDialog(w); return 1;
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kIndexRowHeight;
      return 1;
    case WM_DRAWITEM:
      // An item number of 0xFFFFFFFF is what Windows sends for an empty list box. Taking only
      // whole-item draws means that selection and focus changes leave the row's look as it is.
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam);
          item && item->itemID != 0xFFFFFFFFu && (item->itemAction & ODA_DRAWENTIRE)) {
        if (item->CtlID == kIndexHeaderList) DrawIndexHeader(*item);
        if (item->CtlID == kIndexValueList) DrawIndexRow(*item);
      }
      return 1;
    case WM_MOUSEACTIVATE: SetFocus(w); return 1;
    case ipc::AM_SHOW_WINDOW: Show(w); return 1;
    case kIndexDownloadMessage:
    case kIndexDownloadReplyMessage: AppendIndexDownloadRecord(reinterpret_cast<const uint8_t*>(lParam)); return 1;
    case kIndexQueryReplyMessage:
      // The workstation asks no index query: an answer is only shown.
      if (lParam) ForwardReplyToMessageScreen(int(message), reinterpret_cast<const uint8_t*>(lParam), kIndexQueryReplySize);
      return 1;
    case kIndexEndMessage:
      // On a count mismatch the button and the strips are left alone, because HandleIndexEnd has
      // already told the user and emptied the list of points.
      if (HandleIndexEnd(w, reinterpret_cast<const uint8_t*>(lParam))) {
        Enable(w, kIndexShowTrendButton, true);
        if (s.hooks.repaintStrips.Available()) s.hooks.repaintStrips();  // the ticker is repainted by the feed
      }
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kIndexPreviousButton: Page(w, kIndexNextButton, kIndexPreviousButton); return 1;
        case kIndexNextButton: Page(w, kIndexPreviousButton, kIndexNextButton); return 1;
        case kIndexCloseButton: Hide(w); return 1;
        case kIndexShowTrendButton: IndexWindowOpenTrend(); return 1;
        case IDCANCEL:
          // Cancelling a hidden window must not move the focus. When it is visible, the focus goes
          // to the window below before this one disappears.
          if (IsWindowVisible(w)) {
            FocusVisibleWindowBelow(w);
            Hide(w);
          }
          return 1;
        default: return 0;
      }
    // Hides instead of destroying, so the handles and the list contents survive until the next
    // show.
    case WM_CLOSE: Hide(w); return 1;
    case WM_DESTROY:
      // A zero handle makes later RefillIndexList calls return at once. The position is saved
      // through w, which is still valid while this message is handled.
      s.window = 0;
      SaveWindowPosition(kPositionName, w);
      return 0;
    default: return 0;
  }
}

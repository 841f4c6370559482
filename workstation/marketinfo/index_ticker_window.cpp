/*
 * Runs a small child dialog whose list has a single owner-drawn item showing the first index row.
 * The item stores no text: each full draw builds the line afresh from the index table and the
 * trend feed, so new figures appear once RefreshIndexTickerList forces a repaint. The dialog
 * procedure fills in the window handles on creation and clears them on destruction, and the
 * functions that use the list handle test it first.
 */
#include "workstation/marketinfo/index_ticker_window.h"

#include <cstring>
#include <memory>

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/marketinfo/index_trend_feed.h"
#include "workstation/shell/name_tables.h"

using namespace platform;

namespace {

constexpr int kItemHeight = 20;
constexpr int kChangeRight = 325;

std::unique_ptr<IndexTickerState>& StatePointer() {
  static auto state = std::make_unique<IndexTickerState>();
  return state;
}

int32_t FlagshipValue() {
  int32_t value = 0;
  // Copied byte by byte because the value sits inside a raw byte block, where a direct 32-bit read
  // could break alignment or aliasing rules.
  std::memcpy(&value, IndexTrendFeed().block.bytes + 8, sizeof value);
  return value;
}

void DoubleClick() {
  IndexTickerState& s = IndexTicker();
  if (!s.MarketLinkStarted) return;
  // The hook is optional, but it must run first so that the index window exists when the trend is
  // opened in it.
  if (s.createIndexWindow.Available()) s.createIndexWindow();
  IndexWindowOpenTrend();
}

}  // namespace

const DialogTemplate IndexWin{
    "IndexWin", "", WS_CHILD | WS_VISIBLE | DS_SETFONT, DlgRect{0, 0, 133, 15}, DialogFont{"System", 10},
    {dlg::ListBox(kIndexTickerList, {0, 0, 133, 14},
                  LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_DISABLED)}};

IndexTickerState& IndexTicker() { return *StatePointer(); }
// Destroys the old state object, so a reference kept from IndexTicker() is dangling afterwards and
// must be fetched again.
void ResetIndexTicker() { StatePointer() = std::make_unique<IndexTickerState>(); }

IndexStripLine IndexTickerLine() {
  const IndexRow& flagship = NameTables().indexTable.rows[0];
  const IndexTrendFeedState& feed = IndexTrendFeed();
  // Until the trend has started the reference is not compared, and the line carries only the name
  // and value.
  return MakeIndexStripLine(flagship.displayName, sizeof flagship.displayName, FlagshipValue(),
                            feed.indexTrendReference, feed.trendStarted);
}

void DrawIndexTickerItem(const DrawItemStruct& item, int margin) {
  DrawIndexStripLine(item, margin, IndexTickerLine(), RGB(255, 255, 0), kChangeRight);
}

std::string IndexTickerText() { return IndexStripLineText(IndexTickerLine()); }

void EnableIndexTicker(bool enable) {
  IndexTickerState& s = IndexTicker();
  s.MarketLinkStarted = enable;
  if (s.list) EnableWindow(s.list, enable);
}

void RefreshIndexTickerList() {
  const IndexTickerState& s = IndexTicker();
  if (!s.list) return;
  const ListBox box(s.list);
  box.Reset();
  // The 0 is a mere placeholder; the item has to exist so that the list sends a draw request.
  box.AddData(0);
  InvalidateRect(s.list, nullptr, true);
}

Hwnd CreateIndexTickerWindow(Hwnd mainWindow) {
  const Hwnd dialog = CreateDialog(IndexWin, mainWindow, IndexTickerDlgProc);
  // Placed after creation because the strip's own size, which PlaceIndexStrip keeps, is known only
  // then.
  PlaceIndexStrip(mainWindow, dialog, 0);
  return dialog;
}

intptr_t IndexTickerDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  IndexTickerState& s = IndexTicker();
  switch (message) {
    case WM_INITDIALOG: {
      s.window = dialog;
      s.list = GetDlgItem(dialog, kIndexTickerList);
      const ListBox box(s.list);
      box.AddData(0);
      box.SetCurSel(0);
      return 1;
    }
    case WM_MEASUREITEM:
      // A fixed-height owner-drawn list asks for its height while it is being created, before
      // WM_INITDIALOG, so nothing here may rely on the stored handles.
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kItemHeight;
      return 1;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam))
        return DrawIndexStripItem(*item, kIndexTickerList, DrawIndexTickerItem) ? 1 : 0;
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kIndexTickerList && HIWORD(wParam) == LBN_DBLCLK) {
        DoubleClick();
        return 1;
      }
      return 0;
    case WM_DESTROY:
      // The comparison keeps the destruction of one dialog from clearing the handles of another
      // that has since taken its place.
      if (s.window == dialog) s.window = 0, s.list = 0;
      return 0;
    default:
      return 0;
  }
}

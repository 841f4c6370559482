/*
 * Shows the non-flagship indices in a small owner-drawn list box that stays hidden until the
 * refresh message arrives. Each list item stores only a table row number, and the text is built
 * from the index table whenever the item is drawn. New values therefore need only a repaint, while
 * a changed row count needs the list refilled by ShowAllIndexWindow. The dialog procedure records
 * the window handle on creation and clears it on destruction, and the other functions do nothing
 * while it is 0.
 */
#include "workstation/marketinfo/indices/all_index_strip.h"

#include <cstring>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/marketinfo/index_ticker_window.h"
#include "workstation/marketinfo/indices/index_window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/name_tables.h"

using namespace platform;

namespace {

constexpr int kStripRowHeight = 20;
constexpr int kChangeRight = 261;
constexpr uint32_t kAllIndexQueryReplyMessage = 3027;  // the index query's answer (1112)

Hwnd& Strip() {
  static Hwnd strip = 0;
  return strip;
}

}  // namespace

const DialogTemplate ALLINDEXWIN{
    "ALLINDEXWIN", "", WS_CHILD | DS_SETFONT, DlgRect{0, 0, 133, 10}, DialogFont{"System", 10},
    {dlg::ListBox(kAllIndexList, {0, 0, 181, 14}, LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT)}};

IndexStripLine AllIndexStripLine(int32_t row) {
  // A row outside the table yields an empty line, so stale or odd item data cannot index past the
  // rows.
  if (row < 0 || row >= kIndexWindowRowCount) return {};
  const IndexRow& r = NameTables().indexTable.rows[size_t(row)];
  return MakeIndexStripLine(r.displayName, sizeof r.displayName, r.current, r.close, true);
}

void DrawAllIndexItem(const DrawItemStruct& item, int margin) {
  DrawIndexStripLine(item, margin, AllIndexStripLine(static_cast<int32_t>(item.itemData)), RGB(0, 255, 0), kChangeRight);
}

Hwnd CreateAllIndexWindow(Hwnd mainWindow) {
  const Hwnd w = CreateDialog(ALLINDEXWIN, mainWindow, AllIndexDlgProc);
  if (!w) return 0;
  // Stays all zero when there is no ticker, which makes the height passed on 0.
  Rect ticker{};
  if (IndexTicker().window) GetWindowRect(IndexTicker().window, &ticker);
  PlaceIndexStrip(mainWindow, w, ticker.bottom - ticker.top);
  ShowWindow(w, SW_HIDE);
  return w;
}

void ShowAllIndexWindow() {
  const Hwnd w = Strip();
  if (!w) return;
  // Lets IndexWindowRecord repaint list rows for the all-indices messages too, not just for the
  // flagship ones.
  IndexWindow().indexListReady = true;
  HostLink().marks.allIndices = true;
  ShowWindow(w, SW_SHOW);
  const ListBox list(GetDlgItem(w, kAllIndexList));
  list.Reset();
  // Row 0 is left out because the ticker shows it. A count of 4 lists rows 1, 2 and 3; a count of
  // 0 or 1 leaves the list empty.
  for (int32_t row = 1; row < NameTables().indexTable.count; ++row) list.AddData(uintptr_t(row));
  list.SetCurSel(0);
  InvalidateRect(list.Handle(), nullptr, true);
}

void RepaintAllIndexStrip() {
  if (Strip()) InvalidateRect(GetDlgItem(Strip(), kAllIndexList), nullptr, true);
}

std::vector<std::string> AllIndexStripTexts() {
  std::vector<std::string> texts;
  if (!Strip()) return texts;
  const ListBox list(GetDlgItem(Strip(), kAllIndexList));
  // Goes through the items listed, not the table, so rows added to the table since the last refill
  // are missing here.
  for (int i = 0, n = list.Count(); i < n; ++i)
    texts.push_back(IndexStripLineText(AllIndexStripLine(static_cast<int32_t>(list.ItemData(i)))));
  return texts;
}

intptr_t AllIndexDlgProc(Hwnd w, uint32_t message, WParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      Strip() = w;
      const ListBox list(GetDlgItem(w, kAllIndexList));
      // One item for row 1 gives the list something to draw before the first refill, which resets
      // the list and replaces it.
      list.AddData(1);
      list.SetCurSel(0);
      return 1;
    }
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kStripRowHeight;
      return 1;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam))
        return DrawIndexStripItem(*item, kAllIndexList, DrawAllIndexItem) ? 1 : 0;
      return 0;
    case ipc::kAllIndexRefresh: ShowAllIndexWindow(); return 1;
    case kAllIndexQueryReplyMessage:
      // The workstation asks no index query: an answer is only shown.
      if (lParam) ForwardReplyToMessageScreen(int(message), reinterpret_cast<const uint8_t*>(lParam), kIndexQueryReplySize);
      return 1;
    case WM_DESTROY:
      // Cleared only by the window that is recorded, so the late destruction of an older strip
      // does not drop a newer one's handle.
      if (Strip() == w) Strip() = 0;
      return 0;
    default: return 0;
  }
}

// The advanced details windows' panes moved on the screen: their controls
// shown or hidden (cascading), the group of buttons on top narrowed with
// them, the arrow strip moved to the right edge of the last visible group
// and the window narrowed to end just past it.
#include <cstddef>

#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/market/buyback/buy_back_window.h"
#include "workstation/market/details/details_panes.h"
#include "workstation/market/details/details_window.h"

using namespace platform;

namespace {

// A child's rectangle in its dialog's client co-ordinates.
Rect ChildRect(Hwnd dialog, int id) {
  Rect r{};
  if (!GetWindowRect(GetDlgItem(dialog, id), &r)) return r;
  Point corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  MapWindowPoints(0, dialog, corners, 2);
  return Rect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

bool Shown(Hwnd dialog, int id) { return (GetWindowStyle(GetDlgItem(dialog, id)) & WS_VISIBLE) != 0; }

void Show(Hwnd dialog, int id, bool show) { ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE); }

void ShowPaneControls(Hwnd dialog, const DetailsPane& pane, bool show, bool buyBackAllowed) {
  Show(dialog, pane.group, show);
  for (const DetailsPaneField& f : pane.fields) {
    Show(dialog, f.id, show);
    Show(dialog, DetailsLabelId(f.id), show);
  }
  for (const int id : pane.buttons) Show(dialog, id, show);
  if (pane.number == 3) Show(dialog, kDetailsButtonsGroup, show);
  if (pane.number == 2) Show(dialog, kDetailsBuyBackButton, show && buyBackAllowed);
}

void Place(Hwnd dialog, int id, int x, int y, int width, int height) {
  MoveWindow(GetDlgItem(dialog, id), x, y, width, height, true);
}

}  // namespace

void ShowDetailsPane(Hwnd dialog, int pane, bool show) {
  if (pane < 1 || pane > kMaxHiddenPanes || !dialog) return;
  const bool buyBack = DetailsBuyBackAllowed(DetailsWindows().shownScrip);
  // Showing a pane shows the ones left of it; hiding one hides those right of it.
  if (show) {
    for (int n = pane; n <= kMaxHiddenPanes; ++n) ShowPaneControls(dialog, DetailsPaneNumber(n), true, buyBack);
  } else {
    for (int n = 1; n <= pane; ++n) ShowPaneControls(dialog, DetailsPaneNumber(n), false, buyBack);
  }
  // The buttons' group reaches past the day-range pane, or past the last-trade pane alone.
  const Rect buttons = ChildRect(dialog, kDetailsButtonsGroup);
  const Rect lastTrade = ChildRect(dialog, kLastTradeGroup);
  const Rect dayRange = ChildRect(dialog, kDayRangeGroup);
  const int right = Shown(dialog, kDayRangeGroup) ? dayRange.right : lastTrade.right;
  Place(dialog, kDetailsButtonsGroup, buttons.left, buttons.top, right - buttons.left, buttons.bottom - buttons.top);
}

void PlaceDetailsPaneStrip(Hwnd dialog, const DetailsPaneStep& step) {
  if (!dialog) return;
  const Rect last = ChildRect(dialog, step.lastVisibleGroup);
  const Rect column = ChildRect(dialog, kLastTradeGroup);
  const Rect fold = ChildRect(dialog, kFoldButton);
  const int strip = fold.right - fold.left;
  const int height = column.bottom - column.top;
  const int x = last.right + 3;
  const int top = column.top + 2;
  if (step.halfHeight) {
    const int half = height / 2 - 2;
    Place(dialog, kFoldButton, x, top, strip, half);
    Place(dialog, kUnfoldButton, x, top + half + 2, strip, half);
  } else {
    Place(dialog, kFoldButton, x, top, strip, height - 5);
    Place(dialog, kUnfoldButton, x, top, strip, height - 5);
  }
  Show(dialog, kFoldButton, step.foldShown);
  Show(dialog, kUnfoldButton, step.unfoldShown);
  // The window keeps its left, top and height and ends just past the strip.
  Rect window{};
  Rect client{};
  if (!GetWindowRect(dialog, &window) || !GetClientRect(dialog, &client)) return;
  const int frame = (window.right - window.left) - (client.right - client.left);
  MoveWindow(dialog, window.left, window.top, x + strip + 4 + frame, window.bottom - window.top, true);
}

void FoldDetailsPanesTo(Hwnd dialog, int count) {
  const DetailsPaneStep layout = DetailsPaneLayout(count);
  PlaceDetailsPaneStrip(dialog, layout);
  if (layout.count < kMaxHiddenPanes) ShowDetailsPane(dialog, layout.count + 1, true);
  if (layout.count > 0) ShowDetailsPane(dialog, layout.count, false);
}

void ResizeDetailsPanes(int direction) {
  DetailsWindowsState& s = DetailsWindows();
  if (s.current == DetailsWindowKind::kClassic) return;
  int& count = s.hiddenPanes[static_cast<size_t>(s.current)];
  const auto step = ResizeDetailsPanesStep(count, direction);
  if (!step) return;
  const Hwnd dialog = CurrentDetailsWindow();
  PlaceDetailsPaneStrip(dialog, *step);
  ShowDetailsPane(dialog, step->pane, step->show);
  count = step->count;
}

#include "workstation/market/details/details_panes.h"

DetailsPaneStep DetailsPaneLayout(int count) {
  static constexpr int kLastGroup[] = {kIndicativeGroup, kDayRangeGroup, kLastTradeGroup, kBestFiveGroup};
  DetailsPaneStep step;
  step.count = count < 0 ? 0 : (count > kMaxHiddenPanes ? kMaxHiddenPanes : count);
  step.lastVisibleGroup = kLastGroup[step.count];
  step.foldShown = step.count < kMaxHiddenPanes;
  step.unfoldShown = step.count > 0;
  step.halfHeight = step.foldShown && step.unfoldShown;
  // Showing the leftmost hidden pane's neighbour, or hiding the rightmost shown one, cascades to the rest.
  step.pane = step.count == 0 ? 1 : step.count;
  step.show = step.count == 0;
  return step;
}

std::optional<DetailsPaneStep> ResizeDetailsPanesStep(int count, int direction) {
  if ((direction == 1 && count >= kMaxHiddenPanes) || (direction == 0 && count <= 0)) return std::nullopt;
  DetailsPaneStep step = DetailsPaneLayout(direction == 1 ? count + 1 : count - 1);
  step.show = direction == 0;
  step.pane = direction == 1 ? step.count : step.count + 1;
  return step;
}

bool DetailsPaneShown(int pane, int count) { return pane > count; }

/*
 * Works out, without touching a control, which details panes show and how the arrow strip looks
 * for a hidden-pane count. The pane table serves both the dialog template and the showing and
 * hiding of controls. A fold or unfold takes the layout of the new count, then overrides which
 * pane changes and how.
 */
#include "workstation/market/details/details_panes.h"

namespace {

constexpr DetailsPaneField kLastTrade[] = {{"LTP ", 339}, {"LTQ", 340}, {"CHG", 2606},
                                           {"WAP", 1509},  {"VOL", 346}, {"VAL", 349}};
constexpr DetailsPaneField kDayRange[] = {{"OP", 342}, {"HI", 344}, {"LO", 345}, {"CL", 343},
                                          {"LC", 1541}, {"UC", 1542}, {"Trd", 348}};
constexpr DetailsPaneField kIndicative[] = {{"TentP", 9351}, {"TentQ", 9352}, {"Yield", 9124},
                                            {"OI  ", 9033},  {"52WH", 9606},  {"52WL", 9607}};
constexpr int kLastTradeButtons[] = {347, 8025};
constexpr int kDayRangeButtons[] = {2612};

constexpr DetailsPane kPanes[] = {
    {3, kLastTradeGroup, kLastTrade, kLastTradeButtons},
    {2, kDayRangeGroup, kDayRange, kDayRangeButtons},
    {1, kIndicativeGroup, kIndicative, {}},
};

}  // namespace

std::span<const DetailsPane> DetailsPanes() { return kPanes; }

const DetailsPane& DetailsPaneNumber(int number) {
  for (const DetailsPane& p : kPanes)
    if (p.number == number) return p;
  // An unknown number gets the last-trade pane, so the reference returned is valid for any input.
  return kPanes[0];
}

DetailsPaneStep DetailsPaneLayout(int count) {
  static constexpr int kLastGroup[] = {kIndicativeGroup, kDayRangeGroup, kLastTradeGroup, kBestFiveGroup};
  DetailsPaneStep step;
  // The clamp keeps the index into kLastGroup within its four entries: 5 becomes 3, which leaves
  // only the best-five block.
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
  // Folding from 1 to 2 hides pane 2; unfolding from 2 to 1 shows pane 2 again, hence the + 1.
  step.pane = direction == 1 ? step.count : step.count + 1;
  return step;
}

bool DetailsPaneShown(int pane, int count) { return pane > count; }

// The advanced details windows' folding panes, press by press.
#include <gtest/gtest.h>

#include "workstation/market/details/details_panes.h"

namespace {

// Carries one fold count through a run of presses, each starting from the count the last one
// returned, so the rows hold only in this order. Direction 1 folds and 0 unfolds, and the count
// stays within 0 to 3. The second test checks the layout made straight from a count, as for a
// window that takes over another's panes.
TEST(DetailsPanes, ThreeFoldsLeaveTheLeftBlockAndUnfoldGivesTheLastTradeFirst) {
  struct Press {
    int direction;
    int count, pane;
    bool show;
    int lastGroup;
    bool fold, unfold;
  } presses[] = {
      {1, 1, 1, false, kDayRangeGroup, true, true},
      {1, 2, 2, false, kLastTradeGroup, true, true},
      {1, 3, 3, false, kBestFiveGroup, false, true},  // ">" alone
      {0, 2, 3, true, kLastTradeGroup, true, true},   // the last-trade pane comes back first
      {0, 1, 2, true, kDayRangeGroup, true, true},
      {0, 0, 1, true, kIndicativeGroup, true, false}, // "<" alone
  };
  int count = 0;
  for (const Press& p : presses) {
    // A fold names the pane of the new count, an unfold that of the old one: from 3, direction 0
    // gives count 2 and pane 3.
    const auto step = ResizeDetailsPanesStep(count, p.direction);
    ASSERT_TRUE(step) << count << " " << p.direction;
    EXPECT_EQ(step->count, p.count);
    EXPECT_EQ(step->pane, p.pane);
    EXPECT_EQ(step->show, p.show);
    EXPECT_EQ(step->lastVisibleGroup, p.lastGroup);
    EXPECT_EQ(step->foldShown, p.fold);
    EXPECT_EQ(step->unfoldShown, p.unfold);
    EXPECT_EQ(step->halfHeight, p.fold && p.unfold);
    count = step->count;
  }
  EXPECT_FALSE(ResizeDetailsPanesStep(0, 0));  // nothing to unfold
  EXPECT_FALSE(ResizeDetailsPanesStep(3, 1));  // a fourth "<" does nothing
}

TEST(DetailsPanes, AWindowTakingACountShowsThePanesRightOfIt) {
  for (int count = 0; count <= 3; ++count) {
    const DetailsPaneStep layout = DetailsPaneLayout(count);
    EXPECT_EQ(layout.count, count);
    for (int pane = 1; pane <= 3; ++pane) EXPECT_EQ(DetailsPaneShown(pane, count), pane > count);
  }
  // A count above 3 is held at 3.
  EXPECT_EQ(DetailsPaneLayout(7).count, 3);
}

}  // namespace

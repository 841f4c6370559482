// The folding panes of the advanced scrip details windows: right of the
// always-shown left block (group 9618: best five, "TBQ", "TSQ", "NetPos")
// lie pane 3, the last trade (group 9617), pane 2, the day range (9615),
// and pane 1, the indicative values (9616). The hidden-pane count c (0 to 3)
// hides the c rightmost panes; "<" (9647) folds one more, ">" (9604)
// unfolds one. This is the rule; the window moves its controls by it.
#pragma once

#include <optional>

inline constexpr int kBestFiveGroup = 9618;
inline constexpr int kLastTradeGroup = 9617;
inline constexpr int kDayRangeGroup = 9615;
inline constexpr int kIndicativeGroup = 9616;
inline constexpr int kFoldButton = 9647;    // "<"
inline constexpr int kUnfoldButton = 9604;  // ">"
inline constexpr int kMaxHiddenPanes = 3;

struct DetailsPaneStep {
  int count = 0;           // the new hidden-pane count
  int pane = 0;            // the pane ShowDetailsPane shows or hides (it cascades)
  bool show = false;
  int lastVisibleGroup = kIndicativeGroup;  // the strip of arrows moves to its right edge
  bool foldShown = true;   // "<"
  bool unfoldShown = false;  // ">"
  bool halfHeight = false;   // both arrows, one above the other
};

// Direction 1 folds ("<"), 0 unfolds (">"); nothing at either end.
std::optional<DetailsPaneStep> ResizeDetailsPanesStep(int count, int direction);
// The layout of a count without a step (a window taking another's count).
DetailsPaneStep DetailsPaneLayout(int count);
// Pane 1 to 3 is shown with this hidden-pane count.
bool DetailsPaneShown(int pane, int count);

// The folding panes of the advanced scrip details windows: right of the
// always-shown left block (group 9618: best five, "TBQ", "TSQ", "NetPos")
// lie pane 3, the last trade (group 9617), pane 2, the day range (9615),
// and pane 1, the indicative values (9616). The hidden-pane count c (0 to 3)
// hides the c rightmost panes; "<" (9647) folds one more, ">" (9604)
// unfolds one. This is the rule; the window moves its controls by it.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

inline constexpr int kBestFiveGroup = 9618;
inline constexpr int kLastTradeGroup = 9617;
inline constexpr int kDayRangeGroup = 9615;
inline constexpr int kIndicativeGroup = 9616;
inline constexpr int kFoldButton = 9647;    // "<"
inline constexpr int kUnfoldButton = 9604;  // ">"
inline constexpr int kMaxHiddenPanes = 3;
inline constexpr int kScripBoxesGroup = 9620;      // the two scrip boxes and "5&L"
inline constexpr int kDetailsButtonsGroup = 9621;  // "&R", "&i", "&Statistics", "&BuyBack"

// The label of a field carries the field's id plus this, so a pane hides both.
inline constexpr int kDetailsLabelIdOffset = 20000;
constexpr int DetailsLabelId(int field) { return field + kDetailsLabelIdOffset; }

struct DetailsPaneField {
  std::string_view label;
  int id;
};

struct DetailsPane {
  int number;  // 1 indicative, 2 day range, 3 last trade
  int group;
  std::span<const DetailsPaneField> fields;
  std::span<const int> buttons;  // shown and hidden with the pane ("&BuyBack" apart)
};

// The three panes, leftmost (3) first.
std::span<const DetailsPane> DetailsPanes();
const DetailsPane& DetailsPaneNumber(int number);

// Where the panes lie, in dialog units: their left edges by pane number - 1,
// their top, widths and height.
struct DetailsPaneGeometry {
  std::array<int, 3> left;
  int top;
  int width;
  int lastWidth;  // pane 1
  int gap;
  int height;
};
inline constexpr DetailsPaneGeometry kDetailsPaneGeometry{{321, 249, 177}, 22, 70, 64, 2, 96};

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

// What the risk monitor list shows: the window's view state, the row
// selection rule, the display rows of the current level, the cell texts and
// colours, the sort order, the export text and the grouped amounts.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/controls/listview.h"
#include "platform/window/types.h"
#include "workstation/limits/riskmonitor/risk_tables.h"

inline constexpr int kRiskColumnCount = 12;

// The window's choices, read by the rows' selection and the comparators.
struct RiskViewState {
  int32_t level = kLevelTrader;
  int32_t riskChoice = 0;       // "All", "> 50", "> 70", "> 90", "< 50"
  int32_t riskThreshold = 0;
  int32_t riskUpperBound = 0;   // 50 for "< 50"
  int32_t lossChoice = 0;       // "All", "All Loss", "> 50", "> 70", "> 90", "< 50"
  int32_t lossThreshold = 0;
  int32_t flaggedOnTop = 0;
  int32_t sortColumn = -1;
  int32_t descending = 0;
  int32_t captionPhase = 0;
  // The three colour thresholds of the custom settings.
  int32_t colourThresholds[3] = {80, 90, 100};
  int32_t displayCount = 0;     // display rows in use
  NamedHook<void()> repaintList{"RiskViewState::repaintList"};  // the risk monitor list, when it exists
};
RiskViewState& RiskView();

inline constexpr std::string_view kRiskChoiceTexts[] = {"All", "> 50", "> 70", "> 90", "< 50"};
inline constexpr std::string_view kLossChoiceTexts[] = {"All", "All Loss", "> 50", "> 70", "> 90", "< 50"};
inline constexpr std::string_view kLevelTexts[] = {"Branch", "Br-Gr", "Br-Gr-Tr", "Trader"};
inline constexpr std::string_view kFlagChoiceTexts[] = {"Remove Flag", "Flag - Low", "Flag - High"};

// A choice outside its range reads as 0 ("All").
void SetRiskChoice(RiskViewState& view, int32_t choice);
void SetLossChoice(RiskViewState& view, int32_t choice);

// "Risk Monitoring Window - Trader View - > 50 / All".
std::string RiskMonitorCaption(const RiskViewState& view);

// The selection rule for one source row.
bool RiskRowShown(const RiskViewState& view, int32_t flag, const RiskFigures& figures, double ratio);

// Writes the rows of the current level that the rule shows into the display
// rows from position 0 (copied under MutexToNetPosData) and returns how many.
// The display rows must have room for the level.
int32_t FillRiskDisplayRows(const RiskViewState& view);

// The level figures of a display row in a level.
const RiskFigures& LevelFigures(const RiskDisplayRow& row, int32_t level);

// Cell texts of the twelve columns (column 0 has none: an image).
std::string RiskCellText(const RiskDisplayRow& row, int column, int32_t level);
// The image of column 0: 2 Flag_LOW, 3 Flag_HIGH, 101 none.
int RiskFlagImage(const RiskDisplayRow& row);

struct RiskCellColours {
  platform::ColorRef text;
  platform::ColorRef back;
};
RiskCellColours RiskCellColour(const RiskDisplayRow& row, int column, int listPosition, const RiskViewState& view);

// The last three digits, then groups of two: -1,23,456. Empty for 0. Any
// 64-bit value fits the 20 characters of the result.
const char* FormatGroupedAmount(int64_t value);

// The comparators of the list (a and b are display row indexes).
int CompareRiskDisplayRows(platform::LParam a, platform::LParam b, platform::LParam key);
int CompareRiskDisplayRowsFlaggedFirst(platform::LParam a, platform::LParam b, platform::LParam key);

// One sort by key of the list: the comparators' key (column) and whether
// flagged rows come first, with the branch and group names of the display
// rows ranked once. Sorted by RiskDisplaySortKey (stable, ascending) the
// rows come in the order of the comparator the window would use.
struct RiskSortContext {
  platform::LParam key = -1;
  bool flaggedFirst = false;
  std::vector<uint32_t> branchRank, groupRank;
};
RiskSortContext MakeRiskSortContext(platform::LParam key, bool flaggedFirst);
platform::LvSortKey RiskDisplaySortKey(platform::LParam row, const RiskSortContext& context);

// The CSV text of the rows in list order: the header, then ", " lines.
std::string RiskExportText(std::span<const RiskDisplayRow* const> rows, int32_t level);

// Marks one display row and its level row; keeps the flagged counts.
void MarkRiskDisplayRow(int32_t displayRow, int32_t flag, int32_t level);
// The flagged count of a level.
int32_t FlaggedCountOf(int32_t level);

// What the dashboard shows, apart from its window: the trader list's rows
// (copies of the slots' counters), their texts, and the coloured trader ids
// of the hidden main window's label.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kDashboardRows = 254;

struct DashboardRow {
  int32_t orderRequests = 0;
  int32_t orderReplies = 0;
  int32_t queryRequests = 0;
  int32_t queryReplies = 0;
  int32_t totalRequests = 0;
  int32_t totalReplies = 0;
  int32_t unsolicited = 0;
  int32_t queriesWaiting = 0;
  int32_t traderId = -2;  // -2: an empty row
  int32_t errorReplies = 0;
  int32_t requestsInError = 0;
  int32_t logonState = 0;
  int32_t ordersWaiting = 0;
  int32_t networkErrors = 0;
};

struct TraderListColumn {
  const char* title;
  int width;
};
// "TraderId" 65, "LogdOn" 60, ... "N/W Error" 75: the 13 columns in order.
const std::array<TraderListColumn, 13>& TraderListColumns();
const std::array<TraderListColumn, 4>& EventListColumns();

// The 13 texts of a row; an empty row shows blanks.
std::array<std::string, 13> TraderRowTexts(const DashboardRow& row);

// One trader id drawn on the label.
struct LabelRun {
  std::string text;  // "%ld  "
  int x = 0;
  uint32_t colour = 0;  // RGB: white for log-on state 1, green for 2
};
struct LabelTrader {
  int32_t traderId = 0;
  int32_t logonState = 0;
};
// The ids that fit in 900 pixels at `averageCharWidth`, in slot order; an id
// that does not fit is skipped and a later shorter one may still fit.
std::vector<LabelRun> TraderIdLabelRuns(const std::vector<LabelTrader>& traders, int averageCharWidth);

inline constexpr uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

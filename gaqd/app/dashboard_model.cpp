/*
 * Turns the dashboard's data into what gets drawn: column headings and widths, the texts of a
 * trader row, and the positions and colours of the ids on the label. Nothing is kept between calls
 * apart from the two constant column tables. TraderRowTexts fills its array in the order of
 * TraderListColumns, so the text at index i belongs under heading i and the two must change
 * together.
 */
#include "gaqd/app/dashboard_model.h"

const std::array<TraderListColumn, 13>& TraderListColumns() {
  static const std::array<TraderListColumn, 13> columns = {{{"TraderId", 65},
                                                            {"LogdOn", 60},
                                                            {"OrdReq", 60},
                                                            {"OrdRep", 60},
                                                            {"QryReq", 60},
                                                            {"QryRep", 60},
                                                            {"TotReq", 60},
                                                            {"TotRep", 60},
                                                            {"UMS", 43},
                                                            {"OrdQueue", 75},
                                                            {"QryQueue", 75},
                                                            {"DOZ Error Req/Rep", 90},
                                                            {"N/W Error", 75}}};
  return columns;
}

const std::array<TraderListColumn, 4>& EventListColumns() {
  static const std::array<TraderListColumn, 4> columns = {
      {{"Trader Id", 71}, {"Time", 100}, {"Event Type", 130}, {"Event Description", 555}}};
  return columns;
}

std::array<std::string, 13> TraderRowTexts(const DashboardRow& row) {
  std::array<std::string, 13> t;
  // An empty row gets single spaces, so its zero counters do not show up as a line of "0" texts.
  if (row.traderId == -2) {
    t.fill(" ");
    return t;
  }
  auto n = [](int32_t v) { return std::to_string(v); };
  t[0] = n(row.traderId);
  t[1] = row.logonState == 1 ? "No" : (row.logonState == 2 ? "Yes" : " ");
  t[2] = n(row.orderRequests);
  t[3] = n(row.orderReplies);
  t[4] = n(row.queryRequests);
  t[5] = n(row.queryReplies);
  t[6] = n(row.totalRequests);
  t[7] = n(row.totalReplies);
  t[8] = n(row.unsolicited);
  t[9] = n(row.ordersWaiting);
  t[10] = n(row.queriesWaiting);
  t[11] = n(row.errorReplies + row.requestsInError);
  t[12] = n(row.networkErrors);
  return t;
}

std::vector<LabelRun> TraderIdLabelRuns(const std::vector<LabelTrader>& traders, int averageCharWidth) {
  std::vector<LabelRun> runs;
  int x = 0;
  for (const LabelTrader& t : traders) {
    LabelRun run;
    run.text = std::to_string(t.traderId) + "  ";
    const int width = static_cast<int>(run.text.size()) * averageCharWidth;
    // x moves on only for an id that is placed, so a skipped one leaves no gap. With x at 850 and
    // a width of 8, "12345  " would reach 906 and is skipped, while "123  " needs 40 and is placed
    // at 850. A run ending exactly at 900 is skipped too.
    if (width + x >= 900) continue;
    run.x = x;
    run.colour = t.logonState == 2 ? Rgb(0, 255, 0) : Rgb(255, 255, 255);
    x += width;
    runs.push_back(run);
  }
  return runs;
}

// The lending scheme's trades list ('B' files): lend side on the left, borrow
// side on the right, and its net position with lend and borrow averages.
#include <cmath>

#include "dorvik/framework/report_rules.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/reports/lending_sides.h"
#include "dorvik/reports/trades_report.h"

namespace dorvik {
namespace {

// Writes the page's title lines and column headings with the current page number, then raises the
// number through the pointer, so the caller only has to call this again for the next page.
void LendingPageHeader(ReportWriter& out, const protocol::ExportFileHeader& h, bool lendingFile, int* page) {
  out.Row("%79s%39s%2d\n", {std::string(OrganisationName(lendingFile)), std::string("Page:"), int64_t{*page}});
  out.Row("%10s%7ld\n", {std::string("Broker Id. :"), int64_t{h.memberId}});
  out.Row("%10s%7ld\n", {std::string("Trader Id. :"), int64_t{h.traderId}});
  out.Row("%79s%10s\n", {std::string("LIST OF TRADES EXECUTED ON:"), HeaderDateText(h)});
  out.Row("%129s\n", {U(128)});
  out.Row("%1c%26s%20c%19c%31s%17c%5s%1c%9s%1c\n", {kBar, std::string("Lend To"), kBar, kBar, std::string("Borrowed From"),
                                                   kBar, std::string("TrdId"), kBar, std::string("Time"), kBar});
  out.Row("%1c%45s%1c%18s%1c%43s%1c%6c%10c\n", {kBar, U(45), kBar, U(18), kBar, U(47), kBar, kBar, kBar});
  out.Row("%1c%7s%1c%6s%4c%6s%3c%10s%2c%5s%2c%11s%1c%6s%1c",
          {kBar, std::string("Br/TrId"), kBar, std::string("Qty"), kBar, std::string("Rate"), kBar,
           std::string("ClientId"), kBar, std::string("TrnId"), kBar, std::string("ScripId"), kBar,
           std::string("ScrpCd"), kBar});
  out.Row("%7s%1c%6s%4c%8s%3c%11s%1c%6s%1c%6c%10c\n", {std::string("Br/TrId"), kBar, std::string("Qty"), kBar,
                                                      std::string("Rate"), kBar, std::string("ClientId"), kBar,
                                                      std::string("TrnId"), kBar, kBar, kBar});
  out.Raw(RuleLine({7, 9, 8, 11, 6, 11, 6, 9, 7, 10, 11, 6, 5, 9}));
  ++*page;
}

// Built once and reused for every page end. It is separate from the rule under the headings
// because its eighth and ninth widths are 7 and 9, where that one has 9 and 7.
const std::string& ClosingRule() {
  static const std::string line = RuleLine({7, 9, 8, 11, 6, 11, 6, 7, 9, 10, 11, 6, 5, 9});
  return line;
}

}  // namespace

// Prints one row a trade, with a closing rule at the end of each page. An empty list still gives
// the headings and the closing rule. The page test is for equality, so `linesPerPage` has to be
// positive for regular page breaks.
void WriteLendingTradeList(ReportWriter& out, const protocol::ExportFileHeader& h, const std::vector<Trade>& trades,
                           bool lendingFile, int linesPerPage) {
  int page = 1;
  LendingPageHeader(out, h, lendingFile, &page);
  int counter = 0;
  for (const Trade& t : trades) {
    // The break comes before a trade that no longer fits, not after the last one that does. With
    // 50 lines and 100 trades there is one break, before trade 51, and no empty third page.
    if (counter == linesPerPage) {
      out.Raw(ClosingRule());
      out.Raw("\f");
      LendingPageHeader(out, h, lendingFile, &page);
      counter = 0;
    }
    // Rates are held in ten-thousandths: 1234500 prints as 123.45.
    const double rate = t.rate / 10000.0;
    const int64_t trnId = ReducedLendingOrderNumber(t, h.memberId);
    // A lend trade fills the left columns and leaves the borrow columns blank; only the scrip
    // columns, trade id and time are common to both kinds of row.
    if (IsLend(t.side)) {
      out.Row("%1c%4ld%1c%2ld%1c%9ld%1c%8.2f%1c%11s%1c%5ld%1c%1c%11s%1c%6ld%1c%7s%1c%7s%1c%10s%1c%11s%1c%6s%1c%5ld%1c%9s%1c\n",
              {kBar, int64_t{t.counterBrokerId}, int64_t{'/'}, int64_t{t.counterTraderId}, kBar, int64_t{t.quantity},
               kBar, rate, kBar, t.clientId, kBar, trnId, int64_t{t.orderType}, kBar, t.scripId, kBar,
               int64_t{t.scripCode}, kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar,
               t.tradeId, kBar, t.tradeTime, kBar});
    } else if (t.side == 'M' || t.side == 'V') {
      // Prints the blank lend half without a line feed, so the next call completes the same line.
      // The last blank column is 5 wide instead of 6 for the other lending order group.
      out.Row(IsOtherLendingOrderGroup(t.orderType) ? "%1c%7s%1c%9s%1c%8s%1c%11s%1c%5s%1c"
                                                    : "%1c%7s%1c%9s%1c%8s%1c%11s%1c%6s%1c",
              {kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar});
      out.Row("%11s%1c%6ld%1c%4ld%1c%2ld%1c%9ld%1c%10.2f%1c%11s%1c%5ld%1c%1c%5ld%1c%9s%1c\n",
              {t.scripId, kBar, int64_t{t.scripCode}, kBar, int64_t{t.counterBrokerId}, int64_t{'/'},
               int64_t{t.counterTraderId}, kBar, int64_t{t.quantity}, kBar, rate, kBar, t.clientId, kBar, trnId,
               int64_t{t.orderType}, kBar, t.tradeId, kBar, t.tradeTime, kBar});
    }
    ++counter;
  }
  out.Raw(ClosingRule());
}

// Adds up lend and borrow for each run of neighbouring trades with the same scrip id. The list
// must come grouped by scrip id, or a scrip gets several rows with partial sums. It starts on a
// new page, numbered 1, and does no paging of its own.
void WriteLendingNetPosition(ReportWriter& out, const protocol::ExportFileHeader& h, const std::vector<Trade>& trades,
                             bool oddLot, bool lendingFile) {
  out.Raw("\f");
  out.Row("%79s%39s%2d\n", {std::string(OrganisationName(lendingFile)), std::string("Page:"), int64_t{1}});
  out.Row("%10s%7ld\n", {std::string("Broker Id. :"), int64_t{h.memberId}});
  out.Row("%10s%7ld\n", {std::string("Trader Id. :"), int64_t{h.traderId}});
  out.Row("%79s%10s\n", {std::string("NETPOSITION FOR MUNTO TRADES EXECUTED ON:"), HeaderDateText(h)});
  out.Row("%127s\n", {" " + Rule(127)});
  out.Row("%1c%10s%6c%12s%4c%15s%1c%14s%2c%15s%1c%12s%4c%12s%4c%12s%4c\n",
          {kBar, std::string("ScripId"), kBar, std::string("TotalLendQty"), kBar, std::string("AverageLendRate"), kBar,
           std::string("TotalBorrowQty"), kBar, std::string("AverageBorrRate"), kBar, std::string("NetQty"), kBar,
           std::string("Net Value"), kBar, std::string("B E Price"), kBar});
  const std::string rule = RuleLine({15, 15, 15, 15, 15, 15, 15, 15});
  out.Raw(rule);
  int64_t lendQty = 0, borrowQty = 0;
  double lendValue = 0, borrowValue = 0, totalLend = 0, totalBorrow = 0;
  for (size_t i = 0; i < trades.size(); ++i) {
    const Trade& t = trades[i];
    const double value = t.rate / 10000.0 * t.quantity;
    // Any side that does not lend is added to the borrow sums here.
    if (IsLend(t.side)) {
      lendQty += t.quantity;
      lendValue += value;
    } else {
      borrowQty += t.quantity;
      borrowValue += value;
    }
    // Looks one trade ahead and goes on collecting while the scrip stays the same; the last trade
    // has no successor, so its group is closed too.
    if (i + 1 < trades.size() && trades[i + 1].scripId == t.scripId) continue;
    const int64_t netQty = lendQty - borrowQty;
    const double netValue = lendValue - borrowValue;
    // Net value over net quantity, without sign, taken in hundredths through a 32-bit integer.
    // Lending 100 at 12.50 and borrowing 60 at 12.00 gives a net value of 1250 - 720 = 530 on 40,
    // so 53000 / 40 = 1325 and the price is 13.25. A net quantity of zero gives 0.00 instead of a
    // division by zero.
    const double breakEven =
        netQty != 0 ? SaturateToInt32(std::fabs(netValue * 100 / static_cast<double>(netQty))) / 100.0 : 0.0;
    out.Row("%1c%15s%1c%15ld%1c%15.2lf%1c%15ld%1c%15.2lf%1c%15ld%1c%15.2lf%1c%15.2lf%1c\n",
            {kBar, t.scripId, kBar, lendQty, kBar, lendQty != 0 ? lendValue / static_cast<double>(lendQty) : 0.0, kBar,
             borrowQty, kBar, borrowQty != 0 ? borrowValue / static_cast<double>(borrowQty) : 0.0, kBar, netQty, kBar,
             netValue, kBar, breakEven, kBar});
    totalLend += lendValue;
    totalBorrow += borrowValue;
    // The sums start again for the next scrip, while the two totals run on to the last line.
    lendQty = borrowQty = 0;
    lendValue = borrowValue = 0;
  }
  out.Raw(rule);
  out.Row("%69s%15.2lf\n", {std::string("Total Net Value ="), totalLend - totalBorrow});
  if (oddLot) out.Row("%69s\n", {std::string("( For Information Only )")});
}

}  // namespace dorvik

// The page layouts of the trades report: the 132- and 144-byte lists, their
// page header, and the net position of 'N' and 'V' files.
#include <algorithm>
#include <initializer_list>

#include "dorvik/framework/report_rules.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/reports/trades_report.h"

namespace dorvik {
namespace {

RowValue UBar(int n) { return RuleBar(n); }

// "|" then each run of underscores followed by '|', and a line end.
std::vector<RowValue> WithBars(std::vector<RowValue> values, int bars) {
  // Adds the bars that a format's trailing %c fields consume, so `bars` must equal their number.
  // Given a width, such a bar draws an empty column: "%12c" prints eleven blanks and '|', the
  // 11-wide client column.
  for (int i = 0; i < bars; ++i) values.push_back(kBar);
  return values;
}

// Draws one of four headings, chosen by `groupAndSettlement` and `reducedHeadings`. The formats,
// the RuleLine widths and the formats of Record144 describe the same columns, so a width changed
// in one place has to be changed in the others.
void ListPageHeader(ReportWriter& out, const protocol::ExportFileHeader& h, const TradeListLayout& l, int* page) {
  const bool g = l.groupAndSettlement, rh = l.reducedHeadings;
  out.Row("%72s%45s%2d\n", {std::string(OrganisationName(l.lendingFile)), std::string("Page:"), int64_t{*page}});
  out.Row("%10s%7ld\n", {std::string("Broker Id. :"), int64_t{h.memberId}});
  out.Row("%10s%7ld\n", {std::string("Trader Id. :"), int64_t{h.traderId}});
  out.Row("%72s%10s\n", {std::string(l.oddLot ? "LIST OF ODD LOT TRADES EXECUTED ON:" : "LIST OF TRADES EXECUTED ON:"),
                         HeaderDateText(h)});
  // The top line is as wide as the table below it. For the reduced layout without groups the 13
  // columns take 113 and their 14 bars make 127; the unreduced one has 12 columns, 113 + 13 = 126.
  // Both group layouts come to 124.
  if (g) out.Row("%124s\n", {U(124)});
  else if (rh) out.Row("%127s\n", {U(127)});
  else out.Row("%126s\n", {U(126)});
  // Group heading.
  const std::string bought = l.lendingFile ? "Borrowed from" : "Bought from";
  if (!g && rh) {
    // A group heading spans several columns. "Bought from" covers 7 + 9 + 10 and two bars, 28 in
    // all, made of 21 for the text and 7 blanks before the bar of "%8c". The empty "%19c" spans
    // scrip id and code, 11 + 6 and a bar.
    out.Row("%1c%21s%8c%19c%19s%10c%11s%1c%12s%1c%6s%1c%9s%1c%6s%1c\n",
            {kBar, std::string("Bought from"), kBar, kBar, std::string("Sold to  "), kBar, std::string("ClientId"), kBar,
             std::string("TrnId"), kBar, std::string("TrdId"), kBar, std::string("Time"), kBar, std::string("InstId"),
             kBar});
  } else if (!g) {
    out.Row("%1c%21s%8c%19c%19s%10c%11s%1c%18s%1c%6s%1c%9s%1c\n",
            {kBar, std::string("Bought from"), kBar, kBar, std::string("Sold to  "), kBar, std::string("ClientId"), kBar,
             std::string("TrnId"), kBar, std::string("TrdId"), kBar, std::string("Time"), kBar});
  } else if (rh) {
    // With groups the broker column is one narrower, so the spans shrink to 27: 20 + 7 on the left
    // and 16 + 11 on the right.
    out.Row("%1c%20s%8c%19c%16s%12c%11s%1c%12s%1c%6s%1c%8s%1c%6s%1c%\n",
            {kBar, bought, kBar, kBar, std::string(l.lendingFile ? "Lent to" : "Sold to"), kBar, std::string("ClientId"),
             kBar, std::string("TrnId"), kBar, std::string("TrdId"), kBar, std::string("Time"), kBar,
             std::string("InstId"), kBar});
  } else {
    out.Row("%1c%20s%8c%19c%16s%12c%11s%1c%19s%1c%6s%1c%8s%1c%\n",
            {kBar, std::string("Bought from"), kBar, kBar, std::string("Sold to"), kBar, std::string("ClientId"), kBar,
             std::string("TrnId"), kBar, std::string("TrdId"), kBar, std::string("Time"), kBar});
  }
  // Its rule.
  if (!g && rh) out.Row("%1c%28s%1c%18s%1c%28s%1c%12c%13c%7c%10c%7c\n", WithBars({kBar, U(28), kBar, U(18), kBar, U(27)}, 6));
  else if (!g) out.Row("%1c%28s%1c%18s%1c%28s%1c%12c%19c%7c%10c\n", WithBars({kBar, U(28), kBar, U(18), kBar, U(27)}, 5));
  else if (rh) out.Row("%1c%27s%1c%18s%1c%27s%1c%12c%13c%7c%9c%7c%\n", WithBars({kBar, U(27), kBar, U(18), kBar, U(27)}, 6));
  else out.Row("%1c%27s%1c%18s%1c%27s%1c%12c%20c%7c%9c%\n", WithBars({kBar, U(27), kBar, U(18), kBar, U(27)}, 5));
  // Column headings.
  const std::string brTr = g ? "Br/Trd" : "Br/TrId";
  // Written in two parts because the left half up to the scrip code depends on the group flag
  // alone, while the right half has four forms.
  out.Row(g ? "%1c%6s%1c%6s%4c%8s%3c%11s%1c%6s%1c" : "%1c%7s%1c%6s%4c%8s%3c%11s%1c%6s%1c",
          {kBar, brTr, kBar, std::string("Qty"), kBar, std::string("Rate"), kBar, std::string("ScripId"), kBar,
           std::string("ScrpCd"), kBar});
  const std::vector<RowValue> right = {brTr, kBar, std::string("Qty"), kBar, std::string("Rate")};
  if (!g && rh) out.Row("%7s%1c%6s%4c%8s%3c%12c%13c%7c%10c%7c\n", WithBars(right, 6));
  else if (!g) out.Row("%7s%1c%6s%4c%8s%3c%12c%19c%7c%10c\n", WithBars(right, 5));
  else if (rh) out.Row("%6s%1c%6s%4c%8s%3c%12c%13c%7c%9c%7c\n", WithBars(right, 6));
  else out.Row("%6s%1c%6s%4c%8s%3c%12c%20c%7c%9c\n", WithBars(right, 5));
  // Their rule.
  if (!g && rh) out.Raw(RuleLine({7, 9, 10, 11, 6, 7, 9, 10, 11, 12, 6, 9, 6}));
  else if (!g) out.Raw(RuleLine({7, 9, 10, 11, 6, 7, 9, 10, 11, 18, 6, 9}));
  else if (rh) out.Raw(RuleLine({6, 9, 10, 11, 6, 6, 9, 10, 11, 12, 6, 8, 6}));
  else out.Raw(RuleLine({6, 9, 10, 11, 6, 6, 9, 10, 11, 19, 6, 8}));
  // Second heading line and its rule.
  const std::string stamp17 = "  OrderTimeStamp ";
  // The second heading line names the detail line printed under a trade. The instrument id appears
  // here just in the unreduced layouts; the reduced ones give it a column of its own in the first
  // line.
  if (!g && rh) {
    out.Row("%1c%17s%1c\n", {kBar, stamp17, kBar});
    out.Row("%1c%17s%1c%107s\n", {kBar, U(17), kBar, U(107)});
  } else if (!g) {
    out.Row("%1c%17s%1c%22s%1c\n", {kBar, stamp17, kBar, std::string("InstId"), kBar});
    out.Row("%1c%17s%1c%22s%1c%84s\n", {kBar, U(17), kBar, U(22), kBar, U(84)});
  } else if (rh) {
    out.Row("%1c%6s%1c%20s%1c%18s%1c\n", {kBar, std::string(" ScGr "), kBar, std::string("  Settlement No   "), kBar,
                                         std::string("  OrderTimeStamp  "), kBar});
    out.Row("%1c%6s%1c%20s%1c%18s%1c%75s\n", {kBar, U(6), kBar, U(20), kBar, U(18), kBar, U(75)});
  } else {
    out.Row("%1c%6s%1c%20s%1c%18s%1c%16s%1c\n", {kBar, std::string(" ScGr "), kBar, std::string("  Settlement No   "),
                                               kBar, std::string("  OrderTimeStamp  "), kBar, std::string("InstId"),
                                               kBar});
    out.Row("%1c%6s%1c%20s%1c%18s%1c%16s%1c%59s\n", {kBar, U(6), kBar, U(20), kBar, U(18), kBar, U(16), kBar, U(59)});
  }
  // Advances the caller's counter after printing it, so when the list ends it holds the number of
  // the next page.
  ++*page;
}

// Built once and then reused. The third width is 8 to match the "%8.2f" buy rate of Record132,
// while the sell rate further right has 10.
const std::string& Closing132() {
  static const std::string line = RuleLine({7, 9, 8, 11, 6, 7, 9, 10, 11, 12, 6, 9, 6});
  return line;
}

// Prints one trade on one line, the buy columns filled for 'B' and the sell columns for 'S', with
// blanks in the other half. Another side prints nothing, though WriteTradeList still counts it.
void Record132(ReportWriter& out, const Trade& t, int64_t trnId) {
  // Rates are whole hundredths: 12345 prints as 123.45. Dividing by 100.0 rather than 100 keeps
  // the decimals.
  const double rate = t.rate / 100.0;
  if (t.side == 'B') {
    out.Row("%1c%4ld%1c%2ld%1c%9ld%1c%8.2f%1c%11s%1c%6ld%1c%7s%1c%9s%1c%10s%1c%11s%1c%11I64d%1c%1c%6ld%1c%9s%1c%-6s%1c\n",
            {kBar, int64_t{t.counterBrokerId}, int64_t{'/'}, int64_t{t.counterTraderId}, kBar, int64_t{t.quantity}, kBar,
             rate, kBar, t.scripId, kBar, int64_t{t.scripCode}, kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar,
             t.clientId, kBar, trnId, int64_t{t.orderType}, kBar, t.tradeId, kBar, t.tradeTime, kBar, t.instId, kBar});
  } else if (t.side == 'S') {
    // The blank buy half ends with its bar; scrip id and code follow in the middle columns, which
    // both sides share.
    out.Row("%1c%7s%1c%9s%1c%8s%1c", {kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar});
    out.Row("%11s%1c%6ld%1c%4ld%1c%2ld%1c%9ld%1c%10.2f%1c%11s%1c%11I64d%1c%1c%6ld%1c%9s%1c%-6s%1c\n",
            {t.scripId, kBar, int64_t{t.scripCode}, kBar, int64_t{t.counterBrokerId}, int64_t{'/'},
             int64_t{t.counterTraderId}, kBar, int64_t{t.quantity}, kBar, rate, kBar, t.clientId, kBar, trnId,
             int64_t{t.orderType}, kBar, t.tradeId, kBar, t.tradeTime, kBar, t.instId, kBar});
  }
}

// Type and number joined by a slash, so type 1 and number 45 give "1/45".
std::string SettlementText(const Trade& t) {
  return FormatRow("%d/%ld", {int64_t{t.settlementType}, int64_t{t.settlementNumber}});
}

// Prints a trade in three further steps below its first line: a rule, a detail line with the order
// time, and a closing rule. `reduced` belongs to the trade and not to the page, so trades under
// the same heading can differ in it. A reduced trade has a shorter order number column and carries
// the instrument id in the first line.
void Record144(ReportWriter& out, const Trade& t, int64_t number, bool reduced, const TradeListLayout& l) {
  const bool g = l.groupAndSettlement;
  const double rate = t.rate / 100.0;
  const std::string orderTime = OrderTimeText(t.orderTimeStamp);
  if (t.side == 'B') {
    // The three spaces fill the places where Record132 prints the counterparty's broker, slash and
    // trader, so this list shows no counterparty. They still have to be passed, since the formats
    // have fields for them.
    std::vector<RowValue> v = {kBar, kSpace, kSpace, kSpace, kBar, int64_t{t.quantity}, kBar, rate, kBar,
                               t.scripId, kBar, int64_t{t.scripCode}, kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar,
                               t.clientId, kBar, number, int64_t{t.orderType}, kBar, t.tradeId, kBar, t.tradeTime, kBar};
    // These two values feed the closing "%-6s%1c" that the reduced formats alone have; values and
    // format must be chosen by the same flag.
    if (reduced) {
      v.push_back(t.instId);
      v.push_back(kBar);
    }
    // The four formats differ in three widths: the broker column is 7 or, with groups, 6; the
    // trade time is 9 or 8; and the order number is 11 when reduced, else 17 or 18. One letter for
    // the order type follows the number, giving the columns of 12, 18 and 19 in the rules.
    if (!g && reduced)
      out.Row("%1c%4lc%1c%2lc%1c%9ld%1c%10.2f%1c%11s%1c%6ld%1c%7s%1c%9s%1c%10s%1c%11s%1c%11I64d%1c%1c%6ld%1c%9s%1c%-6s%1c\n", v);
    else if (!g)
      out.Row("%1c%4lc%1c%2lc%1c%9ld%1c%10.2f%1c%11s%1c%6ld%1c%7s%1c%9s%1c%10s%1c%11s%1c%17I64d%1c%1c%6ld%1c%9s%1c\n", v);
    else if (reduced)
      out.Row("%1c%3lc%1c%2lc%1c%9ld%1c%10.2f%1c%11s%1c%6ld%1c%6s%1c%9s%1c%10s%1c%11s%1c%11I64d%1c%1c%6ld%1c%8s%1c%-6s%1c\n", v);
    else
      out.Row("%1c%3lc%1c%2lc%1c%9ld%1c%10.2f%1c%11s%1c%6ld%1c%6s%1c%9s%1c%10s%1c%11s%1c%18I64d%1c%1c%6ld%1c%8s%1c%\n", v);
  } else if (t.side == 'S') {
    // Blanks out the buy half; its first column follows the group flag, as the broker heading
    // does.
    out.Row(g ? "%1c%6s%1c%9s%1c%10s%1c" : "%1c%7s%1c%9s%1c%10s%1c", {kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar});
    std::vector<RowValue> v = {t.scripId, kBar, int64_t{t.scripCode}, kBar, kSpace, kSpace, kSpace, kBar,
                               int64_t{t.quantity}, kBar, rate, kBar, t.clientId, kBar, number, int64_t{t.orderType},
                               kBar, t.tradeId, kBar, t.tradeTime, kBar};
    if (reduced) {
      v.push_back(t.instId);
      v.push_back(kBar);
    }
    if (!g && reduced)
      out.Row("%11s%1c%6ld%1c%4lc%1c%2lc%1c%9ld%1c%10.2f%1c%11s%1c%11I64d%1c%1c%6ld%1c%9s%1c%-6s%1c\n", v);
    else if (!g)
      out.Row("%11s%1c%6ld%1c%4lc%1c%2lc%1c%9ld%1c%10.2f%1c%11s%1c%17I64d%1c%1c%6ld%1c%9s%1c\n", v);
    else if (reduced)
      out.Row("%11s%1c%6ld%1c%3lc%1c%2lc%1c%9ld%1c%10.2f%1c%11s%1c%11I64d%1c%1c%6ld%1c%8s%1c%-6s%1c\n", v);
    else
      out.Row("%11s%1c%6ld%1c%3lc%1c%2lc%1c%9ld%1c%10.2f%1c%11s%1c%18I64d%1c%1c%6ld%1c%8s%1c\n", v);
  } else {
    // Leaves before the rules, so a trade that is neither 'B' nor 'S' leaves no stray lines on the
    // page.
    return;
  }
  // The rule under the trade line, the detail line and its rule.
  if (!g && reduced) {
    // The same widths as the heading rule of this layout, which keeps the bars in line down the
    // page.
    out.Raw(RuleLine({7, 9, 10, 11, 6, 7, 9, 10, 11, 12, 6, 9, 6}));
    out.Row("%1c%17s%1c%107s%1c\n", {kBar, orderTime, kBar, kBlank, kBar});
    out.Row("%1c%17s%1c%107s\n", {kBar, U(17), kBar, UBar(107)});
  } else if (!g) {
    out.Raw(RuleLine({7, 9, 10, 11, 6, 7, 9, 10, 11, 18, 6, 9}));
    out.Row("%1c%17s%1c%22s%1c%83s%1c\n", {kBar, orderTime, kBar, t.instId, kBar, kBlank, kBar});
    out.Row("%1c%17s%1c%22s%1c%83s%1c\n", {kBar, U(17), kBar, U(22), kBar, U(83), kBar});
  } else if (reduced) {
    out.Raw(RuleLine({6, 9, 10, 11, 6, 6, 9, 10, 11, 12, 6, 8, 6}));
    out.Row("%1c%6s%1c%20s%1c%18s%1c%75s%1c\n", {kBar, t.scripGroup, kBar, SettlementText(t), kBar, orderTime, kBar, kBlank, kBar});
    // For a bought trade of this order group the last run is 73 instead of 75. The field stays 75
    // wide and aligns right, so the closing bar keeps its place and two blanks come before the
    // run.
    const bool boughtOther = t.side == 'B' && IsOtherOrderGroup(t.orderType, 144);
    out.Row("%1c%6s%1c%20s%1c%18s%1c%75s%1c\n", {kBar, U(6), kBar, U(20), kBar, U(18), kBar, U(boughtOther ? 73 : 75), kBar});
  } else {
    out.Raw(RuleLine({6, 9, 10, 11, 6, 6, 9, 10, 11, 19, 6, 8}));
    out.Row("%1c%6s%1c%20s%1c%18s%1c%16s%1c%58s%1c\n",
            {kBar, t.scripGroup, kBar, SettlementText(t), kBar, orderTime, kBar, t.instId, kBar, kBlank, kBar});
    out.Row("%1c%6s%1c%20s%1c%18s%1c%16s%1c%58s%1c\n", {kBar, U(6), kBar, U(20), kBar, U(18), kBar, U(16), kBar, U(58), kBar});
  }
}

// The group layout is tested first and closes in the same way on a middle page and on the last.
// Without groups, `last` comes before the heading flag, so the final line does not depend on
// `reducedHeadings`.
void Closing144(ReportWriter& out, const TradeListLayout& l, bool last) {
  if (l.groupAndSettlement) {
    out.Row("%1c%6s%1c%20s%1c%18s%1c%75s%1c\n", {kBar, U(6), kBar, U(20), kBar, U(18), kBar, U(75), kBar});
  } else if (last) {
    // A printf width is a minimum and cuts nothing, so a run longer than 99 still prints whole.
    out.Row("%1c%17s%1c%99s\n", {kBar, U(17), kBar, UBar(107)});
  } else if (l.reducedHeadings) {
    out.Row("%1c%17s%1c%107s\n", {kBar, U(17), kBar, UBar(107)});
  } else {
    out.Row("%1c%17s%1c%106s\n", {kBar, U(17), kBar, UBar(106)});
  }
}

}  // namespace

// Writes the list page by page and leaves `*page` one past the last page used: 120 trades at 50 a
// page take three pages and move it from 1 to 4. Without trades there is still a header and a
// closing line.
void WriteTradeList(ReportWriter& out, const protocol::ExportFileHeader& h, const std::vector<Trade>& trades,
                    const TradeListLayout& l, int* page) {
  ListPageHeader(out, h, l, page);
  int counter = 0;
  for (const Trade& t : trades) {
    // Tested before the trade is printed, so a full last page brings no empty one. The old page is
    // closed before the form feed, as its closing line would otherwise land on the next sheet.
    if (counter == l.linesPerPage) {
      if (l.recordSize == 132) out.Raw(Closing132());
      else Closing144(out, l, false);
      out.Raw("\f");
      ListPageHeader(out, h, l, page);
      counter = 0;
    }
    if (l.recordSize == 132) {
      Record132(out, t, ReducedOrderNumber(t, h.memberId, h.traderId, 132));
    } else {
      // Decided for each trade: the layout can reduce them all, and otherwise the order type does.
      // The number must follow the same flag, because the reduced column has 11 places where the
      // full order number gets 17 or 18.
      const bool reduced = l.reducedBody || t.orderType == 'O' || IsOtherOrderGroup(t.orderType, 144);
      const int64_t number = reduced ? ReducedOrderNumber(t, h.memberId, h.traderId, 144) : t.orderNumber;
      Record144(out, t, number, reduced, l);
    }
    ++counter;
  }
  if (l.recordSize == 132) out.Raw(Closing132());
  else Closing144(out, l, true);
}

// Sums neighbouring trades of one scrip into a row, so `trades` must come grouped by scrip id, as
// SortTradesByScripId leaves them; a scrip split into two runs would get two rows. An empty list
// prints the heading, the rules and a total of zero.
void WriteTradeNetPosition(ReportWriter& out, const protocol::ExportFileHeader& h, const std::vector<Trade>& trades,
                           bool oddLot, bool lendingFile, int page) {
  // The net position starts on a fresh page, so the list before it need not end with a form feed.
  out.Raw("\f");
  out.Row("%79s%39s%2d\n", {std::string(OrganisationName(lendingFile)), std::string("Page:"), int64_t{page}});
  out.Row("%10s%7ld\n", {std::string("Broker Id. :"), int64_t{h.memberId}});
  out.Row("%10s%7ld\n", {std::string("Trader Id. :"), int64_t{h.traderId}});
  out.Row("%79s%10s\n", {std::string(oddLot ? "NETPOSITION FOR ODDLOT TRADES EXECUTED ON:"
                                            : "NETPOSITION FOR TRADES EXECUTED ON:"),
                         HeaderDateText(h)});
  // Ordinary files get eight columns of 15, which with nine bars make 129; lending files drop the
  // net quantity and the break-even price, leaving six columns and a width of 97.
  if (!lendingFile) {
    out.Row("%129s\n", {U(129)});
    out.Row("%1c%10s%6c%12s%4c%12s%4c%12s%4c%12s%4c%12s%4c%12s%4c%12s%4c\n",
            {kBar, std::string("ScripId"), kBar, std::string("TotBuyQty"), kBar, std::string("AvBuyRate"), kBar,
             std::string("TotSellQty"), kBar, std::string("AvSellRate"), kBar, std::string("NetQty"), kBar,
             std::string("Net Value"), kBar, std::string("B E Price"), kBar});
    out.Raw(RuleLine({15, 15, 15, 15, 15, 15, 15, 15}));
  } else {
    out.Row("%97s\n", {U(97)});
    out.Row("%1c%10s%6c%12s%4c%12s%4c%12s%4c%12s%4c%12s%4c\n",
            {kBar, std::string("ScripId"), kBar, std::string("TotBorrowQty"), kBar, std::string("AvBorrowRate"), kBar,
             std::string("TotLendQty"), kBar, std::string("AvLendRate"), kBar, std::string("Net Value"), kBar});
    out.Raw(RuleLine({15, 15, 15, 15, 15, 15}));
  }
  // Gives the average with two decimals, worked out in whole hundredths. A value of 2500 over 8 is
  // 312.5, so 31250, split into 312 and 50. "%02ld" keeps the zero in 3.05, and 12 + 1 + 2
  // characters fill the 15-wide column. A side without trades has quantity 0 and shows 0.00
  // instead of dividing by it.
  auto averageText = [](double value, int64_t quantity) {
    const double average = quantity != 0 ? value / static_cast<double>(quantity) : 0.0;
    const int64_t a = RoundAmount(average * 100);
    return FormatRow("%12I64d.%02ld", {a / 100, a % 100});
  };
  int64_t buyQty = 0, sellQty = 0;
  double buyValue = 0, sellValue = 0, totalBuy = 0, totalSell = 0;
  for (size_t i = 0; i < trades.size(); ++i) {
    const Trade& t = trades[i];
    if (t.side == 'B') {
      buyQty += t.quantity;
      // The division comes first and yields a double, so the product is not worked out in
      // integers, where it could overflow or lose the hundredths.
      buyValue += t.rate / 100.0 * t.quantity;
    } else {
      sellQty += t.quantity;
      sellValue += t.rate / 100.0 * t.quantity;
    }
    // Goes on collecting while the next trade has the same scrip id. The size test comes first, so
    // the last trade does not look past the end and its scrip is still printed.
    if (i + 1 < trades.size() && trades[i + 1].scripId == t.scripId) continue;
    const int64_t netQty = buyQty - sellQty;
    const double netValue = buyValue - sellValue;
    // The net value spread over the open quantity: 100 bought at 50.00 and 40 sold at 55.00 leave
    // 60 worth 5000 - 2200 = 2800, so 46.67. When bought and sold quantities match there is
    // nothing to divide by, and 0 is printed.
    const double breakEven = netQty != 0 ? netValue / static_cast<double>(netQty) : 0.0;
    if (!lendingFile) {
      out.Row("%1c%15s%1c%15ld%1c%s%1c%15ld%1c%s%1c%15ld%1c%15.2lf%1c%15.2lf%1c\n",
              {kBar, t.scripId, kBar, buyQty, kBar, averageText(buyValue, buyQty), kBar, sellQty, kBar,
               averageText(sellValue, sellQty), kBar, netQty, kBar, netValue, kBar, breakEven, kBar});
    } else {
      out.Row("%1c%15s%1c%15ld%1c%s%1c%15ld%1c%s%1c%15.2lf%1c\n",
              {kBar, t.scripId, kBar, buyQty, kBar, averageText(buyValue, buyQty), kBar, sellQty, kBar,
               averageText(sellValue, sellQty), kBar, netValue, kBar});
    }
    // The grand totals take the scrip's sums before these are cleared for the next scrip.
    totalBuy += buyValue;
    totalSell += sellValue;
    buyQty = sellQty = 0;
    buyValue = sellValue = 0;
  }
  out.Raw(lendingFile ? RuleLine({15, 15, 15, 15, 15, 15}) : RuleLine({15, 15, 15, 15, 15, 15, 15, 15}));
  out.Row("%69s%15.2lf\n", {std::string("Total Net Value ="), totalBuy - totalSell});
  if (oddLot) out.Row("%69s\n", {std::string("( For Information Only )")});
}

// Sorts by the chosen key and then by client id, or by scrip id when the client is the key. The
// sort is stable, so trades equal in both keys keep their earlier order.
void SortTrades(std::vector<Trade>& trades, TradeSort sort) {
  auto by = [&](auto less) { std::stable_sort(trades.begin(), trades.end(), less); };
  switch (sort) {
    case TradeSort::kTime:
      by([](const Trade& a, const Trade& b) {
        // Times are compared as text, which gives the order of time as long as they are written
        // with the same number of digits.
        const int c = a.tradeTime.compare(b.tradeTime);
        return c != 0 ? c < 0 : a.clientId < b.clientId;
      });
      break;
    case TradeSort::kScripCode:
      by([](const Trade& a, const Trade& b) {
        return a.scripCode != b.scripCode ? a.scripCode < b.scripCode : a.clientId < b.clientId;
      });
      break;
    case TradeSort::kScripId:
      by([](const Trade& a, const Trade& b) {
        // One comparison answers both questions, whether the ids differ and which comes first; the
        // client id counts only for equal scrips.
        const int c = a.scripId.compare(b.scripId);
        return c != 0 ? c < 0 : a.clientId < b.clientId;
      });
      break;
    case TradeSort::kClientId:
      by([](const Trade& a, const Trade& b) {
        const int c = a.clientId.compare(b.clientId);
        return c != 0 ? c < 0 : a.scripId < b.scripId;
      });
      break;
  }
}

// Unlike SortTrades this uses a single key, so ties stay in their earlier order, and the time sort
// leaves the list as it came.
void SortLendingTrades(std::vector<Trade>& trades, TradeSort sort) {
  switch (sort) {
    case TradeSort::kTime:
      break;
    case TradeSort::kScripCode:
      std::stable_sort(trades.begin(), trades.end(), [](const Trade& a, const Trade& b) { return a.scripCode < b.scripCode; });
      break;
    case TradeSort::kScripId:
      SortTradesByScripId(trades);
      break;
    case TradeSort::kClientId:
      std::stable_sort(trades.begin(), trades.end(), [](const Trade& a, const Trade& b) { return a.clientId < b.clientId; });
      break;
  }
}

// Brings trades of one scrip together, which the grouping in WriteTradeNetPosition relies on, and
// keeps their order within the scrip.
void SortTradesByScripId(std::vector<Trade>& trades) {
  std::stable_sort(trades.begin(), trades.end(), [](const Trade& a, const Trade& b) { return a.scripId < b.scripId; });
}

}  // namespace dorvik

// The net position report's pages: the page header of each view, its
// column headings by file type, the body rows, the closing rule, the end
// marker; paging by rows.
#include "dorvik/reports/net_position_report.h"
#include "dorvik/reports/net_position_texts.h"

namespace dorvik {
namespace {

// The widths between the bars, 12, 12, 14, 12, 14, 12, 16 and 14, are those of Body's row format
// with net quantity and BEP, so a width changed here must change there too.
constexpr const char* kRuleW =
    "|____________|____________|______________|____________|______________|____________|________________|______________|";
constexpr const char* kRuleN =
    "|____________|____________|____________|____________|____________|____________|____________|____________|";
constexpr const char* kClientRule = "|____________|_________________|_________________|_________________|";
// The lending-scheme rules have six columns, without net quantity and BEP. This one fits the scrip
// and client-scrip rows; kRuleL2 has 16 and 15 for the two averages, as the scrip-client row does.
constexpr const char* kRuleL1 = "|____________|____________|______________|____________|______________|________________|";
constexpr const char* kRuleL2 =
    "|____________|____________|________________|____________|_______________|________________|";

// One page's heading block, printed in field order. topRule leaves out the two outer bars:
// kClientRule is 68 characters wide, its top rule 66.
struct Headings {
  int topRule;
  const char* columns;
  const char* underline;
};

// The lending-scheme position report of a lending-scheme file: borrow and
// lend fees, no net quantity or BEP.
Headings SlbHeadingsOf(PositionView view) {
  switch (view) {
    case PositionView::kClient:
      return {66, "|Client Id   |L.Fee Payable    |L.Fee Receivable |  Net  Value     |", kClientRule};
    case PositionView::kScrip:
      return {85, "|Scrip Name  |Borrow Qty  |Borrow AvgRate| Lend Qty   | Lend AvgRate |    Net Value   |", kRuleL1};
    case PositionView::kClientScrip:
      return {86, "|Scrip Name  |Borrow  Qty |Borrow AvgRate| Lend Qty   | Lend AvgRate |   Net Value    |", kRuleL1};
    case PositionView::kScripClient:
      return {88, "|Client Name |Borrow Qty  |Borrow Avg Rate | Lend Qty   | Lend Avg Rate |   Net Value    |", kRuleL2};
  }
  // Reached only by a value outside the four views. The empty result holds null pointers, which
  // PageHeader must not turn into strings, so a new view needs its own case here and in
  // HeadingsOf.
  return {};
}

// `lending` means a type 'B' file in the net position report. It is not the lending-scheme rule on
// the file's name, which leads to SlbHeadingsOf instead.
Headings HeadingsOf(PositionView view, bool lending) {
  switch (view) {
    case PositionView::kClient:
      return lending ? Headings{60, "|Client Id   | Gross Lend    |Gross Borrow   |Net  Value     |",
                                "|____________|_______________|_______________|_______________|"}
                     : Headings{66, "|Client Id   |   Gross Buy     |   Gross Sell    |  Net  Value     |", kClientRule};
    case PositionView::kScrip:
      return lending ? Headings{103,
                                "|Scrip Name  |  Lend Qty  |LendAvgRate | Borrow Qty |BorrAvgRate |   Net Qty  | Net Value  |    BEP     |",
                                kRuleN}
                     : Headings{113,
                                "|Scrip Name  |   Buy Qty  | Buy Avg Rate | Sell Qty   | Sell AvgRate |   Net Qty  |    Net Value   |     BEP      |",
                                kRuleW};
    case PositionView::kClientScrip:
      return lending ? Headings{103,
                                "|Scrip Name  |  Lend Qty  |LendAvgRate | Borrow Qty |BorrAvgRate |   Net Qty  | Net Value  |    BEP     |",
                                kRuleN}
                     : Headings{113,
                                "|Scrip Name  |   Buy Qty  | Buy Avg Rate | Sell Qty   | Sell AvgRate |   Net Qty  |   Net Value    |      BEP     |",
                                kRuleW};
    case PositionView::kScripClient:
      return lending ? Headings{103,
                                "|Client Name |  Lend Qty  |LendAvgRate | Borrow Qty |BorrAvgRate |   Net Qty  | Net Value  |     BEP    |",
                                kRuleN}
                     : Headings{113,
                                "|Client Name |   Buy Qty  | Buy Avg Rate | Sell Qty   | Sell AvgRate |   Net Qty  |   Net Value    |      BEP     |",
                                kRuleW};
  }
  return {};
}

// `slb` alone picks the wording here: the lending-scheme position report ends with "position" even
// when its file is an ordinary one and its columns are those of the net position report.
const char* EndMarker(PositionView view, bool slb) {
  if (slb) {
    switch (view) {
      case PositionView::kClient: return "****End of Clientwise position Report****\n";
      case PositionView::kScrip: return "***End of Scripwise position Report**\n";
      case PositionView::kClientScrip: return "***End of ClientwiseScripwise position Report**\n";
      case PositionView::kScripClient: return "***End of ScripwiseClientwise position Report**\n";
    }
  }
  switch (view) {
    case PositionView::kClient: return "****End of Clientwise Netposition Report****\n";
    case PositionView::kScrip: return "***End of Scripwise Netposition Report**\n";
    case PositionView::kClientScrip: return "***End of ClientwiseScripwise Netposition Report**\n";
    case PositionView::kScripClient: return "***End of ScripwiseClientwise Netposition Report**\n";
  }
  return "";
}

// The layout a print takes: the file type's columns, or the lending-scheme
// position report's fee columns for a lending-scheme file.
struct PageForm {
  PositionView view;
  bool typeB;       // 'B' columns of the net position report
  bool slb;         // the lending-scheme position report
  bool slbLending;  // ... of a lending-scheme file: its own columns and name
};

// Runs for the first page and again after each form feed, so every page repeats the full heading.
// `chosen` is printed in the client-scrip and scrip-client views only; the other two ignore it.
void PageHeader(ReportWriter& out, const protocol::ExportFileHeader& h, const PageForm& f, const std::string& chosen,
                int page) {
  const PositionView view = f.view;
  // The widths do the spacing: "%20s" turns one blank into 20, and "%35s" sets 30 blanks before
  // "Page:".
  out.Row(" %20s%s%35s%2d\n\n", {std::string(" "), std::string(f.slbLending ? "ZAG SHARE HOLDING LTD." : kExchangeName),
                                  std::string("Page:"), int64_t{page}});
  // Century and year are separate header fields printed side by side as two digits each: 20 and 5
  // give 2005.
  const RowValue day = int64_t{h.day}, month = int64_t{h.month}, century = int64_t{h.century}, year = int64_t{h.year};
  auto memberLines = [&] {
    out.Row("Member :%ld%100sDATE:%02d-%02d-%02d%02d \nTrader :%4ld%100sTime:%02d:%02d:%02d\n\n",
            {int64_t{h.memberId}, std::string(" "), day, month, century, year, int64_t{h.traderId}, std::string(" "),
             int64_t{h.hour}, int64_t{h.minute}, int64_t{h.second}});
  };
  switch (view) {
    case PositionView::kClient:
    case PositionView::kScrip:
      out.Row("%s%ld\n", {std::string("Broker Id :"), int64_t{h.memberId}});
      out.Row(view == PositionView::kClient ? "\nClientwise Position for Trader : %ld   as on %d-%d-%02d%02d\n"
                                            : "\nScripwise Position for Trader : %ld   as on %d-%d-%02d%02d\n",
              {int64_t{h.traderId}, day, month, century, year});
      break;
    case PositionView::kClientScrip:
      // "%79s" right-aligns the label so that it ends in column 79, and the chosen id follows
      // directly, whatever the label's length.
      out.Row("%79s%s\n", {std::string(f.slb ? "ScripWise  Position of Client : " : "ScripWise Net Position of Client : "),
                            chosen});
      memberLines();
      break;
    case PositionView::kScripClient:
      out.Row("%79s%s\n\n",
              {std::string(f.slb ? "ClientWise  Position of Scrip : " : "ClientWise Net Position of Scrip : "), chosen});
      memberLines();
      break;
  }
  // typeB is false whenever slb is set, so the lending-scheme position report of an ordinary file
  // falls through to the buy and sell headings.
  const Headings headings = f.slbLending ? SlbHeadingsOf(view) : HeadingsOf(view, f.typeB);
  // The leading blank stands above the left bar, so the rule starts over the first column.
  out.Raw(" " + Rule(headings.topRule) + "\n");
  out.Raw(std::string(headings.columns) + "\n");
  out.Raw(std::string(headings.underline) + "\n");
}

// Prints one row from the sums of BuildPositionRows. For a type 'B' file those sums already hold
// sides 'S' and 'T' in the buy fields and 'M' and 'V' in the sell fields, so the arithmetic here
// is the same for each type. A negative net value means the sell side is larger.
void Body(ReportWriter& out, const PageForm& f, const PositionRow& r) {
  const PositionView view = f.view;
  const double netValue = r.buyValue - r.sellValue;
  // The client view shows values only, in one format for all forms, so it returns before any
  // average is worked out.
  if (view == PositionView::kClient) {
    out.Row("|%12s|%17.2f|%17.2f|%17.2f|\n", {r.key, r.buyValue, r.sellValue, netValue});
    return;
  }
  // The averages come as text of at least 14 characters (11, the point and 2), which fills "%14s".
  // A value of 1250 over a quantity of 100 gives 12.50; a quantity of 0 gives 0.00 and no
  // division.
  const RowValue buyAverage = AverageRateText(r.buyValue, r.buyQuantity);
  const RowValue sellAverage = AverageRateText(r.sellValue, r.sellQuantity);
  if (f.slbLending) {
    // Each format must keep the widths of its view's rule, kRuleL1 or kRuleL2. Widths are
    // minimums: a longer id or amount is not cut but pushes the bars after it to the right.
    const char* format = view == PositionView::kScrip         ? "|%12s|%12ld|%14s|%12ld|%14s|%16.2f|\n"
                         : view == PositionView::kClientScrip ? "|%12s|%12ld|%14s|%12ld|%14s|%16.2f| \n"
                                                              : "|%12s|%12ld|%16s|%12ld|%15s|%16.2f|\n";
    out.Row(format, {r.key, r.buyQuantity, buyAverage, r.sellQuantity, sellAverage, netValue});
    return;
  }
  const int64_t netQuantity = r.buyQuantity - r.sellQuantity;
  // Net value per unit still open. Buying 100 for 1000 and selling 60 for 660 leaves 40 and 340,
  // so 8.50; a net of -10 and -120 gives 12.00, as the signs cancel. When buys equal sells the
  // quantity is 0 and the test avoids the division, printing 0.00.
  const double bep = netQuantity != 0 ? netValue / static_cast<double>(netQuantity) : 0;
  out.Row(view == PositionView::kScripClient ? "|%12s|%12ld|%14s|%12ld|%14s|%12ld|%16.2f|%14.2f|\n"
                                             : "|%12s|%12ld|%14s|%12ld|%14s|%12ld|%16.2f|%14.2f| \n",
          {r.key, r.buyQuantity, buyAverage, r.sellQuantity, sellAverage, netQuantity, netValue, bep});
}

// The client view is tested first because it closes with the same rule in every form; only the
// other views depend on slbLending.
std::string ClosingRule(const PageForm& f) {
  if (f.view == PositionView::kClient) return std::string(kClientRule) + "\n";
  if (!f.slbLending) return std::string(kRuleW) + "\n";
  return std::string(f.view == PositionView::kScripClient ? kRuleL2 : kRuleL1) + "\n";
}

}  // namespace

// linesPerPage must be above zero, since it is used as a divisor. It counts body rows only, not
// heading lines. With no rows the report is still one page: heading, closing rule and end marker.
void WriteNetPositionPages(ReportWriter& out, const protocol::ExportFileHeader& header, PositionView view,
                           const std::vector<PositionRow>& rows, int linesPerPage, const std::string& chosen,
                           const PositionReportKind& kind, bool lendingFile) {
  // Type 'B' columns apply only outside the lending-scheme position report, and the file-name rule
  // only inside it, so typeB and slbLending are never both true.
  const PageForm form{view, !kind.slb && header.fileType == 'B', kind.slb, kind.slb && lendingFile};
  const std::string closing = ClosingRule(form);
  int page = 1;
  PageHeader(out, header, form, chosen, page);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The break comes before a row, not after one, so a full last page is not followed by an empty
    // one. At 50 lines, 120 rows break at i = 50 and 100, making three pages; 100 rows break at 50
    // only.
    if (i > 0 && i % static_cast<size_t>(linesPerPage) == 0) {
      out.Raw(closing);
      // Character 12 is the form feed. It follows the closing rule and precedes the next heading,
      // so each page is complete in itself.
      out.Row("%c", {int64_t{12}});
      PageHeader(out, header, form, chosen, ++page);
    }
    Body(out, form, rows[i]);
  }
  out.Raw(closing);
  out.Raw(EndMarker(view, kind.slb));
  // The last page is ended by a form feed as well, after the end marker.
  out.Row("%c", {int64_t{12}});
}

}  // namespace dorvik

// The MUNTO net position report's pages: the page header of each view, its
// column headings, the body rows with four decimals, the closing rule and
// the end marker; paging by rows.
#include "dorvik/reports/munto_net_position_report.h"

namespace dorvik {
namespace {

// Turns finished net position rows into fixed-width text pages. WriteMuntoNetPositionPages drives
// the rest: a page header, one Body line a row, and at a page break the closing rule, a form feed
// and the next header; the end marker follows the last row. The view chosen by the caller selects
// the headings, rule, row format and marker, so the same view must reach each helper. The column
// widths live in the heading texts, the rules and Body's formats at once, and a change to one has
// to be made in the others.
constexpr const char* kMuntoClientColumns = "|Client Id   |   Gross Lend  |  Gross Borrow | Net  Value    |\n";
constexpr const char* kMuntoClientRule = "|____________|_______________|_______________|_______________|\n";
constexpr const char* kMuntoScripColumns =
    "|Scrip Name  |Day|  Lend Qty  | Lend Avg Rate | Borrow Qty | Borrow AvgRate|   Net Qty  |  Net Value    |     BEP       |\n";
// Only the placing of "Lend Qty" differs from the scrip heading; the widths are equal, which lets
// both views share kMuntoScripRule.
constexpr const char* kMuntoClientScripColumns =
    "|Scrip Name  |Day| Lend Qty   | Lend Avg Rate | Borrow Qty | Borrow AvgRate|   Net Qty  |  Net Value    |     BEP       |\n";
constexpr const char* kMuntoScripRule =
    "|____________|___|____________|_______________|____________|_______________|____________|_______________|_______________|\n";
constexpr const char* kMuntoScripClientColumns =
    "|Client Name |  Lend Qty  | Lend Avg Rate | Borrow Qty | Borrow AvgRate|   Net Qty  |  Net Value    |      BEP      |\n";
constexpr const char* kMuntoScripClientRule =
    "|____________|____________|_______________|____________|_______________|____________|_______________|_______________|\n";

// Also drawn under the column headings, so a page's table opens and closes with the same line. The
// default serves the scrip and client-scrip views, which have the same nine columns.
const char* ClosingRule(PositionView view) {
  switch (view) {
    case PositionView::kClient: return kMuntoClientRule;
    case PositionView::kScripClient: return kMuntoScripClientRule;
    default: return kMuntoScripRule;
  }
}

const char* EndMarker(PositionView view) {
  switch (view) {
    case PositionView::kClient: return "****End of Clientwise Netposition Report****\n";
    case PositionView::kScrip: return "***End of Scripwise Netposition Report**\n";
    case PositionView::kClientScrip: return "***End of ClientwiseScripwise Netposition Report**\n";
    case PositionView::kScripClient: return "***End of ScripwiseClientwise Netposition Report**\n";
  }
  return "";
}

void PageHeader(ReportWriter& out, const protocol::ExportFileHeader& h, PositionView view, const std::string& chosen,
                bool lendingFile, int page) {
  // The lone blank padded to 20 indents the organisation name. The page number has two places, so
  // from page 100 the line grows by a character.
  out.Row(" %20s%s%35s%2d\n\n", {std::string(" "), std::string(OrganisationName(lendingFile)), std::string("Page:"),
                                  int64_t{page}});
  // Century and year are separate header fields that the formats print side by side: century 20
  // and year 7 give "2007". With day 5 and month 3 the first two views show 5-3-2007, the other
  // two 05-03-2007.
  const RowValue day = int64_t{h.day}, month = int64_t{h.month}, century = int64_t{h.century}, year = int64_t{h.year};
  const RowValue member = int64_t{h.memberId}, trader = int64_t{h.traderId};
  const RowValue hour = int64_t{h.hour}, minute = int64_t{h.minute}, second = int64_t{h.second};
  const RowValue blank = std::string(" ");
  switch (view) {
    case PositionView::kClient:
      out.Row("%s%ld\n", {std::string("Broker Id : "), member});
      out.Row("\nClientwise Position for Trader : %ld   as on %d-%d-%02d%02d\n", {trader, day, month, century, year});
      // The top line's length is the table's inner width: 12 + 3 x 15 for the columns and 3 for
      // the inner bars make 60. The same sum gives 119 for the nine-column views and 115 for the
      // one without days.
      out.Raw(" " + Rule(60) + "\n");
      out.Raw(kMuntoClientColumns);
      break;
    case PositionView::kScrip:
      out.Row("%s%ld\n", {std::string("Broker Id :"), member});
      out.Row("\nScripwise Position for Trader : %ld   as on %d-%d-%02d%02d\n", {trader, day, month, century, year});
      out.Raw(" " + Rule(119) + "\n");
      out.Raw(kMuntoScripColumns);
      break;
    case PositionView::kClientScrip:
      out.Row("%79s%s\n", {std::string("ScripWise Net Position of Client : "), chosen});
      // The blank is stretched by the width in the format to push the date and time right. "DATE:"
      // and "Time:" start in the same column for an eight-digit member id: 8 + 8 + 92 and 8 + 4 +
      // 96 are both 108.
      out.Row("Member :%ld%92sDATE:%02d-%02d-%02d%02d \nTrader :%4ld%96sTime:%02d:%02d:%02d\n\n",
              {member, blank, day, month, century, year, trader, blank, hour, minute, second});
      out.Raw(" " + Rule(119) + "\n");
      out.Raw(kMuntoClientScripColumns);
      break;
    case PositionView::kScripClient:
      out.Row("%79s%s\n\n", {std::string("ClientWise Net Position of Scrip : "), chosen});
      out.Row("Member :%ld%80sDATE:%02d-%02d-%02d%02d \nTrader :%4ld%80sTime:%02d:%02d:%02d\n\n",
              {member, blank, day, month, century, year, trader, blank, hour, minute, second});
      out.Raw(" " + Rule(115) + "\n");
      out.Raw(kMuntoScripClientColumns);
      break;
  }
  out.Raw(ClosingRule(view));
}

// Value over quantity is the quantity-weighted rate: 10 at 100 and 30 at 120 give 4600 / 40 = 115.
// A side with no trades has quantity 0 and prints 0 instead of dividing by it.
double Average(double value, int64_t quantity) { return quantity > 0 ? value / static_cast<double>(quantity) : 0; }

void Body(ReportWriter& out, PositionView view, const LendBorrowPosition& r) {
  const double netValue = r.lendValue - r.borrowValue;
  if (view == PositionView::kClient) {
    out.Row("|%12s|%15.4f|%15.4f|%15.4f|\n", {r.key, r.lendValue, r.borrowValue, netValue});
    return;
  }
  const int64_t netQuantity = r.lendQuantity - r.borrowQuantity;
  // The net quantity may be negative, so the test is for non-zero and not for above zero. Lending
  // 10 for 1000 and borrowing 30 for 3300 gives -2300 / -20 = 115. When the quantities cancel, 0
  // is printed even if a net value remains.
  const double bep = netQuantity != 0 ? netValue / static_cast<double>(netQuantity) : 0;
  const RowValue lendAverage = Average(r.lendValue, r.lendQuantity);
  const RowValue borrowAverage = Average(r.borrowValue, r.borrowQuantity);
  // No day column here: these rows are formed by client alone, so lendingDays is merely that of
  // the row's first trade and need not hold for the others.
  if (view == PositionView::kScripClient) {
    out.Row("|%12s|%12ld|%15.4f|%12ld|%15.4f|%12ld|%15.4f|%15.4f|\n",
            {r.key, r.lendQuantity, lendAverage, r.borrowQuantity, borrowAverage, netQuantity, netValue, bep});
    return;
  }
  out.Row("|%12s|%3ld|%12ld|%15.4f|%12ld|%15.4f|%12ld|%15.4f|%15.4f| \n",
          {r.key, int64_t{r.lendingDays}, r.lendQuantity, lendAverage, r.borrowQuantity, borrowAverage, netQuantity,
           netValue, bep});
}

}  // namespace

// With no rows the output is still a complete page: header, closing rule, end marker and form
// feed.
void WriteMuntoNetPositionPages(ReportWriter& out, const protocol::ExportFileHeader& header, PositionView view,
                                const std::vector<LendBorrowPosition>& rows, int linesPerPage,
                                const std::string& chosen, bool lendingFile) {
  int page = 1;
  PageHeader(out, header, view, chosen, lendingFile, page);
  for (size_t i = 0; i < rows.size(); ++i) {
    // linesPerPage counts body rows, not header lines, and must be above zero because it is the
    // divisor. The test comes before a row is written, so 120 rows at 50 break before rows 50 and
    // 100, while exactly 100 rows break once and leave no empty last page.
    if (i > 0 && i % static_cast<size_t>(linesPerPage) == 0) {
      out.Raw(ClosingRule(view));
      // Character 12 is the form feed that ends the printed page.
      out.Row("%c", {int64_t{12}});
      PageHeader(out, header, view, chosen, lendingFile, ++page);
    }
    Body(out, view, rows[i]);
  }
  out.Raw(ClosingRule(view));
  out.Raw(EndMarker(view));
  out.Row("%c", {int64_t{12}});
}

}  // namespace dorvik

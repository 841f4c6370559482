// The net position report's pages: the page header of each view, its
// column headings by file type, the body rows, the closing rule, the end
// marker; paging by rows.
#include "dorvik/reports/net_position_report.h"
#include "dorvik/reports/net_position_texts.h"

namespace dorvik {
namespace {

constexpr const char* kRuleW =
    "|____________|____________|______________|____________|______________|____________|________________|______________|";
constexpr const char* kRuleN =
    "|____________|____________|____________|____________|____________|____________|____________|____________|";
constexpr const char* kClientRule = "|____________|_________________|_________________|_________________|";

struct Headings {
  int topRule;
  const char* columns;
  const char* underline;
};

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

const char* EndMarker(PositionView view) {
  switch (view) {
    case PositionView::kClient: return "****End of Clientwise Netposition Report****\n";
    case PositionView::kScrip: return "***End of Scripwise Netposition Report**\n";
    case PositionView::kClientScrip: return "***End of ClientwiseScripwise Netposition Report**\n";
    case PositionView::kScripClient: return "***End of ScripwiseClientwise Netposition Report**\n";
  }
  return "";
}

void PageHeader(ReportWriter& out, const protocol::ExportFileHeader& h, PositionView view, bool lending,
                const std::string& chosen, int page) {
  out.Row(" %20s%s%35s%2d\n\n", {std::string(" "), std::string(kExchangeName), std::string("Page:"), int64_t{page}});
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
      out.Row("%79s%s\n", {std::string("ScripWise Net Position of Client : "), chosen});
      memberLines();
      break;
    case PositionView::kScripClient:
      out.Row("%79s%s\n\n", {std::string("ClientWise Net Position of Scrip : "), chosen});
      memberLines();
      break;
  }
  const Headings headings = HeadingsOf(view, lending);
  out.Raw(" " + Rule(headings.topRule) + "\n");
  out.Raw(std::string(headings.columns) + "\n");
  out.Raw(std::string(headings.underline) + "\n");
}

void Body(ReportWriter& out, PositionView view, const PositionRow& r) {
  if (view == PositionView::kClient) {
    out.Row("|%12s|%17.2f|%17.2f|%17.2f|\n", {r.key, r.buyValue, r.sellValue, r.buyValue - r.sellValue});
    return;
  }
  const int64_t netQuantity = r.buyQuantity - r.sellQuantity;
  const double netValue = r.buyValue - r.sellValue;
  const double bep = netQuantity != 0 ? netValue / static_cast<double>(netQuantity) : 0;
  out.Row(view == PositionView::kScripClient ? "|%12s|%12ld|%14s|%12ld|%14s|%12ld|%16.2f|%14.2f|\n"
                                             : "|%12s|%12ld|%14s|%12ld|%14s|%12ld|%16.2f|%14.2f| \n",
          {r.key, r.buyQuantity, AverageRateText(r.buyValue, r.buyQuantity), r.sellQuantity,
           AverageRateText(r.sellValue, r.sellQuantity), netQuantity, netValue, bep});
}

}  // namespace

void WriteNetPositionPages(ReportWriter& out, const protocol::ExportFileHeader& header, PositionView view,
                           const std::vector<PositionRow>& rows, int linesPerPage, const std::string& chosen) {
  const bool lending = header.fileType == 'B';
  const std::string closing = std::string(view == PositionView::kClient ? kClientRule : kRuleW) + "\n";
  int page = 1;
  PageHeader(out, header, view, lending, chosen, page);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0 && i % static_cast<size_t>(linesPerPage) == 0) {
      out.Raw(closing);
      out.Row("%c", {int64_t{12}});
      PageHeader(out, header, view, lending, chosen, ++page);
    }
    Body(out, view, rows[i]);
  }
  out.Raw(closing);
  out.Raw(EndMarker(view));
  out.Row("%c", {int64_t{12}});
}

}  // namespace dorvik

// The quote log's order and pages: the sort keys, the page header with its
// three heading lines, the bid and offer lines of each quote and the quote
// underline.
#include <algorithm>

#include "dorvik/framework/report_rules.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/records/trade_records.h"
#include "dorvik/reports/quote_log_report.h"
#include "dorvik/reports/quote_log_texts.h"

namespace dorvik {
namespace {

// Twelve columns with a bar before each and one after the last, so a row takes 25 values. The
// widths add up to 120 and the 13 bars make a line of 133 characters. The list below must keep the
// same widths in the same order.
constexpr const char* kUnderlineFormat =
    "%1c%8s%1c%11s%1c%3s%1c%9s%1c%9s%1c%8s%1c%11s%1c%10s%1c%8s%1c%18s%1c%1s%1c%24s%1c\n";
constexpr int kColumnWidths[] = {8, 11, 3, 9, 9, 8, 11, 10, 8, 18, 1, 24};

// Starts with one bar and adds a rule and a bar for each width, 1 + 12 * 2 = 25 values, the number
// that kUnderlineFormat consumes.
void QuoteUnderline(ReportWriter& out) {
  std::vector<RowValue> values{kBar};
  for (int width : kColumnWidths) {
    values.push_back(Rule(width));
    values.push_back(kBar);
  }
  out.Row(kUnderlineFormat, values);
}

void PageHeader(ReportWriter& out, const protocol::ExportFileHeader& h, int page, bool lendingFile) {
  out.Row("%85s%42s%2d\n", {std::string(OrganisationName(lendingFile)), std::string("Page:"), int64_t{page}});
  out.Row("%10s%7ld\n", {std::string("Broker Id. :"), int64_t{h.memberId}});
  out.Row("%10s%7ld\n", {std::string("Trader Id. :"), int64_t{h.traderId}});
  out.Row("%82s%10s\n", {std::string(kListOfQuotes), HeaderDateText(h)});
  out.Row("%-133s\n", {" " + Rule(132) + " "});
  // The first two heading lines join the six columns from Bid/Off to Inst-Id into one cell of 55:
  // 3 + 9 + 9 + 8 + 11 + 10 = 50, plus the 5 bars that would stand between them. A changed column
  // width therefore has to be carried over to this number as well.
  out.Row("%1c%-8s%1c%11s%1c%55s%1c%8s%1c%18s%1c%1s%1c%24s%1c\n",
          {kBar, std::string("ScripCd "), kBar, std::string(" Scrip Id  "), kBar,
           std::string("Bid Part (Line -I)               Offer Part(Line -II)"), kBar, std::string("  Time  "), kBar,
           std::string("     QuoteId      "), kBar, std::string("A"), kBar, std::string("      Reply Message     "),
           kBar});
  // The action column is one character wide, so its heading runs downwards, with 'A', 'U' and 'D'
  // on three successive lines. The rule of 55 separates the joined bid and offer title from the
  // column names below it.
  out.Row("%1c%8s%1c%11s%1c%55s%1c%8s%1c%18s%1c%1s%1c%24s%1c\n",
          {kBar, kBlank, kBar, kBlank, kBar, Rule(55), kBar, kEmpty, kBar, kEmpty, kBar, std::string("U"), kBar, kBlank,
           kBar});
  out.Row(kUnderlineFormat, {kBar, kBlank, kBar, kBlank, kBar, kBlank, kBar, std::string("TotalQty"), kBar,
                             std::string("Rev. Qty"), kBar, std::string("  Rate  "), kBar, std::string(" Client-Id "),
                             kBar, std::string("  Inst-Id "), kBar, kBlank, kBar, kBlank, kBar, std::string("D"), kBar,
                             kBlank, kBar});
  QuoteUnderline(out);
}

// A rate of 0 prints as "-". Other rates print as the stored integer without a decimal point,
// 12550 as "12550".
std::string RateText(int32_t rate) { return rate == 0 ? std::string("-") : std::to_string(rate); }

// Prints the bid line, the offer line and an underline. The scrip, the time, the quote id and the
// action stand on the bid line only, and their cells on the offer line are blank.
void QuoteLines(ReportWriter& out, const Quote& q) {
  // The reply ends at its first line break, which would otherwise tear the table row; without one,
  // find returns npos and the whole text is kept. A reply of 40 characters then puts 24 on the bid
  // line and 16 on the offer line.
  const std::string reply = q.replyMessage.substr(0, q.replyMessage.find('\n'));
  const std::string first = reply.substr(0, 24), second = reply.size() > 24 ? reply.substr(24) : std::string();
  const RowValue action = int64_t{static_cast<unsigned char>(QuoteActionLetter(q.actionCode))};
  out.Row("|%8ld|%11s|%3s|%9ld|%9ld|%8s|%11s|%10s|%02d:%02d:%02d|%18I64d|%1c|%-24s|\n",
          {int64_t{q.scripCode}, q.scripId, std::string("Bid"), int64_t{q.bidQuantity}, int64_t{q.bidRevealedQty},
           RateText(q.bidRate), q.bidClientId, ClientCategoryName(q.bidClientType), int64_t{q.hour}, int64_t{q.minute},
           int64_t{q.second}, q.quoteId, action, first});
  out.Row("|%8s|%11s|%3s|%9ld|%9ld|%8s|%11s|%10s|%8s|%18s|%1c|%-24s|\n",
          {kBlank, kBlank, std::string("Off"), int64_t{q.offerQuantity}, int64_t{q.offerRevealedQty},
           RateText(q.offerRate), q.offerClientId, ClientCategoryName(q.offerClientType), kBlank, kBlank, int64_t{' '},
           second});
  QuoteUnderline(out);
}

// Packs the time into one number that sorts like the clock: 9:05:07 gives 90507 and 14:30:00 gives
// 143000. This holds because minutes and seconds stay below 100.
int TimeOfDay(const Quote& q) { return q.hour * 10000 + q.minute * 100 + q.second; }

}  // namespace

// The quote id decides between quotes of the same second, so 0 comes back only when both the time
// and the id are equal.
int CompareQuotesByTime(const Quote& a, const Quote& b) {
  const int ta = TimeOfDay(a), tb = TimeOfDay(b);
  if (ta != tb) return ta < tb ? -1 : 1;
  if (a.quoteId != b.quoteId) return a.quoteId < b.quoteId ? -1 : 1;
  return 0;
}

void SortQuotes(std::vector<Quote>& quotes, QuoteLogSort sort) {
  auto byTime = [](const Quote& a, const Quote& b) { return CompareQuotesByTime(a, b) < 0; };
  // Sorts by the given key and settles equal keys by time and quote id. Quotes equal in all of
  // these keep their file order, because the sort is stable.
  auto by = [&](auto key) {
    std::stable_sort(quotes.begin(), quotes.end(), [&](const Quote& a, const Quote& b) {
      // A const reference suits both kinds of key: it keeps the returned scrip code alive for the
      // comparison and binds to the strings without copying them. That is why the string lambdas
      // name a reference as their return type.
      const auto& ka = key(a);
      const auto& kb = key(b);
      if (ka != kb) return ka < kb;
      return byTime(a, b);
    });
  };
  switch (sort) {
    case QuoteLogSort::kTime: return;
    case QuoteLogSort::kScripCode: return by([](const Quote& q) { return q.scripCode; });
    case QuoteLogSort::kScripId: return by([](const Quote& q) -> const std::string& { return q.scripId; });
    case QuoteLogSort::kBidClientId: return by([](const Quote& q) -> const std::string& { return q.bidClientId; });
    case QuoteLogSort::kOfferClientId: return by([](const Quote& q) -> const std::string& { return q.offerClientId; });
  }
}

char QuoteActionLetter(int16_t actionCode) {
  switch (actionCode) {
    case 1: case 4: return 'A';
    case 2: case 5: return 'U';
    case 3: case 6: return 'D';
    default: return ' ';
  }
}

// Here linesPerPage counts quotes, not printed lines; each quote takes three with its underline.
// The page break comes before the quote that no longer fits, so 60 quotes at 25 a page give pages
// of 25, 25 and 10 and no empty page at the end.
void PrintQuoteLog(ReportWriter& out, const protocol::ExportFileHeader& header, const std::vector<Quote>& quotes,
                   int linesPerPage, bool lendingFile) {
  int page = 1, onPage = 0;
  PageHeader(out, header, page++, lendingFile);
  for (const Quote& q : quotes) {
    if (onPage == linesPerPage) {
      QuoteUnderline(out);
      out.Raw("\f");
      onPage = 0;
      PageHeader(out, header, page++, lendingFile);
    }
    QuoteLines(out, q);
    ++onPage;
  }
  // After the loop onPage is 0 only for an empty list, which leaves just the page header.
  if (onPage >= 1 && onPage < linesPerPage) QuoteUnderline(out);
}

}  // namespace dorvik

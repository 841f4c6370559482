// The MUNTO reports of the lending program's text files: touchlines, the
// trader-wise and scrip-wise limits, and the "(R)" break-up details.
#include <algorithm>
#include <string>

#include "common/row_format.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/reports/munto_report.h"

namespace dorvik {
namespace {

// --- Touchlines ---

// The rules above and below the headings, and the closing rule.
constexpr const char* kTouchlineRule =
    "|-----------" "|-----------" "|-----" "|--------" "|--------" "|--------" "|--------" "|--------" "|--------"
    "|---------" "|---------" "|----------" "|\n";
constexpr const char* kTouchlineClosingRule =
    "|___________" "|___________" "|_____" "|________" "|________" "|________" "|________" "|________" "|________"
    "|_________" "|_________" "|__________" "|\n";

// Prints the top of one page: title with page number, the file's three header texts, then two
// heading lines between rules. The column widths in the rules are those of TouchlineLine's pieces
// (11, 11, 5, six of 8, two of 9, one of 10), so a width changed in one place has to change in all
// of them.
void TouchlinePageHeader(ReportWriter& out, const MuntoTouchlineFile& file, bool lendingFile, int page) {
  out.Row("%51s%19s%2d\n", {Text(lendingFile ? "                  ZAG SHARE HOLDING LTD. <MUNTO TOUCHLINES>"
                                        : "                  KUDRIN STOCK EXCHANGE LTD. <MUNTO TOUCHLINES>"),
                            Text("Page"), Num(page)});
  out.Row("\n         %s             %s             %s\n",
          {Text(file.headerTexts[0]), Text(file.headerTexts[1]), Text(file.headerTexts[2])});
  out.Raw(kTouchlineRule);
  out.Raw("| ScripId   | ScripCode | Day | L_Rate | L_Qty  |  Lend  | B_Rate | B_Qty  | Borrow | StdRate | WeighAv "
          "|Trd Volume|\n");
  out.Raw("|           |           |     |        |        | Yield  |        |        |  Yield |         |         "
          "|          |\n");
  out.Raw(kTouchlineRule);
}

// A rate column in ten-thousandths, blank when zero.
std::string RatePiece(const char* format, int32_t value, int width) {
  // The blank piece is built from `width`, not from `format`, so the two must agree: "|%8.4f" goes
  // with 8. Otherwise a zero would shift the columns to its right.
  if (value == 0) return "|" + std::string(static_cast<size_t>(width), ' ');
  // Dividing by a double keeps the fraction: 123456 prints as 12.3456 with "%8.4f".
  return FormatRow(format, {value / 10000.0});
}
// Works like RatePiece for whole numbers, without scaling. Only zero is blanked; a negative value
// is still printed.
std::string NumberPiece(const char* format, int32_t value, int width) {
  if (value == 0) return "|" + std::string(static_cast<size_t>(width), ' ');
  return FormatRow(format, {Num(value)});
}
// For status "BC" the yield is not printed at all: the column shows "*" if there is a quantity on
// that side and stays blank if there is none. Any other status prints the yield as a rate.
std::string YieldPiece(const MuntoTouchlineRecord& r, int32_t quantity, int32_t yield) {
  if (r.statusText == "BC") return FormatRow("|%8s", {Text(quantity != 0 ? "*" : " ")});
  return RatePiece("|%8.4f", yield, 8);
}

// Builds the whole row as one string before writing it, because each piece decides for itself
// whether it is blank. Each piece brings its own leading bar, so only the last one needs a closing
// bar added.
void TouchlineLine(ReportWriter& out, const MuntoTouchlineRecord& r) {
  std::string line = FormatRow("|%11s|%11ld|%5ld", {Text(r.scripId), Num(r.scripCode), Num(r.lendingDays)});
  line += RatePiece("|%8.4f", r.lendRate, 8) + NumberPiece("|%8ld", r.lendQuantity, 8) +
          YieldPiece(r, r.lendQuantity, r.lendYield);
  line += RatePiece("|%8.4f", r.borrowRate, 8) + NumberPiece("|%8ld", r.borrowQuantity, 8) +
          YieldPiece(r, r.borrowQuantity, r.borrowYield);
  // Both values are held in ten-thousandths but shown with different precision: 1234567 gives
  // 123.46 as the standard rate and 123.4567 as the weighted average.
  line += RatePiece("|%9.2f", r.standardRate, 9) + RatePiece("|%9.4f", r.weightedAverage, 9) +
          NumberPiece("|%10ld", r.tradedVolume, 10) + "|\n";
  out.Raw(line);
}

// --- Trader limits ---

std::string LimitsOrganisation(bool lendingFile) {
  return std::string(OrganisationName(lendingFile)) + "  <MUNTO TRADER LIMITS>";
}

// Drawn under the headings and again after each trader's row, so a page of trader limits ends with
// it without further work.
constexpr const char* kTraderLimitsRule =
    "|____|___________|____|____|____|____|____|____|__________|____|__________|\n";
// Drawn under the headings and at the foot of a page, but not between rows.
constexpr const char* kScripLimitsRule = "|__________|_______________|__________|__________|\n";

void TraderLimitsHeader(ReportWriter& out, const MuntoLimitsHeader& h, bool lendingFile, int page) {
  out.Row(" %7s%s%10s%2d\n\n", {kEmpty, Text(LimitsOrganisation(lendingFile)), Text("Page:"), Num(page)});
  out.Row(" %s%ld\n", {Text("Broker Id :"), Num(h.brokerId)});
  out.Row("%2s Traderwise MUNTO Binary Control Detail Report as on date:  %s\n", {kEmpty, Text(h.dateText)});
  out.Raw(" _________________________________________________________________________\n");
  out.Raw("|Trd.|Trader Name| No |UTrd|Trd | N  | X  |Llim|GrossLend |BLim|GrossBorr |\n");
  out.Raw("|No. |           |Rgts|    |Sec |Deal|Deal|    | Limit    |    | Limit    |\n");
  out.Raw(kTraderLimitsRule);
}

void ScripLimitsHeader(ReportWriter& out, const MuntoLimitsHeader& h, bool lendingFile, int page) {
  out.Row(" %8s%s%10s%2d\n\n", {kEmpty, Text(LimitsOrganisation(lendingFile)), Text("Page:"), Num(page)});
  out.Row("%s%ld\n", {Text("Broker Id :"), Num(h.brokerId)});
  // The scrip-wise list belongs to a single trader, so the trader's number comes from the file
  // header and is printed here instead of in the rows.
  out.Row("%9s MUNTO Scripwise limits for Trader : %ld   as on %s\n",
          {kEmpty, Num(h.listTraderId), Text(h.dateText)});
  out.Raw(" ________________________________________________\n");
  out.Raw("|Scrip Code|  Scrip_Id     |Lend Limit|Borr limit|\n");
  out.Raw(kScripLimitsRule);
}

// Records in file order, `linesPerPage` a page; `pageBreak` before each new
// page's header.
template <class Record, class Header, class Line, class Break>
void LimitsPages(const std::vector<Record>& records, int linesPerPage, Header header, Line line,
                 Break pageBreak) {
  // `counter` holds the records printed on the current page, not the text lines, so a record that
  // prints several lines still counts as one.
  int page = 1, counter = 0;
  // The first header is printed before the loop, so an empty list still gives a page with
  // headings.
  header(page);
  for (const Record& r : records) {
    // The break comes just before a record that no longer fits, so a full last page is not
    // followed by an empty one: 100 records at 50 a page break once, before the 51st. The test is
    // for equality, so `linesPerPage` has to be positive.
    if (counter == linesPerPage) {
      pageBreak();
      header(++page);
      counter = 0;
    }
    line(r);
    ++counter;
  }
}

// --- Break-up ---

constexpr const char* kBreakupUnderline =
    "|_______|___|______|______|______|______|______|_______|_______|_______|_______|_______|_______|_______|_________|_________|\n";

void BreakupHeader(ReportWriter& out, bool lendingFile, int page, const std::string& runDate,
                   const std::string& brokerNumber) {
  out.Row(" %s%35s%11s%49s%2d\n\n", {Text(std::string(OrganisationName(lendingFile))), Text("Run-Date : "),
                                     Text(runDate), Text("Page:"), Num(page)});
  // Written without a line end, so that the client number in the next call lands on the same line.
  out.Raw("MUNTO (R) BreakUp  Details  Report");
  out.Row(" %35s%7s\n\n", {Text("Cl. No.  :"), Text(brokerNumber)});
  out.Raw(" __________________________________________________________________________________________________________________________\n");
  out.Raw("| Scrip |Day|Client|  Clientwise Breakup       |       | Total |       | Total | Total | Total |  Net  |  "
          "Gross  |  Gross  |\n");
  out.Raw("| Code  |   |Type  | L.M. | B.M. | L.F. | B.F. |  GP   |  L.M. |  GS   |  B.M. | B.F.  | L.F.  | Postn.|  "
          "Lend   |  Borrow |\n");
  out.Raw(kBreakupUnderline);
}

// Prints one record as a block: a totals row with the client columns blank, then a row for each
// client of each period with the totals columns blank, then a rule.
void MuntoBreakupLine(ReportWriter& out, const MuntoBreakupDetailRecord& r) {
  // The totals follow the headings, which put B.F. before L.F.; the client rows below use the
  // order L.M., B.M., L.F., B.F. The arguments must keep these two different orders.
  out.Row("|%7ld|%3s|%6s|%6s|%6s|%6s|%6s|%7ld|%7ld|%7ld|%7ld|%7ld|%7ld|%7ld|%9ld|%9ld|\n",
          {Num(r.scripCode), kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, Num(r.gp), Num(r.totalLendM), Num(r.gs),
           Num(r.totalBorrowM), Num(r.totalBorrowF), Num(r.totalLendF), Num(r.netPosition), Num(r.grossLend),
           Num(r.grossBorrow)});
  // Only the low byte of the day count is printed, read as a signed number: 5 stays 5, 261 also
  // gives 5, and 200 gives -56.
  for (const MuntoBreakupPeriod& p : r.periods)
    for (const MuntoBreakupClient& c : p.clients)
      out.Row("|%7s|%3ld|%6s|%6ld|%6ld|%6ld|%6ld|%7s|%7s|%7s|%7s|%7s|%7s|%7s|%9s|%9s|\n",
              {kBlank, Num(static_cast<int8_t>(static_cast<uint16_t>(p.days) & 0xFF)),
               Text(MuntoClientTypeText(c.clientType)), Num(c.lendM), Num(c.borrowM), Num(c.lendF), Num(c.borrowF),
               kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank});
  out.Raw(kBreakupUnderline);
}

}  // namespace

// Sorts in place. The sort is stable, so records with equal keys keep the order they had before,
// and a key not listed here leaves the list as it is.
void SortMuntoTouchlines(std::vector<MuntoTouchlineRecord>& scrips, MuntoSort key) {
  auto by = [&](auto less) { std::stable_sort(scrips.begin(), scrips.end(), less); };
  switch (key) {
    case MuntoSort::kScripCode:
      by([](const MuntoTouchlineRecord& a, const MuntoTouchlineRecord& b) { return a.scripCode < b.scripCode; });
      return;
    case MuntoSort::kScripId:
      by([](const MuntoTouchlineRecord& a, const MuntoTouchlineRecord& b) { return a.scripId < b.scripId; });
      return;
    case MuntoSort::kDays:
      by([](const MuntoTouchlineRecord& a, const MuntoTouchlineRecord& b) { return a.lendingDays < b.lendingDays; });
      return;
    default: return;
  }
}

// Prints the records in the order they stand in the file structure, so any sorting has to be done
// before this call.
void PrintCftTouchlines(ReportWriter& out, const MuntoTouchlineFile& file, bool lendingFile, int linesPerPage) {
  int page = 1, counter = 0;
  TouchlinePageHeader(out, file, lendingFile, page);
  for (const MuntoTouchlineRecord& r : file.scrips) {
    if (counter == linesPerPage) {
      // The closing rule must go out before the form feed to land at the foot of the page being
      // left.
      out.Raw(kTouchlineClosingRule);
      out.Raw("\f");
      TouchlinePageHeader(out, file, lendingFile, ++page);
      counter = 0;
    }
    TouchlineLine(out, r);
    ++counter;
  }
  // Closes the last page, which the loop never does, and also the headings-only page of a file
  // without scrips.
  out.Raw(kTouchlineClosingRule);
  out.Raw("\f");
}

// Reads only the first line; with no lines at all the result is a value-initialised header.
MuntoLimitsHeader MuntoLimitsKind(const std::vector<std::string_view>& lines) {
  if (lines.empty()) return {};
  return ReadMuntoLimitsHeader(lines[0]);
}

void PrintMuntoTraderLimits(ReportWriter& out, const MuntoLimitsHeader& header,
                            const std::vector<MuntoTraderLimitRecord>& records, bool lendingFile, int linesPerPage) {
  LimitsPages(
      records, linesPerPage, [&](int page) { TraderLimitsHeader(out, header, lendingFile, page); },
      [&](const MuntoTraderLimitRecord& r) {
        // Of the seven letters the first six stand before the lend limit and the seventh between
        // the two limits, which is why the row is written in two calls and the first has no line
        // end.
        const std::array<char, 7> y = MuntoRightsColumns(r.rightsWord);
        auto c = [](char letter) { return RowValue{int64_t{letter}}; };
        out.Row("|%2ld  |%-11s| %c  | %c  | %c  | %c  | %c  | %c  |%10d|",
                {Num(r.traderId), Text(r.traderName), c(y[0]), c(y[1]), c(y[2]), c(y[3]), c(y[4]), c(y[5]),
                 Num(r.grossLendLimit)});
        out.Row(" %c  |%10d|\n", {c(y[6]), Num(r.grossBorrowLimit)});
        out.Raw(kTraderLimitsRule);
      },
      [&] { out.Raw("\f\n\n\n"); });
  out.Row("\n\n%65s", {Text("***** End  Of   Traderwise Binary Report *****")});
  out.Raw("\f");
}

void PrintMuntoScripLimits(ReportWriter& out, const MuntoLimitsHeader& header,
                           const std::vector<MuntoScripLimitRecord>& records, bool lendingFile, int linesPerPage) {
  LimitsPages(
      records, linesPerPage, [&](int page) { ScripLimitsHeader(out, header, lendingFile, page); },
      [&](const MuntoScripLimitRecord& r) {
        out.Row("|%10ld|%-15s|%10ld|%10ld|\n",
                {Num(r.scripCode), Text(r.scripId), Num(r.lendLimit), Num(r.borrowLimit)});
      },
      [&] {
        // Scrip rows have no rule of their own, so the page is closed here before the form feed.
        out.Raw(kScripLimitsRule);
        out.Raw("\f\n\n\n");
      });
  // The break function runs only between pages, so the last page gets its closing rule here.
  out.Raw(kScripLimitsRule);
  out.Row("\n\n%20s", {Text("***** End  Of MUNTO Trader Scrip Report *****")});
  out.Raw("\f");
}

// An unlisted type gives a space, not a null pointer, so the result can always be printed as text.
const char* MuntoClientTypeText(int16_t clientType) {
  switch (clientType) {
    case 2: return "O";
    case 3: return "C";
    default: return " ";
  }
}

// Orders by scrip code; the stable sort keeps records of the same scrip in their earlier order.
void SortMuntoBreakup(std::vector<MuntoBreakupDetailRecord>& records) {
  std::stable_sort(records.begin(), records.end(),
                   [](const MuntoBreakupDetailRecord& a, const MuntoBreakupDetailRecord& b) {
                     return a.scripCode < b.scripCode;
                   });
}

void PrintMuntoBreakup(ReportWriter& out, const std::vector<MuntoBreakupDetailRecord>& records, bool lendingFile,
                       int linesPerPage, const std::string& runDate, const std::string& brokerNumber) {
  int page = 1, counter = 0;
  BreakupHeader(out, lendingFile, page, runDate, brokerNumber);
  for (const MuntoBreakupDetailRecord& r : records) {
    // Pages are counted in records, though each prints its totals row, its client rows and a rule.
    // With one period of two clients a record takes four lines, so 50 records would fill 200 lines
    // and not 50.
    if (counter == linesPerPage) {
      out.Raw("\f\n\n\n");
      BreakupHeader(out, lendingFile, ++page, runDate, brokerNumber);
      counter = 0;
    }
    MuntoBreakupLine(out, r);
    ++counter;
  }
  out.Row("\n\n%83s", {Text("***** End  Of MUNTO (R) BreakUp  Details  Report *****")});
  out.Raw("\f");
}

}  // namespace dorvik

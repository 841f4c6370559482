// The 6A7A rows and pages.
#include "common/row_format.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/records/pipe_scan.h"
#include "dorvik/reports/six_a_seven_a_report.h"

namespace dorvik {
namespace {

// A character cell; a field the line did not hold prints as a blank.

constexpr const char* kOrdinaryHeadingFormat =
    "%1c%6s%1c%4s%1c%2s%1c%7s%1c%2s%1c%3s%1c%9s%1c%19s%1c%10s%1c%12s%1c%3s%1c%5s%1c%25s%1c%20s%1c%5s%1c\n";
// The lending table leaves out two columns of the ordinary one, the delivery month of 3 and the
// block deal of 5. The ordinary columns add up to 132 and with 16 bars give 148 characters; the
// lending columns add up to 124 and with 14 bars give 138.
constexpr const char* kLendingHeadingFormat =
    "%1c%6s%1c%4s%1c%2s%1c%7s%1c%2s%1c%9s%1c%19s%1c%10s%1c%12s%1c%3s%1c%5s%1c%25s%1c%20s%1c\n";
constexpr const char* kOrdinaryClosingFormat =
    "%1c%6s%1c%4s%1c%2s%1c%7s%1c%2s%1c%3s%1c%9s%1c%18s%1c%10s%1c%12s%1c%3s%1c%5s%1c%25s%1c%20s%1c%5s%1c\n";
constexpr const char* kLendingClosingFormat =
    "%1c%6s%1c%4s%1c%2s%1c%7s%1c%2s%1c%9s%1c%18s%1c%10s%1c%12s%1c%3s%1c%5s%1c%25s%1c%20s%1c\n";

// The column texts of a heading line, a '|' before each and one after the last.
std::string Columns(const char* format, std::initializer_list<std::string> texts) {
  // The format needs one conversion for each bar and each text: 15 ordinary texts make 31 values
  // and 13 lending texts make 27.
  std::vector<RowValue> values;
  for (const std::string& t : texts) {
    values.push_back(kBar);
    values.push_back(t);
  }
  values.push_back(kBar);
  return FormatRow(format, values);
}

// The rules follow the column order of the matching heading format, so a column added or removed
// there has to be changed here too.
std::string ClosingRule(bool lendingFile) {
  if (lendingFile)
    return Columns(kLendingClosingFormat, {Rule(6), Rule(4), Rule(2), Rule(7), Rule(2), Rule(9), Rule(19), Rule(10),
                                           Rule(12), Rule(3), Rule(5), Rule(25), Rule(20)});
  return Columns(kOrdinaryClosingFormat, {Rule(6), Rule(4), Rule(2), Rule(7), Rule(2), Rule(3), Rule(9), Rule(19),
                                          Rule(10), Rule(12), Rule(3), Rule(5), Rule(25), Rule(20), Rule(5)});
}

void PageHeader(ReportWriter& out, const SixASevenAFirstLine& first, bool updatable, bool lendingFile,
                const std::string& brokerId, int page) {
  out.Row("\n%27s       %17s%-10s%10s%7s%-10s%10s%7s%3d\n\n",
          {Text(lendingFile ? "ZAG SHARE HOLDING LTD.   <6A7A  REPORT>" : "KUDRIN STOCK EXCHANGE LTD.   <6A7A  REPORT>"),
           Text("Date : "), Text(first.dateText), Text(" "), Text("Time : "), Text(first.timeText), Text(" "),
           Text(" Page: "), Num(page)});
  // Both titles fill 71 columns together with the blank cell after them, 38 + 33 and 63 + 8, so
  // the broker id starts at the same place in either report.
  if (updatable)
    out.Row("%38s%33s%12s%5s\n",
            {Text("Report of Non Confirmed 6A/7A Records "), Text(" "), Text("Broker Id. :"), Text(brokerId)});
  else
    out.Row("%63s%8s%12s%5s\n", {Text("Report of Confirmed and Previous Settlement (Returned) Records "), Text(" "),
                                 Text("Broker Id. :"), Text(brokerId)});
  out.Raw(" \n");
  // One blank and a rule as long as the space between the outer bars: 148 - 2 = 146 for the
  // ordinary table and 138 - 2 = 136 for the lending one.
  out.Raw(" " + Rule(lendingFile ? 136 : 146) + "\n");
  const std::string blanks9(9, ' '), blanks10(10, ' '), blanks25(25, ' '), blanks20(20, ' '), blanks6(6, ' ');
  if (!lendingFile) {
    out.Raw(Columns(kOrdinaryHeadingFormat,
                    {"Scrip ", "Cust", "ND", " Trade ", "B/", "Dly", "  Qty  ", "    Contract       ", "   Date   ",
                     "Cust/Client ", "Cnf", "6A/7A", "       Contract No       ", "     Comments       ", "Block"}));
    // The second heading line continues the first one column by column: "B/" above "S " reads as
    // B/S, and "Dly" above "Mth" as one title. Columns without a second word get blanks of their
    // full width.
    out.Raw(Columns(kOrdinaryHeadingFormat, {blanks6, "Code", "Fg", "  Id.  ", "S ", "Mth", blanks9,
                                             "    Value(Rs)      ", blanks10, "     Id     ", "Flg", " Id. ",
                                             blanks25, blanks20, "Deal "}));
    // clang-format off
    out.Raw("|------|----|--|-------|--|---|---------|-------------------|----------|------------|---|-----|-------------------------|--------------------|-----|\n");
    // clang-format on
  } else {
    out.Raw(Columns(kLendingHeadingFormat,
                    {"Scrip ", "Cust", "ND", " Trade ", "B/", "  Qty  ", "    Lending       ", "   Date   ",
                     "Cust/Client ", "Cnf", "6A/7A", "       Conf. Memo No.    ", "     Comments       "}));
    // In the lending table "L " stands under "B/", matching the 'L' that RecordLine prints in
    // place of 'S'.
    out.Raw(Columns(kLendingHeadingFormat, {blanks6, "Code", "Fg", "  Id.  ", "L ", blanks9, "    Value(Rs)      ",
                                            blanks10, "     Id     ", "Flg", " Id. ", blanks25, blanks20}));
    // clang-format off
    out.Raw("|------|----|--|-------|--|---------|-------------------|----------|------------|---|-----|-------------------------|--------------------|\n");
    // clang-format on
  }
}

// Collects the cells in three steps, common, per table and common again, then adds the block deal
// for ordinary files. The two formats below consume the values strictly in this order, bars and
// padding blanks included, so a cell added to a step needs its conversion at the same place in
// each format that uses it.
void RecordLine(ReportWriter& out, const SixASevenARow& r, bool lendingFile) {
  std::vector<RowValue> v = {kBar, Num(r.scripCode), kBar, Num(r.custodianCode), kBar, kSpace, LineLetter(r.ndFlag),
                             kBar, Num(r.tradeId),   kBar};
  if (!lendingFile) {
    v.insert(v.end(), {LineLetter(r.side), kSpace, kBar, kSpace, LineLetter(r.deliveryMode), kSpace, kBar});
  } else {
    // Turns the 'S' that ReadSixASevenARow stores for a lending row back into the 'L' of the file;
    // other letters pass unchanged.
    v.insert(v.end(), {LineLetter(r.side == 'S' ? 'L' : r.side), kSpace, kBar});
  }
  v.insert(v.end(), {Num(r.quantity), kBar, Text(SixASevenAValue(r.tradeValue)), kBar, Text(r.tradeDate), kBar,
                     Text(r.clientId), kBar, kSpace, LineLetter(r.confirmFlag), kSpace, kBar, Num(r.confirmationId), kBar,
                     Text(r.contractNo), kBar, Text(r.comments), kBar});
  if (!lendingFile) {
    // Only the value 1 prints 'Y'; 0 and other numbers print 'N'. Two blanks on either side fill
    // the column of 5.
    v.insert(v.end(), {Text("  "), LineLetter(r.blockDeal == 1 ? 'Y' : 'N'), Text("  "), kBar});
    out.Row("%1c%6ld%1c%4ld%1c%1c%1c%1c%7ld%1c%1c%1c%1c%1c%1c%1c%1c%9ld%1c%19s%1c%-10s%1c%-12s%1c%1c%1c%1c%1c%5ld%1c"
            "%-25s%1c%-20s%1c%2s%1c%2s%1c\n",
            v);
  } else {
    out.Row("%1c%6ld%1c%4ld%1c%1c%1c%1c%7ld%1c%1c%1c%1c%9ld%1c%19s%1c%-10s%1c%-12s%1c%1c%1c%1c%1c%5ld%1c%-25s%1c"
            "%-20s%1c\n",
            v);
  }
}

}  // namespace

SixASevenARow ReadSixASevenARow(std::string_view line, bool lendingFile) {
  SixASevenARow r;
  PipeScan s(line);
  // The chain stops at the first field or bar that does not match, and the fields after it keep
  // the values a new row starts with. Its result is not used, so a short line still gives a row:
  // one that ends after the quantity has its code, side and quantity, but no trade value read. The
  // order of the calls is the order of the fields in the line.
  s.Number32(r.scripCode) && s.Bar() && s.Number32(r.custodianCode) && s.Bar() && s.Char(r.ndFlag) && s.Bar() &&
      s.Number32(r.tradeId) && s.Bar() && s.Char(r.side) && s.Bar() && s.Char(r.deliveryMode) && s.Bar() &&
      s.Number32(r.quantity) && s.Bar() && s.Number(r.tradeValue) && s.Bar() && s.Text(r.tradeDate, 10) &&
      s.Bar() && s.Text(r.clientId, 12) && s.Bar() && s.Char(r.confirmFlag) && s.Bar() &&
      s.Number32(r.confirmationId) && s.Bar() && s.Text(r.contractNo, 25) && s.Bar() && s.Text(r.comments, 21) &&
      s.Bar() && s.Number16(r.blockDeal) && s.Bar();
  // Lending rows are held with 'S' for 'L', so code that works on rows meets the same side letter
  // for both kinds of file. RecordLine reverses this when it prints.
  if (lendingFile && r.side == 'L') r.side = 'S';
  return r;
}

SixASevenAFirstLine ReadSixASevenAFirstLine(std::string_view line) {
  SixASevenAFirstLine first;
  PipeScan s(line);
  // The time is read only if the date and the bar after it were found. The year step below is
  // outside the chain and is applied to the date in either case.
  s.Text(first.dateText, 119) && s.Bar() && s.Text(first.timeText, 119);
  first.dateText = WidenYearAt(first.dateText, 6);
  return first;
}

// Writes paise as rupees with two decimals: 123450 gives "1234.50" and -5 gives "-0.05". The sign
// is written separately because -5 / 100 is 0 and would lose it.
std::string SixASevenAValue(int64_t paise) {
  // Negated as an unsigned number, because the smallest int64_t has no positive counterpart and
  // negating it as signed would overflow.
  const uint64_t magnitude = paise < 0 ? 0 - static_cast<uint64_t>(paise) : static_cast<uint64_t>(paise);
  const uint64_t rest = magnitude % 100;
  // A rest below 10 needs its leading zero: 1207 paise leaves 7 and prints "12.07", not "12.7".
  return (paise < 0 ? "-" : "") + std::to_string(magnitude / 100) + (rest < 10 ? ".0" : ".") + std::to_string(rest);
}

// Breaks the page before the row that no longer fits, so 45 rows at 20 a page give pages of 20, 20
// and 5, and a full last page is not followed by an empty one. With no rows the output is one page
// header and its closing rule.
void PrintSixASevenA(ReportWriter& out, const SixASevenAFirstLine& first, const std::vector<SixASevenARow>& rows,
                     bool updatable, bool lendingFile, const std::string& brokerId, int linesPerPage) {
  const std::string closing = ClosingRule(lendingFile);
  int page = 1, counter = 0;
  PageHeader(out, first, updatable, lendingFile, brokerId, page);
  for (const SixASevenARow& r : rows) {
    if (counter == linesPerPage) {
      out.Raw(closing);
      // The form feed comes after the closing rule, so each table is closed on its own page. The
      // three line breaks put the header of a following page lower than that of the first page,
      // which has none before it.
      out.Raw("\f\n\n\n");
      PageHeader(out, first, updatable, lendingFile, brokerId, ++page);
      counter = 0;
    }
    RecordLine(out, r, lendingFile);
    ++counter;
  }
  out.Raw(closing);
  out.Raw("\f");
}

}  // namespace dorvik

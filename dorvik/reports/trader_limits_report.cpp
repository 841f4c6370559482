// The four trader limits reports: page headers, rows and closing rules.
#include <algorithm>
#include <cctype>

#include "common/row_format.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/records/munto_text_records.h"
#include "dorvik/records/pipe_scan.h"
#include "dorvik/reports/trader_limits_report.h"

namespace dorvik {
namespace {

// The title has no fixed width, so "Page:" moves with the organisation name and the file type; the
// page number itself is right-aligned in two columns.
void CommonHeader(ReportWriter& out, bool munto, bool lendingFile, int page) {
  const std::string title = std::string(OrganisationName(lendingFile)) +
                            (munto ? "  <MUNTO TRADER LIMITS>" : "  <NORMAL TRADER LIMITS>");
  out.Row(" %5s%s%10s%2d\n\n", {kEmpty, Text(title), Text("Page:"), Num(page)});
}

// Rows `linesPerPage` a page: before a row on a full page `pageEnd`, a form
// feed, "\n\n\n" and the next header.
template <class Rows, class Header, class Line, class PageEnd>
void Pages(ReportWriter& out, const Rows& rows, int linesPerPage, Header header, Line line, PageEnd pageEnd) {
  // The page is tested before a row, not after it, so a last page that is exactly full brings no
  // empty page behind it. With 20 a page, 40 rows give two headers and 45 rows give three, with
  // `pageEnd` called twice. The last page is left for the caller to close, and without rows the
  // header still prints. The equality test needs `linesPerPage` to be at least 1.
  int page = 1, counter = 0;
  header(page);
  for (const auto& r : rows) {
    if (counter == linesPerPage) {
      pageEnd();
      out.Raw("\f\n\n\n");
      header(++page);
      counter = 0;
    }
    line(r);
    // Counts rows, not printed lines: a binary control row takes two lines with its rule and still
    // counts as one.
    ++counter;
  }
}

// The data lines of a streamed file: behind its `headerLines`, up to the
// first empty line.
std::vector<std::string_view> DataLines(const std::vector<std::string_view>& lines, size_t headerLines) {
  // The result holds views into the caller's text, which must outlive it. A file with no more than
  // `headerLines` lines gives an empty list, and its report is then a header and a closing rule.
  std::vector<std::string_view> data;
  for (size_t i = headerLines; i < lines.size() && !lines[i].empty(); ++i) data.push_back(lines[i]);
  return data;
}

// --- Trader-wise ---

// clang-format off
constexpr const char* kOrdinaryRule = "|___|___________|__|__|__|__|__|__|__|__|__|_|__|__|__|__| _|__|__|______|______|__________|_________|_________|_________|_________|\n";
constexpr const char* kLendingRule = "|___|___________|__|__|__|__|__|_|__|__|__|__|__|_________|______|__________|_________|_________|_________|_________|\n";
// clang-format on

void TraderWiseHeader(ReportWriter& out, const TraderLimitsFirstLine& first, bool lendingFile, int page) {
  CommonHeader(out, false, lendingFile, page);
  out.Row(" %s%ld\n", {Text("Broker Id :"), Num(first.brokerId)});
  out.Row(" Traderwise Limits Report as on date:  %s\n", {Text(first.dateText)});
  if (!lendingFile) {
    // 130 is the table width without its two outer bars: the 26 fields of kOrdinaryRule take 105
    // columns and their 27 bars make it 132. The lending table below is 117 wide, hence 115 there.
    out.Raw(" " + Rule(130) + "\n");
    out.Raw("|Trd|Alias      |UT|CD|Re|Ac|OL|BT|Re|SL|6A|M|Re|Au|Cl|Re|Bl|UQ|UG|GrBuy |GrSell|NetValue  |  NetBuy | "
            "NetSell |  Single |Single   |\n");
    out.Raw("|r  |           |R |  |sF|ti|  |  |sF|  |7A|Q|sF|c |Re|sF|oc|L |L |      |      |          |    Qty  |   "
            "Qty   |  Qrd Qty|Qrd Val  |\n");
    out.Raw("|   |           |  |  |ld|ve|  |  |ld|  |  | |ld|  |c |ld|kD|  |  |      |      |          |         |     "
            "    |         |         | \n");
    out.Raw(kOrdinaryRule);
  } else {
    out.Raw(" " + Rule(115) + "\n");
    out.Raw("|Trd|Alias      |UT|CD|CR|Ac|6A|M|CR|Au|Cl|Se|Se|GLBorrow |GLLend|NetValue  |DefBorrow|DefLend  |  MaxQty "
            "|MaxVal   |\n");
    out.Raw("|r  |           |  |  |  |ti|7A|Q|EG|c |Re|tG|tS|         |      |          |         |         |        "
            " |         |\n");
    out.Raw("|   |           |  |  |  |ve|  | |  |  |c |BL|BL|         |      |          |         |         |        "
            " |         | \n");
    out.Raw(kLendingRule);
  }
}

// The format of field `i` (from 0) of a data line.
const char* TraderWiseFormat(size_t i, bool lendingFile) {
  // Counts columns from 1, and the tests run upwards, so a later test sees just what the earlier
  // ones left: of an ordinary line, field 11 is column 12 and one letter wide, while columns 13 to
  // 19 fall to the two-wide format. The widths have to agree with kOrdinaryRule and kLendingRule.
  // TraderWiseLine also takes the field's type from this text, so a 'c' may stand in letter
  // formats alone.
  const size_t n = i + 1;
  if (n == 1) return "|%-3d|";
  if (n == 2) return "%-11s|";
  if (!lendingFile) {
    if (n == 12) return "%1c|";
    if (n <= 19) return "%2c|";
    if (n <= 21) return "%6d|";
    if (n == 22) return "%10d|";
    return "%9d|";
  }
  if (n == 8) return "%1c|";
  if (n <= 13) return "%2c|";
  if (n == 14) return "%9d|";
  if (n == 15) return "%6d|";
  if (n == 16) return "%10d|";
  return "%9d|";
}

void TraderWiseLine(ReportWriter& out, std::string_view line, bool lendingFile) {
  // The counts are the columns of the two rules, 20 for lending and 26 for ordinary files; a
  // changed column has to be changed here, in TraderWiseFormat, in the headings and in the rule.
  const size_t used = lendingFile ? 20 : 26;
  const std::vector<std::string_view> f = MuntoFields(line, used);
  std::string text;
  for (size_t i = 0; i < f.size(); ++i) {
    const char* format = TraderWiseFormat(i, lendingFile);
    // A format with a 'c' prints the field's first character as a capital, and the others print a
    // number. Field 1 is handled first because the alias is text. The cast to unsigned char is
    // needed as toupper is undefined for negative values.
    const std::string_view kind(format);
    if (i == 1) text += FormatRow(format, {std::string(f[i])});
    else if (kind.find('c') != std::string_view::npos)
      text += FormatRow(format, {Letter(static_cast<char>(std::toupper(static_cast<unsigned char>(f[i][0]))))});
    else text += FormatRow(format, {Num(MuntoNumber(f[i]))});
  }
  out.Raw(text + "\n");
}

// --- Scrip-wise ---

constexpr const char* kScripWiseRule = "|_______________|_______________|_______________|_______________|\n";

// Both file kinds share the table and its rule; the lending flag changes the organisation name and
// the two limit headings.
void ScripWiseHeader(ReportWriter& out, const TraderLimitsFirstLine& first, bool lendingFile, int page) {
  CommonHeader(out, false, lendingFile, page);
  out.Row(" %s%ld\n", {Text("Broker Id :"), Num(first.brokerId)});
  out.Row(" ScripWise Limits as on Date : %s\n", {Text(first.dateText)});
  out.Raw(Rule(64) + "\n");
  out.Raw(lendingFile ? "|   Trader Id   |   Scrip Code  | Borrow Limit  |   Lend limit  |\n"
                      : "|   Trader Id   |   Scrip Code  |   Buy Limit   |   Sell limit  |\n");
  out.Raw(kScripWiseRule);
}

void ScripWiseLine(ReportWriter& out, std::string_view line) {
  const std::vector<std::string_view> f = MuntoFields(line, 5);
  std::string text;
  // Starts at 1 because the first of the five fields is not printed; the other four fill the four
  // columns. The first printed column also brings the row's opening bar.
  for (size_t i = 1; i < f.size(); ++i) text += FormatRow(i == 1 ? "|%15d|" : "%15d|", {Num(MuntoNumber(f[i]))});
  out.Raw(text + "\n");
}

// --- Binary control and lending scrip-wise ---

constexpr const char* kBinaryRule = "|____|___________|____|____|____|____|____|____|__________|____|__________|\n";
constexpr const char* kLendingScripRule = "|__________|_______________|__________|__________|\n";

void BinaryHeader(ReportWriter& out, const TraderLimitsFirstLine& first, bool lendingFile, int page) {
  CommonHeader(out, true, lendingFile, page);
  out.Row(" %s%ld\n", {Text("Broker Id :"), Num(first.brokerId)});
  out.Row("%2s Traderwise Munto Binary Control Detail Report as on date : %s\n", {kEmpty, Text(first.dateText)});
  out.Raw(" " + Rule(73) + "\n");
  out.Raw("|Trd.|Trader Name| No |UTrd|Trd | N  | X  |Llim|GrossLend |BLim|GrossBorr |\n");
  out.Raw("|No. |           |Rgts|    |Sec |Deal|Deal|    | Limit    |    | Limit    |\n");
  out.Raw(kBinaryRule);
}

// The one header that prints `listTraderId`: its rows carry no trader, so the trader of the list
// is named here.
void LendingScripHeader(ReportWriter& out, const TraderLimitsFirstLine& first, bool lendingFile, int page) {
  CommonHeader(out, true, lendingFile, page);
  out.Row("%s%ld\n", {Text("Broker Id :"), Num(first.brokerId)});
  out.Row("%6s Munto Scripwise limits for Trader : %ld   as on %s\n",
          {kEmpty, Num(first.listTraderId), Text(first.dateText)});
  out.Raw(" " + Rule(48) + "\n");
  out.Raw("|Scrip Code|  Scrip_Id     |Lend Limit|Borrow Lim|\n");
  out.Raw(kLendingScripRule);
}

}  // namespace

// The chain stops at the first step that fails and reports nothing; fields behind that point keep
// their defaults. "Binary Limits|12|" gives broker 12 and leaves `listTraderId` at 0. A wrong
// first line is caught later, when its kind word matches no report.
TraderLimitsFirstLine ReadTraderLimitsFirstLine(std::string_view line) {
  TraderLimitsFirstLine first;
  PipeScan s(line);
  s.Text(first.kindWord, 19) && s.Bar() && s.Number32(first.brokerId) && s.Bar() && s.Text(first.dateText, 11) &&
      s.Bar() && s.Number32(first.listTraderId) && s.Bar();
  return first;
}

// "Scripwise Limits" stands for two different reports, so the word alone is not enough and `munto`
// decides. The comparison is exact, capitals included: "ScripWise Limits" gives kNone.
TraderLimitsKind TraderLimitsKindOf(std::string_view kindWord, bool munto) {
  if (!munto) {
    if (kindWord == "TraderWise Limits") return TraderLimitsKind::kTraderWise;
    if (kindWord == "Scripwise Limits") return TraderLimitsKind::kScripWise;
    return TraderLimitsKind::kNone;
  }
  if (kindWord == "Binary Limits") return TraderLimitsKind::kBinaryControl;
  if (kindWord == "Scripwise Limits") return TraderLimitsKind::kLendingScripWise;
  return TraderLimitsKind::kNone;
}

bool IsTraderLimitsSummary(const std::vector<std::string_view>& lines) {
  // The size test guards lines[1]. A line shorter than the 11 characters compared is no problem,
  // since substr then returns what there is and the comparison fails.
  return lines.size() > 1 && lines[1].substr(0, 11) == "Trdr|Alias|";
}

// A line that breaks off before the rights word returns with the remaining fields at their
// defaults; one that breaks off later keeps what was read. The caller is not told of either.
BinaryControlRow ReadBinaryControlRow(std::string_view line) {
  BinaryControlRow r;
  PipeScan s(line);
  int64_t word = 0;
  if (!s.Number32(r.traderId) || !s.Bar() || !s.Text(r.traderName, 15) || !s.Bar() || !s.Number(word)) return r;
  // The word is read as 64 bits and cut to its low 32, so the same rights come out whether the
  // file has them signed or unsigned: 4294967295 and -1 both give -1.
  r.rightsWord = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(word)));
  s.Bar() && s.Number32(r.grossLendLimit) && s.Bar() && s.Number32(r.grossBorrowLimit) && s.Bar();
  return r;
}

// The file has the scrip id before the code, while the printed row has the code first.
LendingScripLimitRow ReadLendingScripLimitRow(std::string_view line) {
  LendingScripLimitRow r;
  PipeScan s(line);
  s.Text(r.scripId, 11) && s.Bar() && s.Number32(r.scripCode) && s.Bar() && s.Number32(r.lendLimit) && s.Bar() &&
      s.Number32(r.borrowLimit) && s.Bar();
  return r;
}

// The cast changes the type and not the bits; PrintBinaryControl casts the signed field the other
// way before it calls this.
std::array<char, 7> BinaryControlRights(uint32_t rightsWord) {
  return MuntoRightsColumns(static_cast<int32_t>(rightsWord));
}

void PrintTraderWiseLimits(ReportWriter& out, const TraderLimitsFirstLine& first,
                           const std::vector<std::string_view>& lines, bool lendingFile, int linesPerPage) {
  const char* rule = lendingFile ? kLendingRule : kOrdinaryRule;
  Pages(
      out, DataLines(lines, 3), linesPerPage,
      [&](int page) { TraderWiseHeader(out, first, lendingFile, page); },
      [&](std::string_view line) { TraderWiseLine(out, line, lendingFile); }, [&] { out.Raw(rule); });
  // Pages closes a page only when another follows, so the last one gets its rule here.
  // PrintScripWiseLimits and PrintLendingScripLimits do the same.
  out.Raw(rule);
}

void PrintScripWiseLimits(ReportWriter& out, const TraderLimitsFirstLine& first,
                          const std::vector<std::string_view>& lines, bool lendingFile, int linesPerPage) {
  Pages(
      out, DataLines(lines, 2), linesPerPage, [&](int page) { ScripWiseHeader(out, first, lendingFile, page); },
      [&](std::string_view line) { ScripWiseLine(out, line); }, [&] { out.Raw(kScripWiseRule); });
  out.Raw(kScripWiseRule);
}

void PrintBinaryControl(ReportWriter& out, const TraderLimitsFirstLine& first,
                        const std::vector<BinaryControlRow>& rows, bool lendingFile, int linesPerPage) {
  Pages(
      out, rows, linesPerPage, [&](int page) { BinaryHeader(out, first, lendingFile, page); },
      [&](const BinaryControlRow& r) {
        const std::array<char, 7> y = BinaryControlRights(static_cast<uint32_t>(r.rightsWord));
        // Six of the seven rights come before the lend limit and the seventh, y[6], stands between
        // the two limits under BLim, which is why the row is written in two parts.
        out.Row("|%ld   |%-11s| %c  | %c  | %c  | %c  | %c  | %c  |%10d|",
                {Num(r.traderId), Text(r.traderName), Letter(y[0]), Letter(y[1]), Letter(y[2]), Letter(y[3]),
                 Letter(y[4]), Letter(y[5]), Num(r.grossLendLimit)});
        out.Row(" %c  |%10d|\n", {Letter(y[6]), Num(r.grossBorrowLimit)});
        // Each row draws its own rule, so the page end callback is empty and no closing rule
        // follows the last row.
        out.Raw(kBinaryRule);
      },
      [] {});
  out.Row("\n\n%65s", {Text("***** End  Of   Traderwise Binary Report *****")});
  // Ends the last page; the two streamed reports write no form feed after their final rule.
  out.Raw("\f");
}

void PrintLendingScripLimits(ReportWriter& out, const TraderLimitsFirstLine& first,
                             const std::vector<LendingScripLimitRow>& rows, bool lendingFile, int linesPerPage) {
  Pages(
      out, rows, linesPerPage, [&](int page) { LendingScripHeader(out, first, lendingFile, page); },
      [&](const LendingScripLimitRow& r) {
        out.Row("|%10Fld|%-15Fs|%10Fld|%10Fld|\n",
                {Num(r.scripCode), Text(r.scripId), Num(r.lendLimit), Num(r.borrowLimit)});
      },
      [&] { out.Raw(kLendingScripRule); });
  out.Raw(kLendingScripRule);
  out.Row("\n\n%20s", {Text("***** End  Of Munto Trader Scrip Report *****")});
  out.Raw("\f");
}

}  // namespace dorvik

// The saved touchlines' rows and the two layouts' pages.
#include <algorithm>

#include "common/row_format.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/records/munto_text_records.h"
#include "dorvik/records/pipe_scan.h"
#include "dorvik/reports/touchlines_report.h"

namespace dorvik {
namespace {

// Compares instead of subtracting, because the difference of two 32-bit codes can overflow:
// 2000000000 less -2000000000 does not fit.
template <class Row>
int CompareCode(const Row& a, const Row& b) {
  return a.scripCode < b.scripCode ? -1 : a.scripCode > b.scripCode ? 1 : 0;
}
// Reduces the result of `compare`, whose size means nothing, to -1, 0 or 1. Digits are compared as
// characters too, so "10" comes before "9".
template <class Row>
int CompareId(const Row& a, const Row& b) {
  const int c = a.scripId.compare(b.scripId);  // byte order: capitals first
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}
// The stable sort keeps rows with equal keys in file order, so the same file prints the same way
// each time. The comparison must stay `< 0`: with `<= 0` equal rows would each precede the other,
// which the standard sorts do not allow.
template <class Row>
void SortRows(std::vector<Row>& rows, TouchlineSort sort) {
  if (sort == TouchlineSort::kScripCode)
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return CompareTouchlineByScripCode(a, b) < 0; });
  else
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return CompareTouchlineByScripId(a, b) < 0; });
}

// Rows `linesPerPage` a page: before a row on a full page the closing rule
// and "|\n\n\n", a form feed and the next page's header; after the last row
// the closing rule, "|\n" and a form feed.
template <class Row, class Header, class Line>
void TouchlinePages(ReportWriter& out, const std::vector<Row>& rows, int linesPerPage, const char* closingRule,
                    Header header, Line line) {
  // `counter` holds the rows already on the current page. The header is written before the loop,
  // so an empty list still gives one page with a header and a closing rule.
  int page = 1, counter = 0;
  header(page);
  for (const Row& r : rows) {
    // The page is closed when a further row arrives, not when it fills up, so no empty page
    // follows a full last one: 100 rows at 50 a page give two pages, the first closed by row 51.
    // `linesPerPage` must be at least 1; with 0 the first row would close an empty page and no
    // later row would break again.
    if (counter == linesPerPage) {
      out.Raw(closingRule);
      out.Raw("|\n\n\n\f");
      header(++page);
      counter = 0;
    }
    line(r);
    ++counter;
  }
  out.Raw(closingRule);
  out.Raw("|\n\f");
}

std::string Repeat(std::string_view piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// --- "Normal" ---

const std::string kNormalRule = Repeat("|~~~~~~~~~~~", 2) + Repeat("|~~~~~~~~~~", 6) + "|~~~~~~~~~~~~" + "|\n";
// Unlike the rule above it, this one lacks its last bar and newline, because `TouchlinePages` adds
// them with a different ending between pages and at the end. The widths 11, 11, six times 10 and
// 12 are those of the cells in `NormalLine`, 104 characters with the bars; change them together.
const std::string kNormalClosingRule = Repeat("|___________", 2) + Repeat("|__________", 6) + "|____________";

void NormalHeader(ReportWriter& out, const std::array<std::string, 3>& first, bool lendingFile, int page) {
  out.Row("%40s%20s%2d\n", {Text(lendingFile ? "       ZAG SHARE HOLDING LTD.   <NORMAL TOUCHLINES>"
                                             : "       KUDRIN STOCK EXCHANGE LTD.   <NORMAL TOUCHLINES>"),
                            Text("PgNum"), Num(page)});
  // The lending scheme's heading leaves out the third text, the index.
  if (lendingFile) out.Row("\n        %s            %s \n\n", {Text(first[0]), Text(first[1])});
  else out.Row("\n        %s            %s            %s\n\n", {Text(first[0]), Text(first[1]), Text(first[2])});
  out.Raw("\n" + kNormalRule);
  out.Raw(std::string("| ScripId   | ScripCode |  B_Rate  ") + (lendingFile ? "|  L_Rate  " : "|  O_Rate  ") +
          "|  Open    |  High    |  Low     |  Lt_Trd  | Trd Volume |\n");
  out.Raw(Repeat("|           ", 2) + Repeat("|          ", 6) + "|            |\n");
  out.Raw(kNormalRule);
}

void NormalLine(ReportWriter& out, const NormalTouchlineRow& r) {
  std::string line = FormatRow("|%11s|%11ld", {Text(r.scripId), Num(r.scripCode)});
  // The values follow the column order of the header. Zero and negative rates leave a blank cell
  // of the same width, so the later columns stay in line; 12345 paise prints as "    123.45".
  for (int32_t v : {r.buyRate, r.sellRate, r.openRate, r.highRate, r.lowRate, r.lastTradedRate})
    line += v >= 1 ? FormatRow("|%10.2f", {v / 100.0}) : std::string("|          ");
  line += r.tradedVolume >= 1 ? FormatRow("|%12ld", {Num(r.tradedVolume)}) : std::string("|            ");
  line += "|\n";
  out.Raw(line);
}

// --- "Munto" ---

const std::string kMuntoRule = Repeat("|~~~~~~~~~~~", 2) + Repeat("|~~~~~~~~", 8) + "|~~~~~~~~~~" + "|\n";
const std::string kMuntoClosingRule = Repeat("|___________", 2) + Repeat("|________", 8) + "|__________";

// Here the lending scheme changes the title alone; the three texts and the column names stay the
// same.
void MuntoHeader(ReportWriter& out, const std::array<std::string, 3>& first, bool lendingFile, int page) {
  out.Row("%40s%20s%2d\n", {Text(lendingFile ? "                  ZAG SHARE HOLDING LTD. <MUNTO TOUCHLINES>"
                                             : "                  KUDRIN STOCK EXCHANGE LTD. <MUNTO TOUCHLINES>"),
                            Text("PgNum"), Num(page)});
  out.Row("\n         %s             %s             %s\n\n", {Text(first[0]), Text(first[1]), Text(first[2])});
  out.Raw("\n" + kMuntoRule);
  out.Raw("| ScripId   | ScripCode | L_Rate | L_Qty  | LendYld| B_Rate | B_Qty  | BorrYld|Std_Rate|WeighAvg|Trd Volume|\n");
  out.Raw(Repeat("|           ", 2) + Repeat("|        ", 8) + "|          |\n");
  out.Raw(kMuntoRule);
}

void MuntoLine(ReportWriter& out, const MuntoTouchlineRow& r) {
  std::string line = FormatRow("|%11s|%11ld", {Text(r.scripId), Num(r.scripCode)});
  // The test is on the stored integer and the print on the scaled value, so the two are passed
  // separately. Only zero leaves the cell blank; a negative value is printed, unlike in
  // `NormalLine`: -250 gives "   -2.50".
  auto cell = [&](int32_t v, const char* format, RowValue value) {
    line += v != 0 ? FormatRow(format, {value}) : std::string("|        ");
  };
  cell(r.lendRate, "|%8.2f", r.lendRate / 100.0);
  cell(r.lendQuantity, "|%8.2f", static_cast<double>(r.lendQuantity));
  cell(r.lendYield, "|%8.2f", r.lendYield / 100.0);
  cell(r.borrowRate, "|%8.2f", r.borrowRate / 100.0);
  cell(r.borrowQuantity, "|%8ld", Num(r.borrowQuantity));
  cell(r.borrowYield, "|%8.2f", r.borrowYield / 100.0);
  cell(r.standardRate, "|%8.2f", r.standardRate / 100.0);
  cell(r.weightedAverage, "|%8.2f", r.weightedAverage / 100.0);
  line += r.tradedVolume != 0 ? FormatRow("|%10ld", {Num(r.tradedVolume)}) : std::string("|          ");
  line += "|\n";
  out.Raw(line);
}

}  // namespace

// Texts missing from the line stay empty. The array has three places, so the 3 passed to
// `MuntoFields` must not exceed its size.
std::array<std::string, 3> ReadTouchlineFirstLine(std::string_view line) {
  std::array<std::string, 3> texts;
  const std::vector<std::string_view> f = MuntoFields(line, 3);
  for (size_t i = 0; i < f.size(); ++i) texts[i] = std::string(f[i]);
  return texts;
}

// The position counts from zero, so 14 is the 15th character.
std::string NormalTouchlineDate(const std::string& dateText) { return WidenYearAt(dateText, 14); }

// Reads from left to right and stops at the first field or bar that does not fit, returning what
// it has so far. Later fields keep their zeros and print as blank cells: "ABC|500|12345|" yields
// an id, a code and a buy rate, and nothing more.
NormalTouchlineRow ReadNormalTouchline(std::string_view line) {
  NormalTouchlineRow r;
  PipeScan s(line);
  if (!s.Text(r.scripId, 11) || !s.Bar() || !s.Number32(r.scripCode) || !s.Bar()) return r;
  // The order of these pointers is the order of the fields in the file.
  for (int32_t* v : {&r.buyRate, &r.sellRate, &r.openRate, &r.highRate, &r.lowRate, &r.lastTradedRate})
    if (!s.Paise(*v) || !s.Bar()) return r;
  // The outcome is ignored on purpose: this is the last field, and the row is returned whether or
  // not a bar closes it.
  s.Number32(r.tradedVolume) && s.Bar();
  return r;
}

// Because empty fields are skipped, a value's place counts the filled fields before it, not the
// bars: in "ABC|500||7|" the 7 becomes the lend rate.
MuntoTouchlineRow ReadMuntoTouchlineRow(std::string_view line) {
  const std::vector<std::string_view> f = MuntoFields(line, 12);
  // A short line yields fewer fields; the missing ones are read as empty text instead of past the
  // end of the vector.
  auto field = [&](size_t i) { return i < f.size() ? f[i] : std::string_view{}; };
  MuntoTouchlineRow r;
  r.scripId = std::string(field(0).substr(0, 11));
  int32_t* numbers[] = {&r.scripCode,  &r.lendRate,       &r.lendQuantity, &r.lendYield,       &r.borrowRate,
                        &r.borrowQuantity, &r.borrowYield, &r.standardRate, &r.weightedAverage, &r.tradedVolume};
  // Field 0 is the scrip id, so entry `i` takes field `i + 1`: the code comes from field 1 and the
  // volume from field 10, which leaves field 11 for the status text.
  for (size_t i = 0; i < std::size(numbers); ++i) *numbers[i] = MuntoNumber(field(i + 1));
  r.statusText = std::string(field(11).substr(0, 11));
  return r;
}

// These overloads let `SortRows` call one name for either row type.
int CompareTouchlineByScripCode(const NormalTouchlineRow& a, const NormalTouchlineRow& b) { return CompareCode(a, b); }
int CompareTouchlineByScripId(const NormalTouchlineRow& a, const NormalTouchlineRow& b) { return CompareId(a, b); }
int CompareTouchlineByScripCode(const MuntoTouchlineRow& a, const MuntoTouchlineRow& b) { return CompareCode(a, b); }
int CompareTouchlineByScripId(const MuntoTouchlineRow& a, const MuntoTouchlineRow& b) { return CompareId(a, b); }

void SortTouchlines(std::vector<NormalTouchlineRow>& rows, TouchlineSort sort) { SortRows(rows, sort); }
void SortTouchlines(std::vector<MuntoTouchlineRow>& rows, TouchlineSort sort) { SortRows(rows, sort); }

// Rows are printed in the order given, so `SortTouchlines` has to run first.
void PrintNormalTouchlines(ReportWriter& out, const std::array<std::string, 3>& first,
                           const std::vector<NormalTouchlineRow>& rows, bool lendingFile, int linesPerPage) {
  TouchlinePages(
      out, rows, linesPerPage, kNormalClosingRule.c_str(),
      [&](int page) { NormalHeader(out, first, lendingFile, page); },
      [&](const NormalTouchlineRow& r) { NormalLine(out, r); });
}

void PrintMuntoTouchlines(ReportWriter& out, const std::array<std::string, 3>& first,
                          const std::vector<MuntoTouchlineRow>& rows, bool lendingFile, int linesPerPage) {
  TouchlinePages(
      out, rows, linesPerPage, kMuntoClosingRule.c_str(),
      [&](int page) { MuntoHeader(out, first, lendingFile, page); },
      [&](const MuntoTouchlineRow& r) { MuntoLine(out, r); });
}

}  // namespace dorvik

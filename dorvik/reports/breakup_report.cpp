// The break-up records and the two layouts' pages.
#include <algorithm>

#include "common/exchange_clock.h"
#include "common/row_format.h"
#include "dorvik/framework/report_row_values.h"
#include "dorvik/records/pipe_scan.h"
#include "dorvik/reports/breakup_report.h"

namespace dorvik {
namespace {

// The numbers of a line into `slots` in order, a '|' between two.
template <class Slot>
void ScanNumbers(std::string_view line, const std::vector<Slot>& slots) {
  // Scanning ends at the first bar or number that does not come. The slots not reached keep the
  // zeros the record was built with, so a short line still gives a complete record.
  PipeScan s(line);
  bool first = true;
  for (const Slot& slot : slots) {
    if (!first && !s.Bar()) return;
    first = false;
    int64_t v = 0;
    if (!s.Number(v)) return;
    // A wide value beyond 32 bits is held at the limit, while a narrow one keeps just its low 16
    // bits: 65537 becomes 1 and 40000 becomes -25536.
    if (slot.wide) *slot.wide = SaturateTo32(v);
    else *slot.narrow = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFFu));
  }
}
// One target of ScanNumbers. Exactly one pointer is set, and `wide` is tested first. The pointers
// reach into the record being read, so the record must not move before the scan is over.
struct Slot {
  int32_t* wide;
  int16_t* narrow;
};

// clang-format off
constexpr const char* kNormalUnderline = "|______|___|_____|_____|_____|_____|_____|_____|_______|_______|_______|_______|______|_______|______|______|______|______|______|\n";
constexpr const char* kMuntoUnderline = "|_______|______|______|______|______|______|_______|_______|_______|_______|_______|_______|_______|_________|_________|\n";
// clang-format on

void NormalHeader(ReportWriter& out, bool lendingFile, int page, const std::string& runDate,
                  const std::string& brokerNumber) {
  out.Row(" %s%35s%11s%49s%2d\n\n", {Text(std::string(OrganisationName(lendingFile))), Text("Run-Date : "),
                                     Text(runDate), Text("Page:"), Num(page)});
  out.Raw(" BreakUp  Details  Report");
  out.Row(" %35s%7s\n\n", {Text("Cl. No.  :"), Text(brokerNumber)});
  out.Raw(Rule(130) + "\n");
  out.Raw("|Scrip |           Client  Information         | Total | Total | Total | Total | Total| Total |  Net | "
          "Gross| Gross| Gross| Gross|\n");
  out.Raw("|      |_______________________________________|       |       |       |       |      |       | Posi-|   "
          "   |      |      |      |\n");
  out.Raw("| Code |No.| P.D.| S.D.| P.C.| S.C.| V.B.| S.B.|  P.D. |  S.D. |  P.C. |  S.C. |  V.B.|  S.B. | tion | "
          "Purch| Sell |  B.P.|  B.S.|\n");
  // The same rule closes each block, so a changed column width has to be carried into the rule,
  // the header texts and both row formats of NormalBlock.
  out.Raw(kNormalUnderline);
}

void MuntoHeader(ReportWriter& out, bool lendingFile, int page, const std::string& runDate,
                 const std::string& brokerNumber) {
  out.Row(" %s%35s%11s%44s%2d\n\n", {Text(std::string(OrganisationName(lendingFile))), Text("Run-Date : "),
                                     Text(runDate), Text("Page:"), Num(page)});
  out.Raw("Munto BreakUp  Details  Report");
  out.Row(" %35s%7s\n\n", {Text("Cl. No.  :"), Text(brokerNumber)});
  out.Raw(" " + Rule(118) + "\n");
  out.Raw("| Scrip |Client|  Clientwise Breakup       |       | Total |       | Total | Total | Total |  Net  |  "
          "Gross  |  Gross  |\n");
  out.Raw("| Code  |Type  | L.M. | B.M. | L.F. | B.F. |  G.P. |  L.M. |  G.S. |  B.M. | L.F.  | B.F.  | Postn.|  "
          "Lend   |  Borrow |\n");
  out.Raw(kMuntoUnderline);
}

// Prints four lines and a rule. The first line holds the scrip code, group 0 and the eleven
// totals; the other three hold one group each, with the code and total columns blank.
void NormalBlock(ReportWriter& out, const BreakupRecord& r) {
  auto group = [](const BreakupClientGroup& g) {
    return std::vector<RowValue>{Text(BreakupClientName(g.clientCode)), Num(g.purchDel), Num(g.sellDel),
                                 Num(g.purchCarF), Num(g.sellCarF), Num(g.vyajBadla), Num(g.shareBadla)};
  };
  std::vector<RowValue> first = {Num(r.scripCode)};
  for (RowValue& v : group(r.groups[0])) first.push_back(std::move(v));
  for (int32_t t : r.totals) first.push_back(Num(t));
  // 19 conversions for 19 values: the code, seven from the group and eleven totals. The two counts
  // must change together.
  out.Row("|%6ld|%3s|%5ld|%5ld|%5ld|%5ld|%5ld|%5ld|%7ld|%7ld|%7ld|%7ld|%6ld|%7ld|%6ld|%6ld|%6ld|%6ld|%6ld|\n", first);
  for (size_t i = 1; i < 4; ++i) {
    std::vector<RowValue> line = {kBlank};
    for (RowValue& v : group(r.groups[i])) line.push_back(std::move(v));
    // Blanks stand under the totals, and the format below takes them with %s where the first line
    // has %ld.
    for (int k = 0; k < 11; ++k) line.push_back(kBlank);
    out.Row("|%6s|%3s|%5ld|%5ld|%5ld|%5ld|%5ld|%5ld|%7s|%7s|%7s|%7s|%6s|%7s|%6s|%6s|%6s|%6s|%6s|\n", line);
  }
  out.Raw(kNormalUnderline);
}

// The totals get a line of their own above the two group lines. `unprintedTotal` is read from the
// file but has no column here.
void MuntoBlock(ReportWriter& out, const MuntoBreakupRecord& r) {
  out.Row("|%7ld|%6s|%6s|%6s|%6s|%6s|%7ld|%7ld|%7ld|%7ld|%7ld|%7ld|%7ld|%9ld|%9ld|\n",
          {Num(r.scripCode), kBlank, kBlank, kBlank, kBlank, kBlank, Num(r.gp), Num(r.totalLendMarket), Num(r.gs),
           Num(r.totalBorrowMarket), Num(r.totalLendFixed), Num(r.totalBorrowFixed), Num(r.netPosition),
           Num(r.grossLend), Num(r.grossBorrow)});
  // The columns run lendFixed, then borrowFixed, the reverse of the order in which
  // ReadMuntoBreakupRecord takes them from the file.
  for (const MuntoBreakupGroup& g : r.groups)
    out.Row("|%7s|%6s|%6ld|%6ld|%6ld|%6ld|%7s|%7s|%7s|%7s|%7s|%7s|%7s|%9s|%9s|\n",
            {kBlank, Text(MuntoBreakupClientName(g.clientType)), Num(g.lendMarket), Num(g.borrowMarket),
             Num(g.lendFixed), Num(g.borrowFixed), kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank,
             kBlank});
  out.Raw(kMuntoUnderline);
}

// Pages for both layouts; `header` and `block` supply what differs. With no records it still
// prints one header and the end marker.
template <class Record, class Header, class Block>
void BreakupPages(ReportWriter& out, const std::vector<Record>& records, int blocksPerPage, Header header, Block block,
                  const char* endMarker) {
  int page = 1, counter = 0;
  header(page);
  for (const Record& r : records) {
    // The test stands before the block, so a full last page is not followed by an empty one: 12
    // records at 6 a page break once, before the seventh. `blocksPerPage` must be at least 1.
    if (counter == blocksPerPage) {
      out.Raw("\f");
      header(++page);
      counter = 0;
    }
    block(r);
    ++counter;
  }
  out.Row("\n\n%83s", {Text(endMarker)});
  out.Raw("\f");
}

}  // namespace

// The pieces are views into `text`, which must outlive them. An empty text gives no pieces, and a
// final '\n' does not add an empty line.
std::vector<std::string_view> BreakupLines(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    const bool lastWithoutEnd = end == std::string_view::npos;
    if (lastWithoutEnd) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // Taken off before the line is cut, so a CR LF file neither gains a piece for the '\r' nor
    // hides an empty line behind it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The cutting loop below does nothing for an empty line, so its piece is added here.
    if (line.empty()) pieces.push_back(line);
    // A line of 450 characters gives pieces of 199, 199 and 52.
    for (size_t p = 0; p < line.size(); p += kBreakupPieceWidth) pieces.push_back(line.substr(p, kBreakupPieceWidth));
    at = end + 1;
  }
  return pieces;
}

// The order of the slots is the order of the numbers in the file: the scrip code, seven numbers
// for each of four groups, then eleven totals, 1 + 28 + 11 = 40.
BreakupRecord ReadBreakupLine(std::string_view line) {
  BreakupRecord r;
  std::vector<Slot> slots = {{&r.scripCode, nullptr}};
  for (BreakupClientGroup& g : r.groups) {
    slots.push_back({nullptr, &g.clientCode});
    for (int32_t* v : {&g.purchDel, &g.sellDel, &g.purchCarF, &g.sellCarF, &g.vyajBadla, &g.shareBadla})
      slots.push_back({v, nullptr});
  }
  for (int32_t& t : r.totals) slots.push_back({&t, nullptr});
  ScanNumbers(line, slots);
  return r;
}

// As ReadBreakupLine, with five numbers for each of two groups and ten totals: 1 + 10 + 10 = 21.
MuntoBreakupRecord ReadMuntoBreakupRecord(std::string_view line) {
  MuntoBreakupRecord r;
  std::vector<Slot> slots = {{&r.scripCode, nullptr}};
  for (MuntoBreakupGroup& g : r.groups) {
    slots.push_back({nullptr, &g.clientType});
    for (int32_t* v : {&g.lendMarket, &g.borrowMarket, &g.borrowFixed, &g.lendFixed}) slots.push_back({v, nullptr});
  }
  // `unprintedTotal` needs its slot although it is not printed; without it the two gross values
  // would each be read one number too early.
  for (int32_t* v : {&r.gp, &r.totalLendMarket, &r.gs, &r.totalBorrowMarket, &r.totalLendFixed, &r.totalBorrowFixed,
                     &r.netPosition, &r.unprintedTotal, &r.grossLend, &r.grossBorrow})
    slots.push_back({v, nullptr});
  ScanNumbers(line, slots);
  return r;
}

std::string BreakupClientName(int16_t code) {
  switch (code) {
    case 1: return "FI";
    case 2: return "OWN";
    case 3: return "C";
    case 4: return "WH";
    default: return std::to_string(code);
  }
}

std::string MuntoBreakupClientName(int16_t code) {
  switch (code) {
    case 1: return " ";
    case 2: return "O";
    case 3: return "C";
    default: return std::to_string(code);
  }
}

void SortBreakup(std::vector<BreakupRecord>& records) {
  std::stable_sort(records.begin(), records.end(),
                   [](const BreakupRecord& a, const BreakupRecord& b) { return a.scripCode < b.scripCode; });
}
void SortBreakup(std::vector<MuntoBreakupRecord>& records) {
  std::stable_sort(records.begin(), records.end(),
                   [](const MuntoBreakupRecord& a, const MuntoBreakupRecord& b) { return a.scripCode < b.scripCode; });
}

void PrintBreakup(ReportWriter& out, const std::vector<BreakupRecord>& records, bool lendingFile, int blocksPerPage,
                  const std::string& runDate, const std::string& brokerNumber) {
  BreakupPages(
      out, records, blocksPerPage, [&](int page) { NormalHeader(out, lendingFile, page, runDate, brokerNumber); },
      [&](const BreakupRecord& r) { NormalBlock(out, r); }, "***** End  Of  BreakUp  Details  Report *****");
}

void PrintMuntoBreakupData(ReportWriter& out, const std::vector<MuntoBreakupRecord>& records, bool lendingFile,
                           int blocksPerPage, const std::string& runDate, const std::string& brokerNumber) {
  BreakupPages(
      out, records, blocksPerPage, [&](int page) { MuntoHeader(out, lendingFile, page, runDate, brokerNumber); },
      [&](const MuntoBreakupRecord& r) { MuntoBlock(out, r); },
      "***** End  Of Munto  BreakUp  Details  Report *****");
}

std::string BreakupRunDate() {
  // The clock is read once, so that day, month and year belong to the same moment even around
  // midnight.
  const ExchangeDateTime now = ExchangeNow();
  return FormatRow("%02d/%02d/%04d", {int64_t{now.day}, int64_t{now.month}, int64_t{now.year}});
}

}  // namespace dorvik

// The break-up data report of `PRNTBRKUP`: one block per scrip of a
// break-up file (`BreakupFile`, "BU<ddmmyy>.DAT", or the lending
// program's `MuntoBreakupFile`), the normal layout's four client groups
// and eleven totals or the MUNTO layout's two groups and ten totals, 1 to 6
// blocks a page, optionally sorted on scrip code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dorvik/framework/report_steps.h"
#include "dorvik/framework/text_report_steps.h"

namespace dorvik {

inline constexpr int kBreakupCommand = 20012;
inline constexpr int kBreakupSelector = 2017;
inline constexpr int kBreakupFilter = 2018;
inline constexpr size_t kBreakupPieceWidth = 199;

struct BreakupClientGroup {
  int16_t clientCode = 0;
  int32_t purchDel = 0, sellDel = 0, purchCarF = 0, sellCarF = 0, vyajBadla = 0, shareBadla = 0;
};
struct BreakupRecord {
  std::array<BreakupClientGroup, 4> groups{};
  int32_t scripCode = 0;
  // cumPurchDel, cumSellDel, cumPurchCarF, cumSellCarF, cumVyajBadla,
  // cumShareBadla, cumNetPosition, grossPurchase, grossSell,
  // grossBadDelPurchase, grossBadDelSell
  std::array<int32_t, 11> totals{};
};

struct MuntoBreakupGroup {
  int16_t clientType = 0;
  int32_t lendMarket = 0, borrowMarket = 0, borrowFixed = 0, lendFixed = 0;
};
struct MuntoBreakupRecord {
  std::array<MuntoBreakupGroup, 2> groups{};
  int32_t scripCode = 0;
  int32_t gp = 0, totalLendMarket = 0, gs = 0, totalBorrowMarket = 0, totalLendFixed = 0, totalBorrowFixed = 0,
          netPosition = 0, unprintedTotal = 0, grossLend = 0, grossBorrow = 0;
};

// The file's lines as the report reads them: a line of more than 199
// characters in pieces of 199, each a line of its own; an empty line is
// a line.
std::vector<std::string_view> BreakupLines(std::string_view text);
// 40 (normal) or 21 (MUNTO) numbers, each behind a '|' but the first; the
// first that cannot be read stops the line.
BreakupRecord ReadBreakupLine(std::string_view line);
MuntoBreakupRecord ReadMuntoBreakupRecord(std::string_view line);

// The client column: normal {1 "FI", 2 "OWN", 3 "C", 4 "WH"}, MUNTO {1 " ",
// 2 "O", 3 "C"}; any other number prints as itself.
std::string BreakupClientName(int16_t code);
std::string MuntoBreakupClientName(int16_t code);

// By scrip code, equal codes in file order.
void SortBreakup(std::vector<BreakupRecord>& records);
void SortBreakup(std::vector<MuntoBreakupRecord>& records);

void PrintBreakup(ReportWriter& out, const std::vector<BreakupRecord>& records, bool lendingFile, int blocksPerPage,
                  const std::string& runDate, const std::string& brokerNumber);
void PrintMuntoBreakupData(ReportWriter& out, const std::vector<MuntoBreakupRecord>& records, bool lendingFile,
                           int blocksPerPage, const std::string& runDate, const std::string& brokerNumber);

struct BreakupOptions {
  TextReportInput input;
  std::string linesPerPage = "6";
  std::string brokerNumber;  // at most 9 characters
  bool sortOnScripCode = false;
  bool munto = false;
  std::string runDate;  // "%d/%m/%Y"
};
RunResult RunBreakupReport(const BreakupOptions& options, const SinkOpener& open, ReportUi& ui);

// Today's exchange date as "%d/%m/%Y" (two-digit day and month).
std::string BreakupRunDate();

}  // namespace dorvik

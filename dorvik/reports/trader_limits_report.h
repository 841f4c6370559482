// The trader limits report of `PRNTTRDLM`: the kind word of a limits file's
// (`TraderLimitsFile`)
// first line picks one of four reports. "Normal": the trader-wise (".TRD",
// ".STRD") and scrip-wise (".TSL", ".STSL") files kdp's trader limits and
// batch scrip-wise windows write, streamed line by line (ordinary or
// lending-scheme columns); "Munto": the lending scheme's binary control and
// scrip-wise limits files, loaded whole. Rows print in file order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dorvik/framework/report_steps.h"
#include "dorvik/framework/text_report_steps.h"
#include "dorvik/records/munto_text_records.h"

namespace dorvik {

inline constexpr int kTraderLimitsCommand = 20010;
inline constexpr int kTraderLimitsSelector = 2013;
inline constexpr int kTraderLimitsFilter = 2014;

// Line 1: "%[^|]|%ld|%[^|]|%ld|".
struct TraderLimitsFirstLine {
  std::string kindWord;  // at most 19 characters
  int32_t brokerId = 0;
  std::string dateText;  // at most 11 characters
  int32_t listTraderId = 0;
};
TraderLimitsFirstLine ReadTraderLimitsFirstLine(std::string_view line);

enum class TraderLimitsKind { kTraderWise, kScripWise, kBinaryControl, kLendingScripWise, kNone };
// The report a kind word names under the file type choice; kNone when it
// does not fit the choice.
TraderLimitsKind TraderLimitsKindOf(std::string_view kindWord, bool munto);
// kdp's trader limits window's "Save" summary: a ".TRD" whose column line
// starts "Trdr|Alias|"; its numbers would print as settings.
bool IsTraderLimitsSummary(const std::vector<std::string_view>& lines);

// The rows are the MUNTO dialog's: a binary control line
// "%ld|%[^|]|%ld|%ld|%ld|" and a lending scheme scrip-wise line
// "%F[^|]|%Fld|%Fld|%Fld|", read field by field.
using BinaryControlRow = MuntoTraderLimitRecord;
using LendingScripLimitRow = MuntoScripLimitRecord;
BinaryControlRow ReadBinaryControlRow(std::string_view line);
LendingScripLimitRow ReadLendingScripLimitRow(std::string_view line);

// 'Y' or 'N' under No Rgts, UTrd, Trd Sec, N Deal, X Deal, Llim, BLim.
std::array<char, 7> BinaryControlRights(uint32_t rightsWord);

// The four reports over a file's lines (line 1 included); each writes the
// whole report.
void PrintTraderWiseLimits(ReportWriter& out, const TraderLimitsFirstLine& first,
                           const std::vector<std::string_view>& lines, bool lendingFile, int linesPerPage);
void PrintScripWiseLimits(ReportWriter& out, const TraderLimitsFirstLine& first,
                          const std::vector<std::string_view>& lines, bool lendingFile, int linesPerPage);
void PrintBinaryControl(ReportWriter& out, const TraderLimitsFirstLine& first,
                        const std::vector<BinaryControlRow>& rows, bool lendingFile, int linesPerPage);
void PrintLendingScripLimits(ReportWriter& out, const TraderLimitsFirstLine& first,
                             const std::vector<LendingScripLimitRow>& rows, bool lendingFile, int linesPerPage);

struct TraderLimitsOptions {
  TextReportInput input;
  std::string linesPerPage = "50";
  bool munto = false;  // "Munto"; else "Normal"
};
// One Print: kComplete after "PRINTING COMPLETE", else kReset. No refusal
// ends the program.
RunResult RunTraderLimitsReport(const TraderLimitsOptions& options, const SinkOpener& open, ReportUi& ui);

}  // namespace dorvik

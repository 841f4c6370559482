// The 6A7A report of `PRNTSIXASEVENA`: a saved list of custodial trade
// confirmations (`SixASevenAFile`: updatable ".UPD" not yet confirmed,
// non-updatable ".NUP" confirmed and returned;
// the lending scheme's ".SUPD", ".SNUP"), one line per record in file
// order, 1 to 40 a page, in the ordinary or the lending-scheme columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dorvik/framework/report_steps.h"
#include "dorvik/framework/text_report_steps.h"

namespace dorvik {

inline constexpr int kSixASevenACommand = 20011;
inline constexpr int kSixASevenASelector = 2015;
inline constexpr int kUpdatableFilter = 2016;
inline constexpr int kNonUpdatableFilter = 2099;

struct SixASevenARow {
  int32_t scripCode = 0;
  int32_t custodianCode = 0;
  char ndFlag = 0;
  int32_t tradeId = 0;
  char side = 0;
  char deliveryMode = 0;
  int32_t quantity = 0;
  int64_t tradeValue = 0;  // paise
  std::string tradeDate;   // at most 10 characters
  std::string clientId;    // at most 12
  char confirmFlag = 0;
  int32_t confirmationId = 0;
  std::string contractNo;  // at most 25
  std::string comments;    // at most 21
  int16_t blockDeal = 0;
};

// The 15 fields of "%ld|%ld|%c|%ld|%c|%c|%ld|%I64d|%[^|]|%[^|]|%c|%ld|%[^|]|%[^|]|%hd|";
// in a lending-scheme file a side 'L' is kept as 'S'.
SixASevenARow ReadSixASevenARow(std::string_view line, bool lendingFile);
// Line 1 "%[^|]|%[^|]": DateText with its 7th and 8th characters (a
// two-digit year) widened to four digits, and TimeText.
struct SixASevenAFirstLine {
  std::string dateText, timeText;
};
SixASevenAFirstLine ReadSixASevenAFirstLine(std::string_view line);

// The value in rupees and two paise digits ("123.45", "0.05", "-1.05"):
// "%16I64d.%0.2I64d" of its two parts, the sign once before them.
std::string SixASevenAValue(int64_t paise);

void PrintSixASevenA(ReportWriter& out, const SixASevenAFirstLine& first, const std::vector<SixASevenARow>& rows,
                     bool updatable, bool lendingFile, const std::string& brokerId, int linesPerPage);

struct SixASevenAOptions {
  TextReportInput input;
  std::string linesPerPage = "40";
  std::string brokerId;  // "Brk ID", at most 9 characters
  bool updatable = true;  // "Updatable "; else "Non-Updatable "
};
RunResult RunSixASevenAReport(const SixASevenAOptions& options, const SinkOpener& open, ReportUi& ui);

}  // namespace dorvik

// The settlement master "SETLMAS_ddmm.TXT" of the test exchange: one line per
// trading day around the exchange date, "kind,number/year,dd-Mon-yyyy,...".
// The settlement number counts the trading days (Monday to Friday) of the
// financial year, April to March, and the year is the year the financial
// year ends in, so the test exchange, the stager and the tests that check the
// workstation's caption and trade files compute the same pair from a date.
//
// Besides the normal file, the scenarios the workstation must survive: no
// line for today, a blank file, a malformed number on today's line, and
// today's line only in the previous generation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/generators/master_generator.h"

namespace testexchange {

// Today's settlement number and financial year ("123/2014").
struct SettlementDay {
  int32_t number = 0;
  int32_t financialYear = 0;
};

// 1 for the first trading day of the financial year; 0 for a Saturday or a
// Sunday (no settlement).
SettlementDay SettlementDayFor(const MasterDate& date);

// "05-Mar-2014": the form the workstation compares field 3 with.
std::string SettlementDateText(const MasterDate& date);

// "SETLMAS_0503.TXT" for 5 March.
std::string SettlementMasterName(const MasterDate& date);

enum class SettlementScenario {
  kToday,            // today's line ("NA") after an auction line ("RA") for today
  kTodayMissing,     // no line for today in either file
  kBlank,            // the newest file is empty (the previous one has today)
  kBadNumber,        // today's line has a letter in its number (an earlier line is fine)
  kOnlyInPrevious,   // the newest file lacks today; the previous one has it
};

struct SettlementPlan {
  MasterDate date;         // the exchange date
  SettlementScenario scenario = SettlementScenario::kToday;
  int daysAround = 20;     // calendar days before and after the date that get lines
  int previousDaysBack = 3;  // the previous generation's file date, days before
};

struct SettlementFiles {
  std::filesystem::path newest, previous;  // previous empty when the scenario has none
  SettlementDay today;                     // what a correct reader finds (0/0 when it should find nothing)
  std::string newestBytes, previousBytes;
};

// The lines of one file for the trading days around `date`; with `withDate`
// false the line of `date` itself is left out.
std::vector<SettlementLine> SettlementLines(const MasterDate& date, int daysAround, bool withDate);
std::string SettlementLinesBytes(const std::vector<SettlementLine>& lines);

// Removes every "SETLMAS_*.TXT" in `folder` (created when missing) and writes
// the newest file of the scenario (named after the plan's date) and, where the
// scenario has one, the previous generation. False with `error` when a file
// cannot be written.
bool WriteSettlementMasters(const SettlementPlan& plan, const std::filesystem::path& folder, SettlementFiles& out,
                            std::string* error = nullptr);

}  // namespace testexchange

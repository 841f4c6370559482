/*
 * Builds the settlement master text files for an exchange date and a scenario.
 * WriteSettlementMasters checks the date, clears old generations from the folder, renders the
 * lines with and without the exchange date, and lets the scenario choose which text goes into the
 * newest and the previous file. Numbers come from counting weekdays since 1 April, and the
 * expected answer handed back uses the same count as the lines. Nothing is kept between calls.
 */
#include "testing/generators/settlement_master.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "testing/generators/generated_dates.h"

namespace testexchange {
namespace {

bool IsWeekend(int64_t dayNumber) {
  // The remainder is negative for days before day 0, so adding 11 lifts it to 5..17 before the
  // second modulo. Day 0 gives 4, a Thursday, and day -1 gives 3.
  const int weekday = int(((dayNumber % 7) + 11) % 7);  // 0 Sunday
  return weekday == 0 || weekday == 6;
}

// The year is named after its end: April 2024 gives 2025, March 2024 gives 2024.
int32_t FinancialYearOf(const MasterDate& d) { return d.month >= 4 ? d.year + 1 : d.year; }

MasterDate FinancialYearStart(const MasterDate& d) { return {d.month >= 4 ? d.year : d.year - 1, 4, 1}; }

bool WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  // Tested after the close, so a failed open, a failed write and a failed final flush all end up
  // here.
  if (!out) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

SettlementLine LineFor(const MasterDate& d, const char* kind) {
  const SettlementDay day = SettlementDayFor(d);
  return {kind, day.number, day.financialYear, SettlementDateText(d)};
}

}  // namespace

SettlementDay SettlementDayFor(const MasterDate& date) {
  const int64_t first = DayNumber(FinancialYearStart(date));
  const int64_t last = DayNumber(date);
  int32_t count = 0;
  // Both ends are included. Friday 5 April 2024 gives 5; Saturday the 6th also counts 5 here and
  // gains one below, ending at 6, the number Monday the 8th gets too.
  for (int64_t d = first; d <= last; ++d) {
    if (!IsWeekend(d)) ++count;
  }
  // A weekend date is a special session: it follows the last trading day.
  if (IsWeekend(last)) ++count;
  return {count, FinancialYearOf(date)};
}

std::string SettlementDateText(const MasterDate& date) {
  // Keeps the kMonthTitle index in range; the day is not checked.
  if (date.month < 1 || date.month > 12) return {};
  return TwoDigits(date.day) + "-" + kMonthTitle[date.month - 1] + "-" + std::to_string(date.year);
}

// The year is not part of the name, so the same day and month of two years share one file name.
std::string SettlementMasterName(const MasterDate& date) {
  return "SETLMAS_" + TwoDigits(date.day) + TwoDigits(date.month) + ".TXT";
}

std::vector<SettlementLine> SettlementLines(const MasterDate& date, int daysAround, bool withDate) {
  std::vector<SettlementLine> lines;
  // Goes from the earliest date to the latest, since a negative back makes DaysBefore step
  // forward. The exchange date is handled ahead of the weekend test, so it gets its lines even on
  // a Sunday.
  for (int back = daysAround; back >= -daysAround; --back) {
    const MasterDate d = DaysBefore(date, back);
    if (back == 0) {
      if (!withDate) continue;
      // An auction line for the day comes first; the reader skips it.
      SettlementLine auction = LineFor(d, "RA");
      // For 5 March 2024, number 242, the auction line says 742.
      auction.number += 500;
      lines.push_back(auction);
      lines.push_back(LineFor(d, "NA"));
      continue;
    }
    if (IsWeekend(DayNumber(d))) continue;
    lines.push_back(LineFor(d, "NA"));
  }
  return lines;
}

std::string SettlementLinesBytes(const std::vector<SettlementLine>& lines) {
  std::string out;
  for (const SettlementLine& l : lines) {
    out += l.kind + "," + std::to_string(l.number) + "/" + std::to_string(l.financialYear) + "," + l.date +
           ",T+1,EOD\n";
  }
  return out;
}

bool WriteSettlementMasters(const SettlementPlan& plan, const std::filesystem::path& folder, SettlementFiles& out,
                            std::string* error) {
  out = SettlementFiles{};
  // Comes before the folder is touched, so a rejected date deletes nothing.
  if (plan.date.month < 1 || plan.date.month > 12 || plan.date.day < 1 || plan.date.day > 31) {
    if (error) *error = "settlement master: invalid exchange date";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    if (error) *error = "cannot create " + folder.string() + ": " + ec.message();
    return false;
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    std::string upper = name;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    // The upper-case copy makes the match ignore letter case; the removal uses the entry's own
    // path.
    if (upper.rfind("SETLMAS_", 0) == 0 && upper.size() > 4 && upper.substr(upper.size() - 4) == ".TXT") {
      std::filesystem::remove(entry.path(), ec);
    }
  }

  const SettlementDay today = SettlementDayFor(plan.date);
  const std::string withToday = SettlementLinesBytes(SettlementLines(plan.date, plan.daysAround, true));
  const std::string withoutToday = SettlementLinesBytes(SettlementLines(plan.date, plan.daysAround, false));
  bool writePrevious = true;
  // out.today is set only where a reader should find the day; otherwise it keeps the 0/0 of the
  // reset above.
  switch (plan.scenario) {
    case SettlementScenario::kToday:
      out.newestBytes = withToday;
      out.previousBytes = withoutToday;
      out.today = today;
      break;
    case SettlementScenario::kTodayMissing:
      out.newestBytes = withoutToday;
      out.previousBytes = withoutToday;
      break;
    // newestBytes stays empty, so WriteFile creates a file of zero bytes.
    case SettlementScenario::kBlank:
      out.previousBytes = withToday;
      out.today = today;
      break;
    case SettlementScenario::kBadNumber: {
      // Today's line spoilt, a good copy of it after: the reader stops at the first.
      const std::string date = SettlementDateText(plan.date);
      // For 5 March 2024 this appends 242A/2024 and then 242/2024, both after the lines of the
      // later dates.
      out.newestBytes = withoutToday + "NA," + std::to_string(today.number) + "A/" +
                        std::to_string(today.financialYear) + "," + date + ",T+1,EOD\n" + "NA," +
                        std::to_string(today.number) + "/" + std::to_string(today.financialYear) + "," + date +
                        ",T+1,EOD\n";
      writePrevious = false;
      break;
    }
    case SettlementScenario::kOnlyInPrevious:
      out.newestBytes = withoutToday;
      out.previousBytes = withToday;
      out.today = today;
      break;
  }
  out.newest = folder / SettlementMasterName(plan.date);
  if (!WriteFile(out.newest, out.newestBytes, error)) return false;
  if (writePrevious) {
    out.previous = folder / SettlementMasterName(DaysBefore(plan.date, plan.previousDaysBack));
    // A previousDaysBack of 0 leads here; without the test the second write would replace the
    // newest file, which is already on disk.
    if (out.previous == out.newest) {
      if (error) *error = "settlement master: the previous generation has the newest's name";
      return false;
    }
    if (!WriteFile(out.previous, out.previousBytes, error)) return false;
  } else {
    out.previousBytes.clear();
  }
  return true;
}

}  // namespace testexchange

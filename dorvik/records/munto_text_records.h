// The lending program's '|'-separated MUNTO text files: touchlines
// (`MuntoTouchlineFile`, "*.CFT"), the "(R)" break-up details
// (`MuntoBreakupDetailFile`, "*.DAT") and the trader limits ("*.trd",
// "*.tsl"). Each line is read whole and becomes exactly one record, so the
// count and the load always agree; a number beyond 32 bits saturates and a
// text keeps at most its field's width.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorvik {

// A decimal number as the lending program writes it: optional blanks and
// tabs, a sign, digits up to the first non-digit ("" and letters 0),
// saturated to 32 bits. `parsed` (optional) tells whether digits were found.
int32_t MuntoNumber(std::string_view text, bool* parsed = nullptr);

// The runs of characters between '|' separators; empty runs are skipped, at
// most `limit` are taken.
std::vector<std::string_view> MuntoFields(std::string_view line, size_t limit);

struct MuntoTouchlineRecord {
  std::string scripId;  // at most 11 characters
  int32_t scripCode = 0;
  int32_t lendRate = 0;  // ten-thousandths of a rupee
  int32_t lendQuantity = 0;
  int32_t lendYield = 0;
  int32_t borrowRate = 0;
  int32_t borrowQuantity = 0;
  int32_t borrowYield = 0;
  int32_t standardRate = 0;
  int32_t weightedAverage = 0;
  int32_t tradedVolume = 0;
  std::string statusText;  // at most 3 characters; "BC" changes the yield columns
  int8_t lendingDays = 0;
};

struct MuntoTouchlineFile {
  std::array<std::string, 3> headerTexts;  // line 1, printed in every page header
  std::vector<MuntoTouchlineRecord> scrips;
};
// Line 1's three texts and one record per further line.
MuntoTouchlineFile ReadMuntoTouchlines(const std::vector<std::string_view>& lines);
MuntoTouchlineRecord ReadMuntoTouchline(std::string_view line);

// One client line of a lending period.
struct MuntoBreakupClient {
  int16_t clientType = 0;
  int32_t lendM = 0, borrowM = 0, borrowF = 0, lendF = 0;
};
struct MuntoBreakupPeriod {
  int16_t days = 0;
  std::array<int32_t, 2> unprinted{};
  std::array<MuntoBreakupClient, 2> clients{};
};
// The 76 numbers of one scrip's line.
struct MuntoBreakupDetailRecord {
  int32_t scripCode = 0;
  std::array<MuntoBreakupPeriod, 5> periods{};
  int32_t gp = 0, totalLendM = 0, gs = 0, totalBorrowM = 0, totalBorrowF = 0, totalLendF = 0, netPosition = 0,
          unprintedTotal = 0, grossLend = 0, grossBorrow = 0;
};
inline constexpr int kMuntoBreakupNumbers = 76;
// The numbers in order, each followed by '|'; a missing number leaves its
// field and the ones after it zero.
MuntoBreakupDetailRecord ReadMuntoBreakupLine(std::string_view line);

// Line 1 of a trader limits file.
enum class MuntoLimits { kNeither, kTraderWise, kScripWise };
struct MuntoLimitsHeader {
  MuntoLimits kind = MuntoLimits::kNeither;
  int32_t brokerId = 0;
  std::string dateText;  // at most 11 characters
  int32_t listTraderId = 0;
};
MuntoLimitsHeader ReadMuntoLimitsHeader(std::string_view line);

struct MuntoTraderLimitRecord {
  int32_t traderId = 0;
  std::string traderName;  // at most 15 characters
  int32_t rightsWord = 0;
  int32_t grossLendLimit = 0;
  int32_t grossBorrowLimit = 0;
};
MuntoTraderLimitRecord ReadMuntoTraderLimit(std::string_view line);

struct MuntoScripLimitRecord {
  int32_t scripCode = 0;
  std::string scripId;  // at most 11 characters
  int32_t lendLimit = 0;
  int32_t borrowLimit = 0;
};
MuntoScripLimitRecord ReadMuntoScripLimit(std::string_view line);

// The rights columns of the trader-wise report, 'Y' or 'N' each: No Rgts,
// UTrd, Trd Sec, N Deal, X Deal, Llim, BLim.
std::array<char, 7> MuntoRightsColumns(int32_t rightsWord);

}  // namespace dorvik

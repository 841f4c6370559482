// The hourly statistics page of a scrip as the report web server sends it,
// and its parser. The body is pieces between '#' (empty pieces skipped): the
// head "code|...|date" (year first, "yyyy-mm-dd"; no date: not traded today),
// one row a piece up to the last piece, which is not a row, each row
//   from "hh:mm", to "hh:mm", open, high, low, close, trades, quantity, value
// comma-separated, a missing value written null. The parser cleans the body
// of the nulls first, then reads it into a scratch table that replaces the
// caller's only when the whole page was good.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct HourlyStatRow {
  int32_t scripCode = 0;
  int32_t open = 0, high = 0, low = 0, close = 0;  // hundredths
  int32_t quantity = 0;
  int32_t trades = 0;
  double value = 0;  // rupees
  uint8_t fromHour = 0, fromMinute = 0, toHour = 0, toMinute = 0;
};

inline constexpr size_t kHourlyStatsRows = 10;
inline constexpr size_t kHourlyStatsPieces = 50;
inline constexpr size_t kHourlyStatsTextLimit = 99;  // a piece or a field
inline constexpr size_t kHourlyStatsCodeLimit = 7;
inline constexpr size_t kHourlyStatsDateLimit = 15;

struct HourlyStatsTable {
  std::array<HourlyStatRow, kHourlyStatsRows> rows{};
  int count = 0;
};

inline constexpr std::string_view kStatsNotAvailableText = "Data not available ";  // no page, or one too big
inline constexpr std::string_view kStatsHtmlText = "Data not available";          // an HTML page instead
inline constexpr std::string_view kStatsNotTradedText = "Not Traded today";
inline constexpr std::string_view kStatsTryLaterText = "Please try again later";
inline constexpr std::string_view kStatsNoAccessText = "You does not have access rights for ";

enum class HourlyStatsOutcome {
  kRows,          // the table holds the page's rows (none for a page of the head alone)
  kNotAvailable,  // "Data not available "
  kHtml,          // "Data not available"
  kNotTraded,     // the head has no date: the window closes, "Not Traded today"
  kOtherDay,      // the page is of another trading date: nothing said
  kOtherScrip,    // the page is of another scrip: nothing said
  kBadNumber,     // "Please try again later"
};

// Replaces every occurrence of `find` in `text`, one pass from the left:
// replacements are never rescanned and occurrences never overlap. Nothing
// happens for an empty text or find, or a replacement longer than find.
void ReplaceAllText(std::string& text, std::string_view find, std::string_view replacement);

// A numeric field: without its dots, nothing but decimal digits (the empty
// field included). A sign fails.
bool CheckStatsNumber(std::string_view field);

// Year (characters 1 to 4), month (6 and 7) and day (9 and 10) equal; each
// read stops at its first non-digit, the separators are not compared.
bool IsSameTradingDate(std::string_view a, std::string_view b);

// The offset just behind the first "\r\n\r\n", else behind the first
// "\n\r\n\r", else -1.
int32_t FindHttpBodyStart(std::string_view response);

// Parses `body` for the scrip `scripCode` on `tradingDate` ("yyyy-mm-dd").
// `table` changes only with kRows.
HourlyStatsOutcome ParseHourlyStatsPage(std::string body, int32_t scripCode, std::string_view tradingDate,
                                        HourlyStatsTable& table);

// The message a failed parse or fetch shows (empty for the silent ones).
std::string_view HourlyStatsMessage(HourlyStatsOutcome outcome);

// The corporate action rows of the market watch's information popup: from
// the scrip master record's book closure, record date, no-delivery and ex-
// dates, or, when the corporate action file was loaded, from what that file
// put into the record. Dates read day-month-year.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// One row of the shared corporate action table (78 bytes, packed).
#pragma pack(push, 1)
struct CorporateActionRow {
  char name[20];
  char start[11];
  char end[11];
  char purpose[32];
  uint32_t kind;  // 0 start, end and purpose; 1 a date and purpose; 2 a date only
};
#pragma pack(pop)
static_assert(sizeof(CorporateActionRow) == 78);

inline constexpr size_t kCorporateActionRows = 7;
using CorporateActionTable = std::array<CorporateActionRow, kCorporateActionRows>;

// "2024-03-15" -> "15-03-2024": the three '-'-separated parts in reverse
// order; an empty text stays empty, a text without three parts is unchanged.
std::string ReverseDateParts(std::string_view date);

// 1 when `date` (year-month-day; day-month-year for a segment 'X' scrip) is
// on or after the trading date, else 0 (a text that is no date included).
int IsExpiryOnOrAfterToday(std::string_view date, int32_t scrip);

// The rows of scrip `scrip` from its record's fields; the row count.
int BuildScripCorporateActionRows(int32_t scrip, CorporateActionTable& rows);

// With the corporate action file loaded: the table emptied, then at most
// four rows from what the file put into the record; the row count.
void FillCorporateActionTable(CorporateActionTable& rows);
int BuildCorporateActionLines(int32_t scrip, CorporateActionTable& rows);

// The popup's text for scrip `scrip` and its line count (0 without a scrip).
struct ScripInfoText {
  std::string text;
  int lines = 0;
};
ScripInfoText BuildScripInfoText(int32_t scrip);

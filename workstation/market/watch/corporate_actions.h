// The corporate action rows of the market watch's information popup: from
// the scrip master record's book closure, record date, no-delivery and ex-
// dates, or, when the corporate action file was loaded, from what that file
// put into the record. Dates read day-month-year.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "workstation/market/watch/watch_state.h"

// The label table's entry (Watch().purposes): a label and its line format.
using CorporateActionLabel = CorpActionPurpose;

// One labelled entry of the popup's corporate action lines (78 bytes, packed).
#pragma pack(push, 1)
struct CorporateActionLine {
  char name[20];
  char start[11];
  char end[11];
  char purpose[32];
  uint32_t kind;  // 0 start, end and purpose; 1 a date and purpose; 2 a date only
};
#pragma pack(pop)
static_assert(sizeof(CorporateActionLine) == 78);

inline constexpr size_t kCorporateActionRows = 7;
using CorporateActionTable = std::array<CorporateActionLine, kCorporateActionRows>;

// One row of the corporate action table the scrip help lists and the
// popup's lines are built from: a purpose and six dates, day first.
struct CorporateActionRow {
  char purpose[32];
  char exDate[11];
  char bookClosureStart[11];
  char bookClosureEnd[11];
  char recordDate[11];
  char noDeliveryStart[11];
  char noDeliveryEnd[11];
};
using CorporateActionRowTable = std::array<CorporateActionRow, kCorporateActionRows>;

// The one table of the workstation, shared by the scrip help window and
// BuildCorporateActionLines.
CorporateActionRowTable& CorporateActionRows();

// "2024-03-15" -> "15-03-2024": the three '-'-separated parts in reverse
// order; an empty text stays empty, a text beginning with a blank becomes
// empty, a text without three parts is unchanged.
std::string ReverseDateParts(std::string_view date);

// Copies `text` into a row's field, cut to it and terminated.
template <size_t N>
void PutCorporateActionText(char (&field)[N], std::string_view text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < n; ++i) field[i] = text[i];
  for (size_t i = n; i < N; ++i) field[i] = '\0';
}

// 1 when `date` (year-month-day; day-month-year for a segment 'X' scrip) is
// on or after the trading date, else 0 (a text that is no date included).
int IsExpiryOnOrAfterToday(std::string_view date, int32_t scrip);

// The rows of scrip `scrip` from its record's fields; the row count.
int BuildScripCorporateActionRows(int32_t scrip, CorporateActionTable& rows);

// With the corporate action file loaded: rows 0 and 1 of CorporateActionRows()
// from what the file put into the record of scrip `scrip`, by its kind (1 a
// record-date action, 2 a book-closure action, 3 both, book closure first;
// any other kind leaves both rows empty). Rows 2 to 6 are left alone.
void FillCorporateActionTable(int32_t scrip);
// The popup's lines of scrip `scrip` from CorporateActionRows(), filled by
// FillCorporateActionTable just before, and the ex-dates not before the
// trading date; the entry count (0 to 4).
int BuildCorporateActionLines(int32_t scrip, CorporateActionTable& lines);

// The popup's text for scrip `scrip` and its line count (0 without a scrip).
struct ScripInfoText {
  std::string text;
  int lines = 0;
};
ScripInfoText BuildScripInfoText(int32_t scrip);

// Scrip-wise limits lines of the batch load: a limits file (.TSL, fields
// split at '|') or a line typed in the window (split at blanks, ',' and
// '|'), checked field by field; the first failure gives its code and text.
// And the .TSL text written back: two header lines, one line a record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"

struct BatchLimitRecord {
  int32_t trader = 0;
  int32_t scripCode = 0;
  int32_t buyLimit = -1;   // quantity; -1 = no limit
  int32_t sellLimit = -1;
  char action = 'A';       // 'A' add, 'U' update, 'D' delete
  char state = 'V';        // 'V' listed, 'D' removed or submitted
  char replyText[102] = {};
};

enum class SwLineMode { kFile, kTyped };

// What a line is checked against.
struct SwLineChecks {
  NamedHook<bool(int32_t trader)> knownTrader{"SwLineChecks::knownTrader"};   // in the trader id list
  NamedHook<bool(int32_t scripCode)> knownScrip{"SwLineChecks::knownScrip"};  // in the scrip master
};

// 0 when `line` is a record (then in `record`, state 'V'), else the code of
// its first failing check (SwLimitLineText). A file line keeps its line feed
// (a line must end with '|' before it). A line longer than the 99
// characters a line is read with is one error, kSwLineTooLong, never a
// record and a broken one.
inline constexpr int kSwLineTooLong = 16;
int ParseSwLimitLine(std::string_view line, SwLineMode mode, const SwLineChecks& checks, BatchLimitRecord& record);

// The text of a parse code ("" for 0 and unknown codes).
std::string_view SwLimitLineText(int code);

inline constexpr size_t kSwLimitLineWidth = 99;

// The file's two header lines ("Scripwise Limits|1001|15-12-26|\n" and the
// column line) and one record line ("A|5|500112|100|-1|\n").
std::string SwLimitsFileHeader(int32_t member, int day, int month, int year);
std::string SwLimitsFileLine(const BatchLimitRecord& record);

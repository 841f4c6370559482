/*
 * Turns one line of text into a checked limit record, and a record back into a line of the file.
 * ParseSwLimitLine splits the line with Fields, then checks the fields from left to right and
 * stops at the first failure, whose code SwLimitLineText turns into words. Both limits go through
 * CheckLimit, which is given the codes to report. SwLimitsFileLine writes a form that file mode
 * splits back into the same fields.
 */
#include "workstation/limits/batches/sw_limit_lines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "workstation/orders/validation/order_validation.h"

namespace {

// The index is the code that the parser returns, so the order must stay as it is; the last entry,
// 16, belongs to kSwLineTooLong.
constexpr std::array<std::string_view, 17> kTexts = {
    "",
    "A/U/D flag not proper",
    "TraderId non numeric",
    "ScripCode non numeric",
    "Buy Limit Qty non numeric",
    "Sell Limit Qty non numeric",
    "Extra elements in this record",
    "Invalid Trader Id",
    "Invalid Scrip Code",
    "Allocation Failed",
    "Buy Limit Quantity exceeds limit",
    "Sell Limit Quantity exceeds limit",
    "Improper no of data",
    "Scripwise Limit is not allowed for SLP Scrips",
    "Invalid Buy Qty",
    "Invalid Sell Qty",
    "Record longer than 99 characters",
};

// Fields as the line is split: a file line at each '|' (empty fields kept:
// "a||b" has three), a typed line at runs of blanks, ',' and '|'.
std::vector<std::string_view> Fields(std::string_view line, SwLineMode mode) {
  std::vector<std::string_view> fields;
  if (mode == SwLineMode::kFile) {
    size_t start = 0;
    while (true) {
      const size_t bar = line.find('|', start);
      fields.push_back(line.substr(start, bar == line.npos ? line.npos : bar - start));
      if (bar == line.npos) break;
      start = bar + 1;
    }
    return fields;
  }
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '|')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != ',' && line[i] != '|') ++i;
    // Separators at the end of the line leave start equal to i, so no empty field is added: "A
    // 5,,500112 " gives three fields.
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

bool Only(std::string_view s, std::string_view allowed) {
  return !s.empty() && s.find_first_not_of(allowed) == s.npos;
}

// A limit field: '-' and digits only, at most 9 characters, not below -1
// and a proper number (no misplaced or repeated minus, no minus alone).
int CheckLimit(std::string_view field, int nonNumeric, int tooLong, int invalid, int32_t& out) {
  if (!Only(field, "-0123456789")) return nonNumeric;
  if (field.size() > 9) return tooLong;
  std::string text(field);
  // strtol stops at a misplaced minus and would read "5-3" as 5, so the text itself is checked as
  // well. The 9-character cap keeps the value within int32_t.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < -1 || CheckRateText(text, 'E') != 0) return invalid;
  out = int32_t(value);
  return 0;
}

}  // namespace

std::string_view SwLimitLineText(int code) {
  return code > 0 && size_t(code) < kTexts.size() ? kTexts[size_t(code)] : std::string_view();
}

int ParseSwLimitLine(std::string_view line, SwLineMode mode, const SwLineChecks& checks, BatchLimitRecord& record) {
  // A file line may have 100 characters if the last is its line feed; a typed line has 99 at most.
  if (line.size() > kSwLimitLineWidth + (mode == SwLineMode::kFile && line.ends_with('\n') ? 1 : 0)) {
    return kSwLineTooLong;
  }
  const std::vector<std::string_view> fields = Fields(line, mode);
  auto field = [&](size_t i) { return i < fields.size() ? fields[i] : std::string_view(); };
  BatchLimitRecord r;
  const std::string_view flag = field(0);
  if (flag.empty() || std::string_view("AUDaud").find(flag.front()) == std::string_view::npos) return 1;
  r.action = char(std::toupper(static_cast<unsigned char>(flag.front())));
  // A missing field is noticed only once those before it have passed: "A|5" gives 12 if trader 5
  // is known, while "A|x" gives 2.
  if (fields.size() < 2) return 12;
  if (!Only(field(1), "0123456789")) return 2;
  r.trader = int32_t(std::strtol(std::string(field(1)).c_str(), nullptr, 10));
  // An unset knownTrader hook rejects every trader with 7, and knownScrip below does the same with
  // 8.
  if (field(1).size() > 9 || r.trader == 0 || !(checks.knownTrader && checks.knownTrader(r.trader))) return 7;
  if (fields.size() < 3) return 12;
  if (!Only(field(2), "0123456789 ")) return 3;
  r.scripCode = int32_t(std::strtol(std::string(field(2)).c_str(), nullptr, 10));
  if (field(2).size() > 9 || !(checks.knownScrip && checks.knownScrip(r.scripCode))) return 8;
  if (fields.size() < 4) return 12;
  if (const int code = CheckLimit(field(3), 4, 10, 14, r.buyLimit)) return code;
  if (fields.size() < 5) return 12;
  // In "A|5|500112|100|-1|\n" the last bar puts the line feed into a sixth field. Without that bar
  // this field would be "-1\n" and fail with 5.
  if (const int code = CheckLimit(field(4), 5, 11, 15, r.sellLimit)) return code;
  // The 6th field (the line's end) is not checked; a 7th holding anything
  // but blanks is an extra element; later fields are ignored.
  if (fields.size() > 6 && field(6).find_first_not_of(" \r\n") != std::string_view::npos) return 6;
  r.state = 'V';
  // The caller's record is written only here, so a failed line leaves it unchanged.
  record = r;
  return 0;
}

std::string SwLimitsFileHeader(int32_t member, int day, int month, int year) {
  char first[64];
  std::snprintf(first, sizeof first, "Scripwise Limits|%ld|%02d-%02d-%02d|\n", long(member), day, month, year % 100);
  return std::string(first) + "Flag|TraderId|ScripCode|BuyLim|SellLim|\n";
}

// Any negative limit is written as -1, the only negative value CheckLimit accepts on reading.
std::string SwLimitsFileLine(const BatchLimitRecord& record) {
  char line[80];
  std::snprintf(line, sizeof line, "%c|%ld|%ld|%ld|%ld|\n", record.action, long(record.trader), long(record.scripCode),
                long(record.buyLimit < 0 ? -1 : record.buyLimit), long(record.sellLimit < 0 ? -1 : record.sellLimit));
  return line;
}

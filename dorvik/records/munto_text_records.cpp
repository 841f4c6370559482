/*
 * Parses the '|'-separated lines into records that own their texts. Touchlines are split by
 * MuntoFields, which drops empty fields, and limits lines by PlainFields, which keeps them; the
 * break-up reader walks its line itself because it must stop at the first missing number. Numbers
 * all go through MuntoNumber, and fields past the end of a line read as empty, giving 0 or an
 * empty text. The split pieces are views into the caller's line, which must stay alive while they
 * are used.
 */
#include "dorvik/records/munto_text_records.h"

#include <limits>

namespace dorvik {
namespace {

// Cuts without any error; a text shorter than the width is kept whole.
std::string Cut(std::string_view text, size_t width) { return std::string(text.substr(0, width)); }

// The fields between plain separators, empty ones kept (the limits files).
std::vector<std::string_view> PlainFields(std::string_view line) {
  // "7||9" gives "7", "" and "9", a trailing bar gives an empty last field, and an empty line
  // gives one empty field.
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
}

std::string_view Field(const std::vector<std::string_view>& fields, size_t i) {
  return i < fields.size() ? fields[i] : std::string_view{};
}

}  // namespace

int32_t MuntoNumber(std::string_view text, bool* parsed) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // At most one sign is taken: "+-5" stops at the minus and gives 0 with no digits found.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  bool digits = false;
  // The cap is 2147483648, the magnitude of the lowest 32-bit value, so that value still parses
  // exactly. Once the cap is reached, further digits are read but not added, which keeps the
  // 64-bit value from overflowing: "99999999999" stops at 9999999999 and then saturates to
  // 2147483647.
  constexpr int64_t kCap = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    digits = true;
    if (value < kCap) value = value * 10 + (text[i] - '0');
  }
  if (parsed) *parsed = digits;
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

std::vector<std::string_view> MuntoFields(std::string_view line, size_t limit) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (fields.size() < limit && start < line.size()) {
    size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) bar = line.size();
    // Positions in the result count non-empty runs, not columns: "A||5" puts "5" at index 1.
    if (bar > start) fields.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
  return fields;
}

MuntoTouchlineRecord ReadMuntoTouchline(std::string_view line) {
  // Thirteen fields: the scrip id, ten numbers, the status text and the lending days.
  const std::vector<std::string_view> f = MuntoFields(line, 13);
  MuntoTouchlineRecord r;
  r.scripId = Cut(Field(f, 0), 11);
  int32_t* numbers[] = {&r.scripCode,   &r.lendRate,       &r.lendQuantity, &r.lendYield,
                        &r.borrowRate,  &r.borrowQuantity, &r.borrowYield,  &r.standardRate,
                        &r.weightedAverage, &r.tradedVolume};
  // The pointer order is the file order, so number i comes from field i + 1; reordering the list
  // would load values into the wrong fields.
  for (size_t i = 0; i < std::size(numbers); ++i) *numbers[i] = MuntoNumber(Field(f, i + 1));
  r.statusText = Cut(Field(f, 11), 3);
  // Keeps the low byte and reads it as signed: 200 becomes -56 and 300 becomes 44.
  r.lendingDays = static_cast<int8_t>(static_cast<uint8_t>(MuntoNumber(Field(f, 12)) & 0xFF));
  return r;
}

MuntoTouchlineFile ReadMuntoTouchlines(const std::vector<std::string_view>& lines) {
  MuntoTouchlineFile file;
  // Must come before the reserve below, where size() - 1 would wrap for an empty list.
  if (lines.empty()) return file;
  // The limit of 3 equals the size of headerTexts, which keeps the loop's index in range.
  const std::vector<std::string_view> header = MuntoFields(lines[0], 3);
  for (size_t i = 0; i < header.size(); ++i) file.headerTexts[i] = std::string(header[i]);
  file.scrips.reserve(lines.size() - 1);
  for (size_t i = 1; i < lines.size(); ++i) file.scrips.push_back(ReadMuntoTouchline(lines[i]));
  return file;
}

MuntoBreakupDetailRecord ReadMuntoBreakupLine(std::string_view line) {
  // The fields in file order, with their widths.
  MuntoBreakupDetailRecord r;
  struct Slot {
    int32_t* wide;
    int16_t* narrow;
  };
  // Lists every target in file order: the scrip code, five periods of 3 + 2 * 5 = 13 numbers, and
  // ten totals, 1 + 65 + 10 = 76. The pointers lead into r, so r must not be moved while they are
  // in use.
  std::vector<Slot> slots;
  slots.reserve(kMuntoBreakupNumbers);
  slots.push_back({&r.scripCode, nullptr});
  for (MuntoBreakupPeriod& p : r.periods) {
    slots.push_back({nullptr, &p.days});
    slots.push_back({&p.unprinted[0], nullptr});
    slots.push_back({&p.unprinted[1], nullptr});
    for (MuntoBreakupClient& c : p.clients) {
      slots.push_back({nullptr, &c.clientType});
      for (int32_t* v : {&c.lendM, &c.borrowM, &c.borrowF, &c.lendF}) slots.push_back({v, nullptr});
    }
  }
  for (int32_t* v : {&r.gp, &r.totalLendM, &r.gs, &r.totalBorrowM, &r.totalBorrowF, &r.totalLendF, &r.netPosition,
                     &r.unprintedTotal, &r.grossLend, &r.grossBorrow})
    slots.push_back({v, nullptr});
  size_t at = 0;
  for (const Slot& slot : slots) {
    const size_t bar = line.find('|', at);
    const std::string_view piece = line.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at);
    bool parsed = false;
    const int32_t value = MuntoNumber(piece, &parsed);
    // An empty or non-numeric piece ends the line instead of being skipped, as position alone
    // gives a number its meaning. "5|30||7" sets the scrip code and the first period's days; the 7
    // is not stored.
    if (!parsed) break;
    // Narrow fields keep only the low 16 bits, so 70000 is stored as 4464.
    if (slot.wide) *slot.wide = value;
    else *slot.narrow = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF));
    if (bar == std::string_view::npos) break;
    at = bar + 1;
  }
  return r;
}

MuntoLimitsHeader ReadMuntoLimitsHeader(std::string_view line) {
  const std::vector<std::string_view> f = PlainFields(line);
  MuntoLimitsHeader h;
  // The names must match exactly, including case and spaces; otherwise the kind stays kNeither,
  // though the other fields are still read.
  const std::string kind = Cut(Field(f, 0), 19);
  if (kind == "Binary Limits") h.kind = MuntoLimits::kTraderWise;
  else if (kind == "Scripwise Limits") h.kind = MuntoLimits::kScripWise;
  h.brokerId = MuntoNumber(Field(f, 1));
  h.dateText = Cut(Field(f, 2), 11);
  h.listTraderId = MuntoNumber(Field(f, 3));
  return h;
}

MuntoTraderLimitRecord ReadMuntoTraderLimit(std::string_view line) {
  // Empty fields have to be kept here: "12||3|100|200" is trader 12 with no name, rights 3 and
  // limits 100 and 200.
  const std::vector<std::string_view> f = PlainFields(line);
  MuntoTraderLimitRecord r;
  r.traderId = MuntoNumber(Field(f, 0));
  r.traderName = Cut(Field(f, 1), 15);
  r.rightsWord = MuntoNumber(Field(f, 2));
  r.grossLendLimit = MuntoNumber(Field(f, 3));
  r.grossBorrowLimit = MuntoNumber(Field(f, 4));
  return r;
}

MuntoScripLimitRecord ReadMuntoScripLimit(std::string_view line) {
  const std::vector<std::string_view> f = PlainFields(line);
  MuntoScripLimitRecord r;
  r.scripId = Cut(Field(f, 0), 11);
  r.scripCode = MuntoNumber(Field(f, 1));
  r.lendLimit = MuntoNumber(Field(f, 2));
  r.borrowLimit = MuntoNumber(Field(f, 3));
  return r;
}

std::array<char, 7> MuntoRightsColumns(int32_t rightsWord) {
  const uint32_t w = static_cast<uint32_t>(rightsWord);
  auto yes = [](bool on) { return on ? 'Y' : 'N'; };
  // The second column needs bits 0 to 28 set and 29 to 31 clear, with bit 15 ignored because the
  // third column shows it. So 0x1FFFFFFF gives N Y Y Y Y N N, and 0x1FFF7FFF differs only in the
  // third column, N.
  return {yes(w == 0),           yes((w | 0x8000u) == 0x1FFFFFFFu), yes(w & 0x8000u),    yes(w & 0x40u),
          yes(w & 0x80u),        yes(w & 0x20000000u),             yes(w & 0x40000000u)};
}

}  // namespace dorvik

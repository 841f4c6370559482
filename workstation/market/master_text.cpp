/*
 * Turns the bytes of master files into fields, numbers and fixed-width texts. FieldLineReader
 * finds a line and its separators over the caller's bytes, and the parsers then take single
 * fields. The fields are views, not copies, so the bytes must outlive them. The parsers answer
 * nullopt for malformed text, while empty text counts as 0.
 */
#include "workstation/market/master_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

void CopyText(char* field, size_t width, std::string_view text) {
  if (width == 0) return;
  // One byte is kept back for the NUL: a field of width 8 takes at most 7 characters.
  size_t n = std::min(text.size(), width - 1);
  // An empty text (a field the line does not have) may have no bytes at all.
  if (n > 0) std::memcpy(field, text.data(), n);
  // Clearing the whole rest leaves no bytes of an earlier, longer text behind the NUL.
  std::memset(field + n, 0, width - n);
}

void CopyPadded(char* field, size_t width, std::string_view text, size_t padTo) {
  if (width == 0) return;
  padTo = std::min(padTo, width - 1);
  size_t n = std::min(text.size(), padTo);
  if (n > 0) std::memcpy(field, text.data(), n);
  // With width 6 and padTo 4, "AB" becomes A, B, two blanks and two NULs.
  std::memset(field + n, ' ', padTo - n);
  std::memset(field + padTo, 0, width - padTo);
}

std::string_view TextOf(const char* field, size_t width) {
  const void* end = width ? std::memchr(field, '\0', width) : nullptr;
  return std::string_view(field, end ? size_t(static_cast<const char*>(end) - field) : width);
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return TrimRightBlanks(text);
}

std::string_view TrimRightBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<int64_t> ParseIntegerInFull(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return 0;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A sign with nothing after it is malformed, unlike an empty field.
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  // The digits are gathered as an unsigned magnitude, and a negative number may reach one further
  // than a positive one.
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                  : uint64_t(std::numeric_limits<int64_t>::max());
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t digit = uint64_t(c - '0');
    // Tested before multiplying, so the value cannot wrap. After 922337203685477580 a positive
    // number may still take the digit 7 but not 8.
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // The lowest value is returned by name because its magnitude does not fit an int64_t that could
  // then be negated.
  if (negative) return value == limit ? std::numeric_limits<int64_t>::min() : -int64_t(value);
  return int64_t(value);
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  auto value = ParseInteger(text);
  if (!value || *value < std::numeric_limits<int32_t>::min() ||
      *value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return int32_t(*value);
}

std::optional<int64_t> ParseScaledDecimal(std::string_view text, int decimals) {
  text = TrimBlanks(text);
  if (text.empty()) return 0;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  size_t dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  // A lone sign or a lone point is refused, but ".5" and "5." are numbers.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 10;
  int64_t value = 0;
  for (char c : whole) {
    if (c < '0' || c > '9' || value > kLimit) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  int used = 0;
  bool roundUp = false;
  for (size_t i = 0; i < fraction.size(); ++i) {
    char c = fraction[i];
    if (c < '0' || c > '9') return std::nullopt;
    if (used < decimals) {
      if (value > kLimit) return std::nullopt;
      value = value * 10 + (c - '0');
      ++used;
    } else if (used == decimals && i == size_t(decimals)) {
      // Just the first digit past the wanted ones decides the rounding, though the rest must still
      // be digits. With 2 decimals "1.256" gathers 125 and the 6 makes it 126; "-1.235" gives
      // -124, as the sign is put on last.
      roundUp = c >= '5';
    }
  }
  // Missing decimals are filled with zeros: "12" with 2 decimals becomes 1200.
  for (; used < decimals; ++used) {
    if (value > kLimit) return std::nullopt;
    value *= 10;
  }
  if (roundUp) ++value;
  return negative ? -value : value;
}


std::vector<std::string_view> SplitFields(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  SplitFieldsInto(line, separator, fields);
  return fields;
}

void SplitFieldsInto(std::string_view line, char separator, std::vector<std::string_view>& fields) {
  // The vector is emptied but keeps its storage for the next line. An empty line gives one empty
  // field, and a separator at the end gives an empty last field.
  fields.clear();
  size_t start = 0;
  while (true) {
    size_t end = line.find(separator, start);
    if (end == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return;
    }
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
}

bool FieldLineReader::Next() {
  if (rest_.empty()) return false;
  const char* begin = rest_.data();
  const char* end = begin + rest_.size();
  const void* newline = std::memchr(begin, '\n', rest_.size());
  const char* at = newline ? static_cast<const char*>(newline) : end;
  // Room is checked once a word of eight bytes (which hold at most eight
  // separators) and once before the tail, not once a field.
  std::string_view* out = fields_.data();
  std::string_view* room = out + fields_.size();
  // Growing may move the array, so both pointers are worked out again from the number of fields
  // written.
  auto makeRoom = [&] {
    const size_t written = size_t(out - fields_.data());
    fields_.resize(std::max<size_t>(64, fields_.size() * 2));
    out = fields_.data() + written;
    room = fields_.data() + fields_.size();
  };
  const char* field = begin;
  const char* p = begin;
  // Eight bytes at a time: a byte of `x` is zero where the word holds the
  // separator, and `hits` has the top bit of exactly those bytes set.
  static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t spread = 0x0101010101010101ull * static_cast<unsigned char>(separator_);
  for (; at - p >= 8; p += 8) {
    if (room - out < 8) makeRoom();
    uint64_t word;
    std::memcpy(&word, p, 8);
    const uint64_t x = word ^ spread;
    // A zero byte of x gives 7F in the sum and so 80 in hits; a byte of 01 gives 80 in the sum and
    // 00 in hits. The sum of a byte is at most FE, so no carry reaches its neighbour.
    uint64_t hits = ~(((x & kLow7) + kLow7) | x | kLow7);
    // Each turn clears the lowest set bit, which takes the separators from left to right. Bit 23
    // shifted right by 3 names byte 2.
    for (; hits != 0; hits &= hits - 1) {
      const char* separator = p + (std::countr_zero(hits) >> 3);
      *out++ = std::string_view(field, size_t(separator - field));
      field = separator + 1;
    }
  }
  if (room - out < 8) makeRoom();  // the tail's seven bytes and the last field
  for (; p != at; ++p) {
    if (*p == separator_) {
      *out++ = std::string_view(field, size_t(p - field));
      field = p + 1;
    }
  }
  const char* lineEnd = at;
  // Steps over the LF too, while at still marks the end of the line for the CR test below.
  rest_.remove_prefix(size_t(at - begin) + (at != end ? 1 : 0));
  if (lineEnd != begin && lineEnd[-1] == '\r') {
    --lineEnd;
    // A separator just before the CR leaves the last field empty, as splitting the stripped line does.
    if (field > lineEnd) field = lineEnd;
  }
  *out++ = std::string_view(field, size_t(lineEnd - field));
  // The array keeps its full size between lines, so this count tells which entries belong to the
  // current one.
  fieldCount_ = size_t(out - fields_.data());
  line_ = std::string_view(begin, size_t(lineEnd - begin));
  return true;
}

int CompareCaseBlind(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    // Just A to Z are folded. As the bytes are compared unsigned, those above 7F sort after ASCII
    // in any locale.
    if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
    if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // When one text begins the other, the shorter comes first: "AB" stands before "abc".
  return a.size() < b.size() ? -1 : 1;
}

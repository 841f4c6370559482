/*
 * Walks one line from left to right with the cursor at_, turning field after field into text,
 * numbers or characters. The number readers share Digits, which does the parsing, and differ in
 * how they fit the result into the caller's field. Text and the number readers stop in front of
 * the '|', so the caller alternates them with Bar. A failure sets failed_ and leaves at_ where the
 * field began; later reads then return false, so one check at the end of the line is enough.
 */
#include "dorvik/records/pipe_scan.h"

#include <algorithm>
#include <limits>

namespace dorvik {

int32_t SaturateTo32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// An empty field fails, whether a '|' or the end of the line follows. The cursor passes the whole
// field even when width cuts the text, so Bar still finds its separator.
bool PipeScan::Text(std::string& out, size_t width) {
  if (failed_) return false;
  size_t end = line_.find('|', at_);
  if (end == std::string_view::npos) end = line_.size();
  if (end == at_) return Fail();
  out.assign(line_.substr(at_, std::min(width, end - at_)));
  at_ = end;
  return true;
}

bool PipeScan::Digits(int64_t& value, bool& negative) {
  if (failed_) return false;
  size_t i = at_;
  while (i < line_.size() && (line_[i] == ' ' || line_[i] == '\t' || line_[i] == '\r' || line_[i] == '\v' ||
                              line_[i] == '\f'))
    ++i;
  negative = false;
  if (i < line_.size() && (line_[i] == '+' || line_[i] == '-')) negative = line_[i++] == '-';
  const size_t first = i;
  uint64_t v = 0;
  constexpr uint64_t kCap = uint64_t{1} << 63;
  for (; i < line_.size() && line_[i] >= '0' && line_[i] <= '9'; ++i)
    if (v < kCap) v = v * 10 + static_cast<uint64_t>(line_[i] - '0');
  if (i == first) return Fail();
  if (v > kCap) v = kCap;
  // 2^63 has no positive int64_t, so the minimum is given directly instead of by negation.
  if (negative) value = v == kCap ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(v);
  else value = v >= kCap ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(v);
  at_ = i;
  return true;
}

bool PipeScan::Number(int64_t& out) {
  bool negative = false;
  int64_t v = 0;
  if (!Digits(v, negative)) return false;
  out = v;
  return true;
}

bool PipeScan::Number32(int32_t& out) {
  int64_t v = 0;
  if (!Number(v)) return false;
  out = SaturateTo32(v);
  return true;
}

bool PipeScan::Number16(int16_t& out) {
  int64_t v = 0;
  if (!Number(v)) return false;
  // Going through unsigned keeps the low bits: 70000 becomes 4464 and 40000 becomes -25536.
  out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFFu));
  return true;
}

// "12.5" reads 12, then cents 5 padded to 50, and gives 1250; "12.345" gives 1234. Without a point
// the number is already paise, so "1250" stays 1250.
bool PipeScan::Paise(int32_t& out) {
  bool negative = false;
  int64_t whole = 0;
  if (!Digits(whole, negative)) return false;
  if (at_ < line_.size() && line_[at_] == '.') {
    size_t i = at_ + 1;
    int64_t cents = 0;
    int taken = 0;
    for (; i < line_.size() && line_[i] >= '0' && line_[i] <= '9'; ++i)
      if (taken < 2) {
        cents = cents * 10 + (line_[i] - '0');
        ++taken;
      }
    for (; taken < 2; ++taken) cents *= 10;
    const int64_t magnitude =
        whole == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : (whole < 0 ? -whole : whole);
    const int64_t paise = magnitude > std::numeric_limits<int64_t>::max() / 100 ? std::numeric_limits<int64_t>::max()
                                                                              : magnitude * 100 + cents;
    // The sign comes from the flag because whole is 0 for "-0.50" and has lost it; the result here
    // is -50.
    whole = negative ? -paise : paise;
    at_ = i;
  }
  out = SaturateTo32(whole);
  return true;
}

bool PipeScan::Char(char& out) {
  if (failed_) return false;
  if (at_ >= line_.size()) return Fail();
  out = line_[at_++];
  return true;
}

bool PipeScan::Bar() {
  if (failed_) return false;
  if (at_ >= line_.size() || line_[at_] != '|') return Fail();
  ++at_;
  return true;
}

}  // namespace dorvik

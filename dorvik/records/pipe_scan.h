// A '|'-separated line read in a fixed order of fields, the way the saved
// touchline, trader limits, 6A7A and break-up files are written: a text runs
// to the next '|' (at least one character; it keeps at most its field's
// width), a number skips blanks and tabs and takes a sign and digits, a
// character is any one byte, and each separator must be there. The first
// field that does not fit stops the line: it and every field behind it keep
// what they held (zero).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dorvik {

class PipeScan {
 public:
  explicit PipeScan(std::string_view line) : line_(line) {}

  // A text of one or more characters up to the next '|' (not taken); at
  // most `width` of them are kept, the rest is passed over.
  bool Text(std::string& out, size_t width);
  // A whole number, saturated to 64 bits.
  bool Number(int64_t& out);
  // The same, kept in a 32-bit field (saturated) or a 16-bit one (its low 16 bits).
  bool Number32(int32_t& out);
  bool Number16(int16_t& out);
  // A price: a whole number of paise, or rupees with a decimal point and up
  // to two decimals (later decimals dropped) as the save writes them for
  // some scrips.
  bool Paise(int32_t& out);
  // Any one character.
  bool Char(char& out);
  // The separator.
  bool Bar();

  bool Failed() const { return failed_; }
  size_t Position() const { return at_; }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }
  bool Digits(int64_t& value, bool& negative);
  std::string_view line_;
  size_t at_ = 0;
  bool failed_ = false;
};

int32_t SaturateTo32(int64_t value);

}  // namespace dorvik

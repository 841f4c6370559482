// Text and number helpers of the master loaders: fixed-width record texts
// (NUL-terminated, optionally blank padded) and bounded parsing of the decimal
// fields the exchange's master files carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_lines.h"

// Copies at most `width` - 1 characters and ends the text with NUL; the rest
// of the field is cleared.
void CopyText(char* field, size_t width, std::string_view text);
// Cuts `text` to `padTo` characters, pads it with blanks to `padTo` and ends it
// with NUL (`padTo` < `width`).
void CopyPadded(char* field, size_t width, std::string_view text, size_t padTo);

template <size_t N>
void SetText(char (&field)[N], std::string_view text) {
  CopyText(field, N, text);
}
template <size_t N>
void SetPadded(char (&field)[N], std::string_view text, size_t padTo) {
  CopyPadded(field, N, text, padTo);
}
// The text of a field up to its NUL (or its whole width).
template <size_t N>
std::string_view TextOf(const char (&field)[N]) {
  const void* end = std::memchr(field, '\0', N);
  return std::string_view(field, end ? size_t(static_cast<const char*>(end) - field) : N);
}
std::string_view TextOf(const char* field, size_t width);

std::string_view TrimBlanks(std::string_view text);
std::string_view TrimRightBlanks(std::string_view text);

// The whole of ParseInteger, for text that is not a few plain digits.
std::optional<int64_t> ParseIntegerInFull(std::string_view text);

// Decimal integers: optional blanks around, optional sign, digits only.
// Empty text is 0 (an empty master field reads as empty text); anything else
// that is not a number in range is nullopt. Most master fields are a few
// plain digits: those are read in the caller, whose registers then hold the
// answer, and only the rest pays for the call.
inline std::optional<int64_t> ParseInteger(std::string_view text) {
  if (text.size() <= 18) {
    int64_t value = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
      const unsigned digit = unsigned(static_cast<unsigned char>(text[i])) - '0';
      if (digit > 9) break;
      value = value * 10 + int64_t(digit);
    }
    if (i == text.size()) return value;
  }
  return ParseIntegerInFull(text);
}
std::optional<int32_t> ParseInt32(std::string_view text);

// A decimal fraction ("0.05", "12", "-1.5") times 10^decimals, rounded to the
// nearest unit (half away from zero). Empty text is 0; malformed is nullopt.
std::optional<int64_t> ParseScaledDecimal(std::string_view text, int decimals);

// Fields separated by `separator`, numbered from 0; no field is cut.
std::vector<std::string_view> SplitFields(std::string_view line, char separator);
void SplitFieldsInto(std::string_view line, char separator, std::vector<std::string_view>& fields);

// The fields of a split line, numbered from 0.
using LineFields = std::span<const std::string_view>;

// Reads a text master a line at a time and splits each line into its fields
// in the same pass over the bytes: lines end at LF or CRLF (the end is not
// part of the line), a last line without an end is a line, and fields are
// those of SplitFields on the line. The fields stay valid until the next line.
class FieldLineReader {
 public:
  FieldLineReader(std::string_view bytes, char separator) : rest_(bytes), separator_(separator) {}
  // The next line; false when none is left.
  bool Next();
  std::string_view Line() const { return line_; }
  LineFields Fields() const { return LineFields(fields_.data(), fieldCount_); }

 private:
  std::string_view rest_;
  char separator_;
  std::string_view line_;
  // Room for the most fields a line has had so far, written in place: a line
  // pays for growing only when it has more.
  std::vector<std::string_view> fields_;
  size_t fieldCount_ = 0;
};

// Field `n` of a split line, empty when the line has fewer fields.
inline std::string_view FieldAt(LineFields fields, size_t n) {
  return n < fields.size() ? fields[n] : std::string_view();
}

// Case-insensitive comparison of ASCII texts: <0, 0, >0.
int CompareCaseBlind(std::string_view a, std::string_view b);

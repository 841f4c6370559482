// printf-style rows filled without handing a format to printf: every row is a
// fixed format of the program's own with typed values, and a value from a
// file or a peer is never read as a format. Zelm's logs and the report
// printer's reports are written with it.
//
// A conversion is '%', flags ('-' left-aligns, '0' pads numbers with zeros),
// a width, a precision ('.' and digits), a length that is read and ignored
// ("h", "hh", "l", "ll", "I64", and the "F" prefix), and a kind:
//   d i u   a signed decimal (the precision is the least number of digits:
//           "%0.2I64d" of 5 is "05");
//   c       the value's low byte, a NUL included, right-aligned in the width;
//   s       a text (a number prints as its decimal), right-aligned in the
//           width; a wider text prints whole; the precision cuts it;
//   f       a decimal with the precision's digits (6 by default), rounded from
//           the double's exact binary value, exact halves away from zero;
//   %%      a '%'.
// A conversion without a value prints nothing; a '%' before a character that
// is no kind (as "%\n") prints nothing and the character prints as it is.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using RowValue = std::variant<int64_t, std::string, double>;

std::string FormatRow(std::string_view format, std::span<const RowValue> values);
std::string FormatRow(std::string_view format, std::initializer_list<RowValue> values);
// The same, appended to `out` (the reports' writers keep one buffer).
void AppendRow(std::string& out, std::string_view format, std::span<const RowValue> values);

// A format read once, for rows made many times with it: the same rows as
// AppendRow's, without reading the format again for each.
class RowFormat {
 public:
  explicit RowFormat(std::string_view format);
  RowFormat(const RowFormat&);
  RowFormat& operator=(const RowFormat&);
  ~RowFormat();
  void Append(std::string& out, std::span<const RowValue> values) const;
  int Conversions() const { return conversions_; }

 private:
  struct Piece;
  std::string format_;
  std::vector<Piece> pieces_;
  int conversions_ = 0;
};

// The number of conversions in a format (%% not counted), for checking that
// a row's values and its format agree.
int CountConversions(std::string_view format);

// `value` with `decimals` digits after the point, rounded from its exact
// binary value with exact halves away from zero: 0.125 "0.13", -0.125
// "-0.13", 2.675 "2.67" (stored as 2.67499...).
std::string FormatFixed(double value, int decimals);

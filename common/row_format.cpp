/*
 * Builds text rows from a printf-like format and a list of typed values. ReadFormat walks the
 * format, has ParseConversion read each '%', and hands plain text and conversions to its caller's
 * two callbacks. AppendRow prints from them at once, CountConversions counts, and RowFormat stores
 * them as pieces so that Append can print many rows without parsing again. Conversions take the
 * values in order, through AppendValue and Pad.
 */
#include "common/row_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

struct Conversion {
  bool leftAlign = false;
  bool zeroPad = false;
  int width = 0;
  // -1 means no '.' was given; a '.' without digits gives 0.
  int precision = -1;
  char kind = 0;      // 'd', 'c', 's', 'f', '%', or 0 for none
  size_t length = 0;  // characters of the conversion, '%' included
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the conversion starting at format[at] == '%'.
Conversion ParseConversion(std::string_view format, size_t at) {
  Conversion c;
  size_t i = at + 1;
  if (i < format.size() && format[i] == '%') {
    c.kind = '%';
    c.length = 2;
    return c;
  }
  // '+', ' ' and '#' are accepted but change nothing: "%+d" prints 5 as "5".
  for (; i < format.size(); ++i) {
    if (format[i] == '-') c.leftAlign = true;
    else if (format[i] == '0') c.zeroPad = true;
    else if (format[i] != '+' && format[i] != ' ' && format[i] != '#') break;
  }
  while (i < format.size() && IsDigit(format[i])) c.width = c.width * 10 + (format[i++] - '0');
  if (i < format.size() && format[i] == '.') {
    c.precision = 0;
    ++i;
    while (i < format.size() && IsDigit(format[i])) c.precision = c.precision * 10 + (format[i++] - '0');
  }
  // One 'F' and the sizes I64, l and h are read past, because each value carries its own type. `i`
  // never exceeds the format's size, so substr can't throw on a format that ends early.
  if (i < format.size() && format[i] == 'F') ++i;
  if (format.substr(i, 3) == "I64") {
    i += 3;
  } else {
    while (i < format.size() && (format[i] == 'l' || format[i] == 'h')) ++i;
  }
  if (i < format.size()) {
    switch (format[i]) {
      case 'd': case 'i': case 'u': c.kind = 'd'; ++i; break;
      case 'c': case 's': case 'f': c.kind = format[i]; ++i; break;
      default: break;  // no kind: the '%' prints nothing, the character stays
    }
  }
  // At least 1, which keeps ReadFormat moving. "%5y" gives length 2 and no kind, so the "%5"
  // vanishes and the "y" is printed as text.
  c.length = i - at;
  return c;
}

// `zeroFill`: a number that takes '0' padding (an integer without a
// precision, or a decimal).
void Pad(std::string& out, std::string_view text, const Conversion& c, bool zeroFill) {
  const size_t width = c.width > 0 ? static_cast<size_t>(c.width) : 0;
  if (text.size() >= width) {
    out += text;
  } else if (c.leftAlign) {
    out += text;
    out.append(width - text.size(), ' ');
  } else if (zeroFill && c.zeroPad) {
    // Zeros go between sign and digits: -5 under "%04d" becomes "-005".
    const size_t sign = (!text.empty() && text[0] == '-') ? 1 : 0;
    out += text.substr(0, sign);
    out.append(width - text.size(), '0');
    out += text.substr(sign);
  } else {
    out.append(width - text.size(), ' ');
    out += text;
  }
}

// The precision is a least number of digits, sign not counted: "%.3d" prints -5 as "-005". Once a
// precision is given, the width is filled with blanks even if the format asks for zeros.
void AppendNumber(std::string& out, int64_t value, const Conversion& c) {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  std::string_view text(digits, static_cast<size_t>(end - digits));
  if (c.precision >= 0) {
    const size_t sign = (!text.empty() && text[0] == '-') ? 1 : 0;
    const size_t have = text.size() - sign;
    if (have < static_cast<size_t>(c.precision)) {
      std::string padded(text);
      padded.insert(sign, static_cast<size_t>(c.precision) - have, '0');
      Pad(out, padded, c, false);
      return;
    }
  }
  Pad(out, text, c, c.precision < 0);
}

// Decimals lose their fraction (2.9 gives 2). NaN gives 0 and values out of range stop at the
// nearest limit, since casting those directly is undefined.
int64_t AsInteger(const RowValue& v) {
  if (const auto* n = std::get_if<int64_t>(&v)) return *n;
  if (const auto* d = std::get_if<double>(&v)) {
    if (!(*d == *d)) return 0;
    if (*d >= 9.2233720368547758e18) return INT64_MAX;
    if (*d <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(*d);
  }
  return 0;
}

double AsDouble(const RowValue& v) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* n = std::get_if<int64_t>(&v)) return static_cast<double>(*n);
  return 0.0;
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
  if (decimals < 0) decimals = 6;
  // With this cap the longest result is a sign, 309 digits, the point and 60 decimals: 371
  // characters, which fits the buffer.
  if (decimals > 60) decimals = 60;
  char buffer[400];
  double shown = value;
  if (std::isfinite(value) && value != 0.0) {
    // value = m * 2^e with m odd; value * 10^decimals is an exact half
    // exactly when e == -(decimals + 1). The C library rounds that half to
    // even; the next double away from zero rounds it away.
    int exponent = 0;
    // For 0.125 with 2 decimals, m shrinks to 1 and e becomes -3, which equals -(2 + 1), so the
    // result is "0.13" and not "0.12".
    const double mantissa = std::frexp(std::fabs(value), &exponent);
    int64_t m = static_cast<int64_t>(std::ldexp(mantissa, 53));
    int e = exponent - 53;
    while (m != 0 && (m & 1) == 0) {
      m >>= 1;
      ++e;
    }
    if (e == -(decimals + 1)) shown = std::nextafter(value, value > 0 ? INFINITY : -INFINITY);
  }
  const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, shown);
  if (n <= 0) return {};
  if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), "%.*f", decimals, shown);
  big.resize(static_cast<size_t>(n));
  return big;
}

namespace {

void AppendValue(std::string& out, const Conversion& c, const RowValue& v) {
  switch (c.kind) {
    case 'd':
      if (!std::holds_alternative<std::string>(v)) AppendNumber(out, AsInteger(v), c);
      break;
    case 'c': {
      if (std::holds_alternative<std::string>(v)) break;
      // Only the low byte counts: 321 is 0x141 and prints as 'A'.
      const char ch = static_cast<char>(AsInteger(v) & 0xFF);
      Pad(out, std::string_view(&ch, 1), c, false);
      break;
    }
    case 's':
      if (const auto* s = std::get_if<std::string>(&v)) {
        std::string_view text = *s;
        if (c.precision >= 0 && text.size() > static_cast<size_t>(c.precision))
          text = text.substr(0, static_cast<size_t>(c.precision));
        Pad(out, text, c, false);
      } else {
        // A number under 's' prints as an integer, and the precision then means least digits, not
        // greatest length.
        AppendNumber(out, AsInteger(v), c);
      }
      break;
    case 'f':
      Pad(out, FormatFixed(AsDouble(v), c.precision), c, true);
      break;
    default:
      break;
  }
}

// Walks `format`: `text(at, count)` for each run of plain text (a "%%" as
// its '%'), `conversion(c)` for each conversion that takes a value.
template <class Text, class Take>
void ReadFormat(std::string_view format, Text text, Take conversion) {
  for (size_t i = 0; i < format.size();) {
    if (format[i] != '%') {
      // The text up to the next conversion, at once.
      const size_t next = std::min(format.find('%', i), format.size());
      text(i, next - i);
      i = next;
      continue;
    }
    const Conversion c = ParseConversion(format, i);
    // Points at the second '%' of "%%", so the text stays a stretch of the format itself.
    if (c.kind == '%') text(i + 1, 1);
    else if (c.kind != 0) conversion(c);
    i += c.length;
  }
}

}  // namespace

void AppendRow(std::string& out, std::string_view format, std::span<const RowValue> values) {
  size_t next = 0;
  ReadFormat(
      format, [&](size_t at, size_t count) { out.append(format.substr(at, count)); },
      [&](const Conversion& c) {
        if (next < values.size()) AppendValue(out, c, values[next]);
        // Counted even when the values have run out; such a conversion prints nothing, not even
        // its padding.
        ++next;
      });
}

// Text is kept as an offset, not a pointer, so the pieces of a copied RowFormat stay valid with
// the copy's own format_.
struct RowFormat::Piece {
  size_t at = 0;      // plain text: its place in the format and length
  size_t length = 0;
  Conversion conversion;  // kind 0: the piece is plain text
};

RowFormat::RowFormat(std::string_view format) : format_(format) {
  ReadFormat(
      format_, [&](size_t at, size_t count) { pieces_.push_back(Piece{at, count, Conversion{}}); },
      [&](const Conversion& c) {
        pieces_.push_back(Piece{0, 0, c});
        ++conversions_;
      });
}

// Defined here because copying and destroying the pieces needs the full Piece type.
RowFormat::RowFormat(const RowFormat&) = default;
RowFormat& RowFormat::operator=(const RowFormat&) = default;
RowFormat::~RowFormat() = default;

void RowFormat::Append(std::string& out, std::span<const RowValue> values) const {
  size_t next = 0;
  for (const Piece& piece : pieces_) {
    if (piece.conversion.kind == 0) {
      out.append(format_, piece.at, piece.length);
    } else {
      if (next < values.size()) AppendValue(out, piece.conversion, values[next]);
      ++next;
    }
  }
}

std::string FormatRow(std::string_view format, std::span<const RowValue> values) {
  std::string out;
  out.reserve(format.size() + 64);
  AppendRow(out, format, values);
  return out;
}

// The list's array lives until the caller's full expression ends, so the span stays valid
// throughout the call.
std::string FormatRow(std::string_view format, std::initializer_list<RowValue> values) {
  return FormatRow(format, std::span<const RowValue>(values.begin(), values.size()));
}

int CountConversions(std::string_view format) {
  int count = 0;
  ReadFormat(format, [](size_t, size_t) {}, [&](const Conversion&) { ++count; });
  return count;
}

/*
 * Fills a format from left to right: plain characters are copied, and each conversion that
 * ParseConversion reads takes the next value from the list. CountConversions walks the format with
 * the same parser, so its count matches the values FormatRow would take.
 */
#include "zelm/row_format.h"

#include <cstdio>

namespace zelm {
namespace {

struct Conversion {
  bool zeroPad = false;
  int width = 0;
  char kind = 0;      // 'd', 'c', 's' or '%'
  size_t length = 0;  // characters of the conversion, '%' included
};

// Reads the conversion starting at format[at] == '%'.
Conversion ParseConversion(std::string_view format, size_t at) {
  // For "%03d" this gives zeroPad, width 3, kind 'd' and length 4.
  Conversion c;
  size_t i = at + 1;
  if (i < format.size() && format[i] == '%') {
    c.kind = '%';
    c.length = 2;
    return c;
  }
  if (i < format.size() && format[i] == '0') {
    c.zeroPad = true;
    ++i;
  }
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
    c.width = c.width * 10 + (format[i] - '0');
    ++i;
  }
  // Length modifiers are skipped because every number is held as int64_t.
  if (format.substr(i, 3) == "I64") {
    i += 3;
  } else {
    while (i < format.size() && format[i] == 'l') ++i;
  }
  // A format that ends inside a conversion leaves kind 0, which prints nothing but still uses up a
  // value.
  if (i < format.size()) {
    c.kind = format[i];
    ++i;
  }
  c.length = i - at;
  return c;
}

void AppendNumber(std::string& out, int64_t value, const Conversion& c) {
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  std::string text(digits, n > 0 ? static_cast<size_t>(n) : 0);
  if (static_cast<int>(text.size()) < c.width) {
    const size_t pad = static_cast<size_t>(c.width) - text.size();
    if (c.zeroPad) {
      // Zeros go in after the sign, so -7 under %03d becomes -07 and not 0-7.
      const size_t sign = (!text.empty() && text[0] == '-') ? 1 : 0;
      text.insert(sign, pad, '0');
    } else {
      text.insert(0, pad, ' ');
    }
  }
  out += text;
}

void AppendText(std::string& out, const std::string& text, const Conversion& c) {
  // Width pads on the left and never cuts longer text.
  if (static_cast<int>(text.size()) < c.width) out.append(static_cast<size_t>(c.width) - text.size(), ' ');
  out += text;
}

}  // namespace

std::string FormatRow(std::string_view format, std::span<const RowValue> values) {
  std::string out;
  out.reserve(format.size() + 64);
  size_t next = 0;
  for (size_t i = 0; i < format.size();) {
    if (format[i] != '%') {
      out += format[i++];
      continue;
    }
    const Conversion c = ParseConversion(format, i);
    i += c.length;
    if (c.kind == '%') {
      out += '%';
      continue;
    }
    // The format is walked to its end even when the values run out, so its plain text is still
    // written.
    if (next >= values.size()) continue;
    const RowValue& v = values[next++];
    switch (c.kind) {
      case 'd':
        // A text value under %d or %c prints nothing, though it has been used up, so later values
        // keep their places.
        if (const auto* n = std::get_if<int64_t>(&v)) AppendNumber(out, *n, c);
        break;
      case 'c':
        if (const auto* n = std::get_if<int64_t>(&v)) out += static_cast<char>(*n & 0xFF);
        break;
      case 's':
        // A number under %s is printed in decimal.
        if (const auto* s = std::get_if<std::string>(&v)) AppendText(out, *s, c);
        else AppendNumber(out, std::get<int64_t>(v), c);
        break;
      default:
        break;
    }
  }
  return out;
}

std::string FormatRow(std::string_view format, std::initializer_list<RowValue> values) {
  return FormatRow(format, std::span<const RowValue>(values.begin(), values.size()));
}

int CountConversions(std::string_view format) {
  int count = 0;
  for (size_t i = 0; i < format.size();) {
    if (format[i] != '%') {
      ++i;
      continue;
    }
    const Conversion c = ParseConversion(format, i);
    i += c.length;
    if (c.kind != '%') ++count;
  }
  return count;
}

}  // namespace zelm

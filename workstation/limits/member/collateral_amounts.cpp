/*
 * Checks a typed amount and spells whole numbers in words; the two jobs share no state. The parser
 * splits the text at its first point and collects rupees and paise as integers, so no
 * floating-point rounding comes in. The error it returns selects the message text and the number
 * of beeps. A caller must look at the error first, since a rejected amount can still hold partly
 * read digits.
 */
#include "workstation/limits/member/collateral_amounts.h"

#include <array>
#include <cstdio>

namespace {

constexpr int64_t kMaxRupees = 9'999'999'999;
constexpr std::array<std::string_view, 10> kUnits = {"",     "One ", "Two ",   "Three ", "Four ",
                                                    "Five ", "Six ", "Seven ", "Eight ", "Nine "};
constexpr std::array<std::string_view, 10> kTeens = {"Ten ",     "Eleven ",  "Twelve ",    "Thirteen ", "Fourteen ",
                                                    "Fifteen ", "Sixteen ", "Seventeen ", "Eighteen ", "Nineteen "};
// Entries 0 and 1 are empty: a zero adds no word, and pairs 10 to 19 are taken from kTeens before
// this table is read.
constexpr std::array<std::string_view, 10> kTens = {"",       "",       "Twenty ",  "Thirty ", "Forty ",
                                                   "Fifty ", "Sixty ", "Seventy ", "Eighty ", "Ninety "};

void AppendPair(std::string& out, int pair) {
  if (pair >= 10 && pair <= 19) {
    out += kTeens[size_t(pair - 10)];
    return;
  }
  out += kTens[size_t(pair / 10)];
  out += kUnits[size_t(pair % 10)];
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

CollateralAmount ParseCollateralAmount(std::string_view text) {
  CollateralAmount a;
  if (IsBlank(text)) {
    a.error = CollateralAmountError::kEmpty;
    return a;
  }
  if (text.find_first_not_of("0123456789.") != std::string_view::npos) {
    a.error = CollateralAmountError::kIllegalCharacters;
    return a;
  }
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // The split is at the first point, so a second one lands in the decimals: "1.2.3" is invalid.
  if (decimals.find('.') != std::string_view::npos || decimals.size() > 2) {
    a.error = CollateralAmountError::kInvalid;
    return a;
  }
  for (const char c : whole) {
    // Read digit by digit and stop past the largest amount: never wraps.
    a.rupees = a.rupees * 10 + (c - '0');
    if (a.rupees > kMaxRupees) {
      a.error = CollateralAmountError::kInvalid;
      return a;
    }
  }
  for (const char c : decimals) a.paise = a.paise * 10 + (c - '0');
  // A single decimal counts tenths: "7.5" is read as 5 and becomes 50 paise.
  if (decimals.size() == 1) a.paise *= 10;
  // Catches zero amounts and also a lone ".", which passes the character check without any digit.
  if (a.InPaise() <= 0) a.error = CollateralAmountError::kInvalid;
  return a;
}

std::string_view CollateralAmountErrorText(CollateralAmountError error) {
  switch (error) {
    case CollateralAmountError::kEmpty: return "No Amount entered";
    case CollateralAmountError::kIllegalCharacters: return "Illegal Characters in Amount";
    case CollateralAmountError::kInvalid: return "Invalid Amount";
    case CollateralAmountError::kNone: break;
  }
  return {};
}

int CollateralAmountErrorBeeps(CollateralAmountError error) {
  return error == CollateralAmountError::kEmpty ? 1 : error == CollateralAmountError::kNone ? 0 : 3;
}

std::string NumberInWords(int64_t value) {
  if (value <= 0 || value > 99'999'999'999) return {};
  char digits[12];
  // Eleven digits with leading zeros give each scale a fixed place: 1230000090 becomes
  // "01230000090", read as 01 Billion, 23 Crore, 00 Lakh, 00 Thousand, no hundreds and 90. The
  // limit above keeps the text within the buffer.
  std::snprintf(digits, sizeof digits, "%011lld", static_cast<long long>(value));
  static constexpr std::array<std::string_view, 4> kScales = {"Billion ", "Crore ", "Lakh ", "Thousand "};
  std::string out;
  for (size_t i = 0; i < kScales.size(); ++i) {
    const int pair = (digits[2 * i] - '0') * 10 + (digits[2 * i + 1] - '0');
    if (pair == 0) continue;
    AppendPair(out, pair);
    out += kScales[i];
  }
  const int hundreds = digits[8] - '0';
  if (hundreds != 0) {
    out += kUnits[size_t(hundreds)];
    out += "Hundred ";
  }
  AppendPair(out, (digits[9] - '0') * 10 + (digits[10] - '0'));
  // Each word ends in a space, so the last one is cut off.
  if (!out.empty()) out.pop_back();
  return out;
}

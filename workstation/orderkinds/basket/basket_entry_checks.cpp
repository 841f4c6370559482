/*
 * Turns the texts typed for quantity, value and protection into numbers, or into a refusal text
 * with a number of beeps, and converts between basket quantity and rupee value. ReadNumber makes
 * the checks that quantity and value share, with the texts supplied by each reader. Callers must
 * look at the refusal first, because a refused value below the minimum still carries the number
 * typed.
 */
#include "workstation/orderkinds/basket/basket_entry_checks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "workstation/orderkinds/basket/basket_table.h"

namespace {

constexpr double kLeastBasketValue = 50000;

struct NumberTexts {
  std::string_view none, empty, illegal, twoPoints, zero;
};

BasketNumber ReadNumber(std::string_view text, const NumberTexts& t) {
  BasketNumber n;
  // A reader that gives no text for this case lets an empty field fall through to the next check,
  // which treats it like a single space.
  if (!t.none.empty() && text.empty()) {
    n.refusal = t.none;
    return n;
  }
  if (text.empty() || text == " ") {
    n.refusal = t.empty;
    return n;
  }
  // Signs and exponents are refused here too, so strtod sees digits and points alone.
  if (text.find_first_not_of("0123456789.") != std::string_view::npos) return {0, std::string(t.illegal), 3};
  if (text.find('.') != text.rfind('.')) return {0, std::string(t.twoPoints), 3};
  n.value = std::strtod(std::string(text).c_str(), nullptr);
  // Also catches a lone point, which passes the checks above and reads as 0.
  if (n.value == 0) return {0, std::string(t.zero), 3};
  return n;
}

}  // namespace

BasketNumber ReadBasketQuantity(std::string_view text, bool atAdd) {
  return ReadNumber(text, {"Invalid Basket Quantity specified", "Please specify Basket Quantity",
                           "Basket Quantity : Illegal characters", atAdd ? "Invalid Basket Qty" : "Invalid Basket Quantity",
                           "zero qty not allowed"});
}

BasketNumber ReadBasketValue(std::string_view text, bool atAdd) {
  BasketNumber n = ReadNumber(text, {"", "Please specify Basket Value", "Basket Value : Illegal characters",
                                     "Invalid Basket Value", "zero Value not allowed"});
  if (n.refusal.empty() && n.value < kLeastBasketValue) {
    n.refusal = "Basket Value can't be less than 50000";
    n.beeps = atAdd ? 1 : 2;
  }
  return n;
}

BasketNumber ReadBasketProtection(std::string_view text) {
  // The cut comes before the trimming, so leading spaces use up part of the five characters.
  text = text.substr(0, 5);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return {0, "Please give BasketProtection", 0};
  if (text.find_first_not_of("0123456789.") != std::string_view::npos)
    return {0, "BasketProtection : Illegal characters", 3};
  // The difference counts the point itself: 1.25 gives 3 and passes, 1.255 gives 4 and is refused.
  if (const size_t point = text.find('.'); point != std::string_view::npos && text.size() - point > 3)
    return {0, "BasketProtection more than 2 decimal places not allowed", 3};
  return {std::strtod(std::string(text).c_str(), nullptr), "", 0};
}

BasketValueDisplay BasketUnitValue(const BasketMasterRecord& basket, int32_t morval, double quantity) {
  BasketValueDisplay d;
  const double base = double(basket.IndexMultiplier) * morval * quantity / 100.0;
  if (!basket.UserWeighted) {
    d.value = base;
    return d;
  }
  double sum = 0;
  for (int s = 0; s < BoundedScripCount(basket); ++s) sum += double(basket.Entries[2 * s + 1].value) / 10000.0;
  // Rounded before use, so the value below agrees with the percentage shown: a sum of 99.996
  // counts as 100.00.
  d.totalWeightage = std::floor(sum * 100 + 0.5) / 100;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f%% of %.2f =", d.totalWeightage, base);
  d.weightageText = text;
  d.value = d.totalWeightage / 100.0 * base;
  return d;
}

double BasketQuantityForValue(const BasketMasterRecord& basket, int32_t morval, double value) {
  const double unit = BasketUnitValue(basket, morval, 1.0).value;
  // The value grows in proportion to the quantity, so dividing by one unit's value gives the
  // quantity; a unit worth nothing gives 0 instead of a division by zero.
  return unit > 0 ? value / unit : 0;
}

std::string TwoDecimals(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

int32_t FindBasketByPrefix(std::string_view prefix, int32_t count) {
  for (int32_t i = 0; i < count && i < BasketCount(); ++i) {
    // The length is bounded by the array, so a name that fills it without a terminator is not read
    // past its end.
    const std::string_view name(BasketAt(i)->Name, strnlen(BasketAt(i)->Name, sizeof BasketAt(i)->Name));
    // The lowest index wins, and an empty prefix matches the first basket.
    if (name.substr(0, prefix.size()) == prefix) return i;
  }
  return -1;
}

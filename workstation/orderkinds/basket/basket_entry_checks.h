// The basket entry window's field checks and its value display, apart from
// the window so they can be tested: the Basket Qty and Basket Value texts,
// the protection text, a basket's rupee value and the units a value buys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct BasketMasterRecord;

struct BasketNumber {
  double value = 0;
  std::string refusal;  // empty when the text was taken
  int beeps = 0;
};

// Basket Qty: "Invalid Basket Quantity specified" (no text), "Please specify
// Basket Quantity", "Basket Quantity : Illegal characters", `twoPoints`
// ("Invalid Basket Quantity" on leaving the field, "Invalid Basket Qty" at
// Add), "zero qty not allowed".
BasketNumber ReadBasketQuantity(std::string_view text, bool atAdd);
// Basket Value: the same checks with their value texts; below 50000 is refused at Add only.
BasketNumber ReadBasketValue(std::string_view text, bool atAdd);
// Bkt Prot, at most 5 characters as the field holds them, trimmed; at most two decimals.
BasketNumber ReadBasketProtection(std::string_view text);

struct BasketValueDisplay {
  double value = 0;           // rupees
  std::string weightageText;  // "%.2f%% of %.2f =" for a user-weighted basket, else empty
  double totalWeightage = 0;  // W, two decimals
};
// The rupee value of q units of the basket at MORVAL value `morval` (hundredths).
BasketValueDisplay BasketUnitValue(const BasketMasterRecord& basket, int32_t morval, double quantity);
// The units a rupee value buys; 0 when the basket has no value (index 0, multiplier 0, weight 0).
double BasketQuantityForValue(const BasketMasterRecord& basket, int32_t morval, double value);
// The first of the table's records 0 .. count - 1 whose name begins with `prefix`, or -1.
int32_t FindBasketByPrefix(std::string_view prefix, int32_t count);
// "%.2f" of a number.
std::string TwoDecimals(double value);

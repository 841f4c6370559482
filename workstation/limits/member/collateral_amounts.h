// The collateral amount as the operator types it: the checks of the amount
// fields (digits and one point, at most two decimals, above 0 and at most
// 9999999999.99, read without wrapping) and the amount in words, rupees and
// paise, in the Indian scales (Billion, Crore, Lakh, Thousand, Hundred).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class CollateralAmountError { kNone, kEmpty, kIllegalCharacters, kInvalid };

struct CollateralAmount {
  CollateralAmountError error = CollateralAmountError::kNone;
  int64_t rupees = 0;
  int32_t paise = 0;  // 0 to 99
  int64_t InPaise() const { return rupees * 100 + paise; }
};

CollateralAmount ParseCollateralAmount(std::string_view text);
// "No Amount entered", "Illegal Characters in Amount", "Invalid Amount"; empty for none.
std::string_view CollateralAmountErrorText(CollateralAmountError error);
// Beeps that go with the error in the amount checks: 1 for the empty field, else 3.
int CollateralAmountErrorBeeps(CollateralAmountError error);
// "One Billion Twenty Three Crore ... Ninety"; empty for 0. Values up to 99,999,999,999.
std::string NumberInWords(int64_t value);

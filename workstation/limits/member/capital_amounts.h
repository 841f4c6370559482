// The texts of capital and collateral amounts (i64 paise): the trade limits
// window's crores or lakhs, the CM limits window's lakhs and the CM save's
// rupees.
#pragma once

#include <cstdint>
#include <string>

// "%8.2fC" in crores when the amount reaches a crore (integer quotient), else "%8.2fL" in lakhs.
std::string CollateralAmountText(int64_t paise);
// "%8.2f" in lakhs, computed in single precision as the window shows it.
std::string LakhsText(int64_t paise);
// Rupees with two decimals and the sign kept: -5 paise is "-0.05".
std::string RupeesText(int64_t paise);

// The margin percentages of a scrip in the windows that show them: the
// order entry's "VAR / IM %" and "ELM / EM %" lines (2748, 2749; target 'O')
// and the scrip help's pair (1990, 1991; any other target). Equity scrips
// keep their two percentages in the scrip master, derivatives in their
// derivative scrip search row; both are hundredths of a percent, -1 for none
// (the control then keeps its text).
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kOrderEntryFirstMarginControl = 2748;
inline constexpr int kOrderEntrySecondMarginControl = 2749;
inline constexpr int kScripHelpFirstMarginControl = 1990;
inline constexpr int kScripHelpSecondMarginControl = 1991;
inline constexpr int kScripHelpScripCombo = 178;

// "% .2f" of the percentage (hundredths): 1250 -> " 12.50"; empty for -1.
std::string MarginPercentText(int32_t hundredths);

void ShowScripMarginPercent(int32_t index, char target);
void ShowDerivativeMarginPercent(int32_t searchRow, char target);

// After a margin broadcast: the scrip help and the order entry, when open,
// clear their two lines and show the margins of their selected scrip.
void ShowReceivedMargins();

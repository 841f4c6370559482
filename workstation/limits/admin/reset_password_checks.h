// The checks of "Trader Password Reset"'s "&Apply", in order: the failing
// check's text, the field to focus and the beeps; empty text when all pass.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int kResetTraderEdit = 9537;
inline constexpr int kResetNewPasswordEdit = 1761;
inline constexpr int kResetReenterEdit = 1762;

struct ResetCheck {
  std::string_view text;
  int focus = 0;
  int beeps = 0;
  int32_t trader = 0;  // the target, when the trader id passed
};

ResetCheck CheckResetTrader(std::string_view traderId);
ResetCheck CheckResetPasswords(std::string_view newPassword, std::string_view reentered);

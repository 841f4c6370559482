/*
 * Two pure checks that touch no window: each returns at its first failure with the text, field and
 * beeps the caller needs. An empty text means success, and the trader check then also carries the
 * parsed id. The texts are views of string literals, so they outlive the call.
 */
#include "workstation/limits/admin/reset_password_checks.h"

namespace {

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

ResetCheck CheckResetTrader(std::string_view traderId) {
  // An empty id passes this test and is refused by the next one.
  if (traderId.find_first_not_of("0123456789") != std::string_view::npos)
    return {"Non-Numeric Trader Id", kResetTraderEdit, 1};
  if (traderId.empty()) return {"Invalid Trader Id", kResetTraderEdit, 1};
  // At most 9 digits are read, so the value fits before the bound.
  long long value = 0;
  for (char c : traderId.substr(0, 9)) value = value * 10 + (c - '0');
  // With the upper bound, 99999 passes and 100000 is refused.
  if (value == 0 || value > 99999) return {"Invalid Trader Id", kResetTraderEdit, 1};
  ResetCheck passed;
  passed.trader = static_cast<int32_t>(value);
  return passed;
}

ResetCheck CheckResetPasswords(std::string_view newPassword, std::string_view reentered) {
  if (newPassword.size() > 10) return {"New Passwd more than 10 characters", kResetNewPasswordEdit, 3};
  if (reentered.size() > 10) return {"Conf Passwd more than 10 characters", kResetNewPasswordEdit, 3};
  // Eight spaces would satisfy both length rules, so blank texts are refused here; an empty text
  // counts as blank.
  if (Blank(newPassword)) return {"Blank/Null New Passwd Not Acceptable ", kResetNewPasswordEdit, 1};
  if (Blank(reentered)) return {"Blank/Null Conf Passwd Not Acceptable", kResetReenterEdit, 1};
  if (newPassword != reentered) return {"Mismatch between New & Conf Passwd", kResetNewPasswordEdit, 1};
  if (newPassword.size() < 8) return {"New Passwd min 8 characters", kResetNewPasswordEdit, 3};
  if (reentered.size() < 8) return {"Conf Passwd min 8 characters", kResetNewPasswordEdit, 3};
  return {};
}

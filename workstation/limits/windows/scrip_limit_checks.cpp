/*
 * Validates typed limits and returns either the value or a status text with a beep count. Scrip
 * quantities and group values have separate checks with their own length limits and wording, but
 * in both -1 is the only negative value accepted. The order of the checks decides which message
 * the user sees.
 */
#include "workstation/limits/windows/scrip_limit_checks.h"

#include <algorithm>

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// The value of digits with an optional leading '-'; false for anything else.
bool ReadSigned(std::string_view text, int64_t& value) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  // Eighteen digits always fit an int64_t, so the loop below cannot overflow.
  if (!AllDigits(digits) || digits.size() > 18) return false;
  value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  if (negative) value = -value;
  return true;
}

LimitTextCheck Fail(std::string error, int beeps) {
  LimitTextCheck r;
  r.error = std::move(error);
  r.beeps = beeps;
  return r;
}

}  // namespace

LimitTextCheck CheckScripLimitText(std::string_view text, LimitSide side, ScripLimitCommand command) {
  const bool buy = side == LimitSide::kBuy;
  // This runs before the length check, so a long text with a letter in it is called non-numeric,
  // not invalid.
  if (text.find_first_not_of("-0123456789") != std::string_view::npos)
    return Fail(buy ? "Non-Numeric Scrip Buy Limit" : "Non-Numeric Scrip Sell Limit", 3);
  // The edit holds 9 characters; a longer text (pasted or sent) is refused, never cut.
  if (text.empty() || text.size() > kScripLimitTextMax)
    return Fail(buy ? "Invalid Scrip Buy Limit" : "Invalid Scrip Sell Limit", 3);
  int64_t value = 0;
  // Catches texts made of allowed characters that spell no number, such as "-", "5-3" or "--5".
  if (!ReadSigned(text, value))
    return Fail(buy ? "Non-Numeric Scrip Buy Limit" : "Non-Numeric Scrip Sell Limit", 3);
  if (value < -1) {
    if (command == ScripLimitCommand::kAdd) return Fail(buy ? "Invalid Buy Limit" : "Invalid Sell Limit", 1);
    return Fail(buy ? "Invalid Scrip Buy Limit" : "Invalid Scrip Sell Limit", 1);
  }
  if (value > INT32_MAX) return Fail(buy ? "Invalid Scrip Buy Limit" : "Invalid Scrip Sell Limit", 1);
  LimitTextCheck r;
  r.ok = true;
  r.value = value;
  return r;
}

LimitTextCheck CheckGroupValueText(std::string_view text, LimitSide side) {
  const bool buy = side == LimitSide::kBuy;
  // An empty text is let through here so that the next check reports it as invalid rather than
  // non-numeric.
  if (text != "-1" && !text.empty() && !AllDigits(text))
    return Fail(buy ? "Non-Numeric Groupwise Buy Value specified" : "Non-Numeric Groupwise Sell Value specified", 0);
  if (text.empty() || text.size() > kGroupValueTextMax)
    return Fail(buy ? "Invalid Groupwise Buy Value specified" : "Invalid Groupwise Sell Value specified", 0);
  int64_t value = -1;
  // The result needs no check: by now the text is 1 to 10 digits, which ReadSigned always accepts.
  if (text != "-1") ReadSigned(text, value);
  // Ten digits can spell up to 9999999999, so length alone does not keep the ceiling: 2000000000
  // passes, 2000000001 does not.
  if (value > kGroupValueCeilingLakhs)
    return Fail(buy ? "Groupwise Buy Limit exceeds 200 Lakh Crores" : "Groupwise Sell Limit exceeds 200 Lakh Crores", 0);
  LimitTextCheck r;
  r.ok = true;
  r.value = value;
  return r;
}

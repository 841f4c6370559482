// The checks of the limits typed into the scrip-wise limits window: a
// scrip-wise buy or sell quantity (Add, Update) and a group-wise buy or sell
// value in lakhs (Set Limit), each with its text and its beeps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct LimitTextCheck {
  bool ok = false;
  int64_t value = 0;   // -1 = no limit
  std::string error;   // the status line's text when not ok
  int beeps = 0;
};

// True for a text of one or more digits and nothing else.
bool AllDigits(std::string_view text);

enum class LimitSide { kBuy, kSell };
enum class ScripLimitCommand { kAdd, kUpdate };

// A quantity of at most 9 characters: digits, or "-1" for no limit. A '-'
// anywhere but in front of digits is a non-numeric text, never read as a
// number it does not spell.
LimitTextCheck CheckScripLimitText(std::string_view text, LimitSide side, ScripLimitCommand command);

// A group value of at most 10 characters: digits up to 2,000,000,000 lakhs,
// or "-1" for no limit.
LimitTextCheck CheckGroupValueText(std::string_view text, LimitSide side);

inline constexpr int64_t kGroupValueCeilingLakhs = 2'000'000'000;
inline constexpr size_t kScripLimitTextMax = 9;
inline constexpr size_t kGroupValueTextMax = 10;

/*
 * Checks how the texts typed for scrip limits and group values become numbers or refusals. Both
 * tests walk a table of cases, pass the text and its side to the check, and compare the verdict
 * and the exact message; the scrip test also compares the number of beeps. In both, -1 is the
 * lowest number accepted.
 */
#include <gtest/gtest.h>

#include "workstation/limits/windows/scrip_limit_checks.h"

namespace {

// The number of beeps depends on the fault: a number below -1 beeps once, while an empty, overlong
// or non-numeric text beeps three times. For "-2" the message also depends on the command: kAdd
// says "Invalid Buy Limit" and kUpdate "Invalid Scrip Buy Limit".
TEST(ScripLimitChecks, QuantityTexts) {
  using C = ScripLimitCommand;
  const struct {
    const char* text;
    LimitSide side;
    C command;
    bool ok;
    int64_t value;
    const char* error;
    int beeps;
  } cases[] = {
      {"1000", LimitSide::kBuy, C::kAdd, true, 1000, "", 0},
      {"-1", LimitSide::kSell, C::kAdd, true, -1, "", 0},
      {"0", LimitSide::kBuy, C::kUpdate, true, 0, "", 0},
      {"12a", LimitSide::kBuy, C::kAdd, false, 0, "Non-Numeric Scrip Buy Limit", 3},
      {"", LimitSide::kSell, C::kAdd, false, 0, "Invalid Scrip Sell Limit", 3},
      {"-2", LimitSide::kBuy, C::kAdd, false, 0, "Invalid Buy Limit", 1},
      {"-2", LimitSide::kBuy, C::kUpdate, false, 0, "Invalid Scrip Buy Limit", 1},
      {"-2", LimitSide::kSell, C::kAdd, false, 0, "Invalid Sell Limit", 1},
      // A sign inside the digits spells no number.
      {"5-3", LimitSide::kBuy, C::kAdd, false, 0, "Non-Numeric Scrip Buy Limit", 3},
      {"-", LimitSide::kSell, C::kUpdate, false, 0, "Non-Numeric Scrip Sell Limit", 3},
      // More than the edit's 9 characters is refused, not cut.
      {"1234567890", LimitSide::kBuy, C::kAdd, false, 0, "Invalid Scrip Buy Limit", 3},
  };
  for (const auto& c : cases) {
    const LimitTextCheck r = CheckScripLimitText(c.text, c.side, c.command);
    EXPECT_EQ(r.ok, c.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_EQ(r.beeps, c.beeps) << c.text;
    // The value counts only for an accepted text; the 0 in the refused rows is a filler.
    if (c.ok) {
      EXPECT_EQ(r.value, c.value) << c.text;
    }
  }
}

// The top value 2,000,000,000 is accepted and one more is refused. 9999999999 must be refused for
// its size: cut to 32 bits it would become 1,410,065,407 and pass. Eleven characters are refused
// for length, and "-2" is called non-numeric here, unlike in the scrip check.
TEST(ScripLimitChecks, GroupValueTexts) {
  const struct {
    const char* text;
    LimitSide side;
    bool ok;
    int64_t value;
    const char* error;
  } cases[] = {
      {"2000000000", LimitSide::kBuy, true, 2'000'000'000, ""},
      {"2000000001", LimitSide::kBuy, false, 0, "Groupwise Buy Limit exceeds 200 Lakh Crores"},
      {"9999999999", LimitSide::kSell, false, 0, "Groupwise Sell Limit exceeds 200 Lakh Crores"},
      {"-1", LimitSide::kSell, true, -1, ""},
      {"0", LimitSide::kBuy, true, 0, ""},
      {"-2", LimitSide::kBuy, false, 0, "Non-Numeric Groupwise Buy Value specified"},
      {"1.5", LimitSide::kSell, false, 0, "Non-Numeric Groupwise Sell Value specified"},
      {"", LimitSide::kBuy, false, 0, "Invalid Groupwise Buy Value specified"},
      {"12345678901", LimitSide::kSell, false, 0, "Invalid Groupwise Sell Value specified"},
  };
  for (const auto& c : cases) {
    const LimitTextCheck r = CheckGroupValueText(c.text, c.side);
    EXPECT_EQ(r.ok, c.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
    if (c.ok) {
      EXPECT_EQ(r.value, c.value) << c.text;
    }
  }
}

}  // namespace

/*
 * Pins down the input rules of the alerts page: which prices and deviations are accepted, how
 * prices are written back, and how typed letters select a scrip. The search test is one running
 * sequence, so each step depends on the letters typed before it.
 */
#include "workstation/admin/profiles/alerts_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both limits are inclusive: 0.01 and 21400000 pass, 0.009 and 21400000.01 do not. "0" has valid
// characters and fails on range alone.
TEST(AlertsProfileChecks, PricesFromOneHundredthToTheCeilingWithDigitsAndPointsOnly) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {{"0.01", true},   {"21400000", true}, {"1000.25", true}, {"0.009", false}, {"21400000.01", false},
               {"12a", false},   {"1,5", false},     {"", false},       {"-5", false},    {"0", false}};
  for (const auto& c : cases) EXPECT_EQ(AlertPriceValue(c.text).has_value(), c.valid) << c.text;
  EXPECT_DOUBLE_EQ(*AlertPriceValue("1000.25"), 1000.25);
  EXPECT_EQ(AlertPriceText(1000.25), "1000.25");
  EXPECT_EQ(AlertPriceText(2), "2.00");
}

// A fraction is cut off, not rounded: "15.7" gives 15.
TEST(AlertsProfileChecks, DeviationsAreWholeNumbersFromOneTo998) {
  const struct {
    const char* text;
    int value;  // -1 refused
  } cases[] = {{"998", 998}, {"1", 1}, {"15.7", 15}, {"999", -1}, {"0", -1}, {"1a", -1}, {"", -1}};
  for (const auto& c : cases) {
    const auto value = AlertDeviationValue(c.text);
    EXPECT_EQ(value ? int(*value) : -1, c.value) << c.text;
  }
}

TEST(AlertsProfileSearch, TypedLettersFindTheFirstScripForwardAndAnExpiredSearchStartsOver) {
  const std::vector<std::string_view> ids = {"ACC", "BHEL", "RELCAP", "RELIANCE", "TCS"};
  AlertsScripSearch search;
  // Matches are indexes into `ids`, found regardless of case. "r", "re" and "rel" stay on RELCAP
  // (2), "reli" moves to RELIANCE (3), and "reliz" finds nothing (-1). Only the first letter of a
  // search asks for the timer.
  AlertsScripSearch::Step step = search.Type('r', ids);
  EXPECT_TRUE(step.startTimer);
  EXPECT_EQ(step.match, 2);
  step = search.Type('e', ids);
  EXPECT_FALSE(step.startTimer);
  EXPECT_EQ(step.match, 2);
  EXPECT_EQ(search.Type('l', ids).match, 2);
  EXPECT_EQ(search.Type('i', ids).match, 3);
  EXPECT_EQ(search.Type('z', ids).match, -1);
  search.Expire();
  step = search.Type('a', ids);
  EXPECT_TRUE(step.startTimer);
  EXPECT_EQ(step.match, 0);
  // The search text holds at most 39 characters.
  search.Expire();
  for (int i = 0; i < 39; ++i) search.Type('x', ids);
  EXPECT_EQ(search.text.size(), 39u);
  search.Type('x', ids);
  EXPECT_EQ(search.text.size(), 39u);
}

}  // namespace

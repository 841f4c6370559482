// The reason texts and categories the returned orders window shows and filters by.
#include <gtest/gtest.h>

#include "workstation/orders/returned/return_reasons.h"

namespace {

// Checks that GetReturnReasonText turns a reason and detail pair into the expected display text
// and filter category. A table row holds the two inputs beside the two outputs, and a single loop
// runs the whole table, printing the pair when a check fails. Rows do not depend on one another,
// so their order carries no meaning.
struct Case {
  int32_t reason, detail;
  const char* text;
  int category;
};

// Reasons share detail numbers but not wording, so the pair decides: detail 31 is "Other" under
// 1172 but "Rate worst than Close Price" under 3233. Double and trailing spaces, as in "MWPL  RRM"
// and "RRM/Mem Suspended ", belong to the expected text and must survive edits.
constexpr Case kCases[] = {
    {1, 0, "End of Session", 0},
    {1169, 7, "Call Auction Fail", kReturnCategoryNone},
    {1522, 0, "Scrip Suspended", 4},
    {1853, 5, "Admin Delete/Capital", 4},
    {1854, 99, "End of Day", 0},
    {1855, 0, "Other", 4},
    {1856, 0, "Block Deal", 4},
    {1920, 990, "Cancel RRM Order", 2},
    {24004, 0, "RRM/Mem Suspended", 2},
    {1170, 0, "Other", 4},
    {1172, 0, "Block Deal", 4},
    {3233, 0, "Other", 4},
    {1170, 3, "Admin Delete", 4},
    {1172, 3, "Other", 4},
    {1170, 18, "Unmatched SPOS orders", 3},
    {3233, 19, "Out of price band", 3},
    {1170, 22, "MWPL RRM -Client", 2},
    {1172, 22, "MWPL RRM", 2},
    {1170, 28, "MWPL Exchange RRM -Client", 2},
    {3233, 28, "MWPL Exchange RRM-Client", 2},
    {1170, 29, "MWPL  RRM", 2},
    {1172, 29, "MWPL RRM", 2},
    {1170, 30, "MWPL  RRM -Client", 2},
    {1172, 31, "Other", 4},
    {3233, 31, "Rate worst than Close Price", 4},
    {1170, 101, "Session Expired in RRM", 2},
    {3233, 149, "Mem/Trd suspended", 4},
    {1170, 151, "RRM/Mem Suspended ", 4},
    {3233, 151, "RRM/Mem Suspended ", 2},
    {1172, 262, "Other", 4},
    {3233, 262, "Invalid Rate", 4},
    {3233, 420, "End of Session", 0},
    {1170, 626, "End of Today", 0},
    {3233, 423, "Call Auction Failure", 4},
    {1170, 990, "Insufficient collateral", 2},
    {1170, 20, "Insufficient Collateral", 4},
    {1170, 999, "Equity Derivative", 4},
    {1170, -1, "Other", 4},
    {3233, -1, "Other", 4},
    {1927, 0, "No special Reason", 5},
    {1927, 7, "RRM", 5},
    {1927, 8, "Other", 5},
    {1927, 10, "End of Session", 5},
    {1927, -1, "Other", 5},
    {42, 0, "Other", 4},
};

TEST(ReturnReasonText, EachListedPairGivesItsTextAndCategory) {
  for (const Case& c : kCases) {
    const ReturnReason r = GetReturnReasonText(c.reason, c.detail);
    EXPECT_EQ(r.text, c.text) << c.reason << "," << c.detail;
    EXPECT_EQ(r.category, c.category) << c.reason << "," << c.detail;
  }
}

}  // namespace

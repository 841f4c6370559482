// The scrip details fields' texts on the cases a trader meets.
#include <gtest/gtest.h>

#include "workstation/market/details/details_texts.h"

namespace {

// Calls the text helpers directly, with no window or shared table, mostly through rows of inputs
// and the exact string expected. Prices are scaled integers whose decimals follow the segment
// letter: 12345 with 'E' is 123.45, 743215 with 'X' is 74.3215. The ordinary helpers leave the
// text blank when a price is zero or negative, while the contract helpers print such prices with
// their sign.
TEST(DetailsTexts, PricesAndValues) {
  EXPECT_EQ(DetailsPriceText(12345, 'E'), "  123.45");
  EXPECT_EQ(DetailsPriceText(743215, 'X'), " 74.3215");
  EXPECT_EQ(DetailsPriceText(0, 'E'), "");
  EXPECT_EQ(DetailsPriceText(-5, 'E'), "");
  // Values keep two decimals in both segments, and the unit letter lands in the tenth column
  // whatever the number's length. With 'X' the letter is upper-cased; with 'E' a small 'c' stays
  // small.
  EXPECT_EQ(DetailsValueText(123456, 'L', 'E'), "1234.56  L");
  EXPECT_EQ(DetailsValueText(123456, 'l', 'X'), "1234.56  L");
  EXPECT_EQ(DetailsValueText(5, 'c', 'X'), "0.05     C");
  EXPECT_EQ(DetailsValueText(5, 'c', 'E'), "0.05     c");
}

// The change is (ltp - base) / base. Status 3 divides by the close, 125 / 10000 = 1.25 %; status 4
// with the flag set takes the reference, (10125 - 9000) / 9000 = 12.5 %, and without the flag
// gives no text.
TEST(DetailsTexts, ChangeAgainstTheCloseOfTheSession) {
  struct Case {
    int32_t ltp, close, reference;
    int status;
    bool week52;
    const char* text;
  } cases[] = {
      {10000, 10000, 0, 3, false, "+0.00 %"},  // equal: a plus sign
      {10125, 10000, 0, 3, false, "+1.25 %"},
      {9960, 10000, 0, 1, false, "-0.40 %"},
      {0, 10000, 0, 3, false, ""},             // no trades yet
      {10125, 0, 0, 3, false, ""},
      {10125, 10000, 9000, 4, true, "+12.50 %"},  // after the close: the reference close
      {10125, 10000, 9000, 4, false, ""},
      {10125, 10000, 9000, 0, true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DetailsChangeText(c.ltp, c.close, c.reference, c.status, c.week52), c.text) << c.ltp << "/" << c.status;
}

TEST(DetailsTexts, NetPositionAndCircuitMarks) {
  // Bought less sold value over bought less sold quantity: (22345 - 10000) / 100 = 123.45. A zero
  // quantity or a zero average leaves its side of the "@" empty.
  EXPECT_EQ(DetailsNetPositionText(100, 22345.00, 0, 10000.00), "100@123.45");
  EXPECT_EQ(DetailsNetPositionText(50, 5000.00, 50, 4000.00), "@");  // flat
  EXPECT_EQ(DetailsNetPositionText(0, 0, 100, 50.00), "-100@0.50");
  EXPECT_EQ(DetailsNetPositionText(100, 0, 0, 50.00), "100@-0.50");  // the sign of an average above -1 stays
  EXPECT_EQ(DetailsNetPositionText(100, 0, 0, 0), "100@");
  // 8999 is 10.01 % under 10000. On the upper side exactly 10 % already marks, and a zero open
  // never does.
  EXPECT_TRUE(DetailsCircuitMarked(10000, 9000 - 1, true));   // over 10 % below the open
  EXPECT_FALSE(DetailsCircuitMarked(10000, 9500, true));      // 5 %
  EXPECT_TRUE(DetailsCircuitMarked(10000, 11000, false));
  EXPECT_FALSE(DetailsCircuitMarked(0, 1, true));
}

TEST(DetailsTexts, CaptionsByListingStateAndPhase) {
  struct Case {
    int listing, phase, pcas;
    bool contract;
    int aggregation;
    const char* caption;
  } cases[] = {
      {0, 0, 0, false, -1, "Details -- ACC [500410 : ACC LTD]"},
      {1, 0, 0, false, -1, "Details -- ACC [500410 : ACC LTD] IPO"},
      {2, 0, 0, false, -1, "Details -- ACC [500410 : ACC LTD] Relist"},
      {3, 0, 1, false, -1, "Details -- ACC [500410 : ACC LTD] PCAS - Order Entry"},
      {0, 20, 2, false, -1, "Details -- ACC [500410 : ACC LTD] PCAS - Matching"},
      {3, 0, 0, false, -1, "Details -- ACC [500410 : ACC LTD] PCAS"},
      {3, 20, 1, true, -1, "Details -- ACC [500410 : ACC LTD] Call Auction"},
      {0, 20, 1, true, -1, "Details -- ACC [500410 : ACC LTD]"},  // a contract's phase is not tested
      {0, 0, 0, false, 2, "Details -- ACC [500410 : ACC LTD]-- Aggregation Level: 2"},
  };
  // The id is printed as it stands, with no space added before the bracket, so the one seen here
  // comes from "ACC ". An aggregation of -1 adds no suffix.
  for (const Case& c : cases)
    EXPECT_EQ(DetailsCaptionText("ACC ", 500410, "ACC LTD", c.listing, c.phase, c.pcas, c.contract, c.aggregation),
              c.caption);
}

TEST(DetailsTexts, ContractPricesAndChangeTakeAnySign) {
  EXPECT_EQ(DetailsSignedPriceText(-250, 'F'), "   -2.50");
  EXPECT_EQ(DetailsSignedPriceText(0, 'F'), "    0.00");
  // The difference is divided by the size of the close, not its signed value: (-150 + 100) / 100 =
  // -50 %. Dividing by -100 would turn a fall into a rise.
  EXPECT_EQ(DetailsContractChangeText(-150, -100, 0, 3, false, 5), "-50.00 %");  // a spread below a negative close
  EXPECT_EQ(DetailsContractChangeText(-50, -100, 0, 3, false, 5), "+50.00 %");
  EXPECT_EQ(DetailsContractChangeText(10125, 10000, 0, 3, false, 0), "");  // no trade yet
  EXPECT_EQ(DetailsContractChangeText(10125, 0, 0, 3, false, 5), "");
  EXPECT_EQ(DetailsContractChangeText(10125, 10000, 9000, 4, true, 5), "+12.50 %");
}

}  // namespace

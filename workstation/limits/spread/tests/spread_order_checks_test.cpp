/*
 * Runs the pre-trade checks of plain and spread orders against a fake limit world and compares
 * return codes, texts, questions and remaining limits. SpreadWorld points the one shared check
 * state at its own engine for the life of a test. A test loads the context with
 * SetSpreadOrderContext, calls CheckSpreadOrder, then reads the context, the booking record or the
 * engine's state. Order values are in paise while the engine's remaining limits are in rupees, so
 * expected figures for the same order differ by a factor of 100.
 */
#include "workstation/limits/spread/spread_order_checks.h"

#include <gtest/gtest.h>

#include "workstation/limits/engine/tests/limit_fixture.h"

namespace {

// The limit engine's test world with the spread checks pointed at it. Gross
// limits: 10 lakh each side; the spread's legs are priced 100.50 and 101.25.
struct SpreadWorld : LimitWorld {
  // The check state outlives a test, so leftovers are cleared first. A reset after the assignment
  // would lose the engine pointer again.
  SpreadWorld() {
    ResetSpreadChecks();
    SpreadChecks().engine = &engine;
  }
  // This body runs before the base's engine is destroyed, so the shared state keeps no pointer to
  // a dead engine.
  ~SpreadWorld() { ResetSpreadChecks(); }
  // An empty result means either that nothing was posted or that the last post was blank.
  std::string LastStatus() const { return statusTexts.empty() ? std::string() : statusTexts.back(); }
  std::string LastBatch() const { return batchReasons.empty() ? std::string() : batchReasons.back(); }
};

struct RefusalCase {
  const char* name;
  int32_t scrip;
  char side;
  int32_t qty;
  double rate;
  char mode;
  const char* status;
  const char* batch;  // "" outside mode 'S'
};

// Against 10 lakh a side, 1,001 units at 100,000 paise come to 1,001,000 rupees, 1,000 over the
// limit. In mode 'S' the quantity and price refusals fill the status as well as the batch reason,
// while the gross limit refusal leaves the status empty.
const RefusalCase kRefusals[] = {
    {"quantity 0", kEq, 'B', 0, 100, 'N', "Invalid Order Quantity", ""},
    {"quantity 0 in a batch", kEq, 'B', 0, 100, 'S', "Invalid Order Quantity", "Invalid Order Quantity"},
    {"rate 0 without a close", kEq, 'B', 10, 0, 'N', "Open Best 5 window for ALPHA/500001", ""},
    {"rate 0 without a close in a batch", kEq, 'B', 10, 0, 'S', "Open Best 5 window for ALPHA/500001",
     "Open Best 5 window for 500001"},
    {"a plain buy over the gross limit", kEq, 'B', 1001, 100000, 'N', "Gross Buy Limit Exceeded for ALPHA", ""},
    {"a batch sell over the gross limit", kEq, 'S', 1001, 100000, 'S', "", "Gross Sell Limit Exceeded for 500001"},
    {"a buy spread's near leg against the sell limit", kSpread, 'B', 10000, 0, 'N',
     "Gross Sell Limit Exceeded for NEARFUT", ""},
};

class SpreadRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SpreadRefusals, ReportInTheModesPlaces) {
  const RefusalCase& c = GetParam();
  SpreadWorld w;
  // The far leg, 10,000 x 101.25 = 1,012,500 rupees, would break the default 10 lakh buy limit as
  // well. With 100 lakh to buy and 1 lakh to sell, the near leg's 1,005,000 rupees of sales is
  // what gets refused.
  if (c.scrip == kSpread) {
    w.engine.StoreSegmentLimits(kSegmentDerivativesCode, 100, 1, -1, -1, -1, -1, -1);
  }
  // Batch row 7 is passed in the other modes too, so their empty batch text shows that the mode
  // decides, not the row.
  SetSpreadOrderContext('1', '0', 'A', c.side, c.scrip, c.qty, c.rate, 42, -1, c.mode, 7);
  EXPECT_EQ(CheckSpreadOrder(), 0);
  EXPECT_EQ(w.LastStatus(), c.status);
  EXPECT_EQ(w.LastBatch(), c.batch);
  EXPECT_EQ(w.refusedPosts, c.mode == 'S' ? 1 : 0);
}

// Test names may hold only letters, digits and underscores, so "quantity 0" becomes "quantity_0".
// Case names must still differ after the replacement, because duplicates are rejected.
INSTANTIATE_TEST_SUITE_P(Cases, SpreadRefusals, ::testing::ValuesIn(kRefusals), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST(CheckSpreadOrder, QuantityZeroChecksNothingElse) {
  SpreadWorld w;
  // Both warnings are on with a limit of 0, so the empty question list below shows that the check
  // stopped at the quantity.
  w.warnings = {true, 0, true, 0};
  SetSpreadOrderContext('1', '1', 'A', 'B', kEq, 0, 100, 1, -1, 'N');
  EXPECT_EQ(CheckSpreadOrder(), 0);
  EXPECT_EQ(w.statusTexts, std::vector<std::string>{"Invalid Order Quantity"});
  EXPECT_EQ(w.beeps, 3);
  EXPECT_TRUE(w.questions.empty());
}

TEST(CheckSpreadOrder, SpreadLegsMissingNameTheSpread) {
  struct Case {
    bool entry;
    int32_t nearLeg, farLeg;
    const char* status;
    const char* batch;
  } cases[] = {
      {false, 0, 0, "Scrip / Series Master Not Updated For - SPREADFUT/800012", "Series Master Not Updated For - 800012"},
      {true, -1, kFarLeg, "Near / Cash Scrip Not Found - SPREADFUT/800012", "Near / Cash Scrip Not Found - 800012"},
      {true, kNearLeg, -1, "Far Future Series Not Found - SPREADFUT/800012", "Far Future Series Not Found - 800012"},
  };
  for (const Case& c : cases) {
    SpreadWorld w;
    w.engine.sources.spreadLegs = [&](int32_t, int32_t& n, int32_t& f) {
      n = c.nearLeg;
      f = c.farLeg;
      return c.entry;
    };
    SetSpreadOrderContext('1', '1', 'A', 'B', kSpread, 10, 0, 1, -1, 'S', 2);
    // Both flags are '1', so an unchanged buy limit shows that the missing leg stopped the order
    // before any booking.
    const TraderLimitState before = w.engine.State();
    EXPECT_EQ(CheckSpreadOrder(), 0);
    EXPECT_EQ(w.LastStatus(), c.status);
    EXPECT_EQ(w.LastBatch(), c.batch);
    EXPECT_DOUBLE_EQ(w.engine.State().derivatives.remainingBuyValue, before.derivatives.remainingBuyValue)
        << "no limit is checked or booked";
  }
}

TEST(CheckSpreadOrder, SpreadValuesEachLegAtItsPriceAndSetsTheOppositeSide) {
  SpreadWorld w;
  // Rate 0 takes each leg's market price: 100 x 10,050 paise near and 100 x 10,125 paise far.
  SetSpreadOrderContext('1', '0', 'A', 'B', kSpread, 100, 0, 1, -1, 'N');
  EXPECT_EQ(CheckSpreadOrder(), 1);
  const SpreadOrderContext& c = SpreadChecks().context;
  EXPECT_DOUBLE_EQ(c.value, 100 * 10050.0);
  EXPECT_DOUBLE_EQ(c.farValue, 100 * 10125.0);
  EXPECT_EQ(c.oppositeSide, 'S');
  EXPECT_EQ(c.nearLeg, kNearLeg);
  EXPECT_EQ(c.farLeg, kFarLeg);
}

TEST(CheckSpreadOrder, CurrencyQuantityInLotsAndValueInPaise) {
  SpreadWorld w;
  // The quantity is converted when the context is loaded, before any check: 2 lots of 1,000 give
  // 2,000. The rate counts ten-thousandths of a rupee, so dividing the product by 100 gives
  // 16,600,000 paise, or 166,000 rupees.
  SetSpreadOrderContext('0', '0', 'A', 'B', kCur, 2, 830000, 1, -1, 'N');  // 83.0000 a unit
  EXPECT_EQ(SpreadChecks().context.quantity, 2000);
  EXPECT_EQ(CheckSpreadOrder(), 1);
  EXPECT_DOUBLE_EQ(SpreadChecks().context.value, 2000 * 830000 / 100.0);
}

TEST(CheckSpreadOrder, WarningQuestionsNameEachLegAndNoBlanksTheStatus) {
  SpreadWorld w;
  w.warnings = {false, 0, true, 1000};  // 1,000 rupees
  w.answerYes = true;
  SetSpreadOrderContext('1', '0', 'A', 'S', kSpread, 100, 0, 1, -1, 'N');
  EXPECT_EQ(CheckSpreadOrder(), 1);
  ASSERT_EQ(w.questions.size(), 2u);
  EXPECT_EQ(w.questions[0],
            "Current Order Value =   10050.00 \nWarning limit = 1000 \nfor NEARFUT\nDo you still want to continue?");
  EXPECT_NE(w.questions[1].find("for FARFUT"), std::string::npos);
  // A No to the near leg's question ends the check before the far leg is asked about. That adds
  // one question to the first two, hence three at the end.
  w.answerYes = false;
  EXPECT_EQ(CheckSpreadOrder(), 0);
  EXPECT_EQ(w.LastStatus(), "");
  // The batch window asks nothing.
  SetSpreadOrderContext('1', '0', 'A', 'S', kSpread, 100, 0, 1, -1, 'S', 0);
  EXPECT_EQ(CheckSpreadOrder(), 1);
  EXPECT_EQ(w.questions.size(), 3u);
}

TEST(CheckSpreadOrder, DeletionPassesWithoutQuestionsAndGivesEverythingBack) {
  SpreadWorld w;
  w.warnings = {true, 1, true, 1};
  w.engine.SetScripLimit(500001, 1000, 1000, 'E');
  SetSpreadOrderContext('1', '1', 'A', 'B', kEq, 100, 5000, 1, -1, 'N');
  w.answerYes = true;
  ASSERT_EQ(CheckSpreadOrder(), 1);
  // 100 units at 5,000 paise take 5,000 rupees off the limit and 100 off the scrip's buy quantity.
  EXPECT_DOUBLE_EQ(w.engine.State().equity.remainingBuyValue, 1000000 - 5000.0);
  EXPECT_EQ(w.engine.SelfRow(kEq).availBuyQty, 900);
  const size_t asked = w.questions.size();
  SetSpreadOrderContext('1', '1', 'D', 'B', kEq, 100, 5000, 1, 3, 'N');
  ASSERT_EQ(CheckSpreadOrder(), 1);
  EXPECT_EQ(w.questions.size(), asked) << "a deletion asks nothing";
  EXPECT_DOUBLE_EQ(w.engine.State().equity.remainingBuyValue, 1000000.0);
  EXPECT_EQ(w.engine.SelfRow(kEq).availBuyQty, 1000);
}

TEST(BookSpreadOrderLimits, ModificationThatChangesNothingBooksNothing) {
  SpreadWorld w;
  // The stored order has the same side, price and quantity as the modification below, so old and
  // new values cancel out.
  w.orders[3] = FakeOrder{500001, 'L', 'B', 5000, 100};
  w.engine.SetGroupLimit("A", 101, 1.0, 1.0);
  w.engine.RecalculateGroupLimitUtilisation();
  // Taken after the recalculation, which may itself change the group's available value.
  const TraderLimitState before = w.engine.State();
  const double groupBefore = w.engine.GroupRows()[size_t(w.engine.FindGroupRow("A"))].availBuyValue;
  SetSpreadOrderContext('0', '1', 'U', 'B', kEq, 100, 5000, 1, 3, 'N');
  ASSERT_EQ(CheckSpreadOrder(), 1);
  EXPECT_DOUBLE_EQ(w.engine.State().equity.remainingBuyValue, before.equity.remainingBuyValue);
  EXPECT_DOUBLE_EQ(w.engine.GroupRows()[size_t(w.engine.FindGroupRow("A"))].availBuyValue, groupBefore);
}

TEST(BookSpreadOrderLimits, BuySpreadTakesTheFarLegOffBuyAndTheNearOffSell) {
  SpreadWorld w;
  // A buy spread buys the far leg, 100 x 101.25 = 10,125 rupees, and sells the near one, 10,050
  // rupees.
  SetSpreadOrderContext('0', '1', 'A', 'B', kSpread, 100, 0, 1, -1, 'N');
  ASSERT_EQ(CheckSpreadOrder(), 1);
  const TraderLimitState s = w.engine.State();
  EXPECT_DOUBLE_EQ(s.derivatives.remainingBuyValue, 1000000 - 10125.0);
  EXPECT_DOUBLE_EQ(s.derivatives.remainingSellValue, 1000000 - 10050.0);
}

TEST(BookSpreadOrderLimits, SpreadWithoutASideBooksNothing) {
  SpreadWorld w;
  // With the check flag '0' the refusal comes from the booking step, whose 0 CheckSpreadOrder
  // hands on.
  SetSpreadOrderContext('0', '1', 'A', 'X', kSpread, 100, 0, 1, -1, 'N');
  EXPECT_EQ(CheckSpreadOrder(), 0);
}

TEST(CheckSpreadOrderLimits, BatchSpreadIsBookedAtCheckTimeAndGivenBackWhenNotSent) {
  SpreadWorld w;
  w.engine.SetScripLimit(800010, 500, 500, 'F');
  w.engine.SetGroupLimit("G", 101, 1.0, 1.0);  // the far leg's group
  w.engine.RecalculateGroupLimitUtilisation();
  // The book flag is '0', yet mode 'S' books the accepted spread during the check.
  SetSpreadOrderContext('1', '0', 'A', 'B', kSpread, 100, 0, 9, -1, 'S', 4);
  ASSERT_EQ(CheckSpreadOrder(), 1);
  // The leg values are in paise and the booked amounts in rupees: 1,012,500 against 10,125. A leg
  // without a limit of its own on the side it trades records 0, so the release has nothing to
  // return there.
  const SpreadBookingRecord& r = SpreadChecks().booking;
  EXPECT_EQ(r.kind, 'S');
  EXPECT_EQ(r.side, 'B');
  EXPECT_DOUBLE_EQ(r.boughtLegValue, 100 * 10125.0);
  EXPECT_DOUBLE_EQ(r.soldLegValue, 100 * 10050.0);
  EXPECT_DOUBLE_EQ(r.grossBuyBooked, 10125.0);
  EXPECT_DOUBLE_EQ(r.groupBuyBooked, 10125.0) << "the far leg's group G has a buy limit";
  EXPECT_DOUBLE_EQ(r.groupSellBooked, 0) << "the near leg's group F has none";
  EXPECT_EQ(r.nearQty, 100) << "the near leg sells against its own limit";
  EXPECT_EQ(r.farQty, 0) << "the far leg has no limit on its side";
  EXPECT_STREQ(r.farGroup, "G");
  EXPECT_DOUBLE_EQ(w.engine.State().derivatives.remainingBuyValue, 1000000 - 10125.0);
  EXPECT_EQ(w.engine.SelfRow(kNearLeg).availSellQty, 400);

  // The first release returns the gross, scrip and group amounts and closes the booking. The
  // second finds none open, otherwise the limit would rise above 10 lakh.
  ReleaseSpreadOrderBooking();
  EXPECT_DOUBLE_EQ(w.engine.State().derivatives.remainingBuyValue, 1000000.0);
  EXPECT_DOUBLE_EQ(w.engine.State().derivatives.remainingSellValue, 1000000.0);
  EXPECT_EQ(w.engine.SelfRow(kNearLeg).availSellQty, 500);
  EXPECT_DOUBLE_EQ(w.engine.GroupRows()[size_t(w.engine.FindGroupRow("G"))].availBuyValue, 100000.0);
  ReleaseSpreadOrderBooking();
  EXPECT_DOUBLE_EQ(w.engine.State().derivatives.remainingBuyValue, 1000000.0) << "given back once";
}

TEST(CheckSpreadOrderLimits, CommittedBatchSpreadCountsInTheNextLegsNetValue) {
  SpreadWorld w;
  // The gross limits stay at 10 lakh, so two spreads of about 0.9 lakh a side can fail on net
  // value alone.
  w.engine.StoreSegmentLimits(kSegmentDerivativesCode, 10, 10, 1, -1, -1, -1, -1);  // net value 1 lakh
  SetSpreadOrderContext('1', '0', 'A', 'B', kSpread, 900, 0, 9, -1, 'S', 4);
  ASSERT_EQ(CheckSpreadOrder(), 1);  // 91,125 rupees bought
  CommitSpreadOrderBooking();
  EXPECT_DOUBLE_EQ(w.engine.BatchPendingValues().buy, 900 * 10125.0);
  // The near leg adds 900 x 100.50 = 90,450 rupees to the same amount already pending, 180,900 in
  // total against 100,000.
  SetSpreadOrderContext('1', '0', 'A', 'B', kSpread, 900, 0, 9, -1, 'S', 5);
  EXPECT_EQ(CheckSpreadOrder(), 0);
  EXPECT_EQ(w.LastBatch(), "Near / Cash Order exceeds your NetValue") << "the near leg sells against the batch's pending sales";
}

TEST(CheckSpreadOrderLimits, BatchPlainOrderBooksNoLegs) {
  SpreadWorld w;
  SetSpreadOrderContext('1', '0', 'A', 'B', kEq, 10, 5000, 9, -1, 'S', 1);
  ASSERT_EQ(CheckSpreadOrder(), 1);
  EXPECT_FALSE(SpreadChecks().bookingOpen);
  EXPECT_DOUBLE_EQ(w.engine.State().equity.remainingBuyValue, 1000000.0);
}

}  // namespace

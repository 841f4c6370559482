/*
 * Drives CheckOrderLimits through its refusals and acceptances, and looks at what the user or the
 * batch gets to see and what is left in the staging entry. The table covers the gross value limit;
 * the single tests after it each add one other rule, such as a spread leg, a warning quantity, a
 * scrip limit or a group limit. The last tests turn to the stored limits, the rights word and the
 * price of a spread leg. Limits, rights and prices have to be set in the LimitWorld before the
 * check, because the check answers from them.
 */
#include <gtest/gtest.h>

#include "workstation/limits/engine/tests/limit_fixture.h"

namespace {

struct CheckCase {
  const char* name;
  int32_t scrip;
  char action, side, type;
  int32_t qty;
  double price, price2;
  int16_t batch;
  int answer;
  const char* status;       // last status text ("" none)
  const char* batchReason;  // "" none
  double staged;            // staged bookedValue when accepted
};

// Limits of the fixture: 10 lakh gross each side; the trader is unrestricted.
const CheckCase kCases[] = {
    {"buy within the gross limit", kEq, 'A', 'B', 'L', 100, 50.0, 0, 0, 1, "", "", 5000.0},
    {"buy equal to the remaining value passes", kEq, 'A', 'B', 'L', 1000, 1000.0, 0, 0, 1, "", "", 1000000.0},
    {"buy over the gross limit", kEq, 'A', 'B', 'L', 1001, 1000.0, 0, 0, 0, " Gross Buy Limit Exceeded", "", 0},
    {"sell over the gross limit", kEq, 'A', 'S', 'L', 1001, 1000.0, 0, 0, 0, " Gross Sell Limit Exceeded", "", 0},
    {"batch buy over the limit", kEq, 'A', 'B', 'L', 1001, 1000.0, 0, 1, 0, "", "Gross Buy Limit Exceeded", 0},
    {"batch sell over the limit", kEq, 'A', 'S', 'L', 1001, 1000.0, 0, 1, 0, "", "Gross Sell Limit Exceeded", 0},
    {"market protected order valued at its second rate", kEq, 'A', 'B', 'G', 10, 0.0, 12.5, 0, 1, "", "", 125.0},
    {"other order types have no value", kEq, 'A', 'B', 'M', 1000000, 1000.0, 0, 0, 1, "", "", 0.0},
    {"option sale at strike less premium", kPut, 'A', 'S', 'L', 10, 5.0, 0, 0, 1, "", "", 950.0},
    {"currency quantity in lots", kCur, 'A', 'B', 'L', 2, 83.0, 0, 0, 1, "", "", 166000.0},
    {"cancellation gives the value back", kEq, 'D', 'B', 'L', 100, 50.0, 0, 0, 1, "", "", -5000.0},
    {"cancellation is never refused by value", kEq, 'D', 'B', 'L', 100000, 1000.0, 0, 0, 1, "", "", -1e8},
    {"spread buy books its legs", kSpread, 'A', 'B', 'L', 100, 1.0, 0, 0, 1, "", "", 10050.0},
    {"basket over the limit", kEq, 'A', 'B', 'B', 1001, 1000.0, 0, 0, 0,
     "ALPHA : Gross Buy Limit exceeded Basket aborted", "", 0},
};

class CheckOrderLimitsTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckOrderLimitsTable, AnswersTextsAndStagedRecord) {
  const CheckCase& c = GetParam();
  LimitWorld w;
  OrderLimitCheck check = LimitWorld::Order(c.scrip, c.action, c.side, c.qty, c.price, c.type);
  check.price2 = c.price2;
  check.batchMode = c.batch;
  // Row 3 stands for any real batch row; an order outside a batch carries -1.
  check.batchRow = c.batch ? 3 : -1;
  EXPECT_EQ(w.engine.CheckOrderLimits(check), c.answer);
  // Only the last text is compared, and no text at all counts as "", so an accepted order must
  // leave the status line untouched.
  EXPECT_EQ(w.statusTexts.empty() ? std::string() : w.statusTexts.back(), c.status);
  EXPECT_EQ(w.batchReasons.empty() ? std::string() : w.batchReasons.back(), c.batchReason);
  // A refusal in batch mode posts exactly once; an acceptance, or a refusal outside a batch, posts
  // nothing.
  EXPECT_EQ(w.refusedPosts, c.batch && !c.answer ? 1 : 0);
  // The check leaves its result in this one staging entry, which is read back as a copy.
  const LimitBookingRecord staged = w.engine.BookingEntry(kCheckStagingEntry);
  if (c.answer) {
    EXPECT_EQ(staged.action, c.action);
    EXPECT_DOUBLE_EQ(staged.bookedValue, c.staged);
    // The quantity carries the sign of the action: cancelling 100 stages -100, which takes the
    // order back out of the usage.
    EXPECT_EQ(staged.quantity, c.action == 'D' ? -c.qty : c.qty);
  } else {
    EXPECT_EQ(staged.action, 0) << "a refusal stages nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckOrderLimitsTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           // A gtest parameter name may hold only letters, digits and underscores,
                           // and must be unique in the suite. Two case names that differ only in
                           // punctuation would therefore clash.
                           std::string n = info.param.name;
                           for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(CheckOrderLimits, SpreadBuyMeasuresNearLegAgainstSellSide) {
  LimitWorld w;
  // Ten lakh for buys and nothing for sells: buying the spread sells its near leg, so the sell
  // side refuses the order although the buy side has room.
  w.engine.StoreSegmentLimits(kSegmentDerivativesCode, 10, 0, -1, -1, -1, -1, -1);
  EXPECT_EQ(w.engine.CheckOrderLimits(LimitWorld::Order(kSpread, 'A', 'B', 100, 1.0)), 0);
  EXPECT_EQ(w.statusTexts.back(), "Gross Sell Limit Exceeded for NEARFUT");
}

TEST(CheckOrderLimits, SpreadWithoutLegPriceAsksForBestFive) {
  LimitWorld w;
  // A leg price of 0 means no price is known, so the spread cannot be valued and the user is told
  // which leg to open.
  w.legPrices[kFarLeg] = 0;
  EXPECT_EQ(w.engine.CheckOrderLimits(LimitWorld::Order(kSpread, 'A', 'B', 100, 1.0)), 0);
  EXPECT_EQ(w.statusTexts.back(), "Open Best 5 window for FARFUT/800011");
}

TEST(CheckOrderLimits, AvmScripRefusedWithoutTheRight) {
  LimitWorld w;
  // Compared with 0x1FFFFFFF this word lacks bits 27 and 7. Clearing bit 27 alone is what makes a
  // trader restricted in the rights table further down.
  w.engine.DecodeTraderRights(kSegmentEquityCode, 0x17FFFF7F);  // restricted, no AVM bit
  EXPECT_EQ(w.engine.CheckOrderLimits(LimitWorld::Order(kAvm, 'A', 'B', 1, 1.0)), 0);
  EXPECT_EQ(w.statusTexts.back(), "Trading in AVM scrips - not allowed");
}

TEST(CheckOrderLimits, WarningQuestionAtTheLimitAndNoStops) {
  LimitWorld w;
  // The quantity warning is on at 100 and the second warning is off. An order of exactly 100
  // already asks, so the limit itself is included.
  w.warnings = {true, 100, false, 0};
  w.answerYes = false;
  EXPECT_EQ(w.engine.CheckOrderLimits(LimitWorld::Order(kEq, 'A', 'B', 100, 1.0)), 0);
  ASSERT_EQ(w.questions.size(), 1u);
  EXPECT_EQ(w.questions[0], "Current Order Qty = 100 \nWarning limit = 100 \nDo you still want to continue?");
  // Answering no refuses the order without a status text, since the user made the choice.
  EXPECT_TRUE(w.statusTexts.empty());
  // Batch submission asks nothing.
  OrderLimitCheck batch = LimitWorld::Order(kEq, 'A', 'B', 100, 1.0);
  batch.batchMode = 1;
  // The stored answer is still no, yet the order passes: in batch mode the question is not put at
  // all.
  EXPECT_EQ(w.engine.CheckOrderLimits(batch), 1);
  EXPECT_EQ(w.questions.size(), 1u);
}

TEST(CheckOrderLimits, ScripWiseRefusalShowsAvailableQuantity) {
  LimitWorld w;
  w.engine.SetScripLimit(500001, 50, 50, 'E');
  EXPECT_EQ(w.engine.CheckOrderLimits(LimitWorld::Order(kEq, 'A', 'B', 50, 1.0)), 1);
  // The accepted order of 50 has not used up the limit: the refusal still reports 50 available,
  // because a check only stages.
  EXPECT_EQ(w.engine.CheckOrderLimits(LimitWorld::Order(kEq, 'A', 'B', 51, 1.0)), 0);
  EXPECT_EQ(w.statusTexts.back(), "Avl Buy Qty-50 Limit exceed for ALPHA");
  EXPECT_EQ(w.beeps, 2);
  // An odd-lot order skips the scrip-wise check.
  EXPECT_EQ(w.engine.CheckOrderLimits(LimitWorld::Order(kEq, 'A', 'B', 51, 1.0, 'O')), 1);
}

TEST(CheckOrderLimits, BatchReasonCutTo39Characters) {
  LimitWorld w;
  w.engine.SetScripLimit(500001, 0, 0, 'E');
  // The limit is set before the scrip is replaced; the code stays the same, so the row still
  // applies to the longer name.
  w.scrips[kEq] = LimitWorld::Scrip(500001, "ALPHA-A-VERY-LONG-SCRIP-IDENTIFIER-TEXT", 'E', "A");
  OrderLimitCheck c = LimitWorld::Order(kEq, 'A', 'B', 1, 1.0);
  c.batchMode = 1;
  EXPECT_EQ(w.engine.CheckOrderLimits(c), 0);
  ASSERT_EQ(w.batchReasons.size(), 1u);
  // "Net Qty Limit Exceeded for " takes 27 characters, which leaves 12 for the identifier:
  // "ALPHA-A-VERY".
  EXPECT_EQ(w.batchReasons[0].size(), 39u);
  EXPECT_EQ(w.batchReasons[0].rfind("Net Qty Limit Exceeded for ALPHA", 0), 0u);
}

TEST(CheckOrderLimits, GroupLimitRefusalNamesTheGroup) {
  LimitWorld w;
  w.engine.SetGroupLimit("A", 101, 0.01, -1.0);  // 1,000 rupees
  w.engine.RecalculateGroupLimitUtilisation();
  // 10 * 100 = 1,000 rupees meets the limit exactly and passes; 11 * 100 = 1,100 does not.
  EXPECT_EQ(w.engine.CheckOrderLimits(LimitWorld::Order(kEq, 'A', 'B', 10, 100.0)), 1);
  EXPECT_EQ(w.engine.CheckOrderLimits(LimitWorld::Order(kEq, 'A', 'B', 11, 100.0)), 0);
  EXPECT_EQ(w.statusTexts.back(), "GrossGroupLimit violates for A");
  EXPECT_EQ(w.engine.CheckOrderLimits(LimitWorld::Order(kEq, 'A', 'S', 1000, 100.0)), 1) << "sell side has no limit";
}

TEST(LimitTables, SingleOrderValueLimitInRupeesAndRights) {
  LimitWorld w;
  w.engine.StoreSegmentLimits(kSegmentEquityCode, 1, 1, -1, -1, -1, 500, 3);
  // The last figure is given in lakhs and kept in rupees: 3 * 100,000.
  EXPECT_DOUBLE_EQ(w.engine.State().singleOrderValueLimit, 300000.0);
  // Clearing bit 27 or setting bit 31 restricts the trader, while clearing bit 24 or bit 23 by
  // itself changes nothing.
  struct { uint32_t word; char unrestricted; } rights[] = {
      {0x1FFFFFFF, 'Y'}, {0x1EFFFFFF, 'Y'}, {0x1FFFFFFF & ~(1u << 23), 'Y'},
      {0x17FFFFFF, 'N'}, {0x16FFFFFF, 'N'}, {0x9FFFFFFF, 'N'}};
  for (const auto& r : rights) {
    w.engine.DecodeTraderRights(kSegmentEquityCode, r.word);
    EXPECT_EQ(w.engine.Rights().unrestrictedTrading, r.unrestricted) << std::hex << r.word;
  }
  w.engine.DecodeTraderRights(kSegmentEquityCode, 1u << 30);
  // The derivatives word comes second and has no bits set, so it would wipe the exemption if it
  // were read for it.
  w.engine.DecodeTraderRights(kSegmentDerivativesCode, 0);
  EXPECT_EQ(w.engine.State().groupLimitExempt, 'Y') << "only the equity word sets the exemption";
  // A segment outside 601-603 is ignored.
  const TraderLimitState before = w.engine.State();
  w.engine.StoreSegmentLimits(604, 99, 99, 99, 0, 0, 0, 0);
  EXPECT_EQ(w.engine.State().equity.grossBuyLimitLakhs, before.equity.grossBuyLimitLakhs);
  EXPECT_EQ(w.engine.State().derivatives.grossBuyLimitLakhs, before.derivatives.grossBuyLimitLakhs);
}

TEST(LimitTables, GroupTableHoldsEachGroupOnceSorted) {
  LimitWorld w;
  std::vector<std::string> names;
  for (const GroupLimitRecord& g : w.engine.GroupRows()) names.push_back(g.groupName);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "F", "G", "X", "ZZ"}));
}

TEST(LimitTables, CurrencyLotSizeZeroNeverDivides) {
  LimitWorld w;
  // The multiplier must be 0 before the limit is set, because that call is where the limit of 5000
  // would be divided into lots. The row stays at 0 with a blank segment letter.
  w.scrips[kCur].LotMultiplier = 0;
  w.engine.SetScripLimit(900001, 5000, 5000, 'X');
  const ScripWiseLimitRecord row = w.engine.SelfRow(kCur);
  EXPECT_EQ(row.buyLimitQty, 0);
  EXPECT_EQ(row.segmentLetter, ' ');
}

// A spread leg's price: its close, or, only for a leg without one after the
// close with the daily price range file loaded, that file's reference close.
TEST(SpreadLegPrice, TheCloseOrThePostClosingReferenceClose) {
  // A close of 0 or below counts as missing. The reference close then needs both flags: with
  // either one false the price is 0, which is also the answer when both prices are 0.
  const struct {
    int32_t close, reference;
    bool postClosing, fileLoaded;
    int32_t price;
  } cases[] = {{10050, 9900, true, true, 10050}, {0, 9900, true, true, 9900}, {0, 9900, false, true, 0},
               {0, 9900, true, false, 0},        {0, 0, true, true, 0},       {-1, 9900, true, true, 9900}};
  for (const auto& c : cases)
    EXPECT_EQ(SpreadLegPrice(c.close, c.reference, c.postClosing, c.fileLoaded), c.price)
        << c.close << " " << c.reference << " " << c.postClosing << c.fileLoaded;
}

}  // namespace

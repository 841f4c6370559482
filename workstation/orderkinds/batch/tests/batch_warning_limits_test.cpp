/*
 * Runs two batch order checks against known market data and session settings. One compares an
 * order's quantity and value with the single-order warning limits; the other turns a touchline
 * rate and a protection percentage into the price text of a market order. Each test writes the
 * shared session, touchline or window state first and then calls the function, so every case has
 * to set all the inputs it depends on.
 */
#include "workstation/orderkinds/batch/batch_warning_limits.h"

#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/orderkinds/batch/tests/batch_fixture.h"
#include "workstation/orders/entry/order_entry_state.h"

namespace {

// These indexes serve twice: as the scrip passed to the functions under test and as the position
// of that scrip's touchline line, so the two must stay in step.
constexpr int32_t kAcme = 0, kCurrency = 1;

class BatchWarningLimits : public BatchFixture {
 protected:
  void SetUp() override {
    BatchFixture::SetUp();
    ResetMarketDataTables();
    ResetOrderEntryWindow();
    ASSERT_EQ(CreateTouchlineMap(MarketDataTables(), 5), 1);
    MarketSessionState() = 2;
  }
  void TearDown() override {
    ResetMarketDataTables();
    BatchFixture::TearDown();
  }
  static TouchlineRecord& Line(int32_t index) { return MarketDataTables().Touchline()[static_cast<size_t>(index)]; }
};

TEST_F(BatchWarningLimits, LimitsAreReachedAtEqualityAndOnlyWhenSwitchedOn) {
  struct Case {
    bool qtyOn, valueOn;
    int32_t quantity;
    double value;
    int expected;
  };
  // The first row sits exactly on both limits. The next two drop one side just below, by 0.01 in
  // value or 1 in quantity. The last two put huge amounts behind a switch that is off.
  for (const Case& c : std::vector<Case>{
           {true, true, 100, 5000.0, kWarningBoth},
           {true, true, 100, 4999.99, kWarningQuantity},
           {true, true, 99, 5000.0, kWarningValue},
           {true, false, 99, 9e12, kWarningNone},
           {false, false, 2000000000, 9e12, kWarningNone},
       }) {
    OrderEntryWarnings& w = Session().orderEntryWarnings;
    w.singleOrderQuantityOn = c.qtyOn;
    w.singleOrderValueOn = c.valueOn;
    w.singleOrderQuantity = 100;
    w.singleOrderValue = 5000;
    EXPECT_EQ(CheckOrderWarningLimits(c.quantity, c.value), c.expected) << c.quantity << " " << c.value;
  }
  // A currency contract counts its multiplier (1000), past 32 bits too.
  Session().orderEntryWarnings.singleOrderQuantityOn = true;
  Session().orderEntryWarnings.singleOrderValueOn = false;
  EXPECT_EQ(CheckLotOrderWarningLimits(1, 0, kCurrency), kWarningQuantity);
  Session().orderEntryWarnings.singleOrderQuantity = 1001;
  EXPECT_EQ(CheckLotOrderWarningLimits(1, 0, kCurrency), kWarningNone);
  Session().orderEntryWarnings.singleOrderQuantity = 2000000000;
  // 3000000 lots times 1000 is 3000000000, above the 32-bit maximum of 2147483647. A wrapped
  // product would be negative and miss the limit.
  EXPECT_EQ(CheckLotOrderWarningLimits(3000000, 0, kCurrency), kWarningQuantity);
}

TEST_F(BatchWarningLimits, MarketProtectionRateFromTheTouchline) {
  struct Case {
    const char* name;
    int32_t scrip;
    char side;
    float protection;
    int32_t bestBuy, bestSell, last, close;
    int32_t session;
    int result;
    const char* text;
    float protectionAfter;
  };
  // ACME rates are in hundredths: 10000 is 100.00, and 2.75 percent on top gives 102.75. The
  // ceiling row would reach 13500000.00 and is held at 9999999.99. Session 5 ignores the best sell
  // and also sets the window's percentage to 0.
  const std::vector<Case> cases = {
      {"buy from the best sell", kAcme, 'B', 2.75f, 9900, 10000, 9950, 9800, 2, 1, "  102.75", 2.75f},
      {"sell from the best buy", kAcme, 'S', 2.0f, 10000, 10100, 0, 0, 2, 1, "   98.00", 2.0f},
      {"a negative percentage counts by its size", kAcme, 'S', -2.0f, 10000, 0, 0, 0, 2, 1, "   98.00", -2.0f},
      {"buy falls back to the last traded", kAcme, 'B', 1.0f, 0, 0, 10000, 9000, 2, 1, "  101.00", 1.0f},
      {"then the close", kAcme, 'B', 1.0f, 0, 0, 0, 10000, 2, 1, "  101.00", 1.0f},
      {"no rate at all", kAcme, 'B', 1.0f, 0, 0, 0, 0, 2, 0, "", 1.0f},
      {"a buy past the ceiling", kAcme, 'B', 50.0f, 0, 900000000, 0, 0, 2, 1, "9999999.99", 50.0f},
      {"a sell at 0 or below is empty", kAcme, 'S', 99.0f, 1, 0, 0, 0, 2, 1, "", 99.0f},
      {"post-closing buy takes the close", kAcme, 'B', 3.0f, 0, 10100, 0, 10000, 5, 1, "  100.00", 0.0f},
      {"a currency contract in four decimals", kCurrency, 'B', 1.0f, 0, 800000, 0, 0, 2, 1, "   80.8000", 1.0f},
      {"another side gives an empty text", kAcme, 'X', 1.0f, 0, 0, 10000, 0, 2, 1, "", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TouchlineRecord& line = Line(c.scrip);
    line.BestBuyRate = c.bestBuy;
    line.BestSellRate = c.bestSell;
    line.LastTradedPrice = c.last;
    line.Close = c.close;
    MarketSessionState() = c.session;
    BatchOrderWindow().marketProtection = c.protection;
    SetBatchReply("");
    // The old text shows that the function overwrites its output even when it finds no rate.
    std::string text = "old";
    EXPECT_EQ(ComputeBatchMarketProtectionRate(c.scrip, c.side, text), c.result);
    EXPECT_EQ(text, c.text);
    EXPECT_FLOAT_EQ(BatchOrderWindow().marketProtection, c.protectionAfter);
    EXPECT_EQ(Reply(), c.result == 0 ? "Open Best 5 window & Resubmit" : "");
  }
}

}  // namespace

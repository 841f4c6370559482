// The series yield: the formula, the prices by session, the days cache in the
// search row's FutureMarks, and the underlying's update through ring 1.
#include "workstation/market/broadcast/series_yield.h"

#include "ipc/broadcast_records.h"
#include "workstation/market/broadcast/tests/broadcast_fixture.h"
#include "testing/support/packed_value.h"

namespace broadcast_test {
namespace {

using testsupport::Value;

// Scrip 1 is the one shown in the details window and scrip 0 is its underlying. Each test sets
// prices, causes an update and reads the yield text that the hook caught.
class YieldTest : public BroadcastFixture {
 public:
  void SetUp() override {
    BroadcastFixture::SetUp();
    // Scrip 0 the underlying (family 77), scrip 1 its near future expiring 30 days after the trading date.
    Scrip(0).HasDerivativeSeries = 'Y';
    Scrip(0).DerivativeFamilyCode = 77;
    Scrip(1).UnderlyingScripCode = kFirstCode;
    std::strcpy(Scrip(1).RecordDate, "2024-04-14");
    ScripSearchRecord row{};
    row.AssetCode = 77;
    row.NearFuture = 1;
    row.NextFuture = row.FarFuture = -1;
    // 0xFFFF marks days that have not been worked out yet; the first update that needs them
    // replaces it, here with 30.
    row.FutureMarks[0] = row.FutureMarks[1] = row.FutureMarks[2] = 0xFFFF;
    ScripMaster().dervScripSearch = {row};
    Broadcast().hooks.detailsScrip = [] { return 1; };
    Broadcast().hooks.setDetailsText = [this](int control, std::string_view text) {
      if (control == kDetailsYieldControl) shown_ = text;
    };
    MarketSessionState() = 3;
  }
  // Sets the price together with a nonzero trade count. The quote cases give scrip 1 neither, so
  // its sell and buy rates are used instead.
  void Trade(int i, int32_t price) {
    Touchline(i).LastTradedPrice = price;
    MarketDataTables().ScripDetail()[static_cast<size_t>(i)].NumberOfTrades = 5;
  }
  ScripSearchRecord& Row() { return ScripMaster().dervScripSearch[0]; }
  // Starts as a text the update does not write, so an expected empty text proves that the hook was
  // called.
  std::string shown_ = "unset";
};

TEST_F(YieldTest, PricesBySessionAndSide) {
  struct Case {
    const char* name;
    int32_t session;
    std::function<void(YieldTest&)> market;
    std::string expect;
  };
  // Prices are in hundredths: 25000 against 500000 is 250 / 5000, or 5 %, and times 365 / 30 that
  // is 60.83 %. A future at 50000 doubles it to 121.67 %; quotes of 30000 and 20000 have the mean
  // 25000, so 60.83 % again.
  const std::vector<Case> cases = {
      {"traded in session 3", 3,
       [](YieldTest& t) {
         t.Trade(0, 500000);
         t.Trade(1, 25000);
       },
       "   60.83 %"},
      {"only a sell side", 3,
       [](YieldTest& t) {
         t.Trade(0, 500000);
         t.Touchline(1).BestSellQty = 10;
         t.Touchline(1).BestSellRate = 50000;
       },
       "  121.67 %"},
      {"both sides: the mean", 3,
       [](YieldTest& t) {
         t.Trade(0, 500000);
         t.Touchline(1).BestSellQty = t.Touchline(1).BestBuyQty = 10;
         t.Touchline(1).BestSellRate = 30000;
         t.Touchline(1).BestBuyRate = 20000;
       },
       "   60.83 %"},
      {"after the market: the closes", 5,
       [](YieldTest& t) {
         t.Touchline(0).Close = 500000;
         t.Touchline(1).Close = 25000;
       },
       "   60.83 %"},
      {"pre-open: nothing", 1,
       [](YieldTest& t) {
         t.Trade(0, 500000);
         t.Trade(1, 25000);
       },
       ""},
      {"no side, no trade", 3, [](YieldTest& t) { t.Trade(0, 500000); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so prices, quotes and trade counts are cleared; the cached days
    // stay from one case to the next.
    for (int i = 0; i < 2; ++i) {
      Touchline(i) = TouchlineRecord{};
      MarketDataTables().ScripDetail()[static_cast<size_t>(i)].NumberOfTrades = 0;
    }
    MarketSessionState() = c.session;
    c.market(*this);
    shown_ = "unset";
    UpdateDetailsYield(Broadcast(), 0);
    EXPECT_EQ(shown_, Value(c.expect));
  }
  EXPECT_EQ(Value(Row().FutureMarks[0]), 30);
}

TEST_F(YieldTest, TheDaysAreCachedAndAPassedExpiryGivesNoYield) {
  Trade(0, 500000);
  Trade(1, 25000);
  UpdateDetailsYield(Broadcast(), 0);
  EXPECT_EQ(Value(Row().FutureMarks[0]), 30);
  // The cache: a changed date is not read again.
  std::strcpy(Scrip(1).RecordDate, "2024-03-01");
  UpdateDetailsYield(Broadcast(), 0);
  EXPECT_EQ(shown_, "   60.83 %");
  // Putting the marker back forces the date to be read again. 1 March lies before the trading
  // date, so the days come out as 0 and the text is blank.
  Row().FutureMarks[0] = 0xFFFF;
  UpdateDetailsYield(Broadcast(), 0);
  EXPECT_EQ(shown_, "");
  EXPECT_EQ(Value(Row().FutureMarks[0]), 0);
  EXPECT_DOUBLE_EQ(AnnualisedYield(250, 5000, 30), 250.0 / 5000 * 100 * (365.0 / 30));
  EXPECT_EQ(AnnualisedYield(250, 5000, 0), 0);
  EXPECT_EQ(DaysToDate(Broadcast(), 31, 2, 2024), 0) << "no such date";
}

TEST_F(YieldTest, APictureOfTheUnderlyingUpdatesTheShownSeries) {
  Trade(1, 25000);
  Trade(0, 500000);
  // The record names the underlying while the details window shows the future, so the text can
  // only appear if the handler follows the link between the two; the test never calls the update
  // itself.
  ipc::MarketPictureRecord r{};
  r.code = 1906;
  r.count = 1;
  r.entries[0].scripCode = kFirstCode;
  r.entries[0].index = 0;
  Deliver(1, r);
  EXPECT_EQ(shown_, "   60.83 %");
}

}  // namespace
}  // namespace broadcast_test

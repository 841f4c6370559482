/*
 * Checks the chain tables on a small market held in memory. The fixture fills the scrip master,
 * code map, option and future series and reference rates by hand, with one touchline record per
 * master index. A test sets touchline figures, loads an asset's lists, builds the rows by expiry
 * or by strike, then reads row fields or formatted text. Loading comes before building, since the
 * build calls are given an expiry or a strike but no asset. Derivative prices are in hundredths;
 * currency reference rates carry four decimals.
 */
#include "workstation/derivatives/chain/chain_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// One underlying (scrip 500, asset 500) with options in two expiries, a
// strike listed in one expiry only, 72.00 beside 72.50 and a strike of
// 100000; two futures; and a currency asset 9 with a call and a put at 74.25.
class ChainFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Goes in first to take master index 0: the tests set the underlying's price through touch[0],
    // and a scrip added ahead of it would shift that.
    AddScrip(500, 'E', 0, 0, 0);  // the underlying
    AddOption("2026-12-31", 7000, 1001, 1002);
    AddOption("2026-12-31", 7200, 1003, 1004);
    AddOption("2026-12-31", 7250, 1005, 1006);
    AddOption("2026-12-31", 10000000, 1007, 1008);
    AddOption("2027-01-28", 7200, 1011, 1012);
    AddOption("2027-01-28", 7400, 1013, -1);  // a call without its put
    for (int32_t code : {1101, 1102}) {
      const int32_t i = AddScrip(code, 'F', 500, 500, 0);
      m.scripMaster[size_t(i)].ContractState = 'N';
      std::snprintf(m.scripMaster[size_t(i)].ScripId, 40, "FUT%d", int(code));
      m.dervFutureSeries.push_back({500, code, i, {}, 'A', 'S', {}});
    }
    // Currency: asset 9, call and put at 74.25 (strikes in hundredths).
    for (int32_t code : {2001, 2002}) {
      const int32_t i = AddScrip(code, 'X', 0, 9, 7425);
      m.scripMaster[size_t(i)].ContractClass = code == 2001 ? 'C' : 'P';
    }
    // UnderlyingScripCode stays 0 here, so asset code 9 is what ties the entry to its underlying.
    // Its expiry text is day first, unlike the year-first text of the derivative entries.
    OptionChainEntry c{};
    c.StrikePrice = 7425;
    std::snprintf(c.ExpiryText, sizeof c.ExpiryText, "%s", "28-01-2027");
    c.CallCode = 2001;
    c.PutCode = 2002;
    c.AssetCode = 9;
    m.currencyOptionChain.push_back(c);
    // The rate has four decimals and the strike two: 742500 and 7425 both mean 74.25.
    m.referenceRates.push_back({9, 742500});
    std::sort(m.scripCodeMap.begin(), m.scripCodeMap.end(),
              [](const ScripCodeMapEntry& a, const ScripCodeMapEntry& b) { return a.ScripCode < b.ScripCode; });
    // Sized last because the touchline is addressed by master index; a scrip added later would
    // have no record. The figures start at zero until a test sets them.
    touch.resize(m.scripMaster.size());
  }

  // Returns the new scrip's master index, which is its position in the vector and stays valid
  // because nothing is removed.
  int32_t AddScrip(int32_t code, char kind, int32_t underlying, int32_t asset, int32_t strike) {
    ScripMasterRecord r{};
    r.ScripCode = code;
    r.Segment = kind;
    r.UnderlyingScripCode = underlying;
    r.UnderlyingCode = asset;
    r.StrikePrice = strike;
    const int32_t index = int32_t(m.scripMaster.size());
    m.scripMaster.push_back(r);
    m.scripCodeMap.push_back({code, index});
    return index;
  }
  // A negative put code adds no scrip but is still stored in the entry, which is how a strike with
  // a call alone is set up.
  void AddOption(const char* expiry, int32_t strike, int32_t call, int32_t put) {
    AddScrip(call, 'C', 500, 500, strike);
    if (put >= 0) AddScrip(put, 'P', 500, 500, strike);
    OptionChainEntry e{};
    e.UnderlyingScripCode = 500;
    e.StrikePrice = strike;
    std::snprintf(e.ExpiryText, sizeof e.ExpiryText, "%s", expiry);
    e.CallCode = call;
    e.PutCode = put;
    e.AssetCode = 500;
    m.optionChain.push_back(e);
  }
  // An unknown code falls back to touch[0], the underlying's record, so a mistyped code would
  // change the reference price. The reference holds as long as touch is not resized.
  TouchlineRecord& Touch(int32_t code) {
    for (const ScripCodeMapEntry& e : m.scripCodeMap)
      if (e.ScripCode == code) return touch[size_t(e.MasterIndex)];
    return touch[0];
  }
  ChainSources Sources() const { return {m, touch}; }

  ScripMasterState m;
  std::vector<TouchlineRecord> touch;
  ChainTables t;
};

// Strike 7200 stands in both expiries but is listed once, and 7400, found only in January, is
// merged in ascending order.
TEST_F(ChainFixture, ListsTheAssetsExpiriesAndStrikesAndOpensOnTheContractsExpiry) {
  const int32_t januaryPut = int32_t(std::find_if(m.scripMaster.begin(), m.scripMaster.end(),
                                                  [](const ScripMasterRecord& r) { return r.ScripCode == 1012; }) -
                                     m.scripMaster.begin());
  std::snprintf(m.scripMaster[size_t(januaryPut)].RecordDate, 11, "%s", "2027-01-28");
  // Passing the January put's index selects expiry 1 through its RecordDate; the other tests pass
  // -1, for no contract.
  LoadChainLists(t, Sources(), kChainDerivative, 500, januaryPut);
  EXPECT_FALSE(t.noOptions);
  EXPECT_EQ(t.underlyingKey, 500);
  EXPECT_EQ(t.ChainExpiryList, (std::vector<std::string>{"2026-12-31", "2027-01-28"}));
  EXPECT_EQ(t.ChainStrikeList, (std::vector<int32_t>{7000, 7200, 7250, 7400, 10000000}));
  EXPECT_EQ(t.selectedExpiry, 1);
  // 72.00 and 72.50 both read "72"; 100000 keeps all its digits.
  EXPECT_EQ(ChainStrikeText(kChainDerivative, 7200), "72");
  EXPECT_EQ(ChainStrikeText(kChainDerivative, 7250), "72");
  EXPECT_EQ(ChainStrikeText(kChainDerivative, 10000000), "100000");
  EXPECT_EQ(ChainExpiryText(kChainDerivative, "2027-01-28"), "28-01-2027");
}

// With the reference at 7200, the 7000 call is in the money and its put out, 7200 is at the money
// on both sides, and 7250 and 10000000 are the reverse of 7000. The January-only strike 7400 gives
// no row.
TEST_F(ChainFixture, ByExpiryListsItsStrikesWithMoneynessAroundTheReferencePrice) {
  touch[0].Close = 7200;  // the underlying did not trade: its close is the reference
  LoadChainLists(t, Sources(), kChainDerivative, 500, -1);
  BuildChainByExpiry(t, Sources(), "2026-12-31");
  ASSERT_EQ(t.rows.size(), 4u);
  EXPECT_EQ(t.underlyingPrice, 7200);
  const char calls[] = {'I', 'A', 'O', 'O'}, puts[] = {'O', 'A', 'I', 'I'};
  for (size_t r = 0; r < 4; ++r) {
    EXPECT_EQ(t.rows[r].call.moneyness, calls[r]) << r;
    EXPECT_EQ(t.rows[r].put.moneyness, puts[r]) << r;
  }
  // The call at the money counts too: 7000 and 7200 make 2, and the selected row, 1, is the last
  // of them.
  EXPECT_EQ(t.callsInTheMoney, 2);
  EXPECT_EQ(ChainSelectedRow(t), 1);
  EXPECT_EQ(ChainVisibleRow(t), 3);
  EXPECT_EQ(ChainUnderlyingText(kChainDerivative, 7200), "   72.00");
}

// 7200 and 7250 both read "72", so a match on the shown text would also bring in the 72.50 row;
// matching on hundredths keeps them apart.
TEST_F(ChainFixture, ByStrikeMatchesHundredthsAndSkipsExpiriesWithoutTheStrike) {
  LoadChainLists(t, Sources(), kChainDerivative, 500, -1);
  BuildChainByStrike(t, Sources(), 7200);
  ASSERT_EQ(t.rows.size(), 2u);  // 72.00 in both expiries, never 72.50
  EXPECT_EQ(t.rows[0].middle, "31-12-2026");
  EXPECT_EQ(t.rows[1].middle, "28-01-2027");
  BuildChainByStrike(t, Sources(), 7400);
  ASSERT_EQ(t.rows.size(), 1u);
  // The call without its put still gets a row, with -1 marking the empty side.
  EXPECT_EQ(t.rows[0].put.index, -1);
  BuildChainByStrike(t, Sources(), 10000000);
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].middle, "31-12-2026");
}

// No touchline figure is set, so the reference is 0 and each strike lies above it. With no call in
// the money the selection rests on row 0, and the underlying's text is empty rather than "0.00".
TEST_F(ChainFixture, ReferenceZeroLeavesEveryCallOutAndSelectsRowZero) {
  LoadChainLists(t, Sources(), kChainDerivative, 500, -1);
  BuildChainByExpiry(t, Sources(), "2026-12-31");
  for (const ChainRow& r : t.rows) {
    EXPECT_EQ(r.call.moneyness, 'O');
    EXPECT_EQ(r.put.moneyness, 'I');
  }
  EXPECT_EQ(ChainSelectedRow(t), 0);
  EXPECT_EQ(ChainUnderlyingText(kChainDerivative, 0), "");
}

TEST_F(ChainFixture, CellsTakeTouchlineFiguresOnlyWhenAboveZeroAndRefreshKeepsTheColours) {
  touch[0].LastTradedPrice = 7000;
  touch[0].LastTradedQty = 1;
  LoadChainLists(t, Sources(), kChainDerivative, 500, -1);
  BuildChainByExpiry(t, Sources(), "2026-12-31");
  // Code 1003 is the 7200 call, shown in row 1 of the December expiry.
  TouchlineRecord& call = Touch(1003);
  call.LastTradedPrice = 1250;  // no last traded quantity: no LTP
  call.BestBuyRate = 1200;
  call.BestBuyQty = 75;
  call.OpenInterest = -3;
  RefreshChainRows(t, Sources());
  EXPECT_EQ(OptionChainCellText(t, t.rows[1], 1), "0.00");
  EXPECT_EQ(OptionChainCellText(t, t.rows[1], 3), "12.00");
  EXPECT_EQ(OptionChainCellText(t, t.rows[1], 2), "75");
  EXPECT_EQ(OptionChainCellText(t, t.rows[1], 0), "0");
  call.LastTradedQty = 10;
  // At 9000 a fresh build would put the 7200 call in the money; the refresh updates its price but
  // keeps the 'O' given at 7000.
  touch[0].LastTradedPrice = 9000;  // the underlying moves across the strikes
  RefreshChainRows(t, Sources());
  EXPECT_EQ(OptionChainCellText(t, t.rows[1], 1), "12.50");
  EXPECT_EQ(t.rows[1].call.moneyness, 'O');  // the build's colour stays
}

TEST_F(ChainFixture, FutureRowsShowPremiumOrDiscountAndSpreadsTheirNegativePrice) {
  touch[0].LastTradedPrice = 7000;
  touch[0].LastTradedQty = 1;
  TouchlineRecord& near = Touch(1101);
  near.LastTradedPrice = 7150;
  near.LastTradedQty = 2;
  LoadChainFutures(t, Sources(), kChainDerivative, 500);
  ASSERT_EQ(t.futures.size(), 2u);
  // The premium is the future's price less the underlying's: 7150 - 7000 = 150, shown as 1.50. The
  // second future has not traded, so its cell is empty.
  EXPECT_EQ(t.futures[0].premium, 150);
  EXPECT_EQ(FutureChainCellText(t, m, t.futures[0], 7), " 1.50");
  EXPECT_EQ(FutureChainCellText(t, m, t.futures[1], 7), "");
  const int32_t far = t.futures[1].index;
  // A spread's price is a difference between two contracts and may be negative, so -25 is kept.
  // Its premium stays 0 instead of becoming -25 - 7000.
  m.scripMaster[size_t(far)].SpreadFlag = 1;
  touch[size_t(far)].LastTradedPrice = -25;
  touch[size_t(far)].LastTradedQty = 4;
  FillFutureChainRow(t.futures[1], Sources(), kChainDerivative, far);
  EXPECT_EQ(t.futures[1].lastTradedPrice, -25);
  EXPECT_EQ(t.futures[1].premium, 0);
}

// The rate must be brought to the strike's scale before comparing: 742500 / 100 = 7425, equal to
// the strike. Compared raw, the call would look deep in the money.
TEST_F(ChainFixture, CurrencyRateOnTheStrikeIsAtTheMoneyBothSides) {
  LoadChainLists(t, Sources(), kChainCurrency, 9, -1);
  EXPECT_EQ(t.underlyingKey, 9);
  BuildChainByExpiry(t, Sources(), "28-01-2027");
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].call.moneyness, 'A');
  EXPECT_EQ(t.rows[0].put.moneyness, 'A');
  EXPECT_EQ(t.rows[0].middle, "74.25");
  EXPECT_EQ(ChainUnderlyingText(kChainCurrency, 742500), " 74.2500");
  EXPECT_EQ(ChainPriceText(kChainCurrency, 742500), "74.2500");
}

// No entry carries asset 777, so loading sets noOptions, and a build with an expiry that other
// assets do have must still give no rows.
TEST_F(ChainFixture, AnAssetWithoutOptionsHasAnEmptyChain) {
  LoadChainLists(t, Sources(), kChainDerivative, 777, -1);
  EXPECT_TRUE(t.noOptions);
  BuildChainByExpiry(t, Sources(), "2026-12-31");
  EXPECT_TRUE(t.rows.empty());
}

}  // namespace

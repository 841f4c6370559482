/*
 * Runs SearchContracts and its two text parsers against the small master of the fixture. The
 * search tests fill a SearchFilters, pass it through Run and compare the scrip codes of the rows,
 * order included, and in places the status text. Moneyness depends on the fixture's price map for
 * stocks and on the master's reference rates for currencies, so a test sets these before it
 * searches.
 */
#include "workstation/marketinfo/profiling/contract_search.h"

#include <chrono>

#include "workstation/marketinfo/profiling/tests/profiling_fixture.h"

namespace {

using namespace profilingtest;
using Codes = std::vector<int32_t>;

struct ContractSearchTest : Fixture {
  SearchFilters StockOptions() {
    SearchFilters f;
    f.segment = "DERIVATIVE";
    f.product = "Stock Option";
    f.asset = "STK";
    f.period = "Monthly";
    f.expiryDate = " ALL";
    f.strike = " ALL";
    f.optionType = " ALL";
    return f;
  }
  SearchResult Run(const SearchFilters& f) { return SearchContracts(master, f, Price()); }
};

TEST_F(ContractSearchTest, MoneynessAroundAReferenceBetweenStrikes) {
  // The reference 1012.50 lies between the strikes 1010 and 1020. Calls are in the money below it
  // and puts above it, so an ITM count of 1 gives the 1010 call and the 1020 put; larger counts go
  // outward from the reference, calls first.
  prices[kStock] = 101250;
  struct Case {
    const char* itm;
    const char* otm;
    // ATM asks for a strike equal to the reference; none is 1012.50, hence the empty result in the
    // third case.
    bool atm;
    Codes want;
  } cases[] = {
      {"1", "", false, {kCall1010, kPut1020}},
      {"", "2", false, {kCall1020, kCall1030, kPut1010, kPut1000}},
      {"", "", true, {}},
      {"1", "1", false, {kCall1010, kPut1020, kCall1020, kPut1010}},
      // Counts past the strikes, and past any number, stop with the strikes.
      {"99999999999999999999", "", false, {kCall1010, kCall1000, kPut1020, kPut1030}},
  };
  for (const Case& c : cases) {
    SearchFilters f = StockOptions();
    f.itm = c.itm;
    f.otm = c.otm;
    f.atm = c.atm;
    const SearchResult r = Run(f);
    EXPECT_EQ(CodesOf(r.rows), c.want) << c.itm << "/" << c.otm;
    EXPECT_EQ(r.status, c.want.empty() ? "No Records for the mentioned combination."
                                       : std::to_string(c.want.size()) + " Record(s) filtered.");
  }
  EXPECT_EQ(CodesOf(Run(StockOptions()).rows).size(), 8u);
}

TEST_F(ContractSearchTest, WithoutMoneynessPutsThenCallsByAscendingStrike) {
  // The master is sorted by scrip id, which puts STK1000CE next to STK1000PE, so this order has to
  // come from the search itself.
  EXPECT_EQ(CodesOf(Run(StockOptions()).rows),
            (Codes{kPut1000, kPut1010, kPut1020, kPut1030, kCall1000, kCall1010, kCall1020, kCall1030}));
  SearchFilters calls = StockOptions();
  calls.optionType = "Call";
  EXPECT_EQ(CodesOf(Run(calls).rows), (Codes{kCall1000, kCall1010, kCall1020, kCall1030}));
}

TEST_F(ContractSearchTest, RefusedCountsAndMissingReferences) {
  SearchFilters f = StockOptions();
  // A lone "0" is refused with keepList set, while the "00" further down passes as no count at
  // all.
  f.itm = "0";
  SearchResult r = Run(f);
  EXPECT_TRUE(r.keepList);
  EXPECT_EQ(r.status, "Invalid Search for ITM");
  f.itm = "";
  f.otm = "0";
  EXPECT_EQ(Run(f).status, "Invalid Search for OTM");
  f.otm = "";
  f.itm = "00";  // two zeros are a count of 0: no moneyness asked
  r = Run(f);
  EXPECT_FALSE(r.keepList);
  EXPECT_EQ(r.rows.size(), 8u);
  f.itm = "1";  // no price for the stock
  r = Run(f);
  EXPECT_EQ(r.status, "LTP / Close Price not present for selected Asset");
  EXPECT_TRUE(r.rows.empty());

  SearchFilters currency;
  currency.segment = "CURRENCY";
  currency.currencyProduct = "Option";
  currency.currencyAsset = "USDINR";
  currency.atm = true;
  EXPECT_EQ(Run(currency).status, "RBI Reference Rate not present for selected Asset");
  // The rate carries four decimals and the strike two: 825000 and 8250 are both 82.50.
  master.referenceRates.push_back({kCurrencyAsset, 825000});
  r = Run(currency);
  EXPECT_EQ(CodesOf(r.rows), (Codes{kCurrencyCall, kCurrencyPut}));  // the strike 82.50 equals the rate
}

TEST_F(ContractSearchTest, SegmentsAndGroupsByCode) {
  SearchFilters f;
  f.segment = "EQUITY";
  // The fixture's debt scrips have segment 'E' as well, so it is the code that parts the two
  // lists. The order is that of the ids ABC, LOWGRP, STK, XYZ.
  EXPECT_EQ(CodesOf(Run(f).rows), (Codes{500001, 400001, kStock, 500002}));
  f.segment = "DEBT";
  EXPECT_EQ(CodesOf(Run(f).rows), (Codes{800010, 900002}));
  f.segment = "EQUITY";
  f.group = "A ";
  EXPECT_EQ(CodesOf(Run(f).rows), (Codes{500001, kStock, 500002}));  // 400001 is outside 500001-999999
  f = {};
  f.segment = "DERIVATIVE";
  f.product = "Stock Future";
  f.asset = "STK";
  EXPECT_EQ(CodesOf(Run(f).rows), (Codes{kStockFuture}));
  f.product = "Index Option";
  f.asset = " ALL";
  const SearchResult r = Run(f);
  EXPECT_EQ(CodesOf(r.rows), (Codes{kIndexCall}));
  EXPECT_EQ(r.existing, "1 - Derivative");
}

TEST_F(ContractSearchTest, ParsedTextsDoNotOverflow) {
  EXPECT_EQ(ParseSearchCount("12"), 12);
  EXPECT_EQ(ParseSearchCount("abc"), 0);
  // A number too long for an integer is capped, not wrapped; the cap is still far above the
  // fixture's four strikes.
  EXPECT_EQ(ParseSearchCount("99999999999999999999999"), 1000000);
  EXPECT_EQ(ParseStrikeText("82.50"), 8250);
  EXPECT_EQ(ParseStrikeText("1010"), 101000);
  // Strikes parse to hundredths, and a value beyond the integer range gives 0.
  EXPECT_EQ(ParseStrikeText("1e300"), 0);
}

}  // namespace

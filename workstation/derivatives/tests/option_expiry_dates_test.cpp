/*
 * Checks how the option chain is condensed into one list of expiry dates per underlying. The
 * helpers build chain rows and the underlyings that point into them by row number; the test then
 * runs LoadOptionExpiryDate and CollectOptionExpiryDates in that order and looks up one
 * underlying's stretch with OptionExpiryRun.
 */
#include "workstation/derivatives/option_expiry_dates.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "workstation/market/master_text.h"

namespace {

OptionChainEntry Row(int32_t asset, int32_t strike, const char* expiry, char cycle) {
  OptionChainEntry r{};
  r.AssetCode = asset;
  r.StrikePrice = strike;
  SetText(r.ExpiryText, expiry);
  r.CallCode = strike;
  r.PutCode = -1;
  r.ExpiryCycle = cycle;
  return r;
}

ScripSearchRecord Underlying(int32_t asset, int first, int last) {
  ScripSearchRecord r{};
  r.AssetCode = asset;
  r.FirstOptionRow = int16_t(first);
  r.LastOptionRow = int16_t(last);
  return r;
}

// Joins the expiry text and the kind letter, as in "2026-12-31M", so one comparison covers
// underlying, date, kind and order.
std::vector<std::pair<uint32_t, std::string>> Entries(const ScripMasterState& m) {
  std::vector<std::pair<uint32_t, std::string>> out;
  for (const OptionExpiryEntry& e : m.optionExpiryDates)
    out.emplace_back(uint32_t(e.UnderlyingCode), std::string(TextOf(e.ExpiryText)) + e.Kind);
  return out;
}

TEST(OptionExpiryDates, EachUnderlyingGetsItsDistinctExpiriesAsOneRunInDateOrder) {
  ScripMasterState m;
  m.optionChain = {
      Row(7, 10000, "2026-12-31", 'M'), Row(7, 11000, "2026-12-31", 'W'),  // one expiry twice: the first kind
      Row(7, 10000, "2027-01-28", 'M'),
      Row(9, 500, "2027-02-25", 'M'), Row(9, 500, "2026-12-31", 'M'),  // out of date order
      Row(9, 600, "2027-02-25", 'W'),
  };
  // Row ranges include both ends: 0 to 2 are the three rows of asset 7. Underlying 8 ends before
  // it starts, and 10 ends past the six-row chain; neither yields an entry.
  m.dervScripSearch = {Underlying(7, 0, 2), Underlying(8, 3, 2) /* no contracts */, Underlying(9, 3, 5),
                       Underlying(10, 4, 99) /* rows beyond the chain */};
  ASSERT_TRUE(LoadOptionExpiryDate(m));
  CollectOptionExpiryDates(m);
  using E = std::vector<std::pair<uint32_t, std::string>>;
  EXPECT_EQ(Entries(m), (E{{7, "2026-12-31M"}, {7, "2027-01-28M"}, {9, "2026-12-31M"}, {9, "2027-02-25M"}}));
  int32_t first = 0, last = 0;
  ASSERT_TRUE(OptionExpiryRun(m, 9, first, last));
  // Positions count over the whole list: 7 holds entries 0 and 1, so 9 holds 2 and 3.
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(2, 3));
  EXPECT_FALSE(OptionExpiryRun(m, 8, first, last));
  // A failed lookup overwrites the 2 and 3 left by the previous call.
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(-1, -1));

  // One chain row named by two underlyings adds no more entries than the chain has rows.
  m.optionChain = {Row(7, 1, "2026-12-31", 'M')};
  m.dervScripSearch = {Underlying(7, 0, 0), Underlying(11, 0, 0)};
  ASSERT_TRUE(LoadOptionExpiryDate(m));
  CollectOptionExpiryDates(m);
  EXPECT_EQ(Entries(m), (E{{7, "2026-12-31M"}}));
}

}  // namespace

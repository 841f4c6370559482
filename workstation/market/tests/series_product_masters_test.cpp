/*
 * Checks how the text of the series and product masters becomes sorted rows, how those rows are
 * looked up, and how future contracts are grouped by underlying. Small builders produce lines and
 * scrip records in which only the fields under test vary. The parsed rows are put into a
 * DerivativeSeriesTables, and the lookups run on that. The map of maturities is built from scrip
 * records instead, and is stored in the same tables for its own lookup.
 */
#include "workstation/market/series_product_masters.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ipc/scrip_master_record.h"

namespace {

// 21 fields: product, ..., series text (6), series id (7), ..., contract size
// (11), ..., further text (19), maturity (20), state (21).
std::string SeriesLine(const char* product, const char* text, const char* id, const char* size, const char* maturity,
                       const char* state) {
  return std::string(product) + "|a|b|c|d|" + text + "|" + id + "|h|i|j|" + size + "|l|m|n|o|p|q|r|" + "NAME|" +
         maturity + "|" + state + "\n";
}

// The type is field 2, the underlying code field 7 and the state field 13; the letters are fillers
// that keep the positions.
std::string ProductLine(const char* product, const char* type, const char* underlying, const char* state) {
  return std::string(product) + "|" + type + "|c|d|e|f|" + underlying + "|h|i|j|k|l|" + state + "\n";
}

TEST(SeriesMaster, TakesStateTwoLinesSortedByProductInFileOrder) {
  const std::string bytes = "HEADER\n" + SeriesLine("12", "F700001", "700001", "100", "26FEB26", "2") +
                            SeriesLine("11", "F700009", "700009", "50", "26FEB26", "2") +
                            SeriesLine("12", "F700002", "700002", "100", "26MAR26", "2") +
                            SeriesLine("12", "F700003", "700003", "100", "30APR26", "1") +  // not active
                            SeriesLine("x", "BAD", "1", "1", "26FEB26", "2");
  int skipped = 0;
  const auto rows = ParseSeriesMaster(bytes, &skipped);
  ASSERT_EQ(rows.size(), 3u);
  // Two of the five data lines yield no row, but the count is 1, so it is not simply the number of
  // lines left out.
  EXPECT_EQ(skipped, 1);
  // Product 11 stands second in the file and comes first here, while the two rows of product 12
  // keep their file order.
  EXPECT_EQ(rows[0].productId, 11);
  EXPECT_EQ(rows[1].seriesId, 700001);
  EXPECT_EQ(rows[2].seriesId, 700002);
  EXPECT_STREQ(rows[1].seriesIdText, "F700001");
  EXPECT_STREQ(rows[1].maturity, "26FEB26");
  EXPECT_STREQ(rows[1].furtherText, "NAME");
  EXPECT_EQ(rows[1].contractSize, 100);

  DerivativeSeriesTables t;
  t.series = rows;
  EXPECT_EQ(SeriesOfProduct(t, 12).size(), 2u);
  ASSERT_NE(FindSeriesByMaturity(t, 12, "26MAR26"), nullptr);
  // "26MAR2X" and "26MAR26" share "26MAR2", so the last digit of the year plays no part in the
  // match.
  EXPECT_EQ(FindSeriesByMaturity(t, 12, "26MAR2X")->seriesId, 700002) << "compared on the first 6 characters";
  EXPECT_EQ(FindSeriesByMaturity(t, 12, "30APR26"), nullptr);
  EXPECT_EQ(FindSeriesByMaturity(t, 12, "   "), nullptr);
}

TEST(ProductMaster, FirstEquityFuturesProductOfTheUnderlying) {
  // The option-like order matters: product 13 has the same underlying and comes first, but its
  // type is not EF, so the lookup must pass over it to 12. The empty line at the end yields no
  // row.
  const std::string bytes = "HEADER\n" + ProductLine("13", "SO", "500010", "2") + ProductLine("12", "EF", "500010", "2") +
                            ProductLine("14", "EF", "500020", "3") + "\n";
  const auto rows = ParseProductMaster(bytes);
  ASSERT_EQ(rows.size(), 2u);
  DerivativeSeriesTables t;
  t.products = rows;
  ASSERT_NE(FindEquityFuturesProduct(t, 500010), nullptr);
  EXPECT_EQ(FindEquityFuturesProduct(t, 500010)->productId, 12);
  EXPECT_EQ(FindEquityFuturesProduct(t, 500020), nullptr) << "its line is not active";
}

ScripMasterRecord Future(int32_t code, int32_t underlying, const char* id, const char* expiry, char spread = 0) {
  // Zeroing the record also ends the texts copied below, since memcpy brings no terminator. The id
  // and expiry must be shorter than their fields.
  ScripMasterRecord r{};
  r.ScripCode = code;
  r.UnderlyingScripCode = underlying;
  r.Segment = 'F';
  r.SpreadColumn28 = spread;
  std::memcpy(r.ScripId, id, std::strlen(id));
  std::memcpy(r.RecordDate, expiry, std::strlen(expiry));
  return r;
}

TEST(FutureMaturityMap, NearNextFarByExpiryPerUnderlying) {
  ScripMasterRecord cash{};
  cash.ScripCode = 500010;
  cash.Segment = 'E';
  // A record of the spread master carries its flag whatever its column 28.
  ScripMasterRecord spread = Future(7, 500010, "S2000003", "2026-02-26", 'A');
  spread.SpreadFlag = 1;
  // Underlying 500010 has four plain futures, given out of order. Sorted by expiry, F1, F2 and F3
  // take the three places and F4 of May is dropped. SPR is left out for its 'S' in column 28,
  // S2000003 for its SpreadFlag, and the cash scrip because it is no future.
  const std::vector<ScripMasterRecord> scrips = {
      Future(3, 500010, "F3", "2026-04-30"), cash,
      Future(1, 500010, "F1", "2026-02-26"), Future(2, 500010, "F2", "2026-03-26"),
      Future(4, 500010, "F4", "2026-05-28"), Future(5, 500010, "SPR", "2026-02-26", 'S'),
      Future(6, 400000, "G1", "2026-02-26"), spread,
  };
  const auto map = BuildFutureMaturityMap(scrips);
  ASSERT_EQ(map.size(), 2u);
  // The map is ordered by underlying code, not by first appearance.
  EXPECT_EQ(map[0].underlyingCode, 400000);
  const FutureMaturityRecord& row = map[1];
  EXPECT_EQ(row.contractIds, (std::array<std::string, 3>{"F1", "F2", "F3"}));
  EXPECT_EQ(row.maturities, (std::array<std::string, 3>{"26FEB26", "26MAR26", "30APR26"}));
  EXPECT_EQ(row.expiries[0], "2026-02-26");
  DerivativeSeriesTables t;
  t.FutureMaturityMap = map;
  ASSERT_NE(FindFutureMaturity(t, 500010), nullptr);
  EXPECT_EQ(FindFutureMaturity(t, 500011), nullptr);
  EXPECT_EQ(FutureOfMaturity(row, "26MAR26"), 1);
  EXPECT_EQ(FutureOfMaturity(row, ""), -1);
  // Underlying 400000 has only the February contract, so March is not found.
  EXPECT_EQ(FutureOfMaturity(map[0], "26MAR26"), -1);
  EXPECT_TRUE(IsCashScrip(cash));
  EXPECT_EQ(LinkedCode(scrips[0]), 500010);
}

TEST(FutureMaturityMap, LabelsOfExpiries) {
  EXPECT_EQ(MaturityLabel("2014-01-27"), "27JAN14");
  // A month outside 1 to 12 or a date not written year first gives an empty label instead of a
  // wrong one.
  EXPECT_EQ(MaturityLabel("2014-13-27"), "");
  EXPECT_EQ(MaturityLabel("27-JAN-2014"), "");
}

}  // namespace

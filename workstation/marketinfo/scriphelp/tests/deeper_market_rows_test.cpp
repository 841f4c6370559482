// The deeper market view's rows from a reply's five entries.
#include <gtest/gtest.h>

#include <vector>

#include "workstation/marketinfo/scriphelp/deeper_market_rows.h"

namespace deeper_market_rows_test {

// Checks how the five entries of a reply become the sorted buy and sell rows, and how those rows
// read as text. An entry can give two rows a side, one for its level and one for its price point.
// Reply builds the message from short lists, BuildDeeperMarketRows turns it into both sides, and
// Expect compares the leading rows.
struct Level {
  int32_t pointRate;
  int64_t pointQty;
  int32_t levelRate;
  int32_t levelQty;
};

// Buy entries from `buy`, sell entries from `sell` (entry k of each).
protocol::DeeperMarketReply Reply(const std::vector<Level>& buy, const std::vector<Level>& sell) {
  // Entries the lists do not reach stay zero, and zero quantities add no rows, so a test names
  // just the entries it needs.
  protocol::DeeperMarketReply r{};
  r.code = protocol::kDeeperMarketCode;
  for (size_t k = 0; k < protocol::kDeeperMarketEntries; ++k) {
    protocol::DeeperMarketEntry e{};
    if (k < buy.size()) {
      e.buyPointRate = buy[k].pointRate;
      e.buyPointQty = buy[k].pointQty;
      e.buyLevelRate = buy[k].levelRate;
      e.buyLevelQty = buy[k].levelQty;
    }
    if (k < sell.size()) {
      e.sellPointRate = sell[k].pointRate;
      e.sellPointQty = sell[k].pointQty;
      e.sellLevelRate = sell[k].levelRate;
      e.sellLevelQty = sell[k].levelQty;
    }
    r.entries[k] = e;
  }
  return r;
}

struct Shown {
  int32_t rate;
  int64_t quantity;
  int32_t pricePoint;
};

void Expect(const DeeperMarketSide& side, const std::vector<Shown>& rows) {
  // More rows than listed are accepted, so a test that cares about the exact number checks `count`
  // itself. Too few end the comparison before it reads past the count.
  ASSERT_GE(side.count, static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(side.rows[i].rate, rows[i].rate);
    EXPECT_EQ(side.rows[i].quantity, rows[i].quantity);
    EXPECT_EQ(side.rows[i].pricePoint, rows[i].pricePoint);
  }
}

TEST(DeeperMarketRows, LevelsAreCumulativeAndSortedPricePointsShaded) {
  DeeperMarketRows rows;
  // Quantities add up in entry order, before sorting: 9800 has 100, 10000 has 100 + 200 = 300,
  // 9900 has 300 + 300 = 600. Buy rows then run from the highest rate down, sell rows from the
  // lowest up.
  BuildDeeperMarketRows(rows, Reply({{0, 0, 9800, 100}, {0, 0, 10000, 200}, {0, 0, 9900, 300}, {9700, 55, 0, 0}},
                                    {{10105, 7, 10100, 50}, {10200, 0, 10200, 60}}));
  EXPECT_EQ(rows.buy.count, 3);  // a level quantity of 0 adds no row, price point or not
  Expect(rows.buy, {{10000, 300, 0}, {9900, 600, 0}, {9800, 100, 0}});
  EXPECT_EQ(rows.sell.count, 3);
  Expect(rows.sell, {{10100, 50, 0}, {10105, 7, 1}, {10200, 110, 0}});
}

TEST(DeeperMarketRows, ARateMetTwiceKeepsOneUnshadedRowAndABlankAtTheEnd) {
  DeeperMarketRows rows;
  // The first entry's price point (9900) is the second entry's level rate.
  BuildDeeperMarketRows(rows, Reply({{9900, 40, 10000, 100}, {0, 0, 9900, 200}},
                                    {{0, 0, 10100, 30}, {10100, 90, 10100, 10}}));
  // The count stays 3 although two rows met at 9900: the dropped one becomes a blank row at the
  // end.
  EXPECT_EQ(rows.buy.count, 3);
  // The price point's 40 stays and the level's running 100 + 200 = 300 goes, while the row loses
  // its shading.
  Expect(rows.buy, {{10000, 100, 0}, {9900, 40, 0}, {0, 0, 0}});
  // Equal sell rates: the larger quantity first, and it stays.
  Expect(rows.sell, {{10100, 90, 0}, {0, 0, 0}});
  EXPECT_EQ(DeeperQuantityText(rows.sell.rows[1]), " ");
}

TEST(DeeperMarketRows, TextsOfRatesQuantitiesAndTotals) {
  const DeeperDepthRow equity{12345, 10, 0}, negative{-500, 10, 0}, empty{12345, 0, 0};
  // The second argument switches from two decimals to four, the third lets a negative rate show. A
  // quantity of 0 blanks the rate whatever the flags say.
  EXPECT_EQ(DeeperRateText(equity, false, false), "123.45");
  EXPECT_EQ(DeeperRateText(equity, true, false), "1.2345");
  EXPECT_EQ(DeeperRateText(negative, false, false), " ");
  EXPECT_EQ(DeeperRateText(negative, false, true), "-5.00");
  EXPECT_EQ(DeeperRateText(empty, false, true), " ");
  EXPECT_EQ(DeeperQuantityText({100, 5'000'000'000LL, 1}), "5000000000");  // shown whole
  EXPECT_EQ(DeeperTotalText(0), "");
  EXPECT_EQ(DeeperTotalText(-12), "-12");
}

}  // namespace deeper_market_rows_test

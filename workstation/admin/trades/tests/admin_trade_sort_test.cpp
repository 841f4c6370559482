// The admin trade list's order: each column's key and tie-breaks both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "workstation/admin/trades/admin_trade_sort.h"

namespace {

// Quantity, rate and client type are the same in each row, so the order comes from the arguments
// alone.
AdminTradeRecord SortRow(char name, int32_t trader, int32_t scrip, uint32_t trade, char side, const char* client = "C",
                       const char* time = "2026-12-15:10:00:00") {
  AdminTradeRecord r{};
  r.traderId = trader;
  r.scripCode = scrip;
  r.tradeNumber = trade;
  r.side = side;
  r.quantity = 10;
  r.rate = 100;
  r.clientTypeCode = 30;
  std::strcpy(r.clientId, client);
  std::strcpy(r.tradeTime, time);
  r.unused120[0] = uint8_t(name);  // the test's label of the row
  return r;
}

// Sorts its own copy and returns the row labels as one text. The sort is stable, so rows that
// compare equal stay in the order given.
std::string Order(std::vector<AdminTradeRecord> rows, int column, bool ascending) {
  std::stable_sort(rows.begin(), rows.end(), [&](const AdminTradeRecord& a, const AdminTradeRecord& b) {
    return CompareAdminTrades(a, b, column, ascending) < 0;
  });
  std::string names;
  for (const AdminTradeRecord& r : rows) names.push_back(char(r.unused120[0]));
  return names;
}

// Rows a and b differ only in side and so test the last tie-break. Row d has a later month and day
// than c but an earlier year, which shows that the time key reads the year first.
TEST(CompareAdminTrades, EachColumnsKeyAndTieBreaks) {
  const std::vector<AdminTradeRecord> rows = {
      SortRow('a', 101, 500, 7, 'B', "X", "2026-12-15:10:00:00"),
      SortRow('b', 101, 500, 7, 'S', "X", "2026-12-15:10:00:00"),
      SortRow('c', 102, 400, 3, 'B', "Y", "2026-12-15:09:59:59"),
      SortRow('d', 100, 600, 9, 'S', "X", "2025-12-16:11:00:00"),
  };
  // Traced for the trader column: d has 100, a and b tie at 101 with trade 7, c has 102, so
  // ascending gives "dbac". Descending gives "cbad": the traders turn round, but the sell stays
  // before the buy. The client column does turn its tie-break, so each column needs its own cases.
  const struct {
    const char* name;
    int column;
    bool ascending;
    const char* order;
  } cases[] = {
      {"trader ascending", 0, true, "dbac"},    // equal trader and trade: sell first
      {"trader descending", 0, false, "cbad"},
      {"side ascending", 1, true, "cabd"},      // then scrip, trade ascending both ways
      {"side descending", 1, false, "bdca"},
      {"scrip ascending", 3, true, "cbad"},
      {"client ascending", 5, true, "badc"},    // X: scrip 500 (sell first), 600; then Y
      {"client descending", 5, false, "cdab"},  // Y; X: scrip 600, then 500 buy first
      {"time ascending", 6, true, "dcba"},      // year first; equal time: scrip, trade descending
      {"time descending", 6, false, "bacd"},
      {"trade id ascending", 8, true, "cbad"},
  };
  for (const auto& c : cases) EXPECT_EQ(Order(rows, c.column, c.ascending), c.order) << c.name;
}

// The list's sort by key gives the comparison's order in every column and
// direction, ties included.
TEST(CompareAdminTrades, TheSortByKeyKeepsTheComparisonsOrder) {
  // Rows e to g add the edges: negative trader and scrip codes, a trade number above the signed
  // 32-bit range, an empty client, a lower-case client, and a side that is neither B nor S.
  std::vector<AdminTradeRecord> rows = {
      SortRow('a', 101, 500, 7, 'B', "X", "2026-12-15:10:00:00"), SortRow('b', 101, 500, 7, 'S', "X", "2026-12-15:10:00:00"),
      SortRow('c', 102, 400, 3, 'B', "Y", "2026-12-15:09:59:59"), SortRow('d', 100, 600, 9, 'S', "X", "2025-12-16:11:00:00"),
      SortRow('e', -3, -400, 4000000000u, 'B', "", "2026-12-15:10:00:00"),
      SortRow('f', 101, 500, 7, 'X', "x", "1999-01-01:00:00:00"), SortRow('g', 101, 600, 2, 'S', "X", "2026-12-15:10:00:00"),
  };
  // These changes set apart columns in which SortRow gives equal values. The location of 2^40 does
  // not fit in 32 bits, so a key that cuts it would sort wrongly.
  rows[2].clientTypeCode = 90;
  rows[4].clientTypeCode = 20;
  rows[4].exchangeOrderId = -8;
  rows[4].locationId = int64_t{1} << 40;
  rows[4].quantity = -10;
  rows[5].dealCode = -1;
  rows[6].rate = 99;
  for (int column = 0; column < kAdminTradeColumns; ++column) {
    // Text columns are compared through ranks worked out once per column and used for both
    // directions. An empty result means the column needs none, and 0 is passed instead.
    const std::vector<uint32_t> ranks = RankAdminTradeTexts(rows, column);
    for (bool ascending : {true, false}) {
      // Places are sorted instead of rows because a rank belongs to a row's original place; moving
      // the rows would part them from their ranks.
      std::vector<size_t> places(rows.size());
      for (size_t i = 0; i < places.size(); ++i) places[i] = i;
      std::stable_sort(places.begin(), places.end(), [&](size_t a, size_t b) {
        auto key = [&](size_t i) { return AdminTradeSortKey(rows[i], ranks.empty() ? 0 : ranks[i], column, ascending); };
        return key(a) < key(b);
      });
      std::string got;
      for (size_t i : places) got.push_back(char(rows[i].unused120[0]));
      EXPECT_EQ(got, Order(rows, column, ascending)) << "column " << column << (ascending ? "" : " descending");
      // The key of a missing row must sort last in both directions, so it has to be above a real
      // row's key even when descending.
      EXPECT_TRUE(AdminTradeSortKey(rows[0], 0, column, ascending) < MissingAdminTradeKey());
    }
  }
}

// Compared as unsigned numbers, -5 and -1 would come out above 5 and 0.
TEST(CompareAdminTrades, NumbersCompareSignedAndEqualRowsAreEqual) {
  AdminTradeRecord low = SortRow('l', 1, 1, 1, 'B');
  AdminTradeRecord high = SortRow('h', 1, 1, 1, 'B');
  low.exchangeOrderId = -5;
  high.exchangeOrderId = 5;
  EXPECT_LT(CompareAdminTrades(low, high, 7, true), 0);
  EXPECT_GT(CompareAdminTrades(low, high, 7, false), 0);
  low.locationId = -1;
  EXPECT_LT(CompareAdminTrades(low, high, 10, true), 0);
  // A row compared with itself must give 0 in both directions, or the "less than 0" test used for
  // sorting would not be a valid ordering.
  EXPECT_EQ(CompareAdminTrades(high, high, 6, true), 0);
  EXPECT_EQ(CompareAdminTrades(high, high, 5, false), 0);
}

}  // namespace

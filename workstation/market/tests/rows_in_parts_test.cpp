// A table put into an order on several threads holds what PlaceRows gives it,
// whatever the cycles of the order and wherever the runs cut them.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "workstation/market/rows_in_parts.h"

namespace {

// A row wider than a cache line, as the scrip records are, its every byte
// telling where it began.
struct WideRow {
  uint32_t from;
  char text[124];
};

std::vector<WideRow> NumberedRows(size_t count) {
  std::vector<WideRow> rows(count);
  for (size_t i = 0; i < count; ++i) {
    // The letters repeat after 26 rows, so the number is what tells rows 0 and 26 apart.
    rows[i].from = uint32_t(i);
    std::memset(rows[i].text, char('A' + i % 26), sizeof rows[i].text);
  }
  return rows;
}

struct OrderCase {
  const char* name;
  std::vector<uint32_t> order;
};

std::vector<OrderCase> Orders() {
  std::vector<OrderCase> cases;
  auto identity = [](size_t n) {
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    return order;
  };
  cases.push_back({"empty", {}});
  cases.push_back({"one row", {0}});
  cases.push_back({"two swapped", {1, 0}});
  cases.push_back({"in order already", identity(500)});
  std::vector<uint32_t> reversed = identity(501);
  // With 501 rows, place 250 keeps its row and the other 500 form 250 swaps.
  std::reverse(reversed.begin(), reversed.end());
  cases.push_back({"reversed: cycles of two and one row in place", reversed});
  std::vector<uint32_t> rotated = identity(1000);
  // Place i takes row i + 1 and the last place takes row 0, so a single cycle of 1000 has to be
  // cut if several parts are to share it.
  std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
  cases.push_back({"one cycle through every row", rotated});
  std::vector<uint32_t> blocks = identity(999);
  // Turns 0 1 2 into 1 2 0 within each block, giving 333 cycles of three.
  for (size_t b = 0; b + 3 <= blocks.size(); b += 3) std::rotate(blocks.begin() + b, blocks.begin() + b + 1, blocks.begin() + b + 3);
  cases.push_back({"many short cycles", blocks});
  // Fixed seeds make a failure repeatable, and the lengths 3001 to 3003 do not all divide evenly
  // among the parts.
  for (unsigned seed : {1u, 2u, 3u}) {
    std::vector<uint32_t> shuffled = identity(3000 + seed);
    std::mt19937 random(seed);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    cases.push_back({"shuffled", shuffled});
  }
  return cases;
}

TEST(PlaceRowsInParts, PutsTheRowsWherePlaceRowsDoesInAnyNumberOfParts) {
  for (const OrderCase& c : Orders()) {
    std::vector<WideRow> expected = NumberedRows(c.order.size());
    PlaceRows(expected.data(), c.order);
    // Eight parts also meet the empty and the one-row order, where there are more parts than rows.
    for (size_t parts : {1u, 2u, 3u, 4u, 7u, 8u}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(parts) + " parts");
      std::vector<WideRow> rows = NumberedRows(c.order.size());
      PlaceRowsInParts(rows.data(), c.order, parts);
      for (size_t i = 0; i < rows.size(); ++i) {
        // order[i] names the old row that belongs at place i. Checking this directly also catches
        // a mistake that PlaceRows and PlaceRowsInParts might share, which the comparison with
        // expected would miss.
        ASSERT_EQ(rows[i].from, c.order[i]) << "place " << i;
        ASSERT_EQ(std::memcmp(&rows[i], &expected[i], sizeof(WideRow)), 0) << "place " << i;
      }
    }
  }
}

TEST(WalkOfOrder, TakesEveryMovingPlaceOnceCycleByCycle) {
  // Places 0 -> 2 -> 1 -> 0 form a cycle, 3 stays, 4 and 5 swap.
  const RowWalk walk = WalkOfOrder({2, 0, 1, 3, 5, 4});
  EXPECT_EQ(walk.walk, (std::vector<uint32_t>{0, 2, 1, 4, 5}));
  // These are offsets into walk, not places: the second cycle starts at walk[3], which is place 4.
  // Place 3 does not move and appears in neither list.
  EXPECT_EQ(walk.cycleBegins, (std::vector<uint32_t>{0, 3}));
}

}  // namespace

#include "platform/kernel/big_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Row {
  int a;
  char text[61];
};

// Rows made without a value are zero at a heap size and at a system block's,
// even where the heap had just given back written memory.
TEST(ZeroFilledAllocator, GivesZeroRowsWithoutWritingThem) {
  for (const size_t rows : {size_t(100), platform::kBigBlockThreshold / sizeof(Row) + 10}) {
    {
      std::vector<unsigned char> dirty(rows * sizeof(Row), 0xAB);
      ASSERT_EQ(dirty.back(), 0xAB);
    }
    std::vector<Row, platform::ZeroFilledAllocator<Row>> table(rows);
    ASSERT_EQ(table.size(), rows);
    const auto* bytes = reinterpret_cast<const unsigned char*>(table.data());
    EXPECT_TRUE(std::all_of(bytes, bytes + rows * sizeof(Row), [](unsigned char b) { return b == 0; })) << rows;
    table[rows - 1].a = 5;
    table.push_back(Row{7, "x"});  // a row with a value keeps it, past the block too
    EXPECT_EQ(table[rows - 1].a, 5);
    EXPECT_EQ(table.back().a, 7);
    EXPECT_STREQ(table.back().text, "x");
  }
}

}  // namespace

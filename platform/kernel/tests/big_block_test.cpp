#include "platform/kernel/big_block.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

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

// Prefaulted pages are present and keep what was written to them; the rest
// of the block stays as it was, and a range off the pages' starts is taken
// from the start of its first page.
TEST(PrefaultBigBlockPages, MakesTheRangesPagesPresentWithoutWritingThem) {
  const size_t bytes = 3 * platform::kBigBlockPage;
  auto* block = static_cast<unsigned char*>(platform::AllocateBigBlock(bytes));
  block[100] = 0x5A;
  const size_t begin = platform::kBigBlockPage / 2 + 123;
  const size_t length = platform::kBigBlockPage;
  platform::PrefaultBigBlockPages(block + begin, length);
  const size_t small = size_t(sysconf(_SC_PAGESIZE));
  const size_t first = begin / small * small;
  std::vector<unsigned char> resident((begin + length - first + small - 1) / small);
  ASSERT_EQ(mincore(block + first, begin + length - first, resident.data()), 0);
  EXPECT_TRUE(std::all_of(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; }));
  EXPECT_EQ(block[100], 0x5A);
  EXPECT_TRUE(std::all_of(block + 101, block + bytes, [](unsigned char b) { return b == 0; }));
  platform::PrefaultBigBlockPages(block, 0);  // nothing to do
  platform::FreeBigBlock(block, bytes);
}

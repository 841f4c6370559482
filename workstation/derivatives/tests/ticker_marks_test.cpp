/*
 * Checks that both ticker lists mark the right field of the right scrips and respect the 50-code
 * limit. Each case builds a raw record with List, passes it to a marking function and compares the
 * returned count and the two marks per scrip.
 */
#include "workstation/derivatives/ticker_marks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The count is written independently of `codes`, so a case can make the two disagree. Codes that
// would run past `size` are left out.
std::vector<uint8_t> List(int32_t code, int16_t count, size_t first, std::vector<int32_t> codes, size_t size) {
  std::vector<uint8_t> r(size, 0);
  std::memcpy(r.data(), &code, 4);
  std::memcpy(r.data() + 4, &count, 2);
  for (size_t k = 0; k < codes.size() && first + k * 4 + 4 <= size; ++k) std::memcpy(r.data() + first + k * 4, &codes[k], 4);
  return r;
}

TEST(TickerMarks, BothListsMarkTheirKnownCodesWithinFifty) {
  ScripMasterState m;
  for (int32_t code : {501, 502, 503}) {
    ScripMasterRecord r{};
    r.ScripCode = code;
    // A start value other than 0 or 1 makes an untouched mark distinguishable from a set one.
    r.IndexFutureTickerMark = 0xFFFF;
    r.MiniIndexFutureTickerMark = 0xFFFF;
    m.scripCodeMap.push_back({code, int32_t(m.scripMaster.size())});
    m.scripMaster.push_back(r);
  }
  auto marks = [&](size_t i) {
    return std::pair<int, int>(uint16_t(m.scripMaster[i].IndexFutureTickerMark), uint16_t(m.scripMaster[i].MiniIndexFutureTickerMark));
  };
  EXPECT_EQ(MarkIndexFutureTickerScrips(m, List(1226, 0, 8, {501}, 208).data()), 0);
  EXPECT_EQ(marks(0), std::make_pair(0xFFFF, 0xFFFF));
  // Three codes give 2 because 999 is not in the master.
  EXPECT_EQ(MarkIndexFutureTickerScrips(m, List(1226, 3, 8, {501, 999, 502}, 208).data()), 2);
  EXPECT_EQ(MarkMiniIndexFutureTickerScrips(m, List(1227, 1, 12, {502}, 212).data()), 1);
  EXPECT_EQ(marks(0), std::make_pair(1, 0xFFFF));
  EXPECT_EQ(marks(1), std::make_pair(1, 1));
  EXPECT_EQ(marks(2), std::make_pair(0xFFFF, 0xFFFF));
  // A count beyond the record's 50 codes reads 50; a negative one none.
  std::vector<int32_t> fifty(50, 999);
  // The 50th slot holds the only known code, so a result of 1 proves the last slot is read.
  fifty[49] = 503;
  EXPECT_EQ(MarkIndexFutureTickerScrips(m, List(1226, 3000, 8, fifty, 208).data()), 1);
  EXPECT_EQ(MarkMiniIndexFutureTickerScrips(m, List(1227, -4, 12, {503}, 212).data()), 0);
  EXPECT_EQ(marks(2), std::make_pair(1, 0xFFFF));
}

}  // namespace

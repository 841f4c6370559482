// "sysbas.Mas" of a generated market, byte by byte.
#include <gtest/gtest.h>

#include <cstring>

#include "testing/downloads/system_basket_master.h"

namespace {

// Copies the value out with memcpy because a field may start at an offset that is not aligned for
// T, such as the int32_t at 18 + 24 = 42. The caller must keep offset + sizeof(T) within the
// bytes.
template <class T>
T At(const std::string& bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

TEST(SystemBasketMaster, TwoBasketsOfTheFirstEquities) {
  testexchange::MarketPlan plan;
  plan.equities = 20;
  const testexchange::GeneratedMarket market = testexchange::GenerateMarket(plan);
  const std::string bytes = testdownloads::SystemBasketMasterBytes(market);
  // An ASSERT, since the reads below index into both records unchecked: 18 + 2 * 1224 = 2466
  // bytes.
  ASSERT_EQ(bytes.size(), 18u + 2 * 1224u);
  EXPECT_EQ(At<int16_t>(bytes, 4), 2);
  const size_t second = 18 + 1224;
  EXPECT_EQ(At<uint32_t>(bytes, 18), 1u);
  EXPECT_STREQ(bytes.data() + 18 + 4, "FLAGSHIP");
  EXPECT_EQ(At<int16_t>(bytes, 18 + 20), 1);  // multiplier
  EXPECT_EQ(At<int16_t>(bytes, 18 + 22), 5);  // scrips
  EXPECT_EQ(At<int32_t>(bytes, 18 + 24), market.equities[0].code);
  EXPECT_EQ(At<int64_t>(bytes, 18 + 28), 10);
  // Entries take 12 bytes from record offset 24, so index 5, the first after the five scrips,
  // starts at 84.
  EXPECT_EQ(At<int32_t>(bytes, 18 + 24 + 12 * 5), 0);  // unused entries are zero
  EXPECT_EQ(At<uint32_t>(bytes, second), 2u);
  EXPECT_STREQ(bytes.data() + second + 4, "BANKING");
  EXPECT_EQ(At<int32_t>(bytes, second + 24), market.equities[5].code);
  EXPECT_EQ(At<int64_t>(bytes, second + 28), 20);
}

}  // namespace

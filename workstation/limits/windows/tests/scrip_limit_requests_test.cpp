#include <gtest/gtest.h>

#include <vector>

#include "workstation/limits/windows/scrip_limit_requests.h"

namespace {

template <size_t N>
std::vector<uint8_t> Bytes(const std::array<uint8_t, N>& a) {
  return {a.begin(), a.end()};
}

TEST(ScripLimitRequests, ScripSetGoldenBytes) {
  // Trader 101, scrip 500325, buy 1000, sell no limit, add; sub-trader 0x0102.
  EXPECT_EQ(Bytes(BuildScripLimitsSetRequest(101, 500325, 1000, -1, 'A', 0x0102)),
            (std::vector<uint8_t>{0xF6, 0x55, 0, 0, 0, 0, 0x02, 0x01, 101, 0, 0, 0, 0x65, 0xA2, 0x07, 0,
                                  0xE8, 0x03, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'A'}));
  const auto del = BuildScripLimitsSetRequest(7, 1, 0, 0, 'D', 0);
  EXPECT_EQ(del[24], 'D');
  EXPECT_EQ(del[16] | del[20], 0);
}

TEST(ScripLimitRequests, GroupSetGoldenBytes) {
  // Trader 101, group "A", buy 2,000,000,000 lakhs, sell no limit.
  EXPECT_EQ(Bytes(BuildGroupLimitsSetRequest(101, "A", 2000000000.0, -1.0, 0x0102)),
            (std::vector<uint8_t>{0xFD, 0x55, 0, 0, 0, 0, 0x02, 0x01, 101, 0, 0, 0, 'A', 0, 0, 0,
                                  0x00, 0x94, 0x35, 0x77, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  // The group name keeps its NUL: a longer text is cut to three characters.
  const auto cut = BuildGroupLimitsSetRequest(1, "ABCDE", 0, 0, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cut.data() + 12)), "ABC");
}

}  // namespace

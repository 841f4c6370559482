/*
 * Pins the wire bytes of four administrator requests, then the values and refusals that decide
 * what such requests carry. Each builder returns a fixed-size array, which is compared as a whole,
 * so a shifted field fails as surely as a wrong one. The last two tests are tables: one maps a
 * pending suspension to its target and rights word, the other runs the trader check and then the
 * password check.
 */
#include <gtest/gtest.h>

#include <vector>

#include "workstation/limits/admin/admin_requests.h"
#include "workstation/limits/admin/reset_password_checks.h"

namespace {

// The array size is a template parameter because the requests differ in length; comparing vectors
// then checks the length too.
template <size_t N>
std::vector<uint8_t> Bytes(const std::array<uint8_t, N>& a) {
  return {a.begin(), a.end()};
}

TEST(AdminRequests, GoldenBytes) {
  // Sub-trader id 0x0102 rides in the upper half of the word.
  EXPECT_EQ(Bytes(BuildLimitsPasswordRequest("Kdp@2026", 0x0102)),
            (std::vector<uint8_t>{0xF9, 0x55, 0, 0, 'K', 'd', 'p', '@', '2', '0', '2', '6', 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0x02, 0x01}));
  EXPECT_EQ(Bytes(BuildLimitsDownloadRequest(0x0102)), (std::vector<uint8_t>{0xF3, 0x55, 0, 0, 0, 0, 0x02, 0x01}));
  // Numbers are little-endian: 0x5602 (22018) starts as 02 56, and rights 0x1F7FFFFF end in 1F.
  EXPECT_EQ(Bytes(BuildTraderSuspensionRequest(101, 0x1F7FFFFF, 0x0102)),
            (std::vector<uint8_t>{0x02, 0x56, 0, 0, 101, 0, 0, 0, 0xFF, 0xFF, 0x7F, 0x1F, 0, 0, 0x02, 0x01, 0xFF, 0xFF}));
  // 23 bytes: two zero bytes and the low byte of the sub-trader id close it.
  EXPECT_EQ(Bytes(BuildPasswordResetRequest(101, "Kdp@2099", 0x0102)),
            (std::vector<uint8_t>{0x6F, 0x04, 0, 0, 101, 0, 0, 0, 'K', 'd', 'p', '@', '2', '0', '9', '9', 0, 0, 0, 0,
                                  0, 0, 0x02}));
}

TEST(AdminRequests, PasswordsAreCutToTenCharacters) {
  const auto request = BuildLimitsPasswordRequest("ABCDEFGHIJKLMNOP", 0);
  // The string stops at the first zero, so this also proves that the byte after the tenth
  // character is zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.data() + 4)), "ABCDEFGHIJ");
}

TEST(AdminRequests, SuspensionWords) {
  struct Case {
    SuspensionPending pending;
    int32_t trader;
    const char* active;
    int32_t target;
    uint32_t rights;
  };
  // The two rights words differ only in bit 23, set for active and clear for suspended. Target 0
  // addresses all traders.
  const Case cases[] = {
      {SuspensionPending::kSuspendAll, -1, "", 0, 0x1F7FFFFF},
      {SuspensionPending::kActivateAll, -1, "", 0, 0x1FFFFFFF},
      {SuspensionPending::kSelected, 101, "Y", 101, 0x1F7FFFFF},  // an active trader is suspended
      {SuspensionPending::kSelected, 101, "N", 101, 0x1FFFFFFF},  // a suspended one activated
  };
  for (const Case& c : cases) {
    const SuspensionRequestValues v = SuspensionValues(c.pending, c.trader, c.active);
    EXPECT_EQ(v.target, c.target);
    EXPECT_EQ(v.rights, c.rights);
  }
}

TEST(ResetPasswordChecks, TraderIdsAndPasswordsInOrder) {
  struct Case {
    const char* trader;
    const char* password;
    const char* reentered;
    std::string_view text;
    int beeps;
  };
  const Case cases[] = {
      {"12a", "Kdp@2099", "Kdp@2099", "Non-Numeric Trader Id", 1},
      {"", "Kdp@2099", "Kdp@2099", "Invalid Trader Id", 1},
      {"0", "Kdp@2099", "Kdp@2099", "Invalid Trader Id", 1},
      {"100000", "Kdp@2099", "Kdp@2099", "Invalid Trader Id", 1},
      {"99999", "Kdp@209912", "Kdp@209912", "", 0},
      {"101", "Kdp@20991", "Kdp@20991", "", 0},
      {"101", "Kdp@2099xyz", "Kdp@2099", "New Passwd more than 10 characters", 3},
      {"101", "Kdp@2099", "Kdp@2099xyz", "Conf Passwd more than 10 characters", 3},
      {"101", "        ", "Kdp@2099", "Blank/Null New Passwd Not Acceptable ", 1},
      {"101", "Kdp@2099", "", "Blank/Null Conf Passwd Not Acceptable", 1},
      {"101", "Kdp@2099", "Kdp@2098", "Mismatch between New & Conf Passwd", 1},
      {"101", "Kdp@209", "Kdp@209", "New Passwd min 8 characters", 3},
  };
  for (const Case& c : cases) {
    ResetCheck check = CheckResetTrader(c.trader);
    // Passwords are looked at only once the trader id has passed. Among them, length and blank
    // refusals come before the mismatch: "Kdp@2099xyz" against "Kdp@2099" reports the length.
    if (check.text.empty()) check = CheckResetPasswords(c.password, c.reentered);
    EXPECT_EQ(check.text, c.text) << c.trader << " " << c.password;
    EXPECT_EQ(check.beeps, c.beeps) << c.trader << " " << c.password;
  }
}

}  // namespace

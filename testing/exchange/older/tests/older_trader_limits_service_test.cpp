/*
 * Exercises the administrator's limits password, the paged download of trader limits and the reset
 * of a trader's password. Requests are raw little-endian bytes, and the fixture collects the
 * replies in order. The service works on a trader store that the fixture also holds, so a test can
 * change a password in the store and see the effect through the service.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gaqd/messages/zub_packets.h"
#include "protocol/byte_reader.h"
#include "testing/exchange/older/older_trader_limits_service.h"

namespace testexchange {
namespace older_trader_limits_service {
namespace {

struct Sent {
  int32_t key;
  std::vector<uint8_t> message;
  int32_t code;
};

// The store is declared before the service because members are initialised in that order and the
// service is made from it.
struct ServiceFixture {
  std::shared_ptr<TraderStore> store = std::make_shared<TraderStore>();
  std::unique_ptr<OlderHostService> service = MakeOlderTraderLimitsService(store);
  std::vector<Sent> sent;

  void Ask(int32_t trader, std::vector<uint8_t> message) {
    OlderHostRequest r;
    // The code comes from the first four bytes of the message, so a message must be at least that
    // long.
    r.code = int32_t(protocol::LoadLe32(message.data()));
    r.key = 7;
    r.memberId = 1001;
    r.traderId = trader;
    r.loggedOn = true;
    r.message = message;
    OlderHostAnswer a{[this](int32_t key, std::vector<uint8_t> m, int32_t code) { sent.push_back({key, std::move(m), code}); },
                      [](int32_t, const std::string&) {}};
    service->Answer(r, a);
  }
  bool Command(const std::string& line) {
    std::string error;
    return service->Command(line, error) == OlderCommandResult::Done;
  }
};

// A check (22009) takes 24 bytes and a change takes 30. The password starts at offset 4 and the
// zero fill ends it; a change also needs the new password written at offset 15.
std::vector<uint8_t> Password(int32_t code, const std::string& text) {
  std::vector<uint8_t> m(code == 22009 ? 24 : 30, 0);
  protocol::StoreLe32(m.data(), uint32_t(code));
  std::memcpy(m.data() + 4, text.data(), text.size());
  return m;
}

int16_t Status(const Sent& s) { return int16_t(protocol::LoadLe16(s.message.data() + 4)); }

TEST(OlderTraderLimitsService, LimitsPasswordStatusesAndTheChange) {
  ServiceFixture f;
  f.Ask(200, Password(22009, "Kdp@2026"));
  f.Ask(200, Password(22009, "wrong"));
  f.Ask(101, Password(22009, "Kdp@2026"));  // not an administrator
  ASSERT_TRUE(f.Command("expire-limits-password 200"));
  f.Ask(200, Password(22009, "Kdp@2026"));
  std::vector<uint8_t> change = Password(22011, "Kdp@2026");
  std::memcpy(change.data() + 15, "Kdp@2027", 8);
  f.Ask(200, change);
  f.Ask(200, Password(22009, "Kdp@2027"));
  ASSERT_EQ(f.sent.size(), 6u);
  // In order: the right password, a wrong one, a trader who is no administrator, an expired
  // password, the change, and the new password. Expiry gives 218 even for the right text, but the
  // old password still serves to make the change.
  const int16_t expected[] = {0, 16, 16, 218, 0, 0};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Status(f.sent[i]), expected[i]) << i;
  EXPECT_EQ(f.sent[4].message.size(), 50u);
}

TEST(OlderTraderLimitsService, DownloadPagesOfEighteenAndTheCount) {
  ServiceFixture f;
  ASSERT_TRUE(f.Command("traders 18"));  // 20 traders: a full page and one of 2
  ASSERT_TRUE(f.Command("limits-count-off 1"));
  // The bytes F3 55 are 0x55F3, the download code 22003, lowest byte first.
  f.Ask(200, {0xF3, 0x55, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(f.sent.size(), 4u);
  EXPECT_EQ(Status(f.sent[0]), 0);
  EXPECT_EQ(f.sent[1].key, kZubKeyUnsolicited);
  EXPECT_EQ(f.sent[1].message.size(), 948u);
  EXPECT_EQ(protocol::LoadLe32(f.sent[1].message.data() + 4), 18u);
  EXPECT_EQ(protocol::LoadLe32(f.sent[2].message.data() + 4), 2u);
  // Entries start at offset 12, the trader id first and the name four bytes after it.
  EXPECT_EQ(protocol::LoadLe32(f.sent[1].message.data() + 12), 101u);  // the sample trader first
  EXPECT_STREQ(reinterpret_cast<const char*>(f.sent[1].message.data() + 16), "KDPTRADER");
  EXPECT_EQ(f.sent[3].code, 22004);
  EXPECT_EQ(protocol::LoadLe32(f.sent[3].message.data() + 4), 21u);  // miscounted by one
  f.sent.clear();
  f.Ask(101, {0xF3, 0x55, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(f.sent.size(), 1u);  // a trader gets the refusal only
  EXPECT_NE(Status(f.sent[0]), 0);
}

TEST(OlderTraderLimitsService, ResetOnlyByAnAdministratorAndExpired) {
  ServiceFixture f;
  // The layout is the code, the trader whose password is reset at offset 4, and the new password
  // at offset 8.
  std::vector<uint8_t> reset(23, 0);
  protocol::StoreLe32(reset.data(), 1135);
  protocol::StoreLe32(reset.data() + 4, 101);
  std::memcpy(reset.data() + 8, "Kdp@2099", 8);
  // The same bytes are sent twice, so only the sender differs: trader 101 is refused even for the
  // trader's own password, and administrator 200 succeeds.
  f.Ask(101, reset);
  f.Ask(200, reset);
  ASSERT_EQ(f.sent.size(), 2u);
  EXPECT_NE(protocol::LoadLe32(f.sent[0].message.data() + 4), 0u);
  EXPECT_EQ(protocol::LoadLe32(f.sent[1].message.data() + 4), 0u);
  EXPECT_EQ(f.service->LogonStatus(1001, 101, "Kdp@2026"), 16);
  // The reset password is correct but already expired, so the trader must change it before a logon
  // gives 0.
  EXPECT_EQ(f.service->LogonStatus(1001, 101, "Kdp@2099"), 218);
  std::string error;
  ASSERT_TRUE(f.store->ChangePassword(1001, 101, "Kdp@2099", "Kdp@2100", error));
  EXPECT_EQ(f.service->LogonStatus(1001, 101, "Kdp@2100"), 0);
}

}  // namespace
}  // namespace older_trader_limits_service
}  // namespace testexchange

// What the password server makes of its command line's members and of
// requests that are not what a client sends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/exchange/settlement/settlement_server.h"

namespace testexchange {
namespace {

// One full specification is read back field by field, then the default status is checked, then a
// list of texts that must yield no member at all.
TEST(SettlementServer, MemberSpecificationsAreCheckedWhole) {
  auto member = ParseSettlementMember("mbr124:Warn@124:Ftp@0124:2");
  ASSERT_TRUE(member);
  EXPECT_EQ(member->login, "mbr124");
  EXPECT_EQ(member->password, "Warn@124");
  EXPECT_EQ(member->ftpPassword, "Ftp@0124");
  EXPECT_EQ(member->loginStatus, 2);
  // Without a fourth part the status is 0, and a one-character password is enough.
  EXPECT_EQ(ParseSettlementMember("mbr7:p:12345678")->loginStatus, 0);
  // Each text breaks one rule: two parts, FTP passwords of 5 and 9 characters, status 1, a
  // two-character status, an empty login, an empty password, a password of 12 characters, and five
  // parts.
  for (const char* bad : {"mbr124:Warn@124", "mbr124:Warn@124:short", "mbr124:Warn@124:Ftp@01245",
                          "mbr124:Warn@124:Ftp@0124:1", "mbr124:Warn@124:Ftp@0124:22", ":Warn@124:Ftp@0124",
                          "mbr124::Ftp@0124", "mbr124:Twelve chars:Ftp@0124", "a:b:Ftp@0124:0:x"}) {
    EXPECT_FALSE(ParseSettlementMember(bad)) << bad;
  }
}

TEST(SettlementServer, RequestsOutsideTheLayoutAreRefusedAndChangeNothing) {
  std::vector<SettlementMember> members = {{"mbr123", "Setl@123", "Ftp@0123", 0}};
  // Both passwords are scrambled with 'K' whatever key is stored in the request. A different key
  // therefore yields a well-formed request whose passwords unscramble wrongly.
  auto request = [](int kind, char key, const char* member, const char* password, const char* newPassword) {
    protocol::SettlementRequest r{};
    protocol::SetSettlementKind(r, kind);
    EXPECT_TRUE(protocol::SetFixedText(r.memberLogin, member));
    EXPECT_TRUE(protocol::SetFixedText(r.password, protocol::ScrambleSettlementText(password, 'K').value()));
    EXPECT_TRUE(protocol::SetFixedText(r.newPassword, protocol::ScrambleSettlementText(newPassword, 'K').value()));
    r.key = key;
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(p, p + sizeof r);
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t status;
    const char* text;
  };
  // 'k' fails the key check and is refused as malformed, while 'L' passes it and fails later at
  // the old password.
  std::vector<Case> cases = {
      {"right", request(1, 'K', "mbr123", "Setl@123", ""), 0, "Password Verified"},
      {"unknown kind", request(7, 'K', "mbr123", "Setl@123", ""), 1, "Invalid Request"},
      {"key outside A..Z", request(2, 'k', "mbr123", "Setl@123", "Setl@2026"), 1, "Invalid Request"},
      {"key not the one used", request(2, 'L', "mbr123", "Setl@123", "Setl@2026"), 1, "Invalid Old Password"},
  };
  std::vector<uint8_t> unterminated = request(2, 'K', "mbr123", "Setl@123", "Setl@2026");
  // Fills the 12 bytes of the member field, which follow the 4-byte kind, so that no terminator is
  // left in it.
  std::memset(unterminated.data() + 4, 'm', 12);
  cases.push_back({"member without terminator", unterminated, 1, "Invalid Request"});
  std::vector<uint8_t> shortOne = request(1, 'K', "mbr123", "Setl@123", "");
  shortOne.pop_back();
  cases.push_back({"43 bytes", shortOne, 1, "Invalid Request"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string line;
    const protocol::SettlementReply reply = AnswerSettlementRequest(members, c.bytes, line);
    EXPECT_EQ(protocol::SettlementStatus(reply), c.status);
    EXPECT_EQ(protocol::FixedText(reply.text), c.text);
    EXPECT_EQ(line.find("Setl@"), std::string::npos) << line;  // no password in the journal
  }
  // The cases share one member list, so a change let through by one of the refused requests would
  // show here.
  EXPECT_EQ(members[0].password, "Setl@123");
}

}  // namespace
}  // namespace testexchange

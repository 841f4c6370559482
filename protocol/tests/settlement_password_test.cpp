// The settlement password messages and the scramble, against bytes worked
// out by hand from the message tables and the scramble's rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/settlement_password.h"

namespace protocol {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}
std::vector<uint8_t> Text(std::string_view text, size_t width) {
  std::vector<uint8_t> out(width, 0);
  std::memcpy(out.data(), text.data(), text.size());
  return out;
}
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
template <class T>
std::vector<uint8_t> Wire(const T& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(p, p + sizeof(T));
}

TEST(SettlementScramble, MatchesTheRuleWorkedByHand) {
  struct Case {
    const char* clear;
    char key;
    const char* scrambled;
  };
  // 'C' shifts by 3 + position; 'Z' by 26 + position, wrapping past '~' to blank.
  const Case cases[] = {
      {"secret12", 'C', "vihxl|:<"},
      {"newpass9", 'C', "qi|vh{|C"},
      {"~~", 'Z', "9:"},
      {"a\x80" "a", 'A', "b\x80" "d"},  // a byte outside the printable range stays
      {"", 'Q', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clear);
    auto scrambled = ScrambleSettlementText(c.clear, c.key);
    ASSERT_TRUE(scrambled);
    EXPECT_EQ(*scrambled, c.scrambled);
    EXPECT_EQ(UnscrambleSettlementText(*scrambled, c.key), std::string(c.clear));
  }
  for (char bad : {'@', '[', 'a', '0', '\0'}) {
    EXPECT_FALSE(ScrambleSettlementText("secret12", bad)) << int(bad);
    EXPECT_FALSE(UnscrambleSettlementText("secret12", bad)) << int(bad);
  }
}

TEST(SettlementMessages, RequestsHaveTheirWireBytes) {
  SettlementRequest login{};
  SetSettlementKind(login, kSettlementLogin);
  std::memcpy(login.memberLogin, "mbr123", 6);
  std::memcpy(login.password, "vihxl|:<", 8);
  login.key = 'C';
  EXPECT_EQ(Wire(login), Join({Bytes({0, 0, 0, 1}), Text("mbr123", 12), Text("vihxl|:<", 12),
                               Text("", 12), Bytes({'C', 0, 0, 0})}));

  SettlementRequest change = login;
  SetSettlementKind(change, kSettlementChangePassword);
  std::memcpy(change.newPassword, "qi|vh{|C", 8);
  const std::vector<uint8_t> wire = Join({Bytes({0, 0, 0, 2}), Text("mbr123", 12), Text("vihxl|:<", 12),
                                          Text("qi|vh{|C", 12), Bytes({'C', 0, 0, 0})});
  EXPECT_EQ(Wire(change), wire);

  auto read = ReadSettlementRequest(wire);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->kind, 2);
  EXPECT_EQ(read->memberLogin, "mbr123");
  EXPECT_EQ(read->password, "vihxl|:<");
  EXPECT_EQ(read->newPassword, "qi|vh{|C");
  EXPECT_EQ(read->key, 'C');

  // Short, or a field without its terminator: no request.
  EXPECT_FALSE(ReadSettlementRequest(std::span(wire).first(43)));
  std::vector<uint8_t> unterminated = wire;
  std::memset(unterminated.data() + 16, 'x', 12);
  EXPECT_FALSE(ReadSettlementRequest(unterminated));
}

TEST(SettlementMessages, ReplyIsReadWholeAndBounded) {
  const std::vector<uint8_t> wire =
      Join({Bytes({0, 0, 0, 3}), Text("Password Expired", 71), Text("mbr123fp", 8), Bytes({0})});
  ASSERT_EQ(wire.size(), 84u);
  SettlementReply reply{};
  SetSettlementStatus(reply, kSettlementExpired);
  std::memcpy(reply.text, "Password Expired", 16);
  std::memcpy(reply.ftpPassword, "mbr123fp", 8);
  EXPECT_EQ(Wire(reply), wire);

  auto read = ReadSettlementReply(wire);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, 3);
  EXPECT_EQ(read->text, "Password Expired");
  EXPECT_EQ(read->ftpPassword, "mbr123fp");

  // A reply one byte short is no reply, whatever its first bytes say.
  EXPECT_FALSE(ReadSettlementReply(std::span(wire).first(83)));
  // A text that fills its field without a terminator stops at the field's end;
  // a status of 256 (the bytes 00 00 01 00) is read big-endian.
  std::vector<uint8_t> full = wire;
  full[2] = 1;
  full[3] = 0;
  std::memset(full.data() + 4, 'T', 71);
  read = ReadSettlementReply(full);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, 256);
  EXPECT_EQ(read->text, std::string(71, 'T'));
  EXPECT_EQ(read->ftpPassword, "mbr123fp");
}

}  // namespace
}  // namespace protocol

// The host's script commands and its message framing.
#include <gtest/gtest.h>

#include <algorithm>

#include "protocol/byte_reader.h"
#include "testing/exchange/narvplus/host_framing.h"
#include "testing/exchange/narvplus/host_script.h"

namespace host_script {
namespace {

using testexchange::HostFrameReader;
using testexchange::HostScript;
using testexchange::HostSegment;

// Feeds script text to ApplyScriptText and ApplyScriptCommand and reads the outcome back per
// segment through HostScript::Of, then feeds raw bytes to HostFrameReader and checks what Next
// cuts out of them. The two halves share no state: script tests build their own HostScript and
// error string, framing tests their own reader. In the framing half Message makes the bytes,
// Append hands them over, and Next is called again for as long as it returns kMessage. No socket
// is opened.
TEST(HostScript, CommandsChangeTheirSegments) {
  HostScript script;
  std::string error;
  ASSERT_TRUE(testexchange::ApplyScriptText("# a comment\r\n"
                                            "refuse-logon DER 218 Your Password Has Expired \n"
                                            "throttle ALL 3 500\n"
                                            "hold EQ\n"
                                            "hold CUR -1 25\n"
                                            "\n"
                                            "drop EQ after 4\n"
                                            "drop CUR on 10100\n",
                                            script, error))
      << error;
  const auto& eq = script.Of(HostSegment::kEquity);
  const auto& der = script.Of(HostSegment::kDerivatives);
  const auto& cur = script.Of(HostSegment::kCurrency);
  EXPECT_FALSE(eq.refuseLogon);
  ASSERT_TRUE(der.refuseLogon);
  EXPECT_EQ(der.refuseLogon->code, 218);
  // The command has a blank between the text and the line's end, and the expected text has none:
  // the parser must trim the end yet keep the blanks between the words.
  EXPECT_EQ(der.refuseLogon->text, "Your Password Has Expired");
  for (const auto* s : {&eq, &der, &cur}) {
    EXPECT_EQ(s->throttleCount, 3);
    EXPECT_EQ(s->throttleWindowMs, 500);
  }
  // A bare "hold EQ" means one order and no release delay, stored as count 1 and delay -1. The
  // currency line gives both numbers, so there the -1 is the count and 25 the delay.
  EXPECT_EQ(eq.holdCount, 1);
  EXPECT_EQ(eq.holdReleaseMs, -1);
  EXPECT_EQ(cur.holdCount, -1);
  EXPECT_EQ(cur.holdReleaseMs, 25);
  EXPECT_EQ(eq.dropAfter, 4);
  EXPECT_EQ(cur.dropOn, 10100);
  // Code 0 lifts a refusal and needs no text after it; the optional is empty again afterwards.
  ASSERT_TRUE(testexchange::ApplyScriptCommand("refuse-logon DER 0", script, error));
  EXPECT_FALSE(script.Of(HostSegment::kDerivatives).refuseLogon);
}

TEST(HostScript, OrderAnswerCommandsSetTheirCounts) {
  HostScript script;
  std::string error;
  ASSERT_TRUE(testexchange::ApplyScriptText("refuse-order EQ add 2 286 Order is under process \n"
                                            "refuse-order ALL cancel -1 891 No such order\n"
                                            "check-accept DER\n"
                                            "market-remainder CUR 4 -1\n",
                                            script, error))
      << error;
  using testexchange::OrderRequestKind;
  // A reference into the script, not a copy: eq is read again after the last command, and must
  // then show the count that command set.
  auto& eq = script.Of(HostSegment::kEquity);
  const auto& add = eq.RefusalOf(OrderRequestKind::kAdd);
  EXPECT_EQ(add.count, 2);
  EXPECT_EQ(add.code, 286);
  EXPECT_EQ(add.text, "Order is under process");
  EXPECT_EQ(eq.RefusalOf(OrderRequestKind::kModify).count, 0);
  for (auto s : {HostSegment::kEquity, HostSegment::kDerivatives, HostSegment::kCurrency}) {
    EXPECT_EQ(script.Of(s).RefusalOf(OrderRequestKind::kCancel).count, -1);
    EXPECT_EQ(script.Of(s).RefusalOf(OrderRequestKind::kCancel).code, 891);
  }
  EXPECT_EQ(script.Of(HostSegment::kDerivatives).checkAcceptCount, 1);
  EXPECT_EQ(script.Of(HostSegment::kCurrency).remainderCount, -1);
  // The traded quantity comes first and the count second, so "4 -1" gives remainderTraded 4 and
  // remainderCount -1.
  EXPECT_EQ(script.Of(HostSegment::kCurrency).remainderTraded, 4);
  EXPECT_EQ(eq.remainderCount, 0);
  // A count of 0 stands alone, without code or text. The same count followed by both, "add 0 5 t",
  // is among the bad commands of the next test.
  ASSERT_TRUE(testexchange::ApplyScriptCommand("refuse-order EQ add 0", script, error)) << error;
  EXPECT_EQ(eq.RefusalOf(OrderRequestKind::kAdd).count, 0);
}

TEST(HostScript, BadCommandsSayWhy) {
  const char* bad[] = {"refuse-logon EQ",      "refuse-logon EQ 12",  "refuse-logon XX 1 t", "throttle EQ",
                       "throttle EQ -1",       "throttle EQ 2 0",     "hold EQ x",           "hold EQ 1 -5",
                       "drop EQ now",          "drop EQ later 3",     "drop EQ after",       "explode EQ",
                       "throttle",
                       "refuse-order EQ add",  "refuse-order EQ delete 1 5 t", "refuse-order EQ add 1 0 t",
                       "refuse-order EQ add 1 286", "refuse-order EQ add -2 5 t", "refuse-order EQ add 0 5 t",
                       "refuse-order EQ add x 5 t", "check-accept EQ x", "check-accept EQ 1 2",
                       "market-remainder EQ -1", "market-remainder EQ 1 -2", "market-remainder EQ 1 1 1"};
  // A new script and error for every line, so a message left by an earlier command cannot satisfy
  // the check for a reason.
  for (const char* line : bad) {
    HostScript script;
    std::string error;
    EXPECT_FALSE(testexchange::ApplyScriptCommand(line, script, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
  HostScript script;
  std::string error;
  EXPECT_FALSE(testexchange::ApplyScriptText("hold EQ\nbogus EQ\n", script, error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

// The length field gets the value as given, but the buffer is held to 6 to 10016 bytes: a claimed
// 1 << 30 makes 10016 bytes and -7 makes 6. The two stores need those 6 bytes.
std::vector<uint8_t> Message(int32_t length, uint16_t id) {
  std::vector<uint8_t> m(static_cast<size_t>(std::clamp(length, 6, 10016)), 0xAB);
  protocol::StoreLe32(m.data(), static_cast<uint32_t>(length));
  protocol::StoreLe16(m.data() + 4, id);
  return m;
}

TEST(HostFraming, MessagesAreCutFromAnyPieces) {
  std::vector<uint8_t> stream;
  for (auto [length, id] : {std::pair{16, 10011}, std::pair{6, 1}, std::pair{10000, 10100}}) {
    const auto m = Message(length, static_cast<uint16_t>(id));
    stream.insert(stream.end(), m.begin(), m.end());
  }
  HostFrameReader reader;
  std::vector<uint8_t> message;
  std::vector<uint16_t> ids;
  // One byte per Append is the hardest cut. The lengths 6 and 10000 are the smallest and largest
  // the reader accepts.
  for (uint8_t byte : stream) {
    reader.Append(&byte, 1);
    while (reader.Next(message) == HostFrameReader::Status::kMessage) ids.push_back(testexchange::HostMessageId(message));
  }
  EXPECT_EQ(ids, (std::vector<uint16_t>{10011, 1, 10100}));
  EXPECT_EQ(reader.Pending(), 0u);
  // A torn message waits, and is what is pending at a close.
  reader.Append(stream.data(), 10);
  EXPECT_EQ(reader.Next(message), HostFrameReader::Status::kNeedMore);
  EXPECT_EQ(reader.Pending(), 10u);
}

TEST(HostFraming, ImpossibleLengthsBreakTheStream) {
  for (int32_t length : {0, 5, -7, 10001, 1 << 30}) {
    HostFrameReader reader;
    // Eight bytes: the header and two more, however short the claimed length.
    auto bad = Message(length, 10100);
    bad.resize(std::max<size_t>(bad.size(), 8), 0xAB);
    // Only 8 bytes go in, even for the claimed 10001, so the reader must judge the length from the
    // header and not wait for a body.
    reader.Append(bad.data(), 8);
    std::vector<uint8_t> message;
    EXPECT_EQ(reader.Next(message), HostFrameReader::Status::kBroken) << length;
    EXPECT_FALSE(reader.Error().empty());
    // Nothing after it is read as a message.
    const auto good = Message(16, 10011);
    reader.Append(good.data(), good.size());
    EXPECT_EQ(reader.Next(message), HostFrameReader::Status::kBroken);
  }
}

}  // namespace
}  // namespace host_script

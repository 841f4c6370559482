// A workstation that goes while its host sessions are up: the gateway logs
// the sessions off, frees the slot and says so in its log, so the next
// workstation with the same ids gets in.
#include <gtest/gtest.h>

#include "narvplus_fixture.h"

namespace {

using gaqdtest::NarvPlusGateway;
using gaqdtest::TextAt;
using gaqdtest::WordAt;

using gaqdtest::Half;

TEST(NarvPlusDrop, ADroppedWorkstationIsLoggedOffAndTheNextOneGetsIn) {
  NarvPlusGateway t;
  t.Connect();
  ASSERT_FALSE(t.Logon('F', 101).empty());
  ASSERT_TRUE(t.NextFrame() && t.NextFrame());  // the two order rates
  ASSERT_EQ(t.slot().Logged, 2);
  ASSERT_EQ(t.peer.Count(10000), 2u);

  // The workstation goes; both host links are up.
  t.zelm.Close();
  ASSERT_TRUE(t.Pump([&] { return !t.slot().InUse(); }));
  ASSERT_TRUE(t.Pump([&] {
    const auto* eq = t.peer.HostConnection(0);
    const auto* der = t.peer.HostConnection(1);
    return eq && der && !eq->open && !der->open;
  }));
  EXPECT_EQ(t.peer.Count(10002), 2u);  // each host saw the log-off before its link closed
  EXPECT_TRUE(t.HasEvent("TraderId 101 DOZ Side gone with host links up: 2 host session(s) logged off, slot freed"));
  const std::string text =
      t.install.Read(std::filesystem::relative(t.g.logs.TextLogPath(), t.install.Root()).string());
  EXPECT_NE(text.find("TraderId 101 DOZ Side gone with host links up: 2 host session(s) logged off, slot freed"),
            std::string::npos);

  // A second workstation with the same ids gets the slot and logs on.
  ASSERT_TRUE(t.zelm.Connect(t.g.listenerPort));
  ASSERT_TRUE(t.Pump([&] { return t.slot().workstationAccepted; }));
  std::vector<uint8_t> registration = gaqdtest::Body(7, 16);
  gaqdtest::PutI32(registration, 4, -1);
  gaqdtest::PutI32(registration, 8, 1001);
  ASSERT_TRUE(t.zelm.SendFrame(-1, registration));
  const auto connected = t.NextFrame();
  ASSERT_TRUE(connected.has_value());
  EXPECT_EQ(WordAt(*connected, 8), 0);
  const auto frames = t.Logon('F', 101);
  ASSERT_FALSE(frames.empty());
  const std::vector<uint8_t>& answer = frames.back();
  ASSERT_EQ(WordAt(answer, 8), 1131);
  EXPECT_EQ(Half(answer, 12), 0);
  EXPECT_EQ(TextAt(answer, 24, 40), "NARVPlus Login Successful");
  EXPECT_EQ(t.slot().Logged, 2);
  EXPECT_EQ(t.peer.Count(10000), 4u);
}

TEST(NarvPlusDrop, AfterItsOwnLogOffTheLinksThatStayAreClosedWithoutASecond) {
  NarvPlusGateway t;
  t.peer.script = [&](gaqdtest::ScriptedNarvPlus::Connection& c, const gaqdtest::ScriptedNarvPlus::Received& r) {
    if (r.id != 10002) return;
    gaqdtest::HostMessage m = gaqdtest::LaidOut(10003);
    gaqdtest::Set(m, "MsgSeqNum", r.context);
    t.peer.Send(c, m);
  };
  t.Connect();
  ASSERT_FALSE(t.Logon('E', 101).empty());
  ASSERT_TRUE(t.NextFrame().has_value());
  ASSERT_TRUE(t.zelm.SendFrame(15, gaqdtest::LogonBody(1132, "", 'E', 101)));
  const auto reply = t.NextFrame();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(WordAt(*reply, 8), 1132);
  ASSERT_EQ(t.g.CHKQELFLAG, 0);
  ASSERT_TRUE(t.slot().qelLink.IsOpen());  // the host keeps the connection

  t.zelm.Close();
  ASSERT_TRUE(t.Pump([&] { return !t.slot().InUse(); }));
  ASSERT_TRUE(t.Pump([&] { return !t.peer.HostConnection(0)->open; }));
  EXPECT_EQ(t.peer.Count(10002), 1u);
  EXPECT_TRUE(t.HasEvent("TraderId 101 DOZ Side gone with host links up: 0 host session(s) logged off, slot freed"));
}

}  // namespace

// The group and scrip limits downloads name their trader to the host: the
// trader at +8 of the workstation's 22012 / 22005 goes out in the 10008's
// SubscriptionScope, so an administrator gets the shown trader's limits.
#include <gtest/gtest.h>

#include "narvplus_fixture.h"
#include "protocol/byte_reader.h"

namespace {

using gaqdtest::HostMessage;
using gaqdtest::LaidOut;
using gaqdtest::NarvPlusGateway;
using gaqdtest::ScriptedNarvPlus;
using gaqdtest::Set;

TEST(NarvPlusLimitsScope, TheRequestsTraderTravelsInTheScope) {
  struct Case {
    int32_t logon;   // the slot's trader
    int32_t code;    // 22012 group limits, 22005 scrip limits
    int32_t shown;   // the word at +8
  };
  const Case cases[] = {
      {200, 22005, 101},  // an administrator's view of the sample trader
      {200, 22012, 101},
      {101, 22012, 101},  // a trader asks for itself
      {101, 22005, 0},    // nothing named: the host answers the session's own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.logon << " " << c.code << " " << c.shown);
    NarvPlusGateway t;
    t.peer.script = [&](ScriptedNarvPlus::Connection& conn, const ScriptedNarvPlus::Received& r) {
      if (r.id != 10008) return;
      HostMessage header = LaidOut(10009);
      Set(header, "MsgSeqNum", r.context);
      t.peer.Send(conn, header);
    };
    t.Connect();
    ASSERT_FALSE(t.Logon('E', c.logon).empty());
    ASSERT_TRUE(t.NextFrame().has_value());
    std::vector<uint8_t> request = gaqdtest::Body(c.code, 12);
    gaqdtest::PutI32(request, 4, 601);
    gaqdtest::PutI32(request, 8, c.shown);
    ASSERT_TRUE(t.zelm.SendFrame(17, request));
    ASSERT_TRUE(t.NextFrame().has_value());  // the download's answer
    ASSERT_EQ(t.peer.Count(10008), 1u);
    for (const auto& r : t.peer.received) {
      if (r.id != 10008) continue;
      ASSERT_GE(r.bytes.size(), 48u);
      EXPECT_EQ(int32_t(protocol::LoadLe32(r.bytes.data() + 40)), c.shown);
      EXPECT_EQ(r.bytes[46], c.code == 22012 ? 10 : 11);
    }
  }
}

}  // namespace

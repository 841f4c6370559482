// What the gateway tells the workstation after the host answers: limits
// requests the host refuses, the administrator's limits through the session
// list, the notices after an order's last fill, and the download counter.
#include <gtest/gtest.h>

#include "narvplus_fixture.h"

namespace {

using gaqdtest::HostMessage;
using gaqdtest::LaidOut;
using gaqdtest::NarvPlusGateway;
using gaqdtest::ScriptedNarvPlus;
using gaqdtest::Set;
using gaqdtest::TextAt;
using gaqdtest::WordAt;

using gaqdtest::Half;

TEST(NarvPlusReplies, LimitsRequestsTheHostRefusesGetTheirOwnAnswer) {
  struct Case {
    int32_t code;
    size_t length;
    size_t answerSize;
  };
  for (const Case& c : {Case{22002, 8, 62}, Case{22012, 12, 62}, Case{22005, 12, 58}}) {
    SCOPED_TRACE(c.code);
    NarvPlusGateway t;
    t.peer.script = [&](ScriptedNarvPlus::Connection& conn, const ScriptedNarvPlus::Received& r) {
      if (r.id == 10008) t.peer.Send(conn, ScriptedNarvPlus::ErrorReply(r.context, "Limits not available now"));
    };
    t.Connect();
    ASSERT_FALSE(t.Logon('E', 101).empty());
    ASSERT_TRUE(t.NextFrame().has_value());
    std::vector<uint8_t> request = gaqdtest::Body(c.code, c.length);
    gaqdtest::PutI32(request, 4, 601);
    ASSERT_TRUE(t.zelm.SendFrame(17, request));
    const auto answer = t.NextFrame();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(WordAt(*answer, 0), 17);
    EXPECT_EQ(WordAt(*answer, 8), c.code);
    EXPECT_EQ(answer->size(), c.answerSize);
    EXPECT_EQ(Half(*answer, 12), 1);
    EXPECT_EQ(WordAt(*answer, 14), 601);
    EXPECT_EQ(TextAt(*answer, 18, 40), "Limits not available now");
    if (c.code == 22002) {
      EXPECT_EQ(WordAt(*answer, 58), 101);
    }
    if (c.code == 22012) {
      EXPECT_EQ(WordAt(*answer, 58), 0);  // no groups
    }
    for (int i = 1; i < kPendingEntries; ++i) EXPECT_EQ(t.slot().pendingEq[size_t(i)].key, 0) << i;
  }
}

TEST(NarvPlusReplies, TheAdministratorsLimitsThroughTheSessionList) {
  NarvPlusGateway t;
  t.peer.script = [&](ScriptedNarvPlus::Connection& conn, const ScriptedNarvPlus::Received& r) {
    if (r.id == 10035) t.peer.Send(conn, ScriptedNarvPlus::ErrorReply(r.context, "Session list not available"));
  };
  t.Connect();
  ASSERT_FALSE(t.Logon('E', 200).empty());
  ASSERT_TRUE(t.NextFrame().has_value());
  // A limits query is under way (the host has not answered it).
  std::vector<uint8_t> limits = gaqdtest::Body(22002, 8);
  gaqdtest::PutI32(limits, 4, 601);
  ASSERT_TRUE(t.zelm.SendFrame(21, limits));
  ASSERT_TRUE(t.Pump([&] { return t.peer.Count(10008) == 1; }));

  std::vector<uint8_t> download = gaqdtest::Body(50004, 11);
  gaqdtest::PutI32(download, 4, 601);
  // The first refusal of the session list refuses the limits request...
  ASSERT_TRUE(t.zelm.SendFrame(22, download));
  const auto refused = t.NextFrame();
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(WordAt(*refused, 8), 22003);
  EXPECT_EQ(refused->size(), 60u);
  EXPECT_EQ(Half(*refused, 12), 1);
  EXPECT_EQ(TextAt(*refused, 20, 40), "Session list not available");
  // ...a later one ends the limits download.
  ASSERT_TRUE(t.zelm.SendFrame(23, download));
  const auto ended = t.NextFrame();
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(WordAt(*ended, 8), 22004);
  EXPECT_EQ(ended->size(), 20u);
  EXPECT_EQ(WordAt(*ended, 12), -2);
  EXPECT_EQ(t.peer.Count(10035), 2u);

  // An empty session list for the administrator's scrip limits: "No Records Found".
  PendingEntry& entry = t.slot().pendingEq[30];
  entry = PendingEntry{};
  entry.key = 4242;
  entry.code = 22003;
  HostMessage sessions = LaidOut(10036);
  Set(sessions, "MsgSeqNum", 4242);
  ScriptedNarvPlus::Connection* host = t.peer.HostConnection(0);
  ASSERT_NE(host, nullptr);
  t.peer.Send(*host, sessions);
  const auto none = t.NextFrame();
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(WordAt(*none, 8), 22003);
  EXPECT_EQ(none->size(), 60u);
  EXPECT_EQ(Half(*none, 12), 1);
  EXPECT_EQ(TextAt(*none, 20, 40), "No Records Found");
  EXPECT_EQ(entry.key, 0);
}

// The workstation's order: kind letter, retention word, order word.
std::vector<uint8_t> Order(char kind, int16_t retention, int32_t orderWord) {
  std::vector<uint8_t> b = gaqdtest::Body(1025, 128);
  gaqdtest::PutI32(b, 4, 500123);
  gaqdtest::PutI32(b, 8, orderWord);
  gaqdtest::PutI32(b, 12, 10);
  gaqdtest::PutI32(b, 20, 123);
  if (kind == 'P') gaqdtest::PutI32(b, 24, 120);  // a stop-loss order needs its trigger price
  gaqdtest::PutI16(b, 70, 1);
  b[116] = 'A';
  b[117] = 'B';
  b[118] = static_cast<uint8_t>(kind);
  gaqdtest::PutI16(b, 124, retention);
  return b;
}

TEST(NarvPlusReplies, NoticesAfterAnOrdersLastFill) {
  struct Case {
    const char* what;
    char kind;
    int16_t retention;
    int32_t marketToLimit;  // host +124
    uint8_t triggered;      // host +143
    int16_t status;         // host +138
    std::vector<int32_t> notices;
  };
  const Case cases[] = {
      {"market order with a remainder", 'G', 2, 1, 0, 0, {1530}},
      {"market order without", 'G', 2, 0, 0, 0, {}},
      {"triggered stop-loss order", 'P', 2, 0, 1, 0, {2507}},
      {"triggered stop-loss become a limit order", 'P', 2, 0, 1, 135, {2507, 1530}},
      {"stop-loss order not triggered", 'P', 2, 0, 0, 135, {}},
      {"immediate-or-cancel order", 'L', 0, 0, 0, 0, {1531}},
      {"day order", 'L', 2, 0, 0, 0, {}},
      {"immediate-or-cancel market order", 'G', 0, 1, 0, 0, {1530, 1531}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NarvPlusGateway t;
    t.peer.script = [&](ScriptedNarvPlus::Connection& conn, const ScriptedNarvPlus::Received& r) {
      if (r.id != 10100) return;
      // The order trades at once: its last fill answers it.
      HostMessage fill = LaidOut(10103, 2);
      Set(fill, "MsgSeqNum", r.context);
      Set(fill, "SecurityID", 500123);
      Set(fill, "OrderID", 880);
      Set(fill, "ExecType", 5);
      Set(fill, "LastFragment", 1);
      Set(fill, "MarketToLimitPx", c.marketToLimit);
      Set(fill, "Triggered", c.triggered);
      Set(fill, "TransactionStatus", c.status);
      Set(fill, "NoFills", 2);
      Set(fill, "CxlQty", c.retention == 0 ? 3 : 0);  // an IOC order's rest the host killed
      for (int i = 0; i < 2; ++i) {
        Set(fill, "FillPx", (101 + i) * 1000000LL, i);
        Set(fill, "FillQty", 4 + i, i);
        Set(fill, "FillExecID", 70 + i, i);
      }
      t.peer.Send(conn, fill);
      // A later trade marks the end of what the fill brought.
      HostMessage trade = LaidOut(10500);
      Set(trade, "SecurityID", 500123);
      Set(trade, "TradeID", 99999);
      t.peer.Send(conn, trade);
    };
    t.Connect();
    ASSERT_FALSE(t.Logon('E', 101).empty());
    ASSERT_TRUE(t.NextFrame().has_value());
    ASSERT_TRUE(t.zelm.SendFrame(31, Order(c.kind, c.retention, 555)));
    std::vector<std::vector<uint8_t>> notices;
    int fills = 0;
    bool ended = false;
    for (int i = 0; i < 20 && !ended; ++i) {
      const auto f = t.NextFrame();
      ASSERT_TRUE(f.has_value()) << i;
      const int32_t code = WordAt(*f, 8);
      if (code == 1521) {
        ended = WordAt(*f, 20) == 99999;
        fills += ended ? 0 : 1;
        // An equity fill's notice has no spread bit: matched (1), as its broadcast would be booked.
        if (!ended) {
          EXPECT_EQ(WordAt(*f, 92), 1);
        }
      } else if (code == 1530 || code == 1531 || code == 2507) {
        notices.push_back(*f);
      }
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(fills, 2);
    std::vector<int32_t> codes;
    for (const auto& n : notices) codes.push_back(WordAt(n, 8));
    EXPECT_EQ(codes, c.notices);
    for (const auto& n : notices) {
      EXPECT_EQ(WordAt(n, 0), 0);  // unsolicited
      EXPECT_EQ(WordAt(n, 12), 500123);
      EXPECT_EQ(protocol::LoadLe64(n.data() + 16), 880u);
      if (WordAt(n, 8) == 1530) {
        EXPECT_EQ(WordAt(n, 24), 555);  // the order's word
        if (c.kind == 'G') {
          EXPECT_EQ(WordAt(n, 28), 102);  // the last fill's price
        }
      }
      if (WordAt(n, 8) == 1531) {
        EXPECT_EQ(WordAt(n, 24), 3);  // the killed rest, not the order's quantity
        EXPECT_EQ(WordAt(n, 32), 555);
      }
    }
  }
}

TEST(NarvPlusReplies, DownloadMessagesAreCounted) {
  struct Case {
    const char* what;
    HostMessage message;
    int32_t code;  // what the workstation gets
  };
  HostMessage trade = LaidOut(10500);
  Set(trade, "SecurityID", 500123);
  Set(trade, "TradeID", 12);
  HostMessage returned = LaidOut(10116);
  Set(returned, "ApplResendFlag", 1);
  Set(returned, "SecurityID", 500123);
  Set(returned, "OrdType", 2);
  for (const Case& c : {Case{"trade", trade, 1521}, Case{"returned order page", returned, 1170}}) {
    SCOPED_TRACE(c.what);
    NarvPlusGateway t;
    t.Connect();
    ASSERT_FALSE(t.Logon('E', 101).empty());
    ASSERT_TRUE(t.NextFrame().has_value());
    const int32_t before = t.slot().UMS;
    ScriptedNarvPlus::Connection* host = t.peer.HostConnection(0);
    ASSERT_NE(host, nullptr);
    t.peer.Send(*host, c.message);
    const auto f = t.NextFrame();
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(WordAt(*f, 8), c.code);
    EXPECT_EQ(t.slot().UMS, before + 1);
  }
}

}  // namespace

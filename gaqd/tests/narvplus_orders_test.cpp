// Orders through a logged-on NARVPlus link: add, its answer, the fill and the
// trade confirmation; modify and cancel; a host refusal with the throttle
// text; and requests the host cannot take.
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

// The workstation's order request: scrip, order word, quantity, price, action.
std::vector<uint8_t> OrderRequest(char action, int32_t orderWord, int16_t segment = 1) {
  std::vector<uint8_t> b = gaqdtest::Body(1025, 128);
  gaqdtest::PutI32(b, 4, 500123);
  gaqdtest::PutI32(b, 8, orderWord);
  gaqdtest::PutI32(b, 12, 10);
  gaqdtest::PutI32(b, 20, 123);
  gaqdtest::PutI16(b, 70, segment);
  b[116] = static_cast<uint8_t>(action);
  b[117] = 'B';
  b[118] = 'L';
  return b;
}

HostMessage OrderAnswer(uint16_t id, int32_t context, int64_t orderId) {
  HostMessage m = LaidOut(id);
  Set(m, "MsgSeqNum", context);
  Set(m, "OrderID", orderId);
  Set(m, "OrderQty", 10);
  Set(m, "LeavesQty", 10);
  if (id == 10110) Set(m, "PendingFlag", 1);
  return m;
}

HostMessage Trade(int64_t scrip, int64_t price, int32_t quantity, int32_t tradeId, bool download = false) {
  HostMessage m = LaidOut(10500);
  Set(m, "ApplResendFlag", download ? 1 : 0);
  Set(m, "SecurityID", scrip);
  Set(m, "LastPx", price);
  Set(m, "LastQty", quantity);
  Set(m, "TradeID", tradeId);
  Set(m, "Side", 1);
  Set(m, "OrdType", 2);
  return m;
}

struct OrdersFixture : NarvPlusGateway {
  bool holdNext = false;
  bool throttleNext = false;
  OrdersFixture() {
    peer.script = [this](ScriptedNarvPlus::Connection& c, const ScriptedNarvPlus::Received& r) {
      switch (r.id) {
        case 10100: {
          if (throttleNext) {
            peer.Send(c, ScriptedNarvPlus::ErrorReply(r.context, "Throttle limit exceeded", 16388));
            return;
          }
          if (holdNext) {
            // Held for the risk check: released later by an order event.
            HostMessage held = OrderAnswer(10101, r.context, 778);
            Set(held, "TransactionStatus", 221);
            peer.Send(c, held);
            HostMessage event(480, 0);
            protocol::StoreLe32(event.data(), 480);
            protocol::StoreLe16(event.data() + 4, 10117);
            protocol::StoreLe64(event.data() + 56, 778);
            protocol::StoreLe16(event.data() + 194, 222);
            peer.Send(c, event);
            return;
          }
          peer.Send(c, OrderAnswer(10101, r.context, 777));
          // Later the order fills: the trade.
          peer.Send(c, Trade(500123, 12345000000, 10, 4242));
          return;
        }
        case 10106:
          // A byte at a time: the gateway puts the frame together across reads.
          peer.SendByteByByte(c, OrderAnswer(10107, r.context, 777));
          return;
        case 10109:
          peer.Send(c, OrderAnswer(10110, r.context, 777));
          return;
        case 10002: {
          HostMessage m = LaidOut(10003);
          Set(m, "MsgSeqNum", r.context);
          peer.Send(c, m);
          return;
        }
        case 10046:
          peer.Send(c, ScriptedNarvPlus::ErrorReply(r.context, "Throttle limit exceeded for the session"));
          return;
        default:
          return;
      }
    };
    Connect();
    const auto frames = Logon('E', 101);
    EXPECT_FALSE(frames.empty());
    EXPECT_TRUE(NextFrame().has_value());  // the order rate
  }
};

TEST(NarvPlusOrders, AddAnswerFillAndTradeConfirmation) {
  OrdersFixture t;
  ASSERT_EQ(t.slot().Logged, 2);
  ASSERT_TRUE(t.zelm.SendFrame(2, OrderRequest('A', 91)));
  const auto answer = t.NextFrame();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(WordAt(*answer, 0), 2);  // the order request's channel
  EXPECT_EQ(WordAt(*answer, 4), int32_t(answer->size()) - 8);
  EXPECT_EQ(WordAt(*answer, 8), 1025);
  EXPECT_EQ(WordAt(*answer, 12), 91);
  EXPECT_EQ(Half(*answer, 16), 0);
  EXPECT_EQ(protocol::LoadLe64(answer->data() + 24), 777u);
  EXPECT_EQ(TextAt(*answer, 48, 49), "Order Added Successfully");
  EXPECT_EQ(t.slot().OrderReq, 1);
  EXPECT_EQ(t.slot().OrderRep, 1);

  const auto frames = t.FramesUntil(1521, 5);
  ASSERT_FALSE(frames.empty());
  const std::vector<uint8_t>& trade = frames.back();
  ASSERT_EQ(WordAt(trade, 8), 1521);
  EXPECT_EQ(WordAt(trade, 0), 0);  // unsolicited
  EXPECT_EQ(WordAt(trade, 12), 1);
  EXPECT_EQ(WordAt(trade, 16), 500123);
  EXPECT_EQ(WordAt(trade, 20), 4242);
  EXPECT_EQ(WordAt(trade, 24), 12345);
  EXPECT_EQ(WordAt(trade, 28), 10);
}

TEST(NarvPlusOrders, ModifyAndCancelAnswers) {
  OrdersFixture t;
  ASSERT_TRUE(t.zelm.SendFrame(3, OrderRequest('U', 92)));
  const auto modified = t.NextFrame();
  ASSERT_TRUE(modified.has_value());
  EXPECT_EQ(WordAt(*modified, 0), 3);
  EXPECT_EQ(WordAt(*modified, 8), 1025);
  EXPECT_EQ(WordAt(*modified, 12), 92);
  EXPECT_EQ(TextAt(*modified, 48, 49), "Order Updated Successfully");
  EXPECT_EQ(t.peer.Count(10106), 1u);

  ASSERT_TRUE(t.zelm.SendFrame(4, OrderRequest('D', 93)));
  const auto cancelled = t.NextFrame();
  ASSERT_TRUE(cancelled.has_value());
  EXPECT_EQ(WordAt(*cancelled, 0), 4);
  EXPECT_EQ(WordAt(*cancelled, 12), 93);
  EXPECT_EQ(TextAt(*cancelled, 48, 49), "Order Deleted Successfully");
  EXPECT_EQ(t.peer.Count(10109), 1u);
}

TEST(NarvPlusOrders, ThrottleTextGivesTheMarketPictureStatus1000) {
  OrdersFixture t;
  std::vector<uint8_t> query = gaqdtest::Body(2111, 16);
  gaqdtest::PutI32(query, 4, 1);
  gaqdtest::PutI32(query, 8, 55);
  ASSERT_TRUE(t.zelm.SendFrame(5, query));
  const auto reply = t.NextFrame();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(WordAt(*reply, 0), 5);
  EXPECT_EQ(WordAt(*reply, 8), 2111);
  EXPECT_EQ(WordAt(*reply, 12), 55);
  EXPECT_EQ(reply->size(), 284u);
  EXPECT_EQ(Half(*reply, 16), 1000);
  EXPECT_TRUE(t.HasEvent("Throttle limit exceeded for the session Error code: 16000"));
}

TEST(NarvPlusOrders, AnOrderRefusedForTheThrottleCarriesStatus1000) {
  OrdersFixture t;
  t.throttleNext = true;
  ASSERT_TRUE(t.zelm.SendFrame(18, OrderRequest('A', 97)));
  const auto answer = t.NextFrame();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(WordAt(*answer, 0), 18);
  EXPECT_EQ(WordAt(*answer, 8), 1025);
  EXPECT_EQ(WordAt(*answer, 12), 97);
  EXPECT_EQ(Half(*answer, 16), 1000);
  EXPECT_EQ(TextAt(*answer, 48, 50), "Throttle limit exceeded");
}

TEST(NarvPlusOrders, RequestsTheHostCannotTakeAreRefused) {
  OrdersFixture t;
  // A segment not connected: the gateway answers for the host.
  ASSERT_TRUE(t.zelm.SendFrame(6, OrderRequest('A', 94, 2)));
  const auto notConnected = t.NextFrame();
  ASSERT_TRUE(notConnected.has_value());
  EXPECT_EQ(WordAt(*notConnected, 0), 6);
  EXPECT_EQ(WordAt(*notConnected, 8), 1025);
  EXPECT_EQ(WordAt(*notConnected, 12), 94);
  EXPECT_EQ(Half(*notConnected, 16), 1);
  EXPECT_EQ(TextAt(*notConnected, 48, 84), "Not connected to Equity Derivative");
  // An order whose action letter maps to no host message: error 100, nothing sent.
  const size_t before = t.peer.received.size();
  ASSERT_TRUE(t.zelm.SendFrame(7, OrderRequest('X', 95)));
  const auto refused = t.NextFrame();
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(WordAt(*refused, 0), -1);
  EXPECT_EQ(WordAt(*refused, 8), 100);
  EXPECT_EQ(WordAt(*refused, 12), 7);
  // Request 1137 is always refused.
  ASSERT_TRUE(t.zelm.SendFrame(8, gaqdtest::Body(1137, 8)));
  t.Pump([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(t.peer.received.size(), before);
}

TEST(NarvPlusOrders, AnOrderHeldForTheRiskCheckIsAnsweredByItsEvent) {
  OrdersFixture t;
  t.holdNext = true;
  ASSERT_TRUE(t.zelm.SendFrame(14, OrderRequest('A', 96)));
  const auto answer = t.NextFrame();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(WordAt(*answer, 0), 14);
  EXPECT_EQ(WordAt(*answer, 8), 1025);
  EXPECT_EQ(answer->size(), 144u);
  EXPECT_EQ(WordAt(*answer, 12), 96);
  EXPECT_EQ(Half(*answer, 16), 0);
  EXPECT_EQ(protocol::LoadLe64(answer->data() + 24), 778u);
  EXPECT_EQ((*answer)[42], 'A');
  EXPECT_EQ(TextAt(*answer, 48, 84), "Order Added Successfully");
  for (int i = 1; i < kPendingEntries; ++i) EXPECT_NE(t.slot().pendingEq[size_t(i)].key, -5) << i;
}

TEST(NarvPlusOrders, LogOffEndsTheSegmentAndTellsTheWorkstation) {
  OrdersFixture t;
  ASSERT_TRUE(t.zelm.SendFrame(15, gaqdtest::LogonBody(1132, "", 'E', 101)));
  const auto reply = t.NextFrame();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(WordAt(*reply, 0), 15);
  EXPECT_EQ(WordAt(*reply, 8), 1132);
  EXPECT_EQ(reply->size(), 64u);
  EXPECT_EQ(TextAt(*reply, 20, 40), "NARVplus Trader Logged off");
  EXPECT_EQ(WordAt(*reply, 60), 101);
  EXPECT_EQ(t.g.CHKQELFLAG, 0);
  EXPECT_TRUE(t.HasEvent("Equity Logged Off"));
}

TEST(NarvPlusOrders, FillsOfAMultiLegOrderAndABadFillCount) {
  OrdersFixture t;
  ScriptedNarvPlus::Connection* host = t.peer.HostConnection(0);
  ASSERT_NE(host, nullptr);
  // Two fills, not the order's last: a trade notice each; the quantities add up.
  HostMessage fills = LaidOut(10103, 2);
  Set(fills, "SecurityID", 500123);
  Set(fills, "OrderID", 779);
  Set(fills, "ExecType", 5);
  Set(fills, "Side", 2);
  Set(fills, "NoFills", 2);
  Set(fills, "LastFragment", 0);
  for (int i = 0; i < 2; ++i) {
    Set(fills, "FillPx", (100 + i) * 1000000LL, i);
    Set(fills, "FillQty", 3 + i, i);
    Set(fills, "FillExecID", 50 + i, i);
  }
  t.peer.Send(*host, fills);
  for (int i = 0; i < 2; ++i) {
    const auto notice = t.NextFrame();
    ASSERT_TRUE(notice.has_value()) << i;
    EXPECT_EQ(notice->size(), 100u);
    EXPECT_EQ(WordAt(*notice, 8), 1521);
    EXPECT_EQ(WordAt(*notice, 16), 500123);
    EXPECT_EQ(WordAt(*notice, 20), 50 + i);
    EXPECT_EQ(WordAt(*notice, 24), 100 + i);
    EXPECT_EQ(WordAt(*notice, 28), 3 + i);
    EXPECT_EQ((*notice)[59], 'S');
    EXPECT_EQ((*notice)[58], 'L');  // no pending request: a limit order
    EXPECT_EQ(protocol::LoadLe64(notice->data() + 80), 779u);
  }
  EXPECT_EQ(t.slot().fillQuantitySum, 7);

  // A count the message does not hold: refused, nothing read past it.
  HostMessage bad = LaidOut(10103, 1);
  Set(bad, "ExecType", 5);
  Set(bad, "NoFills", 90);
  Set(bad, "LastFragment", 1);
  t.peer.Send(*host, bad);
  ASSERT_TRUE(t.Pump([&] { return t.HasEvent("Fill count beyond the message"); }));
  EXPECT_EQ(t.slot().fillQuantitySum, 7);
}

}  // namespace

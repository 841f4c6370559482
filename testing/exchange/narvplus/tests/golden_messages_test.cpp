// Golden bytes written by hand from the offsets the gateway reads and writes
// by number (the session list inquiry and password reset tables, the
// connection gateway reply, the session reply, the reject, the order reply,
// the fill and the trade), checked against what the host makes of the
// description of the host messages. The host encodes and decodes by that
// description; these fixtures do not, so an error in it cannot agree with
// itself.
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/byte_reader.h"
#include "testing/exchange/narvplus/host_engine.h"

namespace golden_messages {
namespace {

using testexchange::HostEngine;
using testexchange::HostSegment;

constexpr int32_t kTraderKey = 1001 * 100000 + 101;

std::vector<uint8_t> Bytes(size_t length, uint16_t id) {
  std::vector<uint8_t> m(length, 0);
  protocol::StoreLe32(m.data(), static_cast<uint32_t>(length));
  protocol::StoreLe16(m.data() + 4, id);
  return m;
}
void Put32(std::vector<uint8_t>& m, size_t at, int32_t v) { protocol::StoreLe32(m.data() + at, static_cast<uint32_t>(v)); }
void Put64(std::vector<uint8_t>& m, size_t at, int64_t v) { protocol::StoreLe64(m.data() + at, static_cast<uint64_t>(v)); }
void PutText(std::vector<uint8_t>& m, size_t at, const char* text) { std::memcpy(m.data() + at, text, std::strlen(text)); }

int16_t I16(const std::vector<uint8_t>& m, size_t at) { return static_cast<int16_t>(protocol::LoadLe16(m.data() + at)); }
int32_t I32(const std::vector<uint8_t>& m, size_t at) { return static_cast<int32_t>(protocol::LoadLe32(m.data() + at)); }
int64_t I64(const std::vector<uint8_t>& m, size_t at) { return static_cast<int64_t>(protocol::LoadLe64(m.data() + at)); }
std::string Text(const std::vector<uint8_t>& m, size_t at, size_t width) {
  return std::string(protocol::FixedText(reinterpret_cast<const char*>(m.data() + at), width));
}

// The session log-on as the gateway sends it for the sample trader: 272
// bytes; the context number at 16, the user (member x 100000 + trader) at
// 28, the password text at 62.
std::vector<uint8_t> SessionLogon(int32_t context, const char* password) {
  std::vector<uint8_t> m = Bytes(272, 10000);
  Put32(m, 16, context);
  Put32(m, 24, 1000);
  Put32(m, 28, kTraderKey);
  PutText(m, 32, "1.0");
  PutText(m, 62, password);
  return m;
}

// An order add: 144 bytes; context 16, price 24 (the workstation's rate
// times 1,000,000), security 40, quantity 72, side 88 (1 buy, 2 sell),
// order type 89 (2 limit), time in force 90, client 96, message tag 120.
std::vector<uint8_t> OrderAdd(int32_t context, int32_t scrip, int64_t rate, int32_t quantity, int side) {
  std::vector<uint8_t> m = Bytes(144, 10100);
  Put32(m, 16, context);
  Put32(m, 20, kTraderKey);
  Put64(m, 24, rate * 1000000);
  Put64(m, 32, INT64_MIN);
  Put32(m, 40, scrip);
  Put32(m, 72, quantity);
  m[88] = static_cast<uint8_t>(side);
  m[89] = 2;
  m[90] = 0;
  PutText(m, 92, "P1");
  PutText(m, 96, "CLIENT01");
  Put32(m, 120, (10 << 16) | 3);
  return m;
}

class GoldenMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetActualHostPort(HostSegment::kEquity, 5111);
    engine.SetReference(HostSegment::kEquity, 500001, 12345, 5);
    engine.Connected(1, HostSegment::kEquity, true);
    engine.Connected(2, HostSegment::kEquity, false);
  }
  // What the host sends back for one message.
  std::vector<std::vector<uint8_t>> Answer(uint64_t connection, const std::vector<uint8_t>& message) {
    HostEngine::Effects effects;
    engine.Message(connection, message, effects);
    std::vector<std::vector<uint8_t>> out;
    for (auto& o : effects.send) {
      EXPECT_EQ(o.connection, connection);
      out.push_back(o.message);
    }
    return out;
  }
  void LogOn() {
    auto replies = Answer(2, SessionLogon(1, "Kdp@2026"));
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(protocol::LoadLe16(replies[0].data() + 4), 10001);
  }
  HostEngine engine;
};

TEST_F(GoldenMessages, ConnectionGatewayReplyNamesTheActualHost) {
  // The connection request: 56 bytes, context 16.
  std::vector<uint8_t> request = Bytes(56, 10020);
  Put32(request, 16, 9);
  Put32(request, 24, kTraderKey);
  auto replies = Answer(1, request);
  ASSERT_EQ(replies.size(), 1u);
  const std::vector<uint8_t>& r = replies[0];
  EXPECT_EQ(I32(r, 0), static_cast<int32_t>(r.size()));
  EXPECT_EQ(protocol::LoadLe16(r.data() + 4), 10021);
  EXPECT_EQ(I32(r, 24), 9);
  // Primary and secondary host, most significant byte first when printed.
  EXPECT_EQ(protocol::LoadLe32(r.data() + 32), 0x7F000001u);
  EXPECT_EQ(I32(r, 36), 5111);
  EXPECT_EQ(protocol::LoadLe32(r.data() + 40), 0x7F000001u);
  EXPECT_EQ(I32(r, 44), 5111);
  EXPECT_EQ(r[48], engine.Settings().sessionMode);
}

TEST_F(GoldenMessages, SessionLogonAndItsRefusal) {
  // Refused: the reject echoes the context at 24, the error at 32, the
  // text's length at 36 and the text from 40.
  auto refused = Answer(2, SessionLogon(1, "Wrong@1"));
  ASSERT_EQ(refused.size(), 1u);
  const std::vector<uint8_t>& e = refused[0];
  EXPECT_EQ(protocol::LoadLe16(e.data() + 4), 10010);
  EXPECT_EQ(I32(e, 24), 1);
  EXPECT_EQ(I32(e, 32), testexchange::kErrorInvalidUser);
  const std::string text = "Invalid User ID or Password";
  EXPECT_EQ(I16(e, 36), static_cast<int16_t>(text.size()));
  EXPECT_EQ(Text(e, 40, 256), text);
  // Accepted: the context at 24, the two throttle values at 40 and 44.
  auto accepted = Answer(2, SessionLogon(1, "Kdp@2026"));
  ASSERT_EQ(accepted.size(), 1u);
  const std::vector<uint8_t>& a = accepted[0];
  EXPECT_EQ(protocol::LoadLe16(a.data() + 4), 10001);
  EXPECT_EQ(I32(a, 24), 1);
  EXPECT_EQ(I32(a, 40), engine.Settings().orderRate);
  EXPECT_GT(I32(a, 44), 0);
}

TEST_F(GoldenMessages, SessionListInquiryAndPasswordResetAsTheGatewayBuildsThem) {
  LogOn();
  // The inquiry: 24 bytes, ten zero bytes after the id, the context at 16, -1 at 20.
  std::vector<uint8_t> inquiry = Bytes(24, 10035);
  Put32(inquiry, 16, 4);
  Put32(inquiry, 20, -1);
  auto list = Answer(2, inquiry);
  ASSERT_EQ(list.size(), 1u);
  const std::vector<uint8_t>& l = list[0];
  EXPECT_EQ(protocol::LoadLe16(l.data() + 4), 10036);
  EXPECT_EQ(I32(l, 24), 4);
  ASSERT_EQ(I16(l, 32), 1);
  EXPECT_EQ(I32(l, 40), 1);  // session id of entry 0
  EXPECT_EQ(l[44], 1);       // its type
  EXPECT_EQ(l.size(), 48u);

  // The reset: 96 bytes; context 16, 0 at 20, the target user at 24 and 28,
  // the old-password word at 32 (ten bytes), the new password at 64.
  std::vector<uint8_t> reset = Bytes(96, 10044);
  Put32(reset, 16, 5);
  Put32(reset, 24, kTraderKey);
  Put32(reset, 28, kTraderKey);
  PutText(reset, 32, "PriorWord");
  PutText(reset, 64, "Reset@2026");
  auto done = Answer(2, reset);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(protocol::LoadLe16(done[0].data() + 4), 10045);
  EXPECT_EQ(I32(done[0], 24), 5);
  // The new password is the one the next log-on needs.
  engine.Connected(3, HostSegment::kEquity, false);
  auto old = Answer(3, SessionLogon(1, "Kdp@2026"));
  ASSERT_EQ(old.size(), 1u);
  EXPECT_EQ(protocol::LoadLe16(old[0].data() + 4), 10010);
  auto fresh = Answer(3, SessionLogon(1, "Reset@2026"));
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(protocol::LoadLe16(fresh[0].data() + 4), 10001);
}

TEST_F(GoldenMessages, OrderAddRestsAndIsAnsweredAtTheOrderReplyOffsets) {
  LogOn();
  // A sell at the reference rests (the counterparty's bids are below it).
  auto replies = Answer(2, OrderAdd(2, 500001, 12345, 75, 2));
  ASSERT_EQ(replies.size(), 1u);
  const std::vector<uint8_t>& r = replies[0];
  EXPECT_EQ(protocol::LoadLe16(r.data() + 4), 10101);
  EXPECT_EQ(I32(r, 40), 2);                   // the context
  const int64_t orderId = I64(r, 64);         // the host order id
  EXPECT_NE(r[121], 'L');                     // no stop-loss trigger
  EXPECT_EQ(I16(r, 122), 0);                  // status
  ASSERT_TRUE(engine.Book(HostSegment::kEquity).Find(orderId));
  EXPECT_EQ(engine.Book(HostSegment::kEquity).Find(orderId)->price, 12345);  // 12345000000 / 1,000,000
  EXPECT_EQ(engine.Book(HostSegment::kEquity).Find(orderId)->quantity, 75);

  // Held for the risk check: status 221 at 122, the order id at 64.
  std::string error;
  ASSERT_TRUE(testexchange::ApplyScriptCommand("hold EQ 1", engine.Script(), error)) << error;
  auto held = Answer(2, OrderAdd(3, 500001, 12000, 5, 1));
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(I32(held[0], 40), 3);
  EXPECT_EQ(I16(held[0], 122), 221);
  const int64_t heldId = I64(held[0], 64);
  // The release: the order event with the order id at 56 and a status at 194.
  HostEngine::Effects effects;
  engine.ReleaseHeld(HostSegment::kEquity, effects);
  ASSERT_EQ(effects.send.size(), 1u);
  const std::vector<uint8_t>& event = effects.send[0].message;
  EXPECT_EQ(protocol::LoadLe16(event.data() + 4), 10117);
  EXPECT_EQ(I64(event, 56), heldId);
  EXPECT_EQ(I16(event, 194), 0);
}

// The order, modification and cancellation responses byte for byte: every
// field their layouts carry, zeros where they carry nothing of this order.
TEST_F(GoldenMessages, OrderAnswersWholeBytes) {
  LogOn();
  struct Field {
    size_t at;
    int width;  // 1, 2, 4 or 8 bytes; 0: the letter `value`
    int64_t value;
  };
  // The host's times are one reading of its clock (at 8, 16, 24, 32 and 48).
  auto expect = [](const std::vector<uint8_t>& answer, size_t length, uint16_t id, std::initializer_list<Field> fields) {
    ASSERT_EQ(answer.size(), length);
    const int64_t now = I64(answer, 8);
    EXPECT_GT(now, 1600000000LL * 1000000000LL);
    std::vector<uint8_t> expected = Bytes(length, id);
    for (size_t at : {8, 16, 24, 32, 48}) Put64(expected, at, now);
    for (const Field& f : fields) {
      if (f.width == 8) Put64(expected, f.at, f.value);
      if (f.width == 4) Put32(expected, f.at, static_cast<int32_t>(f.value));
      if (f.width == 2) protocol::StoreLe16(expected.data() + f.at, static_cast<uint16_t>(f.value));
      if (f.width <= 1) expected[f.at] = static_cast<uint8_t>(f.value);
    }
    EXPECT_EQ(answer, expected);
  };
  const int32_t tag = (10 << 16) | 3;
  // The gateway's order number 77 at 64, 25 shown at 76, time in force 7 at 90.
  std::vector<uint8_t> add = OrderAdd(2, 500001, 12345, 75, 2);
  Put64(add, 64, 77);
  Put32(add, 76, 25);
  add[90] = 7;
  auto added = Answer(2, add);
  ASSERT_EQ(added.size(), 1u);
  const int64_t orderId = I64(added[0], 64);
  expect(added[0], 128, 10101,
         {{40, 4, 2}, {64, 8, orderId}, {72, 8, 77}, {80, 8, 500001}, {88, 8, 12345LL * 1000000}, {96, 4, 75},
          {104, 4, 75}, {112, 4, 25}, {116, 4, tag}, {120, 0, '0'}, {121, 0, '0'}, {124, 1, 2}, {125, 1, 2},
          {126, 1, 7}});

  // Away from the bids: a new price of 12350 and a new open quantity of 60.
  std::vector<uint8_t> modify = Bytes(160, 10106);
  Put32(modify, 16, 3);
  Put32(modify, 20, kTraderKey);
  Put64(modify, 24, 12350LL * 1000000);
  Put64(modify, 32, INT64_MIN);
  Put32(modify, 40, 500001);
  modify[88] = 2;
  modify[89] = 2;
  Put32(modify, 120, tag);
  Put64(modify, 124, orderId);
  Put32(modify, 140, 60);
  auto modified = Answer(2, modify);
  ASSERT_EQ(modified.size(), 1u);
  expect(modified[0], 136, 10107,
         {{40, 4, 3}, {64, 8, orderId}, {72, 8, 77}, {80, 8, 500001}, {88, 8, 12350LL * 1000000}, {96, 4, 60},
          {104, 4, 60}, {112, 4, 25}, {116, 4, tag}, {120, 4, 60}, {124, 1, 2}, {125, 1, 7}, {128, 4, 60},
          {132, 1, 2}, {133, 0, '0'}});

  std::vector<uint8_t> cancel = Bytes(64, 10109);
  Put32(cancel, 16, 4);
  Put32(cancel, 20, kTraderKey);
  Put64(cancel, 24, orderId);
  Put64(cancel, 40, 500001);
  auto cancelled = Answer(2, cancel);
  ASSERT_EQ(cancelled.size(), 1u);
  expect(cancelled[0], 120, 10110,
         {{40, 4, 4}, {56, 8, orderId}, {64, 8, 77}, {72, 8, 500001}, {88, 4, 60}, {92, 4, 60}, {96, 0, '4'}, {97, 0, '4'},
          {100, 1, 2}, {101, 1, 2}, {104, 4, tag}, {108, 4, 1}});
}

TEST_F(GoldenMessages, FillAndTradeAtTheOffsetsTheGatewayReads) {
  LogOn();
  // A buy crossing two of the counterparty's levels (12345 and 12350).
  auto replies = Answer(2, OrderAdd(6, 500001, 12350, 150000, 1));
  ASSERT_EQ(replies.size(), 3u);  // the fill, then a trade per fill
  const std::vector<uint8_t>& f = replies[0];
  ASSERT_EQ(protocol::LoadLe16(f.data() + 4), 10103);
  EXPECT_EQ(I32(f, 40), 6);        // the context
  EXPECT_EQ(f[63], 1);             // the last fill of the order: converted
  EXPECT_EQ(I32(f, 124), 0);       // no market-to-limit price
  EXPECT_EQ(I16(f, 138), 0);       // status
  EXPECT_NE(f[140], 5);            // no trade notice per fill
  EXPECT_EQ(f[143], 0);            // not triggered
  ASSERT_EQ(f[144], 2);            // fills
  EXPECT_EQ(I64(f, 152), 12345LL * 1000000);
  EXPECT_EQ(I32(f, 160), 100000);  // fill 0
  EXPECT_EQ(I64(f, 176), 12350LL * 1000000);
  EXPECT_EQ(I32(f, 184), 50000);   // fill 1 at 160 + 24
  EXPECT_EQ(f.size(), 152u + 2 * 24);
  const int64_t orderId = I64(f, 64);

  // The trade of fill 0, as the trade confirmation and the administrator's
  // notice read it.
  const std::vector<uint8_t>& t = replies[1];
  ASSERT_EQ(protocol::LoadLe16(t.data() + 4), 10500);
  EXPECT_EQ(t[30], 0);                       // live, not a download page
  EXPECT_EQ(I64(t, 40), 500001);             // instrument
  EXPECT_EQ(I64(t, 64), 12345LL * 1000000);  // price
  EXPECT_EQ(I64(t, 88), orderId);            // the order
  EXPECT_EQ(I32(t, 116), 100000);            // quantity
  EXPECT_NE(I32(t, 132), 0);                 // trade number
  EXPECT_EQ(I32(t, 144), 50000);             // still open after it
  EXPECT_EQ(I32(t, 156), 100000);            // traded so far
  EXPECT_EQ(t[208], 1);                      // buy
  EXPECT_EQ(t[251], 2);                      // a limit order ('L')
  EXPECT_EQ(Text(t, 214, 12), "CLIENT01");
  EXPECT_EQ(t[184], 20);                     // the client type of "P1"
  const int64_t nanoseconds = I64(t, 80);
  EXPECT_GT(nanoseconds, 1600000000LL * 1000000000LL);
  EXPECT_EQ(t.size(), 264u);
}

TEST_F(GoldenMessages, DownloadHeaderAndPages) {
  LogOn();
  ASSERT_EQ(Answer(2, OrderAdd(2, 500001, 12345, 10, 1)).size(), 2u);
  // The download request: 48 bytes; context 16, first sequence 24, the
  // session in the partition at 44, the kind at 46 (1: trades).
  std::vector<uint8_t> request = Bytes(48, 10008);
  Put32(request, 16, 7);
  Put64(request, 24, 0);
  Put32(request, 40, -1);
  protocol::StoreLe16(request.data() + 44, 1);
  request[46] = 1;
  auto replies = Answer(2, request);
  ASSERT_EQ(replies.size(), 2u);
  const std::vector<uint8_t>& h = replies[0];
  ASSERT_EQ(protocol::LoadLe16(h.data() + 4), 10009);
  EXPECT_EQ(I32(h, 24), 7);
  EXPECT_EQ(I64(h, 32), 1);  // the last sequence of the block
  EXPECT_EQ(I64(h, 40), 1);  // messages in all
  EXPECT_EQ(I16(h, 48), 1);  // pages in the block
  const std::vector<uint8_t>& page = replies[1];
  ASSERT_EQ(protocol::LoadLe16(page.data() + 4), 10500);
  EXPECT_EQ(page[30], 1);        // a download page
  EXPECT_EQ(I64(page, 16), 1);   // its sequence
}

}  // namespace
}  // namespace golden_messages

// The older host's odd-lot adds: a new order id for each accepted add, the
// order index echoed; a zero quantity or rate answered with an error; the
// scripted refusal and silence; refused before log-on and for a torn request.
// The gateway's layouts cover the whole request and answer.
#include "testing/exchange/older/older_odd_lot_order_service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "gaqd/messages/zub_definitions.h"
#include "protocol/order_reply.h"
#include "protocol/order_request.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_odd_lot_order_service {
namespace {

using namespace servicetest;

// Builds an add for scrip 500112 from sub-trader 101, with the whole quantity revealed. The
// sub-trader and the order index share one word, and the answers give them back as highWord and
// orderIndex.
protocol::OrderRequest64 Add(int32_t code, int32_t quantity, int32_t rate, uint16_t index) {
  protocol::OrderRequest64 q{};
  q.code = code;
  q.scripCode = 500112;
  q.subTraderAndIndex = protocol::SubTraderWord(101, index);
  q.quantity = quantity;
  q.revealedQuantity = quantity;
  q.rate = rate;
  // Copies the two letters without an ending zero; the zeroed struct supplies it.
  std::memcpy(q.clientId, "C1", 2);
  return q;
}

TEST(OlderOddLotOrderService, AnswersEachAddWithANewIdOrItsError) {
  auto service = MakeOlderOddLotOrderService();
  EXPECT_TRUE(service->Answers(20001));
  EXPECT_TRUE(service->Answers(20002));
  EXPECT_FALSE(service->Answers(20003));
  struct Case {
    const char* name;
    int32_t code, quantity, rate;
    int16_t error;
    const char* text;
  };
  const Case cases[] = {
      {"buy", 20001, 7, 1250, 0, "Odd Lot Order Accepted"},
      {"sell", 20002, 3, 990, 0, "Odd Lot Order Accepted"},
      {"zero quantity", 20001, 0, 1250, 16500, "Invalid Odd Lot Quantity"},
      {"zero rate", 20002, 5, 0, 16500, "Invalid Odd Lot Rate"},
  };
  // Carries the last accepted id from case to case, so the ids must grow over buys and sells
  // alike, not just within one code.
  int64_t lastId = 0;
  uint16_t index = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The index is raised before each add, 41 for the first and 44 for the last, so an answer
    // echoing an earlier index would be caught.
    const std::vector<Sent> sent = Ask(*service, Bytes(Add(c.code, c.quantity, c.rate, ++index)));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].key, 9);
    EXPECT_EQ(sent[0].code, c.code);
    ASSERT_EQ(sent[0].message.size(), sizeof(protocol::OrderReply64));
    const auto a = As<protocol::OrderReply64>(sent[0]);
    EXPECT_EQ(int32_t(a.code), c.code);
    EXPECT_EQ(uint16_t(a.orderIndex), index);
    EXPECT_EQ(uint16_t(a.highWord), 101);
    EXPECT_EQ(int16_t(a.errorCode), c.error);
    EXPECT_EQ(std::string(a.text), c.text);
    const int64_t id = a.exchangeOrderId;
    if (c.error == 0) {
      EXPECT_GT(id, lastId);
      lastId = id;
    } else {
      // A refused add takes no id; its answer carries 0, and lastId stays as it was.
      EXPECT_EQ(id, 0);
    }
  }
}

TEST(OlderOddLotOrderService, ScriptedRefusalAndSilenceAndTheHostsRefusals) {
  auto service = MakeOlderOddLotOrderService();
  std::string error;
  EXPECT_EQ(service->Command("oddlot-order refuse", error), OlderCommandResult::Done);
  std::vector<Sent> sent = Ask(*service, Bytes(Add(20001, 7, 1250, 1)));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::string(As<protocol::OrderReply64>(sent[0]).text), "Odd Lot Order Rejected by NARV");
  // Silence means neither an answer nor a refusal: the next add yields nothing, and the one after
  // it is answered again.
  EXPECT_EQ(service->Command("oddlot-order silent", error), OlderCommandResult::Done);
  EXPECT_TRUE(Ask(*service, Bytes(Add(20001, 7, 1250, 2))).empty());
  ASSERT_EQ(Ask(*service, Bytes(Add(20001, 7, 1250, 3))).size(), 1u);  // one add only
  EXPECT_EQ(service->Command("oddlot-order", error), OlderCommandResult::Bad);
  EXPECT_EQ(service->Command("oddlot refuse 3", error), OlderCommandResult::NotMine);

  // Torn: the request ends inside its layout.
  std::vector<uint8_t> torn = Bytes(Add(20001, 7, 1250, 4));
  // Cuts the request to 40 bytes. Ask then shows key -1 and code 100, where an answer would have
  // come under key 9.
  torn.resize(40);
  sent = Ask(*service, torn);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].key, -1);
  EXPECT_EQ(sent[0].code, 100);
  // Before the log-on.
  const std::vector<uint8_t> whole = Bytes(Add(20002, 7, 1250, 5));
  int32_t refusal = 0;
  // FAIL() returns from the function it stands in, which works here because the callback returns
  // void. Before the log-on only the second callback may run.
  const OlderHostAnswer answer{[](int32_t, std::vector<uint8_t>, int32_t) { FAIL() << "answered before log-on"; },
                               [&](int32_t c, const std::string&) { refusal = c; }};
  service->Answer(OlderHostRequest{20002, 9, 1001, 0, false, whole}, answer);
  EXPECT_EQ(refusal, 16054);
}

TEST(OlderOddLotOrderService, TheGatewaysLayoutsCoverTheRequestAndItsAnswer) {
  for (int32_t code : {20001, 20002}) {
    SCOPED_TRACE(code);
    // The flag picks the request's layout or the answer's, each measured against the size of its
    // own struct.
    for (const auto& [reply, size] : {std::pair{false, sizeof(protocol::OrderRequest64)},
                                      std::pair{true, sizeof(protocol::OrderReply64)}}) {
      const std::vector<ZubLayoutField>& layout = ZubLayout(code, reply);
      ASSERT_FALSE(layout.empty());
      size_t at = 0;
      for (const ZubLayoutField& f : layout) {
        // Each field must begin where the one before it ended. With the sum below this rules out
        // gaps, overlaps and a missing tail, so a field added to the struct needs its entry in the
        // layout.
        EXPECT_EQ(size_t(f.offset), at) << f.name;
        at += size_t(f.width);
      }
      EXPECT_EQ(at, size);
    }
  }
}

// The short-order service has its own codes and command word but replies with the same struct.
// Beyond that it writes a journal line, which is collected with TakeJournalLines.
TEST(OlderShortOrderService, JournalsEachAddAndAnswersItAsTheOddLotAddIs) {
  auto service = MakeOlderShortOrderService();
  for (int32_t code : {1011, 1031, 1024, 1044}) EXPECT_TRUE(service->Answers(code));
  EXPECT_FALSE(service->Answers(20001));
  std::vector<Sent> sent = Ask(*service, Bytes(Add(1011, 100, 10150, 7)));
  const std::vector<std::string> journal = service->TakeJournalLines();
  ASSERT_EQ(journal.size(), 1u);
  // The line is compared whole, so its wording and the order of its fields are fixed. Index 7 is
  // the low part of the shared word, and the retention and client type of 0 were not set by Add.
  EXPECT_EQ(journal[0], "order 1011 scrip 500112 qty 100 revealed 100 rate 10150 client C1 retention 0 clienttype 0 index 7");
  ASSERT_EQ(sent.size(), 1u);
  const auto a = As<protocol::OrderReply64>(sent[0]);
  EXPECT_EQ(std::string(a.text), "Order Accepted");
  EXPECT_EQ(uint16_t(a.orderIndex), 7);
  EXPECT_GT(int64_t(a.exchangeOrderId), 0);
  EXPECT_TRUE(service->TakeJournalLines().empty()) << "taken once";
  // A market add carries no rate.
  sent = Ask(*service, Bytes(Add(1044, 5, 0, 8)));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(int16_t(As<protocol::OrderReply64>(sent[0]).errorCode), 0);
  // The same zero rate that 1044 accepts is an error for 1031, so the check depends on the code.
  sent = Ask(*service, Bytes(Add(1031, 5, 0, 9)));
  EXPECT_EQ(std::string(As<protocol::OrderReply64>(sent[0]).text), "Invalid Order Rate");
  std::string error;
  EXPECT_EQ(service->Command("short-order refuse", error), OlderCommandResult::Done);
  // Each service answers to its own command word, so a refusal scripted for odd lots cannot reach
  // short orders.
  EXPECT_EQ(service->Command("oddlot-order refuse", error), OlderCommandResult::NotMine);
  sent = Ask(*service, Bytes(Add(1011, 5, 100, 10)));
  EXPECT_EQ(std::string(As<protocol::OrderReply64>(sent[0]).text), "Order Rejected by NARV");
}

}  // namespace
}  // namespace older_odd_lot_order_service
}  // namespace testexchange

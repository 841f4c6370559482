// The older host's buy-back orders: the reply, records of at most ten and
// the end, and the commands that refuse, miscount or drop the end.
#include <gtest/gtest.h>

#include "gaqd/messages/zub_definitions.h"
#include "gaqd/messages/zub_packets.h"
#include "protocol/buy_back.h"
#include "testing/exchange/older/older_buy_back_service.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_buy_back_service {
namespace {

using servicetest::As;
using servicetest::Ask;

// Every call is a new query on the same service. That matters to the tests below, because a
// scripted refusal, wrong total or dropped end is used up by the first query after its command.
std::vector<servicetest::Sent> Query(OlderHostService& service) {
  return Ask(service, Bytes(protocol::BuyBackOrdersRequest{protocol::kBuyBackQueryCode, 500325, 0}));
}

// The cases cover a short last record (25 gives 10, 10 and 5), an exact multiple (150 gives
// fifteen full records with no empty one after them) and no orders at all, where the end follows
// the reply directly.
TEST(OlderBuyBackService, OrdersComeInRecordsOfTenAndAnEndWithTheirTotal) {
  auto service = MakeOlderBuyBackService();
  ASSERT_TRUE(service->Answers(2204));
  struct Case {
    int orders;
    std::vector<int> counts;
  } cases[] = {{25, {10, 10, 5}}, {150, std::vector<int>(15, 10)}, {0, {}}};
  for (const Case& c : cases) {
    std::string error;
    ASSERT_EQ(service->Command("buyback orders " + std::to_string(c.orders), error), OlderCommandResult::Done);
    const auto sent = Query(*service);
    // The two extra messages are the reply in front and the end behind, so 25 orders make 3 + 2 =
    // 5. It has to be an ASSERT, since the loop below indexes sent by the expected counts.
    ASSERT_EQ(sent.size(), c.counts.size() + 2) << c.orders;
    EXPECT_EQ(sent[0].key, 9);
    EXPECT_EQ(sent[0].message.size(), 52u);
    EXPECT_EQ(As<protocol::BuyBackOrdersReply>(sent[0]).error, 0);
    int n = 0;
    for (size_t i = 0; i < c.counts.size(); ++i) {
      const auto record = As<protocol::BuyBackOrderDownloadRecord>(sent[i + 1]);
      // Records come under the unsolicited key, while the reply before them carries the query's
      // own key 9.
      EXPECT_EQ(sent[i + 1].key, kZubKeyUnsolicited);
      EXPECT_EQ(sent[i + 1].message.size(), 92u);
      ASSERT_EQ(record.count, c.counts[i]);
      for (int k = 0; k < record.count; ++k) {
        ++n;
        const protocol::BuyBackOrder order = record.orders[k];
        // n runs on across records, so a repeated or skipped order shows up: the first order of
        // the third record is the 21st, with quantity 2100 and rate 100021.
        EXPECT_EQ(order.quantity, 100 * n);
        EXPECT_EQ(order.rate, 100000 + n);
      }
    }
    const auto end = As<protocol::BuyBackOrdersEnd>(sent.back());
    EXPECT_EQ(sent.back().code, 2205);
    EXPECT_EQ(end.total, c.orders);
  }
}

TEST(OlderBuyBackService, RefusalsMiscountsAndMissingEnds) {
  auto service = MakeOlderBuyBackService();
  std::string error;
  ASSERT_EQ(service->Command("buyback refuse No Buy Back for the scrip", error), OlderCommandResult::Done);
  auto sent = Query(*service);
  ASSERT_EQ(sent.size(), 1u);
  const auto reply = As<protocol::BuyBackOrdersReply>(sent[0]);
  EXPECT_EQ(reply.error, 1);
  EXPECT_STREQ(reply.text, "No Buy Back for the scrip");

  ASSERT_EQ(service->Command("buyback total-off -1", error), OlderCommandResult::Done);
  sent = Query(*service);
  // Without an orders command the service holds 25 orders, so an offset of -1 gives 24. An end
  // arriving here also shows that the refusal above lasted for one query only.
  EXPECT_EQ(As<protocol::BuyBackOrdersEnd>(sent.back()).total, 24);
  EXPECT_EQ(As<protocol::BuyBackOrdersEnd>(Query(*service).back()).total, 25) << "one query only";

  ASSERT_EQ(service->Command("buyback no-end", error), OlderCommandResult::Done);
  sent = Query(*service);
  // With the end dropped, the last message is an order record, which has the query's code 2204.
  EXPECT_EQ(sent.back().code, 2204);
  EXPECT_EQ(Query(*service).back().code, 2205);

  // Bad means the line is this service's but its argument is not a number; NotMine leaves the line
  // for another service to take.
  EXPECT_EQ(service->Command("buyback orders many", error), OlderCommandResult::Bad);
  EXPECT_EQ(service->Command("trade-dates 3", error), OlderCommandResult::NotMine);
}

TEST(OlderBuyBackService, TheGatewayKnowsEveryLayout) {
  // Numbers under a code without a layout pass through unconverted, so an empty layout here would
  // mean fields reaching the gateway in the wrong byte order.
  EXPECT_FALSE(ZubLayout(2204, false).empty());
  EXPECT_FALSE(ZubLayout(2204, true).empty());
  EXPECT_FALSE(ZubNoticeLayout(2204).empty());
  EXPECT_FALSE(ZubNoticeLayout(2205).empty());
}

}  // namespace
}  // namespace older_buy_back_service
}  // namespace testexchange

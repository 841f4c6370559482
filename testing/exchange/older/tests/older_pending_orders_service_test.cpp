/*
 * Loads pending orders by command, then queries and deletes them with binary requests, checking
 * the messages by position and raw byte offset. A query is answered with a status, pages and an
 * end that carries the total; a deletion gets a single reply. Scripted commands change later
 * answers, so the steps in each test depend on those before them.
 */
#include "testing/exchange/older/older_pending_orders_service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/admin_pending_orders.h"
#include "testing/exchange/older/tests/service_calls.h"

namespace testexchange {
namespace older_pending_orders_service {
namespace {

using servicetest::I32;
using servicetest::Sent;

// Asks for one trader's orders in one scrip; the cases below show that -1 in either place matches
// everything there.
std::vector<Sent> Query(OlderHostService& service, int32_t trader, int32_t scrip) {
  const protocol::AdminPendingOrderQueryRequest q{1311, trader, scrip, 0, 3};
  std::vector<uint8_t> bytes(sizeof q);
  std::memcpy(bytes.data(), &q, sizeof q);
  return servicetest::Ask(service, bytes);
}

TEST(OlderPendingOrdersService, TheTradersOrdersComeInPagesOfTwelveThenTheEnd) {
  auto service = MakeOlderPendingOrdersService();
  std::string error;
  // Quantity and client id both follow the index, so the thirteenth order (i = 12) is quantity 22
  // for CL12. That is how the lone entry on the second page is recognised.
  for (int i = 0; i < 13; ++i)
    ASSERT_EQ(service->Command("pending-order 45 500010 B " + std::to_string(10 + i) + " 12350 CL" + std::to_string(i),
                               error),
              OlderCommandResult::Done)
        << error;
  ASSERT_EQ(service->Command("pending-order 7 500020 S 5 9900 OTHER", error), OlderCommandResult::Done);

  std::vector<Sent> sent = Query(*service, 45, -1);
  ASSERT_EQ(sent.size(), 4u);  // answer, two pages, end
  EXPECT_EQ(sent[0].key, 9);
  EXPECT_EQ(sent[0].message.size(), 12u);
  // The status is 16 bits wide, so the cast keeps only the low half of the four bytes read at
  // offset 4.
  EXPECT_EQ(int16_t(I32(sent[0].message, 4)), 0);
  EXPECT_EQ(sent[1].code, 1311);
  EXPECT_EQ(sent[1].message.size(), 1020u);
  EXPECT_EQ(I32(sent[1].message, 4), 12);
  EXPECT_EQ(I32(sent[2].message, 4), 1);
  protocol::AdminPendingOrderEntry e;
  std::memcpy(&e, sent[2].message.data() + protocol::kAdminPendingOrderEntriesAt, sizeof e);
  EXPECT_EQ(e.traderId, 45);
  EXPECT_EQ(e.quantity, 22);
  EXPECT_EQ(e.rate, 12350);
  EXPECT_EQ(e.side, 'B');
  EXPECT_EQ(std::string(e.clientId), "CL12");
  EXPECT_EQ(sent[3].code, 1520);
  EXPECT_EQ(I32(sent[3].message, 4), 13);

  struct Case {
    int32_t trader, scrip, count;
  };
  // The 13 orders of trader 45 and the one of trader 7 make 14 without filters. Trader 7 has
  // nothing in 500010 and trader 99 has no orders, yet both queries still finish with an end,
  // whose total is 0.
  for (const Case& c : {Case{-1, -1, 14}, Case{-1, 500020, 1}, Case{7, 500010, 0}, Case{99, -1, 0}}) {
    sent = Query(*service, c.trader, c.scrip);
    EXPECT_EQ(sent.back().code, 1520) << c.trader << " " << c.scrip;
    EXPECT_EQ(I32(sent.back().message, 4), c.count) << c.trader << " " << c.scrip;
  }

  // Trader 7 has one order, so a total of 2 is an end that promises one more than was sent.
  ASSERT_EQ(service->Command("pending-orders-short", error), OlderCommandResult::Done);
  EXPECT_EQ(I32(Query(*service, 7, -1).back().message, 4), 2);
  ASSERT_EQ(service->Command("pending-orders-refuse 158", error), OlderCommandResult::Done);
  sent = Query(*service, 45, -1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(int16_t(I32(sent[0].message, 4)), 158);
  EXPECT_EQ(Query(*service, 7, -1).size(), 3u) << "the refusal was for one query";
  // An unknown side, a zero quantity and a refusal with status 0, which is the status of an
  // accepted query, are each turned down.
  for (const char* bad : {"pending-order 45 500010 X 1 1 C", "pending-order 45 500010 B 0 1 C", "pending-orders-refuse 0"})
    EXPECT_EQ(service->Command(bad, error), OlderCommandResult::Bad) << bad;
}

// The order id is 64 bits wide because ids such as 7300000001 do not fit in 32. The scrip and side
// match the orders loaded by the test below.
std::vector<Sent> Delete(OlderHostService& service, int32_t code, int32_t trader, int64_t orderId) {
  protocol::AdminOrderDeleteRequest q{};
  q.code = code;
  q.scripCode = 500010;
  q.traderId = trader;
  q.orderId = orderId;
  q.side = 'B';
  std::vector<uint8_t> bytes(sizeof q);
  std::memcpy(bytes.data(), &q, sizeof q);
  return servicetest::Ask(service, bytes);
}

TEST(OlderPendingOrdersService, DeletionsTakeTheOrderOutOrAreRefused) {
  auto service = MakeOlderPendingOrdersService();
  std::string error;
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(service->Command("pending-order 45 500010 B 10 12350 CL" + std::to_string(i), error),
              OlderCommandResult::Done);
  ASSERT_EQ(service->Command("pending-order-delete-refuse 7300000002 Order Under Modification", error),
            OlderCommandResult::Done);
  // The cases run in order against one book. Order 7300000001 goes first, so asking for it again
  // finds nothing; 7300000002 has a scripted refusal; 7300000003 is deleted normally. The three
  // request codes share one reply form, and each reply repeats the code it was asked with.
  struct Case { int32_t code; int64_t order; int16_t status; const char* text; } cases[] = {
      {1312, 7300000001, 0, "Order Deleted"},
      {1313, 7300000002, 1, "Order Under Modification"},
      {1314, 7300000001, 2, "Order Not Found"},
      {1312, 7300000003, 0, "Order Deleted"},
  };
  for (const Case& c : cases) {
    const std::vector<Sent> sent = Delete(*service, c.code, 45, c.order);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message.size(), 68u);
    EXPECT_EQ(I32(sent[0].message, 0), c.code);
    EXPECT_EQ(int16_t(I32(sent[0].message, 8)), c.status) << c.order;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].message.data() + 28)), c.text);
  }
  EXPECT_EQ(I32(Query(*service, 45, -1).back().message, 4), 1);  // the refused order stays
}

}  // namespace
}  // namespace older_pending_orders_service
}  // namespace testexchange

/*
 * Checks the window-free half of the order deletion: reading trader numbers, building the delete
 * request, the two rate cells and the bookkeeping of a run. The first three are tested as plain
 * calls with fixed inputs. The last works on the global order store, so it resets that store
 * before and after.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "workstation/dormant/adminorders/admin_order_delete.h"

namespace {

// A refusal keeps the numbers read before it. 4294967301 is 2^32 + 5 and would pass as trader 5 if
// cut to 32 bits. In the last list the eleventh token is a repeat of 10 and is still refused, so
// the limit is tested ahead of the repeat check.
TEST(ParseAdminTraderIds, TokensInOrderRepeatsSkippedAndEachRefusal) {
  struct Case { const char* text; std::vector<int32_t> traders; const char* error; } cases[] = {
      {"5,7,5", {5, 7}, ""},
      {"101,,102", {101, 102}, ""},
      {"5,7a", {5}, "Invalid character(s) not allowed."},
      {"5, 7", {5}, "Invalid character(s) not allowed."},
      {"4294967301", {}, "Invalid character(s) not allowed."},  // past 32 bits
      {"5,0", {5}, "zero not allowed."},
      {"1,2,3,4,5,6,7,8,9,10,11", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "More than 10 Trader Id not allowed."},
      {"1,2,3,4,5,6,7,8,9,10,10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "More than 10 Trader Id not allowed."},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    const AdminTraderIds ids = ParseAdminTraderIds(c.text);
    EXPECT_EQ(ids.traders, c.traders) << c.text;
    EXPECT_EQ(ids.error, c.error) << c.text;
  }
}

TEST(BuildAdminOrderDeleteRequest, CodeByOrderTypeAndTheRowsFields) {
  protocol::AdminPendingOrderEntry o{};
  o.scripCode = 500010;
  o.traderId = 101;
  o.orderId = 7300000001;
  o.side = 'S';
  const struct { char type; int32_t code; } cases[] = {{'O', 1313}, {'P', 1314}, {'L', 1312}, {'G', 1312}};
  for (const auto& c : cases) {
    o.type = c.type;
    const protocol::AdminOrderDeleteRequest r = BuildAdminOrderDeleteRequest(o, 3);
    EXPECT_EQ(r.code, c.code) << c.type;
    EXPECT_EQ(r.scripCode, 500010);
    EXPECT_EQ(r.subTrader, 3u << 16);
    EXPECT_EQ(r.traderId, 101);
    EXPECT_EQ(r.orderId, 7300000001);
    EXPECT_EQ(r.side, 'S');
  }
  uint8_t bytes[25];
  o.type = 'L';
  const protocol::AdminOrderDeleteRequest r = BuildAdminOrderDeleteRequest(o, 3);
  std::memcpy(bytes, &r, sizeof bytes);
  // Little-endian layout without gaps: 0x0520 is 1312, 0x07a12a is 500010, the sub-trader 3 sits
  // in the upper half of its field, then come the trader, eight bytes of order number and the
  // side.
  const uint8_t golden[25] = {0x20, 0x05, 0, 0, 0x2a, 0xa1, 0x07, 0, 0, 0, 3, 0, 101, 0, 0, 0,
                              0x01, 0x29, 0x1d, 0xb3, 0x01, 0, 0, 0, 'S'};
  EXPECT_EQ(std::memcmp(bytes, golden, sizeof bytes), 0);
}

TEST(AdminOrderRateText, PreOpenBlanksAndTriggerDash) {
  protocol::AdminPendingOrderEntry o{};
  o.rate = 12345;
  o.type = 'G';
  // Rates are in hundredths. Type 'G' is blank in phase 1 unless the scrip is spread priced.
  EXPECT_EQ(AdminOrderRateText(o, false, 1), "");
  EXPECT_EQ(AdminOrderRateText(o, true, 1), "123.45");
  EXPECT_EQ(AdminOrderRateText(o, false, 3), "123.45");
  o.type = 'L';
  EXPECT_EQ(AdminOrderRateText(o, false, 1), "123.45");
  o.rate = 0;
  EXPECT_EQ(AdminOrderRateText(o, false, 1), "");
  EXPECT_EQ(AdminOrderTriggerText(o, false), "-");
  o.triggerRate = 500;
  EXPECT_EQ(AdminOrderTriggerText(o, false), "5.00");
  // Spread pricing gives the dash even though a trigger rate is set.
  EXPECT_EQ(AdminOrderTriggerText(o, true), "-");
}

TEST(AdminDeletionRun, DeletedRowsLeaveTheStoreOnceInOrder) {
  ResetAdminPendingOrders();
  AdminPendingOrdersState& s = AdminPendingOrders();
  for (int i = 0; i < 6; ++i) {
    AdminPendingOrderRow r{};
    r.order.orderId = 100 + i;
    r.listPosition = i;
    s.rows.push_back(r);
  }
  AdminDeletionRun run;
  StartAdminDeletionRun(run, s.rows.size(), 3);
  // Row 3 is marked twice and counts once, hence 3 deleted.
  for (int32_t row : {1, 3, 4, 3}) MarkAdminRowDeleted(run, row);
  EXPECT_EQ(run.deleted, 3);
  EXPECT_EQ(CompactAdminDeletedRows(run), 3u);
  ASSERT_EQ(s.rows.size(), 3u);
  EXPECT_EQ(s.rows[0].order.orderId, 100);
  EXPECT_EQ(s.rows[1].order.orderId, 102);
  EXPECT_EQ(s.rows[2].order.orderId, 105);
  // Survivors come back unlisted, so the caller has to rebuild the index.
  EXPECT_EQ(s.rows[2].listPosition, -1);
  EXPECT_FALSE(run.running);
  ResetAdminPendingOrders();
}

}  // namespace

// The returned-order download pages (1170, 1172) and the open-order page
// (1092) they share their layout with.
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/returned_notices.h"
#include "workstation/orders/notices/order_notices.h"
#include "workstation/orders/returned/returned_notices.h"
#include "workstation/orders/returned/returned_window.h"
#include "workstation/orders/returned/tests/returned_fixture.h"

namespace returnedtest {
namespace {

// Feeds order download pages to the returned orders window and to the open-order loader, and
// checks how their entries become order records. Entry makes one sample order, Page packs samples
// behind a code and a count, and Send passes the buffer to the window procedure. Pages 1170 and
// 1172 add returned records or move pending orders, while page 1092 goes straight to
// LoadOrderDownloadPage and adds pending ones.
protocol::OrderDownloadEntry Entry(int32_t code, int64_t id, char type = 'L', char side = 'B') {
  protocol::OrderDownloadEntry e{};
  e.scripCode = code;
  e.exchangeOrderId = id;
  e.rate = 2500;
  e.revealedQty = 10;
  e.quantity = 40;
  e.retention = 1;
  e.orderType = type;
  e.side = side;
  e.date[0] = 126, e.date[1] = 12, e.date[2] = 15;
  e.time[0] = 9, e.time[1] = 30, e.time[2] = 1;
  std::memcpy(e.clientId, "CL7", 3);
  e.clientType = 90;
  return e;
}

class ReturnedPageTest : public ReturnedTest {
 protected:
  // A count of -1 means the number of entries given. Zero is kept as a real count, so a page can
  // carry an entry that its count says to ignore.
  std::vector<uint8_t> Page(int32_t code, const std::vector<protocol::OrderDownloadEntry>& entries, int count = -1) {
    std::vector<uint8_t> m = Message();
    protocol::OrderDownloadPage p{};
    p.code = code;
    p.count = count >= 0 ? count : int32_t(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) p.entries[i] = entries[i];
    std::memcpy(m.data(), &p, sizeof p);
    return m;
  }
  void Send(const std::vector<uint8_t>& page) {
    ReturnedOrdersProc(0, kReturnedPageMessage, 0, reinterpret_cast<platform::LParam>(page.data()));
  }
};

// A page with count 0 is still forwarded although its entry is ignored. Twelve entries are all
// read, and a count of 13 rejects the page, so the list stays at 12.
TEST_F(ReturnedPageTest, CountZeroChangesNothingAndTwelveReadsEveryEntry) {
  Send(Page(1170, {Entry(kEquity, 1)}, 0));
  EXPECT_TRUE(returned_.empty());
  EXPECT_TRUE(Saw("forward:1168,896"));
  std::vector<protocol::OrderDownloadEntry> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back(Entry(kEquity, 100 + i));
  Send(Page(1170, twelve));
  ASSERT_EQ(returned_.size(), 12u);
  for (int32_t i : returned_) EXPECT_EQ(uint32_t(OrderAt(i)->ReturnReason), 1170u);
  Send(Page(1172, twelve, 13));
  EXPECT_EQ(returned_.size(), 12u);
}

TEST_F(ReturnedPageTest, AnUnknownOrderBecomesAReturnedRecordAsSent) {
  // Scrip 123 is not in the master, so its entry is skipped and the loop goes on to order 7. The
  // lower-case type and side show that the letters are stored unchanged.
  Send(Page(1172, {Entry(kEquity, 5, 'l', 'b'), Entry(123, 6), Entry(kEquity, 7)}));
  ASSERT_EQ(returned_.size(), 2u);
  const OrderRecord& o = *OrderAt(returned_[0]);
  EXPECT_EQ(uint16_t(o.State), kOrderReturned);
  EXPECT_EQ(uint32_t(o.ReturnReason), 1172u);
  EXPECT_EQ(o.Side, 'b');
  EXPECT_EQ(o.OrderType, 'l');
  // The entry's quantity of 40 is taken as wholly pending, with nothing executed.
  EXPECT_EQ(int32_t(o.PendingQty), 40);
  EXPECT_EQ(int32_t(o.ExecutedQty), 0);
  EXPECT_EQ(uint16_t(o.ClientType), 90);
  EXPECT_STREQ(o.ClientId, "CL7");
  EXPECT_EQ(o.OrderStamp[0], 9);
  EXPECT_EQ(o.OrderStamp[3], 15);
  EXPECT_EQ(o.OrderStamp[5], 126);
  EXPECT_EQ(FindOrderIndex(kEquity, 7), returned_[1]);
  EXPECT_NE(returned_[0], returned_[1]);
}

// Moving a pending order by page changes its state and lists but releases no booking, unlike the
// notices. The executed order is found and left alone.
TEST_F(ReturnedPageTest, APendingOrderMovesWithoutItsLimitsAndOthersAreLeft) {
  const int32_t pending = Pending(kEquity, 11);
  const int32_t done = Pending(kEquity, 12);
  OrderAt(done)->State = kOrderExecuted;
  protocol::OrderDownloadEntry pcas = Entry(kEquity, 11);
  // Value 31 on a known order is what arms the alert here.
  pcas.kindValue = 31;
  Send(Page(1170, {pcas, Entry(kEquity, 12)}));
  EXPECT_EQ(uint16_t(OrderAt(pending)->State), kOrderReturned);
  EXPECT_EQ(uint32_t(OrderAt(pending)->ReturnReason), 1170u);
  EXPECT_FALSE(IsPending(pending));
  EXPECT_EQ(uint16_t(OrderAt(done)->State), kOrderExecuted);
  EXPECT_EQ(returned_, std::vector<int32_t>{pending});
  EXPECT_TRUE(Saw("pcas-alert"));
  EXPECT_FALSE(Saw("release:0,100,12345")) << Events();
}

// An origin word of 1 turns type 'L' into 'P', and the side 'b' is stored as 'B', where the
// returned pages keep the case. The type 'M' order gets a pending record but no list row, although
// both entries count towards the result of 2.
TEST_F(ReturnedPageTest, TheOpenOrderPageTakesTypePFromTheOriginWordAndStoresTypeMUnlisted) {
  pending_.clear();
  // This loader lists orders through a hook the base fixture does not set, so the test supplies
  // one that appends the index.
  OrderTable().lists.pendingFilteredInsert = [this](int32_t i) { pending_.push_back(i); };
  protocol::OrderDownloadEntry stopLoss = Entry(kEquity, 21, 'L', 'b');
  stopLoss.stopLossOrigin = 1;
  const protocol::OrderDownloadEntry basket = Entry(kEquity, 22, 'M');
  const std::vector<uint8_t> page = Page(1092, {stopLoss, basket});
  EXPECT_EQ(LoadOrderDownloadPage(page.data(), page.size()), 2);
  const int32_t p = FindOrderIndex(kEquity, 21), m = FindOrderIndex(kEquity, 22);
  ASSERT_GE(p, 0);
  ASSERT_GE(m, 0);
  EXPECT_EQ(OrderAt(p)->OrderType, 'P');
  EXPECT_EQ(OrderAt(p)->Side, 'B');
  EXPECT_EQ(uint16_t(OrderAt(m)->State), kOrderPending);
  EXPECT_EQ(pending_, std::vector<int32_t>{p});
}

}  // namespace
}  // namespace returnedtest

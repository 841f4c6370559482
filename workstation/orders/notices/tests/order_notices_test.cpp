/*
 * Sends hand-built notices and download pages through the order notice code and checks the order
 * table, the parked notices and the message boxes that result. The fixture sets up one scrip,
 * 500010 or "ABC", and an empty order table, and collects box texts instead of showing them.
 * Accepted stands in for the add reply, so a test chooses whether a notice arrives before or after
 * its order is known. The byte builders fix the field offsets that the readers have to agree with.
 */
#include "workstation/orders/notices/order_notices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/shell/hostlink/host_link_state.h"

namespace {

class OrderNoticesTest : public ::testing::Test {
 protected:
  // Also called by hand between the cases of a loop, so everything a case can change has to be
  // reset here.
  void SetUp() override {
    ResetScripMaster();
    ResetHostLink();
    ResetOrderTable();
    ResetNotices();
    boxes_.clear();
    ScripMasterState& m = ScripMaster();
    ScripMasterRecord r{};
    r.ScripCode = 500010;
    r.MarketLot = 1;
    std::memcpy(r.ScripId, "ABC", 3);
    r.Segment = 'E';
    m.scripMaster.push_back(r);
    // The code maps to position 0, which holds only because the master was emptied above and this
    // is its first record.
    m.scripCodeMap.push_back({500010, 0});
    ASSERT_EQ(AllocOrderTable(), 1);
    Notices().hooks.showBox = [this](std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return 1;
    };
  }

  // An order as the add reply leaves it: pending with its exchange order id.
  int32_t Accepted(int64_t id, char type, int32_t qty, uint16_t retention = 1) {
    const int32_t index = NextFreeOrderSlot();
    // Moves the remembered slot past this record, so that the next search starts behind it.
    OrderTable().NextOrderSlot = index + 1;
    OrderRecord& r = *OrderAt(index);
    // The key is what lets a notice find the order by scrip code and exchange order id.
    SetOrderKey(index, 500010, id);
    r.OrderType = type;
    r.Side = 'B';
    r.TotalQty = r.PendingQty = qty;
    r.Rate = 10000;
    r.Retention = retention;
    r.KindTag = 1;
    r.State = kOrderPending;
    return index;
  }

  // Killed quantity at 16 and trade number at 20; the last four of the 28 bytes stay zero.
  static std::vector<uint8_t> Notice1531(int64_t id, int32_t killed) {
    std::vector<uint8_t> b(kIocCancelSize);
    const int32_t code = 1531, scrip = 500010, trade = 9;
    std::memcpy(&b[0], &code, 4);
    std::memcpy(&b[4], &scrip, 4);
    std::memcpy(&b[8], &id, 8);
    std::memcpy(&b[16], &killed, 4);
    std::memcpy(&b[20], &trade, 4);
    return b;
  }
  // The rate sits at 20, not straight after the id; bytes 16 to 19 stay zero.
  static std::vector<uint8_t> Notice1530(int64_t id, int32_t rate) {
    std::vector<uint8_t> b(kMarketToLimitSize);
    const int32_t code = 1530, scrip = 500010;
    std::memcpy(&b[0], &code, 4);
    std::memcpy(&b[4], &scrip, 4);
    std::memcpy(&b[8], &id, 8);
    std::memcpy(&b[20], &rate, 4);
    return b;
  }
  static void Send(uint32_t message, const std::vector<uint8_t>& b) {
    // The handler gets a bare address, so the bytes must live until it returns; a temporary passed
    // to Send does. The 0 marks a new notice, not a replayed one.
    HandleOrderNoticeMessage(message, 0, reinterpret_cast<platform::LParam>(b.data()));
  }

  std::vector<std::string> boxes_;
};

TEST_F(OrderNoticesTest, ConvertToLimitBeforeItsReplyIsAppliedWhenTheOrderIsAccepted) {
  // No order 777 exists yet, so the notice has to be parked. Draining later turns the type from
  // 'G' to 'L' and the rate from 10000 to 10150.
  Send(kMarketToLimitMessage, Notice1530(777, 10150));
  ASSERT_EQ(Notices().unprocessedConvertToLimit.size(), 1u);
  const int32_t index = Accepted(777, 'G', 100);
  DrainUnprocessedNotices(index);
  EXPECT_TRUE(Notices().unprocessedConvertToLimit.empty());
  EXPECT_EQ(OrderAt(index)->OrderType, 'L');
  EXPECT_EQ(int32_t(OrderAt(index)->Rate), 10150);
  // A store that cannot grow says so and keeps what it had.
  Notices().storeLimit = 0;
  // Order 778 is unknown, so this notice would be parked too, but the limit of 0 leaves no room
  // and the error box appears instead.
  Send(kMarketToLimitMessage, Notice1530(778, 1));
  EXPECT_TRUE(Notices().unprocessedConvertToLimit.empty());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "error: UnProcessed Convert To Limit allocation failed");
}

TEST_F(OrderNoticesTest, IocKillsEndTheOrderByWhatWasKilled) {
  // An empty box text marks the market order, which reports through the kill line instead of a
  // box.
  struct Case { const char* name; char type; uint16_t retention; int32_t qty, executed, killed; uint16_t state; const char* box; };
  const Case cases[] = {
      {"whole quantity killed", 'L', 0, 100, 0, 100, kOrderFree, "IOC MESSAGE: ABC / 100 / BUY \nFully Killed"},
      {"part killed", 'L', 0, 100, 40, 60, kOrderExecuted,
       "IOC MESSAGE: ABC / 100 / BUY \n Killed       :     60 \nExecuted :     40 "},
      {"nothing killed", 'L', 0, 100, 100, 0, kOrderExecuted, "IOC MESSAGE: ABC / 100 / BUY \nFully Executed"},
      {"market order", 'G', 1, 100, 0, 100, kOrderFree, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework runs SetUp once per test, so each case asks for its own fresh order table and
    // empty box list.
    SetUp();
    std::string killLine;
    int timerStops = 0;
    Notices().hooks.marketKillStatus = [&](std::string_view t) { killLine = t; };
    Notices().hooks.stopOrderEntryTimer = [&] { ++timerStops; };
    const int32_t index = Accepted(900, c.type, c.qty, c.retention);
    OrderAt(index)->ExecutedQty = c.executed;
    // Open and executed quantity add up to the total: with 40 of 100 executed, 60 are open, and
    // the notice kills just those.
    OrderAt(index)->PendingQty = c.qty - c.executed;
    Send(kIocCancelMessage, Notice1531(900, c.killed));
    EXPECT_EQ(uint16_t(OrderAt(index)->State), c.state);
    if (*c.box) {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0], c.box);
      // The 9 is the trade number Notice1531 writes, so this shows that it was taken from the
      // notice.
      EXPECT_EQ(uint32_t(OrderAt(index)->LastTradeNo), 9u);
      EXPECT_EQ(timerStops, 1);  // the order entry's minute timer of the add ends
    } else {
      EXPECT_TRUE(boxes_.empty());
      EXPECT_EQ(killLine, "Market Order ABC/100 killed");
      EXPECT_EQ(timerStops, 0);
    }
  }
  // Before its reply the kill waits, and the accepted order then takes it.
  SetUp();
  Send(kIocCancelMessage, Notice1531(901, 100));
  EXPECT_EQ(Notices().unprocessedIocKills.size(), 1u);
  const int32_t index = Accepted(901, 'L', 100, 0);
  DrainUnprocessedNotices(index);
  EXPECT_EQ(uint16_t(OrderAt(index)->State), kOrderFree);
  EXPECT_TRUE(Notices().unprocessedIocKills.empty());
}

// The claimed count is separate from the ids, so a page can announce more entries than it carries.
// Eight header bytes and 12 entries of 74 make exactly the 896 of a page.
std::vector<uint8_t> Page(int32_t count, const std::vector<int64_t>& ids) {
  std::vector<uint8_t> page(kDownloadPageSize);
  const int32_t code = 1092;
  std::memcpy(&page[0], &code, 4);
  std::memcpy(&page[4], &count, 4);
  for (size_t i = 0; i < ids.size() && i < 12; ++i) {
    uint8_t* e = &page[8 + i * kDownloadEntrySize];
    const int32_t scrip = 500010, rate = 9900, qty = 10;
    std::memcpy(e + 0, &scrip, 4);
    std::memcpy(e + 4, &ids[i], 8);
    std::memcpy(e + 12, &rate, 4);
    std::memcpy(e + 20, &qty, 4);
    // Type and side are sent in lower case; the test below expects the record to hold 'L' and 'B'.
    e[36] = 'l';
    e[37] = 'b';
    std::memcpy(e + 44, "C0001", 5);
    const uint8_t stamp[6] = {126, 12, 15, 10, 20, 30};  // 15 Dec 2026, 10:20:30 as the gateway writes it
    std::memcpy(e + 38, stamp, sizeof stamp);
  }
  return page;
}

TEST_F(OrderNoticesTest, DownloadPagesTakeFreeRecordsAndBoundTheirCount) {
  const int32_t live = Accepted(55, 'L', 100);  // an order already in the book
  OrderTable().NextOrderSlot = 0;               // the remembered slot points at it
  // With the remembered slot on a live order, a loader that trusted it would overwrite order 55.
  // The checks below show that order unchanged.
  const auto first = Page(2, {1001, 1002});
  EXPECT_EQ(LoadOrderDownloadPage(first.data(), first.size()), 2);
  EXPECT_EQ(int64_t(OrderAt(live)->ExchangeOrderId), 55);
  EXPECT_EQ(int32_t(OrderAt(live)->TotalQty), 100);
  const int32_t a = FindOrderIndex(500010, 1001);
  ASSERT_GE(a, 0);
  EXPECT_NE(a, live);
  EXPECT_EQ(OrderAt(a)->Side, 'B');
  EXPECT_EQ(OrderAt(a)->OrderType, 'L');
  EXPECT_EQ(uint16_t(OrderAt(a)->State), kOrderPending);
  EXPECT_STREQ(OrderAt(a)->ClientId, "C0001");
  // The entry's date comes year first; the record keeps day, month, year - 1900.
  const uint8_t stamp[6] = {10, 20, 30, 15, 12, 126};
  EXPECT_EQ(std::memcmp(OrderAt(a)->OrderStamp, stamp, sizeof stamp), 0);
  // A second download goes on into free records too.
  OrderTable().NextOrderSlot = 0;
  const auto second = Page(1, {1003});
  EXPECT_EQ(LoadOrderDownloadPage(second.data(), second.size()), 1);
  EXPECT_EQ(FindOrderIndex(500010, 1001), a);
  EXPECT_GE(FindOrderIndex(500010, 1003), 0);
  // Counts past twelve, negative, or past the bytes received read no further.
  EXPECT_EQ(LoadOrderDownloadPage(Page(40, {3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008, 3009, 3010, 3011, 3012}).data(),
                                  kDownloadPageSize),
            12);
  EXPECT_EQ(LoadOrderDownloadPage(Page(-3, {1}).data(), kDownloadPageSize), 0);
  // The page claims 12 entries, but the size passed is 8 + 2 * 74 = 156 bytes, so the third one
  // must not be read.
  const auto short_ = Page(12, {2001, 2002, 2003});
  EXPECT_EQ(LoadOrderDownloadPage(short_.data(), 8 + 2 * kDownloadEntrySize), 2);
}

TEST_F(OrderNoticesTest, RemovingAParkedNoticeMovesTheLaterOnesDown) {
  NoticeState& s = Notices();
  // Both stores start with ids 1, 2, 3. Removing index 0 leaves 2, 3 in the first, and removing
  // index 1 leaves 1, 3 in the second.
  for (int64_t id : {1, 2, 3}) {
    s.unprocessedIocKills.push_back({kIocCancelMessage, 500010, id, 5, 0});
    s.unprocessedConvertToLimit.push_back({kMarketToLimitMessage, 500010, id, 100});
  }
  EXPECT_EQ(RemoveUnprocessedIocKill(0), 1);
  EXPECT_EQ(RemoveUnprocessedConvertToLimit(1), 1);
  ASSERT_EQ(s.unprocessedIocKills.size(), 2u);
  EXPECT_EQ(s.unprocessedIocKills[0].exchangeOrderId, 2);
  EXPECT_EQ(s.unprocessedIocKills[1].exchangeOrderId, 3);
  ASSERT_EQ(s.unprocessedConvertToLimit.size(), 2u);
  EXPECT_EQ(s.unprocessedConvertToLimit[1].exchangeOrderId, 3);
  // The result is 1 here as well, so it does not tell whether an entry was removed.
  EXPECT_EQ(RemoveUnprocessedIocKill(7), 1);  // past the count: nothing removed
  EXPECT_EQ(s.unprocessedIocKills.size(), 2u);
  // Index 0 twice empties the store of two, because the second entry has moved down to 0 after the
  // first call.
  RemoveUnprocessedIocKill(0);
  RemoveUnprocessedIocKill(0);
  EXPECT_TRUE(s.unprocessedIocKills.empty());
}

}  // namespace

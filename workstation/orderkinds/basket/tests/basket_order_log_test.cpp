// The basket order log written and merged back, and the ".BKT" save file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files/tests/temp_folder.h"
#include "workstation/orderkinds/basket/basket_build.h"
#include "workstation/orderkinds/basket/basket_order_log.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/orderkinds/basket/basket_table.h"
#include "workstation/trades/book/tests/trades_fixture.h"

namespace tradestest {
namespace {

// Runs the log and save code against a temporary install folder. The logon data is a member, so a
// test can save under one date and load under another.
class BasketOrderLogTest : public TradesTest {
 protected:
  void SetUp() override {
    TradesTest::SetUp();
    ResetBasketStore();
    ResetBasketTable();
    ResetBasketLog();
    ResetBasketBuild();
    ASSERT_EQ(AllocBasketOrderStore(), 1);
    ASSERT_EQ(AllocKilledBasketOrders(), 1);
    Baskets().installFolder = folder_.path();
    std::filesystem::create_directories(folder_ / "LogFiles");
    // Reads logon_ afresh on each call, which lets a test change the day or year between two
    // loads.
    BasketLog().hooks.logon = [this] { return logon_; };
    BasketLog().hooks.showBox = [this](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 1;
    };
    BasketBuild().hooks.status = [this](std::string_view text, bool) { status_.emplace_back(text); };
    // The 7 is the id that names the file BktOrd.007; 14 and 3 are the day and month written to
    // the header.
    logon_ = {1234, 7, 0, 14, 3, 20, 26, 9, 15, 0};
  }
  void TearDown() override {
    ResetBasketLog();
    ResetBasketTable();
    ResetBasketStore();
    TradesTest::TearDown();
  }
  // Appends a record with its ids, scrip and status set. A test that needs a linked order sets
  // OrderIndex itself.
  BasketOrderRecord& Record(uint64_t basket, int64_t order, int32_t code, uint16_t status) {
    BasketOrderRecord& r = *AppendBasketOrderRecord();
    r.BasketOrderId = basket;
    r.ExchangeOrderId = order;
    r.ScripCode = code;
    r.Status = status;
    return r;
  }

  testfiles::TempFolder folder_;
  BasketLogonInfo logon_;
  std::vector<std::string> boxes_, status_;
};

// Short ids are padded with zeros to three digits, and longer ones are written in full, so 1234
// does not share a file with 123 or 234.
TEST(BasketOrderLogName, KeepsEveryDigitOfTheTraderId) {
  EXPECT_EQ(BasketOrderLogName(7), "\\LogFiles\\BktOrd.007");
  EXPECT_EQ(BasketOrderLogName(45), "\\LogFiles\\BktOrd.045");
  EXPECT_EQ(BasketOrderLogName(1234), "\\LogFiles\\BktOrd.1234");
}

// Pins the byte layout of the log: a 32-byte header, the kept records of 94 bytes each, then the
// killed order copies of 162 bytes each. Changing a size or an offset would make existing logs
// unreadable.
TEST_F(BasketOrderLogTest, LogBytesHoldTheHeaderTheKeptRecordsAndKilledCopies) {
  Record(5, 70, kEquity, kBasketAccepted);
  Record(5, 71, kEquity, kBasketCreated);  // not logged
  BasketOrderRecord& killed = Record(5, 72, kSpread, kBasketRejected);
  const int32_t order = AddOrder(kSpread, 72, 10, 'G');
  killed.OrderIndex = order;
  // The copy is made from the order the record points to, so OrderIndex has to be set first.
  ASSERT_EQ(CopyToKilledBasketOrders(BasketStore().count - 1), 1);
  const std::string bytes = BasketOrderLogBytes(logon_, 4);
  ASSERT_EQ(bytes.size(), 32u + 94u + 94u + 162u);
  EXPECT_EQ(bytes.substr(0, 2), "NB");
  auto i32 = [&](size_t at) {
    int32_t v;
    // memcpy is used because fields such as the one at offset 2 are not aligned for a direct read.
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto u16 = [&](size_t at) {
    uint16_t v;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
  };
  EXPECT_EQ(i32(2), 1234);
  EXPECT_EQ(i32(6), 7);
  EXPECT_EQ(u16(10), 14);  // day
  EXPECT_EQ(u16(12), 3);   // month
  // Three records are in the store, but the one still in the created state is neither written nor
  // counted.
  EXPECT_EQ(i32(24), 2);   // records
  EXPECT_EQ(i32(28), 4);   // serial
  // The second kept record starts at 32 + 94 = 126, and its status lies 44 bytes in.
  EXPECT_EQ(u16(32 + 94 + 44), kBasketRejected);
  int64_t copiedId;
  // The order copies start after both records, at 32 + 188 = 220; the exchange id is 48 bytes into
  // a copy.
  std::memcpy(&copiedId, bytes.data() + 32 + 2 * 94 + 48, 8);
  EXPECT_EQ(copiedId, 72);
}

// Saves a log, empties the store as a restart would, adds the records a download brings and merges
// the log into them. The download decides which records exist; the log only fills in what the
// download does not carry, such as quantity, tag and client id.
TEST_F(BasketOrderLogTest, TheSameDaysLogEnrichesTheDownloadedRecords) {
  BasketOrderRecord& placed = Record(5, 70, kEquity, kBasketAccepted);
  placed.BasketQty = 3;
  placed.Protection = 2.5f;
  std::strcpy(placed.Tag, "MYBKT1_1");
  BasketOrderRecord& gone = Record(5, 72, kSpread, kBasketRejected);
  gone.OrderIndex = AddOrder(kSpread, 72, 10, 'G');
  std::strcpy(gone.ClientId, "CL01");
  // Index 1 is the rejected record. Its order copy has to be in the table before saving to reach
  // the log.
  CopyToKilledBasketOrders(1);
  Record(6, 80, kEquity, kBasketAccepted);  // not downloaded again: dropped
  BasketStore().basketSerial = 2;
  SaveBasketOrderLog();
  ASSERT_TRUE(std::filesystem::exists(folder_ / "LogFiles/BktOrd.007"));

  // The next start: the download's records, then the log.
  ResetBasketStore();
  AllocBasketOrderStore();
  AllocKilledBasketOrders();
  Record(5, 70, kEquity, kBasketAccepted);
  Record(5, 72, kSpread, kBasketKilled);
  logon_.year = 27;  // another year, the same day
  LoadBasketOrderLog();
  EXPECT_EQ(BasketStore().basketSerial, 2);
  // The log held three records, but basket 6 was not downloaded, so the merge adds nothing for it.
  ASSERT_EQ(BasketStore().count, 2);
  EXPECT_EQ(double(BasketRecordAt(0)->BasketQty), 3);
  EXPECT_STREQ(BasketRecordAt(0)->Tag, "MYBKT1_1");
  // The download can only call this order killed; the log restores the more exact status.
  EXPECT_EQ(uint16_t(BasketRecordAt(1)->Status), kBasketRejected);
  EXPECT_STREQ(BasketRecordAt(1)->ClientId, "CL01");
  ASSERT_EQ(int32_t(BasketRecordAt(1)->OrderIndex), 0);  // its copy, read from the log
  EXPECT_EQ(int64_t(KilledBasketOrderAt(0)->ExchangeOrderId), 72);

  // Another day's log changes nothing; a missing one is reported when the download brought records.
  BasketRecordAt(0)->BasketQty = 0;
  logon_.day = 15;
  LoadBasketOrderLog();
  EXPECT_EQ(double(BasketRecordAt(0)->BasketQty), 0);
  std::filesystem::remove(folder_ / "LogFiles/BktOrd.007");
  LoadBasketOrderLog();
  // One box in all: neither the merge nor the log of another day raised a message.
  EXPECT_EQ(boxes_, std::vector<std::string>{"BasketOrders file not found"});
}

TEST_F(BasketOrderLogTest, ATornLogMergesOnlyItsWholeRecords) {
  Record(5, 70, kEquity, kBasketAccepted).BasketQty = 1;
  Record(5, 71, kEquity, kBasketAccepted).BasketQty = 2;
  const std::string bytes = BasketOrderLogBytes(logon_, 1);
  // The log is 32 + 2 * 94 = 220 bytes long. Cutting 10 leaves the second record with 84 of its 94
  // bytes, so it must be skipped whole.
  folder_.Write("LogFiles/BktOrd.007", bytes.substr(0, bytes.size() - 10));
  // Both quantities are zeroed first, so a nonzero one afterwards can only have come from the
  // file.
  BasketRecordAt(0)->BasketQty = 0;
  BasketRecordAt(1)->BasketQty = 0;
  LoadBasketOrderLog();
  EXPECT_EQ(double(BasketRecordAt(0)->BasketQty), 1);
  EXPECT_EQ(double(BasketRecordAt(1)->BasketQty), 0);
}

// Only orders of the chosen basket with an executed quantity get a line, and the line carries that
// quantity rather than the ordered one.
TEST_F(BasketOrderLogTest, SaveFileListsTheExecutedScripOrders) {
  // The one quantity passed in fills both the second and the third column.
  EXPECT_EQ(BasketSaveLine('B', 20, 500112, "ABC123", "CLIENT"), "B|20|20|500112|0|ABC123|EOTODY|CLIENT|G|\n");
  BasketOrderRecord& done = Record(5, 70, kEquity, kBasketAccepted);
  done.OrderIndex = AddOrder(kEquity, 70, 30, 'B');
  // 20 of 30 are executed, so the saved line shows 20.
  OrderAt(done.OrderIndex)->ExecutedQty = 20;
  std::strcpy(OrderAt(done.OrderIndex)->ClientId, "ABC123");
  OrderAt(done.OrderIndex)->ClientType = 30;
  BasketOrderRecord& open = Record(5, 71, kSpread, kBasketAccepted);
  // Nothing of this order is executed, so it adds no line although it belongs to the same basket.
  open.OrderIndex = AddOrder(kSpread, 71, 30, 'B');
  const std::string path = (folder_ / "MYBKT1.BKT").string();
  BasketLog().hooks.chooseSaveFile = [&] { return path; };
  SaveBasketOrderFile(5);
  EXPECT_EQ(folder_.Read("MYBKT1.BKT"), "B|20|20|500010|0|ABC123|EOTODY|CLIENT|G|\n");
  EXPECT_EQ(status_.back(), "Basket saved in file:" + path);
  SaveBasketOrderFile(6);  // nothing executed: an empty file, the same message
  // The earlier line is gone: saving replaces the file's content and does not append to it.
  EXPECT_EQ(folder_.Read("MYBKT1.BKT"), "");
}

}  // namespace
}  // namespace tradestest

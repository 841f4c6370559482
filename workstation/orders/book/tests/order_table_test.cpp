// The order table's life through a trading day: the first block, growth by
// blocks up to the 65,536 records the 16-bit order index can name, records
// given back and taken again, entry texts turned into a record, and the
// index by scrip code and exchange order id answering exactly as the scan.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "testing/support/packed_value.h"
#include "workstation/orders/book/tests/order_book_fixture.h"

namespace orderbooktest {
namespace {

using testsupport::Value;

// The rate is the one thing callers vary. The other fields that matter to a test stay fixed, so
// records made here differ in their rate and slot alone.
OrderEntryTexts BuyTexts(std::string_view rate = "12.50") {
  OrderEntryTexts t;
  t.sideText = "BUY";
  t.rateText = rate;
  t.quantityText = "100";
  t.revealedQuantityText = "100";
  t.clientIdText = "CL01";
  return t;
}

// Gives back just the index, so a refusal shows as -1 and its text is dropped. Tests that check
// the text call NewOrderRecord() themselves.
int32_t NewLimitOrder(std::string_view rate = "12.50") {
  return NewOrderRecord(ScripIndexOf(kEquityCode), kOriginLimit, BuyTexts(rate)).index;
}

TEST_F(OrderBookTest, FirstBlockIsThousandFreeRecordsChained) {
  const OrderTableState& s = OrderTable();
  // The highest index is the last valid one, not a count: 999 for 1,000 records. The 162,000 bytes
  // below make 162 bytes a record.
  EXPECT_EQ(s.HighestOrderIndex, 999);
  EXPECT_EQ(s.NextOrderSlot, 0);
  EXPECT_EQ(s.blockBytes, 162'000u);
  for (int32_t i = 0; i < 1000; ++i) {
    const OrderRecord& r = *OrderAt(i);
    ASSERT_EQ(Value(r.State), 0);
    ASSERT_EQ(Value(r.KindTag), -1);
    ASSERT_EQ(Value(r.ClientType), 30);
    // A free record names its successor: record 998 holds 999, and record 999 holds the end mark
    // 0xFFFF.
    ASSERT_EQ(Value(r.NextFree), i == 999 ? 0xFFFF : i + 1);
  }
  EXPECT_EQ(OrderAt(1000), nullptr);
  EXPECT_EQ(OrderAt(-1), nullptr);
}

TEST_F(OrderBookTest, ThousandAndFirstOrderGrowsTheTableIntoItsNewBlock) {
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(NewLimitOrder(), i);
  // Indexes 0 to 999 are taken, so this order finds no free slot and adds a second block of 1,000,
  // which moves the highest index from 999 to 1999.
  EXPECT_EQ(NewLimitOrder(), 1000);
  EXPECT_EQ(OrderTable().HighestOrderIndex, 1999);
  // The remembered slot is the one just taken, not the one after it. The next search starts there
  // and steps over it because it is in use.
  EXPECT_EQ(OrderTable().NextOrderSlot, 1000);
  EXPECT_EQ(Value(OrderAt(1999)->NextFree), 0xFFFF);
  EXPECT_EQ(Value(OrderAt(1000)->State), kOriginLimit);
  EXPECT_EQ(Value(OrderAt(999)->Rate), 1250) << "records survive the move";
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(OrderBookTest, FreedRecordIsTakenAgainOnlyFromTheRememberedSlotUp) {
  for (int i = 0; i < 10; ++i) NewLimitOrder();
  FreeOrderRecord(3);  // a refused add gives its record back
  // After ten orders the remembered slot is 9. Freeing slot 3 does not move it back, so the search
  // runs 9, 10 and takes 10.
  EXPECT_EQ(NewLimitOrder(), 10) << "slots below the remembered one are not revisited";
  OrderTable().NextOrderSlot = 3;
  EXPECT_EQ(NewLimitOrder(), 3);
  // The search starts at 3 again, passes the used slots 4 to 10 and ends at 11.
  EXPECT_EQ(NewLimitOrder(), 11);

  // Every slot from the remembered one up in use: the table grows even with a free slot below.
  for (int i = 12; i < 1000; ++i) NewLimitOrder();
  FreeOrderRecord(500);
  OrderTable().NextOrderSlot = 900;
  // The search covers 900 to 999 and finds them in use; the free slot 500 lies below its start.
  // The -1 makes the next order grow the table, hence index 1000.
  EXPECT_EQ(NextFreeOrderSlot(), -1);
  EXPECT_EQ(NewLimitOrder(), 1000);
}

TEST_F(OrderBookTest, TableEndsAtTheSixteenBitIndexAndRefusesTheNextOrder) {
  // 65,536 is no multiple of 1,000: after 65 full blocks 536 records remain, so the last growth
  // has to be a short one.
  for (int32_t i = 0; i < kMaxOrderRecords; ++i) ASSERT_EQ(NewLimitOrder(), i);
  EXPECT_EQ(OrderTable().HighestOrderIndex, 65'535);
  EXPECT_EQ(Value(OrderAt(65'535)->NextFree), 0xFFFF);
  const NewOrderResult refused = NewOrderRecord(ScripIndexOf(kEquityCode), kOriginLimit, BuyTexts());
  EXPECT_EQ(refused.index, -1);
  EXPECT_EQ(refused.refusal, kOrderTableFullText);
  EXPECT_EQ(GrowOrderTable(), 0);
  EXPECT_EQ(OrderTableSize(), kMaxOrderRecords);
  EXPECT_TRUE(boxes_.empty()) << "the table's end is no memory failure";
}

TEST_F(OrderBookTest, FailedGrowthKeepsTheTableAndWritesNothing) {
  for (int i = 0; i < 1000; ++i) NewLimitOrder();
  std::vector<OrderRecord> before;
  for (int32_t i = 0; i < OrderTableSize(); ++i) before.push_back(*OrderAt(i));
  // The limit lies between the 1,000 records held and the 2,000 the next block would need, so this
  // growth must fail.
  OrderTable().memoryLimitRecords = 1500;
  const NewOrderResult refused = NewOrderRecord(ScripIndexOf(kEquityCode), kOriginLimit, BuyTexts());
  EXPECT_EQ(refused.index, -1);
  EXPECT_EQ(refused.refusal, kOrdersExpansionFailureText);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Orders Data : Memory Expansion Failure"});
  EXPECT_EQ(OrderTable().HighestOrderIndex, 999);
  ASSERT_EQ(size_t(OrderTableSize()), before.size());
  for (int32_t i = 0; i < OrderTableSize(); ++i)
    ASSERT_EQ(std::memcmp(OrderAt(i), &before[size_t(i)], sizeof(OrderRecord)), 0) << i;
}

TEST_F(OrderBookTest, FirstBlockThatCannotBeHadIsReported) {
  ResetOrderTable();
  // The box hook is set again after the reset, so that the failure text lands in boxes_.
  OrderTable().services.showBox = [this](std::string_view text, std::string_view, uint32_t) {
    boxes_.emplace_back(text);
    return 1;
  };
  // Zero records allowed makes even the first block fail. With no table at all, an order must
  // still end in a plain -1.
  OrderTable().memoryLimitRecords = 0;
  EXPECT_EQ(AllocOrderTable(), 0);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Orders Data : Memory Allocation Failure"});
  EXPECT_EQ(NewLimitOrder(), -1);
}

// One row of the table below: the fields down to clientTypeRow go in, the rest is expected. A row
// with a refusal leaves the expected values at zero, and they are not compared.
struct EntryCase {
  const char* name;
  int32_t scripCode;
  int32_t origin;
  std::string_view side, rate, minimumFill;
  int retentionRow;
  int entrySource;
  int clientTypeRow;
  int32_t rateUnits;      // expected; the order is refused when refusal is set
  char orderType;         // 0: not set by the origin
  int32_t kindTag;
  // Not the row number itself: retention rows 0, 1 and 2 are expected to give 2, 1 and 0, and row
  // 5 gives 0xFFFF.
  uint16_t retention;
  // With entry source 100, client type rows 0, 1 and 2 are expected to give 30, 90 and 20. With
  // source 101 the batch's own 40 is expected.
  uint16_t clientType;
  std::string_view refusal = {};
};

TEST_F(OrderBookTest, EntryTextsBecomeTheRecord) {
  // Rates are scaled and then rounded: 12.345 x 100 = 1234.5 gives 1235, and 12.34567 x 10,000 =
  // 123456.7 gives 123457. The 32-bit edge is 214748.3647, which gives 2147483647; one unit more
  // is refused, as is -30000000 x 100 on the negative side.
  const EntryCase cases[] = {
      {"equity rate rounds at the third decimal", kEquityCode, 2, "BUY", "12.345", "0", 0, 100, 0, 1235, 'L', 1, 2, 30},
      {"currency rate in ten-thousandths", kCurrencyCode, 2, "SELL", "12.34567", "0", 1, 100, 2, 123457, 'L', 1, 1, 20},
      // Origin 21 is the common order entry's, whose records carry that window's kind tag.
      {"negative rate keeps its sign", kFutureCode, 21, "SELL", "-3.5", "0", 2, 100, 1, -350, 'L',
       kDormantWindowKindTag, 0, 90},
      {"protected market", kEquityCode, 81, "BUY", "101.10", "0", 5, 0, 3, 10110, 'G', 1, 0xFFFF, 30},
      {"odd lot", kEquityCode, 99, "BUY", "1", "0", 0, 0, 0, 100, 'O', 1, 2, 30},
      {"block deal", kEquityCode, 26, "BUY", "1", "0", 0, 0, 0, 100, 'K', 1, 2, 30},
      {"minimum fill quantity as kind tag", kEquityCode, 17, "BUY", "1", "25", 0, 0, 0, 100, 'C', 25, 2, 30},
      {"market from a basket flow", kEquityCode, 19, "BUY", "0", "0", 0, 0, 0, 0, 'M', 1, 2, 30},
      {"batch row's type and client type", kEquityCode, 48, "BUY", "2", "0", 0, 101, 0, 200, 'K', 2, 2, 40},
      {"another origin leaves the type", kEquityCode, 204, "BUY", "2", "0", 0, 0, 0, 200, 0, 1, 2, 30},
      {"currency rate past 32 bits is refused", kCurrencyCode, 2, "BUY", "214748.3648", "0", 0, 0, 0, 0, 0, 0, 0, 0,
       kRateTooLargeText},
      {"largest currency rate fits", kCurrencyCode, 2, "BUY", "214748.3647", "0", 0, 0, 0, 2147483647, 'L', 1, 2, 30},
      {"equity rate past 32 bits is refused", kEquityCode, 2, "BUY", "-30000000", "0", 0, 0, 0, 0, 0, 0, 0, 0,
       kRateTooLargeText},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The entry source is shared state that outlives a case, so it is set on each pass.
    OrderRequests().EntrySource = c.entrySource;
    OrderEntryTexts t;
    t.sideText = c.side;
    t.rateText = c.rate;
    t.quantityText = "300";
    t.revealedQuantityText = "100";
    t.clientIdText = " CLIENT-ID-TOO-LONG ";
    t.minimumFillText = c.minimumFill;
    t.retentionRow = c.retentionRow;
    t.clientTypeRow = c.clientTypeRow;
    // Each case carries the batch values, so a case that is not a batch row also proves that they
    // are ignored there.
    t.batchClientType = 40;
    t.batchOrderType = 'K';
    // The slot is looked up beforehand so that its bytes can be copied: a refusal must leave them
    // alone, and a success must land in this very slot.
    const int32_t slot = NextFreeOrderSlot();
    std::vector<uint8_t> before(sizeof(OrderRecord));
    std::memcpy(before.data(), OrderAt(slot), before.size());

    const NewOrderResult result = NewOrderRecord(ScripIndexOf(c.scripCode), c.origin, t);
    if (!c.refusal.empty()) {
      EXPECT_EQ(result.index, -1);
      EXPECT_EQ(result.refusal, c.refusal);
      EXPECT_EQ(std::memcmp(before.data(), OrderAt(slot), before.size()), 0) << "nothing written";
      continue;
    }
    ASSERT_EQ(result.index, slot);
    EXPECT_EQ(OrderTable().NextOrderSlot, slot);
    const OrderRecord& r = *OrderAt(slot);
    EXPECT_EQ(Value(r.Rate), c.rateUnits);
    EXPECT_EQ(r.OrderType, c.orderType);
    EXPECT_EQ(Value(r.KindTag), c.kindTag);
    EXPECT_EQ(Value(r.Retention), c.retention);
    EXPECT_EQ(Value(r.ClientType), c.clientType);
    EXPECT_EQ(Value(r.State), c.origin);
    EXPECT_EQ(r.Side, c.side.front());
    EXPECT_EQ(Value(r.ScripCode), c.scripCode);
    EXPECT_EQ(Value(r.ScripIndex), ScripIndexOf(c.scripCode));
    EXPECT_EQ(Value(r.TotalQty), 300);
    EXPECT_EQ(Value(r.PendingQty), 300);
    EXPECT_EQ(Value(r.EntryQty), 300u);
    EXPECT_EQ(Value(r.RevealedQty), 100);
    EXPECT_EQ(std::string(r.ClientId, strnlen(r.ClientId, 12)), "CLIENT-ID-T") << "bounded and terminated";
    EXPECT_EQ(Value(r.LocationId), kLocation);
    EXPECT_EQ(Value(r.ExchangeOrderId), 0);
  }
  EXPECT_EQ(NewOrderRecord(-1, kOriginLimit, BuyTexts()).refusal, kUnknownScripText);
}

TEST_F(OrderBookTest, IndexAnswersAsTheScanUnderRandomOperations) {
  // The fixed seed makes a failing step come back on the next run.
  std::mt19937 random(2026);
  auto pick = [&random](int n) { return int(random() % unsigned(n)); };
  const int32_t codes[] = {kEquityCode, kFutureCode, kCurrencyCode};
  for (int step = 0; step < 20'000; ++step) {
    const int32_t size = OrderTableSize();
    switch (pick(6)) {
      case 0:
      case 1: NewLimitOrder(); break;
      case 2:  // acceptance: the host's id, few enough to collide
        // 3 codes x 40 ids give 120 keys for at least 1,000 records, so several records come to
        // share a key and the index must pick the one the scan picks.
        SetOrderKey(pick(size), codes[pick(3)], 1 + pick(40));
        break;
      case 3: FreeOrderRecord(pick(size)); break;
      // Id 0 takes the key away while the record itself stays as it is.
      case 4: SetOrderKey(pick(size), codes[pick(3)], 0); break;
      case 5:
        if (pick(50) == 0) GrowOrderTable();
        break;
    }
    if (step % 500 == 0 || step == 19'999) {
      for (int32_t code : codes) {
        // Id 41 is not given to any record, so the answers for a miss are compared too.
        for (int64_t id = 1; id <= 41; ++id) {
          ASSERT_EQ(FindOrderIndex(code, id), ScanOrderIndex(code, id)) << "step " << step << " id " << id;
        }
      }
    }
  }
  EXPECT_EQ(FindOrderIndex(0, 0), ScanOrderIndex(0, 0));
}

TEST_F(OrderBookTest, StampsKeepOneOrderWhateverTheIntakeSends) {
  OrderRecord r{};
  // Hour, minute, second, day, month, then the year counted from 1900: 14 December 2026 ends in
  // 14, 12, 126. The two-digit call passes 26 and must store 126 as well.
  const uint8_t expected[6] = {9, 15, 30, 14, 12, 126};
  SetOrderStampYearFirst(r, 9, 15, 30, 126, 12, 14);
  EXPECT_EQ(std::memcmp(r.OrderStamp, expected, 6), 0);
  // Cleared so that the second comparison cannot pass on bytes left by the first call.
  std::memset(r.OrderStamp, 0, 6);
  SetOrderStampTwoDigitYear(r, 9, 15, 30, 14, 12, 26);
  EXPECT_EQ(std::memcmp(r.OrderStamp, expected, 6), 0);
}

}  // namespace
}  // namespace orderbooktest

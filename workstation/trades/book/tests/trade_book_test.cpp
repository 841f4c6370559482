// The trade book store: the record's bytes, growth in fixed blocks, the
// duplicate test, the rebuild after the download and the net position rule.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "workstation/trades/book/tests/trades_fixture.h"

namespace tradestest {
namespace {

// Checks chosen bytes of the 124 at fixed offsets, so a moved or resized field shows up. Numbers
// are stored low byte first: the rate 12345 is 0x3039, giving 0x39 at 44 and 0x30 at 45. The order
// id starts at 106, which is no multiple of 8, so the record has no padding before it.
TEST(TradeRecordBytes, AFilledRecordHasTheBackupFilesLayout) {
  TradeRecord r = FreeTradeRecord();
  SetTradeText(r.ScripId, "AEQ");
  r.TradeNumber = 0x01020304;
  r.Rate = 12345;
  r.Quantity = 7;
  r.ConfirmationWord = -1;
  r.DealCode = 9;
  r.TradeTime[0] = 10;
  r.TradeDate[0] = 126;
  SetTradeText(r.ClientId, "C1");
  r.Side = 'B';
  r.Kind = 'L';
  // Nineteen characters from offset 85 fill up to 103, so the zero expected at 104 is the
  // terminator.
  SetTradeText(r.OrderTime, "2026-12-15:10:11:12");
  r.OrderId = 0x1122334455667788;
  r.TradeFlags = 32;
  r.ClientType = 30;
  r.DmaMarker = -1;
  uint8_t b[124];
  std::memcpy(b, &r, sizeof b);
  const uint8_t expected[][2] = {{0, 'A'}, {2, 'Q'}, {3, 0},   {40, 0x04}, {43, 0x01}, {44, 0x39}, {45, 0x30},
                                 {48, 7},  {52, 0xFF}, {55, 0xFF}, {56, 9},  {60, 10},   {63, 126},  {66, 'C'},
                                 {83, 'B'}, {84, 'L'}, {85, '2'}, {104, 0},  {106, 0x88}, {113, 0x11}, {114, 32},
                                 {118, 30}, {120, 0xFF}, {121, 0xFF}, {122, 0xFF}, {123, 0xFF}};
  for (const auto& [offset, value] : expected) EXPECT_EQ(b[offset], value) << "offset " << int(offset);
  const TradeRecord fresh = FreeTradeRecord();
  EXPECT_EQ(fresh.Side, ' ');
  EXPECT_EQ(fresh.Kind, ' ');
  EXPECT_EQ(int16_t(fresh.RectMessageIndex), -1);
  EXPECT_EQ(uint32_t(fresh.TradeFlags), 0u);
}

using TradeBookTest = TradesTest;

// The book grows when the 1000th trade is counted, not when the 1001st arrives, so there is a free
// record to write next. The highest index goes to 1999, and record 0 keeps its address, so
// pointers to records stay good across growth.
TEST_F(TradeBookTest, TheThousandthTradeGrowsTheBookWithoutMovingARecord) {
  for (uint32_t n = 1; n <= 1000; ++n) BookDirect("AEQ", n, 'B');
  const TradeRecord* first = TradeAt(0);
  EXPECT_EQ(Trades().lastTradeIndex.load(), 1999);
  BookDirect("AEQ", 1001, 'B');
  EXPECT_EQ(uint32_t(TradeAt(1000)->TradeNumber), 1001u);
  EXPECT_EQ(TradeAt(0), first);
  EXPECT_EQ(TradeCount(), 1001);
}

// The limit leaves room for the first block alone. The 1000th trade is still counted, but the
// growth that follows fails: the booking slot becomes null and the user gets a box.
TEST_F(TradeBookTest, AFailedGrowthLeavesNoRoomAndWritesNothingPastTheEnd) {
  Trades().memoryLimitRecords = 1000;
  for (uint32_t n = 1; n <= 1000; ++n) BookDirect("AEQ", n, 'B');
  EXPECT_EQ(TradeCount(), 1000);
  EXPECT_EQ(TradeBeingBooked(), nullptr);
  EXPECT_EQ(TradeAt(1000), nullptr);
  EXPECT_NE(std::find(boxes_.begin(), boxes_.end(), std::string(kTradesExpansionFailureText)), boxes_.end());
}

// Each case that is not booked differs from a booked one in a single part. AEQX shows that the
// whole scrip id is compared and not just its beginning.
TEST_F(TradeBookTest, IsTradeBookedAnswersByScripTradeNumberAndSide) {
  BookDirect("AEQ", 5, 'B');
  BookDirect("EFUT", 6, 'S');
  struct Case {
    const char* id;
    uint32_t number;
    char side;
    int booked;
  } cases[] = {{"AEQ", 5, 'B', 1}, {"AEQ", 5, 'S', 0}, {"AEQ", 6, 'B', 0}, {"EFUT", 6, 'S', 1}, {"AEQX", 5, 'B', 0}};
  for (const Case& c : cases) EXPECT_EQ(IsTradeBooked(c.id, c.number, c.side), c.booked) << c.id << c.number << c.side;
}

// Six trades go in and four stay, in the order AEQ 1, AEQ 2, EFUT 3 and the blanked one. The
// quantities 1 to 6 are all different, so a quantity tells which record survived.
TEST_F(TradeBookTest, TheRebuildKeepsTheLastOfEachRunBlanksUnknownScripsAndRebuildsPositions) {
  BookDirect("EFUT", 3, 'B', 'L', 1, 100);
  BookDirect("AEQ", 1, 'B', 'L', 2, 100);
  BookDirect("AEQ", 1, 'B', 'L', 3, 100);
  BookDirect("AEQ", 1, 'B', 'L', 4, 100);  // the same trade three times: the last stays
  BookDirect("ZZGONE", 9, 'S', 'L', 5, 100);
  BookDirect("AEQ", 2, 'S', 'O', 6, 100);   // odd lot: no net position
  int refills = 0;
  Trades().hooks.refillTradeList = [&] { ++refills; };
  RebuildTradeBook();
  ASSERT_EQ(TradeCount(), 4);
  EXPECT_EQ(int32_t(TradeAt(0)->Quantity), 4);
  EXPECT_EQ(int32_t(TradeAt(1)->Quantity), 6);
  EXPECT_EQ(int32_t(TradeAt(2)->Quantity), 1);
  EXPECT_STREQ(TradeAt(3)->ScripId, "");
  EXPECT_EQ(TradeAt(4)->Side, ' ');  // past the count: free again
  EXPECT_EQ(refills, 1);
  // 4 and not 2 + 3 + 4 = 9: the positions are built anew from the records that stay. The value is
  // 4 at a rate of 1.00.
  EXPECT_EQ(NetPositionOf(IndexOf(kEquity))->BuyQty, 4);
  EXPECT_EQ(NetPositionOf(IndexOf(kEquity))->SellQty, 0);
  EXPECT_DOUBLE_EQ(NetPositionOf(IndexOf(kEquity))->BuyValue, 4.0);
  EXPECT_EQ(NetPositionOf(IndexOf(kFuture))->BuyQty, 1);
  EXPECT_EQ(IsTradeBooked("AEQ", 1, 'B'), 1);
  // The blanked trade is still counted in the book but can no longer be found by its old scrip id.
  EXPECT_EQ(IsTradeBooked("ZZGONE", 9, 'S'), 0);
}

// One trade and the row it must leave behind. Rates are in the scrip's own unit, the expected
// values in rupees; dmaRow says whether to look at the last row or the scrip's.
struct NetCase {
  const char* name;
  int32_t code;
  char side;
  int32_t quantity;
  int32_t rate;
  uint32_t flags;
  bool admin;
  int16_t dma;
  bool dmaRow;
  double buyValue, sellValue;
  int32_t buyQty, sellQty;
  int changed;
};

TEST_F(TradeBookTest, OneTradeChangesItsNetPositionRow) {
  const NetCase cases[] = {
      {"equity buy", kEquity, 'B', 10, 12345, 0, false, -1, false, 1234.5, 0, 10, 0, 1},
      {"equity sell", kEquity, 'S', 3, 100, 0, false, -1, false, 0, 3, 0, 3, 1},
      {"spread flag 32: quantity only", kEquity, 'B', 5, 100, 32, false, -1, false, 0, 0, 5, 0, 0},
      {"spread flag 64: quantity only", kEquity, 'S', 5, 100, 64, false, -1, false, 0, 0, 0, 5, 0},
      {"currency: x contract multiplier", kCurrency, 'B', 2, 825000, 0, false, -1, false, 165000, 0, 2, 0, 1},
      {"admin DMA trade: the extra row", kEquity, 'B', 1, 100, 0, true, 1, true, 1, 0, 1, 0, 1},
      {"trader DMA marker: the scrip's row", kEquity, 'B', 1, 100, 0, false, 1, false, 1, 0, 1, 0, 1},
      {"other side: nothing", kEquity, 'X', 1, 100, 0, false, -1, false, 0, 0, 0, 0, 0},
  };
  for (const NetCase& c : cases) {
    // The rows are cleared for each case, so the expected figures are those of one trade. That
    // trade is never counted, so the same free record serves again.
    ResetNetPositionEntries();
    // The fixture's administrator service reads this flag on each call, so the role changes from
    // case to case.
    admin_ = c.admin;
    TradeRecord* t = TradeBeingBooked();
    *t = FreeTradeRecord();
    t->Side = c.side;
    t->Quantity = c.quantity;
    t->Rate = c.rate;
    t->TradeFlags = c.flags;
    t->DmaMarker = c.dma;
    EXPECT_EQ(UpdateNetPositionEntry(IndexOf(c.code)), c.changed) << c.name;
    const NetPositionEntry& row = c.dmaRow ? Trades().netPositions.back() : *NetPositionOf(IndexOf(c.code));
    EXPECT_DOUBLE_EQ(row.BuyValue, c.buyValue) << c.name;
    EXPECT_DOUBLE_EQ(row.SellValue, c.sellValue) << c.name;
    EXPECT_EQ(row.BuyQty, c.buyQty) << c.name;
    EXPECT_EQ(row.SellQty, c.sellQty) << c.name;
  }
}

// The limit engine reads a scrip's quantities under the rows' own lock while
// the trade thread books trades: each reading is a whole state of the row
// (a buy always before its sell) and the last holds every trade.
TEST_F(TradeBookTest, QuantitiesReadWhileTradesAreBookedAreWhole) {
  ResetNetPositionEntries();
  // An even number, so buys and sells end equal at 10000 each.
  constexpr int32_t kTrades = 20000;
  std::atomic<bool> done{false};
  // This thread uses a record of its own and leaves the trade book alone; just the position rows
  // are shared with the reader.
  std::thread trades([&] {
    TradeRecord t = FreeTradeRecord();
    t.Quantity = 1;
    t.Rate = 100;
    for (int32_t i = 0; i < kTrades; ++i) {
      t.Side = i % 2 == 0 ? 'B' : 'S';
      ApplyTradeToNetPositions(t, IndexOf(kEquity));
    }
    done = true;
  });
  int32_t bought = 0, sold = 0;
  int torn = 0;
  // May run few times or not at all if the other thread is quick, so the totals are checked again
  // after the join.
  while (!done) {
    NetPositionQuantities(IndexOf(kEquity), bought, sold);
    // Buys and sells alternate with the buy first, so bought equals sold or is one more. A reading
    // of 4 bought and 5 sold would be a mix of two states.
    if (sold > bought || sold < bought - 1) ++torn;
  }
  trades.join();
  EXPECT_EQ(torn, 0);
  NetPositionQuantities(IndexOf(kEquity), bought, sold);
  EXPECT_EQ(bought, kTrades / 2);
  EXPECT_EQ(sold, kTrades / 2);
  NetPositionQuantities(-1, bought, sold);
  EXPECT_EQ(bought + sold, 0);
}

// Plain scrips show two decimals padded to eight characters, and currencies four decimals padded
// to ten. Spread rates, which can be negative as in -550 to -5.50, are not padded.
TEST_F(TradeBookTest, TickerLinesTakeTheFourFormats) {
  const ScripStore& m = ScripMaster().scripMaster;
  EXPECT_EQ(TickerLineText(m[size_t(IndexOf(kEquity))], 10, 12345), "500010     10 @   123.45");
  EXPECT_EQ(TickerLineText(m[size_t(IndexOf(kSpread))], 10, -550), "500020     10 @ -5.50");
  EXPECT_EQ(TickerLineText(m[size_t(IndexOf(kCurrency))], 2, 825000), "900001      2 @    82.5000");
  // A copy is changed, so the scrip master itself keeps its currency record as it was.
  ScripMasterRecord spreadCurrency = m[size_t(IndexOf(kCurrency))];
  spreadCurrency.SpreadFlag = 1;
  EXPECT_EQ(TickerLineText(spreadCurrency, 2, 825000), "900001      2 @ 82.5000");
}

}  // namespace
}  // namespace tradestest

// The administrator view's booking and the trade backup file's loading.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "workstation/trades/book/tests/trades_fixture.h"
#include "workstation/trades/pipeline/other_bookings.h"
#include "workstation/trades/pipeline/traded_net_value.h"

namespace tradestest {
namespace {

using OtherBookingsTest = TradesTest;

TEST_F(OtherBookingsTest, AnAdministratorTradeIsBookedUnderItsTradersClientId) {
  admin_ = true;
  AdminTradeRecord a{};
  a.traderId = 7;
  a.scripCode = kEquity;
  a.tradeNumber = 3;
  a.rate = 200;
  a.quantity = 5;
  a.kind = 'L';
  a.side = 'B';
  a.dmaMarker = 1;
  a.scripIndex = -1;
  ASSERT_TRUE(AddAdminTradeToBook(a));
  EXPECT_EQ(int32_t(a.scripIndex), IndexOf(kEquity));
  EXPECT_STREQ(TradeAt(0)->ClientId, "Trd Id-7");
  EXPECT_EQ(Trades().netPositions.back().BuyQty, 5);  // the DMA row
  a.scripCode = kUnknown;
  a.scripIndex = -1;
  EXPECT_FALSE(AddAdminTradeToBook(a));
  EXPECT_EQ(TradeCount(), 1);
}

TEST_F(OtherBookingsTest, TheBackupFileSkipsCurrencyAndUnknownTradesAndACutOffRecord) {
  std::vector<std::byte> file(4 + 20);
  const auto add = [&](const char* id, char side, int32_t quantity) {
    TradeRecord r = FreeTradeRecord();
    SetTradeText(r.ScripId, id);
    r.Side = side;
    r.Quantity = quantity;
    r.Rate = 100;
    const auto* bytes = reinterpret_cast<const std::byte*>(&r);
    file.insert(file.end(), bytes, bytes + sizeof r);
  };
  add("AEQ", 'B', 2);
  add("CUSDINR", 'B', 1);  // currency: not taken from the backup file
  add("ZZGONE", 'B', 1);
  add("EFUT", 'S', 3);
  file.insert(file.end(), 60, std::byte{0x41});  // a cut-off last record
  EXPECT_EQ(LoadTradesFromFile(file), 2);
  ASSERT_EQ(TradeCount(), 2);
  EXPECT_STREQ(TradeAt(0)->ScripId, "AEQ");
  EXPECT_STREQ(TradeAt(1)->ScripId, "EFUT");
  EXPECT_DOUBLE_EQ(TradedNetValueOf('E'), 200);
  EXPECT_DOUBLE_EQ(TradedNetValueOf('F'), -300);
  EXPECT_EQ(NetPositionOf(IndexOf(kEquity))->BuyQty, 0);  // positions come with the rebuild
  EXPECT_EQ(LoadTradesFromFile(std::span<const std::byte>(file.data(), 10)), 0);
  // Read again in the same run: nothing is booked twice.
  EXPECT_EQ(LoadTradesFromFile(file), 0);
  EXPECT_EQ(TradeCount(), 2);
  EXPECT_DOUBLE_EQ(TradedNetValueOf('E'), 200);
}

}  // namespace
}  // namespace tradestest

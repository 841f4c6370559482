// The admin trade save file: golden bytes of the header and a record, the
// order, the segment split, DMA trades and unknown scrips.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "workstation/admin/trades/admin_trade_save.h"

namespace {

// The pending quantity is -1, not given by the host, which the saved record must show as 0.
AdminTradeRecord SavedTrade(int32_t scrip, uint32_t trade, char side, const char* time) {
  AdminTradeRecord r{};
  r.exchangeOrderId = 1'000'000'123;
  r.traderId = 101;
  r.scripCode = scrip;
  r.tradeNumber = trade;
  r.rate = 75025;
  r.quantity = 10;
  r.side = side;
  r.kind = 'L';
  r.clientTypeCode = 30;
  r.pendingQuantity = -1;
  r.settlementNumber = 245;
  r.locationId = 77;
  std::strcpy(r.tradeTime, time);
  std::strcpy(r.clientId, "CL1");
  return r;
}

// The session's values differ from one another where they sit side by side in the header, so
// swapped fields show up in the golden bytes.
AdminTradeSaveSource Source() {
  AdminTradeSaveSource s;
  s.session.memberId = 1001;
  s.session.traderId = 200;
  s.session.day = 15, s.session.month = 12, s.session.century = 20, s.session.year = 26;
  s.session.hour = 10, s.session.minute = 20, s.session.second = 30;
  s.settlementSecond = 2026;
  // Knows one equity and one derivative. Another code, such as 999, returns false, and its trade
  // is left out of both files.
  s.scrip = [](int32_t code, AdminTradeScripFacts& f) {
    if (code == 500010) f = {"RELIANCELIMITED", "INE002A01018", "A", 'E'};
    else if (code == 800001) f = {"NIFTY26DECFUT", "", "", 'F'};
    else return false;
    return true;
  };
  return s;
}

// Copies the four bytes out because an offset in a string need not be aligned for an int32_t.
int32_t I32(const std::string& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST(AdminTradeSave, GoldenHeaderAndRecordsInTimeOrder) {
  AdminTradeRecord dma = SavedTrade(500010, 9, 'S', "2026-12-15:09:15:00");
  dma.dmaMarker = 1;
  // Trade 7 is listed sold before bought, and the early DMA trade comes last, so the expected
  // order can only come from sorting.
  const AdminTradeRecord trades[] = {
      SavedTrade(500010, 7, 'S', "2026-12-15:10:11:12"), SavedTrade(500010, 7, 'B', "2026-12-15:10:11:12"),
      SavedTrade(800001, 3, 'B', "2026-12-15:09:00:00"), SavedTrade(999, 1, 'B', "2026-12-15:09:00:00"), dma};
  size_t saved = 0;
  const std::string equity = AdminTradeSaveBytes(trades, true, Source(), &saved);
  ASSERT_EQ(saved, 3u);
  ASSERT_EQ(equity.size(), 24u + 3 * 176);
  // After "VA" come 1001 and 200 in four bytes each, low byte first, then day, month, century,
  // year, hour, minute and second in two bytes each: 2 + 8 + 14 = 24. The length is given because
  // the zero bytes would end a C string early.
  const std::string header("VA\xe9\x03\x00\x00\xc8\x00\x00\x00\x0f\x00\x0c\x00\x14\x00\x1a\x00\x0a\x00\x14\x00\x1e\x00", 24);
  EXPECT_EQ(equity.substr(0, 24), header);
  // The DMA trade first (09:15), then trade 7 bought before sold.
  const std::string first = equity.substr(24, 176);
  // A DMA trade hides its scrip: 999999 stands in place of 500010, and the name is "DMA" padded
  // with blanks to 11 letters.
  EXPECT_EQ(I32(first, 8), 999999);
  EXPECT_EQ(first.substr(12, 12), std::string("DMA        \0", 12));
  const std::string second = equity.substr(24 + 176, 176);
  EXPECT_EQ(I32(second, 0), 1001);
  EXPECT_EQ(I32(second, 4), 101);
  EXPECT_EQ(I32(second, 8), 500010);
  EXPECT_EQ(second.substr(12, 12), std::string("RELIANCELIM\0", 12));
  EXPECT_EQ(I32(second, 24), 7);
  EXPECT_EQ(I32(second, 28), 75025);
  EXPECT_EQ(I32(second, 32), 10);
  EXPECT_EQ(I32(second, 36), 0);  // no pending quantity
  EXPECT_EQ(second.substr(44, 9), std::string("10:11:12\0", 9));
  EXPECT_EQ(second.substr(59, 11), std::string("2026-12-15\0", 11));
  EXPECT_STREQ(second.c_str() + 94, "CL1");
  EXPECT_EQ(second[106], 'B');
  EXPECT_EQ(second[107], 'L');
  EXPECT_STREQ(second.c_str() + 116, "CLIENT");
  EXPECT_STREQ(second.c_str() + 126, "INE002A01018");
  EXPECT_EQ(I32(second, 140), 245);
  EXPECT_EQ(I32(second, 144), 2026);
  EXPECT_STREQ(second.c_str() + 148, "A");
  EXPECT_EQ(I32(second, 168), 77);
  // Byte 106 of the third record is its side, so the sold trade 7 follows the bought one.
  EXPECT_EQ(equity[24 + 2 * 176 + 106], 'S');

  const std::string derivatives = AdminTradeSaveBytes(trades, false, Source(), &saved);
  EXPECT_EQ(saved, 1u);
  EXPECT_EQ(I32(derivatives.substr(24), 8), 800001);
}

}  // namespace

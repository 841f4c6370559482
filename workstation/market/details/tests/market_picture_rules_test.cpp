// The market picture rules of the scrip details windows.
#include <gtest/gtest.h>

#include <vector>

#include "protocol/byte_reader.h"
#include "workstation/market/details/market_picture_rules.h"

namespace {

// A scrip of -1 asks for nothing, one without a picture is sent for, and one whose picture is held
// is shown locally. The guard and the outstanding request are then raised one at a time for an
// unpictured scrip, so each is seen to stop the send by itself.
TEST(MarketPictureRules, RequestsGoOutOnlyForUnpicturedScripsOutsideTheGuard) {
  MarketPictureQueryState state;
  EXPECT_EQ(DecideMarketPictureRequest(state, -1, false), PictureRequestAction::kNothing);
  EXPECT_EQ(DecideMarketPictureRequest(state, 4, false), PictureRequestAction::kSend);
  EXPECT_EQ(DecideMarketPictureRequest(state, 4, true), PictureRequestAction::kShowLocal);
  state.guard = true;  // a second request within 2 s, for any scrip
  EXPECT_EQ(DecideMarketPictureRequest(state, 9, false), PictureRequestAction::kShowLocal);
  state.guard = false;
  state.outstanding = true;
  EXPECT_EQ(DecideMarketPictureRequest(state, 9, false), PictureRequestAction::kShowLocal);

  // Each flag is set alone: 'X' answers to the first and the derivative letters to the second, so
  // swapping the two arguments would fail here.
  EXPECT_TRUE(MarketPictureSegmentOff('X', true, false));
  EXPECT_FALSE(MarketPictureSegmentOff('X', false, true));
  for (char derivative : {'C', 'P', 'F'}) {
    EXPECT_TRUE(MarketPictureSegmentOff(derivative, false, true));
    EXPECT_FALSE(MarketPictureSegmentOff(derivative, true, false));
  }
  EXPECT_FALSE(MarketPictureSegmentOff('E', false, false));
}

TEST(MarketPictureRules, TickDirectionsOfTheThreeWindows) {
  using K = DetailsWindowKind;
  // Each row is one call. The last three tell the previous price from the reference: 104 after 103
  // is 'U' although it lies below the reference 105, 104 after 106 is 'D' although it lies above
  // 100, and an equal price is unchanged. They also pass with 0 trades.
  struct Case {
    K window;
    bool detailReply;
    int32_t ltp, previous, reference, trades;
    char expected;
  } cases[] = {
      {K::kClassic, false, 110, 100, 105, 3, 'U'},
      {K::kClassic, false, 100, 110, 105, 3, 'D'},
      {K::kClassic, false, 110, 100, 105, 0, '-'},    // no trades: unchanged
      {K::kClassic, false, 110, 0, 105, 3, '-'},      // no previous price: unchanged
      {K::kClassic, true, 110, 100, 105, 0, '-'},
      {K::kSmallFont, false, 110, 100, 105, 0, 'U'},  // trades not asked
      {K::kSmallFont, true, 100, 110, 105, 0, 'D'},
      {K::kLargeFont, false, 110, 100, 105, 0, '-'},
      {K::kLargeFont, false, 100, 110, 105, 2, 'D'},
      {K::kLargeFont, true, 104, 103, 105, 0, 'U'},   // against the previous price
      {K::kLargeFont, true, 104, 106, 100, 0, 'D'},
      {K::kLargeFont, true, 104, 104, 100, 0, '-'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PictureTickDirection(c.window, c.detailReply, c.ltp, c.previous, c.reference, c.trades, '-'), c.expected)
        << int(c.window) << " " << c.detailReply << " " << c.ltp << "/" << c.previous;
}

// The count and the entries are separate, so the header can promise more or fewer entries than
// follow it. The values tell where they were stored: field f of entry i holds 1000 * (i + 1) + f,
// so 2009 is field 9 of the second entry.
std::vector<uint8_t> DetailReply(int16_t count, size_t entries) {
  std::vector<uint8_t> reply(kScripDetailEntryOffset + entries * kScripDetailEntryLength, 0);
  protocol::StoreLe32(reply.data(), 1111);
  protocol::StoreLe16(reply.data() + 6, static_cast<uint16_t>(count));
  for (size_t i = 0; i < entries; ++i) {
    uint8_t* e = reply.data() + kScripDetailEntryOffset + i * kScripDetailEntryLength;
    protocol::StoreLe32(e, static_cast<uint32_t>(500100 + i));
    for (int field = 1; field <= 15; ++field) protocol::StoreLe32(e + 4 * field, static_cast<uint32_t>(1000 * (i + 1) + field));
    // Field 12 of the loop above also starts at byte 48, so this byte has to be written after it
    // or the 'L' would be lost.
    e[48] = 'L';
    for (int level = 0; level < 5; ++level)
      for (int k = 0; k < 4; ++k) protocol::StoreLe32(e + 64 + 16 * level + 4 * k, static_cast<uint32_t>(100 * level + k + 1));
  }
  return reply;
}

TEST(MarketPictureRules, ScripDetailEntriesAreBoundedAndReadByOffset) {
  EXPECT_EQ(ScripDetailReplyEntries(DetailReply(2, 6)), 2u);
  EXPECT_EQ(ScripDetailReplyEntries(DetailReply(40, 6)), 6u);   // never past the six slots
  EXPECT_EQ(ScripDetailReplyEntries(DetailReply(6, 3)), 3u);    // nor past the bytes that came
  EXPECT_EQ(ScripDetailReplyEntries(DetailReply(-1, 6)), 0u);
  EXPECT_EQ(ScripDetailReplyEntries(std::vector<uint8_t>(8, 0)), 0u);

  const std::vector<uint8_t> reply = DetailReply(2, 6);
  EXPECT_EQ(ScripDetailEntryCode(reply, 1), 500101);
  TouchlineRecord t{};
  ScripDetailRecord d{};
  // A price set beforehand shows that the old last price moves to the previous one before the
  // entry's own 2009 replaces it.
  t.LastTradedPrice = 777;
  ApplyScripDetailEntry(reply, 1, t, d);
  const int32_t open = t.Open, ltp = t.LastTradedPrice, previous = t.PrevLastTradedPrice;
  const int32_t wap = t.WeightedAvgPrice, trades = d.NumberOfTrades;
  const int64_t bestSellQty = t.BestSellQty;
  const int32_t level4Buy = d.Depth[4].BuyRate;
  EXPECT_EQ(open, 2001);
  EXPECT_EQ(trades, 2005);
  EXPECT_EQ(ltp, 2009);
  EXPECT_EQ(previous, 777);
  EXPECT_EQ(wap, 2015);
  EXPECT_EQ(t.ValueUnit, 'L');
  EXPECT_EQ(bestSellQty, 4);
  EXPECT_EQ(level4Buy, 401);
}

TEST(MarketPictureRules, PriceMoveMarksTakeTheirBandAndTellWhenThePriceLeavesIt) {
  const PriceMoveMark first = NextPriceMoveMark({}, 10000, 10050, 9950);
  EXPECT_EQ(first.state, 1);
  EXPECT_EQ(first.reference, 10000);
  EXPECT_EQ(first.lower, 9950);
  EXPECT_EQ(first.upper, 10050);
  struct Case {
    int32_t ltp;
    int16_t state;
  } cases[] = {{9950, 2}, {10050, 2}, {10020, 2}, {9949, 1}, {10051, 1}};
  for (const Case& c : cases) {
    // Both band arguments are 0, so the 9950 checked below can come only from the earlier mark.
    // The bounds belong to the band: 9950 and 10050 give state 2, and one step beyond either gives
    // 1.
    const PriceMoveMark next = NextPriceMoveMark(first, c.ltp, 0, 0);
    EXPECT_EQ(next.state, c.state) << c.ltp;
    EXPECT_EQ(next.lower, 9950);  // the band stays
  }
}

}  // namespace

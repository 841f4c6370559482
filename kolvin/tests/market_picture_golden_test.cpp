// Market pictures decoded from bytes written by hand from the feed's layouts
// (not by the test exchange's encoder), so that a fault in the field order or
// the delta rules cannot agree with itself.
#include <gtest/gtest.h>

#include <cstring>

#include "ipc/broadcast_records.h"
#include "kolvin/market_picture_decoder.h"
#include "kolvin/tests/kolvin_test_support.h"
#include "testing/support/packed_value.h"

namespace kolvin {
namespace {

using testsupport::Value;

using kolvintest::Hex;
using kolvintest::Queued;
using kolvintest::RecordBytes;
using kolvintest::SmallMarket;

// Runs datagrams written as hex through Queued, DecodeMarketPicture and, for the table checks,
// ApplyMarketPicture. Queued must come first, because the decoder expects the code already
// converted and the feed offset added. Decoding turns wire differences into full values in a
// RingRecord and looks up each entry's index; applying then uses that index as the row of the
// touchline and scrip-detail tables. A 16-bit difference of 7fff says that the full value follows,
// 7ffe ends the buy levels and 8002 the sell levels. As copies the record's bytes into its struct
// to reach the fields.
template <class Record>
Record As(const RingRecord& r) {
  Record rec;
  EXPECT_EQ(Value(r.size), sizeof rec);
  std::memcpy(&rec, r.bytes, sizeof rec);
  return rec;
}

TEST(KolvinMarketPicture, TouchlineRecordByteForByte) {
  SmallMarket market;
  // The buy rate is sent whole, 125000, and the buy quantity is a difference from zero, 012c =
  // 300. The sell rate is 125000 + 50 = 125050 and the sell quantity 300 - 50 = 250. For the last
  // price, 7fff is followed by the full value 00030d40 = 200000.
  auto datagram = Queued(Hex(R"(
      00 00 07 6d  00 01  00 01
      00 07 a1 90  00 00 30 39  41  00 01 e8 48  01 2c  00 32  ff ce  7f ff 00 03 0d 40)"));
  RingRecord out;
  ASSERT_EQ(DecodeMarketPicture(datagram, market.Maps(), out), DecodeResult::kRecord);
  // The little-endian record, written out by hand: code, +4, count, then the
  // entry {code, buy rate, buy qty, sell rate, sell qty, LTP, volume, index, flag, 0}.
  auto expected = Hex(R"(
      6d 07 00 00  01 00  01 00
      90 a1 07 00  48 e8 01 00  2c 01 00 00  7a e8 01 00  fa 00 00 00  40 0d 03 00  39 30 00 00
      00 00 00 00  41 00)");
  // 8 header bytes and 29 entries of 34 bytes make 994. The record keeps its full size for one
  // entry, and the unused rest must be zero.
  expected.resize(994, 0);
  EXPECT_EQ(RecordBytes(out), expected);
  EXPECT_EQ(Value(out.code), 1901);
}

TEST(KolvinMarketPicture, MarketPictureWithShortDepthListsZeroesTheLevelsNotReached) {
  SmallMarket market;
  // The nine fields after the last price start from the last price or quantity: fc18 is -1000,
  // giving an open of 124000, and 0320 is 800, giving a total sell quantity of 100 + 800 = 900.
  // Only the total buy quantity is escaped, to 40100. Each depth level starts from the level
  // before: buy rates 125000 - 50 = 124950, then 124950 - 50 = 124900, and quantities 100 + 50 =
  // 150, then 150 - 75 = 75.
  auto datagram = Queued(Hex(R"(
      00 00 07 72  00 00  00 00  00 01  00 00
      00 07 a1 2a  00 00 00 11  00 00 13 88  00 00 02 71  4c 41 78 42  00 00 00 64  00 01 e8 48
      fc 18  fa 24  03 e8  f8 30  7f ff 00 00 9c a4  03 20  9e 58  61 a8  ff 9c
      ff ce 00 32  ff ce ff b5  7f fe
      00 32 ff d8  80 02)"));
  RingRecord out;
  ASSERT_EQ(DecodeMarketPicture(datagram, market.Maps(), out), DecodeResult::kRecord);
  auto rec = As<ipc::MarketPictureRecord>(out);
  ASSERT_EQ(Value(rec.count), 1);
  const ipc::MarketPictureEntry& e = rec.entries[0];
  EXPECT_EQ(Value(e.scripCode), 500010);
  EXPECT_EQ(Value(e.numberOfTrades), 17);
  EXPECT_EQ(Value(e.volume), 5000);
  EXPECT_EQ(Value(e.tradedValue), 625);
  EXPECT_EQ(Value(e.valueUnit), 'L');
  EXPECT_EQ(Value(e.feedFlagA), 'A');
  EXPECT_EQ(Value(e.char18), 'x');
  EXPECT_EQ(Value(e.feedFlagB), 'B');
  EXPECT_EQ(Value(e.lastTradedQuantity), 100);
  EXPECT_EQ(Value(e.lastTradedPrice), 125000);
  EXPECT_EQ(Value(e.open), 124000);
  EXPECT_EQ(Value(e.close), 123500);
  EXPECT_EQ(Value(e.high), 126000);
  EXPECT_EQ(Value(e.low), 123000);
  EXPECT_EQ(Value(e.totalBuyQuantity), 40100);
  EXPECT_EQ(Value(e.totalSellQuantity), 900);
  EXPECT_EQ(Value(e.lowerCircuit), 100000);
  EXPECT_EQ(Value(e.upperCircuit), 150000);
  EXPECT_EQ(Value(e.weightedAveragePrice), 124900);
  EXPECT_EQ(Value(e.index), 2);
  const int32_t depth[5][4] = {{124950, 150, 125050, 60}, {124900, 75, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  for (int l = 0; l < 5; ++l) {
    EXPECT_EQ(Value(e.depth[l].buyRate), depth[l][0]) << l;
    EXPECT_EQ(Value(e.depth[l].buyQuantity), depth[l][1]) << l;
    EXPECT_EQ(Value(e.depth[l].sellRate), depth[l][2]) << l;
    EXPECT_EQ(Value(e.depth[l].sellQuantity), depth[l][3]) << l;
  }

  // In place: the previous values saved, depth levels past the lists zeroed.
  TouchlineRecord& t = market.touchline[2];
  ScripDetailRecord& d = market.scripDetail[2];
  // Row 2 is the index of scrip 500010. The old last price lies below the new 125000, so the trend
  // must turn from D to U.
  t.LastTradedPrice = 124000;
  t.BestBuyRate = 123000;
  t.BestBuyQty = 7;
  t.Trend = 'D';
  // Every field is nonzero, so that a cleared field and one left alone can be told apart below.
  for (DepthLevel& level : d.Depth) level = DepthLevel{1, 2, 3, 4, 5, 6, 7, 8};
  ApplyMarketPicture(out, market.Tables());
  EXPECT_EQ(Value(t.PrevLastTradedPrice), 124000);
  EXPECT_EQ(Value(t.PrevLtpSnapshot), 124000);
  EXPECT_EQ(Value(t.PrevBestBuyRate), 123000);
  EXPECT_EQ(Value(t.PrevBestBuyQty), 7);
  EXPECT_EQ(Value(t.LastTradedPrice), 125000);
  EXPECT_EQ(Value(t.Trend), 'U');
  EXPECT_EQ(Value(t.BestBuyRate), 124950);
  EXPECT_EQ(Value(t.BestBuyQty), 150);
  EXPECT_EQ(Value(t.BestSellRate), 125050);
  EXPECT_EQ(Value(t.BestSellQty), 60);
  EXPECT_EQ(Value(t.TotalBuyQty), 40100);
  EXPECT_EQ(Value(t.ValueUnit), 'L');
  EXPECT_EQ(Value(t.LastTradedQty), 100);
  EXPECT_EQ(Value(d.NumberOfTrades), 17);
  EXPECT_EQ(Value(d.Depth[1].BuyRate), 124900);
  EXPECT_EQ(Value(d.Depth[1].SellQty), 0);
  // Levels not in the picture are cleared too, or the depth of an earlier, longer picture would
  // remain.
  for (int l = 2; l < 5; ++l) {
    EXPECT_EQ(Value(d.Depth[l].BuyRate), 0);
    EXPECT_EQ(Value(d.Depth[l].BuyQty), 0);
    EXPECT_EQ(Value(d.Depth[l].SellRate), 0);
    EXPECT_EQ(Value(d.Depth[l].SellQty), 0);
  }
  // A 1906 does not write the extended picture's auxiliary fields.
  EXPECT_EQ(Value(d.Depth[3].BuyAuxPrice), 5);
}

TEST(KolvinMarketPicture, ExtendedPictureWithAnEscapedSixtyFourBitQuantity) {
  SmallMarket market;
  // The first buy quantity, 7fffffff, announces eight bytes holding 3000000000; the other
  // quantities here are 32-bit differences. Rates and auxiliary prices start from the last price
  // 5000, quantities and counts from the last quantity 10: the buy count is 10 + 2 = 12. The
  // second sell level builds on the first, its quantity being 20 + 5 = 25.
  auto datagram = Queued(Hex(R"(
      00 00 07 7c  00 00 00 05  00 00  00 01  00 00 00 00 00 00 00 00 00 00 00 00
      00 07 a2 65  00 00 00 01  00 00 00 0a  00 00 00 00  43 41 00 42  00 00 00 0a  00 00 13 88
      00 07  00 00  61 62 63 64
      00 00  00 00  00 00  00 00  00 00  00 00  00 00  00 00  00 00
      ff f6  7f ff ff ff 00 00 00 00 b2 d0 5e 00  ff fb  00 02  7f fe
      00 0a  00 00 00 0a  00 05  ff f9
      00 0a  00 00 00 05  00 05  00 01  80 02)"));
  RingRecord out;
  ASSERT_EQ(DecodeMarketPicture(datagram, market.Maps(), out), DecodeResult::kRecord);
  auto rec = As<ipc::ExtendedPictureRecord>(out);
  EXPECT_EQ(Value(rec.word4), 5);
  const ipc::ExtendedPictureEntry& e = rec.entries[0];
  EXPECT_EQ(Value(e.index), 5);
  EXPECT_EQ(Value(e.depthTag), 7);
  EXPECT_EQ(std::string(e.chars32, 4), "abcd");
  EXPECT_EQ(Value(e.open), 5000);
  EXPECT_EQ(Value(e.totalSellQuantity), 10);
  const ipc::ExtendedDepthLevel& b0 = e.depth[0];
  EXPECT_EQ(Value(b0.buyAuxiliaryPrice), 4990);
  EXPECT_EQ(Value(b0.buyQuantity), 3000000000LL);
  EXPECT_EQ(Value(b0.buyRate), 4995);
  EXPECT_EQ(Value(b0.buyAuxiliaryCount), 12);
  EXPECT_EQ(Value(b0.sellAuxiliaryPrice), 5010);
  EXPECT_EQ(Value(b0.sellQuantity), 20);
  EXPECT_EQ(Value(b0.sellRate), 5005);
  EXPECT_EQ(Value(b0.sellAuxiliaryCount), 3);
  const ipc::ExtendedDepthLevel& l1 = e.depth[1];
  EXPECT_EQ(Value(l1.buyQuantity), 0);
  EXPECT_EQ(Value(l1.buyRate), 0);
  EXPECT_EQ(Value(l1.sellAuxiliaryPrice), 5020);
  EXPECT_EQ(Value(l1.sellQuantity), 25);
  EXPECT_EQ(Value(l1.sellRate), 5010);
  EXPECT_EQ(Value(l1.sellAuxiliaryCount), 4);

  ApplyMarketPicture(out, market.Tables());
  const ScripDetailRecord& d = market.scripDetail[5];
  EXPECT_EQ(Value(d.DepthTag), 7);
  EXPECT_EQ(Value(d.Depth[0].BuyQty), 3000000000LL);
  EXPECT_EQ(Value(d.Depth[0].BuyAuxCount), 12);
  EXPECT_EQ(Value(d.Depth[1].SellAuxCount), 4);
  EXPECT_EQ(Value(market.touchline[5].BestBuyQty), 3000000000LL);
  // The first picture of a scrip: no previous price, so no trend.
  EXPECT_EQ(Value(market.touchline[5].Trend), 0);
}

TEST(KolvinMarketPicture, QelPictureFindsItsScripThroughTheInstrumentMap) {
  SmallMarket market;
  // 2021 on the QEL feed (offset 50,000): entries name instruments by id.
  auto datagram = Queued(Hex(R"(
      00 00 07 e5  00 00 00 01  00 00 00 02  ab cd  00 00 00 00 00 00 00 00 00 00 00 00  00 01
      00 03 e8 71 b5 40 c0 01  00 00 00 02  00 00 00 03  00 00 00 04  4c 41 00 42  00 01  00 04
      ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff
      00 00 27 10  00 00 00 05  00 00 27 74
      00 00  00 00  00 00  00 00  00 00  00 0a  00 01  00 00  00 00  00 00  00 00  00 00
      7f fe  80 02)"),
                         50'000);
  RingRecord out;
  ASSERT_EQ(DecodeMarketPicture(datagram, market.Maps(), out), DecodeResult::kRecord);
  EXPECT_EQ(Value(out.code), 52021);
  auto rec = As<ipc::PcasPictureRecord>(out);
  EXPECT_EQ(Value(rec.notSet12[0]), 0);  // not carried
  const ipc::PcasPictureEntry& e = rec.entries[0];
  // Neither the code nor the index is in the datagram: id 1100000000000001 leads to the qel map's
  // first row, which gives both.
  EXPECT_EQ(Value(e.scripCode), 800001);
  EXPECT_EQ(Value(e.index), 6);
  EXPECT_EQ(Value(e.pictureKind), 1);
  EXPECT_EQ(Value(e.pictureSession), 4);
  // The twenty ff bytes at this place on the wire are skipped, and the record holds zero there.
  EXPECT_EQ(Value(e.notSet24[0]), 0);
  EXPECT_EQ(Value(e.sessionClose), 10000);
  EXPECT_EQ(Value(e.lastTradedPrice), 10100);
  // Differences again: 10100 + 10 = 10110 for the price and 5 + 1 = 6 for the quantity.
  EXPECT_EQ(Value(e.indicativePrice), 10110);
  EXPECT_EQ(Value(e.indicativeQuantity), 6);
  EXPECT_EQ(Value(e.depth[0].buyRate), 0);

  TouchlineRecord& t = market.touchline[6];
  // Set to differ from both closes in the picture: the entry's own close, a zero difference from
  // 10100, and the session's 10000.
  t.ReferenceClose = 9000;
  ApplyMarketPicture(out, market.Tables());
  // Session 4, kind 1: the session's close stands; the reference is kept.
  EXPECT_EQ(Value(t.Close), 10000);
  EXPECT_EQ(Value(t.SessionClose), 10000);
  EXPECT_EQ(Value(t.ReferenceClose), 9000);
  EXPECT_EQ(Value(t.IndicativePrice), 10110);
  EXPECT_EQ(Value(t.PictureSession), 4);

  // An instrument the map does not know: index -1 and no table changes.
  auto unknown = datagram;
  // Byte 28 starts the first entry, and its eighth byte ends the id, which goes up from
  // 1100000000000001 by one to a value in no row.
  unknown[28 + 7] = 0x02;
  // A market with all rows zero, since the first picture has already been applied to the other
  // one.
  SmallMarket fresh;
  ASSERT_EQ(DecodeMarketPicture(unknown, fresh.Maps(), out), DecodeResult::kRecord);
  rec = As<ipc::PcasPictureRecord>(out);
  EXPECT_EQ(Value(rec.entries[0].scripCode), -1);
  EXPECT_EQ(Value(rec.entries[0].index), -1);
  ApplyMarketPicture(out, fresh.Tables());
  for (const TouchlineRecord& row : fresh.touchline) EXPECT_EQ(Value(row.LastTradedPrice), 0);
}

TEST(KolvinMarketPicture, AuctionPictureCarriesItsTextAsReceivedAndTouchesNoTable) {
  SmallMarket market;
  // After the rate, 10000, come differences from it, +5, -5 and 0, and one from the quantity, 1000
  // + 100 = 1100. The single depth level gives 10010 and 900. An auction has one list of levels,
  // so 8002 ends it with no 7ffe before.
  auto datagram = Queued(Hex(R"(
      00 00 10 2d  00 01  00 02  00 01  00 03  41 55 43 54 49 4f 4e 31 32 33 34  5a
      00 07 a1 2a  00 00 00 09  00 00 03 e8  00 00 27 10  00 05  ff fb  00 00  00 64
      00 0a ff 9c  80 02)"));
  RingRecord out;
  ASSERT_EQ(DecodeMarketPicture(datagram, market.Maps(), out), DecodeResult::kRecord);
  auto rec = As<ipc::AuctionPictureRecord>(out);
  EXPECT_EQ(std::string(rec.text, sizeof rec.text), "AUCTION1234");
  EXPECT_EQ(Value(rec.char23), 'Z');
  const ipc::AuctionPictureEntry& e = rec.entries[0];
  EXPECT_EQ(Value(e.scripCode), 500010);
  EXPECT_EQ(Value(e.quantity8), 1000);
  EXPECT_EQ(Value(e.rate), 10000);
  EXPECT_EQ(Value(e.price16), 10005);
  EXPECT_EQ(Value(e.price20), 9995);
  EXPECT_EQ(Value(e.price24), 10000);
  EXPECT_EQ(Value(e.quantity28), 1100);
  EXPECT_EQ(Value(e.depth[0].rate), 10010);
  EXPECT_EQ(Value(e.depth[0].quantity), 900);
  EXPECT_EQ(Value(e.depth[1].rate), 0);
  ApplyMarketPicture(out, market.Tables());
  // Row 2 belongs to this entry's scrip, so it is the row a wrong update would hit.
  EXPECT_EQ(Value(market.touchline[2].LastTradedPrice), 0);
  EXPECT_FALSE(MarketPictureUpdatesTables(4141));
}

TEST(KolvinMarketPicture, PcasAuctionPictureConvertsAllTenEntriesInPlace) {
  // 40 header bytes and ten entries of 84 bytes, sent at full size whatever the count says.
  std::vector<uint8_t> datagram(880, 0);
  protocol::StoreBe32(&datagram[0], 2017);
  protocol::StoreBe32(&datagram[4], 11);
  protocol::StoreBe16(&datagram[26], 2);  // the count, which the conversion ignores
  std::memset(&datagram[28], 'q', 12);
  protocol::StoreBe32(&datagram[40], 500010);
  protocol::StoreBe32(&datagram[40 + 32], 8);
  protocol::StoreBe16(&datagram[40 + 36], static_cast<uint16_t>(-3));
  std::memcpy(&datagram[40 + 40], "xyzw", 4);
  protocol::StoreBe32(&datagram[40 + 44], 10050);
  protocol::StoreBe32(&datagram[40 + 80], 42);
  // The tenth entry lies beyond the count of 2 and must be converted all the same.
  protocol::StoreBe32(&datagram[40 + 9 * 84], 123);
  datagram = Queued(datagram);
  SmallMarket market;
  RingRecord out;
  ASSERT_EQ(DecodeMarketPicture(datagram, market.Maps(), out), DecodeResult::kRecord);
  ASSERT_EQ(Value(out.size), 880u);
  auto le32 = [&](size_t at) { return static_cast<int32_t>(protocol::LoadLe32(out.bytes + at)); };
  EXPECT_EQ(le32(0), 2017);
  EXPECT_EQ(le32(4), 11);
  EXPECT_EQ(protocol::LoadLe16(out.bytes + 26), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.bytes + 28), 12), std::string(12, 'q'));
  EXPECT_EQ(le32(40), 500010);
  EXPECT_EQ(le32(40 + 32), 8);
  EXPECT_EQ(static_cast<int16_t>(protocol::LoadLe16(out.bytes + 40 + 36)), -3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.bytes + 80), 4), "xyzw");
  EXPECT_EQ(le32(40 + 44), 10050);
  EXPECT_EQ(le32(40 + 80), 42);
  EXPECT_EQ(le32(40 + 9 * 84), 123);

  // Shorter than its ten entries: malformed, never read past.
  datagram.resize(879);
  // Only the last byte is gone and the code is still valid, so the answer is kMalformed, not
  // kNotMine.
  EXPECT_EQ(DecodeMarketPicture(datagram, market.Maps(), out), DecodeResult::kMalformed);
}

}  // namespace
}  // namespace kolvin

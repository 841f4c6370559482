// Session, price and open-interest datagrams from bytes written by hand.
#include <gtest/gtest.h>

#include <cstring>

#include "ipc/broadcast_records.h"
#include "kolvin/price_decoder.h"
#include "kolvin/session_decoder.h"
#include "kolvin/tests/kolvin_test_support.h"

namespace kolvin {
namespace {

using kolvintest::Hex;
using kolvintest::Queued;
using kolvintest::RecordBytes;
using kolvintest::SmallMarket;

// Resizing also cuts, so `size` must not be smaller than the bytes given.
std::vector<uint8_t> Padded(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size, 0);
  return bytes;
}

// Fields are swapped by their own width: 00 00 07 71 (1905) becomes 71 07 00 00, while the
// two-byte 00 03 becomes 03 00. Bytes that are not converted keep their received order, such as aa
// bb cc dd in 1911. The feed offset is part of the record's code: 2002 plus 50,000 is 52002,
// stored as 22 cb 00 00. Whole vectors are compared, so a wrong record length fails too.
TEST(KolvinSessionDecoder, ConvertsTheListedFieldsAndKeepsTheRestAsReceived) {
  struct Case {
    const char* name;
    const char* datagram;
    int32_t offset;
    const char* record;  // little-endian, zero-padded to the record's size
    size_t size;
  };
  const Case cases[] = {
      {"1905 session change", "00 00 07 71 00 03 00 09", 0, "71 07 00 00 03 00 09 00", 8},
      {"1908 time", "00 00 07 74 00 00 00 09 00 0f 00 1e 01 f4", 0, "74 07 00 00 00 00 09 00 0f 00 1e 00 f4 01", 14},
      {"1911 index keeps +12 as received", "00 00 07 77 00 01 00 02 00 00 4e 20 aa bb cc dd", 0,
       "77 07 00 00 01 00 02 00 20 4e 00 00 aa bb cc dd", 16},
      {"2003 converts only its session code", "00 00 07 d3 11 22 33 44 | 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 | 00 03 | 00 00 00 00 00 | 59 | 00 00", 0,
       "d3 07 00 00 11 22 33 44 | 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 | 03 00 | 00 00 00 00 00 | 59 | 00 00", 40},
      {"2002 on the QEL feed becomes 52002",
       "00 00 07 d2 00 00 00 01 00 00 00 02 | 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 03 | 00 00 00 0a 4e 00 00 00", 50'000,
       "22 cb 00 00 01 00 00 00 02 00 00 00 | 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 03 00 | 0a 00 00 00 4e 00 00 00", 40},
  };
  for (const Case& c : cases) {
    RingRecord out;
    ASSERT_EQ(DecodeSessionDatagram(Queued(Hex(c.datagram), c.offset), out), DecodeResult::kRecord) << c.name;
    EXPECT_EQ(RecordBytes(out), Padded(Hex(c.record), c.size)) << c.name;
  }
}

TEST(KolvinSessionDecoder, IndexDetailConvertsEntriesUpToItsCappedCount) {
  // 1947 with a count of 31 (above the 30 it holds) and all 30 entries sent.
  std::vector<uint8_t> datagram(976, 0);
  // The header takes 16 bytes: the code at +0, the count at +6, the market session at +8 and six
  // bytes at +10 that are passed on unconverted. Thirty entries of 32 bytes follow, 976 bytes in
  // total. A 31st entry would start exactly at the end, so the datagram is accepted only because
  // the count is capped at 30.
  protocol::StoreBe32(&datagram[0], 1947);
  protocol::StoreBe16(&datagram[6], 31);
  protocol::StoreBe16(&datagram[8], 3);
  std::memcpy(&datagram[10], "KEEPME", 6);
  // Words 0 and 5 mark the first and last converted numbers looked at in an entry. For i = 29 they
  // hold 1029 and 7 * 29 = 203, and the text at +24 must come through unswapped.
  for (int i = 0; i < 30; ++i) {
    protocol::StoreBe32(&datagram[16 + i * 32], 1000 + i);
    protocol::StoreBe32(&datagram[16 + i * 32 + 20], 7 * i);
    std::memcpy(&datagram[16 + i * 32 + 24], "asis", 4);
  }
  RingRecord out;
  ASSERT_EQ(DecodeSessionDatagram(Queued(datagram), out), DecodeResult::kRecord);
  ipc::IndexDetailRecord rec;
  std::memcpy(&rec, out.bytes, sizeof rec);
  EXPECT_EQ(int16_t(rec.count), 31);  // carried as received; readers cap it
  EXPECT_EQ(int16_t(rec.marketSession), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec.asReceived10), 6), "KEEPME");
  EXPECT_EQ(rec.entries[29].words[0], 1029);
  EXPECT_EQ(rec.entries[29].words[5], 203);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec.entries[29].asReceived24), 4), "asis");

  // A count whose entries run past the datagram: dropped, not read past.
  datagram.resize(16 + 29 * 32 + 10);
  // Entry 29 starts at 16 + 29 * 32 = 944 and the datagram now ends at 954, so its word at +20 is
  // cut off.
  EXPECT_EQ(DecodeSessionDatagram(Queued(datagram), out), DecodeResult::kMalformed);
}

TEST(KolvinSessionDecoder, NoDecoderForCode1912AndShortDatagramsAreMalformed) {
  RingRecord out;
  // 07 78 is 1912, which is recognised but yields no record. That differs from kNotMine, the
  // answer below for 07 6d (1901), a code that belongs to another decoder.
  EXPECT_EQ(DecodeSessionDatagram(Queued(Hex("00 00 07 78 00 00")), out), DecodeResult::kNoRecord);
  // Seven bytes are one short of the eight a 1905 needs.
  EXPECT_EQ(DecodeSessionDatagram(Queued(Hex("00 00 07 71 00 03 00")), out), DecodeResult::kMalformed);
  // The news headline always converts its fifteen entries: the last one's
  // numbers end 40 bytes before the record does.
  std::vector<uint8_t> news(728, 0);
  protocol::StoreBe32(&news[0], 1902);
  EXPECT_EQ(DecodeSessionDatagram(Queued(news), out), DecodeResult::kRecord);
  // Entries of 48 bytes start at +8, so the fifteenth starts at 680. With 688 bytes its eight
  // bytes of numbers are complete, and with 687 the last of them is cut.
  news.resize(8 + 14 * 48 + 8);
  EXPECT_EQ(DecodeSessionDatagram(Queued(news), out), DecodeResult::kRecord);
  news.resize(8 + 14 * 48 + 7);
  EXPECT_EQ(DecodeSessionDatagram(Queued(news), out), DecodeResult::kMalformed);
  EXPECT_EQ(DecodeSessionDatagram(Queued(Hex("00 00 07 6d 00 00 00 00")), out), DecodeResult::kNotMine);
}

// Code 1903 with two entries of a scrip code and a price. 500112 (00 07 a1 90) is known and is
// replaced by its index 0, while 123456 is unknown and becomes -1, though its price 77 stays in
// the record. The known scrip's price, 1100, also goes into Open and leaves Close alone.
TEST(KolvinPriceDecoder, PriceListCarriesIndicesAndSetsOpenPrices) {
  SmallMarket market;
  auto datagram = Queued(Hex(R"(
      00 00 07 6f  00 00  00 02
      00 07 a1 90  00 00 04 4c
      00 01 e2 40  00 00 00 4d)"));
  RingRecord out;
  ASSERT_EQ(DecodePriceDatagram(datagram, market.Context(), out), DecodeResult::kRecord);
  auto expected = Padded(Hex(R"(
      6f 07 00 00  00 00  02 00
      00 00 00 00  4c 04 00 00
      ff ff ff ff  4d 00 00 00)"),
                         1008);
  EXPECT_EQ(RecordBytes(out), expected);
  EXPECT_EQ(int32_t(market.touchline[0].Open), 1100);
  EXPECT_EQ(int32_t(market.touchline[0].Close), 0);
}

// Unlike the price list, this record keeps 500325 as a scrip code and does not turn it into an
// index. The unknown code 99 still becomes -1. The touchline row is found through the scrip's
// index, 5.
TEST(KolvinPriceDecoder, OpenInterestKeepsTheScripCodeOfAKnownScrip) {
  SmallMarket market;
  auto datagram = Queued(Hex(R"(
      00 00 07 9d  00 00  00 02
      00 07 a2 65  00 00 03 e8  00 00 00 05 d2 1d ba 00  ff ff ff fb  61 62 63 64
      00 00 00 63  00 00 00 01  00 00 00 00 00 00 00 01  00 00 00 01  00 00 00 00)"));
  RingRecord out;
  ASSERT_EQ(DecodePriceDatagram(datagram, market.Context(), out), DecodeResult::kRecord);
  ipc::OpenInterestRecord rec;
  std::memcpy(&rec, out.bytes, sizeof rec);
  EXPECT_EQ(int32_t(rec.entries[0].scripCode), 500325);
  EXPECT_EQ(int32_t(rec.entries[0].openInterest), 1000);
  EXPECT_EQ(int64_t(rec.entries[0].openInterestValue), 25000000000LL);
  EXPECT_EQ(int32_t(rec.entries[0].change), -5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec.entries[0].asReceived20), 4), "abcd");
  EXPECT_EQ(int32_t(rec.entries[1].scripCode), -1);
  const TouchlineRecord& t = market.touchline[5];
  EXPECT_EQ(int32_t(t.OpenInterest), 1000);
  // The record carries the raw 25,000,000,000, while the table holds it divided by 10,000,000.
  EXPECT_DOUBLE_EQ(t.OpenInterestValue, 2500.0);
  EXPECT_EQ(int32_t(t.OpenInterestChange), -5);
}

TEST(KolvinPriceDecoder, QelClosingPricesAndMarginsByFeed) {
  SmallMarket market;
  // 2014 on the derivative feed: 62014, closing prices.
  std::vector<uint8_t> closes(988, 0);
  protocol::StoreBe32(&closes[0], 2014);
  protocol::StoreBe32(&closes[8], 77);
  // The count is at +26 and the entries start at +28, each with its scrip code and then its price.
  // The four bytes at +36 are not converted.
  protocol::StoreBe16(&closes[26], 1);
  protocol::StoreBe32(&closes[28], 900002);
  protocol::StoreBe32(&closes[32], 4321);
  std::memcpy(&closes[36], "zzzz", 4);
  RingRecord out;
  ASSERT_EQ(DecodePriceDatagram(Queued(closes, 60'000), market.Context(), out), DecodeResult::kRecord);
  EXPECT_EQ(out.code, 62014);
  EXPECT_EQ(protocol::LoadLe32(out.bytes + 8), 77u);
  // The derivative feed's offset makes the code 62014, and 900002 is replaced by its index 1. The
  // same index selects the touchline row whose Close receives 4321.
  EXPECT_EQ(protocol::LoadLe32(out.bytes + 28), 1u);  // the index of 900002
  EXPECT_EQ(protocol::LoadLe32(out.bytes + 32), 4321u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.bytes + 36), 4), "zzzz");
  EXPECT_EQ(int32_t(market.touchline[1].Close), 4321);
  EXPECT_TRUE(PriceRecordUpdatesTables(62014));

  // 2016: converted, its scrip codes unchanged, nothing applied; +22 as received.
  std::vector<uint8_t> margins(988, 0);
  protocol::StoreBe32(&margins[0], 2016);
  protocol::StoreBe16(&margins[12], 9);
  // Two different bytes are used so that a swap would show: converted, they would arrive as 34 12.
  margins[22] = 0x12;
  margins[23] = 0x34;
  protocol::StoreBe16(&margins[26], 1);
  protocol::StoreBe32(&margins[28], 500112);
  protocol::StoreBe32(&margins[32], 1250);
  margins[28 + 21] = 'E';
  ASSERT_EQ(DecodePriceDatagram(Queued(margins), market.Context(), out), DecodeResult::kRecord);
  ipc::VarPercentagesRecord rec;
  std::memcpy(&rec, out.bytes, sizeof rec);
  EXPECT_EQ(int16_t(rec.word12), 9);
  EXPECT_EQ(out.bytes[22], 0x12);
  EXPECT_EQ(out.bytes[23], 0x34);
  // 500112 has index 0 in this market, as the price list test shows, so finding the code itself
  // here proves that it was not looked up.
  EXPECT_EQ(int32_t(rec.entries[0].scripCode), 500112);
  EXPECT_EQ(int32_t(rec.entries[0].firstMargin), 1250);
  EXPECT_EQ(rec.entries[0].segmentKind, 'E');
  // This answer has to agree with what the decoder does: 62014 wrote to the touchline above, 2016
  // did not.
  EXPECT_FALSE(PriceRecordUpdatesTables(2016));
}

// Two entries need 8 + 2 * 8 = 24 bytes and 19 are sent. The first entry is complete and names the
// known scrip 500112, so the length has to be checked before anything is applied. Otherwise a
// refused datagram would leave a changed table behind.
TEST(KolvinPriceDecoder, AMalformedListChangesNoTable) {
  SmallMarket market;
  // Count 2 but only one entry and a half: nothing applied, not even the first.
  auto datagram = Queued(Hex("00 00 07 70 00 00 00 02 00 07 a1 90 00 00 04 4c 00 07 a2"));
  RingRecord out;
  EXPECT_EQ(DecodePriceDatagram(datagram, market.Context(), out), DecodeResult::kMalformed);
  EXPECT_EQ(int32_t(market.touchline[0].Close), 0);
}

}  // namespace
}  // namespace kolvin

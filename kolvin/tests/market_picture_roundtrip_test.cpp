// The test exchange's encoder against the receiver's decoder, over many
// random pictures: values far from their bases, differences that equal the
// escape or a terminator, depth sides of every length, counts above the
// capacity. Every record must come back byte for byte, and every truncation
// of its datagram must be refused.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "ipc/broadcast_records.h"
#include "kolvin/broadcast_fields.h"
#include "kolvin/market_picture_decoder.h"
#include "kolvin/tests/kolvin_test_support.h"
#include "testing/exchange/broadcast_encoder.h"

namespace kolvin {
namespace {

using kolvintest::BytesOf;
using kolvintest::Queued;
using kolvintest::RecordBytes;
using kolvintest::SmallMarket;
using testexchange::DepthSides;

// Each test fills a record with the values the decoder must return, encodes it and hands both to
// ExpectRoundTrip, which prepares the datagram, decodes it, compares whole records and then tries
// every shorter prefix. Random chooses most values relative to the base that the feed's difference
// is taken from, so that the awkward differences really occur; a wrong base in a test would lose
// that coverage. Seeds are fixed, so a failure repeats, and draws follow one another from one
// engine, so an added draw changes those that come after it.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  uint32_t Below(uint32_t n) { return engine_() % n; }
  int32_t Any() { return static_cast<int32_t>(engine_()); }
  // A value in relation to `base` as the feed's differences see it.
  int32_t Near(int32_t base) {
    // Half the draws stay within 1000 of the base. 32766 is 7ffe and -32766 is 8002, the two list
    // ends, and 32767 is 7fff, the escape, so differences of these sizes must be sent as full
    // values. -32768 is the lowest 16-bit difference. WrappingAdd lets a base near the 32-bit
    // limits wrap round instead of overflowing.
    switch (Below(10)) {
      case 0: return WrappingAdd(base, 32766);
      case 1: return WrappingAdd(base, -32766);
      case 2: return WrappingAdd(base, 32767);
      case 3: return WrappingAdd(base, -32768);
      case 4: return Any();
      default: return WrappingAdd(base, static_cast<int32_t>(Below(2001)) - 1000);
    }
  }
  int64_t Wide(int64_t base) {
    // The shift gives values up to about 2^52, far beyond a 32-bit difference. 2147483647 is
    // 7fffffff, the escape of the 64-bit quantities, and so cannot stand as a difference itself.
    switch (Below(5)) {
      case 0: return static_cast<int64_t>(engine_()) << 20;
      case 1: return base + 2147483647LL;
      default: return base + static_cast<int32_t>(Below(2001)) - 1000;
    }
  }
  char Byte() { return static_cast<char>(Below(256)); }
  int16_t Word() { return static_cast<int16_t>(engine_()); }
  int16_t Count(std::size_t capacity) {
    // One draw in twenty announces three entries too many, 9 for a capacity of 6, and one in
    // twenty gives -1; the rest run from 0 to the capacity. The count must come back as sent even
    // when it is out of range.
    uint32_t roll = Below(20);
    if (roll == 0) return static_cast<int16_t>(capacity + 3);  // more than the record holds
    if (roll == 1) return -1;
    return static_cast<int16_t>(Below(static_cast<uint32_t>(capacity) + 1));
  }
  DepthSides Sides() { return {static_cast<int>(Below(6)), static_cast<int>(Below(6))}; }
  int32_t Scrip(const SmallMarket& market) {
    // A quarter of the codes are random and so mostly unknown, to bring up index -1.
    if (Below(4) == 0) return Any();
    return market.detMap[Below(static_cast<uint32_t>(market.detMap.size()))].ScripCode;
  }

 private:
  std::mt19937 engine_;
};

// Every strict prefix of a delta-coded datagram misses a field it needs.
void ExpectEveryTruncationRefused(const std::vector<uint8_t>& datagram, const ScripMaps& maps) {
  RingRecord out;
  for (std::size_t length = 0; length < datagram.size(); ++length) {
    std::vector<uint8_t> cut(datagram.begin(), datagram.begin() + static_cast<std::ptrdiff_t>(length));
    // Below four bytes there is no whole code to recognise, so the answer is kNotMine; from four
    // on the kind is known and the rest is missing.
    ASSERT_EQ(DecodeMarketPicture(cut, maps, out), length < 4 ? DecodeResult::kNotMine : DecodeResult::kMalformed)
        << "prefix of " << length << " of " << datagram.size() << " bytes";
  }
}

// The expected record carries the code with the feed offset, the sent datagram the plain one, and
// Queued adds the offset to make them agree. A failed ASSERT leaves only this helper, so the
// caller goes on with its next round.
template <class Record>
void ExpectRoundTrip(const Record& expected, const testexchange::Datagram& sent, const ScripMaps& maps,
                     int32_t offset = 0) {
  auto queued = Queued(sent, offset);
  RingRecord out;
  ASSERT_EQ(DecodeMarketPicture(queued, maps, out), DecodeResult::kRecord);
  ASSERT_EQ(RecordBytes(out), BytesOf(expected));
  ExpectEveryTruncationRefused(queued, maps);
}

constexpr int kRounds = 60;

TEST(KolvinMarketPictureRoundTrip, Touchline) {
  SmallMarket market;
  Random random(1901);
  for (int round = 0; round < kRounds; ++round) {
    ipc::TouchlineBroadcastRecord rec{};
    rec.code = 1901;
    rec.word4 = random.Word();
    rec.count = random.Count(rec.kCapacity);
    // Entries past the capped count stay zero, which is what the decoder must leave there.
    for (std::size_t i = 0; i < ipc::CapCount(rec.count, rec.kCapacity); ++i) {
      auto& e = rec.entries[i];
      e.scripCode = random.Scrip(market);
      e.volume = random.Any();
      e.feedFlagA = random.Byte();
      e.bestBuyRate = random.Any();
      // The first quantity has no earlier one to start from, so its base is zero.
      e.bestBuyQuantity = random.Near(0);
      e.bestSellRate = random.Near(e.bestBuyRate);
      e.bestSellQuantity = random.Near(e.bestBuyQuantity);
      e.lastTradedPrice = random.Near(e.bestBuyRate);
      e.index = IndexOfScrip(market.Maps(), e.scripCode);
    }
    ExpectRoundTrip(rec, testexchange::EncodeTouchline(rec, {random.Below(4) == 0}), market.Maps());
  }
}

// Must run before the depth levels and the picture's own differences are drawn, because those take
// the last price and quantity set here as their base. Prices are drawn near the price, the two
// totals near the quantity.
template <class Entry>
void CommonFields(Random& random, const SmallMarket& market, Entry& e) {
  e.scripCode = random.Scrip(market);
  e.numberOfTrades = random.Any();
  e.volume = random.Any();
  e.tradedValue = random.Any();
  e.valueUnit = random.Byte();
  e.feedFlagA = random.Byte();
  e.char18 = random.Byte();
  e.feedFlagB = random.Byte();
  e.lastTradedQuantity = random.Any();
  e.lastTradedPrice = random.Any();
  const int32_t ltp = e.lastTradedPrice;
  const int32_t ltq = e.lastTradedQuantity;
  e.open = random.Near(ltp);
  e.close = random.Near(ltp);
  e.high = random.Near(ltp);
  e.low = random.Near(ltp);
  e.totalBuyQuantity = random.Near(ltq);
  e.totalSellQuantity = random.Near(ltq);
  e.lowerCircuit = random.Near(ltp);
  e.upperCircuit = random.Near(ltp);
  e.weightedAveragePrice = random.Near(ltp);
}

TEST(KolvinMarketPictureRoundTrip, MarketPicture) {
  SmallMarket market;
  Random random(1906);
  for (int round = 0; round < kRounds; ++round) {
    ipc::MarketPictureRecord rec{};
    rec.code = 1906;
    rec.word4 = random.Word();
    rec.word6 = random.Word();
    rec.word10 = random.Word();
    rec.count = random.Count(rec.kCapacity);
    std::vector<DepthSides> sides;
    for (std::size_t i = 0; i < ipc::CapCount(rec.count, rec.kCapacity); ++i) {
      auto& e = rec.entries[i];
      CommonFields(random, market, e);
      DepthSides s = random.Sides();
      sides.push_back(s);
      // The first level starts from the entry's last price and quantity, each later one from the
      // level before, as the feed does. With a last price of 5000 and differences of -10 and -10
      // the rates are 4990 and 4980. Levels past s.buy stay zero.
      for (int l = 0; l < s.buy; ++l) {
        e.depth[l].buyRate = random.Near(l ? e.depth[l - 1].buyRate : e.lastTradedPrice);
        e.depth[l].buyQuantity = random.Near(l ? e.depth[l - 1].buyQuantity : e.lastTradedQuantity);
      }
      for (int l = 0; l < s.sell; ++l) {
        e.depth[l].sellRate = random.Near(l ? e.depth[l - 1].sellRate : e.lastTradedPrice);
        e.depth[l].sellQuantity = random.Near(l ? e.depth[l - 1].sellQuantity : e.lastTradedQuantity);
      }
      e.index = IndexOfScrip(market.Maps(), e.scripCode);
    }
    ExpectRoundTrip(rec, testexchange::EncodeMarketPicture(rec, sides, {random.Below(4) == 0}), market.Maps());
  }
}

TEST(KolvinMarketPictureRoundTrip, ExtendedPicture) {
  SmallMarket market;
  Random random(1916);
  for (int round = 0; round < kRounds; ++round) {
    ipc::ExtendedPictureRecord rec{};
    rec.code = 1916;
    rec.word4 = random.Any();
    rec.word8 = random.Word();
    for (std::size_t k = 0; k < 6; ++k) rec.words12[k] = random.Word();
    rec.count = random.Count(rec.kCapacity);
    std::vector<DepthSides> sides;
    for (std::size_t i = 0; i < ipc::CapCount(rec.count, rec.kCapacity); ++i) {
      auto& e = rec.entries[i];
      CommonFields(random, market, e);
      e.depthTag = random.Word();
      e.word30 = random.Word();
      for (char& c : e.chars32) c = random.Byte();
      DepthSides s = random.Sides();
      sides.push_back(s);
      const int32_t ltp = e.lastTradedPrice;
      const int32_t ltq = e.lastTradedQuantity;
      for (int l = 0; l < s.buy; ++l) {
        auto& d = e.depth[l];
        // Null at the first level, where the entry's own values are the base. Each field builds on
        // the same field one level up, never on a neighbour.
        const auto* p = l ? &e.depth[l - 1] : nullptr;
        d.buyAuxiliaryPrice = random.Near(p ? p->buyAuxiliaryPrice : ltp);
        d.buyQuantity = random.Wide(p ? p->buyQuantity : ltq);
        d.buyRate = random.Near(p ? p->buyRate : ltp);
        d.buyAuxiliaryCount = random.Near(p ? p->buyAuxiliaryCount : ltq);
      }
      for (int l = 0; l < s.sell; ++l) {
        auto& d = e.depth[l];
        const auto* p = l ? &e.depth[l - 1] : nullptr;
        d.sellAuxiliaryPrice = random.Near(p ? p->sellAuxiliaryPrice : ltp);
        d.sellQuantity = random.Wide(p ? p->sellQuantity : ltq);
        d.sellRate = random.Near(p ? p->sellRate : ltp);
        d.sellAuxiliaryCount = random.Near(p ? p->sellAuxiliaryCount : ltq);
      }
      e.index = IndexOfScrip(market.Maps(), e.scripCode);
    }
    ExpectRoundTrip(rec, testexchange::EncodeExtendedPicture(rec, sides, {random.Below(4) == 0}), market.Maps());
  }
}

TEST(KolvinMarketPictureRoundTrip, PcasPictureOnEveryFeed) {
  SmallMarket market;
  const ScripMaps maps = market.Maps();
  Random random(2020);
  struct Form {
    int32_t sent;
    int32_t offset;
    bool byInstrument;
    std::span<const QelScripMapEntry> map;
  };
  // The plain feed and both offset feeds with 2020, and 2021 on the two feeds that have an
  // instrument map. The spans own no rows, so market and maps must outlive them.
  const Form forms[] = {{2020, 0, false, {}},
                        {2020, 50'000, false, {}},
                        {2021, 50'000, true, maps.qelScripDetMap},
                        {2020, 60'000, false, {}},
                        {2021, 60'000, true, maps.qelDervScripMap}};
  for (const Form& form : forms) {
    for (int round = 0; round < kRounds / 2; ++round) {
      ipc::PcasPictureRecord rec{};
      rec.code = form.sent + form.offset;
      rec.word4 = random.Any();
      rec.word8 = random.Any();
      for (std::size_t k = 0; k < 6; ++k) rec.words14[k] = random.Word();
      rec.count = random.Count(rec.kCapacity);
      std::vector<DepthSides> sides;
      std::vector<int64_t> ids;
      for (std::size_t i = 0; i < ipc::CapCount(rec.count, rec.kCapacity); ++i) {
        auto& e = rec.entries[i];
        CommonFields(random, market, e);
        if (form.byInstrument) {
          const bool known = random.Below(3) != 0;
          const QelScripMapEntry& entry = form.map[random.Below(static_cast<uint32_t>(form.map.size()))];
          // No map holds two neighbouring ids, so adding 1 gives an id that is not found, and the
          // expected code is then -1 in place of the one CommonFields drew.
          ids.push_back(known ? entry.InstrumentId : entry.InstrumentId + 1);
          e.scripCode = known ? entry.ScripCode : -1;
        }
        e.pictureKind = random.Word();
        e.pictureSession = random.Word();
        e.sessionClose = random.Any();
        e.price72 = random.Near(e.lastTradedPrice);
        e.indicativePrice = random.Near(e.lastTradedPrice);
        e.indicativeQuantity = random.Near(e.lastTradedQuantity);
        DepthSides s = random.Sides();
        sides.push_back(s);
        for (int l = 0; l < s.buy; ++l) {
          auto& d = e.depth[l];
          const auto* p = l ? &e.depth[l - 1] : nullptr;
          d.buyRate = random.Near(p ? p->buyRate : e.lastTradedPrice);
          d.buyQuantity = random.Near(p ? p->buyQuantity : e.lastTradedQuantity);
          d.buyWord8 = random.Near(p ? p->buyWord8 : e.lastTradedQuantity);
          d.buyWord12 = random.Near(p ? p->buyWord12 : e.lastTradedQuantity);
        }
        for (int l = 0; l < s.sell; ++l) {
          auto& d = e.depth[l];
          const auto* p = l ? &e.depth[l - 1] : nullptr;
          d.sellRate = random.Near(p ? p->sellRate : e.lastTradedPrice);
          d.sellQuantity = random.Near(p ? p->sellQuantity : e.lastTradedQuantity);
          d.sellWord24 = random.Near(p ? p->sellWord24 : e.lastTradedQuantity);
          d.sellWord28 = random.Near(p ? p->sellWord28 : e.lastTradedQuantity);
        }
        // Known instruments get their index from the code map, which agrees with the instrument
        // map's own: 900001 is row 7 in both, and 800002 has -1 in one and no row in the other.
        e.index = e.scripCode == -1 && form.byInstrument ? -1 : IndexOfScrip(maps, e.scripCode);
      }
      // Only the code differs: on the offset feeds 2021 is encoded and 52021 or 62021 is expected
      // back.
      ipc::PcasPictureRecord sent = rec;
      sent.code = form.sent;
      ExpectRoundTrip(rec, testexchange::EncodePcasPicture(sent, sides, ids, {random.Below(4) == 0}), maps,
                      form.offset);
    }
  }
}

TEST(KolvinMarketPictureRoundTrip, AuctionPicture) {
  SmallMarket market;
  Random random(4141);
  for (int round = 0; round < kRounds; ++round) {
    ipc::AuctionPictureRecord rec{};
    rec.code = 4141;
    rec.word4 = random.Word();
    rec.word6 = random.Word();
    rec.word10 = random.Word();
    for (char& c : rec.text) c = random.Byte();
    rec.char23 = random.Byte();
    rec.count = random.Count(rec.kCapacity);
    std::vector<DepthSides> sides;
    for (std::size_t i = 0; i < ipc::CapCount(rec.count, rec.kCapacity); ++i) {
      auto& e = rec.entries[i];
      e.scripCode = random.Scrip(market);
      e.word4 = random.Any();
      e.quantity8 = random.Any();
      e.rate = random.Any();
      // An auction entry has no last price; its differences start from the rate and from
      // quantity8.
      e.price16 = random.Near(e.rate);
      e.price20 = random.Near(e.rate);
      e.price24 = random.Near(e.rate);
      e.quantity28 = random.Near(e.quantity8);
      DepthSides s = random.Sides();
      sides.push_back(s);
      // An auction record has one list of levels, filled from the sell count; the buy count is
      // passed along but adds nothing to the expected record.
      for (int l = 0; l < s.sell; ++l) {
        e.depth[l].rate = random.Near(l ? e.depth[l - 1].rate : e.rate);
        e.depth[l].quantity = random.Near(l ? e.depth[l - 1].quantity : e.quantity8);
      }
    }
    ExpectRoundTrip(rec, testexchange::EncodeAuctionPicture(rec, sides, {random.Below(4) == 0}), market.Maps());
  }
}

TEST(KolvinMarketPictureRoundTrip, EntriesBeyondTheCapacityAreIgnoredNotRead) {
  // Nine entries announced and sent: six are decoded, the rest of the
  // datagram is left unread.
  SmallMarket market;
  ipc::MarketPictureRecord rec{};
  rec.code = 1906;
  rec.count = 6;
  for (auto& e : rec.entries) {
    e.scripCode = 500112;
    e.lastTradedPrice = 100;
    e.index = 0;
  }
  auto datagram = testexchange::EncodeMarketPicture(rec, std::vector<DepthSides>(6, DepthSides{0, 0}));
  // The header takes 12 bytes and the six entries are alike, so each has a sixth of the rest.
  const std::size_t entryBytes = (datagram.size() - 12) / 6;
  for (int extra = 0; extra < 3; ++extra) {
    datagram.insert(datagram.end(), datagram.begin() + 12, datagram.begin() + 12 + static_cast<std::ptrdiff_t>(entryBytes));
  }
  protocol::StoreBe16(&datagram[8], 9);
  // The count comes back as announced, 9, though the record holds only six entries.
  rec.count = 9;
  RingRecord out;
  ASSERT_EQ(DecodeMarketPicture(Queued(datagram), market.Maps(), out), DecodeResult::kRecord);
  EXPECT_EQ(RecordBytes(out), BytesOf(rec));
}

}  // namespace
}  // namespace kolvin

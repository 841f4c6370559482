#include "kolvin/broadcast_fields.h"

#include <gtest/gtest.h>

#include "kolvin/scrip_maps.h"
#include "kolvin/tests/kolvin_test_support.h"

namespace kolvin {
namespace {

using kolvintest::Hex;

TEST(BroadcastFieldReader, ReadsBigEndianValuesAndDeltasWithTheirAdvance) {
  struct Case {
    const char* name;
    const char* bytes;
    int kind;  // 0 i16, 1 i32, 2 i64, 3 delta16, 4 delta32
    int32_t base;
    int64_t value;
    size_t advance;
  };
  const Case cases[] = {
      {"i16", "ff fe", 0, 0, -2, 2},
      {"i32", "00 01 e2 40", 1, 0, 123456, 4},
      {"i64 fully reversed", "01 02 03 04 05 06 07 08", 2, 0, 0x0102030405060708LL, 8},
      {"delta16 negative from its base", "ff fb", 3, 1250, 1245, 2},
      {"delta16 escape ignores the base", "7f ff 00 01 86 a0", 3, 999999, 100000, 6},
      {"delta16 terminator values are plain differences", "7f fe", 3, 10, 10 + 32766, 2},
      {"delta16 sum wraps in 32 bits", "00 01", 3, 2147483647, -2147483647 - 1, 2},
      {"delta32 widened with its sign", "ff ff ff 9c", 4, 50, -50, 4},
      {"delta32 sum in 32 bits, then widened", "00 00 00 01", 4, 2147483647, -2147483648LL, 4},
      {"delta32 escape: the next eight bytes", "7f ff ff ff 00 00 00 02 54 0b e4 00", 4, 7, 10000000000LL, 12},
  };
  for (const Case& c : cases) {
    auto bytes = Hex(c.bytes);
    BroadcastFieldReader r(bytes);
    int64_t got = 0;
    switch (c.kind) {
      case 0: got = r.ReadI16(); break;
      case 1: got = r.ReadI32(); break;
      case 2: got = r.ReadI64(); break;
      case 3: got = r.ReadDelta16(c.base); break;
      case 4: got = r.ReadDelta32To64(c.base); break;
    }
    EXPECT_TRUE(r.Ok()) << c.name;
    EXPECT_EQ(got, c.value) << c.name;
    EXPECT_EQ(r.Position(), c.advance) << c.name;
  }
}

TEST(BroadcastFieldReader, AnEscapeRunningPastTheEndFailsTheReader) {
  const char* truncated[] = {"7f ff 00 01 86", "7f ff", "7f ff ff ff 00 00 00 00 00 00 00", "00"};
  for (const char* text : truncated) {
    auto bytes = Hex(text);
    BroadcastFieldReader r(bytes);
    if (bytes.size() >= 4 && bytes[1] == 0xff && bytes[2] == 0xff) {
      r.ReadDelta32To64(0);
    } else {
      r.ReadDelta16(5);
    }
    EXPECT_FALSE(r.Ok()) << text;
    // Once failed, every later read yields zero and the reader stays failed.
    EXPECT_EQ(r.ReadI32(), 0);
    EXPECT_FALSE(r.Ok());
  }
}

TEST(BroadcastFieldReader, DepthListStopsAtItsTerminatorAndNeverReadsOneAfterFiveLevels) {
  // Buy list: one level then the terminator; sell list: five levels, then
  // bytes that would read as a terminator but belong to what follows.
  auto bytes = Hex("00 0a | 7f fe | 00 01 00 02 00 03 00 04 00 05 | 80 02");
  BroadcastFieldReader r(bytes);
  std::vector<int32_t> buy, sell;
  EXPECT_EQ(r.ReadDepthList(kBuyListEnd, [&](int) { buy.push_back(r.ReadDelta16(0)); }), 1);
  EXPECT_EQ(r.ReadDepthList(kSellListEnd, [&](int) { sell.push_back(r.ReadDelta16(0)); }), 5);
  EXPECT_EQ(buy, (std::vector<int32_t>{10}));
  EXPECT_EQ(sell, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(r.Position(), 14u);
  EXPECT_EQ(r.ReadI16(), kSellListEnd);

  // A buy list that starts with its terminator has no level; a sell
  // terminator in a buy list is only a difference.
  auto empty = Hex("7f fe | 80 02 80 02");
  BroadcastFieldReader e(empty);
  EXPECT_EQ(e.ReadDepthList(kBuyListEnd, [&](int) { e.ReadDelta16(0); }), 0);
  EXPECT_EQ(e.Position(), 2u);

  // A list that runs out before its terminator fails.
  auto cut = Hex("00 01 00 02");
  BroadcastFieldReader c(cut);
  c.ReadDepthList(kBuyListEnd, [&](int) { c.ReadDelta16(0); });
  EXPECT_FALSE(c.Ok());
}

TEST(BroadcastScripMaps, FindsScripsAndInstrumentsAndMissesWhatIsAbsent) {
  kolvintest::SmallMarket market;
  ScripMaps maps = market.Maps();
  EXPECT_EQ(FindScripInDetMap(maps, 500112), 0);
  EXPECT_EQ(FindScripInDetMap(maps, 900002), 1);
  EXPECT_EQ(FindScripInDetMap(maps, 500011), -1);
  EXPECT_EQ(FindQelScrip(maps, 1100000000000001LL), 800001);
  EXPECT_EQ(FindQelScrip(maps, 1100000000000002LL), -1);
  // Instrument ids compare as signed 64-bit values.
  EXPECT_EQ(FindQelDervScrip(maps, -2200000000000007LL), 900002);
  EXPECT_EQ(FindQelDervScrip(maps, 2200000000000003LL), 900001);

  // A count of 0 from the version check finds nothing; a count larger than
  // the mapping is cut to the entries the mapping holds.
  EXPECT_TRUE((MapEntries<ScripCodeMapEntry>(market.detMap.data(), market.detMap.size() * 8, 0)).empty());
  auto capped = MapEntries<ScripCodeMapEntry>(market.detMap.data(), 3 * 8 + 5, 1000000);
  EXPECT_EQ(capped.size(), 3u);
  ScripMaps short_{capped, {}, {}};
  EXPECT_EQ(FindScripInDetMap(short_, 500325), 5);
  EXPECT_EQ(FindScripInDetMap(short_, 900002), -1);
}

}  // namespace
}  // namespace kolvin

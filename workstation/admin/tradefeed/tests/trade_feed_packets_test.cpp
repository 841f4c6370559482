// The feed's entry checks, its filter and the bytes of its packets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/trade_feed.h"
#include "workstation/admin/tradefeed/trade_feed_checks.h"
#include "workstation/admin/tradefeed/trade_feed_packets.h"

namespace {

// Each failing row has one bad entry and expects its message and the field to focus. A port of
// blanks counts as missing, while 0 and 99999 are invalid and 65535 is accepted. Hour 24 is
// allowed only as 24:00:00, so 24:01:00 fails on the minutes and 24:00:01 on the seconds.
TEST(TradeFeedChecks, EachFieldInTurnWithItsTextAndFocus) {
  constexpr uint32_t kLoopback = 0x7F000001;
  struct Case {
    uint32_t address;
    const char *port, *hour, *minute, *second;
    const char* text;  // "" for a start
    // The field is 0 when the entry is accepted and nothing needs the focus.
    int field;
  } cases[] = {
      {0, "7000", "09", "00", "00", "Enter IP Address", kTradeFeedAddress},
      {kLoopback, "", "09", "00", "00", "Enter Port Number", kTradeFeedPort},
      {kLoopback, "   ", "09", "00", "00", "Enter Port Number", kTradeFeedPort},
      {kLoopback, "70a0", "09", "00", "00", "Invalid Port Number", kTradeFeedPort},
      {kLoopback, "99999", "09", "00", "00", "Invalid Port Number", kTradeFeedPort},
      {kLoopback, "0", "09", "00", "00", "Invalid Port Number", kTradeFeedPort},
      {kLoopback, "7000", " ", "00", "00", "Please Enter Hour", kTradeFeedHour},
      {kLoopback, "7000", "25", "00", "00", "Invalid Hour", kTradeFeedHour},
      {kLoopback, "7000", "09", "", "00", "Please Enter Minutes", kTradeFeedMinute},
      {kLoopback, "7000", "09", "60", "00", "Invalid Minutes", kTradeFeedMinute},
      {kLoopback, "7000", "09", "00", "", "Please Enter Seconds", kTradeFeedSecond},
      {kLoopback, "7000", "09", "00", "60", "Invalid Seconds", kTradeFeedSecond},
      {kLoopback, "7000", "24", "01", "00", "Invalid Minutes", kTradeFeedMinute},
      {kLoopback, "7000", "24", "00", "01", "Invalid Seconds", kTradeFeedSecond},
      {kLoopback, "7000", "24", "00", "00", "", 0},
      {kLoopback, "65535", "00", "00", "00", "", 0},
  };
  for (const Case& c : cases) {
    const TradeFeedCheck check = CheckTradeFeedEntry({c.address, c.port, c.hour, c.minute, c.second});
    const std::string what = std::string(c.port) + " " + c.hour + ":" + c.minute + ":" + c.second;
    EXPECT_EQ(check.ok, std::string(c.text).empty()) << what;
    EXPECT_EQ(std::string(check.text), c.text) << what;
    EXPECT_EQ(check.field, c.field) << what;
  }
  const TradeFeedCheck ok = CheckTradeFeedEntry({kLoopback, "7000", "09", "15", "30"});
  // 09:15:30 is 33330 seconds after midnight, the form in which the filter takes its start.
  EXPECT_EQ(ok.start.StartSeconds(), (9 * 60 + 15) * 60 + 30);
  EXPECT_EQ(ok.start.port, 7000);
}

// Builds a trade whose number also drives its order id, quantity and side, so a mixed-up field
// shows. Number 7001 gives quantity 7011, side S because it is odd, and an order id ending 7001
// higher than the base.
AdminTradeRecord Trade(int32_t number, const char* time, int32_t scrip = 500010) {
  AdminTradeRecord r{};
  r.exchangeOrderId = 1234567890123LL + number;
  r.traderId = 101;
  r.scripCode = scrip;
  r.tradeNumber = uint32_t(number);
  r.rate = 75025;
  r.quantity = 10 + number;
  r.dealCode = 55;
  // Stands for no pending quantity; tests that need one set it themselves.
  r.pendingQuantity = -1;
  r.kind = 'L';
  r.side = number % 2 ? 'S' : 'B';
  r.scripIndex = -1;
  std::snprintf(r.tradeTime, sizeof r.tradeTime, "%s", time);
  std::strcpy(r.clientId, "CL0001");
  r.locationId = 1122334455667788LL;
  r.settlementNumber = 2026;
  return r;
}

// Scrips by code: 500010 equity, 600010 an equity future, 700010 a currency
// option, 700020 a currency spot contract, 999999 unknown.
bool Lookup(AdminTradeRecord& trade, TradeFeedScrip& scrip) {
  // An unknown code returns false before either argument is changed, and the packet builder then
  // passes the trade over.
  switch (int32_t(trade.scripCode)) {
    case 500010: scrip = {"RELIANCELIMITED", "INE002A01018", "A ", 'E', ' '}; break;
    case 600010: scrip = {"NIFTY FUT", "", "F", 'F', ' '}; break;
    case 700010: scrip = {"USDINR CE", "", "", 'X', 'C'}; break;
    case 700020: scrip = {"USDINR", "", "", 'X', ' '}; break;
    default: return false;
  }
  // A successful lookup also writes the scrip's index into the trade, which is why the trade is
  // not const.
  trade.scripIndex = 7;
  return true;
}

TEST(TradeFeedPackets, TheFilterTakesTheStartTimeAndTheSegmentBoxes) {
  struct Case {
    const char* what;
    int32_t scrip;
    const char* time;
    TradeFeedFilter filter;
    // The filter holds the start second, then the derivative box, then the currency box. 33300 is
    // 09:15:00, so a trade at that second passes and one at 09:14:59 does not. With 86400 even
    // 23:59:59, second 86399, is too early. The currency box holds back the option but not the
    // spot contract, although both are of kind X. A time that cannot be read fails even with start
    // 0 and both boxes ticked.
    bool passes;
  } cases[] = {
      {"equity at the start time", 500010, "2026-12-15:09:15:00", {33300, false, false}, true},
      {"equity a second before", 500010, "2026-12-15:09:14:59", {33300, false, false}, false},
      {"start 24:00:00", 500010, "2026-12-15:23:59:59", {86400, true, true}, false},
      {"future, box unticked", 600010, "2026-12-15:10:00:00", {0, false, false}, false},
      {"future, box ticked", 600010, "2026-12-15:10:00:00", {0, true, false}, true},
      {"currency option, box unticked", 700010, "2026-12-15:10:00:00", {0, true, false}, false},
      {"currency option, box ticked", 700010, "2026-12-15:10:00:00", {0, false, true}, true},
      {"currency spot, box unticked", 700020, "2026-12-15:10:00:00", {0, false, false}, true},
      {"a time that does not read", 500010, "2026-12-15", {0, true, true}, false},
  };
  for (const Case& c : cases) {
    AdminTradeRecord t = Trade(1, c.time, c.scrip);
    TradeFeedScrip scrip;
    // The lookup comes first because the filter judges the segment from the scrip and not from the
    // trade.
    ASSERT_TRUE(Lookup(t, scrip)) << c.what;
    EXPECT_EQ(TradeFeedPasses(t, scrip, c.filter), c.passes) << c.what;
  }
}

TEST(TradeFeedPackets, ARecordHoldsTheTradeAndItsScripAtTheirOffsets) {
  AdminTradeRecord t = Trade(7001, "2026-12-15:10:11:12");
  t.pendingQuantity = 40;
  TradeFeedScrip scrip;
  ASSERT_TRUE(Lookup(t, scrip));
  // The pair says whether deal codes may be sent, and gives the number expected at offset 136.
  const protocol::TradeFeedRecord r = MakeTradeFeedRecord(t, scrip, {true, 27});
  const auto* bytes = reinterpret_cast<const char*>(&r);
  // Values are copied out with memcpy because offsets such as 94 and 126 are not aligned for their
  // types.
  auto i32 = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, bytes + at, 4);
    return v;
  };
  auto i64 = [&](size_t at) {
    int64_t v;
    std::memcpy(&v, bytes + at, 8);
    return v;
  };
  // The width bounds the search for the NUL, so a full field cannot run into the next one.
  auto text = [&](size_t at, size_t width) { return std::string(bytes + at, strnlen(bytes + at, width)); };
  EXPECT_EQ(i32(0), 101);
  EXPECT_EQ(i32(4), 500010);
  EXPECT_EQ(text(8, 12), "RELIANCELIM");  // 11 characters at most
  EXPECT_EQ(bytes[19], '\0');
  EXPECT_EQ(i32(20), 7001);
  EXPECT_EQ(i32(24), 75025);
  EXPECT_EQ(i32(28), 7011);
  EXPECT_EQ(i32(32), 40);
  EXPECT_EQ(i32(36), 55);
  // The trade's single time text is split in two, and its date is turned round from year-month-day
  // to day:month:year.
  EXPECT_EQ(text(40, 9), "10:11:12");
  EXPECT_EQ(text(49, 11), "15:12:2026");
  EXPECT_EQ(text(60, 20), "");
  EXPECT_EQ(text(80, 12), "CL0001");
  EXPECT_EQ(bytes[92], 'S');
  EXPECT_EQ(bytes[93], 'L');
  EXPECT_EQ(i64(94), 1234567890123LL + 7001);
  EXPECT_EQ(text(112, 14), "INE002A01018");
  EXPECT_EQ(i32(126), 2026);
  EXPECT_EQ(std::string(bytes + 130, 3), std::string(3, '\0'));
  EXPECT_EQ(text(133, 3), "A ");
  EXPECT_EQ(i32(136), 27);
  EXPECT_EQ(i64(140), 1122334455667788LL);

  // Without a pending quantity, or without ADMINFILESETTING 'Y', no deal code.
  t.pendingQuantity = -1;
  // A pending quantity of -1 goes out as 0, not as a negative number, and the deal code 55 is
  // dropped with it.
  const protocol::TradeFeedRecord none = MakeTradeFeedRecord(t, scrip, {true, 27});
  EXPECT_EQ(int32_t(none.pendingQuantity), 0);
  EXPECT_EQ(int32_t(none.dealCode), 0);
  t.pendingQuantity = 40;
  // Here the quantity is 40 again, so only the false setting can clear the deal code.
  EXPECT_EQ(int32_t(MakeTradeFeedRecord(t, scrip, {false, 27}).dealCode), 0);
}

TEST(TradeFeedPackets, ThirteenTradesGoAsSixSixAndOneAndThePassedOverAreCounted) {
  // The store holds 15 trades, of which two are passed over. The first packet moves next from 0 to
  // 8, taking both of those and six records; the second moves it to 14 and the last to 15.
  std::vector<AdminTradeRecord> store;
  store.push_back(Trade(1, "2026-12-15:09:00:00", 999999));  // unknown scrip
  store.push_back(Trade(2, "2026-12-15:08:59:59"));          // before the start
  for (int i = 0; i < 13; ++i) store.push_back(Trade(10 + i, "2026-12-15:09:30:00"));
  const TradeFeedFilter filter{9 * 3600, false, false};
  std::vector<uint32_t> counts;
  size_t next = 0, fed = 0, passed = 0;
  while (next < store.size()) {
    const TradeFeedBatch batch = BuildTradeFeedPacket(store, next, filter, {}, Lookup);
    // Stops the test if a call takes nothing, since the loop would otherwise never end.
    ASSERT_GT(batch.Taken(), 0u);
    // The length is the same for a packet of one record as for a full one.
    EXPECT_EQ(uint32_t(batch.packet.length), 892u);
    const uint32_t count = batch.packet.count;
    counts.push_back(count);
    // The slots after the valid records are zero.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&batch.packet);
    // Starts after the 8-byte header and the valid records, and runs to the end of the packet.
    for (size_t at = 8 + count * sizeof(protocol::TradeFeedRecord); at < sizeof batch.packet; ++at)
      ASSERT_EQ(bytes[at], 0) << "byte " << at;
    // Passed-over trades count as taken too; advancing by the fed ones alone would read some
    // trades twice.
    next += batch.Taken();
    fed += batch.fed;
    passed += batch.passedOver;
  }
  EXPECT_EQ(counts, (std::vector<uint32_t>{6, 6, 1}));
  EXPECT_EQ(fed, 13u);
  EXPECT_EQ(passed, 2u);

  // Everything before the start: one packet with no record.
  const TradeFeedBatch empty = BuildTradeFeedPacket(store, 0, {86400, true, true}, {}, Lookup);
  EXPECT_EQ(uint32_t(empty.packet.count), 0u);
  // Passed-over trades use no slot, so a single call runs through the whole store.
  EXPECT_EQ(empty.passedOver, store.size());
}

}  // namespace

// Ring 1 through the real intake: what each market picture code marks for
// every scrip it names, what it counts and logs, and the auction pictures.
#include <functional>

#include "ipc/broadcast_records.h"
#include "workstation/market/broadcast/tests/broadcast_fixture.h"
#include "testing/support/packed_value.h"

namespace broadcast_test {
namespace {

using testsupport::Value;

// One scrip of a picture: its index as the receiver gave it, its code.
struct Named {
  // Only a hint: it may be -1, past the tables or belong to another scrip, and the code then
  // decides.
  int32_t index;
  int32_t code;
};

// Builds a zeroed record of full size in the layout that belongs to the code. An override changes
// only the count field and not the entries filled in, so a record can claim more entries than it
// has. With -1 the count is the number of scrips given.
std::vector<uint8_t> Record(int32_t code, const std::vector<Named>& scrips, int16_t countOverride = -1) {
  std::vector<uint8_t> bytes(ipc::kBroadcastRecordSize, 0);
  auto put = [&](auto record) { std::memcpy(bytes.data(), &record, sizeof record); };
  const auto count = static_cast<int16_t>(countOverride >= 0 ? countOverride : static_cast<int16_t>(scrips.size()));
  // Generic because the four record types share these field names but are different types.
  auto fill = [&](auto& record) {
    record.code = code;
    record.count = count;
    for (size_t k = 0; k < scrips.size(); ++k) {
      record.entries[k].scripCode = scrips[k].code;
      record.entries[k].index = scrips[k].index;
      record.entries[k].lastTradedPrice = 12345;
    }
  };
  if (code == 1901) {
    ipc::TouchlineBroadcastRecord r{};
    r.word4 = 7;
    fill(r);
    put(r);
  } else if (code == 1906) {
    ipc::MarketPictureRecord r{};
    r.word4 = 7;
    fill(r);
    // Three trades in one entry still give one time and sale call, as the cases expect: the call
    // is made per entry, not per trade.
    for (size_t k = 0; k < scrips.size(); ++k) r.entries[k].numberOfTrades = 3;
    put(r);
  } else if (code == 1916) {
    ipc::ExtendedPictureRecord r{};
    // Larger than 16 bits can hold, so a sequence number cut short would show in the log line.
    r.word4 = 70000;
    fill(r);
    put(r);
  } else {
    // Takes the remaining codes, 52020 and 62021. They are counted in rows of their own and logged
    // without their offset, as 2020 and 2021.
    ipc::PcasPictureRecord r{};
    r.word8 = 4242;
    fill(r);
    for (size_t k = 0; k < scrips.size(); ++k) r.entries[k].numberOfTrades = 1;
    put(r);
  }
  return bytes;
}

using MarketDataTest = BroadcastFixture;

TEST_F(MarketDataTest, EachPictureCodeMarksItsScripsCountsAndLogs) {
  struct Case {
    const char* name;
    int32_t code;
    std::vector<Named> scrips;
    int16_t count;             // -1: the entries given
    std::vector<int> changed;  // scrips marked RefreshPending
    bool detailFlag;           // MVDetailBCastFlag set for them
    bool seen;                 // MarketDataSeen set for them
    int row;
    std::vector<std::string> lines;  // after the clock
    int trades;                      // time and sale calls
  };
  // In the case with count 300 the handler stops at the record's 6 entries, and 6 is also the
  // count it logs. The five unfilled entries hold index 0 and code 0. Index 0 is a valid row, but
  // its scrip has code 500100, so the codes differ and scrip 0 must stay unmarked. This is why an
  // index is used only when the code at that row agrees.
  const std::vector<Case> cases = {
      {"touchline marks seen, never the detail flag",
       1901,
       {{0, kFirstCode}, {1, kFirstCode + 1}},
       -1,
       {0, 1},
       false,
       true,
       0,
       {"1901, Touchline Information, 7, 2"},
       0},
      {"picture with index -1 found by its code",
       1906,
       {{-1, kFirstCode + 2}},
       -1,
       {2},
       true,
       false,
       5,
       {"1906, Market Picture Detail Broadcast, 7, 1", "1906, Market Picture Detail Broadcast, 7, 500102"},
       1},
      {"an index naming another scrip is not trusted",
       1906,
       {{5, kFirstCode + 3}},
       -1,
       {3},
       true,
       false,
       5,
       {"1906, Market Picture Detail Broadcast, 7, 1", "1906, Market Picture Detail Broadcast, 7, 500103"},
       1},
      {"index past the tables and an unknown code: skipped",
       1916,
       {{9999, 42}},
       -1,
       {},
       false,
       false,
       15,
       {"1916, Market Picture Extended Broadcast, 70000, 1", "1916, Market Picture Extended Broadcast, 70000, 42"},
       0},
      {"a count past the record's capacity is bounded",
       1916,
       {{4, kFirstCode + 4}},
       300,
       {4},
       true,
       false,
       15,
       {"1916, Market Picture Extended Broadcast, 70000, 6"},
       0},
      {"QEL picture by its offset code",
       52020,
       {{6, kFirstCode + 6}},
       -1,
       {6},
       true,
       false,
       28,
       {"2020, QEL Mkt Pic Detail Broadcast, 4242, 1", "2020, QEL Mkt Pic Detail Broadcast, 4242, 500106"},
       1},
      {"derivative spread picture",
       62021,
       {{7, kFirstCode + 7}},
       -1,
       {7},
       true,
       false,
       35,
       {"2021, QEL-DERV Sprd Mkt Pic Detail Broadcast, 4242, 1"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh state, so that its count is exactly 1 and the first log line read is
    // its own.
    ResetBroadcast();
    SetUpState();
    // The scrip and touchline tables outlive a case, so old marks are cleared by hand. The
    // previous values differ per scrip, so a snapshot copied from the wrong row would be noticed.
    for (int i = 0; i < kScrips; ++i) {
      Scrip(i).RefreshPending = 0;
      Scrip(i).MarketDataSeen = 0;
      Frame().loading.detailBroadcastFlags[static_cast<size_t>(i)] = 0;
      Touchline(i).PrevBestBuyRate = 1000 + i;
      Touchline(i).PrevLtpSnapshot = 2000 + i;
    }
    int trades = 0;
    // Set after the reset above, which starts the broadcast state anew.
    Broadcast().hooks.recordTimeAndSaleTrade = [&](int32_t, int32_t) { ++trades; };
    const std::vector<uint8_t> bytes = Record(c.code, c.scrips, c.count);
    DeliverBytes(1, bytes.data(), bytes.size());
    for (int i = 0; i < kScrips; ++i) {
      const bool changed = std::find(c.changed.begin(), c.changed.end(), i) != c.changed.end();
      EXPECT_EQ(Value(Scrip(i).RefreshPending), changed ? 1 : 0) << "scrip " << i;
      EXPECT_EQ(Value(Frame().loading.detailBroadcastFlags[static_cast<size_t>(i)]), changed && c.detailFlag ? 1 : 0)
          << "scrip " << i;
      EXPECT_EQ(Value(Scrip(i).MarketDataSeen), changed && c.seen ? 1 : 0) << "scrip " << i;
      // Before a picture is applied, the touchline's previous buy rate and last price are saved in
      // the row of the same index. For scrip 2 these are 1002 and 2002.
      if (changed) {
        EXPECT_EQ(Value(MarketDataTables().previousTouchline[static_cast<size_t>(i)].PrevBuyRate), 1000 + i);
        EXPECT_EQ(Value(MarketDataTables().previousTouchline[static_cast<size_t>(i)].PrevLastPrice), 2000 + i);
      }
    }
    EXPECT_EQ(Count(c.row), 1);
    const std::vector<std::string> lines = LogLines();
    // A case lists only the leading lines it cares about; the handler may log more, such as one
    // for each scrip.
    ASSERT_GE(lines.size(), c.lines.size());
    for (size_t k = 0; k < c.lines.size(); ++k)
      EXPECT_EQ(lines[k], "10 : 15 : 00 : 000, " + c.lines[k]) << "line " << k;
    EXPECT_EQ(trades, Value(c.trades));
  }
}

// Sends the same auction picture twice, first with no auction scrips loaded and then with one
// whose code matches. The second also runs with logging off, to show that counting and table
// updates do not depend on the log.
TEST_F(MarketDataTest, AuctionPicturesOnlyWithAuctionScripsAndCountersRunWithLoggingOff) {
  ipc::AuctionPictureRecord r{};
  r.code = 4141;
  r.count = 1;
  r.entries[0].scripCode = 777;
  r.entries[0].quantity8 = 11;
  r.entries[0].rate = 12;
  r.entries[0].price16 = 13;
  r.entries[0].price20 = 500;
  r.entries[0].price24 = 15;
  r.entries[0].quantity28 = 16;
  r.entries[0].depth[0] = {900, 90};
  // No auction scrips: ignored entirely, not even counted.
  Deliver(1, r);
  EXPECT_EQ(Count(broadcast_row::kAuctionPicture), 0);

  AuctionTablesState& auctions = AuctionTables();
  auctions.scrips.push_back({777, "AUC", "", 0, 0, 0});
  auctions.touchlines.resize(1);
  // The last price and best offer from before the broadcast. The handler has to copy the offer 800
  // for 80 into the previous-best fields before the new level, 900 for 90, overwrites it.
  auctions.touchlines[0].NormalLtp = 450;
  auctions.touchlines[0].OfferLevels[0] = {800, 80};
  // Runs after the scrip is added, so that the index covers code 777.
  auctions.Index();
  // Row 0 is the one open in the details view, so its update must also set the refresh mark to
  // '1'.
  auctions.detailsScrip = 0;
  Broadcast().loggingOn = false;
  Deliver(1, r);
  EXPECT_EQ(Count(broadcast_row::kAuctionPicture), 1);
  const AuctionTouchlineRecord& row = auctions.touchlines[0];
  EXPECT_EQ(Value(row.PrevBestOfferRate), 800);
  EXPECT_EQ(Value(row.PrevBestOfferQty), 80);
  EXPECT_EQ(Value(row.RateA), 11);
  EXPECT_EQ(Value(row.RateD), 500);
  EXPECT_EQ(Value(row.LowestRate), 15);
  EXPECT_EQ(Value(row.CumQty), 16);
  // The new price less the normal market's last price: 500 - 450 = 50.
  EXPECT_EQ(Value(row.PremDisc), 50);
  EXPECT_EQ(Value(row.OfferLevels[0].rate), 900);
  EXPECT_EQ(Value(row.BroadcastMark), 1);
  EXPECT_EQ(Value(row.ChangedMark), 1);
  EXPECT_EQ(Value(auctions.detailsRefreshMark), '1');
  // The picture was counted and applied, yet no line was written.
  EXPECT_TRUE(LogLines().empty());
}

}  // namespace
}  // namespace broadcast_test

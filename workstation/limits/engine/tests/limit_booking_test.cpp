/*
 * Drives the limit engine through orders booked, changed, cancelled, filled and given back, and
 * checks what each step takes from or returns to segment values, group values and scrip
 * quantities. Most single-case tests compare figures read before and after a step, so the starting
 * utilisation does not matter. Orders go through LimitWorld::Book, which checks, moves the staged
 * record to a slot and applies it; give-backs are built by BuildOrderLimitRecord and applied from
 * their own entry. The engine reads the world's order book back through callbacks, so each test
 * must keep that book in step itself. The last test compares thousands of running updates with a
 * full rebuild.
 */
#include <gtest/gtest.h>

#include <random>

#include "workstation/limits/engine/tests/limit_fixture.h"

namespace {

struct Snapshot {
  double remainingBuy, remainingSell, groupBuy, groupSell;
  int32_t usedBuy, usedSell;
};

// Kinds other than 'E' and 'X' read the derivatives segment, so futures and puts share one pair of
// values. The group must be in the engine's table, because its row number is used as an index
// straight away.
Snapshot Take(LimitWorld& w, int32_t scrip, char kind = 'E', const char* group = "A") {
  const TraderLimitState s = w.engine.State();
  const SegmentLimitState& seg = kind == 'E' ? s.equity : kind == 'X' ? s.currency : s.derivatives;
  const auto rows = w.engine.GroupRows();
  const GroupLimitRecord& g = rows[size_t(w.engine.FindGroupRow(group))];
  const ScripWiseLimitRecord row = w.engine.SelfRow(scrip);
  return {seg.remainingBuyValue, seg.remainingSellValue, g.availBuyValue, g.availSellValue, row.usedBuyQty,
          row.usedSellQty};
}

// Finite limits are needed before group values and quantities move at all, since -1 means no
// limit. The two recalculations then bring the available figures in line with the new limits, so a
// snapshot taken next is a true starting point.
LimitWorld& WithLimits(LimitWorld& w) {
  w.engine.SetScripLimit(500001, 1000, 1000, 'E');
  w.engine.SetGroupLimit("A", 101, 1.0, 1.0);
  w.engine.SetGroupLimit("F", 101, 1.0, 1.0);
  w.engine.SetGroupLimit("G", 101, 1.0, 1.0);
  w.engine.RecalculateLimitUtilisation();
  w.engine.RecalculateGroupLimitUtilisation();
  return w;
}

TEST(LimitBooking, BuyThenCancelGivesEverythingBack) {
  LimitWorld w;
  WithLimits(w);
  const Snapshot before = Take(w, kEq);
  // The book holds the rate in hundredths, 5000, while the check below takes the price as 50.0.
  // Both stand for the same order: 100 x 50.00 = 5,000.00.
  w.orders[7] = {500001, 'L', 'B', 5000, 100};
  ASSERT_EQ(w.Book(LimitWorld::Order(kEq, 'A', 'B', 100, 50.0), 7, 2), 1);
  Snapshot after = Take(w, kEq);
  EXPECT_DOUBLE_EQ(before.remainingBuy - after.remainingBuy, 5000.0);
  EXPECT_DOUBLE_EQ(before.groupBuy - after.groupBuy, 5000.0);
  EXPECT_EQ(after.usedBuy - before.usedBuy, 100);
  // The slot's record applies once, however often the reply is handled.
  w.engine.ReleaseOrderLimits(kEq, 7, 2);
  EXPECT_DOUBLE_EQ(Take(w, kEq).remainingBuy, after.remainingBuy);

  // Modifying to 150 at 50.00 books 2,500.00 and 50 more.
  ASSERT_EQ(w.Book(LimitWorld::Order(kEq, 'U', 'B', 150, 50.0, 'L', 7), 7, 3), 1);
  // The book is changed only after the booking, because the change is measured against the order
  // as it stood: 150 - 100 = 50 more, at 50.00 each.
  w.orders[7].qty = 150;
  Snapshot modified = Take(w, kEq);
  EXPECT_DOUBLE_EQ(after.remainingBuy - modified.remainingBuy, 2500.0);
  EXPECT_EQ(modified.usedBuy - after.usedBuy, 50);

  // The cancellation has to return both bookings, 5,000.00 from the entry and 2,500.00 from the
  // change, to reach the first snapshot again.
  ASSERT_EQ(w.Book(LimitWorld::Order(kEq, 'D', 'B', 150, 50.0, 'L', 7), 7, 4), 1);
  w.orders[7].pending = false;
  const Snapshot cancelled = Take(w, kEq);
  EXPECT_DOUBLE_EQ(cancelled.remainingBuy, before.remainingBuy);
  EXPECT_DOUBLE_EQ(cancelled.groupBuy, before.groupBuy);
  EXPECT_EQ(cancelled.usedBuy, before.usedBuy);
}

TEST(LimitBooking, OddLotBooksValuesButNoQuantities) {
  LimitWorld w;
  WithLimits(w);
  const Snapshot before = Take(w, kEq);
  // Type 'O' still costs 10 x 50.00 = 500.00 of the remaining value, but the used quantity of the
  // scrip must not move.
  w.orders[1] = {500001, 'O', 'B', 5000, 10};
  ASSERT_EQ(w.Book(LimitWorld::Order(kEq, 'A', 'B', 10, 50.0, 'O'), 1), 1);
  const Snapshot after = Take(w, kEq);
  EXPECT_DOUBLE_EQ(before.remainingBuy - after.remainingBuy, 500.0);
  EXPECT_EQ(after.usedBuy, before.usedBuy);
}

TEST(LimitBooking, GroupWithoutLimitKeepsItsValue) {
  LimitWorld w;
  WithLimits(w);
  // The limit is lifted and the groups recalculated before the snapshot, so the comparison shows
  // the effect of the order alone.
  w.engine.SetGroupLimit("A", 101, -1.0, -1.0);
  w.engine.RecalculateGroupLimitUtilisation();
  const Snapshot before = Take(w, kEq);
  w.orders[1] = {500001, 'L', 'B', 5000, 10};
  ASSERT_EQ(w.Book(LimitWorld::Order(kEq, 'A', 'B', 10, 50.0), 1), 1);
  EXPECT_DOUBLE_EQ(Take(w, kEq).groupBuy, before.groupBuy);
}

// The legs sit in different groups, F and G, so a value charged to the wrong leg's group would
// show. The amounts follow from the fixture's leg prices and not from the spread's own price of
// 1.0.
TEST(LimitBooking, SpreadBuyBooksNearLegAsSaleFarLegAsPurchase) {
  LimitWorld w;
  WithLimits(w);
  w.engine.SetScripLimit(800010, 1000, 1000, 'D');
  w.engine.SetScripLimit(800011, 1000, 1000, 'D');
  const Snapshot nearBefore = Take(w, kNearLeg, 'F', "F");
  const Snapshot farBefore = Take(w, kFarLeg, 'F', "G");
  w.orders[2] = {800012, 'L', 'B', 100, 10};
  ASSERT_EQ(w.Book(LimitWorld::Order(kSpread, 'A', 'B', 10, 1.0), 2), 1);
  const Snapshot nearAfter = Take(w, kNearLeg, 'F', "F");
  const Snapshot farAfter = Take(w, kFarLeg, 'F', "G");
  EXPECT_DOUBLE_EQ(nearBefore.remainingSell - nearAfter.remainingSell, 1005.0);  // 10 x 100.50
  EXPECT_DOUBLE_EQ(nearBefore.groupSell - nearAfter.groupSell, 1005.0);
  EXPECT_EQ(nearAfter.usedSell - nearBefore.usedSell, 10);
  // The far leg costs 10 x 101.25 = 1,012.50, booked here with its fraction.
  EXPECT_DOUBLE_EQ(farBefore.remainingBuy - farAfter.remainingBuy, 1012.5);
  EXPECT_DOUBLE_EQ(farBefore.groupBuy - farAfter.groupBuy, 1012.5);
  EXPECT_EQ(farAfter.usedBuy - farBefore.usedBuy, 10);
}

TEST(LimitBooking, GiveBackOfSpreadUsesWholeRupees) {
  LimitWorld w;
  WithLimits(w);
  w.orders[2] = {800012, 'L', 'B', 100, 10};
  // The record is only built and read back here, not applied. Its amounts are negative because
  // applying it must lower what is booked.
  w.engine.BuildOrderLimitRecord(10, 1.0, kSpread, 2);
  const LimitBookingRecord r = w.engine.BookingEntry(kGiveBackEntry);
  EXPECT_DOUBLE_EQ(r.nearLegValue, -1005.0);
  EXPECT_DOUBLE_EQ(r.farLegValue, -1012.0) << "1012.50 truncated to whole rupees";
  EXPECT_EQ(r.scripQty, -10);
  EXPECT_EQ(r.action, 0);
}

TEST(LimitBooking, AbandonedSendClearsTheStagedRecord) {
  LimitWorld w;
  ASSERT_EQ(w.engine.CheckOrderLimits(LimitWorld::Order(kEq, 'A', 'B', 10, 50.0)), 1);
  EXPECT_EQ(w.engine.BookingEntry(kCheckStagingEntry).action, 'A');
  w.engine.AbandonStagedBooking();
  EXPECT_EQ(w.engine.BookingEntry(kCheckStagingEntry).action, 0);
  // The cleared record is moved to a slot and applied just as a real one would be, to show that
  // action 0 stops it at the release.
  w.engine.MoveStagedBooking(1);
  const double before = w.engine.State().equity.remainingBuyValue;
  w.engine.ReleaseOrderLimits(kEq, -1, 1);
  EXPECT_DOUBLE_EQ(w.engine.State().equity.remainingBuyValue, before) << "an empty entry books nothing";
}

TEST(LimitBooking, WithoutBuyLimitCheckRemainingBuyUnchanged) {
  LimitWorld w;
  w.engine.Reset();  // before log-on: no rights decoded, the switches are 0
  w.engine.LoadSelfLimitRows();
  // A limit of 10 lakhs is 1,000,000.00, the value expected as long as the buy switch is off.
  w.engine.StoreSegmentLimits(kSegmentEquityCode, 10, 10, -1, -1, -1, -1, -1);
  LimitBookingRecord r{};
  r.action = 'A';
  r.side = 'B';
  r.bookedValue = 500.0;
  // No group row, so only the segment value is in play.
  r.groupIndex = -1;
  w.engine.SetBookingEntry(0, r);
  w.engine.ReleaseOrderLimits(kEq, 1, 0);
  EXPECT_DOUBLE_EQ(w.engine.State().equity.remainingBuyValue, 1000000.0);
  w.engine.DecodeTraderRights(kSegmentEquityCode, 0x1FFFFFFF);
  // The slot is filled again because a booking applies once. With the rights decoded the same
  // record now counts: 1,000,000 - 500 = 999,500.
  w.engine.SetBookingEntry(0, r);
  w.engine.ReleaseOrderLimits(kEq, 1, 0);
  EXPECT_DOUBLE_EQ(w.engine.State().equity.remainingBuyValue, 999500.0);
}

// Random orders, changes, cancellations, fills, IOC kills and mass
// cancellations, each booked or given back the way the order books do it,
// keep the state where a rebuild from the books puts it, and the pending
// totals of the net value check equal the books after every step.
TEST(LimitBookingProperty, IncrementalEqualsRecalculation) {
  LimitWorld w;
  WithLimits(w);
  w.engine.SetScripLimit(500002, 100000, 100000, 'E');
  w.engine.RecalculateLimitUtilisation();
  // A fixed seed gives the same sequence on each run, so the step named in a failure can be
  // reached again.
  std::mt19937 random(2026);
  const int32_t scrips[] = {kEq, kEqNoGroup, kFut, kPut};
  auto scripOf = [&](const FakeOrder& o) {
    for (int32_t s : scrips) if (w.scrips[size_t(s)].ScripCode == o.code) return s;
    return int32_t(-1);
  };
  // What the net value check must see: the books' pending values by kind.
  auto expected = [&](char kind) {
    PendingKindTotals t;
    for (const auto& [i, o] : w.orders) {
      const ScripMasterRecord& s = w.scrips[size_t(scripOf(o))];
      if (!o.pending || s.Segment != kind) continue;
      if (o.side == 'B') t.buy += double(o.rate) * o.qty;
      else t.sell += kind == 'P' ? double(s.StrikePrice - o.rate) * o.qty : double(o.rate) * o.qty;
    }
    return t;
  };
  // A give-back of the order's whole pending quantity, as a return, kill or mass cancellation makes it.
  auto giveBack = [&](int32_t index, int32_t qty) {
    const FakeOrder& o = w.orders[index];
    w.engine.BuildOrderLimitRecord(qty, o.rate / 100.0, scripOf(o), index);
    w.engine.ReleaseOrderLimits(scripOf(o), index, kGiveBackEntry);
  };
  int32_t nextOrder = 0;
  for (int step = 0; step < 3000; ++step) {
    const int choice = int(random() % 6);
    // An empty book forces a new order, as the other choices that pick an order take a remainder
    // by the book's size.
    if (choice == 0 || w.orders.empty()) {
      const int32_t scrip = scrips[random() % 4];
      const char side = random() % 2 ? 'B' : 'S';
      const int32_t qty = 1 + int32_t(random() % 50);
      const int32_t rate = 100 + int32_t(random() % 5000);
      const int32_t index = nextOrder++;
      w.orders[index] = {w.scrips[size_t(scrip)].ScripCode, 'L', side, rate, qty};
      // The order is in the book while it is checked, as in the single-case tests, and a refusal
      // takes it out again so that the books hold only booked orders.
      if (!w.Book(LimitWorld::Order(scrip, 'A', side, qty, rate / 100.0), index, step % 5)) w.orders.erase(index);
    } else if (choice == 5) {
      // A mass cancellation returns every pending order of one scrip.
      const int32_t scrip = scrips[random() % 4];
      for (auto it = w.orders.begin(); it != w.orders.end();) {
        if (scripOf(it->second) != scrip) { ++it; continue; }
        giveBack(it->first, it->second.qty);
        // Erasing returns the next position, so the walk goes on without using the iterator just
        // removed.
        it = w.orders.erase(it);
      }
    } else {
      auto it = w.orders.begin();
      std::advance(it, random() % w.orders.size());
      const int32_t index = it->first;
      FakeOrder& o = it->second;
      const int32_t scrip = scripOf(o);
      if (choice == 1) {
        ASSERT_EQ(w.Book(LimitWorld::Order(scrip, 'D', o.side, o.qty, o.rate / 100.0, 'L', index), index, step % 5), 1);
        w.orders.erase(index);
      } else if (choice == 2) {
        // A change of quantity and rate: checked against the order as it stands, booked on the reply.
        const int32_t qty = 1 + int32_t(random() % 60);
        const int32_t rate = 100 + int32_t(random() % 5000);
        // A refused change leaves the order's old quantity and rate, and the totals below must
        // then be unmoved as well.
        if (w.Book(LimitWorld::Order(scrip, 'U', o.side, qty, rate / 100.0, 'L', index), index, step % 5)) {
          o.qty = qty;
          o.rate = rate;
        }
      } else if (choice == 3) {
        // An IOC order partly filled, the rest killed: the fill goes to the
        // trade book, the killed rest is given back.
        const int32_t fill = int32_t(random() % o.qty);
        if (fill > 0) {
          w.trades.push_back({o.code, 'L', o.side, o.rate, fill});
          auto& pos = w.netPositions[scrip];
          (o.side == 'B' ? pos.first : pos.second) += fill;
          w.engine.UpdateAvailableScripLimit(o.code, -fill, o.side);
        }
        giveBack(index, o.qty - fill);
        w.orders.erase(index);
      } else {
        // A fill at the order's rate, as the trade thread books it.
        const int32_t fill = 1 + int32_t(random() % o.qty);
        w.trades.push_back({o.code, 'L', o.side, o.rate, fill});
        auto& pos = w.netPositions[scrip];
        (o.side == 'B' ? pos.first : pos.second) += fill;
        o.qty -= fill;
        w.engine.UpdateAvailableScripLimit(o.code, -fill, o.side);
        if (o.qty == 0) w.orders.erase(index);
      }
    }
    // Futures and puts are compared apart although they share a segment. The check follows each
    // step, so a drift is reported where it starts and not after 3000 steps.
    for (char kind : {'E', 'F', 'P'}) {
      const PendingKindTotals kept = w.engine.PendingTotals(kind), books = expected(kind);
      ASSERT_NEAR(kept.buy, books.buy, 1e-3) << kind << " at step " << step;
      ASSERT_NEAR(kept.sell, books.sell, 1e-3) << kind << " at step " << step;
    }
  }
  // Copies of the running figures are taken first, because the rebuild overwrites them in the
  // engine. Values are then compared within 1e-3, as long runs of additions in doubles leave small
  // rounding differences, while quantities must match exactly.
  const TraderLimitState incremental = w.engine.State();
  const auto groupsIncremental = w.engine.GroupRows();
  std::vector<ScripWiseLimitRecord> rowsIncremental;
  for (int32_t s : scrips) rowsIncremental.push_back(w.engine.SelfRow(s));
  w.engine.RecalculateLimitUtilisation();
  w.engine.RecalculateGroupLimitUtilisation();
  const TraderLimitState rebuilt = w.engine.State();
  EXPECT_NEAR(incremental.equity.remainingBuyValue, rebuilt.equity.remainingBuyValue, 1e-3);
  EXPECT_NEAR(incremental.equity.remainingSellValue, rebuilt.equity.remainingSellValue, 1e-3);
  EXPECT_NEAR(incremental.derivatives.remainingBuyValue, rebuilt.derivatives.remainingBuyValue, 1e-3);
  EXPECT_NEAR(incremental.derivatives.remainingSellValue, rebuilt.derivatives.remainingSellValue, 1e-3);
  const auto groupsRebuilt = w.engine.GroupRows();
  for (size_t i = 0; i < groupsRebuilt.size(); ++i) {
    EXPECT_NEAR(groupsIncremental[i].availBuyValue, groupsRebuilt[i].availBuyValue, 1e-3) << groupsRebuilt[i].groupName;
    EXPECT_NEAR(groupsIncremental[i].availSellValue, groupsRebuilt[i].availSellValue, 1e-3);
  }
  for (size_t i = 0; i < rowsIncremental.size(); ++i) {
    const ScripWiseLimitRecord row = w.engine.SelfRow(scrips[i]);
    EXPECT_EQ(rowsIncremental[i].usedBuyQty, row.usedBuyQty) << i;
    EXPECT_EQ(rowsIncremental[i].availBuyQty, row.availBuyQty) << i;
    EXPECT_EQ(rowsIncremental[i].availSellQty, row.availSellQty) << i;
  }
}

}  // namespace

/*
 * Exercises the stop-loss table through its public functions, with hooks that collect the error
 * boxes and answer a fixed market protection of 250. Every test starts from 1000 initialised free
 * records. The tests follow a record's life: taken, found by key, refiled, cleared, and refused
 * once the table has reached its full size.
 */
#include "workstation/orderkinds/stoploss/table/stop_loss_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StopLossTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStopLossTable();
    StopLossTableState& t = StopLossTable();
    t.hooks.errorBox = [this](std::string_view text) { boxes_.emplace_back(text); };
    // Set before InitStopLossRecords runs, which copies this value into each record; without the
    // hook they would hold -100.
    t.hooks.marketProtectionSetting = [] { return int16_t(250); };
    ASSERT_EQ(AllocStopLossTable(), 1);
    t.highIndex = InitStopLossRecords(0);
  }
  // Takes a record as a new order does and gives it a pending order.
  int32_t Place(int32_t scripCode, int64_t orderId) {
    const int32_t i = TakeStopLossRecord();
    if (i < 0) return i;
    // The key goes in through SetStopLossKey, or FindStopLossRecord would not see the order.
    SetStopLossKey(i, scripCode, orderId);
    // Without this the record would still count as free and the next Place would get the same
    // index.
    StopLossAt(i)->state = SlPending;
    return i;
  }
  std::vector<std::string> boxes_;
};

TEST_F(StopLossTableTest, StartsWithOneThousandInitialisedRecords) {
  const StopLossTableState& t = StopLossTable();
  EXPECT_EQ(t.highIndex, 999);
  EXPECT_EQ(t.current, 0);
  ASSERT_EQ(t.records.size(), 1000u);
  // The last record is the one inspected, to show that initialisation reaches the end of the
  // block.
  const StopLossRecord& r = t.records[999];
  EXPECT_EQ(int16_t(r.state), SlFree);
  EXPECT_EQ(int32_t(r.scripIndex), -1);
  EXPECT_EQ(int16_t(r.clientType), 30);
  EXPECT_EQ(int16_t(r.marketProtection), 250);
}

TEST_F(StopLossTableTest, GrowsToTwoThousandTakingOneThousandWhenFull) {
  // After the first order the current record is taken, so each further call falls back to the
  // lowest free index, which here equals i.
  for (int32_t i = 0; i < 1000; ++i) ASSERT_EQ(Place(500010, 1000 + i), i);
  // The 1001st order finds nothing free, so the table grows to 2000 and record 1000 is handed out.
  EXPECT_EQ(Place(500010, 9), 1000);
  EXPECT_EQ(StopLossTable().highIndex, 1999);
  EXPECT_EQ(int16_t(StopLossTable().records[1999].marketProtection), 250);
  EXPECT_TRUE(boxes_.empty());
  // Found by key through the growth, the records having moved.
  EXPECT_EQ(FindStopLossRecord(500010, 1500), 500);
  EXPECT_EQ(FindStopLossRecord(500010, 9), 1000);
}

TEST_F(StopLossTableTest, NextFreePrefersTheCurrentRecordOverLowerFreeOnes) {
  StopLossTable().current = 7;
  // Records 0 to 6 are free as well, yet the current one wins; once 7 is taken the scan starts
  // from 0.
  EXPECT_EQ(NextFreeStopLossRecord(), 7);
  StopLossAt(7)->state = SlPending;
  EXPECT_EQ(NextFreeStopLossRecord(), 0);
}

TEST_F(StopLossTableTest, FindAnswersTheLowestIndexWhateverItsState) {
  const int32_t a = Place(500010, 77);
  const int32_t b = Place(500010, 77);  // a twin, as a scan would see it
  ASSERT_LT(a, b);
  StopLossAt(a)->state = SlReturned;
  EXPECT_EQ(FindStopLossRecord(500010, 77), a);
  // Moving the first twin to order id 78 leaves the second as the only record filed under 77.
  SetStopLossKey(a, 500010, 78);
  EXPECT_EQ(FindStopLossRecord(500010, 77), b);
  EXPECT_EQ(FindStopLossRecord(500010, 78), a);
  EXPECT_EQ(FindStopLossRecord(500011, 77), -1);
  // A whole record copied in is filed again under what it holds.
  StopLossRecord copy = *StopLossAt(b);
  copy.exchangeOrderId = 79;
  *StopLossAt(b) = copy;
  RekeyStopLossRecord(b);
  EXPECT_EQ(FindStopLossRecord(500010, 77), -1);
  EXPECT_EQ(FindStopLossRecord(500010, 79), b);
}

TEST_F(StopLossTableTest, ClearFreesButKeepsScripIndexLocationAndText) {
  const int32_t i = Place(500010, 5);
  // The reference stays good through the test because nothing here grows the table.
  StopLossRecord& r = *StopLossAt(i);
  r.scripIndex = 3;
  r.locationId = 1234567890123456;
  r.replyText[0] = 'Z';
  r.clientType = 90;
  r.marketProtection = -100;
  r.totalQty = 10;
  ClearStopLossRecord(i);
  EXPECT_EQ(int16_t(r.state), SlFree);
  EXPECT_EQ(int32_t(r.scripCode), 0);
  EXPECT_EQ(int64_t(r.exchangeOrderId), 0);
  EXPECT_EQ(int32_t(r.totalQty), 0);
  EXPECT_EQ(int16_t(r.clientType), 30);
  EXPECT_EQ(int16_t(r.marketProtection), 250);
  EXPECT_EQ(int32_t(r.scripIndex), 3);
  EXPECT_EQ(int64_t(r.locationId), 1234567890123456);
  EXPECT_EQ(r.replyText[0], 'Z');
  EXPECT_EQ(FindStopLossRecord(500010, 5), -1);
}

TEST_F(StopLossTableTest, RefusesBeyondWhatSixteenBitIndexesReach) {
  StopLossTableState& t = StopLossTable();
  while (int32_t(t.records.size()) < kStopLossTableMost) ASSERT_EQ(ExpandStopLossTable(), 1);
  EXPECT_EQ(t.highIndex, 65535);
  // The state is not part of the key, so it can be written directly without refiling.
  for (StopLossRecord& r : t.records) r.state = SlPending;
  // No record is free and growth is refused, so there is one box and -1, while current goes back
  // to 0.
  EXPECT_EQ(TakeStopLossRecord(), -1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("Table Full"), std::string::npos);
  // The last growth step adds only 536 records: 65000 + 536 = 65536.
  EXPECT_EQ(t.records.size(), 65536u);
  EXPECT_GE(t.current, 0);  // never left at -1 for a later write
}

}  // namespace

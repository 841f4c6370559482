// The workstation's ring intake against rings written by hand.
#include "ipc/broadcast_intake.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "ipc/shared_objects.h"
#include "kolvin/tests/broadcast_workstation.h"
#include "kolvin/tests/kolvin_test_support.h"
#include "platform/kernel/kernel_namespace.h"
#include "protocol/byte_reader.h"
#include "testing/support/child_process.h"
#include "ipc/market_tables.h"

namespace {

using kolvintest::BroadcastWorkstation;

// Each test fills slots and header positions by hand, passes a notice to the intake and compares
// the slots that were handled, in order. No receiver runs, so a test can set up states that depend
// on timing.
class BroadcastIntakeRings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The namespace has to be set before Create, which makes the named mappings and semaphores; a
    // fresh one keeps tests from meeting each other's objects.
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    kolvintest::SmallMarket market;
    ASSERT_TRUE(ws.Create(market.detMap, market.qel, market.qelDerv)) << ws.Error();
  }
  // Writes a record of `code` into a ring slot as the receiver does.
  void Put(int ring, uint32_t slot, int32_t code) {
    // Callers count rings from 1 as the notices do, while Ring() counts from 0.
    ipc::BroadcastSlot& s = ws.Ring(ring - 1).slots[slot];
    std::memset(&s, 0, sizeof s);
    s.full = 1;
    protocol::StoreLe32(s.record, static_cast<uint32_t>(code));
    // The slot number goes in behind the code, so a test can tell from the copied bytes which slot
    // they came from.
    protocol::StoreLe32(s.record + 4, slot);
  }
  std::vector<uint32_t> Slots() {
    std::vector<uint32_t> slots;
    for (const auto& r : ws.Records()) slots.push_back(r.slot);
    return slots;
  }
  BroadcastWorkstation ws;
};

// The first notice covers only slot 0, but the header already says 2, so both records are taken.
// The second covers slot 1, which is behind the read position by then, and just raises the count
// of notices already read.
TEST_F(BroadcastIntakeRings, ABatchNoticeAlreadyReadByAnEarlierPassTakesNothing) {
  Put(1, 0, 1906);
  Put(1, 1, 1901);
  ws.Header(0).nextWrite = 2;
  ws.Process(1, ipc::PackPositionedBatch(0, 1));  // the header had moved on: both are read
  ws.Process(1, ipc::PackPositionedBatch(1, 2));  // the second batch's own notice
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(ws.Intake().tally.noticesAlreadyRead, 1u);
  Put(1, 2, 1901);
  ws.Header(0).nextWrite = 3;
  ws.Process(1, ipc::PackPositionedBatch(2, 3));
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{0, 1, 2}));
  ws.Process(1, 1);  // an older receiver's unmarked slot: the header is read as ever
  EXPECT_EQ(ws.Intake().tally.noticesAlreadyRead, 1u);
}

TEST_F(BroadcastIntakeRings, ANoticeThatFindsTwoRecordsHandlesBothAndTheNextFindsNothing) {
  Put(1, 0, 1906);
  Put(1, 1, 1901);
  ws.Header(0).nextWrite = 2;
  ws.Process(1, 0);
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{0, 1}));
  // Taking a record frees its slot for the writer, and the read position follows the write
  // position to 2.
  EXPECT_EQ(uint32_t(ws.Ring(0).slots[0].full), 0u);
  EXPECT_EQ(uint32_t(ws.Header(0).nextRead), 2u);
  ws.Process(1, 1);  // the second record's own notice
  EXPECT_EQ(ws.Records().size(), 2u);
  const auto records = ws.Records();
  EXPECT_EQ(records[1].code, 1901);
  EXPECT_EQ(records[1].bytes.size(), ipc::kBroadcastRecordSize);
  EXPECT_EQ(protocol::LoadLe32(records[1].bytes.data() + 4), 1u);
}

// With both positions at 7 the ring looks empty, yet slot 7 is full.
TEST_F(BroadcastIntakeRings, ARecordWrittenBeforeTheHeaderMovedIsFoundByTheScan) {
  Put(2, 7, 1905);
  ws.Header(1).nextWrite = 7;
  ws.Header(1).nextRead = 7;
  ws.Process(2, 7);
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{7}));
}

TEST_F(BroadcastIntakeRings, ACompletelyFullRingIsEmptiedInOneCallOldestFirst) {
  // The oldest record is in slot 250: i = 0 gives 250, i = 349 gives 599, i = 350 wraps to 0 and i
  // = 599 ends at 249.
  for (uint32_t i = 0; i < ipc::kRingSlots; ++i) Put(1, (250 + i) % ipc::kRingSlots, 1901);
  ws.Header(0).nextWrite = 250;
  ws.Header(0).nextRead = 250;
  ws.Process(1, 249);
  const auto slots = Slots();
  ASSERT_EQ(slots.size(), ipc::kRingSlots);
  EXPECT_EQ(slots.front(), 250u);
  EXPECT_EQ(slots.back(), 249u);
}

// The end of a batch is exclusive: 598 to 1 takes slots 598, 599 and 0. Slot 1 is full as well but
// stays until the batch 1 to 2 names it.
TEST_F(BroadcastIntakeRings, Ring3ReadsItsBatchAndNothingElse) {
  Put(3, 598, 1903);
  Put(3, 599, 1904);
  Put(3, 0, 1949);
  Put(3, 1, 2016);
  ws.Process(3, ipc::PackRing3Batch(598, 1));  // wraps at 600
  EXPECT_EQ(Slots(), (std::vector<uint32_t>{598, 599, 0}));
  ws.Process(3, ipc::PackRing3Batch(1, 1));  // start = end: nothing
  EXPECT_EQ(ws.Records().size(), 3u);
  ws.Process(3, ipc::PackRing3Batch(1, 2));
  EXPECT_EQ(ws.Records().size(), 4u);
  ws.Process(3, ipc::PackRing3Batch(5, 700));  // outside the ring: refused
  EXPECT_EQ(ws.Records().size(), 4u);
}

TEST_F(BroadcastIntakeRings, OnlyRingsOneToThreeAreRead) {
  Put(1, 0, 1906);
  ws.Header(0).nextWrite = 1;
  EXPECT_EQ(ProcessBroadcastRing(ws.Intake(), 4, 0), 0);
  EXPECT_EQ(ProcessBroadcastRing(ws.Intake(), 0, 0), 0);
  // The full flag shows that the refused calls did not touch ring 1; the last call then takes that
  // same record.
  EXPECT_EQ(uint32_t(ws.Ring(0).slots[0].full), 1u);
  EXPECT_EQ(ProcessBroadcastRing(ws.Intake(), 1, 0), 1);
}

TEST_F(BroadcastIntakeRings, ARingSemaphoreHeldByAnotherNeverHangsTheIntake) {
  // A short limit keeps the test quick, since the intake has to run into it.
  ws.Intake().waitLimit = platform::milliseconds(50);
  Put(1, 0, 1906);
  ws.Header(0).nextWrite = 1;
  // The semaphore is created with a single count, so holding it here shuts the intake out until
  // the release below.
  ASSERT_TRUE(platform::Acquired(ws.RingSemaphore(0).Wait(platform::seconds(1))));
  ws.Process(1, 0);
  EXPECT_TRUE(ws.Records().empty());
  EXPECT_EQ(ws.Intake().tally.semaphoreFailures, 1u);
  EXPECT_EQ(uint32_t(ws.Ring(0).slots[0].full), 1u);  // left for the next notice
  ws.RingSemaphore(0).Release();
  ws.Process(1, 0);
  EXPECT_EQ(ws.Records().size(), 1u);
}

TEST(BroadcastIntakeTally, WithoutHandlersCountsByCodeAndLogsEachRecord) {
  setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
  kolvintest::SmallMarket market;
  BroadcastWorkstation ws;
  ASSERT_TRUE(ws.Create(market.detMap, market.qel, market.qelDerv));
  BroadcastIntakeState& intake = ws.Intake();
  // With the handlers removed, the tally and the log are the only traces a record leaves.
  for (auto& h : intake.handlers) h = nullptr;
  std::FILE* log = std::tmpfile();
  intake.log = log;
  for (uint32_t slot = 0; slot < 3; ++slot) {
    ipc::BroadcastSlot& s = ws.Ring(1).slots[slot];
    s.full = 1;
    // Slots 0 and 2 carry 1905 and slot 1 carries 1908, which gives the counts 2 and 1 below.
    protocol::StoreLe32(s.record, slot == 1 ? 1908u : 1905u);
  }
  ws.Header(1).nextWrite = 3;
  // The result is 1 although three records are read, so it is not a record count.
  EXPECT_EQ(ProcessBroadcastRing(intake, 2, 2), 1);
  EXPECT_EQ(intake.tally.records[1], 3u);
  EXPECT_EQ(intake.tally.byCode[1][1905], 2u);
  EXPECT_EQ(intake.tally.byCode[1][1908], 1u);
  // The intake wrote through this same stream, so it has to go back to the start before reading.
  std::rewind(log);
  char line[64] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, log));
  // A line holds the ring counted from 1, the slot and the code, whereas the tally's arrays count
  // rings from 0.
  EXPECT_STREQ(line, "2, 0, 1905\n");
  std::fclose(log);
}

TEST(BroadcastIntakeTally, TextsAreCutAtTheirFieldNotAtAMissingTerminator) {
  // All eleven characters are text, so there is no zero to stop at and the size of the field must
  // end it.
  const char field[11] = {'A', 'U', 'C', 'T', 'I', 'O', 'N', '1', '2', '3', '4'};
  EXPECT_EQ(BroadcastText(field), "AUCTION1234");
  // Here the zero at index 2 ends the text, and the X behind it must not appear.
  const char shorter[11] = {'A', 'B', 0, 'X'};
  EXPECT_EQ(BroadcastText(shorter), "AB");
}

}  // namespace

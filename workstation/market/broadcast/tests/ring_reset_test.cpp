// The rings made ready for a new broadcast receiver after the old one died
// holding a semaphore in the middle of its writing.
#include <gtest/gtest.h>

#include "ipc/broadcast_records.h"
#include "ipc/broadcast_ring_reset.h"
#include "workstation/market/broadcast/tests/broadcast_fixture.h"

namespace broadcast_test {
namespace {

class RingReset : public BroadcastFixture {};

TEST_F(RingReset, ADeadWritersSemaphoresComeBackAndTheNewWriterStartsAtZero) {
  const ipc::TimeRecord time{1908, 1, 10, 15, 0, 0};
  for (int i = 0; i < 3; ++i) Deliver(2, time);
  // The old receiver died inside ring 2's slot and ring 1's header, with a
  // record of ring 1 placed and never announced.
  ASSERT_TRUE(platform::Acquired(data_[1].Wait(platform::seconds(1))));
  ASSERT_TRUE(platform::Acquired(guard_[0].Wait(platform::seconds(1))));
  rings_[0]->slots[7].full = 1;
  headers_[0]->nextWrite = 8;

  EXPECT_EQ(ResetRingsForNewWriter(BroadcastIntake()), 2);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(data_[r].Count(), 1) << r;
    EXPECT_EQ(guard_[r].Count(), 1) << r;
    for (const ipc::BroadcastSlot& slot : rings_[r]->slots) EXPECT_EQ(uint32_t(slot.full), 0u);
  }
  EXPECT_EQ(uint32_t(headers_[0]->nextWrite), 0u);
  EXPECT_EQ(uint32_t(headers_[1]->nextWrite), 0u);
  EXPECT_EQ(uint32_t(headers_[1]->nextRead), 0u);

  // The new writer's first record, at slot 0, is taken at once.
  const uint64_t before = BroadcastIntake().tally.records[1].load();
  Deliver(2, time);
  EXPECT_EQ(BroadcastIntake().tally.records[1].load(), before + 1);
  EXPECT_EQ(uint32_t(headers_[1]->nextRead), 1u);
}

}  // namespace
}  // namespace broadcast_test

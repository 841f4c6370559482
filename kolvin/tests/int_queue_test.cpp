/*
 * Exercises the fixed-size queue that holds datagrams between routing and decoding. Store appends
 * until the slots are used up; after that it drops the new datagram or, when asked to, overwrites
 * a queued one that the given predicate accepts. TakeNext hands datagrams back oldest first, and
 * the queue must be allocated and given its semaphore before either call.
 */
#include "kolvin/int_queue.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "kolvin/datagram_routing.h"
#include "kolvin/tests/kolvin_test_support.h"
#include "protocol/byte_reader.h"
#include "testing/support/child_process.h"

namespace kolvin {
namespace {

// The code is little-endian here, as it stands in a queued datagram, and `size` must be at least 4
// to hold it.
std::vector<uint8_t> Queued(int32_t code, size_t size = 8) {
  std::vector<uint8_t> d(size, 0xAB);
  protocol::StoreLe32(d.data(), static_cast<uint32_t>(code));
  return d;
}

// Accepts the codes that may be overwritten, so displacing datagrams never push each other out.
bool NotDisplacing(int32_t code) { return !IsDisplacingCode(code); }

class FeedQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the semaphore is created, so that its name falls in this test's own namespace.
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    ASSERT_TRUE(queue.Allocate());
    ASSERT_TRUE(queue.CreateSemaphore("intqueuedata2_semaphore"));
  }
  // Fills every slot, with `lastCode` in the newest and 1905 in the others. The write position has
  // then wrapped round to 0.
  void Fill(int32_t lastCode) {
    for (uint32_t i = 0; i < kQueueSlots; ++i) {
      ASSERT_EQ(queue.Store(Queued(i + 1 == kQueueSlots ? lastCode : 1905)).kind, IntQueue::Stored::kStored);
    }
  }
  IntQueue queue;
};

TEST_F(FeedQueue, KeepsTheReceivedLengthAndZeroesTheRest) {
  std::vector<uint8_t> work(ipc::kBroadcastRecordSize, 0xFF);
  ASSERT_EQ(queue.Store(Queued(1901, 2048)).kind, IntQueue::Stored::kStored);
  ASSERT_EQ(queue.Store(Queued(1905, 6)).kind, IntQueue::Stored::kStored);
  uint32_t length = 0;
  int32_t code = 0;
  ASSERT_EQ(queue.TakeNext(work, length, code), IntQueue::Taken::kTaken);
  EXPECT_EQ(length, 2048u);  // the whole datagram, not a shortened copy
  EXPECT_EQ(code, 1901);
  ASSERT_EQ(queue.TakeNext(work, length, code), IntQueue::Taken::kTaken);
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(queue.TakeNext(work, length, code), IntQueue::Taken::kEmpty);
}

TEST_F(FeedQueue, AFullQueueDropsTheNewDatagram) {
  Fill(1905);
  const IntQueue::Stored s = queue.Store(Queued(1901));
  EXPECT_EQ(s.kind, IntQueue::Stored::kDropped);
  // Both positions are 0 although the queue is full, so equal positions alone do not mean that it
  // is empty.
  EXPECT_EQ(s.writePosition, 0u);
  EXPECT_EQ(s.readPosition, 0u);
  EXPECT_EQ(s.existingCode, 1905);
}

TEST_F(FeedQueue, SessionNewsDisplacesTheNewestOtherDatagramInPlace) {
  Fill(1947);
  IntQueue::Stored s = queue.Store(Queued(1905), true, NotDisplacing);
  EXPECT_EQ(s.kind, IntQueue::Stored::kReplaced);
  EXPECT_EQ(s.slot, kQueueSlots - 1);
  EXPECT_EQ(s.existingCode, 1947);
  EXPECT_EQ(queue.UnguardedWritePosition(), 0u);  // the write position stays
  // Now every queued datagram displaces nothing: the next one is dropped.
  s = queue.Store(Queued(1905), true, NotDisplacing);
  EXPECT_EQ(s.kind, IntQueue::Stored::kDropped);
  // The replaced slot holds the new datagram at its old place in the queue.
  std::vector<uint8_t> work(ipc::kBroadcastRecordSize);
  uint32_t length = 0;
  int32_t code = 0;
  // The replacement sits in the last slot, so the code left after the final take is the new 1905
  // and not 1947.
  for (uint32_t i = 0; i < kQueueSlots; ++i) ASSERT_EQ(queue.TakeNext(work, length, code), IntQueue::Taken::kTaken);
  EXPECT_EQ(code, 1905);
}

TEST_F(FeedQueue, TheOldestDatagramIsNeverDisplaced) {
  // Only the slot at the read position holds a datagram of another kind.
  ASSERT_EQ(queue.Store(Queued(1947)).kind, IntQueue::Stored::kStored);
  // Slot 0 is the one the predicate would accept, but it is next to be read. The drop below also
  // depends on 1902 being a displacing code; otherwise a later slot would have been replaced.
  for (uint32_t i = 1; i < kQueueSlots; ++i) ASSERT_EQ(queue.Store(Queued(1902)).kind, IntQueue::Stored::kStored);
  EXPECT_EQ(queue.Store(Queued(2002), true, NotDisplacing).kind, IntQueue::Stored::kDropped);
}

}  // namespace
}  // namespace kolvin

#include "platform/kernel/thread_queue.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

TEST(ThreadQueue, RangeFilterTakesOnlyMatchingMessagesInOrder) {
  ThreadQueue& q = ThreadQueue::Current();
  q.Post(0, 100, 1, 0);
  q.Post(7, 1129, 2, 0);
  q.Post(0, 1130, 3, 0);
  q.Post(0, 25028, 4, 0);
  Message m;
  ASSERT_TRUE(q.Peek(m, {0, 1129, 1200}));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(q.Peek(m, {kThreadMessagesOnly, 1129, 1200}));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(q.Peek(m, {7, 0, 0}));
  ASSERT_TRUE(q.Peek(m, {}, false));
  EXPECT_EQ(m.message, 100u);
  ASSERT_TRUE(q.Get(m));
  EXPECT_EQ(m.message, 100u);
  ASSERT_TRUE(q.Get(m));
  EXPECT_EQ(m.message, 25028u);
  EXPECT_FALSE(q.Peek(m));
}

TEST(ThreadQueue, QuitEndsGetAfterPostedMessages) {
  ThreadQueue& q = ThreadQueue::Current();
  q.Post(0, 500, 0, 0);
  q.PostQuit(3);
  Message m;
  ASSERT_TRUE(q.Get(m));
  EXPECT_EQ(m.message, 500u);
  EXPECT_FALSE(q.Get(m));
  EXPECT_EQ(m.wParam, 3u);
}

TEST(ThreadQueue, FullQueueRefusesAndCounts) {
  ThreadQueue q(1);
  for (size_t i = 0; i < ThreadQueue::kCapacity; ++i) ASSERT_TRUE(q.Post(0, 1, i, 0));
  EXPECT_FALSE(q.Post(0, 1, 0, 0));
  EXPECT_EQ(q.DroppedCount(), 1u);
  EXPECT_EQ(q.PostedCount(), ThreadQueue::kCapacity);
}

TEST(ThreadQueue, SentWorkRunsOnOwnerWhileItWaits) {
  ThreadQueue& mine = ThreadQueue::Current();
  std::thread::id ranOn;
  bool done = false;
  std::thread other([&] {
    mine.PushSent([&] {
      ranOn = std::this_thread::get_id();
      done = true;
    });
    mine.Wake();
  });
  EXPECT_TRUE(mine.WaitUntilDone([&] { return done; }, Now() + seconds(10)));
  other.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(ThreadQueue, TimedWaitFollowsTheManualClock) {
  ScopedManualClock clock;
  ThreadQueue& q = ThreadQueue::Current();
  TimePoint deadline = Now() + seconds(30);
  std::thread driver([&] {
    std::this_thread::sleep_for(milliseconds(20));
    clock->Advance(seconds(31));
  });
  // A wake or a message from elsewhere may end a wait early; only the clock ends it false.
  bool timedOut = false;
  for (int i = 0; i < 1000 && !timedOut; ++i) {
    timedOut = !q.Wait(deadline);
    Message stray;
    while (q.PostedCount() > 0 && q.Peek(stray)) {
    }
  }
  EXPECT_TRUE(timedOut);
  EXPECT_GE(Now(), deadline);
  driver.join();
}

TEST(ThreadQueue, FindsQueuesOfLiveThreadsOnly) {
  ThreadId id = 0;
  std::thread t([&] {
    ThreadQueue::Current();
    id = CurrentThreadId();
    EXPECT_NE(ThreadQueue::Find(id), nullptr);
  });
  t.join();
  EXPECT_EQ(ThreadQueue::Find(id), nullptr);
  EXPECT_EQ(ThreadQueue::Find(CurrentThreadId()).get(), &ThreadQueue::Current());
}

}  // namespace
}  // namespace platform

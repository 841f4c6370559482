/*
 * Checks that a started thread has its id and queue when Start returns, that a priority request is
 * accepted whatever the system allows, and that a bounded Join gives up without stopping the
 * thread. The bodies spin or sleep until an atomic flag is set, so the checks before that run
 * while the thread is surely alive.
 */
#include "platform/kernel/thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace platform {
namespace {

TEST(Thread, QueueAndIdAreReadyBeforeTheBodyRuns) {
  std::atomic<bool> go{false};
  Thread collector = Thread::Start("UmsCollectorThread", [&] {
    while (!go) std::this_thread::yield();
    Message m;
    ThreadQueue::Current().Get(m, {kThreadMessagesOnly, 25028, 25029});
    EXPECT_EQ(m.message, 25029u);
  }, ThreadPriority::kBelowNormal);
  ASSERT_TRUE(collector.IsStarted());
  EXPECT_NE(collector.Id(), 0u);
  EXPECT_NE(collector.Id(), CurrentThreadId());
  std::shared_ptr<ThreadQueue> queue = collector.Queue();
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(queue->Owner(), collector.Id());
  EXPECT_TRUE(queue->Post(0, 25029, 0, 0)) << "a post before the body runs is kept";
  go = true;
  EXPECT_TRUE(collector.Join(seconds(20)));
  EXPECT_TRUE(collector.Finished());
  EXPECT_EQ(collector.Queue(), nullptr);
}

TEST(Thread, PriorityIsAlwaysAccepted) {
  const ThreadPriority all[] = {ThreadPriority::kIdle,        ThreadPriority::kLowest,
                                ThreadPriority::kBelowNormal, ThreadPriority::kNormal,
                                ThreadPriority::kAboveNormal, ThreadPriority::kHighest,
                                ThreadPriority::kTimeCritical};
  for (ThreadPriority p : all) {
    std::atomic<bool> stop{false};
    Thread t = Thread::Start("worker", [&] {
      while (!stop) std::this_thread::yield();
    }, p);
    ASSERT_TRUE(t.IsStarted());
    // Priority reports the level asked for, even where the system refused the nice value;
    // PriorityApplied would tell the difference.
    EXPECT_EQ(t.Priority(), p);
    EXPECT_TRUE(t.SetPriority(ThreadPriority::kBelowNormal));
    EXPECT_EQ(t.Priority(), ThreadPriority::kBelowNormal);
    stop = true;
    EXPECT_TRUE(t.Join(seconds(20)));
  }
}

TEST(Thread, JoinGivesUpOnTheManualClockAndLeavesTheThreadRunning) {
  std::atomic<bool> stop{false};
  Thread monitor = Thread::Start("UmsMonitorThread", [&] {
    while (!stop) std::this_thread::sleep_for(milliseconds(1));
  });
  {
    // Limited to this block, so the last Join below measures its 20 seconds without this clock.
    ScopedManualClock clock;
    std::atomic<bool> joined{false};
    std::thread driver([&] {
      // Join takes its deadline from the clock at a moment the driver cannot know, and one big
      // step made before that would be lost. Small steps go on until Join returns; 20 of them
      // cover its 2 seconds.
      for (int step = 0; step < 10000 && !joined; ++step) {
        clock->Advance(milliseconds(100));
        std::this_thread::sleep_for(milliseconds(1));
      }
    });
    EXPECT_FALSE(monitor.Join(seconds(2)));
    joined = true;
    driver.join();
  }
  EXPECT_FALSE(monitor.Finished()) << "a thread is never killed";
  stop = true;
  EXPECT_TRUE(monitor.Join(seconds(20)));
}

}  // namespace
}  // namespace platform

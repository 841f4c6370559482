/*
 * Exercises the message queue a thread owns: filtered looks, quit, capacity, sent work, timed
 * waits, lookup by id, readiness sources and inboxes. ThreadQueue::Current() belongs to the
 * calling thread and outlives a test, so tests that use it on the main thread share one queue and
 * must leave it drained. Tests that attach a source or inbox run on a thread of their own, whose
 * queue ends with it. There an event descriptor stands for the outside world: a write makes it
 * ready, and one read takes the whole count. Delivered message numbers go into a vector that the
 * main thread compares after the join.
 */
#include "platform/kernel/thread_queue.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace platform {
namespace {

TEST(ThreadQueue, RangeFilterTakesOnlyMatchingMessagesInOrder) {
  ThreadQueue& q = ThreadQueue::Current();
  q.Post(0, 100, 1, 0);
  q.Post(7, 1129, 2, 0);
  q.Post(0, 1130, 3, 0);
  q.Post(0, 25028, 4, 0);
  Message m;
  // A filter is window, first, last. Window 0 accepts any window, so this takes 1129 although it
  // was posted to window 7.
  ASSERT_TRUE(q.Peek(m, {0, 1129, 1200}));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(q.Peek(m, {kThreadMessagesOnly, 1129, 1200}));
  EXPECT_EQ(m.wParam, 3u);
  // First and last both 0 mean no range. The only message for window 7 was taken above.
  EXPECT_FALSE(q.Peek(m, {7, 0, 0}));
  // With remove false the message stays at the head, and the Get that follows returns 100 once
  // more.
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
  // Get is false for WM_QUIT, which comes only after the posted messages and carries the exit code
  // in wParam. Taking it clears the flag, so the shared queue is left without a quit.
  EXPECT_FALSE(q.Get(m));
  EXPECT_EQ(m.wParam, 3u);
}

TEST(ThreadQueue, FullQueueRefusesAndCounts) {
  // Built directly, not through Current(), so it is not registered and filling it leaves this
  // thread's own queue alone.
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
  // PushSent only queues the work. RunSent, inside WaitUntilDone, runs it on the owner, so ranOn
  // and done are touched by one thread and need no atomics.
  std::thread other([&] {
    mine.PushSent([&] {
      ranOn = std::this_thread::get_id();
      done = true;
    });
    // This may land after WaitUntilDone has returned. woken_ then stays set and ends the next Wait
    // on this queue early.
    mine.Wake();
  });
  EXPECT_TRUE(mine.WaitUntilDone([&] { return done; }, Now() + seconds(10)));
  other.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(ThreadQueue, TimedWaitFollowsTheManualClock) {
  ScopedManualClock clock;
  ThreadQueue& q = ThreadQueue::Current();
  // Taken after the manual clock is in place, so the driver's step of 31 seconds passes these 30
  // without real waiting.
  TimePoint deadline = Now() + seconds(30);
  std::thread driver([&] {
    std::this_thread::sleep_for(milliseconds(20));
    clock->Advance(seconds(31));
  });
  // A wake or a message from elsewhere may end a wait early; only the clock ends it false.
  bool timedOut = false;
  for (int i = 0; i < 1000 && !timedOut; ++i) {
    // Wait returns true at once while a message is queued, so strays are taken out below before
    // waiting again.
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
  // The join also covers the thread's thread_local destructors, and the queue holder's destructor
  // is what erases the registry entry.
  t.join();
  EXPECT_EQ(ThreadQueue::Find(id), nullptr);
  EXPECT_EQ(ThreadQueue::Find(CurrentThreadId()).get(), &ThreadQueue::Current());
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

constexpr uint32_t kReady = 0x0400 + 1;
constexpr uint32_t kMark = 0x0400 + 2;

// An event descriptor standing for sockets: each collect that finds it set
// posts one kReady.
class EventSource final : public ReadinessSource {
 public:
  // Non-blocking, so a Collect with nothing to read gets an error from read at once instead of
  // stalling the Post or Peek that asked.
  explicit EventSource(ThreadQueue& queue) : queue_(queue), fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~EventSource() override { close(fd_); }
  int Descriptor() const override { return fd_; }
  void Collect() override {
    ++collects;
    uint64_t count = 0;
    // The read resets the count, so two MakeReady calls before one collect give a single kReady
    // with wParam 2. PostCollected is used because Post would call Collect again from inside it.
    if (read(fd_, &count, sizeof count) == sizeof count) queue_.PostCollected(Message{0, kReady, count, 0});
  }
  void SetServedByOwner(bool served) override { served_ = served; }
  void MakeReady() {
    uint64_t one = 1;
    ASSERT_EQ(write(fd_, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  }
  std::atomic<bool> served_{false};
  std::atomic<int> collects{0};

 private:
  ThreadQueue& queue_;
  const int fd_;
};

// A loop whose waits return at once. WatchDescriptor is left to the base class; the test below
// expects that to decline, so that under this loop the owner does not serve the source.
class NoEvents final : public ExternalEventLoop {
 public:
  void WaitForEvents(std::optional<TimePoint>) override {}
  void Wake() override {}
};

TEST(ThreadQueue, ASourceWakesTheOwnerAloneAndIsCollectedBeforeAnyLaterPost) {
  std::vector<uint32_t> order;
  std::thread owner([&] {
    ThreadQueue& q = ThreadQueue::Current();
    std::shared_ptr<EventSource> source;
    auto attached = q.AttachReadiness([&] { return source = std::make_shared<EventSource>(q); });
    ASSERT_EQ(attached.get(), source.get());
    // The queue returns the source it already holds without calling this factory.
    EXPECT_EQ(q.AttachReadiness([] { return nullptr; }).get(), source.get());  // one per queue
    EXPECT_TRUE(source->served_);

    // Nothing posted: the source's descriptor ends the wait, and the owner collects it.
    std::thread later([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      source->MakeReady();
    });
    const TimePoint deadline = Now() + seconds(5);
    while (q.PostedCount() == 0 && Now() < deadline) q.Wait(deadline);
    later.join();
    Message m;
    while (q.Peek(m)) order.push_back(m.message);

    // Ready before a post: told before it. A collected post takes no look.
    source->MakeReady();
    // Post asks the source first, so its kReady is queued ahead of this kMark.
    q.Post(0, kMark, 0, 0);
    source->MakeReady();
    // Queued without a look, so the second kReady stays unread until Peek has emptied the queue
    // and asks the source. The loop below therefore sees kReady, kMark, kMark, kReady.
    q.PostCollected(Message{0, kMark, 0, 0});
    while (q.Peek(m)) order.push_back(m.message);

    NoEvents loop;
    q.SetExternalEventLoop(&loop);
    EXPECT_FALSE(source->served_);
    q.SetExternalEventLoop(nullptr);
    EXPECT_TRUE(source->served_);
  });
  owner.join();
  EXPECT_EQ(order, (std::vector<uint32_t>{kReady, kReady, kMark, kMark, kReady}));
}

// One kMark, due from the moment it is armed until it is taken.
class OneDue final : public MessageGenerator {
 public:
  // With remove false the message is shown and stays due. PeekAsking makes such a trial call to
  // learn whether the source must be asked before a generated message is handed out.
  bool Generate(const MessageFilter&, bool remove, Message& out) override {
    if (!armed) return false;
    out = Message{0, kMark, 0, 0};
    if (remove) armed = false;
    return true;
  }
  std::optional<TimePoint> NextDue() override { return armed ? std::optional<TimePoint>(Now()) : std::nullopt; }
  bool armed = false;
};

TEST(ThreadQueue, ALookBeforeAWaitLeavesAReadySourceToTheWaitButNeverBehindAGeneratedMessage) {
  std::vector<uint32_t> order;
  std::thread owner([&] {
    ThreadQueue& q = ThreadQueue::Current();
    std::shared_ptr<EventSource> source;
    q.AttachReadiness([&] { return source = std::make_shared<EventSource>(q); });
    Message m;
    // A first wait takes the source into the owner's wait set.
    source->MakeReady();
    q.Wait(Now() + seconds(20));
    ASSERT_TRUE(q.PeekBeforeWait(m));
    order.push_back(m.message);

    // Ready again: the look leaves it to the wait, which ends at once and collects it.
    source->MakeReady();
    const int before = source->collects;
    // The queue is empty, there is no generator, and the first wait put the descriptor in the
    // epoll set, so the look returns false without a Collect.
    EXPECT_FALSE(q.PeekBeforeWait(m));
    EXPECT_EQ(source->collects, before);
    q.Wait(Now() + seconds(20));
    ASSERT_TRUE(q.PeekBeforeWait(m));
    order.push_back(m.message);

    // A generated message due as well: the source is asked first, as a plain look does.
    OneDue due;
    q.SetGenerator(&due);
    // The first look finds the generator due, so it collects the source and returns kReady. The
    // second collects nothing and takes kMark, which disarms the generator; the third ends the
    // loop.
    due.armed = true;
    source->MakeReady();
    while (q.PeekBeforeWait(m)) order.push_back(m.message);
    // The queue keeps a bare pointer and outlives this lambda, so it must let go of the generator
    // before due is destroyed.
    q.SetGenerator(nullptr);
  });
  owner.join();
  EXPECT_EQ(order, (std::vector<uint32_t>{kReady, kReady, kReady, kMark}));
}

TEST(ThreadQueue, WhatTheInboxBringsAfterAQuietWaitIsPostedWithoutAskingTheSourceAgain) {
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ASSERT_GE(fd, 0);
  std::vector<uint32_t> order;
  // No real difference can be -1, so an owner that gives up at an early assertion cannot pass the
  // check for 0.
  std::atomic<int> quietCollects{-1};
  std::thread owner([&] {
    ThreadQueue& q = ThreadQueue::Current();
    std::shared_ptr<EventSource> source;
    q.AttachReadiness([&] { return source = std::make_shared<EventSource>(q); });
    auto inbox = std::make_shared<SharedInbox>();
    inbox->descriptor = fd;
    inbox->serve = [&] {
      uint64_t count = 0;
      // Post, not PostCollected: whether the source is asked again is then up to the queue, which
      // is what this test measures.
      if (read(fd, &count, sizeof count) == sizeof count) q.Post(0, kMark, 0, 0);
    };
    ASSERT_TRUE(q.WatchInbox(inbox));
    Message m;
    // The source's descriptor joins the wait set at the first wait.
    source->MakeReady();
    q.Wait(Now() + seconds(20));
    while (q.Peek(m)) order.push_back(m.message);

    // The inbox alone: its post asks nothing more.
    const int before = source->collects;
    uint64_t one = 1;
    ASSERT_EQ(write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    // Only the inbox is ready here, so EpollSlice notes that the source was just asked, and the
    // Post inside serve skips Collect.
    q.Wait(Now() + seconds(20));
    quietCollects = source->collects - before;
    ASSERT_TRUE(q.PeekBeforeWait(m));
    order.push_back(m.message);

    // Both ready for the same wait: the source is told ahead of the inbox's post.
    source->MakeReady();
    ASSERT_EQ(write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    // Either event may be handled first. If it is the inbox, its Post collects the source before
    // queuing, so kReady still precedes kMark.
    q.Wait(Now() + seconds(20));
    while (q.Peek(m)) order.push_back(m.message);
    q.WatchInbox(nullptr);
  });
  owner.join();
  close(fd);
  EXPECT_EQ(quietCollects.load(), 0);
  EXPECT_EQ(order, (std::vector<uint32_t>{kReady, kMark, kReady, kMark}));
}

TEST(ThreadQueue, AnInboxIsServedOnTheWatchingThreadAndRefusedUnderAnExternalLoop) {
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ASSERT_GE(fd, 0);
  std::promise<void> watching;
  std::atomic<ThreadId> servedOn{0};
  std::thread owner([&] {
    ThreadQueue& q = ThreadQueue::Current();
    auto inbox = std::make_shared<SharedInbox>();
    inbox->descriptor = fd;
    inbox->serve = [&] {
      uint64_t count = 0;
      if (read(fd, &count, sizeof count) != sizeof count) return;
      servedOn = CurrentThreadId();
      q.PostCollected(Message{0, kReady, count, 0});
    };
    // Runs on the owner during its first wait, once the descriptor is in the epoll set; the main
    // thread holds back its write until then. A promise can be set only once, so this inbox must
    // not be watched a second time.
    inbox->nowWatched = [&] { watching.set_value(); };
    EXPECT_TRUE(q.WatchInbox(inbox));
    Message m;
    const TimePoint deadline = Now() + seconds(20);
    while (!q.Peek(m) && Now() < deadline) q.Wait(deadline);
    EXPECT_EQ(m.message, kReady);
    EXPECT_EQ(servedOn.load(), CurrentThreadId());

    NoEvents loop;
    q.SetExternalEventLoop(&loop);
    // Setting the loop has already dropped the inbox, and a new one is refused because the loop's
    // waits would not watch it. Passing null is accepted.
    EXPECT_FALSE(q.WatchInbox(inbox));
    q.SetExternalEventLoop(nullptr);
    EXPECT_TRUE(q.WatchInbox(nullptr));
  });
  watching.get_future().wait();
  uint64_t one = 1;
  ASSERT_EQ(write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  owner.join();
  close(fd);
}

}  // namespace
}  // namespace platform

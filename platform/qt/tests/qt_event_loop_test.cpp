// The model's queue and Qt's events share the main thread: a wait for a
// message runs Qt's events, and posts from anywhere wake it.
#include "platform/qt/qt_event_loop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/kernel/thread_queue.h"
#include "platform/qt/tests/test_display.h"

namespace platform {
namespace {

constexpr uint32_t kTestMessage = 0x8123;

TEST(QtEventLoop, DisplayRunsOffscreen) {
  ASSERT_TRUE(qt_testing::TestDisplay().Active());
  EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  EXPECT_TRUE(DisplayActive());
}

TEST(QtEventLoop, QtEventsRunWhileTheQueueWaits) {
  ASSERT_TRUE(qt_testing::TestDisplay().Active());
  ThreadQueue& queue = ThreadQueue::Current();
  // A Qt timer's handler posts the message the queue waits for: it can only
  // arrive if the wait runs Qt's events.
  QTimer::singleShot(5, [&queue] { queue.Post(0, kTestMessage, 7, 0); });
  Message m;
  ASSERT_TRUE(queue.Get(m));
  EXPECT_EQ(m.message, kTestMessage);
  EXPECT_EQ(m.wParam, 7u);
}

TEST(QtEventLoop, PostFromAnotherThreadWakesTheWait) {
  ASSERT_TRUE(qt_testing::TestDisplay().Active());
  ThreadQueue& queue = ThreadQueue::Current();
  std::thread poster([&queue] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.Post(0, kTestMessage, 9, 0);
  });
  Message m;
  bool got = queue.Get(m);
  poster.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(m.wParam, 9u);
}

TEST(QtEventLoop, SentWorkFromAnotherThreadRunsOnTheGuiThread) {
  ASSERT_TRUE(qt_testing::TestDisplay().Active());
  ThreadQueue& queue = ThreadQueue::Current();
  std::thread::id ranOn;
  bool done = false;
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    queue.PushSent([&] {
      ranOn = std::this_thread::get_id();
      done = true;
    });
  });
  bool finished = queue.WaitUntilDone([&] { return done; }, Now() + std::chrono::seconds(30));
  sender.join();
  ASSERT_TRUE(finished);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(QtEventLoop, DeadlinePassesWithNothingToDo) {
  ASSERT_TRUE(qt_testing::TestDisplay().Active());
  ThreadQueue& queue = ThreadQueue::Current();
  EXPECT_FALSE(queue.Wait(Now() + std::chrono::milliseconds(15)));
  Message m;
  EXPECT_FALSE(queue.Peek(m));
}

TEST(QtEventLoop, QuitEndsTheLoop) {
  ASSERT_TRUE(qt_testing::TestDisplay().Active());
  ThreadQueue& queue = ThreadQueue::Current();
  QTimer::singleShot(1, [&queue] { queue.PostQuit(3); });
  Message m;
  EXPECT_FALSE(queue.Get(m));
  EXPECT_EQ(m.wParam, 3u);
}

// An event descriptor standing for the thread's sockets: each collect that
// finds it set posts one kTestMessage, and says on which thread it ran.
class EventSource final : public ReadinessSource {
 public:
  explicit EventSource(ThreadQueue& queue) : queue_(queue) {}
  ~EventSource() override { close(fd_); }
  int Descriptor() const override { return fd_; }
  void Collect() override {
    uint64_t count = 0;
    if (read(fd_, &count, sizeof count) != sizeof count) return;
    collectedOn = std::this_thread::get_id();
    queue_.PostCollected(Message{0, kTestMessage, count, 0});
  }
  void SetServedByOwner(bool served) override { servedByOwner = served; }
  void MakeReady() {
    const uint64_t one = 1;
    (void)!write(fd_, &one, sizeof one);
  }

  std::atomic<bool> servedByOwner{false};
  std::thread::id collectedOn;

 private:
  ThreadQueue& queue_;
  const int fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

// The GUI thread's sockets are watched among Qt's own events: no thread of
// the socket layer stands between them and the thread that owns them.
TEST(QtEventLoop, TheGuiThreadCollectsItsOwnReadinessAmongQtsEvents) {
  ASSERT_TRUE(qt_testing::TestDisplay().Active());
  ThreadQueue& queue = ThreadQueue::Current();
  EventSource* made = nullptr;
  std::shared_ptr<ReadinessSource> source = queue.AttachReadiness([&] {
    auto fresh = std::make_shared<EventSource>(queue);
    made = fresh.get();
    return fresh;
  });
  ASSERT_NE(made, nullptr) << "the main thread's queue had a readiness source already";
  EXPECT_TRUE(made->servedByOwner);
  std::thread maker([made] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    made->MakeReady();
  });
  const TimePoint deadline = Now() + std::chrono::seconds(30);
  Message m;
  bool got = false;
  while (!(got = queue.Peek(m)) && Now() < deadline) queue.Wait(deadline);
  maker.join();
  ASSERT_TRUE(got) << "nobody collected the ready descriptor";
  EXPECT_EQ(m.message, kTestMessage);
  EXPECT_EQ(made->collectedOn, std::this_thread::get_id());
}

// A descriptor shared with another watcher (the cross-process channel's
// socket, shared with its receiver thread): while the dispatcher blocks the
// other watcher stands aside, and what comes meanwhile is served on the GUI
// thread when it wakes, before the other watcher looks again.
TEST(QtEventLoop, TheGuiThreadServesAnInboxWhileItsOtherWatcherStandsAside) {
  ASSERT_TRUE(qt_testing::TestDisplay().Active());
  ThreadQueue& queue = ThreadQueue::Current();
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ASSERT_GE(fd, 0);
  std::atomic<int> asides{0}, returns{0};
  std::atomic<bool> aside{false};
  std::thread::id servedOn;
  auto inbox = std::make_shared<SharedInbox>();
  inbox->descriptor = fd;
  inbox->serve = [&] {
    uint64_t count = 0;
    if (read(fd, &count, sizeof count) != sizeof count) return;
    servedOn = std::this_thread::get_id();
    queue.PostCollected(Message{0, kTestMessage, count, 0});
  };
  inbox->receiverAside = [&](bool stepAside) {
    aside = stepAside;
    ++(stepAside ? asides : returns);
  };
  ASSERT_TRUE(queue.WatchInbox(inbox));
  std::thread writer([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!aside && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    const uint64_t one = 1;
    (void)!write(fd, &one, sizeof one);
  });
  const TimePoint deadline = Now() + std::chrono::seconds(30);
  Message m;
  bool got = false;
  while (!(got = queue.Peek(m)) && Now() < deadline) queue.Wait(deadline);
  writer.join();
  ASSERT_TRUE(got) << "nobody served the inbox";
  EXPECT_EQ(m.message, kTestMessage);
  EXPECT_EQ(servedOn, std::this_thread::get_id());
  EXPECT_GE(asides.load(), 1);
  EXPECT_FALSE(aside) << "the other watcher was left aside after the wake";

  // Ended: the other watcher watches for good.
  ASSERT_TRUE(queue.WatchInbox(nullptr));
  queue.Wait(Now() + std::chrono::milliseconds(5));
  EXPECT_FALSE(aside);
  const int asidesAtEnd = asides;
  queue.Wait(Now() + std::chrono::milliseconds(5));
  EXPECT_EQ(asides.load(), asidesAtEnd);
  close(fd);
}

}  // namespace
}  // namespace platform

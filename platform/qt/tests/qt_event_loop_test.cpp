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

}  // namespace
}  // namespace platform

// Socket notices reach the thread that asked for them through its own waits:
// in the order of the messages posted around them, once per readiness, and
// also to a thread whose waits run another event loop.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/tests/net_test_support.h"

namespace platform {
namespace {

using nettest::kLimit;
using nettest::kWindow;
using nettest::NothingMore;
using nettest::Owned;

constexpr uint32_t kNotice = 0x0400 + 700;
constexpr uint32_t kMark = kNotice + 1;

// A datagram socket on loopback and a sender aimed at it.
struct DatagramPair {
  Owned receiver{OpenUdpSocket()};
  Owned sender{OpenUdpSocket()};
  SocketAddress address;

  DatagramPair() {
    EXPECT_EQ(Bind(receiver, {kInaddrLoopback, 0}), 0);
    EXPECT_EQ(GetLocalAddress(receiver, address), 0);
  }
  void Send(const char* text) const {
    EXPECT_EQ(SendTo(sender, text, static_cast<int>(std::strlen(text)), address),
              static_cast<int>(std::strlen(text)));
  }
  // True once a datagram waits in the receiver (the system may deliver a
  // loopback datagram after SendTo has returned).
  bool Arrived() const {
    const TimePoint deadline = Now() + kLimit;
    int bytes = 0;
    while (Now() < deadline) {
      if (AvailableBytes(receiver, bytes) == 0 && bytes > 0) return true;
      std::this_thread::yield();
    }
    return false;
  }
};

// The next message of the test's two numbers, as "notice" or "mark N".
std::string Next(ThreadQueue& queue, milliseconds limit = kLimit) {
  const TimePoint deadline = Now() + limit;
  Message m;
  for (;;) {
    if (queue.Peek(m, {kWindow, kNotice, kMark})) {
      if (m.message == kMark) return "mark " + std::to_string(m.wParam);
      return SelectEvent(m.lParam) == FD_READ ? "notice" : "event " + std::to_string(SelectEvent(m.lParam));
    }
    if (Now() >= deadline) return "nothing";
    queue.Wait(deadline);
  }
}

TEST(SocketNotices, KeepTheirPlaceAmongPostedMessagesAndComeOncePerReadinessUntilTheRead) {
  ThreadQueue& queue = ThreadQueue::Current();
  DatagramPair pair;
  ASSERT_EQ(AsyncSelect(pair.receiver, kWindow, kNotice, FD_READ), 0);

  // A message, a datagram, a message from another thread: in that order.
  ASSERT_TRUE(queue.Post(kWindow, kMark, 1, 0));
  std::thread other([&] {
    pair.Send("a");
    ASSERT_TRUE(pair.Arrived());
    ASSERT_TRUE(queue.Post(kWindow, kMark, 2, 0));
  });
  other.join();
  EXPECT_EQ(Next(queue), "mark 1");
  EXPECT_EQ(Next(queue), "notice");
  EXPECT_EQ(Next(queue), "mark 2");

  // More data before the read makes no second notice.
  pair.Send("b");
  ASSERT_TRUE(queue.Post(kWindow, kMark, 3, 0));
  EXPECT_EQ(Next(queue), "mark 3");
  EXPECT_TRUE(NothingMore(kNotice));

  // Each read while data still waits makes the next one.
  char buffer[8];
  EXPECT_EQ(ReceiveFrom(pair.receiver, buffer, sizeof buffer, nullptr), 1);
  EXPECT_EQ(Next(queue), "notice");
  EXPECT_EQ(ReceiveFrom(pair.receiver, buffer, sizeof buffer, nullptr), 1);
  EXPECT_TRUE(NothingMore(kNotice));

  // Drained, the socket is watched again: the owner's wait wakes on it alone.
  std::thread late([&] {
    SleepFor(milliseconds(20));
    pair.Send("c");
  });
  EXPECT_EQ(Next(queue), "notice");
  late.join();
  EXPECT_EQ(ReceiveFrom(pair.receiver, buffer, sizeof buffer, nullptr), 1);
  EXPECT_TRUE(NothingMore(kNotice));
}

// An event loop that knows nothing of sockets, as a renderer's: it sleeps
// until woken or the deadline passes.
class PlainEventLoop final : public ExternalEventLoop {
 public:
  void WaitForEvents(std::optional<TimePoint> deadline) override {
    std::unique_lock lock(mutex_);
    auto until = deadline.value_or(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    woken_.wait_until(lock, until, [&] { return wake_; });
    wake_ = false;
  }
  void Wake() override {
    std::lock_guard lock(mutex_);
    wake_ = true;
    woken_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wake_ = false;
};

TEST(SocketNotices, ReachAThreadWhoseWaitsRunAnotherEventLoop) {
  DatagramPair pair;
  std::vector<std::string> seen;
  // Sent while the thread is already waiting, so the datagram has to wake it.
  auto sendLater = [&](const char* text) {
    return std::thread([&pair, text] {
      SleepFor(milliseconds(20));
      pair.Send(text);
    });
  };
  std::thread window([&] {
    ThreadQueue& queue = ThreadQueue::Current();
    PlainEventLoop loop;
    queue.SetExternalEventLoop(&loop);
    ASSERT_EQ(AsyncSelect(pair.receiver, kWindow, kNotice, FD_READ), 0);
    std::thread sender = sendLater("a");
    // Its waits take in nothing but the loop: someone else posts the notice.
    const TimePoint deadline = Now() + kLimit;
    while (queue.PostedCount() == 0 && Now() < deadline) queue.Wait(deadline);
    EXPECT_EQ(queue.PostedCount(), 1u);
    seen.push_back(Next(queue));
    sender.join();
    char buffer[8];
    EXPECT_EQ(ReceiveFrom(pair.receiver, buffer, sizeof buffer, nullptr), 1);
    // Back to the queue's own waits: the next datagram comes through them.
    queue.SetExternalEventLoop(nullptr);
    sender = sendLater("b");
    seen.push_back(Next(queue));
    sender.join();
    EXPECT_EQ(ReceiveFrom(pair.receiver, buffer, sizeof buffer, nullptr), 1);
    EXPECT_EQ(AsyncSelect(pair.receiver, kWindow, kNotice, 0), 0);
  });
  window.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"notice", "notice"}));
}

// A loop that watches a descriptor among its own events, as the renderer's
// does: its waits poll it and run the watch's callback on the waiting thread.
class WatchingEventLoop final : public ExternalEventLoop {
 public:
  void WaitForEvents(std::optional<TimePoint> deadline) override {
    const auto until = deadline.value_or(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    pollfd fds[2] = {{wake_, POLLIN, 0}, {watched_, POLLIN, 0}};
    if (poll(fds, watched_ >= 0 ? 2 : 1, int(std::max<long long>(ms, 0))) <= 0) return;
    uint64_t count;
    if (fds[0].revents) (void)!read(wake_, &count, sizeof count);
    if (watched_ >= 0 && fds[1].revents) {
      ++served;
      servedOn = CurrentThreadId();
      ready_();
    }
  }
  void Wake() override {
    const uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
  }
  bool WatchDescriptor(int descriptor, std::function<void()> ready) override {
    watched_ = descriptor;
    ready_ = std::move(ready);
    return true;
  }
  ~WatchingEventLoop() override { close(wake_); }

  int served = 0;
  ThreadId servedOn = 0;

 private:
  int wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  int watched_ = -1;
  std::function<void()> ready_;
};

TEST(SocketNotices, AreCollectedOnTheOwnersThreadByALoopThatWatchesTheirDescriptor) {
  DatagramPair pair;
  std::thread window([&] {
    ThreadQueue& queue = ThreadQueue::Current();
    WatchingEventLoop loop;
    queue.SetExternalEventLoop(&loop);
    ASSERT_EQ(AsyncSelect(pair.receiver, kWindow, kNotice, FD_READ), 0);
    std::thread sender([&pair] {
      SleepFor(milliseconds(20));
      pair.Send("a");
    });
    EXPECT_EQ(Next(queue), "notice");
    sender.join();
    EXPECT_GE(loop.served, 1);
    EXPECT_EQ(loop.servedOn, CurrentThreadId());
    char buffer[8];
    EXPECT_EQ(ReceiveFrom(pair.receiver, buffer, sizeof buffer, nullptr), 1);
    EXPECT_EQ(AsyncSelect(pair.receiver, kWindow, kNotice, 0), 0);
    queue.SetExternalEventLoop(nullptr);
  });
  window.join();
}

TEST(Udp, ABatchReceiveTakesWhatWaitsUpToItsCountAndTellsACutDatagramApart) {
  DatagramPair pair;
  ASSERT_EQ(SetReceiveBufferSize(pair.receiver, 1 << 20), 0);
  constexpr int kSent = 150;
  constexpr int kCut = 70;  // longer than a buffer
  constexpr int kSlot = 32;
  for (int i = 0; i < kSent; ++i) {
    std::string text = std::to_string(i);
    text.resize(i == kCut ? kSlot + 1 : 1 + i % 20, '.');
    ASSERT_EQ(SendTo(pair.sender, text.data(), static_cast<int>(text.size()), pair.address),
              static_cast<int>(text.size()));
  }
  std::vector<uint8_t> buffers(kSlot * kMaxReceiveBatch);
  int lengths[kMaxReceiveBatch];
  int next = 0;
  int calls = 0;
  while (next < kSent && calls < kSent) {
    const int n = ReceiveBatch(pair.receiver, buffers.data(), kSlot, kMaxReceiveBatch, lengths);
    ASSERT_GT(n, 0) << SocketErrorName(LastSocketError());
    ASSERT_LE(n, kMaxReceiveBatch);
    ++calls;
    for (int i = 0; i < n; ++i, ++next) {
      if (next == kCut) {
        EXPECT_EQ(lengths[i], -1);
        continue;
      }
      std::string expected = std::to_string(next);
      expected.resize(1 + next % 20, '.');
      ASSERT_EQ(lengths[i], static_cast<int>(expected.size())) << "datagram " << next;
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buffers.data()) + i * kSlot, expected.size()), expected);
    }
  }
  EXPECT_EQ(next, kSent);
  EXPECT_GE(calls, 3);
  ASSERT_EQ(SetSocketNonBlocking(pair.receiver, true), 0);
  EXPECT_EQ(ReceiveBatch(pair.receiver, buffers.data(), kSlot, kMaxReceiveBatch, lengths), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAEWOULDBLOCK);
  EXPECT_EQ(ReceiveBatch(pair.receiver, buffers.data(), kSlot, kMaxReceiveBatch + 1, lengths), SOCKET_ERROR);
  EXPECT_EQ(LastSocketError(), WSAEINVAL);
}

}  // namespace
}  // namespace platform

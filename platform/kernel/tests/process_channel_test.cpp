/*
 * Tests messages and calls between processes over a datagram channel, with real child processes as
 * peers. The fixture starts this process's channel under a fresh namespace, and the children learn
 * that namespace and the parent's thread id from their environment. Posted messages end in the
 * target thread's queue, where NextMessage picks them out by number. Calls go to a handler, which
 * passes the work to a thread's queue and answers with Reply while the caller waits in Call.
 * Counters on the channel show what was dropped, undelivered or taken by a waiting thread.
 */
#include "platform/kernel/process_channel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "testing/support/child_process.h"

namespace platform {
namespace {

using testsupport::ChildProcess;

constexpr uint32_t kUmsReady = 25028;  // Zelm's word to the collector thread
constexpr uint32_t kBurstMessage = 25030;
// The child posts this once it can answer calls, with its main thread's id in wParam; kChildStop
// posted to that id ends its loop.
constexpr uint32_t kChildReady = 25100;
constexpr uint32_t kChildStop = 25101;
constexpr int kBurst = 10000;

constexpr uint16_t kAsk = kChannelFirstFreeKind;       // parent to the answering child
constexpr uint16_t kAskBack = kChannelFirstFreeKind + 1;  // the child's nested call back
// What the answering child does with a kAsk call, by message number.
constexpr uint32_t kDouble = 1;
constexpr uint32_t kAskParentFirst = 2;
// The child has no branch for this number, so the call gets no reply and must run into its time
// limit.
constexpr uint32_t kNeverAnswer = 3;
constexpr uint32_t kDieNow = 4;

// Works only in a child started with KDP_PARENT_TID set, which carries the id as decimal text.
ThreadId ParentThread() { return static_cast<ThreadId>(std::strtoul(std::getenv("KDP_PARENT_TID"), nullptr, 10)); }

// Peek takes out each message it finds, so the loop ends with an empty queue.
void DrainQueue(ThreadQueue& queue) {
  Message m;
  while (queue.Peek(m)) {
  }
}

// The next message numbered `number`, waiting at most `limit` (real time).
bool NextMessage(ThreadQueue& queue, uint32_t number, Message& out, Duration limit = seconds(20)) {
  // Real time, not Now(), so the limit does not depend on a manual clock. The queue is looked at
  // before the deadline, so a limit of zero still finds a message that is already there. Wait's
  // result is not needed: a wake for some other message just goes round the loop again.
  TimePoint deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (queue.Peek(out, {0, number, number})) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    queue.Wait(deadline);
  }
}

class CrossProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    space_ = testsupport::UniqueNamespace();
    // The namespace is set before Start, so that the channel comes up under the one the children
    // are given.
    setenv("KDP_NAMESPACE", space_.c_str(), 1);
    ASSERT_TRUE(ProcessChannel::Instance().Start());
    // The test thread's queue lives on from test to test, so a message left by an earlier one
    // could be taken for this test's own.
    DrainQueue(ThreadQueue::Current());
  }
  void TearDown() override {
    ProcessChannel::Instance().Stop();
    // The channel is one object for the whole test program; a handler left in place could answer
    // calls in a later test.
    ProcessChannel::Instance().SetHandler(kAskBack, nullptr);
    unsetenv("KDP_NAMESPACE");
  }
  std::vector<std::pair<std::string, std::string>> ChildEnvironment() const {
    return {{"KDP_NAMESPACE", space_}, {"KDP_PARENT_TID", std::to_string(CurrentThreadId())}};
  }
  // Starts the answering child and learns its main thread's id.
  ChildProcess StartAnswerer(ThreadId& childThread) {
    ChildProcess child = ChildProcess::Start("ChannelAnswerer", ChildEnvironment());
    Message ready;
    // The child posts this after it has set its kAsk handler, so once it is here a Call will not
    // come too early. It is an EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(NextMessage(ThreadQueue::Current(), kChildReady, ready));
    childThread = static_cast<ThreadId>(ready.wParam);
    return child;
  }
  std::string space_;
};

// The two empty classes only give the tests separate suite names over the same fixture.
class ThreadMessageTest : public CrossProcess {};
class ProcessChannelTest : public CrossProcess {};

KDP_CHILD_ROLE(PostUmsReadyToParent) {
  bool posted = PostThreadMessage(ParentThread(), kUmsReady, 7, -3);
  // One role serves both outcomes: it exits with 0 when the post went as the variable says.
  // Anything but "1", or no variable at all, means that the post should fail.
  const char* expected = std::getenv("KDP_EXPECT_POSTED");
  return posted == (expected && std::string(expected) == "1") ? 0 : 1;
}

TEST_F(ThreadMessageTest, FromChildReachesParentThreadById) {
  auto env = ChildEnvironment();
  env.emplace_back("KDP_EXPECT_POSTED", "1");
  ChildProcess child = ChildProcess::Start("PostUmsReadyToParent", env);
  EXPECT_EQ(child.Wait(seconds(20)), 0);
  Message m;
  ASSERT_TRUE(NextMessage(ThreadQueue::Current(), kUmsReady, m));
  EXPECT_EQ(m.hwnd, 0u);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(m.lParam, -3);
}

TEST_F(ThreadMessageTest, FailsWithoutThreadQueueOrSharedNamespace) {
  // A process of another namespace cannot reach our threads.
  ChildProcess stranger = ChildProcess::Start(
      "PostUmsReadyToParent", {{"KDP_NAMESPACE", space_ + "x"},
                               {"KDP_PARENT_TID", std::to_string(CurrentThreadId())},
                               {"KDP_EXPECT_POSTED", "0"}});
  EXPECT_EQ(stranger.Wait(seconds(20)), 0);

  // In this process: a live thread without a queue, and no thread at all.
  std::promise<ThreadId> id;
  // Keeps the thread alive until the post to it has been tried; otherwise the test would meet an
  // ended thread instead of one without a queue.
  std::promise<void> release;
  std::thread bare([&] {
    id.set_value(CurrentThreadId());
    release.get_future().wait();
  });
  ThreadId bareId = id.get_future().get();
  EXPECT_FALSE(PostThreadMessage(bareId, kUmsReady, 0, 0));
  release.set_value();
  bare.join();
  EXPECT_FALSE(PostThreadMessage(0, kUmsReady, 0, 0));
  EXPECT_FALSE(PostThreadMessage(0x7FFFFFF0u, kUmsReady, 0, 0));
  EXPECT_TRUE(PostThreadMessage(CurrentThreadId(), kUmsReady, 1, 2));
  Message m;
  EXPECT_TRUE(NextMessage(ThreadQueue::Current(), kUmsReady, m, Duration::zero()));
  // Only the one accepted post may be in the queue, so this also shows that the refused ones left
  // nothing behind.
  EXPECT_FALSE(NextMessage(ThreadQueue::Current(), kUmsReady, m, Duration::zero()));
}

KDP_CHILD_ROLE(BurstToParent) {
  ThreadId parent = ParentThread();
  // Both parameters carry the running number, from 1/-1 to 10000/-10000, so a lost, doubled or
  // swapped message shows at once.
  for (int i = 1; i <= kBurst; ++i)
    if (!PostThreadMessage(parent, kBurstMessage, static_cast<WParam>(i), -i)) return 10;
  return 0;
}

TEST_F(ThreadMessageTest, BurstToBusyThreadArrivesWholeAndInOrder) {
  ChildProcess child = ChildProcess::Start("BurstToParent", ChildEnvironment());
  // This thread takes nothing from its queue until the sender is done: the
  // sender must not depend on it.
  ASSERT_EQ(child.Wait(seconds(60)), 0);
  ThreadQueue& queue = ThreadQueue::Current();
  int expected = 1;
  Message m;
  while (expected <= kBurst && NextMessage(queue, kBurstMessage, m)) {
    ASSERT_EQ(m.wParam, static_cast<WParam>(expected));
    ASSERT_EQ(m.lParam, -expected);
    ++expected;
  }
  // The number moves on after each message, so a whole burst ends at 10001 and a smaller value
  // tells which message did not come.
  EXPECT_EQ(expected, kBurst + 1);
  EXPECT_EQ(queue.DroppedCount(), 0u);
  EXPECT_EQ(ProcessChannel::Instance().UndeliveredCount(), 0u);
}

TEST_F(ThreadMessageTest, BurstToAWaitingThreadArrivesInOrderWhicheverThreadTakesIt) {
  // This thread waits while the sender sends: after the first message it
  // takes packets off the socket itself, beside the receiver thread.
  ChildProcess child = ChildProcess::Start("BurstToParent", ChildEnvironment());
  ThreadQueue& queue = ThreadQueue::Current();
  int expected = 1;
  Message m;
  while (expected <= kBurst && NextMessage(queue, kBurstMessage, m)) {
    ASSERT_EQ(m.wParam, static_cast<WParam>(expected));
    ASSERT_EQ(m.lParam, -expected);
    ++expected;
  }
  EXPECT_EQ(expected, kBurst + 1);
  // The child is waited for only after the messages, unlike in the test above, so that sending and
  // taking overlap.
  EXPECT_EQ(child.Wait(seconds(60)), 0);
  EXPECT_EQ(queue.DroppedCount(), 0u);
  EXPECT_EQ(ProcessChannel::Instance().UndeliveredCount(), 0u);
  // Without this the test could pass with the receiver thread doing all the work, and the order
  // between two takers would go untested.
  EXPECT_GT(ProcessChannel::Instance().TakenByWatcherCount(), 0u);
}

// Answers kAsk calls on its main thread, as a window thread answers sends.
KDP_CHILD_ROLE(ChannelAnswerer) {
  ProcessChannel& channel = ProcessChannel::Instance();
  if (!channel.Start()) return 20;
  ThreadQueue& queue = ThreadQueue::Current();
  // The handler shares ownership of the queue, so the queue cannot go away while the handler is
  // set.
  std::shared_ptr<ThreadQueue> self = ThreadQueue::Find(CurrentThreadId());
  channel.SetHandler(kAsk, [self, &channel](const ChannelPacket& request) {
    if (request.message == kDieNow) _exit(3);  // ends in the middle of the call
    // The handler only queues the work; the reply is made when the main thread comes to serve its
    // queue. The request is copied into the work, since the reference may not outlive the handler.
    self->PushSent([request, &channel] {
      if (request.message == kDouble) {
        std::vector<uint8_t> reversed(request.payload.rbegin(), request.payload.rend());
        channel.Reply(request, static_cast<int64_t>(request.wParam) * 2, reversed);
      } else if (request.message == kAskParentFirst) {
        // A call made while the parent's own call is still open. Its target is the thread that
        // asked, so the parent can run the work on the very thread that waits. The parent answers
        // 41, which goes back as 42; -1 means that no answer came.
        ChannelPacket back;
        back.kind = kAskBack;
        back.target = request.senderThread;
        auto answer = channel.Call(request.senderPid, back, seconds(20));
        channel.Reply(request, answer ? answer->lParam + 1 : -1);
      }
    });
  });
  // Posted after SetHandler, because the parent starts calling as soon as it sees this.
  if (!PostThreadMessage(ParentThread(), kChildReady, CurrentThreadId(), 0)) return 21;
  // The limit ends a child whose parent never sends kChildStop; it then exits with 22.
  auto deadline = std::chrono::steady_clock::now() + seconds(60);
  for (;;) {
    Message m;
    if (queue.Peek(m)) {
      if (m.message == kChildStop) return 0;
      continue;
    }
    if (!queue.Wait(deadline)) return 22;
  }
}

TEST_F(ProcessChannelTest, CallGetsReplyAndServesThePeersCallMeanwhile) {
  ProcessChannel& channel = ProcessChannel::Instance();
  // The child's nested call arrives while this thread waits in Call: its
  // work must run here, or both would wait for ever.
  channel.SetHandler(kAskBack, [&channel](const ChannelPacket& request) {
    if (auto queue = ThreadQueue::Find(request.target))
      queue->PushSent([request, &channel] { channel.Reply(request, 41); });
  });
  ThreadId childThread = 0;
  ChildProcess child = StartAnswerer(childThread);

  ChannelPacket ask;
  ask.kind = kAsk;
  ask.message = kDouble;
  ask.wParam = 21;
  ask.payload = {1, 2, 3};
  auto reply = channel.Call(child.Pid(), ask, seconds(20));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->kind, kChannelReply);
  // 21 doubled by the child; the reversed payload shows that the bytes travelled both ways.
  EXPECT_EQ(reply->lParam, 42);
  EXPECT_EQ(reply->payload, (std::vector<uint8_t>{3, 2, 1}));
  EXPECT_EQ(reply->senderPid, child.Pid());

  ask.message = kAskParentFirst;
  ask.payload.clear();
  reply = channel.Call(child.Pid(), ask, seconds(20));
  ASSERT_TRUE(reply);
  // Again 42, but now 41 from this process's handler plus the 1 the child adds, so both calls must
  // have been answered.
  EXPECT_EQ(reply->lParam, 42);

  EXPECT_TRUE(PostThreadMessage(childThread, kChildStop, 0, 0));
  EXPECT_EQ(child.Wait(seconds(20)), 0);
}

TEST_F(ProcessChannelTest, CallTimesOutOnTheClockWhenNoReplyComes) {
  ThreadId childThread = 0;
  ChildProcess child = StartAnswerer(childThread);
  ScopedManualClock clock;
  std::atomic<bool> done{false};
  // Each step of 31 s is longer than the call's 30 s, so one step after the call has begun is
  // enough. The driver cannot see when that is, so it steps every 5 ms until the call returns.
  std::thread driver([&] {
    for (int i = 0; i < 2000 && !done; ++i) {
      std::this_thread::sleep_for(milliseconds(5));
      clock->Advance(seconds(31));
    }
  });
  ChannelPacket ask;
  ask.kind = kAsk;
  ask.message = kNeverAnswer;
  EXPECT_FALSE(ProcessChannel::Instance().Call(child.Pid(), ask, seconds(30)));
  done = true;
  driver.join();
  EXPECT_TRUE(PostThreadMessage(childThread, kChildStop, 0, 0));
  EXPECT_EQ(child.Wait(seconds(20)), 0);
}

TEST_F(ProcessChannelTest, CallFailsWhenThePeerDiesBeforeTheTimeOut) {
  ThreadId childThread = 0;
  ChildProcess child = StartAnswerer(childThread);
  // The clock does not move (unless, as a last resort, after a long real
  // while): only the peer's death can end this call.
  ScopedManualClock clock;
  std::atomic<bool> done{false}, clockMoved{false};
  // Waits about 30 s of real time, 3000 sleeps of 10 ms, before it moves the clock. That frees a
  // stuck call, and clockMoved then makes the test fail, since a time-out also returns no reply.
  std::thread lastResort([&] {
    for (int i = 0; i < 3000 && !done; ++i) std::this_thread::sleep_for(milliseconds(10));
    if (!done) {
      clockMoved = true;
      clock->Advance(seconds(31));
    }
  });
  ChannelPacket ask;
  ask.kind = kAsk;
  ask.message = kDieNow;
  EXPECT_FALSE(ProcessChannel::Instance().Call(child.Pid(), ask, seconds(30)));
  done = true;
  lastResort.join();
  EXPECT_FALSE(clockMoved);
  // 3 is the status of the kDieNow branch, so the child ended inside the call and not in some
  // other way.
  EXPECT_EQ(child.Wait(seconds(20)), 3);
  // A call to a process that has gone fails at once.
  EXPECT_FALSE(ProcessChannel::Instance().Call(child.Pid(), ask, seconds(30)));
}

KDP_CHILD_ROLE(ForeignUserSender) {
  // The group goes first: once the user id is no longer root's, the process may not change its
  // group. 77 tells the parent to skip the test.
  if (setgid(65534) != 0 || setuid(65534) != 0) return 77;
  ChannelPacket packet;
  packet.kind = kChannelThreadMessage;
  packet.target = ParentThread();
  packet.message = kUmsReady;
  // This child sends without starting a channel of its own. kSent says only that the packet went
  // out; whether it is accepted is decided at the receiver.
  return ProcessChannel::Instance().Send(getppid(), packet) == ChannelSendStatus::kSent ? 0 : 30;
}

TEST_F(ProcessChannelTest, PacketFromAnotherUserIsDropped) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a sender as another user";
  ChildProcess child = ChildProcess::Start("ForeignUserSender", ChildEnvironment());
  const std::optional<int> sent = child.Wait(seconds(20));
  // Root of a user namespace has no other user to become.
  if (sent == 77) GTEST_SKIP() << "cannot change to another user here (a user namespace without it mapped)";
  ASSERT_EQ(sent, 0);
  // Our own packet after it: once it is here, the stranger's was seen first.
  ChannelPacket marker;
  marker.kind = kChannelThreadMessage;
  marker.target = CurrentThreadId();
  marker.message = kChildStop;
  ASSERT_EQ(ProcessChannel::Instance().Send(getpid(), marker), ChannelSendStatus::kSent);
  Message m;
  ASSERT_TRUE(NextMessage(ThreadQueue::Current(), kChildStop, m));
  EXPECT_FALSE(NextMessage(ThreadQueue::Current(), kUmsReady, m, Duration::zero()));
  // The count shows that the packet did arrive and was turned away for its sender, not lost on the
  // way.
  EXPECT_EQ(ProcessChannel::Instance().ForeignDroppedCount(), 1u);
}

TEST_F(ProcessChannelTest, BadPacketsAreDroppedAndTheChannelGoesOn) {
  ProcessChannel& channel = ProcessChannel::Instance();
  // A plain socket, because Send would put a proper header on whatever it is given.
  int raw = socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(raw, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string name = ProcessChannel::NameOf(getpid());
  // The first byte of sun_path stays zero, which on Linux makes the name an abstract one. Such a
  // name ends where the address length says and not at a zero byte, so the length below counts
  // exactly the family, that zero byte and the name.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  char junk[100] = {};
  // An empty datagram is a valid one, so all three sends succeed and the rejection is left to the
  // channel.
  for (size_t size : {size_t{0}, size_t{10}, sizeof junk})
    EXPECT_EQ(sendto(raw, junk, size, 0, reinterpret_cast<sockaddr*>(&address), length),
              static_cast<ssize_t>(size));
  close(raw);

  ChannelPacket unknownKind;
  // Well formed, but of a kind that has no handler here, so it is received and then counted as
  // undelivered.
  unknownKind.kind = kChannelFirstFreeKind + 7;
  EXPECT_EQ(channel.Send(getpid(), unknownKind), ChannelSendStatus::kSent);
  ChannelPacket tooLarge;
  tooLarge.kind = kChannelThreadMessage;
  // One byte over the limit is refused before sending, so it appears in neither count below; the
  // good packet further down uses exactly the limit.
  tooLarge.payload.resize(ProcessChannel::kMaxPayload + 1);
  EXPECT_EQ(channel.Send(getpid(), tooLarge), ChannelSendStatus::kTooLarge);
  EXPECT_FALSE(channel.SetHandler(kChannelReply, [](const ChannelPacket&) {}));

  ChannelPacket good;
  good.kind = kChannelThreadMessage;
  good.target = CurrentThreadId();
  good.message = kUmsReady;
  good.payload.resize(ProcessChannel::kMaxPayload);
  EXPECT_EQ(channel.Send(getpid(), good), ChannelSendStatus::kSent);
  Message m;
  // The good packet was sent last, so once it is here the earlier ones have been dealt with and
  // the counts can be read.
  ASSERT_TRUE(NextMessage(ThreadQueue::Current(), kUmsReady, m));
  EXPECT_EQ(channel.UndeliveredCount(), 4u);  // three malformed, one without a handler
  // The packet of unknown kind and the good one; the three malformed ones do not count as
  // received.
  EXPECT_EQ(channel.ReceivedCount(), 2u);
}

TEST_F(ProcessChannelTest, SendToAProcessWithoutChannelFindsNoPeer) {
  ChannelPacket packet;
  packet.kind = kChannelThreadMessage;
  ChildProcess child = ChildProcess::Start("PostUmsReadyToParent", ChildEnvironment());
  // Only the child's end matters, not its status: without KDP_EXPECT_POSTED the role exits with 1
  // when its post succeeds.
  ASSERT_TRUE(child.Wait(seconds(20)).has_value());
  // Reaped: nothing listens under its name any more.
  EXPECT_EQ(ProcessChannel::Instance().Send(child.Pid(), packet), ChannelSendStatus::kNoPeer);
  // Nor under ours once stopped; a restart binds it again.
  ProcessChannel::Instance().Stop();
  EXPECT_EQ(ProcessChannel::Instance().Send(getpid(), packet), ChannelSendStatus::kNoPeer);
  EXPECT_TRUE(ProcessChannel::Instance().Start());
  EXPECT_EQ(ProcessChannel::Instance().Send(getpid(), packet), ChannelSendStatus::kSent);
}

}  // namespace
}  // namespace platform

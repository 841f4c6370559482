// The cross-process channel: how a packet from one program of the suite
// reaches another (a thread message, a posted or sent window message).
//
// Each process has one channel: an abstract-namespace Unix datagram socket
// named NamespacedName("chan", <pid>) and one receiver thread that empties it
// at once. A datagram socket's queue holds only about ten packets, so the
// receiver never does real work: a thread message goes straight into the
// target thread's ThreadQueue, and every other kind goes to the handler
// registered for it, which must hand it on (ThreadQueue::Post / PushSent) and
// return. So a sender never waits because the receiving program's window
// thread is busy (in a modal box, say); it waits at most briefly, while the
// receiver thread catches up.
//
// The thread the channel keeps handing packets to (when it waits through its
// ThreadQueue, not in a renderer's loop) watches the socket too, ahead of the
// receiver: the kernel wakes only the first of them that is waiting, so while
// that thread idles the packets for it cost one wake, not two (the receiver's
// and then its own). Whoever is woken empties the socket the same way, one
// drainer at a time, so the order of delivery stays the order of arrival.
//
// Only processes of the same user are heard: the kernel attaches the
// sender's credentials to every packet, and a packet from another uid is
// dropped and logged. Only processes of the same namespace find each other,
// because the socket names carry it.
//
// For the window layer
// --------------------
//   ProcessChannel& channel = ProcessChannel::Instance();
//   channel.Start();   // at program start, before any thread or window id is published
//   channel.SetHandler(kChannelWindowPost, [](const ChannelPacket& p) {
//     // runs on the receiver thread: find the window's queue, Post, return
//   });
//   channel.SetHandler(kChannelWindowSend, [](const ChannelPacket& p) {
//     // push the work to the window's thread; that thread runs the procedure
//     // and answers with channel.Reply(p, result, bytes)
//   });
//   // Synchronous send to another process: waits for the reply on the
//   // channel's clock, runs work sent to the calling thread meanwhile, and
//   // fails at once when the peer dies (the receiver thread watches it).
//   std::optional<ChannelPacket> reply = channel.Call(pid, request, timeout);
//
// A handler never blocks and never calls Call (the receiver thread would
// wait for itself); Call refuses to run on the receiver thread. A handler may
// answer at once with Reply when it needs no other thread (a lookup in a
// table it can read safely); that send, like any, may wait briefly while the
// caller's socket queue is full.
//
// Packets from one sending thread arrive in the order sent; packets from
// different threads of one process have no order between them.
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/message.h"
#include "platform/kernel/thread_queue.h"

namespace platform {

// Packet kinds. The channel itself handles thread messages and replies; the
// others are delivered to the handler registered for them. Kinds are below
// kChannelKindCount; the window layer's are named here so no two layers pick
// the same number, and kinds from kChannelFirstFreeKind up are free.
inline constexpr uint16_t kChannelThreadMessage = 1;  // target: a thread id
inline constexpr uint16_t kChannelReply = 2;          // answers the request `replyTo`
inline constexpr uint16_t kChannelWindowPost = 16;    // target: a window handle
inline constexpr uint16_t kChannelWindowSend = 17;    // target: a window handle; answered by Reply
inline constexpr uint16_t kChannelWindowQuery = 18;   // window lookups (find by class, ...); answered by Reply
inline constexpr uint16_t kChannelFirstFreeKind = 32;
inline constexpr uint16_t kChannelKindCount = 256;

// Set on a packet sent by Call: the sender waits for a Reply.
inline constexpr uint16_t kChannelWantsReply = 0x0001;

struct ChannelPacket {
  uint16_t kind = 0;
  uint16_t flags = 0;
  uint32_t target = 0;  // a thread id or a window handle, by kind
  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;  // a reply's result
  // Filled in by the channel: the sender as the kernel vouches for it (pid)
  // and as it says (thread), and the sender's sequence number of the packet.
  pid_t senderPid = 0;
  ThreadId senderThread = 0;
  uint64_t sequence = 0;
  uint64_t replyTo = 0;  // a reply: the sequence number of its request
  std::vector<uint8_t> payload;  // at most kMaxPayload bytes
};

enum class ChannelSendStatus {
  kSent,
  kNoPeer,    // no channel of that process in this namespace (not running, or gone)
  kBusy,      // the peer's receiver did not take the packet within the send wait
  kTooLarge,  // payload over kMaxPayload: nothing sent
  kFailed,    // any other socket error (logged)
};

class ProcessChannel {
 public:
  static constexpr size_t kMaxPayload = 16384;
  // Runs on the receiver thread; must hand the packet on and return.
  using Handler = std::function<void(const ChannelPacket&)>;

  // The channel of this process (made on first use, never destroyed).
  static ProcessChannel& Instance();

  // Binds this process's socket in the current namespace and starts the
  // receiver thread. True when running (again: a no-op). When KDP_NAMESPACE
  // has changed since the channel started, it is rebound under the new name.
  bool Start();
  // Stops the receiver, unbinds the name and fails the calls in progress.
  // Handlers stay registered. Start may be called again (tests do).
  void Stop();
  bool Running() const;
  // The abstract socket name this process's channel has (or would have).
  static std::string NameOf(pid_t pid);

  // Null removes. Kinds kChannelThreadMessage and kChannelReply are the
  // channel's own and cannot be given a handler.
  bool SetHandler(uint16_t kind, Handler handler);

  // Sends one packet to the channel of process `pid`; fills in the sender
  // fields and a fresh sequence number (returned through `packet`). Waits at
  // most the send wait (KDP_WAIT_CHANNEL_SEND_MS) while the peer's socket
  // queue is full; packets from one thread arrive in the order sent.
  ChannelSendStatus Send(pid_t pid, ChannelPacket& packet);

  // Sends `request` (marked kChannelWantsReply) and waits for its reply until
  // `timeout` passes on the one clock. Meanwhile the calling thread runs the
  // work sent to it (ThreadQueue::WaitUntilDone), so two programs sending to
  // each other never deadlock. Nullopt when the send fails, the peer process
  // ends, the time-out passes or the channel stops. Starts the channel.
  std::optional<ChannelPacket> Call(pid_t pid, ChannelPacket request, Duration timeout);

  // Answers a request that came with kChannelWantsReply: `result` travels in
  // lParam. False when the caller is gone. Any thread.
  ChannelSendStatus Reply(const ChannelPacket& request, int64_t result,
                          std::span<const uint8_t> payload = {});

  // Counters since the last Start, for diagnostics and tests.
  uint64_t ReceivedCount() const { return received_.load(); }
  uint64_t ForeignDroppedCount() const { return foreignDropped_.load(); }
  uint64_t UndeliveredCount() const { return undelivered_.load(); }
  // Of those received, the packets a watching thread took itself.
  uint64_t TakenByWatcherCount() const { return takenByWatcher_.load(); }

  ProcessChannel(const ProcessChannel&) = delete;
  ProcessChannel& operator=(const ProcessChannel&) = delete;

 private:
  struct PendingCall;
  ProcessChannel();
  ~ProcessChannel() = delete;

  void StopLocked();
  void ForgetInheritedState();
  void ReceiverLoop();
  void Drain();
  // The receiver's and the watching thread's way in: Drain, one at a time.
  void DrainFrom(const SharedInbox* inbox);
  // After a drain: the thread it served watches next, when it keeps being served.
  void FollowTarget();
  // Puts the receiver's watch of the socket behind every other one.
  void RequeueReceiver();
  void SyncReceiverWatches();
  // The receiver's: takes a peer's pidfd out of its set and closes it.
  void CloseWatch(int fd);
  void Deliver(ChannelPacket& packet);
  void DeliverReply(const ChannelPacket& packet);
  void PeerEnded(pid_t pid);
  void WakeReceiver();
  ChannelSendStatus SendNumbered(pid_t pid, ChannelPacket& packet);

  // Start and Stop, one at a time.
  mutable std::mutex lifecycleMutex_;
  pid_t ownerPid_ = 0;     // the process that started the receiver (a fork child does not own it)
  uid_t ownUid_ = 0;       // this process's user, whose packets alone are heard
  std::string namespace_;  // the namespace the socket is bound in
  int socket_ = -1;
  int wake_ = -1;          // eventfd: stop, or the set of watched peers changed
  int receiverEpoll_ = -1; // the receiver's wait: the socket, wake_ and the peers' pidfds
  std::unique_ptr<std::thread> receiver_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> running_{false};
  // Held by whoever empties the socket; guards the buffer and the inbox.
  std::mutex drainMutex_;
  std::vector<uint8_t> receiveBuffer_;
  std::shared_ptr<const SharedInbox> inbox_;  // this start's socket, as threads watch it
  std::weak_ptr<ThreadQueue> watcher_;        // the queue asked to watch
  ThreadId candidate_ = 0;                    // the thread the last drains were for, if another
  int candidateDrains_ = 0;

  // The calls waiting for replies, and the peers they wait on: a peer stays
  // watched (a pidfd, or -1 where the kernel has none) until it ends, so
  // repeated calls to one program cost nothing extra. Only the receiver
  // closes a watch, so it never polls a descriptor closed under it.
  std::mutex callsMutex_;
  std::vector<std::shared_ptr<PendingCall>> pending_;
  std::vector<std::pair<pid_t, int>> watches_;
  uint64_t watchesVersion_ = 0;  // counts the changes of watches_
  std::vector<std::pair<int, pid_t>> receiverWatched_;  // the receiver's: the pidfds in its set

  std::mutex handlersMutex_;
  std::array<std::shared_ptr<const Handler>, kChannelKindCount> handlers_{};

  std::atomic<uint64_t> nextSequence_{1};
  std::atomic<uint64_t> received_{0};
  std::atomic<uint64_t> foreignDropped_{0};
  std::atomic<uint64_t> undelivered_{0};
  std::atomic<uint64_t> takenByWatcher_{0};
};

}  // namespace platform

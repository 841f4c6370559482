// The one message queue of a thread: posted window and thread messages, work
// sent from other threads (a cross-thread or cross-process SendMessage runs on
// the receiver's thread), generated messages (timers, paint) and the quit flag.
//
// Order of retrieval, as a message loop expects it: sent work first (run, not
// returned), then posted messages in order, then generated ones. A queue holds
// at most kCapacity posted messages; a post to a full queue fails and is logged.
//
// A queue may also have a readiness source (the socket layer's notices): the
// owner's waits watch its descriptor together with the queue, so a socket
// that becomes ready wakes the owner itself, and what is ready is turned into
// posted messages before any message posted after it, whoever posts.
//
// A queue may also watch a shared inbox: a descriptor that several threads'
// waits watch at once and the kernel hands to one waiting thread at a time
// (the cross-process channel's socket, so the thread a packet is for can take
// it itself instead of being woken by the channel's receiver).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/kernel/clock.h"
#include "platform/kernel/message.h"

namespace platform {

ThreadId CurrentThreadId();

// Which messages a Get or Peek wants: a window (0 any, kThreadMessagesOnly
// thread messages only) and a range of numbers (0, 0 means all).
struct MessageFilter {
  Hwnd hwnd = 0;
  uint32_t first = 0;
  uint32_t last = 0;
  bool Matches(const Message& m) const;
};

// Messages made on demand when a thread looks for one and nothing posted
// matches: the window layer's timers and paint.
class MessageGenerator {
 public:
  virtual ~MessageGenerator() = default;
  // Fills `out` with a due message matching `filter`; `remove` consumes it.
  virtual bool Generate(const MessageFilter& filter, bool remove, Message& out) = 0;
  // The earliest time a message may become due, so waits wake for it.
  virtual std::optional<TimePoint> NextDue() = 0;
};

// Another event loop sharing the thread, such as a renderer's: while the
// thread waits for messages it runs that loop's events instead of sleeping, and
// anything arriving in the queue wakes it.
class ExternalEventLoop {
 public:
  virtual ~ExternalEventLoop() = default;
  // Runs the loop's pending events; blocks at most until `deadline` (on the
  // real steady clock, whatever clock the process uses; none: without limit)
  // or until Wake() is called.
  virtual void WaitForEvents(std::optional<TimePoint> deadline) = 0;
  // Any thread: makes a WaitForEvents in progress return soon.
  virtual void Wake() = 0;
  // Watches `descriptor` among the loop's own events: `ready` runs on the
  // loop's thread while it is readable, so the thread that waits in this loop
  // serves the descriptor itself, with no thread between. `descriptor` -1
  // ends the watch. False when the loop cannot watch descriptors.
  virtual bool WatchDescriptor(int descriptor, std::function<void()> ready) {
    (void)descriptor;
    (void)ready;
    return false;
  }
};

// Descriptors whose readiness becomes posted messages of one queue. A queue
// has at most one; the socket layer attaches it.
class ReadinessSource {
 public:
  virtual ~ReadinessSource() = default;
  // Readable (poll) while something of the source is ready.
  virtual int Descriptor() const = 0;
  // Turns what is ready now into messages through ThreadQueue::PostCollected.
  // Any thread, never with the queue's lock held.
  virtual void Collect() = 0;
  // False while nobody will collect through the queue's own waits: its owner
  // waits in another event loop (a renderer's), or the owner has ended. The
  // source then has to be collected by a thread of its own.
  virtual void SetServedByOwner(bool served) = 0;
};

// A descriptor shared by the waits of several threads; the kernel wakes one
// of them (the earliest watcher that is waiting) each time it becomes ready.
struct SharedInbox {
  int descriptor = -1;
  // Runs on the owner thread while the descriptor is readable.
  std::function<void()> serve;
  // Runs on the owner thread once its waits watch the descriptor.
  std::function<void()> nowWatched;
};

class ThreadQueue {
 public:
  static constexpr size_t kCapacity = 10000;

  // The calling thread's queue, made on first use and kept until the thread ends.
  static ThreadQueue& Current();
  // The queue of a thread of this process, or null when it has none.
  static std::shared_ptr<ThreadQueue> Find(ThreadId thread);

  ThreadId Owner() const { return owner_; }

  // Any thread. False (and a diagnostic) when the queue is full or closed.
  // What the readiness source has ready is collected first.
  bool Post(const Message& m);
  // The same without collecting: for the readiness source itself.
  bool PostCollected(const Message& m);
  bool Post(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
  void PostQuit(int exitCode);
  // Any thread: `work` runs on the owner thread the next time it gets, peeks or waits.
  void PushSent(std::function<void()> work);
  // Makes a waiting owner return from Wait (a renderer's event, a peer's reply).
  void Wake();
  // The generator's next due time moved (a timer set): a wait in progress
  // reads it anew. The owner reads it at the start of every wait, so a
  // change made on its own thread wakes nothing, unless an outside event
  // loop does its waiting.
  void DueChanged();

  // Owner thread only. Blocks until a matching message; false when it is WM_QUIT
  // (which is returned whatever the filter).
  bool Get(Message& out, const MessageFilter& filter = {});
  bool Peek(Message& out, const MessageFilter& filter = {}, bool remove = true);
  // Owner thread: Peek (removing) for a caller that waits when nothing
  // comes. The readiness source is not asked first when that wait watches it
  // (the wait then returns at once and takes it in) and nothing generated
  // would come ahead of what it tells.
  bool PeekBeforeWait(Message& out, const MessageFilter& filter = {});
  // Blocks until a message, sent work or a wake arrives, a generated message
  // falls due, or the deadline passes. True unless the deadline passed.
  bool Wait(std::optional<TimePoint> deadline);
  // Blocks until `done` holds or the deadline passes, running sent work
  // meanwhile (so two threads sending to each other never deadlock).
  bool WaitUntilDone(const std::function<bool()>& done, std::optional<TimePoint> deadline);
  // Runs the sent work that is waiting; true when there was some.
  bool RunSent();

  // Any thread: the queue's readiness source, made by `make` when it has none
  // yet (null when `make` gives none). The owner's waits take it in from now on.
  std::shared_ptr<ReadinessSource> AttachReadiness(const std::function<std::shared_ptr<ReadinessSource>()>& make);

  // Any thread: the owner's waits watch `inbox` from the next one on (null:
  // no inbox). False, and nothing watched, while the owner waits in an
  // external loop, which cannot share a descriptor this way.
  bool WatchInbox(std::shared_ptr<const SharedInbox> inbox);
  // The owner of the queue this thread last posted to, sent work to or woke
  // (0: none since the last reset), so a deliverer learns whom it served.
  static ThreadId LastDeliveredOwner();
  static void ResetLastDelivered();

  void SetGenerator(MessageGenerator* generator);
  // Owner thread: waits run `loop`'s events from now on (null: plain waits).
  void SetExternalEventLoop(ExternalEventLoop* loop);
  bool QuitPosted() const;
  size_t PostedCount() const;
  size_t DroppedCount() const { return dropped_.load(); }

  explicit ThreadQueue(ThreadId owner);
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

 private:
  bool TakePosted(const MessageFilter& filter, bool remove, Message& out);
  bool PeekAsking(Message& out, const MessageFilter& filter, bool remove, bool askSource);
  // Owner thread: its plain waits watch the source's descriptor.
  bool WaitWatchesSource() const;
  void Notify();
  // Waits for `ready` (checked under the lock) until `until`, through the
  // external loop when there is one.
  bool BlockUntil(std::unique_lock<std::mutex>& lock, std::optional<TimePoint> until,
                  const std::function<bool()>& ready);
  // One slice of a wait on the wake descriptor, the source's and the inbox's,
  // lock released.
  void EpollSlice(std::unique_lock<std::mutex>& lock, std::optional<TimePoint> until);
  // Owner thread, lock held: the epoll set of this process's waits, made on
  // first use. False when the kernel gives none.
  bool EnsureEpoll();
  // Owner thread, lock released: the set watches the source and the inbox wanted.
  void SyncEpoll(ReadinessSource* source, const std::shared_ptr<const SharedInbox>& wanted);

  const ThreadId owner_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Message> posted_;
  std::deque<std::function<void()>> sent_;
  bool quit_ = false;
  int quitCode_ = 0;
  bool woken_ = false;
  MessageGenerator* generator_ = nullptr;
  std::atomic<ExternalEventLoop*> external_{nullptr};
  std::atomic<size_t> dropped_{0};
  // Set once, kept until the queue ends; the raw pointer is read without the lock.
  std::shared_ptr<ReadinessSource> readinessHolder_;
  std::atomic<ReadinessSource*> readiness_{nullptr};
  int wakeFd_ = -1;                     // written by Notify while the owner polls
  std::atomic<bool> polling_{false};
  std::shared_ptr<const SharedInbox> inboxWanted_;  // under the lock
  // The owner's alone: its epoll set (made before the fork counted by
  // epollGeneration_: a fork child makes its own) and what it watches.
  int epollFd_ = -1;
  uint64_t epollGeneration_ = 0;
  bool sourceWatched_ = false;
  std::shared_ptr<const SharedInbox> inboxWatched_;
};

}  // namespace platform

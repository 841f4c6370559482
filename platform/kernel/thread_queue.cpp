#include "platform/kernel/thread_queue.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>

#include "platform/kernel/diagnostics.h"

namespace platform {
namespace {

std::mutex g_registryMutex;
std::unordered_map<ThreadId, std::weak_ptr<ThreadQueue>>& Registry() {
  static auto* registry = new std::unordered_map<ThreadId, std::weak_ptr<ThreadQueue>>();
  return *registry;
}

// Keeps the thread's queue alive while the thread runs and forgets it after.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (!queue) return;
    std::lock_guard lock(g_registryMutex);
    Registry().erase(queue->Owner());
  }
};

thread_local QueueHolder t_holder;
thread_local ThreadId t_lastDelivered = 0;
// The queue whose owner is serving its inbox on this thread right after a
// wait that found its readiness source with nothing to tell.
thread_local const ThreadQueue* t_sourceJustAsked = nullptr;

// Moves on in a fork child, so a queue's epoll set made before the fork (the
// parent's, shared with the child) is made anew there, with no look at the
// pid at every wait.
std::atomic<uint64_t> g_forkGeneration{1};
const bool g_forkCounted = [] {
  pthread_atfork(nullptr, nullptr, [] { g_forkGeneration.fetch_add(1, std::memory_order_relaxed); });
  return true;
}();

// What each descriptor of a queue's epoll set is.
enum EpollTag : uint64_t { kTagWake = 1, kTagSource = 2, kTagInbox = 3 };

}  // namespace

ThreadId CurrentThreadId() {
  static thread_local ThreadId id = static_cast<ThreadId>(syscall(SYS_gettid));
  return id;
}

bool MessageFilter::Matches(const Message& m) const {
  if (hwnd == kThreadMessagesOnly) {
    if (m.hwnd != 0) return false;
  } else if (hwnd != 0 && m.hwnd != hwnd) {
    return false;
  }
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

ThreadQueue::ThreadQueue(ThreadId owner) : owner_(owner) {}

ThreadQueue::~ThreadQueue() {
  // Nobody waits here any more: what the source still watches is told by
  // its own collector (which finds this queue gone).
  if (readinessHolder_) readinessHolder_->SetServedByOwner(false);
  if (epollFd_ >= 0) close(epollFd_);
  if (wakeFd_ >= 0) close(wakeFd_);
}

ThreadQueue& ThreadQueue::Current() {
  if (!t_holder.queue) {
    t_holder.queue = std::make_shared<ThreadQueue>(CurrentThreadId());
    std::lock_guard lock(g_registryMutex);
    Registry()[t_holder.queue->Owner()] = t_holder.queue;
  }
  return *t_holder.queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::Find(ThreadId thread) {
  std::lock_guard lock(g_registryMutex);
  auto it = Registry().find(thread);
  return it == Registry().end() ? nullptr : it->second.lock();
}

bool ThreadQueue::Post(const Message& m) {
  // A socket that became ready before this post is told before it; the
  // owner's wait that has just returned without it already asked.
  if (ReadinessSource* source = readiness_.load(std::memory_order_acquire); source && t_sourceJustAsked != this)
    source->Collect();
  return PostCollected(m);
}

bool ThreadQueue::PostCollected(const Message& m) {
  {
    std::lock_guard lock(mutex_);
    if (posted_.size() >= kCapacity) {
      size_t n = ++dropped_;
      if (n == 1 || n % 1000 == 0)
        Diagnostic("queue of thread %u is full (%zu messages): message %u dropped (%zu so far)",
                   owner_, posted_.size(), m.message, n);
      return false;
    }
    posted_.push_back(m);
    if (posted_.back().time == 0) posted_.back().time = TickCount();
  }
  t_lastDelivered = owner_;
  Notify();
  return true;
}

bool ThreadQueue::Post(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  return Post(Message{hwnd, message, wParam, lParam, 0});
}

void ThreadQueue::PostQuit(int exitCode) {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    quitCode_ = exitCode;
  }
  Notify();
}

void ThreadQueue::PushSent(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    sent_.push_back(std::move(work));
  }
  t_lastDelivered = owner_;
  Notify();
}

ThreadId ThreadQueue::LastDeliveredOwner() { return t_lastDelivered; }
void ThreadQueue::ResetLastDelivered() { t_lastDelivered = 0; }

bool ThreadQueue::WatchInbox(std::shared_ptr<const SharedInbox> inbox) {
  {
    std::lock_guard lock(mutex_);
    if (inbox && external_.load(std::memory_order_acquire)) return false;
    if (inboxWanted_ == inbox) return true;
    inboxWanted_ = std::move(inbox);
  }
  // An owner asleep in a plain wait moves to the epoll set.
  Notify();
  return true;
}

void ThreadQueue::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  t_lastDelivered = owner_;
  Notify();
}

void ThreadQueue::DueChanged() {
  if (CurrentThreadId() == owner_ && !external_.load(std::memory_order_acquire)) return;
  Wake();
}

void ThreadQueue::Notify() {
  changed_.notify_all();
  if (polling_.load()) {
    uint64_t one = 1;
    ssize_t ignored = write(wakeFd_, &one, sizeof one);
    (void)ignored;
  }
  if (ExternalEventLoop* loop = external_.load(std::memory_order_acquire)) loop->Wake();
}

namespace {

// The loop serves the source's descriptor itself when it can watch one.
bool WatchedByLoop(ExternalEventLoop& loop, const std::shared_ptr<ReadinessSource>& source) {
  std::weak_ptr<ReadinessSource> weak = source;
  return loop.WatchDescriptor(source->Descriptor(), [weak] {
    if (auto held = weak.lock()) held->Collect();
  });
}

}  // namespace

void ThreadQueue::SetExternalEventLoop(ExternalEventLoop* loop) {
  std::shared_ptr<ReadinessSource> source;
  ExternalEventLoop* previous = nullptr;
  {
    std::lock_guard lock(mutex_);
    previous = external_.exchange(loop, std::memory_order_acq_rel);
    source = readinessHolder_;
    if (loop) inboxWanted_.reset();  // the loop's waits do not watch it
  }
  if (loop && inboxWatched_) SyncEpoll(nullptr, nullptr);
  if (!source) return;
  if (previous && previous != loop) previous->WatchDescriptor(-1, {});
  source->SetServedByOwner(loop == nullptr || WatchedByLoop(*loop, source));
}

std::shared_ptr<ReadinessSource> ThreadQueue::AttachReadiness(
    const std::function<std::shared_ptr<ReadinessSource>()>& make) {
  std::shared_ptr<ReadinessSource> source;
  {
    std::lock_guard lock(mutex_);
    if (readinessHolder_) return readinessHolder_;
    if (wakeFd_ < 0) wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
      Diagnostic("queue of thread %u cannot watch descriptors: no wake descriptor (errno %d)", owner_, errno);
      return nullptr;
    }
    source = make();
    if (!source) return nullptr;
    readinessHolder_ = source;
    readiness_.store(source.get(), std::memory_order_release);
  }
  ExternalEventLoop* loop = external_.load(std::memory_order_acquire);
  source->SetServedByOwner(loop == nullptr || WatchedByLoop(*loop, source));
  Notify();  // an owner already waiting takes the source in
  return source;
}

bool ThreadQueue::EnsureEpoll() {
  const uint64_t generation = g_forkGeneration.load(std::memory_order_relaxed);
  if (epollFd_ >= 0 && epollGeneration_ == generation) return true;
  // A fork child shares its parent's set: it needs one of its own.
  if (epollFd_ >= 0) close(epollFd_);
  epollFd_ = -1;
  sourceWatched_ = false;
  inboxWatched_.reset();
  if (wakeFd_ < 0) wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) return false;
  int fd = epoll_create1(EPOLL_CLOEXEC);
  if (fd < 0) return false;
  epoll_event wake{};
  wake.events = EPOLLIN;
  wake.data.u64 = kTagWake;
  if (epoll_ctl(fd, EPOLL_CTL_ADD, wakeFd_, &wake) != 0) {
    close(fd);
    return false;
  }
  epollFd_ = fd;
  epollGeneration_ = generation;
  return true;
}

void ThreadQueue::SyncEpoll(ReadinessSource* source, const std::shared_ptr<const SharedInbox>& wanted) {
  if (source && !sourceWatched_) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u64 = kTagSource;
    sourceWatched_ = epoll_ctl(epollFd_, EPOLL_CTL_ADD, source->Descriptor(), &e) == 0;
    if (!sourceWatched_)
      Diagnostic("queue of thread %u cannot watch its sockets (errno %d)", owner_, errno);
  }
  if (wanted == inboxWatched_) return;
  if (inboxWatched_) {
    // The descriptor may be closed already (the set then dropped it itself).
    epoll_event unused{};
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, inboxWatched_->descriptor, &unused);
    inboxWatched_.reset();
  }
  if (!wanted || wanted->descriptor < 0) return;
  epoll_event e{};
  e.events = EPOLLIN | EPOLLEXCLUSIVE;
  e.data.u64 = kTagInbox;
  if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, wanted->descriptor, &e) != 0) return;
  inboxWatched_ = wanted;
  if (wanted->nowWatched) wanted->nowWatched();
}

void ThreadQueue::EpollSlice(std::unique_lock<std::mutex>& lock, std::optional<TimePoint> until) {
  const Duration slice = RealSlice(until);
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(slice).count();
  if (!EnsureEpoll()) {
    changed_.wait_for(lock, slice);
    return;
  }
  ReadinessSource* source = readiness_.load(std::memory_order_acquire);
  std::shared_ptr<const SharedInbox> wanted = inboxWanted_;
  polling_.store(true);
  lock.unlock();
  SyncEpoll(source, wanted);
  epoll_event events[4];
  int n = epoll_wait(epollFd_, events, 4, static_cast<int>(ms));
  // Awake again: what is posted from now on is seen by the check before the
  // next slice, with no wake to write (the collect below posts too).
  polling_.store(false);
  bool sourceReady = false;
  for (int i = 0; i < n; ++i) sourceReady = sourceReady || events[i].data.u64 == kTagSource;
  for (int i = 0; i < n; ++i) {
    switch (events[i].data.u64) {
      case kTagWake: {
        uint64_t count;  // one read takes the whole count
        ssize_t ignored = read(wakeFd_, &count, sizeof count);
        (void)ignored;
        break;
      }
      case kTagSource:
        if (source) source->Collect();
        break;
      case kTagInbox:
        if (inboxWatched_ && inboxWatched_->serve) {
          // The wait asked the source just now: what the inbox brings is
          // posted without asking it again, unless it had something.
          t_sourceJustAsked = source && sourceWatched_ && !sourceReady ? this : nullptr;
          inboxWatched_->serve();
          t_sourceJustAsked = nullptr;
        }
        break;
    }
  }
  lock.lock();
}

bool ThreadQueue::BlockUntil(std::unique_lock<std::mutex>& lock, std::optional<TimePoint> until,
                             const std::function<bool()>& ready) {
  ExternalEventLoop* loop = external_.load(std::memory_order_acquire);
  if (!loop) {
    while (!ready()) {
      if (until && Now() >= *until) return ready();
      // A source attached meanwhile is taken in at the next slice (its
      // attachment wakes the wait).
      if (readiness_.load(std::memory_order_acquire) || inboxWanted_ || inboxWatched_) {
        EpollSlice(lock, until);
      } else {
        changed_.wait_for(lock, RealSlice(until));
      }
      if (external_.load(std::memory_order_acquire)) return BlockUntil(lock, until, ready);
    }
    return true;
  }
  while (!ready()) {
    if (until && Now() >= *until) return ready();
    std::optional<TimePoint> slice = until;
    if (CurrentClock().IsManual()) slice = std::chrono::steady_clock::now() + RealSlice(until);
    else if (until) slice = std::chrono::steady_clock::now() + (*until - Now());
    lock.unlock();
    loop->WaitForEvents(slice);
    lock.lock();
  }
  return true;
}

bool ThreadQueue::RunSent() {
  bool ran = false;
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      if (sent_.empty()) return ran;
      work = std::move(sent_.front());
      sent_.pop_front();
    }
    work();
    ran = true;
  }
}

bool ThreadQueue::TakePosted(const MessageFilter& filter, bool remove, Message& out) {
  std::lock_guard lock(mutex_);
  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    if (!filter.Matches(*it)) continue;
    out = *it;
    if (remove) posted_.erase(it);
    return true;
  }
  return false;
}

bool ThreadQueue::Peek(Message& out, const MessageFilter& filter, bool remove) {
  return PeekAsking(out, filter, remove, true);
}

bool ThreadQueue::PeekBeforeWait(Message& out, const MessageFilter& filter) {
  return PeekAsking(out, filter, true, !WaitWatchesSource());
}

bool ThreadQueue::WaitWatchesSource() const {
  return sourceWatched_ && epollFd_ >= 0 && epollGeneration_ == g_forkGeneration.load(std::memory_order_relaxed) &&
         !external_.load(std::memory_order_acquire);
}

bool ThreadQueue::PeekAsking(Message& out, const MessageFilter& filter, bool remove, bool askSource) {
  RunSent();
  {
    std::lock_guard lock(mutex_);
    if (quit_ && posted_.empty()) {
      out = Message{0, WM_QUIT, static_cast<WParam>(quitCode_), 0, TickCount()};
      if (remove) quit_ = false;
      return true;
    }
  }
  if (TakePosted(filter, remove, out)) return true;
  MessageGenerator* generator;
  {
    std::lock_guard lock(mutex_);
    generator = generator_;
  }
  // Whatever is queued came before anything the source has not told yet,
  // and what it tells comes before anything generated.
  if (ReadinessSource* source = readiness_.load(std::memory_order_acquire)) {
    Message generated;
    if (askSource || (generator && generator->Generate(filter, false, generated))) {
      source->Collect();
      if (TakePosted(filter, remove, out)) return true;
    }
  }
  if (generator && generator->Generate(filter, remove, out)) {
    if (out.time == 0) out.time = TickCount();
    return true;
  }
  // A quit posted behind other messages is seen once those are gone.
  std::lock_guard lock(mutex_);
  if (quit_) {
    out = Message{0, WM_QUIT, static_cast<WParam>(quitCode_), 0, TickCount()};
    if (remove) quit_ = false;
    return true;
  }
  return false;
}

bool ThreadQueue::Get(Message& out, const MessageFilter& filter) {
  while (!PeekBeforeWait(out, filter)) Wait(std::nullopt);
  return out.message != WM_QUIT;
}

bool ThreadQueue::Wait(std::optional<TimePoint> deadline) {
  MessageGenerator* generator;
  {
    std::lock_guard lock(mutex_);
    generator = generator_;
  }
  std::optional<TimePoint> due = generator ? generator->NextDue() : std::nullopt;
  std::optional<TimePoint> until = deadline;
  if (due && (!until || *due < *until)) until = due;
  std::unique_lock lock(mutex_);
  bool arrived = BlockUntil(lock, until, [&] {
    return woken_ || quit_ || !posted_.empty() || !sent_.empty();
  });
  woken_ = false;
  if (arrived) return true;
  return !(deadline && until == deadline && Now() >= *deadline);
}

bool ThreadQueue::WaitUntilDone(const std::function<bool()>& done, std::optional<TimePoint> deadline) {
  for (;;) {
    RunSent();
    if (done()) return true;
    std::unique_lock lock(mutex_);
    bool ready = BlockUntil(lock, deadline, [&] { return woken_ || !sent_.empty(); });
    woken_ = false;
    lock.unlock();
    if (!ready && !done()) return false;
  }
}

void ThreadQueue::SetGenerator(MessageGenerator* generator) {
  {
    std::lock_guard lock(mutex_);
    generator_ = generator;
  }
  Notify();
}

bool ThreadQueue::QuitPosted() const {
  std::lock_guard lock(mutex_);
  return quit_;
}

size_t ThreadQueue::PostedCount() const {
  std::lock_guard lock(mutex_);
  return posted_.size();
}

}  // namespace platform

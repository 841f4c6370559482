#include "platform/kernel/thread_queue.h"

#include <poll.h>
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
  // A socket that became ready before this post is told before it.
  if (ReadinessSource* source = readiness_.load(std::memory_order_acquire)) source->Collect();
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
  Notify();
}

void ThreadQueue::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  Notify();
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
  }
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

void ThreadQueue::PollSlice(std::unique_lock<std::mutex>& lock, ReadinessSource& source,
                            std::optional<TimePoint> until) {
  const Duration slice = RealSlice(until);
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(slice).count();
  polling_.store(true);
  lock.unlock();
  pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {source.Descriptor(), POLLIN, 0}};
  int n = poll(fds, 2, static_cast<int>(ms));
  // Awake again: what is posted from now on is seen by the check before the
  // next slice, with no wake to write (the collect below posts too).
  polling_.store(false);
  if (n > 0 && (fds[0].revents & POLLIN)) {
    uint64_t count;
    while (read(wakeFd_, &count, sizeof count) > 0) {
    }
  }
  if (n > 0 && fds[1].revents) source.Collect();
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
      if (ReadinessSource* source = readiness_.load(std::memory_order_acquire)) {
        PollSlice(lock, *source, until);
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
  // Whatever is queued came before anything the source has not told yet.
  if (ReadinessSource* source = readiness_.load(std::memory_order_acquire)) {
    source->Collect();
    if (TakePosted(filter, remove, out)) return true;
  }
  MessageGenerator* generator;
  {
    std::lock_guard lock(mutex_);
    generator = generator_;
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
  while (!Peek(out, filter, true)) Wait(std::nullopt);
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

/*
 * Keeps each named mutex as a shared State that handles own jointly, while a process-wide
 * directory holds only weak references to find it by name. Wait and Release change the owner and
 * depth under the State's own lock, and waiters sleep on its condition variable. The directory has
 * a separate lock, taken by Create, Open and the State's destructor. MutexGuard wraps a Wait and
 * its matching Release and reports either one failing.
 */
#include "platform/kernel/named_mutex.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/kernel/diagnostics.h"
#include "platform/kernel/thread_queue.h"

namespace platform {

struct NamedMutex::State {
  explicit State(std::string n) : name(std::move(n)) {}
  ~State();

  const std::string name;
  std::mutex mutex;
  std::condition_variable released;
  ThreadId owner = 0;  // 0: not owned
  unsigned depth = 0;
};

namespace {

// The names of this process's mutexes. Entries do not keep their mutex alive.
struct Directory {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<NamedMutex::State>, std::less<>> byName;
};

Directory& Names() {
  static auto* directory = new Directory();  // outlives every mutex, even static ones
  return *directory;
}

// Signal 0 delivers nothing and only tests for the thread. Just ESRCH means it is gone; any other
// error counts as alive, so ownership is not taken from a running thread.
bool ThreadAlive(ThreadId thread) {
  return syscall(SYS_tgkill, getpid(), static_cast<pid_t>(thread), 0) == 0 || errno != ESRCH;
}

}  // namespace

NamedMutex::State::~State() {
  if (name.empty()) return;
  Directory& d = Names();
  std::lock_guard lock(d.mutex);
  auto it = d.byName.find(name);
  // A new mutex of the same name may already have taken the entry.
  if (it != d.byName.end() && it->second.expired()) d.byName.erase(it);
}

NamedMutex NamedMutex::Create(std::string_view name) {
  // Unnamed mutexes never enter the directory, so two empty names give two separate mutexes.
  if (name.empty()) return NamedMutex(std::make_shared<State>(std::string()));
  Directory& d = Names();
  std::lock_guard lock(d.mutex);
  auto it = d.byName.find(name);
  if (it != d.byName.end()) {
    if (auto existing = it->second.lock()) return NamedMutex(std::move(existing));
  }
  // Reached for a new name, or for an expired entry whose State has not yet erased itself;
  // insert_or_assign replaces that one.
  auto state = std::make_shared<State>(std::string(name));
  d.byName.insert_or_assign(std::string(name), state);
  return NamedMutex(std::move(state));
}

NamedMutex NamedMutex::Open(std::string_view name) {
  Directory& d = Names();
  std::lock_guard lock(d.mutex);
  auto it = d.byName.find(name);
  if (it == d.byName.end()) return NamedMutex();
  // lock() gives null if the last handle has just gone, and the result is then not open.
  return NamedMutex(it->second.lock());
}

WaitResult NamedMutex::Wait(std::optional<Duration> timeout) {
  if (!state_) return WaitResult::kFailed;
  State& s = *state_;
  ThreadId me = CurrentThreadId();
  std::unique_lock lock(s.mutex);
  if (s.owner == me) {
    ++s.depth;
    return WaitResult::kSignaled;
  }
  std::optional<TimePoint> deadline;
  if (timeout) deadline = Now() + *timeout;
  for (;;) {
    if (s.owner == 0) {
      s.owner = me;
      s.depth = 1;
      return WaitResult::kSignaled;
    }
    if (!ThreadAlive(s.owner)) {
      Diagnostic("mutex %s: thread %u ended owning it; thread %u takes it over", s.name.c_str(),
                 s.owner, me);
      s.owner = me;
      s.depth = 1;
      return WaitResult::kAbandoned;
    }
    // Tested after the ownership checks, so a zero timeout still takes a free or abandoned mutex.
    if (deadline && Now() >= *deadline) return WaitResult::kTimeout;
    // A thread that ends notifies nobody, so each sleep is bounded and the loop looks at the owner
    // again.
    s.released.wait_for(lock, RealSlice(deadline));
  }
}

bool NamedMutex::Release() {
  if (!state_) return false;
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    if (s.owner != CurrentThreadId()) return false;
    // After two Waits by the owner depth is 2: the first Release leaves 1 and keeps ownership, the
    // second reaches 0 and frees the mutex.
    if (--s.depth > 0) return true;
    s.owner = 0;
  }
  s.released.notify_one();
  return true;
}

bool NamedMutex::OwnedByCaller() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return state_->owner == CurrentThreadId();
}

const std::string& NamedMutex::Name() const {
  static const std::string kNone;
  return state_ ? state_->name : kNone;
}

MutexGuard::MutexGuard(NamedMutex& mutex, std::string_view handleName, GuardReport report,
                       std::optional<Duration> timeout)
    : mutex_(mutex), handleName_(handleName), report_(std::move(report)) {
  result_ = mutex_.Wait(timeout);
  // An abandoned mutex counts as held too, so the guard releases it like any other.
  held_ = Acquired(result_);
  if (!held_) Report(handleName_ + " Wait error");
}

MutexGuard::~MutexGuard() { Release(); }

void MutexGuard::Release() {
  if (!held_) return;
  // Cleared first, so the destructor does not release a second time after an early Release, even a
  // failed one.
  held_ = false;
  if (!mutex_.Release()) Report(handleName_ + " Release error");
}

void MutexGuard::Report(const std::string& text) {
  GuardFailure failure{handleName_, text};
  if (report_)
    report_(failure);
  else
    Diagnostic("%s", text.c_str());
}

}  // namespace platform

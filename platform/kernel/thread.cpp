/*
 * Runs a body on a std::thread and lets others ask for its id, queue, priority and end through a
 * State that the handle and the running thread share. The new thread fills in the State, makes its
 * message queue and signals started, which Start waits for; after the body it signals finished,
 * which Join waits for. Both sides hold the State by shared_ptr, so a detached thread can still
 * write to it when its handle is gone.
 */
#include "platform/kernel/thread.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "platform/kernel/diagnostics.h"

namespace platform {

// The mutex guards what changes once the thread runs. The name is set before that and only read
// afterwards, so Name() returns a reference without locking.
struct Thread::State {
  std::string name;
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool finished = false;
  ThreadId id = 0;
  int baseNice = 0;  // the nice value the thread was started with
  ThreadPriority priority = ThreadPriority::kNormal;
  // True from the start, because kNormal is the nice value the thread already has and needs no
  // call.
  bool priorityApplied = true;
};

namespace {

// Steps of nice from the thread's starting value. Idle is the lowest there is.
int NiceFor(ThreadPriority p, int base) {
  int target = base;
  switch (p) {
    case ThreadPriority::kIdle: return 19;
    case ThreadPriority::kLowest: target = base + 4; break;
    case ThreadPriority::kBelowNormal: target = base + 2; break;
    case ThreadPriority::kNormal: target = base; break;
    case ThreadPriority::kAboveNormal: target = base - 2; break;
    case ThreadPriority::kHighest: target = base - 4; break;
    case ThreadPriority::kTimeCritical: target = base - 10; break;
  }
  // A lower nice value means more processor time, so raises subtract. From base 0 kHighest gives
  // -4; from base 18 kLowest would give 22 and is held at 19.
  return std::clamp(target, -20, 19);
}

const char* PriorityName(ThreadPriority p) {
  switch (p) {
    case ThreadPriority::kIdle: return "idle";
    case ThreadPriority::kLowest: return "lowest";
    case ThreadPriority::kBelowNormal: return "below normal";
    case ThreadPriority::kNormal: return "normal";
    case ThreadPriority::kAboveNormal: return "above normal";
    case ThreadPriority::kHighest: return "highest";
    case ThreadPriority::kTimeCritical: return "time critical";
  }
  return "?";
}

// On Linux a thread id names one thread to setpriority.
bool ApplyPriority(Thread::State& s, ThreadPriority p) {
  // Both callers hold the State's mutex and come after the id is set; an id of 0 would make
  // setpriority act on the caller.
  int nice = NiceFor(p, s.baseNice);
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(s.id), nice) == 0) return true;
  Diagnostic("thread %s (%u): priority %s (nice %d) not applied, errno %d; it runs on unchanged",
             s.name.c_str(), s.id, PriorityName(p), nice, errno);
  return false;
}

}  // namespace

Thread::Thread(Thread&&) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this == &other) return *this;
  // The thread held so far must be joined or detached first, as assigning over a joinable
  // std::thread terminates the program.
  Leave();
  state_ = std::move(other.state_);
  thread_ = std::move(other.thread_);
  error_ = std::move(other.error_);
  return *this;
}

Thread::~Thread() { Leave(); }

void Thread::Leave() {
  if (!thread_.joinable()) return;
  if (Finished()) {
    // finished is set after the body returned, so this waits only for the thread's last steps.
    thread_.join();
    return;
  }
  Diagnostic("thread %s (%u) still runs; it is left to end with the process", Name().c_str(), Id());
  thread_.detach();
}

Thread Thread::Start(std::string name, std::function<void()> body, ThreadPriority priority) {
  Thread t;
  auto state = std::make_shared<State>();
  state->name = std::move(name);
  state->priority = priority;
  try {
    t.thread_ = std::thread([state, body = std::move(body)] {
      {
        std::lock_guard lock(state->mutex);
        state->id = CurrentThreadId();
        // -1 is a valid nice value, so only errno, cleared beforehand, tells it from a failure. A
        // failure counts as base 0.
        errno = 0;
        int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(state->id));
        state->baseNice = (nice == -1 && errno != 0) ? 0 : nice;
        // Linux takes at most 16 bytes with the terminator and refuses a longer name outright.
        std::string shortName = state->name.substr(0, 15);
        pthread_setname_np(pthread_self(), shortName.c_str());
        // The queue exists before anyone learns the id, so a post right after
        // Start returns is never lost.
        ThreadQueue::Current();
        if (state->priority != ThreadPriority::kNormal)
          state->priorityApplied = ApplyPriority(*state, state->priority);
        state->started = true;
      }
      state->changed.notify_all();
      // An exception that leaves the body terminates the process, as in any std::thread.
      body();
      {
        std::lock_guard lock(state->mutex);
        state->finished = true;
      }
      state->changed.notify_all();
    });
  } catch (const std::system_error& e) {
    // state_ stays null, so IsStarted is false, while Finished and Join report true at once.
    t.error_ = KernelError{KernelErrorKind::kSystem, e.code().value(), state->name};
    return t;
  }
  std::unique_lock lock(state->mutex);
  // The condition also covers a thread that signalled before this wait began.
  state->changed.wait(lock, [&] { return state->started; });
  lock.unlock();
  t.state_ = std::move(state);
  return t;
}

ThreadId Thread::Id() const {
  if (!state_) return 0;
  std::lock_guard lock(state_->mutex);
  return state_->id;
}

const std::string& Thread::Name() const {
  // Static, so the reference returned for a handle without a thread stays valid.
  static const std::string kNone;
  return state_ ? state_->name : kNone;
}

std::shared_ptr<ThreadQueue> Thread::Queue() const {
  return state_ ? ThreadQueue::Find(Id()) : nullptr;
}

bool Thread::SetPriority(ThreadPriority priority) {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  state_->priority = priority;
  // The system may give an ended thread's id to another. finished is set under this same mutex
  // before the thread exits, so while it reads false here the id is still this thread's.
  if (!state_->finished) state_->priorityApplied = ApplyPriority(*state_, priority);
  return true;
}

ThreadPriority Thread::Priority() const {
  if (!state_) return ThreadPriority::kNormal;
  std::lock_guard lock(state_->mutex);
  return state_->priority;
}

bool Thread::PriorityApplied() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return state_->priorityApplied;
}

bool Thread::Finished() const {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  return state_->finished;
}

bool Thread::Join(std::optional<Duration> timeout) {
  if (!state_) return true;
  std::optional<TimePoint> deadline;
  // Counted on the platform clock, so a manual clock can run the timeout out.
  if (timeout) deadline = Now() + *timeout;
  bool ended;
  {
    std::unique_lock lock(state_->mutex);
    ended = WaitUntil(lock, state_->changed, deadline, [&] { return state_->finished; });
  }
  if (ended) {
    // Waits for the thread's own cleanup too, after which Queue() finds nothing. A repeated Join
    // skips this and returns true.
    if (thread_.joinable()) thread_.join();
    return true;
  }
  Diagnostic("thread %s (%u) did not stop in time; it is left running", state_->name.c_str(), Id());
  return false;
}

}  // namespace platform

// A program's own threads (the collector, trade and monitor threads, the
// decoder threads, the short-lived workers).
//
// A started thread has its message queue before its body runs, and Start
// returns only then, so the creator knows the id to post to at once (the
// workstation writes the collector's id into shared memory right after
// starting it).
//
// Priorities are accepted, never a reason to fail: each level moves the
// thread's nice value from the one it was started with; a level the user may
// not have (a raise without the privilege) is recorded and logged.
//
// No thread is ever killed: Join waits a bounded time, and a thread that does
// not end in time is logged and left to end with the process.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/kernel/clock.h"
#include "platform/kernel/kernel_error.h"
#include "platform/kernel/message.h"
#include "platform/kernel/thread_queue.h"

namespace platform {

enum class ThreadPriority { kIdle, kLowest, kBelowNormal, kNormal, kAboveNormal, kHighest, kTimeCritical };

class Thread {
 public:
  Thread() = default;
  ~Thread();  // joins a thread that has ended; one still running is logged and left
  Thread(Thread&&) noexcept;
  Thread& operator=(Thread&&) noexcept;

  // Starts `body` on a new thread called `name` (the system shows the first
  // 15 characters). Not started, with Error() set, when the system has no thread to give.
  static Thread Start(std::string name, std::function<void()> body,
                      ThreadPriority priority = ThreadPriority::kNormal);

  bool IsStarted() const { return state_ != nullptr; }
  ThreadId Id() const;
  const std::string& Name() const;
  // The thread's queue while it runs; null once it has ended.
  std::shared_ptr<ThreadQueue> Queue() const;

  // Always accepted; applied as far as the system lets the user.
  bool SetPriority(ThreadPriority priority);
  ThreadPriority Priority() const;
  // Whether the system applied the last priority asked for.
  bool PriorityApplied() const;

  bool Finished() const;
  // Waits for the thread to end, at most `timeout` (none: without limit).
  // False when it is still running: that is logged and the thread left running.
  bool Join(std::optional<Duration> timeout = std::nullopt);

  const KernelError& Error() const { return error_; }

  struct State;

 private:
  void Leave();

  std::shared_ptr<State> state_;
  std::thread thread_;
  KernelError error_;
};

}  // namespace platform

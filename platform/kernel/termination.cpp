/*
 * Carries SIGTERM and SIGINT from the signal handler through a pipe to a watcher thread, which
 * queues the callback to the thread that installed it. A pending count, raised in the handler and
 * cleared just before the callback runs, tells a first request from a repeated one. The pipe and
 * watcher are made once and serve later installs.
 */
#include "platform/kernel/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/kernel/diagnostics.h"
#include "platform/kernel/thread_queue.h"

namespace platform {
namespace {

struct Termination {
  std::mutex mutex;
  std::function<void()> onTerminate;
  ThreadId mainThread = 0;
  bool watching = false;
};

// Never destroyed, so the detached watcher can still lock it while static destructors run.
Termination& State() {
  static auto* state = new Termination();
  return *state;
}

int g_pipe[2] = {-1, -1};
// Requests not yet handled on the main thread.
std::atomic<int> g_pending{0};

void OnTerminationSignal(int signal) {
  if (g_pending.fetch_add(1) > 0) {
    // Asked again before the first request was handled: end now.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(signal, &dfl, nullptr);
    ::raise(signal);
    // The signal is blocked while its own handler runs, so the raised one ends the process on
    // return from here.
    return;
  }
  // write may change errno, and the interrupted code may be about to read it.
  const int savedErrno = errno;
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = savedErrno;
}

void Watch() {
  for (;;) {
    char byte = 0;
    const ssize_t n = ::read(g_pipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    std::function<void()> onTerminate;
    ThreadId mainThread = 0;
    {
      Termination& s = State();
      std::lock_guard lock(s.mutex);
      // Copied out so that the lock is not held while the queue is used.
      onTerminate = s.onTerminate;
      mainThread = s.mainThread;
    }
    std::shared_ptr<ThreadQueue> queue = mainThread ? ThreadQueue::Find(mainThread) : nullptr;
    if (!queue || !onTerminate) {
      // _exit skips exit handlers and static destructors; SIGTERM, 15, gives status 143.
      Diagnostic("end requested (signal %d) but the main thread has no queue: ending now", byte);
      ::_exit(128 + byte);
    }
    queue->PushSent([onTerminate] {
      g_pending.store(0);
      onTerminate();
    });
  }
}

}  // namespace

bool InstallTerminationHandler(std::function<void()> onTerminate) {
  Termination& s = State();
  {
    std::lock_guard lock(s.mutex);
    if (!s.watching) {
      if (::pipe2(g_pipe, O_CLOEXEC) != 0) {
        Diagnostic("end requests cannot be handled (pipe: %d)", errno);
        return false;
      }
      try {
        std::thread(Watch).detach();
      } catch (const std::system_error&) {
        Diagnostic("end requests cannot be handled (no thread)");
        return false;
      }
      s.watching = true;
    }
    s.onTerminate = std::move(onTerminate);
    s.mainThread = CurrentThreadId();
  }
  ThreadQueue::Current();  // the queue exists before the first request can come
  // Cleared before the handlers go in, since a leftover count would make the first signal end the
  // process at once.
  g_pending.store(0);
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sigaddset(&sa.sa_mask, SIGTERM);
  sigaddset(&sa.sa_mask, SIGINT);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
  return true;
}

void RemoveTerminationHandler() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGTERM, &dfl, nullptr);
  ::sigaction(SIGINT, &dfl, nullptr);
  Termination& s = State();
  std::lock_guard lock(s.mutex);
  s.onTerminate = nullptr;
}

}  // namespace platform

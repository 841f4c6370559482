/*
 * Keeps timers as records in the state of the thread they belong to, guarded by D().mutex. Setting
 * one replaces the record with the same window and id or adds a new one, works out its next due
 * time and tells that thread's queue. Killing, counting and clearing scan the records of every
 * known thread, so the caller need not be the thread that set the timer.
 */
#include "platform/window/timer.h"

#include <algorithm>

#include "platform/window/detail/desktop.h"
#include "platform/window/detail/remote.h"

namespace platform {
namespace {

using detail::D;

// The system raises shorter intervals to this.
constexpr uint32_t kMinimumIntervalMs = 10;

}  // namespace

uintptr_t SetTimer(Hwnd hwnd, uintptr_t id, uint32_t intervalMs, TimerProc proc) {
  ThreadId thread = CurrentThreadId();
  if (hwnd) {
    auto w = detail::Find(hwnd);
    if (!w) return 0;
    thread = w->thread;
  }
  auto& ts = detail::ThreadStateOf(thread);
  Duration interval = milliseconds(std::max(intervalMs, kMinimumIntervalMs));
  std::shared_ptr<ThreadQueue> queue;
  {
    std::lock_guard lock(D().mutex);
    if (!hwnd) {
      bool known = false;
      // A thread timer keeps its id only if that id is already set here; any other request, 0
      // included, gets a fresh non-zero id.
      for (auto& t : ts.timers) known = known || (t.hwnd == 0 && t.id == id && id != 0);
      if (!known) {
        do {
          id = ++D().nextThreadTimer;
        } while (id == 0);
      }
    }
    auto it = std::find_if(ts.timers.begin(), ts.timers.end(),
                           [&](const detail::Timer& t) { return t.hwnd == hwnd && t.id == id; });
    detail::Timer t{hwnd, id, interval, Now() + interval, proc};
    if (it != ts.timers.end()) {
      *it = t;
    } else {
      ts.timers.push_back(t);
    }
    queue = ts.queue;
  }
  if (queue) queue->DueChanged();
  // A window timer may have id 0: it is stored as 0 but answered as 1, since 0 means failure.
  return id == 0 && hwnd ? 1 : id;
}

bool KillTimer(Hwnd hwnd, uintptr_t id) {
  std::lock_guard lock(D().mutex);
  for (auto& [thread, ts] : D().threads) {
    auto& v = ts->timers;
    auto it = std::find_if(v.begin(), v.end(), [&](const detail::Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it != v.end()) {
      v.erase(it);
      return true;
    }
  }
  return false;
}

int TimerCount(Hwnd hwnd) {
  std::lock_guard lock(D().mutex);
  int n = 0;
  for (auto& [thread, ts] : D().threads)
    for (auto& t : ts->timers) n += t.hwnd == hwnd ? 1 : 0;
  return n;
}

namespace detail {
void KillTimersOf(Hwnd hwnd) {
  std::lock_guard lock(D().mutex);
  for (auto& [thread, ts] : D().threads) {
    auto& v = ts->timers;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd; }), v.end());
  }
}
}  // namespace detail

}  // namespace platform

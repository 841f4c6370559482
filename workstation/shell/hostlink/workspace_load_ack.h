// The workspace-load acknowledgement: the restore thread clears it before it
// asks the main window to open a window, and the main thread sets it when that
// opening and any download it started have ended or failed. One atomic with a
// wake-up, so the thread waits without polling and reads it fresh each time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/kernel/clock.h"

class WorkspaceLoadAck {
 public:
  void Clear() {
    std::lock_guard lock(mutex_);
    set_.store(false);
  }
  void Set() {
    {
      std::lock_guard lock(mutex_);
      set_.store(true);
    }
    changed_.notify_all();
  }
  bool IsSet() const { return set_.load(); }
  // Wakes a waiter without setting the mark (a stop request).
  void Wake() {
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
  }
  // True once set; false when `timeout` passed or `stop` turned true first.
  bool WaitSet(platform::Duration timeout, const std::atomic<bool>& stop) {
    std::unique_lock lock(mutex_);
    platform::WaitUntil(lock, changed_, platform::Now() + timeout, [&] { return set_.load() || stop.load(); });
    return set_.load();
  }

 private:
  std::atomic<bool> set_{true};
  std::mutex mutex_;
  std::condition_variable changed_;
};

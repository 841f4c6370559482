// A producer that finds its in-process queue full waits here for the
// consumer to free an entry, instead of sleeping a fixed step: the consumer
// calls Freed() after it empties entries, and the producer's wait ends then
// (or after its step, as before, when nothing is freed).
//
//   const uint64_t seen = room.Seen();     // before the entry is found full
//   ... the entry is full ...
//   room.WaitForFreed(seen, step);
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/kernel/clock.h"

class QueueRoom {
 public:
  uint64_t Seen() {
    std::lock_guard lock(mutex_);
    return freed_;
  }
  // Until an entry is freed after `seen`, at most `limit`.
  void WaitForFreed(uint64_t seen, platform::Duration limit) {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.wait_for(lock, limit, [&] { return freed_ != seen; });
    --waiting_;
  }
  void Freed() {
    std::lock_guard lock(mutex_);
    ++freed_;
    if (waiting_ > 0) changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t freed_ = 0;
  int waiting_ = 0;
};

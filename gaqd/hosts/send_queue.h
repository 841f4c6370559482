// The order in which the NARVPlus side's messages leave, with the pauses the
// hosts ask for between them. The gateway has one thread, so a pause is never
// a sleep: a message that must wait is queued with the time it may leave, and
// everything queued after it leaves after it, so a pause never reorders what
// the workstation or a host sees. A timer (armed through `arm`) runs what is
// due.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

#include "common/named_hook.h"
#include "platform/kernel/clock.h"

class SendQueue {
 public:
  using Action = std::function<void()>;

  // Runs `action` now when nothing waits and there is no pause; otherwise
  // queues it to run `pause` after the last queued one.
  void Post(std::chrono::milliseconds pause, Action action);
  // Runs, in order, everything that is due now.
  void RunDue();
  // When the first waiting action is due; none when nothing waits.
  std::optional<platform::TimePoint> NextDue() const;
  size_t Waiting() const { return queue_.size(); }
  void Clear() { queue_.clear(); }

  // Asked to call RunDue after the given time (the program sets a timer).
  NamedHook<void(std::chrono::milliseconds)> arm{"SendQueue::arm"};

 private:
  struct Item {
    platform::TimePoint due;
    Action action;
  };
  void Arm();
  std::deque<Item> queue_;
  bool running_ = false;
};

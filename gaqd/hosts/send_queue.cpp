/*
 * Keeps actions in a first-in first-out queue and arms the timer for the front item alone, again
 * after each run that leaves something waiting.
 */
#include "gaqd/hosts/send_queue.h"

void SendQueue::Post(std::chrono::milliseconds pause, Action action) {
  const platform::TimePoint now = platform::Now();
  if (queue_.empty() && pause.count() <= 0) {
    action();
    return;
  }
  // Pauses add up: with the last item due in 200 ms, a pause of 100 is due in 300.
  const platform::TimePoint after = queue_.empty() ? now : std::max(now, queue_.back().due);
  queue_.push_back(Item{after + pause, std::move(action)});
  if (queue_.size() == 1) Arm();
}

void SendQueue::RunDue() {
  if (running_) return;  // an action's own Post lands in the queue
  running_ = true;
  while (!queue_.empty() && queue_.front().due <= platform::Now()) {
    Action action = std::move(queue_.front().action);
    queue_.pop_front();
    action();
  }
  running_ = false;
  if (!queue_.empty()) Arm();
}

std::optional<platform::TimePoint> SendQueue::NextDue() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.front().due;
}

void SendQueue::Arm() {
  if (!arm || queue_.empty()) return;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(queue_.front().due - platform::Now());
  // The cast cuts fractions, so 2.7 ms becomes 2; the added millisecond keeps the timer from
  // firing early.
  arm(std::max(std::chrono::milliseconds(1), wait + std::chrono::milliseconds(1)));
}

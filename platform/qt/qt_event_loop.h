// Qt's event loop as the thread queue's external loop: while the window
// model's message loop waits for a message, Qt's events (input, paint, its
// timers) run instead of a sleep, and a post, a send or a message from
// another process wakes it through the event dispatcher. One loop, no polling.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/kernel/clock.h"
#include "platform/kernel/thread_queue.h"

class QAbstractEventDispatcher;
class QSocketNotifier;

namespace platform {

class QtEventLoop final : public ExternalEventLoop {
 public:
  QtEventLoop();
  ~QtEventLoop() override;
  QtEventLoop(const QtEventLoop&) = delete;
  QtEventLoop& operator=(const QtEventLoop&) = delete;

  // On the GUI thread once the application object exists / before it goes.
  // Other threads may still hold this loop (a post in flight calls Wake), so
  // the object outlives the application and merely stops waking it.
  void Attach();
  void Detach();

  void WaitForEvents(std::optional<TimePoint> deadline) override;
  // Any thread: the dispatcher's wake-up is thread-safe, and a wake that comes
  // before the wait begins makes that wait return at once.
  void Wake() override;
  // Any thread: the descriptor is watched by a socket notifier of the GUI
  // thread, made (or ended) at the thread's next wait.
  bool WatchDescriptor(int descriptor, std::function<void()> ready) override;

 private:
  // On the GUI thread: the notifier follows the last WatchDescriptor.
  void ApplyWatch();

  std::mutex mutex_;
  QAbstractEventDispatcher* dispatcher_ = nullptr;
  int watched_ = -1;
  std::function<void()> ready_;
  bool watchChanged_ = false;
  std::unique_ptr<QSocketNotifier> notifier_;  // GUI thread only
};

}  // namespace platform

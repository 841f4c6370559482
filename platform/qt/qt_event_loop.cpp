#include "platform/qt/qt_event_loop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform {

QtEventLoop::QtEventLoop() = default;
QtEventLoop::~QtEventLoop() = default;

void QtEventLoop::Attach() {
  std::lock_guard lock(mutex_);
  dispatcher_ = QAbstractEventDispatcher::instance();
}

void QtEventLoop::Detach() {
  notifier_.reset();
  std::lock_guard lock(mutex_);
  dispatcher_ = nullptr;
  // Watched again (by the next application) only when asked again.
  watched_ = -1;
  ready_ = {};
  watchChanged_ = false;
}

bool QtEventLoop::WatchDescriptor(int descriptor, std::function<void()> ready) {
  {
    std::lock_guard lock(mutex_);
    if (descriptor >= 0 && !dispatcher_) return false;
    watched_ = descriptor;
    ready_ = std::move(ready);
    watchChanged_ = true;
  }
  Wake();
  return true;
}

void QtEventLoop::ApplyWatch() {
  int descriptor = -1;
  std::function<void()> ready;
  {
    std::lock_guard lock(mutex_);
    if (!watchChanged_) return;
    watchChanged_ = false;
    descriptor = watched_;
    ready = ready_;
  }
  notifier_.reset();
  if (descriptor < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [ready] { ready(); });
}

void QtEventLoop::WaitForEvents(std::optional<TimePoint> deadline) {
  if (QCoreApplication::instance() == nullptr) {
    // The application is gone (a wait during shutdown): sleep as a plain queue would.
    std::this_thread::sleep_until(deadline.value_or(std::chrono::steady_clock::now() + milliseconds(10)));
    return;
  }
  ApplyWatch();
  // Widgets retired with deleteLater go at once: no Qt loop of ours ever runs
  // exec(), which is where Qt would otherwise delete them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QTimer timer;
  if (deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      return;
    }
    // The timer only has to end the wait; its timeout is an event like any other.
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(static_cast<int>(std::min<long long>(left.count(), 24LL * 3600 * 1000)));
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtEventLoop::Wake() {
  std::lock_guard lock(mutex_);
  if (dispatcher_) dispatcher_->wakeUp();
}

}  // namespace platform

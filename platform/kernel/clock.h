// One clock for every timer, sleep and timed wait of a program.
//
// Programs never read std::chrono clocks directly for waits: they ask the
// current Clock, so a test can install a ManualClock and drive time by hand.
// Timed waits on a manual clock look at it again in short real slices, so a
// test that advances the clock wakes every waiter within about a millisecond.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

namespace platform {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::steady_clock::time_point;
using std::chrono::milliseconds;
using std::chrono::seconds;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint Now() const = 0;
  // A manual clock moves only when a test says so.
  virtual bool IsManual() const = 0;
};

// The clock of this process: the real steady clock unless a test installed another.
Clock& CurrentClock();
// Installs a clock for the whole process (nullptr restores the real one). Tests only.
void SetCurrentClock(Clock* clock);

class ManualClock final : public Clock {
 public:
  ManualClock();
  TimePoint Now() const override;
  bool IsManual() const override { return true; }
  void Advance(Duration by);

 private:
  mutable std::mutex mutex_;
  TimePoint now_;
};

// Installs a ManualClock for the life of the object.
class ScopedManualClock {
 public:
  ScopedManualClock() { SetCurrentClock(&clock_); }
  ~ScopedManualClock() { SetCurrentClock(nullptr); }
  ScopedManualClock(const ScopedManualClock&) = delete;
  ScopedManualClock& operator=(const ScopedManualClock&) = delete;
  ManualClock& operator*() { return clock_; }
  ManualClock* operator->() { return &clock_; }

 private:
  ManualClock clock_;
};

TimePoint Now();
// Milliseconds since the process's clock started, wrapping as a 32-bit tick count does.
uint32_t TickCount();
void SleepFor(Duration d);
void SleepUntil(TimePoint deadline);

// How long a blocking call may wait in real time before it must look at the
// clock again on its way to `deadline` (none: no deadline).
Duration RealSlice(std::optional<TimePoint> deadline);

// Waits on `cv` until `ready()` holds or the clock reaches `deadline`.
// Returns ready()'s final value.
template <class Ready>
bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
               std::optional<TimePoint> deadline, Ready ready) {
  while (!ready()) {
    if (deadline && Now() >= *deadline) return ready();
    cv.wait_for(lock, RealSlice(deadline));
  }
  return true;
}

// A wait the system gives (20 s for a companion's window, 200 ms back-pressure
// steps, ...) as a setting: the environment variable KDP_WAIT_<NAME>_MS, when
// set to a whole number, replaces the default. Child programs inherit it.
Duration ConfiguredWait(std::string_view name, Duration fallback);

}  // namespace platform

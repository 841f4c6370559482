/*
 * Holds the process-wide clock pointer and the waits built on it. Now() reads whichever clock is
 * installed, and TickCount and the sleeps go through it, so installing a manual clock redirects
 * them together. Sleeps loop over short real slices and read the clock again after each, which is
 * how they notice an advance or a newly installed clock.
 */
#include "platform/kernel/clock.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>
#include <thread>

namespace platform {
namespace {

class SteadyClock final : public Clock {
 public:
  TimePoint Now() const override { return std::chrono::steady_clock::now(); }
  bool IsManual() const override { return false; }
};

SteadyClock g_steadyClock;
std::atomic<Clock*> g_currentClock{&g_steadyClock};
const TimePoint g_processStart = std::chrono::steady_clock::now();

constexpr Duration kManualSlice = std::chrono::milliseconds(1);
// Even a real wait looks again now and then, so a clock installed meanwhile is noticed.
constexpr Duration kLongestRealSlice = std::chrono::milliseconds(500);

}  // namespace

Clock& CurrentClock() { return *g_currentClock.load(std::memory_order_acquire); }

void SetCurrentClock(Clock* clock) {
  g_currentClock.store(clock ? clock : &g_steadyClock, std::memory_order_release);
}

ManualClock::ManualClock() : now_(std::chrono::steady_clock::now()) {}

TimePoint ManualClock::Now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualClock::Advance(Duration by) {
  std::lock_guard lock(mutex_);
  now_ += by;
}

TimePoint Now() { return CurrentClock().Now(); }

// The cast keeps the low 32 bits, so the count returns to 0 after about 49.7 days.
uint32_t TickCount() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Now() - g_processStart).count();
  return static_cast<uint32_t>(ms);
}

// With 1.2 s left on the real clock, successive calls give about 500, 500 and 200 ms; a passed
// deadline gives zero.
Duration RealSlice(std::optional<TimePoint> deadline) {
  if (CurrentClock().IsManual()) return kManualSlice;
  if (!deadline) return kLongestRealSlice;
  Duration left = *deadline - Now();
  if (left < Duration::zero()) return Duration::zero();
  return left < kLongestRealSlice ? left : kLongestRealSlice;
}

void SleepUntil(TimePoint deadline) {
  while (Now() < deadline) std::this_thread::sleep_for(RealSlice(deadline));
}

void SleepFor(Duration d) { SleepUntil(Now() + d); }

// For the name "connect" the variable is KDP_WAIT_CONNECT_MS: "250" gives 250 ms and "0" no wait,
// while "250ms", "-1" or an empty value gives the fallback.
Duration ConfiguredWait(std::string_view name, Duration fallback) {
  std::string var = "KDP_WAIT_";
  for (char c : name) var += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  var += "_MS";
  const char* text = std::getenv(var.c_str());
  if (!text || !*text) return fallback;
  long long ms = 0;
  auto [end, ec] = std::from_chars(text, text + std::char_traits<char>::length(text), ms);
  if (ec != std::errc() || *end != '\0' || ms < 0) return fallback;
  return std::chrono::milliseconds(ms);
}

}  // namespace platform

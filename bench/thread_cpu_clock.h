// The calling thread's own CPU time as a std::chrono clock, for benchmarks
// that time their suite and baseline sides in one loop: on a shared machine
// the wall clock would count the time the bench waits for a core.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

struct ThreadCpuClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ThreadCpuClock, duration>;
  static constexpr bool is_steady = true;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec));
  }
};

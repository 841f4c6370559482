#include "platform/kernel/futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform {

// The private variants are faster, but a word in a named mapping is seen by
// other processes' waits.
int FutexWait(const uint32_t* word, uint32_t expected, std::optional<Duration> slice, bool shared) {
  timespec ts{};
  if (slice) {
    auto ns = slice->count() < 0 ? 0 : slice->count();
    ts = timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  }
  const int op = shared ? FUTEX_WAIT : FUTEX_WAIT_PRIVATE;
  const long r = syscall(SYS_futex, word, op, expected, slice ? &ts : nullptr, nullptr, 0);
  return r == 0 ? 0 : errno;
}

void FutexWake(const uint32_t* word, int count, bool shared) {
  const int op = shared ? FUTEX_WAKE : FUTEX_WAKE_PRIVATE;
  syscall(SYS_futex, word, op, count, nullptr, nullptr, 0);
}

}  // namespace platform

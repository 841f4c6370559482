// Counting semaphores with an initial and a maximum count, named (shared
// between processes) or unnamed (one process).
//
// The system's guards are binary (initial 1, maximum 1), and a release past
// the maximum must fail and change nothing. So the count is one atomic 32-bit
// word, raised only by compare-and-swap below the maximum, and waiters sleep
// on it with futex waits. A named semaphore's word lives in a shared-memory
// object of its own ("kdp.<namespace>.sem.<name>"), so every process that
// opens the name waits on the same word.
//
// A semaphore has no owner: a process that dies after taking a count leaves
// it taken, as the system expects of its semaphores. Only the object itself
// is renewed: a creator always replaces what the name held, so the leftovers
// of a crashed run never block the next start.
//
// Timed waits run on the one clock (CurrentClock()): with a manual clock a
// wait ends when the test moves the clock past its deadline.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/clock.h"
#include "platform/kernel/kernel_error.h"
#include "platform/kernel/shared_memory.h"

namespace platform {

class Semaphore {
 public:
  Semaphore();  // not open: every wait fails, every release fails
  ~Semaphore();
  Semaphore(Semaphore&&) noexcept;
  Semaphore& operator=(Semaphore&&) noexcept;

  // Creates the named semaphore, replacing what the name held.
  // 0 <= initial <= maximum, maximum > 0; otherwise kInvalidArgument.
  static Semaphore Create(std::string_view name, int32_t initial, int32_t maximum);
  // Opens an existing named semaphore; a missing name gives kNotFound.
  static Semaphore Open(std::string_view name);
  static bool Exists(std::string_view name);
  // A semaphore of this process only, with the same rules.
  static Semaphore CreateUnnamed(int32_t initial, int32_t maximum);

  bool IsOpen() const { return word_ != nullptr; }
  explicit operator bool() const { return IsOpen(); }

  // Takes one count, waiting at most `timeout` (none: without limit; zero: only a try).
  WaitResult Wait(std::optional<Duration> timeout = std::nullopt);
  WaitResult WaitUntil(std::optional<TimePoint> deadline);
  // Gives back `count` (> 0). False, and the count unchanged, when that would
  // pass the maximum or the semaphore is not open. `previous` gets the count before.
  bool Release(int32_t count = 1, int32_t* previous = nullptr);

  int32_t Count() const;
  int32_t Maximum() const;
  const std::string& Name() const { return memory_.Name(); }  // empty when unnamed
  const KernelError& Error() const { return error_; }
  void Close();

  // The shape of the word in its shared object. Exposed for the tests' and
  // benchmarks' eyes only.
  struct Word;

 private:
  bool TryTake();

  SharedMemory memory_;
  std::unique_ptr<Word> privateWord_;
  Word* word_ = nullptr;
  bool shared_ = false;
  KernelError error_;
};

// Takes a semaphore for a scope. When the wait fails the guard holds nothing,
// reports `texts.waitText` and tests false, so the caller skips the guarded
// step instead of going on as if it had the count:
//
//   if (SemaphoreGuard guard{ums, {"USHMQ", "UMS Semaphore (USHMQ) Wait error",
//                                  "UMS Semaphore (USHMQ) Release error"}, ShowBox}) { ... }
class SemaphoreGuard {
 public:
  SemaphoreGuard(Semaphore& semaphore, GuardTexts texts, GuardReport report = {},
                 std::optional<Duration> timeout = std::nullopt);
  ~SemaphoreGuard();
  SemaphoreGuard(const SemaphoreGuard&) = delete;
  SemaphoreGuard& operator=(const SemaphoreGuard&) = delete;

  bool Held() const { return held_; }
  explicit operator bool() const { return held_; }
  WaitResult Result() const { return result_; }
  // Gives the count back before the scope ends; a failed release is reported.
  void Release();

 private:
  Semaphore& semaphore_;
  GuardTexts texts_;
  GuardReport report_;
  WaitResult result_;
  bool held_ = false;
};

}  // namespace platform

/*
 * Implements a counting semaphore as one small word of atomics, living either in named shared
 * memory or in a private heap block. The factories build or check that word and point word_ at it;
 * if they fail, word_ stays null and error_ says why. Waiting takes a unit by compare-and-swap and
 * sleeps on a futex over the count when there is none, and releasing raises the count, then wakes
 * sleepers. The guard ties one wait to one release over a scope.
 */
#include "platform/kernel/semaphore.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <new>
#include <utility>

#include "platform/kernel/diagnostics.h"
#include "platform/kernel/futex.h"
#include "platform/kernel/kernel_namespace.h"

namespace platform {

// Named semaphores place this struct directly in shared memory, so every process that opens one
// must agree on its size and field order.
struct Semaphore::Word {
  std::atomic<uint32_t> count;
  // Threads (of any process) inside a futex wait: a release with none skips the wake call.
  std::atomic<uint32_t> waiters;
  uint32_t maximum;
  uint32_t magic;
};

namespace {

constexpr uint32_t kWordMagic = 0x4d45534bu;  // "KSEM"
// An atomic that needed a lock would keep it inside one process, where it could not protect a
// count shared by several.
static_assert(std::atomic<uint32_t>::is_always_lock_free);
// FutexAddress hands the kernel the atomic as a plain 32-bit word, which needs the sizes to match.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

bool ValidCounts(int32_t initial, int32_t maximum) {
  return maximum > 0 && initial >= 0 && initial <= maximum;
}

const uint32_t* FutexAddress(const std::atomic<uint32_t>& a) { return reinterpret_cast<const uint32_t*>(&a); }

void Fill(Semaphore::Word* w, int32_t initial, int32_t maximum) {
  new (&w->count) std::atomic<uint32_t>(static_cast<uint32_t>(initial));
  new (&w->waiters) std::atomic<uint32_t>(0);
  w->maximum = static_cast<uint32_t>(maximum);
  w->magic = kWordMagic;
}

}  // namespace

Semaphore::Semaphore() = default;
Semaphore::~Semaphore() = default;
Semaphore::Semaphore(Semaphore&& other) noexcept { *this = std::move(other); }

Semaphore& Semaphore::operator=(Semaphore&& other) noexcept {
  // Without this check a self-move would close the semaphore and then move from the emptied
  // members.
  if (this == &other) return *this;
  Close();
  memory_ = std::move(other.memory_);
  privateWord_ = std::move(other.privateWord_);
  word_ = std::exchange(other.word_, nullptr);
  shared_ = std::exchange(other.shared_, false);
  error_ = std::move(other.error_);
  return *this;
}

Semaphore Semaphore::Create(std::string_view name, int32_t initial, int32_t maximum) {
  Semaphore s;
  if (!ValidCounts(initial, maximum)) {
    s.error_ = KernelError{KernelErrorKind::kInvalidArgument, EINVAL, NamespacedName("sem", name)};
    return s;
  }
  s.memory_ = SharedMemory::CreateOfKind("sem", name, sizeof(Word), [&](uint8_t* data) {
    Fill(reinterpret_cast<Word*>(data), initial, maximum);
  });
  if (!s.memory_) {
    s.error_ = s.memory_.Error();
    return s;
  }
  s.word_ = reinterpret_cast<Word*>(s.memory_.Data());
  s.shared_ = true;
  return s;
}

Semaphore Semaphore::Open(std::string_view name) {
  Semaphore s;
  SharedMemory memory = SharedMemory::OpenOfKind("sem", name);
  if (!memory) {
    s.error_ = memory.Error();
    return s;
  }
  // Checked before the word is read, since a shorter object could not hold all its fields.
  if (memory.Size() < sizeof(Word)) {
    s.error_ = KernelError{KernelErrorKind::kWrongObject, 0, memory.Name()};
    return s;
  }
  if (!memory.Map()) {
    s.error_ = memory.Error();
    return s;
  }
  auto* w = reinterpret_cast<Word*>(memory.Data());
  // The 0 makes this a test of the maximum alone: 0 is refused, and so is 0x80000000, which turns
  // negative in the cast.
  if (w->magic != kWordMagic || !ValidCounts(0, static_cast<int32_t>(w->maximum))) {
    s.error_ = KernelError{KernelErrorKind::kWrongObject, 0, memory.Name()};
    return s;
  }
  s.memory_ = std::move(memory);
  s.word_ = w;
  s.shared_ = true;
  return s;
}

bool Semaphore::Exists(std::string_view name) { return SharedMemory::ExistsOfKind("sem", name); }

Semaphore Semaphore::CreateUnnamed(int32_t initial, int32_t maximum) {
  Semaphore s;
  if (!ValidCounts(initial, maximum)) {
    s.error_ = KernelError{KernelErrorKind::kInvalidArgument, EINVAL, {}};
    return s;
  }
  s.privateWord_ = std::make_unique<Word>();
  Fill(s.privateWord_.get(), initial, maximum);
  s.word_ = s.privateWord_.get();
  return s;
}

// Needs a non-null word_, which both callers check. A failed exchange reloads c, so with a count
// of 1 and two takers, one swaps 1 to 0 and the other sees 0 and returns false.
bool Semaphore::TryTake() {
  uint32_t c = word_->count.load(std::memory_order_relaxed);
  while (c > 0) {
    if (word_->count.compare_exchange_weak(c, c - 1, std::memory_order_acquire,
                                           std::memory_order_relaxed))
      return true;
  }
  return false;
}

WaitResult Semaphore::Wait(std::optional<Duration> timeout) {
  if (!word_) return WaitResult::kFailed;
  if (TryTake()) return WaitResult::kSignaled;
  if (!timeout) return WaitUntil(std::nullopt);
  // A zero or negative time-out is a poll: one try, no sleep.
  if (*timeout <= Duration::zero()) return WaitResult::kTimeout;
  return WaitUntil(Now() + *timeout);
}

// Tries before looking at the clock, so a unit that is there is taken even when the deadline has
// passed. Being woken grants nothing by itself: another thread may take the unit first, and the
// loop then sleeps again.
WaitResult Semaphore::WaitUntil(std::optional<TimePoint> deadline) {
  if (!word_) return WaitResult::kFailed;
  for (;;) {
    if (TryTake()) return WaitResult::kSignaled;
    if (deadline && Now() >= *deadline) return WaitResult::kTimeout;
    // Registering before sleeping closes the gap with a release: it raises the
    // count first and reads the waiters after, and the futex sleeps only while
    // the count still reads 0.
    word_->waiters.fetch_add(1, std::memory_order_seq_cst);
    // A wait without limit never asks the clock, so it sleeps until a release;
    // a timed one looks at the clock again after each slice.
    std::optional<Duration> slice;
    if (deadline) slice = RealSlice(deadline);
    int e = FutexWait(FutexAddress(word_->count), 0, slice, shared_);
    word_->waiters.fetch_sub(1, std::memory_order_seq_cst);
    // These errors only mean another round: the count was no longer 0, the slice ran out, or a
    // signal arrived.
    if (e != 0 && e != EAGAIN && e != ETIMEDOUT && e != EINTR) {
      Diagnostic("wait on semaphore %s failed: errno %d", Name().c_str(), e);
      return WaitResult::kFailed;
    }
  }
}

// All or nothing: with a count of 3 and a maximum of 4, releasing 2 fails and leaves the count at
// 3. `previous` is written only on success.
bool Semaphore::Release(int32_t count, int32_t* previous) {
  if (!word_ || count <= 0) return false;
  uint32_t max = word_->maximum;
  uint32_t n = static_cast<uint32_t>(count);
  uint32_t c = word_->count.load(std::memory_order_relaxed);
  do {
    // Testing c first keeps max - c from wrapping below zero.
    if (c > max || n > max - c) return false;
  } while (!word_->count.compare_exchange_weak(c, c + n, std::memory_order_seq_cst,
                                               std::memory_order_relaxed));
  if (previous) *previous = static_cast<int32_t>(c);
  if (word_->waiters.load(std::memory_order_seq_cst) != 0)
    FutexWake(FutexAddress(word_->count), count, shared_);
  return true;
}

int32_t Semaphore::Count() const {
  return word_ ? static_cast<int32_t>(word_->count.load(std::memory_order_acquire)) : 0;
}

int32_t Semaphore::Maximum() const { return word_ ? static_cast<int32_t>(word_->maximum) : 0; }

// Afterwards waits fail, Release returns false and both counts read 0; error_ is kept.
void Semaphore::Close() {
  word_ = nullptr;
  privateWord_.reset();
  memory_.Close();
  shared_ = false;
}

// Keeps a reference, so the semaphore must outlive the guard. A failed wait is reported, not
// thrown: construction still completes, with held_ false.
SemaphoreGuard::SemaphoreGuard(Semaphore& semaphore, GuardTexts texts, GuardReport report,
                               std::optional<Duration> timeout)
    : semaphore_(semaphore), texts_(std::move(texts)), report_(std::move(report)) {
  result_ = semaphore_.Wait(timeout);
  held_ = Acquired(result_);
  if (held_) return;
  GuardFailure failure{texts_.caption, texts_.waitText};
  if (report_)
    report_(failure);
  else
    Diagnostic("%s", failure.text.c_str());
}

SemaphoreGuard::~SemaphoreGuard() { Release(); }

void SemaphoreGuard::Release() {
  if (!held_) return;
  // Cleared before the release, so an explicit call followed by the destructor gives the unit back
  // once, and a failed release is not retried.
  held_ = false;
  if (semaphore_.Release()) return;
  GuardFailure failure{texts_.caption, texts_.releaseText};
  if (report_)
    report_(failure);
  else
    Diagnostic("%s", failure.text.c_str());
}

}  // namespace platform

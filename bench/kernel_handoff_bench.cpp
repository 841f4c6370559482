// Hand-off of a 1,024-byte shared-memory slot from one thread to another and
// back, as the workstation and its companions pass request and reply slots:
// through the suite's named semaphores, against a bare futex hand-off on two
// atomic words in shared memory. Both copy the same slot and both skip the
// wake call when nobody sleeps, so the difference is the semaphores' own.
//
//   build/bench/kernel_handoff_bench --benchmark_min_time=0.2
#include <benchmark/benchmark.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/kernel/semaphore.h"
#include "platform/kernel/shared_memory.h"

namespace {

constexpr size_t kSlotBytes = 1024;

void UseOwnNamespace() {
  static const std::string ns = "bench" + std::to_string(getpid());
  setenv("KDP_NAMESPACE", ns.c_str(), 1);
}

// The suite's way: the slot in a named mapping, two named semaphores, the
// reader opening all three by name as a companion process does.
class SemaphoreHandOff {
 public:
  SemaphoreHandOff() {
    using namespace platform;
    UseOwnNamespace();
    memory_ = SharedMemory::Create("kdpreq_msgmapfile", 5 * kSlotBytes);
    full_ = Semaphore::Create("bench_full_semaphore", 0, 1);
    empty_ = Semaphore::Create("bench_empty_semaphore", 0, 1);
    ok_ = memory_.Map() && full_ && empty_;
    if (!ok_) return;
    std::memset(message_, 'R', sizeof message_);
    reader_ = std::thread([this] {
      SharedMemory view = SharedMemory::Open("kdpreq_msgmapfile");
      Semaphore fullSeen = Semaphore::Open("bench_full_semaphore");
      Semaphore emptySeen = Semaphore::Open("bench_empty_semaphore");
      uint8_t* mine = view.Map();
      uint8_t copy[kSlotBytes];
      for (;;) {
        fullSeen.Wait();
        if (stop_.load(std::memory_order_acquire)) return;
        std::memcpy(copy, mine, kSlotBytes);
        benchmark::DoNotOptimize(copy);
        emptySeen.Release();
      }
    });
  }
  ~SemaphoreHandOff() {
    if (!reader_.joinable()) return;
    stop_.store(true, std::memory_order_release);
    full_.Release();
    reader_.join();
  }
  bool Ok() const { return ok_; }
  void Once() {
    std::memcpy(memory_.Data(), message_, kSlotBytes);
    full_.Release();
    empty_.Wait();
  }

 private:
  platform::SharedMemory memory_;
  platform::Semaphore full_, empty_;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  uint8_t message_[kSlotBytes];
  std::thread reader_;
};

// The baseline: an event is one atomic word, set by the signaller and taken
// back to 0 by the waiter, beside a count of the threads asleep on it. As
// with the suite's semaphore, the signaller calls the kernel only when a
// waiter is asleep, and a waiter first tries to take the event without one,
// so both take the same path whether or not anybody waits.
struct FutexEvent {
  std::atomic<uint32_t> word{0};
  std::atomic<uint32_t> waiters{0};

  void Signal() {
    word.store(1, std::memory_order_seq_cst);
    if (waiters.load(std::memory_order_seq_cst) != 0)
      syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, 1, nullptr, nullptr, 0);
  }
  void Await() {
    while (word.exchange(0, std::memory_order_acquire) == 0) {
      waiters.fetch_add(1, std::memory_order_seq_cst);
      syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, 0, nullptr, nullptr, 0);
      waiters.fetch_sub(1, std::memory_order_seq_cst);
    }
  }
};

class FutexHandOff {
 public:
  FutexHandOff() {
    using namespace platform;
    UseOwnNamespace();
    // The slots, then each event on a cache line of its own, as each named
    // semaphore has a mapping of its own.
    memory_ = SharedMemory::Create("bench_futex_slot", 5 * kSlotBytes + 256);
    if (!memory_.Map()) return;
    full_ = new (memory_.Data() + 5 * kSlotBytes) FutexEvent();
    empty_ = new (memory_.Data() + 5 * kSlotBytes + 128) FutexEvent();
    std::memset(message_, 'R', sizeof message_);
    reader_ = std::thread([this] {
      uint8_t copy[kSlotBytes];
      for (;;) {
        full_->Await();
        if (stop_.load(std::memory_order_acquire)) return;
        std::memcpy(copy, memory_.Data(), kSlotBytes);
        benchmark::DoNotOptimize(copy);
        empty_->Signal();
      }
    });
  }
  ~FutexHandOff() {
    if (!reader_.joinable()) return;
    stop_.store(true, std::memory_order_release);
    full_->Signal();
    reader_.join();
  }
  bool Ok() const { return full_ != nullptr; }
  void Once() {
    std::memcpy(memory_.Data(), message_, kSlotBytes);
    full_->Signal();
    empty_->Await();
  }

 private:
  platform::SharedMemory memory_;
  FutexEvent* full_ = nullptr;
  FutexEvent* empty_ = nullptr;
  std::atomic<bool> stop_{false};
  uint8_t message_[kSlotBytes];
  std::thread reader_;
};

template <class HandOff>
void RunHandOff(benchmark::State& state) {
  HandOff handOff;
  if (!handOff.Ok()) {
    state.SkipWithError("cannot create the shared objects");
    return;
  }
  for (auto _ : state) handOff.Once();
  state.SetItemsProcessed(state.iterations());
}

void BM_NamedSemaphoreSlotHandOff(benchmark::State& state) { RunHandOff<SemaphoreHandOff>(state); }
void BM_BareFutexSlotHandOff(benchmark::State& state) { RunHandOff<FutexHandOff>(state); }

// Both in one loop, one hand-off of each per iteration, so a busy machine
// weighs on both alike: "ratio" is the semaphores' time over the futex's.
void BM_SemaphoreAgainstFutex(benchmark::State& state) {
  SemaphoreHandOff semaphores;
  FutexHandOff futex;
  if (!semaphores.Ok() || !futex.Ok()) {
    state.SkipWithError("cannot create the shared objects");
    return;
  }
  std::chrono::steady_clock::duration semaphoreTime{}, futexTime{};
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    semaphores.Once();
    const auto t1 = std::chrono::steady_clock::now();
    futex.Once();
    const auto t2 = std::chrono::steady_clock::now();
    semaphoreTime += t1 - t0;
    futexTime += t2 - t1;
  }
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["semaphore_us"] = std::chrono::duration<double, std::micro>(semaphoreTime).count() / n;
  state.counters["futex_us"] = std::chrono::duration<double, std::micro>(futexTime).count() / n;
  state.counters["ratio"] = futexTime.count() > 0 ? double(semaphoreTime.count()) / double(futexTime.count()) : 0;
}

BENCHMARK(BM_NamedSemaphoreSlotHandOff)->UseRealTime();
BENCHMARK(BM_BareFutexSlotHandOff)->UseRealTime();
BENCHMARK(BM_SemaphoreAgainstFutex)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

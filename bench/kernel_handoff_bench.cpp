// Hand-off of a 1,024-byte shared-memory slot from one thread to another and
// back, as the workstation and its companions pass request and reply slots:
// through the suite's named semaphores, against a bare futex hand-off on two
// atomic words. Both copy the same slot, so the difference is the semaphores'.
//
//   build/bench/kernel_handoff_bench --benchmark_min_time=0.2
#include <benchmark/benchmark.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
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

void BM_NamedSemaphoreSlotHandOff(benchmark::State& state) {
  using namespace platform;
  UseOwnNamespace();
  SharedMemory memory = SharedMemory::Create("kdpreq_msgmapfile", 5 * kSlotBytes);
  Semaphore full = Semaphore::Create("bench_full_semaphore", 0, 1);
  Semaphore empty = Semaphore::Create("bench_empty_semaphore", 0, 1);
  if (!memory.Map() || !full || !empty) {
    state.SkipWithError("cannot create the shared objects");
    return;
  }
  uint8_t* slot = memory.Data();
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    // The reader opens by name, as a companion process does.
    SharedMemory view = SharedMemory::Open("kdpreq_msgmapfile");
    Semaphore fullSeen = Semaphore::Open("bench_full_semaphore");
    Semaphore emptySeen = Semaphore::Open("bench_empty_semaphore");
    uint8_t* mine = view.Map();
    uint8_t copy[kSlotBytes];
    for (;;) {
      fullSeen.Wait();
      if (stop.load(std::memory_order_acquire)) return;
      std::memcpy(copy, mine, kSlotBytes);
      benchmark::DoNotOptimize(copy);
      emptySeen.Release();
    }
  });
  uint8_t message[kSlotBytes];
  std::memset(message, 'R', sizeof message);
  for (auto _ : state) {
    std::memcpy(slot, message, kSlotBytes);
    full.Release();
    empty.Wait();
  }
  stop.store(true, std::memory_order_release);
  full.Release();
  reader.join();
  state.SetItemsProcessed(state.iterations());
}

// The baseline: an event is one atomic word, set and woken by the signaller,
// taken back to 0 by the waiter.
struct FutexEvent {
  std::atomic<uint32_t> word{0};

  void Signal() {
    word.store(1, std::memory_order_release);
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, 1, nullptr, nullptr, 0);
  }
  void Await() {
    while (word.exchange(0, std::memory_order_acquire) == 0)
      syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, 0, nullptr, nullptr, 0);
  }
};

void BM_BareFutexSlotHandOff(benchmark::State& state) {
  using namespace platform;
  UseOwnNamespace();
  SharedMemory memory = SharedMemory::Create("bench_futex_slot", 5 * kSlotBytes + 64);
  if (!memory.Map()) {
    state.SkipWithError("cannot create the shared block");
    return;
  }
  uint8_t* slot = memory.Data();
  auto* full = new (memory.Data() + 5 * kSlotBytes) FutexEvent();
  auto* empty = new (memory.Data() + 5 * kSlotBytes + 32) FutexEvent();
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    uint8_t copy[kSlotBytes];
    for (;;) {
      full->Await();
      if (stop.load(std::memory_order_acquire)) return;
      std::memcpy(copy, slot, kSlotBytes);
      benchmark::DoNotOptimize(copy);
      empty->Signal();
    }
  });
  uint8_t message[kSlotBytes];
  std::memset(message, 'R', sizeof message);
  for (auto _ : state) {
    std::memcpy(slot, message, kSlotBytes);
    full->Signal();
    empty->Await();
  }
  stop.store(true, std::memory_order_release);
  full->Signal();
  reader.join();
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_NamedSemaphoreSlotHandOff)->UseRealTime();
BENCHMARK(BM_BareFutexSlotHandOff)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

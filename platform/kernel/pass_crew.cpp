#include "platform/kernel/pass_crew.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

// A hint to the core that this thread is spinning.
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// One pass: its parts are taken in order by whoever comes free, and `ended`
// counts those done. A helper holds the pass as long as it looks at it, so a
// helper that comes late finds every part taken and leaves it untouched.
struct Pass {
  Pass(std::size_t count, const std::function<void(std::size_t)>& body) : work(&body), parts(uint32_t(count)) {}

  // Takes parts until none is left. `work` is used only for a part taken
  // below `parts`, which the calling thread waits for, so it is still alive.
  void TakeParts() {
    for (uint32_t part = next.fetch_add(1); part < parts; part = next.fetch_add(1)) {
      (*work)(part);
      if (ended.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) ended.notify_all();
    }
  }

  const std::function<void(std::size_t)>* work;
  const uint32_t parts;
  std::atomic<uint32_t> next{1};  // part 0 is the calling thread's
  std::atomic<uint32_t> ended{0};
  std::size_t seats = 0;  // helpers still wanted (under the crew's lock)
};

class Crew {
 public:
  // `parts` > 1 and `helpers` > 0 (RunPassParts runs the others alone).
  void Run(std::size_t parts, const std::function<void(std::size_t)>& work, std::size_t helpers) {
    auto pass = std::make_shared<Pass>(parts, work);
    Open(pass, std::min(helpers, parts - 1));
    work(0);
    pass->ended.fetch_add(1, std::memory_order_acq_rel);
    pass->TakeParts();
    Close(pass);
    WaitForEnd(*pass);
  }

  std::size_t Threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }

 private:
  void Open(const std::shared_ptr<Pass>& pass, std::size_t helpers) {
    std::size_t start = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pass->seats = helpers;
      open_.push_back(pass);
      const std::size_t wanted = Wanted();
      start = wanted > idle_ ? wanted - idle_ : 0;
      for (std::size_t k = 0; k < start; ++k) {
        try {
          std::thread([this] { Serve(); }).detach();
          ++threads_;
          ++idle_;  // counted idle until it takes a seat, so the next pass does not start it twice
        } catch (const std::system_error&) {
          break;  // no more threads to be had: the calling thread does the rest
        }
      }
    }
    wake_.notify_all();
  }

  // No helper takes a seat at the pass any more: every part is taken.
  void Close(const std::shared_ptr<Pass>& pass) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_.erase(std::remove(open_.begin(), open_.end(), pass), open_.end());
  }

  static void WaitForEnd(Pass& pass) {
    // The parts still running are a helper's last piece: a short spin first
    // keeps this thread on its core, as a sleep would hand the core to
    // another program and wait for it again.
    const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    uint32_t ended = pass.ended.load(std::memory_order_acquire);
    while (ended != pass.parts && std::chrono::steady_clock::now() < spinUntil) {
      for (int k = 0; k < 64; ++k) SpinPause();
      ended = pass.ended.load(std::memory_order_acquire);
    }
    while (ended != pass.parts) {
      pass.ended.wait(ended, std::memory_order_acquire);
      ended = pass.ended.load(std::memory_order_acquire);
    }
  }

  std::size_t Wanted() const {
    std::size_t seats = 0;
    for (const auto& pass : open_) seats += pass->seats;
    return seats;
  }

  // A helper's life: a seat at an open pass whenever there is one.
  void Serve() {
    pthread_setname_np(pthread_self(), "kdp pass");
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      const bool found = wake_.wait_for(lock, std::chrono::milliseconds(kPassHelperIdleMilliseconds),
                                        [this] { return Wanted() > 0; });
      if (!found) {
        --idle_;
        --threads_;
        return;
      }
      auto seat = std::find_if(open_.begin(), open_.end(), [](const auto& pass) { return pass->seats > 0; });
      std::shared_ptr<Pass> pass = *seat;
      if (--pass->seats == 0) open_.erase(seat);
      --idle_;
      lock.unlock();
      pass->TakeParts();
      pass.reset();
      lock.lock();
      ++idle_;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<Pass>> open_;  // passes a helper may still join
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
};

// The process's crew. A child of fork has none of its parent's threads, so
// it makes its own. Never destroyed: helpers may wait on it while the process ends.
Crew& Shared() {
  static std::atomic<Crew*> crew{nullptr};
  static std::atomic<pid_t> owner{0};
  static std::mutex making;
  const pid_t self = getpid();
  Crew* current = crew.load(std::memory_order_acquire);
  if (current && owner.load(std::memory_order_acquire) == self) return *current;
  std::lock_guard<std::mutex> lock(making);
  current = crew.load(std::memory_order_acquire);
  if (!current || owner.load(std::memory_order_acquire) != self) {
    current = new Crew;  // a parent's crew, held by its threads, is left as it is
    crew.store(current, std::memory_order_release);
    owner.store(self, std::memory_order_release);
  }
  return *current;
}

}  // namespace

void RunPassParts(std::size_t parts, const std::function<void(std::size_t)>& work, std::size_t helpers) {
  if (parts == 0) return;
  if (parts == 1 || helpers == 0) {
    for (std::size_t part = 0; part < parts; ++part) work(part);
    return;
  }
  Shared().Run(parts, work, helpers);
}

std::size_t PassCrewThreads() { return Shared().Threads(); }

}  // namespace platform

// A word another process moves on: the waiter sleeps in the kernel and goes
// on when the word changes or its mover wakes it, whichever comes first.
#include "platform/kernel/shared_word.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

namespace platform {
namespace {

constexpr Duration kNeverInThisTest = std::chrono::minutes(10);

// A word in memory a forked process shares.
struct SharedPage {
  SharedPage() : memory(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)) {}
  ~SharedPage() { munmap(memory, 4096); }
  uint32_t* Word() const { return static_cast<uint32_t*>(memory); }
  std::atomic<uint32_t>* Returned() const { return static_cast<std::atomic<uint32_t>*>(memory) + 1; }
  void* memory;
};

// Waits (on a deadline, waking the word all along) until `done` holds.
bool WakeUntil(const SharedPage& page, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    WakeWordWaiters(page.Word());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

TEST(SharedWord, AWaitEndsWhenTheWordHasMovedOrItsMoverWakesIt) {
  SharedPage page;
  ASSERT_NE(page.memory, MAP_FAILED);
  *page.Word() = 7;

  // Moved before the wait: no sleep at all.
  WaitForWordChange(page.Word(), 6, kNeverInThisTest);

  // Woken with the word unchanged (a ring emptied whole comes back to the same
  // read position), by another process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    WaitForWordChange(page.Word(), 7, kNeverInThisTest);
    page.Returned()->store(1);
    _exit(0);
  }
  EXPECT_TRUE(WakeUntil(page, [&] { return page.Returned()->load() == 1; }));
  int status = 0;
  if (page.Returned()->load() != 1) kill(child, SIGKILL);
  ASSERT_EQ(waitpid(child, &status, 0), child);

  // A limit passed: the wait ends by itself.
  WaitForWordChange(page.Word(), 7, std::chrono::milliseconds(1));
}

}  // namespace
}  // namespace platform

// A pass's parts each run once, the first on the calling thread, on no more
// threads than asked, passes within passes included; the crew's helpers
// serve pass after pass and end once idle.
#include "platform/kernel/pass_crew.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace platform {
namespace {

struct Seen {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  void Add() {
    std::lock_guard<std::mutex> lock(mutex);
    threads.insert(std::this_thread::get_id());
  }
};

TEST(PassCrew, EachPartRunsOnceTheFirstOnTheCallerOnNoMoreThreadsThanAsked) {
  struct Case {
    size_t parts;
    size_t helpers;
  };
  // Several rounds: the later ones run on the helpers the first ones left idle.
  for (int round = 0; round < 3; ++round) {
    for (const Case c : {Case{1, 4}, Case{6, 0}, Case{64, 3}, Case{3, 15}}) {
      std::vector<std::atomic<int>> runs(c.parts);
      Seen seen;
      std::thread::id firstOn;
      RunPassParts(
          c.parts,
          [&](size_t k) {
            runs[k].fetch_add(1);
            seen.Add();
            if (k == 0) firstOn = std::this_thread::get_id();
          },
          c.helpers);
      for (size_t k = 0; k < c.parts; ++k) EXPECT_EQ(runs[k].load(), 1) << c.parts << " parts, part " << k;
      EXPECT_LE(seen.threads.size(), c.helpers + 1) << c.parts << " parts";
      EXPECT_EQ(firstOn, std::this_thread::get_id());
    }
  }
}

// Parts that run passes of their own, on helpers and on the caller at once:
// every inner part runs, and the outer pass ends after them all.
TEST(PassCrew, PassesWithinPassesEndWithEveryPartRun) {
  constexpr size_t kOuter = 8, kInner = 50;
  std::vector<std::atomic<int>> runs(kOuter * kInner);
  RunPassParts(
      kOuter,
      [&](size_t outer) {
        RunPassParts(
            kInner, [&](size_t inner) { runs[outer * kInner + inner].fetch_add(1); }, 4);
      },
      7);
  for (size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k].load(), 1) << "part " << k;
}

// A part a helper has begun is waited for: the pass returns only once it
// has ended, though the caller ran out of parts long before.
TEST(PassCrew, APassEndsOnlyAfterTheHelpersPartsHaveEnded) {
  std::atomic<bool> slowEnded{false};
  std::atomic<bool> helperBegan{false};
  RunPassParts(
      2,
      [&](size_t k) {
        if (k == 0) {
          // Give a helper the chance to take part 1 (the caller takes it otherwise).
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
          while (!helperBegan.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
          return;
        }
        helperBegan.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        slowEnded.store(true);
      },
      1);
  EXPECT_TRUE(slowEnded.load());
}

TEST(PassCrew, IdleHelpersEnd) {
  RunPassParts(
      16, [](size_t) {}, 4);
  EXPECT_GE(PassCrewThreads(), 1u);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPassHelperIdleMilliseconds * 5);
  while (PassCrewThreads() > 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(PassCrewThreads(), 0u);
}

// The parent's helpers are not in a child of fork: the child's pass starts
// helpers of its own.
TEST(PassCrew, AChildOfForkMakesItsOwnCrew) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer cannot start threads after a fork of a process with threads";
#endif
  RunPassParts(
      16, [](size_t) {}, 4);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Part 0 waits for a helper to take a part: with the parent's crew
    // taken for the child's own, none would come.
    std::atomic<int> runs{0};
    std::atomic<bool> helped{false};
    const std::thread::id caller = std::this_thread::get_id();
    RunPassParts(
        32,
        [&](size_t k) {
          runs.fetch_add(1);
          if (std::this_thread::get_id() != caller) helped.store(true);
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (k == 0 && !helped.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        },
        4);
    _exit(runs.load() == 32 && helped.load() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace platform

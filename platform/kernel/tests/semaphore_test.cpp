/*
 * Checks the counting rules, waits and guard of the semaphore, mostly on both a named and an
 * unnamed one. Each test gets its own namespace, so the fixed names used here cannot meet those of
 * another run. Timeouts are tested on a manual clock that the test moves forward, while wake-ups
 * and mutual exclusion use real threads.
 */
#include "platform/kernel/semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "testing/support/child_process.h"

namespace platform {
namespace {

class SemaphoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ns_ = testsupport::UniqueNamespace();
    setenv("KDP_NAMESPACE", ns_.c_str(), 1);
  }
  void TearDown() override { unsetenv("KDP_NAMESPACE"); }
  std::string ns_;
};

// Every case runs on a named and on an unnamed semaphore.
Semaphore Make(bool named, int32_t initial, int32_t maximum) {
  // The named form reuses one name, and callers let each semaphore go out of scope before they
  // make the next.
  return named ? Semaphore::Create("case_semaphore", initial, maximum)
               : Semaphore::CreateUnnamed(initial, maximum);
}

// One release on a fresh semaphore. A release is all or nothing: at 2 of 3, releasing 2 is refused
// and leaves 2 rather than filling up to 3.
struct ReleaseCase {
  const char* what;
  int32_t initial, maximum;
  int32_t releaseCount;
  bool released;
  int32_t countAfter;
};

TEST_F(SemaphoreTest, ReleaseNeverPassesTheMaximum) {
  const ReleaseCase cases[] = {
      {"binary, free: release past the maximum", 1, 1, 1, false, 1},
      {"binary, taken: release", 0, 1, 1, true, 1},
      {"binary, taken: release of two", 0, 1, 2, false, 0},
      {"counting, one below the maximum", 2, 3, 1, true, 3},
      {"counting, release that would pass it", 2, 3, 2, false, 2},
      {"counting, release up to it", 0, 3, 3, true, 3},
      {"zero release count", 0, 1, 0, false, 0},
      {"negative release count", 0, 1, -1, false, 0},
      {"largest maximum, full", 2147483647, 2147483647, 1, false, 2147483647},
  };
  for (bool named : {true, false}) {
    for (const ReleaseCase& c : cases) {
      SCOPED_TRACE(std::string(named ? "named: " : "unnamed: ") + c.what);
      Semaphore s = Make(named, c.initial, c.maximum);
      ASSERT_TRUE(s) << s.Error().Text();
      // A marker no count can equal: a refused release must leave it untouched, while a successful
      // one stores the count from before.
      int32_t previous = -7;
      EXPECT_EQ(s.Release(c.releaseCount, &previous), c.released);
      EXPECT_EQ(s.Count(), c.countAfter);
      EXPECT_EQ(previous, c.released ? c.initial : -7);
    }
  }
}

TEST_F(SemaphoreTest, CountsOutsideTheirRangeAreRefused) {
  const struct {
    // In turn: initial above the maximum, a maximum of zero, a negative initial count, a negative
    // maximum.
    int32_t initial, maximum;
  } bad[] = {{2, 1}, {0, 0}, {-1, 1}, {1, -1}};
  for (auto [initial, maximum] : bad) {
    SCOPED_TRACE(std::to_string(initial) + "/" + std::to_string(maximum));
    Semaphore named = Semaphore::Create("bad_semaphore", initial, maximum);
    EXPECT_FALSE(named);
    EXPECT_EQ(named.Error().kind, KernelErrorKind::kInvalidArgument);
    // A refused creation must not leave an object behind under its name.
    EXPECT_FALSE(Semaphore::Exists("bad_semaphore"));
    Semaphore unnamed = Semaphore::CreateUnnamed(initial, maximum);
    EXPECT_FALSE(unnamed);
    EXPECT_EQ(unnamed.Error().kind, KernelErrorKind::kInvalidArgument);
  }
}

TEST_F(SemaphoreTest, TimedWaitEndsOnlyWhenTheManualClockPassesItsDeadline) {
  ScopedManualClock clock;
  for (bool named : {true, false}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    Semaphore s = Make(named, 0, 1);
    ASSERT_TRUE(s);
    // A zero wait must return although nobody moves the clock.
    EXPECT_EQ(s.Wait(seconds(0)), WaitResult::kTimeout);

    // The clock moves a second at a time until the wait gives up; it must not
    // give up before its 30 s have passed on that clock.
    std::atomic<bool> done{false};
    WaitResult result = WaitResult::kFailed;
    Duration waited{};
    std::thread waiter([&] {
      // Read before the wait sets its deadline, so a wait that lasts its full 30 seconds can never
      // measure less.
      TimePoint before = Now();
      result = s.Wait(seconds(30));
      waited = Now() - before;
      done = true;
    });
    // Small steps, because the waiter may start late: one jump of 30 seconds made before its wait
    // began would not count towards the deadline.
    for (int step = 0; step < 10000 && !done; ++step) {
      clock->Advance(seconds(1));
      std::this_thread::sleep_for(milliseconds(1));
    }
    waiter.join();
    EXPECT_EQ(result, WaitResult::kTimeout);
    EXPECT_GE(waited, seconds(30));
    // A wait that timed out must not have taken anything.
    EXPECT_EQ(s.Count(), 0);
  }
}

TEST_F(SemaphoreTest, ReleaseWakesAWaiterWithoutLimit) {
  for (bool named : {true, false}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    Semaphore s = Make(named, 0, 1);
    WaitResult result = WaitResult::kFailed;
    std::thread waiter([&] { result = s.Wait(); });
    // Gives the waiter time to block. If it is late, the release raises the count to 1 and the
    // wait takes that, so the result is the same.
    std::this_thread::sleep_for(milliseconds(10));
    ASSERT_TRUE(s.Release());
    waiter.join();
    EXPECT_EQ(result, WaitResult::kSignaled);
    EXPECT_EQ(s.Count(), 0);
  }
}

// A binary semaphore as a lock: no two holders ever at once, no count lost.
TEST_F(SemaphoreTest, BinarySemaphoreAdmitsOneHolderAtATime) {
  Semaphore s = Semaphore::Create("request_semaphore", 1, 1);
  // A second handle on the same semaphore. Odd threads use it and even ones use the first, so
  // exclusion must hold across handles.
  Semaphore other = Semaphore::Open("request_semaphore");
  ASSERT_TRUE(s && other) << other.Error().Text();
  std::atomic<int> inside{0};
  std::atomic<int> worst{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The index is captured by value, as the loop changes it while threads are starting.
    threads.emplace_back([&, t] {
      Semaphore& mine = t % 2 ? other : s;
      for (int i = 0; i < 2000; ++i) {
        if (mine.Wait(seconds(20)) != WaitResult::kSignaled) {
          ++failures;
          return;
        }
        int now = ++inside;
        if (now > worst) worst = now;
        // Lowered before the release; the other way round, the next holder could count this one as
        // still inside.
        --inside;
        if (!mine.Release()) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(worst, 1);
  // Each successful wait was paired with a release, so the count is back at its initial 1.
  EXPECT_EQ(s.Count(), 1);
}

TEST_F(SemaphoreTest, GuardSkipsTheStepWhenTheWaitFails) {
  Semaphore s = Semaphore::CreateUnnamed(0, 1);
  std::vector<GuardFailure> reported;
  GuardTexts texts{"USHMQ", "UMS Semaphore (USHMQ) Wait error", "UMS Semaphore (USHMQ) Release error"};
  bool ran = false;
  // The count is 0 and the wait time is zero, so the guard tests false, the step is skipped and
  // the failure goes to the callback.
  if (SemaphoreGuard guard{s, texts, [&](const GuardFailure& f) { reported.push_back(f); }, seconds(0)})
    ran = true;
  EXPECT_FALSE(ran);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].caption, "USHMQ");
  EXPECT_EQ(reported[0].text, "UMS Semaphore (USHMQ) Wait error");
  EXPECT_EQ(s.Count(), 0) << "a failed guard must not give back what it never took";

  ASSERT_TRUE(s.Release());
  // The guard takes the count from 1 to 0 for the body and gives it back when the if statement
  // ends.
  if (SemaphoreGuard guard{s, texts, [&](const GuardFailure& f) { reported.push_back(f); }}) {
    ran = true;
    EXPECT_EQ(s.Count(), 0);
  }
  EXPECT_TRUE(ran);
  EXPECT_EQ(s.Count(), 1);
  // Still the one report from the failed wait: the second guard had nothing to report.
  EXPECT_EQ(reported.size(), 1u);
}

}  // namespace
}  // namespace platform

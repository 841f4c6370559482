/*
 * Tests a mutex found by name that its owner may take again, and the guard that holds it for a
 * scope, all with threads of one process. Ownership belongs to a thread and not to a handle, so
 * the tests take the mutex on the test thread and probe it with OnOtherThread. A probe with a zero
 * wait never blocks: kTimeout means owned, kSignaled means it was free and the probe took it.
 */
#include "platform/kernel/named_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Runs `work` on another thread and returns what it returned.
template <class Work>
auto OnOtherThread(Work work) {
  // The result starts as an empty value, so its type must be default constructible and assignable.
  // The join orders the write before the read, so no lock is needed.
  decltype(work()) result{};
  std::thread t([&] { result = work(); });
  t.join();
  return result;
}

TEST(NamedMutex, OwnerReentersAndOthersWaitUntilTheLastRelease) {
  NamedMutex m = NamedMutex::Create("MutexToNetPosData");
  ASSERT_TRUE(m);
  EXPECT_FALSE(m.OwnedByCaller()) << "created not owned";
  ASSERT_EQ(m.Wait(), WaitResult::kSignaled);
  // The owner's second wait is granted at once and counted, so two releases are needed below.
  ASSERT_EQ(m.Wait(seconds(0)), WaitResult::kSignaled);
  EXPECT_TRUE(m.OwnedByCaller());

  EXPECT_EQ(OnOtherThread([&] { return m.Wait(seconds(0)); }), WaitResult::kTimeout);
  EXPECT_TRUE(m.Release());
  EXPECT_EQ(OnOtherThread([&] { return m.Wait(seconds(0)); }), WaitResult::kTimeout)
      << "one release of two leaves it owned";
  EXPECT_TRUE(m.Release());
  EXPECT_FALSE(m.Release()) << "released more often than taken";

  // The probe releases on the thread that took the mutex; ending as owner would leave it
  // abandoned.
  EXPECT_TRUE(OnOtherThread([&] {
    bool took = m.Wait(seconds(0)) == WaitResult::kSignaled;
    return took && m.Release();
  }));
}

TEST(NamedMutex, ReleaseByANonOwnerFailsAndChangesNothing) {
  NamedMutex m = NamedMutex::Create("MutexToTradePrcs");
  EXPECT_FALSE(m.Release()) << "nobody owns it";
  ASSERT_EQ(m.Wait(), WaitResult::kSignaled);
  EXPECT_FALSE(OnOtherThread([&] { return m.Release(); }));
  EXPECT_TRUE(m.OwnedByCaller());
  EXPECT_EQ(OnOtherThread([&] { return m.Wait(seconds(0)); }), WaitResult::kTimeout);
  EXPECT_TRUE(m.Release());
}

TEST(NamedMutex, OtherThreadTimesOutOnTheManualClock) {
  ScopedManualClock clock;
  NamedMutex m = NamedMutex::Create("MutexToCalNV");
  ASSERT_EQ(m.Wait(), WaitResult::kSignaled);
  // The clock moves a second at a time until the wait gives up; it must not
  // give up before its 10 s have passed on that clock.
  std::atomic<bool> done{false};
  // Plain variables will do here: the other thread writes them and this one reads them after the
  // join. Only done is polled meanwhile, so it is atomic.
  WaitResult result = WaitResult::kFailed;
  Duration waited{};
  std::thread other([&] {
    TimePoint before = Now();
    result = m.Wait(seconds(10));
    waited = Now() - before;
    done = true;
  });
  // The real pause of 1 ms lets the waiter run between steps. The clock may move on before the
  // waiter reads it again, so the time waited is checked only from below.
  for (int step = 0; step < 10000 && !done; ++step) {
    clock->Advance(seconds(1));
    std::this_thread::sleep_for(milliseconds(1));
  }
  other.join();
  EXPECT_EQ(result, WaitResult::kTimeout);
  EXPECT_GE(waited, seconds(10));
  EXPECT_TRUE(m.Release());
}

TEST(NamedMutex, SameNameIsTheSameMutexUntilTheLastHandleCloses) {
  NamedMutex a = NamedMutex::Create("MutexToAdm");
  NamedMutex b = NamedMutex::Create("MutexToAdm");
  NamedMutex other = NamedMutex::Create("MutexToOrdExpand");
  ASSERT_EQ(a.Wait(), WaitResult::kSignaled);
  // The mutex was taken through the other handle, yet this one reports the caller as owner and can
  // release it.
  EXPECT_TRUE(b.OwnedByCaller());
  EXPECT_EQ(OnOtherThread([&] { return b.Wait(seconds(0)); }), WaitResult::kTimeout);
  EXPECT_EQ(OnOtherThread([&] {
              WaitResult r = other.Wait(seconds(0));
              other.Release();
              return r;
            }),
            WaitResult::kSignaled);
  // The handle that Open returns is a temporary that is gone after this statement, so it does not
  // keep the name alive past the two closes below.
  EXPECT_TRUE(NamedMutex::Open("MutexToAdm"));
  EXPECT_TRUE(b.Release());
  a.Close();
  b.Close();
  EXPECT_FALSE(NamedMutex::Open("MutexToAdm"));
  NamedMutex fresh = NamedMutex::Create("MutexToAdm");
  EXPECT_FALSE(fresh.OwnedByCaller());
  EXPECT_EQ(OnOtherThread([&] { return fresh.Wait(seconds(0)); }), WaitResult::kSignaled);
}

TEST(NamedMutex, OwnerThatEndsHoldingItLeavesItAbandonedNotStuck) {
  NamedMutex m = NamedMutex::Create("MutexToUnProcessTrd");
  std::thread([&] { m.Wait(); }).join();
  // An abandoned mutex is still granted: the caller owns it from here and has to release it.
  EXPECT_EQ(m.Wait(seconds(5)), WaitResult::kAbandoned);
  EXPECT_TRUE(m.OwnedByCaller());
  EXPECT_TRUE(m.Release());
}

TEST(MutexGuard, FailedWaitReportsTheHandleNameAndSkipsTheStep) {
  NamedMutex m = NamedMutex::Create("MutexToAdm");
  std::vector<GuardFailure> reported;
  auto report = [&](const GuardFailure& f) { reported.push_back(f); };
  ASSERT_EQ(m.Wait(), WaitResult::kSignaled);

  bool ran = OnOtherThread([&] {
    // The callback appends to the vector on the other thread, which is joined before the vector is
    // read.
    if (MutexGuard guard{m, "g_hAdminMutex", report, seconds(0)}) return true;
    return false;
  });
  EXPECT_FALSE(ran);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].caption, "g_hAdminMutex");
  EXPECT_EQ(reported[0].text, "g_hAdminMutex Wait error");
  EXPECT_TRUE(m.OwnedByCaller()) << "a failed guard must not release the owner's lock";
  ASSERT_TRUE(m.Release());

  NamedMutex closed;
  // A default-made handle names no mutex, so the guard has to fail although it is given no time
  // limit.
  if (MutexGuard guard{closed, "g_hTradeNetPosMutex", report}) ran = true;
  EXPECT_FALSE(ran);
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[1].text, "g_hTradeNetPosMutex Wait error");
}

TEST(MutexGuard, HoldsForItsScopeAndNests) {
  NamedMutex m = NamedMutex::Create("MutexToTrdExpand");
  std::vector<GuardFailure> reported;
  auto report = [&](const GuardFailure& f) { reported.push_back(f); };
  {
    MutexGuard outer(m, "g_hExpandTradeBook", report);
    ASSERT_TRUE(outer);
    {
      // The inner guard gives back only its own level; the probe after its scope still finds the
      // mutex owned by the outer one.
      MutexGuard inner(m, "g_hExpandTradeBook", report);
      EXPECT_TRUE(inner);
    }
    EXPECT_EQ(OnOtherThread([&] { return m.Wait(seconds(0)); }), WaitResult::kTimeout);
  }
  EXPECT_FALSE(m.OwnedByCaller());
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(OnOtherThread([&] {
              WaitResult r = m.Wait(seconds(0));
              m.Release();
              return r;
            }),
            WaitResult::kSignaled);
}

}  // namespace
}  // namespace platform

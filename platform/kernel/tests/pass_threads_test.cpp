#include "platform/kernel/pass_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace platform {
namespace {

// Each pass's threads run the body once each, on threads of their own, with
// the stack they were promised; a pass after it runs on the kept stacks.
TEST(PassThreads, EachThreadRunsTheBodyOnceOnItsOwnStackPassAfterPass) {
  for (int pass = 0; pass < 3; ++pass) {
    std::mutex mutex;
    std::set<std::thread::id> ids;
    std::atomic<int> runs{0};
    PassThreads threads(8, [&] {
      // Most of the stack, touched: an overrun would fault.
      char buffer[kPassThreadStackBytes / 2];
      std::memset(buffer, pass, sizeof buffer);
      runs += buffer[sizeof buffer - 1] == pass ? 1 : 0;
      std::lock_guard<std::mutex> lock(mutex);
      ids.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(threads.Started(), 8u);
    threads.Join();
    EXPECT_EQ(runs.load(), 8) << "pass " << pass;
    EXPECT_EQ(ids.size(), 8u);
    EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);
    EXPECT_EQ(threads.Started(), 0u) << "joined threads are gone";
  }
}

TEST(PassThreads, NoneAskedNoneStartedAndTheDestructorJoins) {
  { PassThreads none(0, [] { FAIL() << "no thread was asked for"; }); }
  std::atomic<int> runs{0};
  { PassThreads two(2, [&] { ++runs; }); }
  EXPECT_EQ(runs.load(), 2);
}

}  // namespace
}  // namespace platform

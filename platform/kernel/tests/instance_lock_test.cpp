/*
 * Tests a lock that one holder at a time can have by name, first between handles of this process
 * and then between real child processes. The fixture gives each test a namespace of its own
 * through KDP_NAMESPACE and passes the same value to its children, so that parent and child
 * contend for one name. HoldNarvMutex and SecondWorkstation turn what they met into an exit
 * status, which the parent can read with Wait.
 */
#include "platform/kernel/instance_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "testing/support/child_process.h"

namespace platform {
namespace {

using testsupport::ChildProcess;

// Exit status for a lock that is already held. It differs from the 2 of other failures, so the
// parent can tell a refusal from a Create that did not work.
constexpr int kRefused = 3;

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ns_ = testsupport::UniqueNamespace();
    setenv("KDP_NAMESPACE", ns_.c_str(), 1);
  }
  void TearDown() override { unsetenv("KDP_NAMESPACE"); }
  std::vector<std::pair<std::string, std::string>> ChildEnv() const { return {{"KDP_NAMESPACE", ns_}}; }
  std::string ns_;
};

// Polls for up to 5000 sleeps of 2 ms, about 10 s, and asks once more after the last sleep.
template <class Ready>
bool Eventually(Ready ready) {
  for (int i = 0; i < 5000; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return ready();
}

KDP_CHILD_ROLE(HoldNarvMutex) {
  InstanceLock lock = InstanceLock::Create("NarvMutex");
  if (!lock) return 2;
  std::this_thread::sleep_for(std::chrono::seconds(60));
  return 0;
}

KDP_CHILD_ROLE(SecondWorkstation) {
  InstanceLock lock = InstanceLock::Create("NarvMutex");
  if (lock) return 0;
  return lock.AlreadyExists() ? kRefused : 2;
}

KDP_CHILD_ROLE(Sleep) {
  std::this_thread::sleep_for(std::chrono::seconds(60));
  return 0;
}

TEST_F(InstanceLockTest, SecondInstanceIsRefusedUntilTheFirstReleases) {
  EXPECT_FALSE(InstanceLock::Exists("NarvMutex"));
  InstanceLock first = InstanceLock::Create("NarvMutex");
  ASSERT_TRUE(first) << first.Error().Text();
  EXPECT_TRUE(InstanceLock::Exists("NarvMutex"));
  EXPECT_TRUE(InstanceLock::Exists("NarvMutex")) << "asking must not take it";

  InstanceLock second = InstanceLock::Create("NarvMutex");
  EXPECT_FALSE(second);
  EXPECT_TRUE(second.AlreadyExists());
  EXPECT_EQ(second.Error().kind, KernelErrorKind::kAlreadyExists);

  first.Release();
  EXPECT_FALSE(InstanceLock::Exists("NarvMutex"));
  InstanceLock third = InstanceLock::Create("NarvMutex");
  EXPECT_TRUE(third) << third.Error().Text();
}

TEST_F(InstanceLockTest, OtherProcessIsRefusedAndTheLockFreesWhenItsHolderIsKilled) {
  ChildProcess holder = ChildProcess::Start("HoldNarvMutex", ChildEnv());
  ASSERT_TRUE(Eventually([] { return InstanceLock::Exists("NarvMutex"); }));

  ChildProcess second = ChildProcess::Start("SecondWorkstation", ChildEnv());
  EXPECT_EQ(second.Wait(std::chrono::seconds(20)), kRefused);
  EXPECT_FALSE(InstanceLock::Create("NarvMutex"));

  holder.Kill(SIGKILL);
  // Kill only sends the signal, so the lock is looked at after Wait has seen the death: 128 + 9 =
  // 137.
  ASSERT_EQ(holder.Wait(std::chrono::seconds(10)), 128 + SIGKILL);
  EXPECT_FALSE(InstanceLock::Exists("NarvMutex"));
  InstanceLock mine = InstanceLock::Create("NarvMutex");
  EXPECT_TRUE(mine) << mine.Error().Text();
}

// The workstation starts its companions while it holds the lock; they must
// not keep it once the workstation has gone.
TEST_F(InstanceLockTest, ProgramsStartedByTheHolderDoNotInheritTheLock) {
  InstanceLock lock = InstanceLock::Create("NarvMutex");
  ASSERT_TRUE(lock);
  ChildProcess companion = ChildProcess::Start("Sleep", ChildEnv());
  // The companion sleeps for 60 s, so a lock it had inherited would outlast the 10 s of
  // Eventually.
  lock.Release();
  // Until the child has started its program it still has the parent's copy.
  EXPECT_TRUE(Eventually([] { return !InstanceLock::Exists("NarvMutex"); }));
  EXPECT_TRUE(InstanceLock::Create("NarvMutex"));
}

TEST_F(InstanceLockTest, NamespacesDoNotSeeEachOthersLock) {
  InstanceLock mine = InstanceLock::Create("NarvMutex");
  ASSERT_TRUE(mine);
  // The first lock stays held under the old namespace, so the Create below can succeed only if the
  // two names are kept apart.
  setenv("KDP_NAMESPACE", (ns_ + "_other").c_str(), 1);
  EXPECT_FALSE(InstanceLock::Exists("NarvMutex"));
  EXPECT_TRUE(InstanceLock::Create("NarvMutex"));
}

}  // namespace
}  // namespace platform

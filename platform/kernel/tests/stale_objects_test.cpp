/*
 * Checks that named objects left behind by a killed process are found and removed, while those of
 * living processes stay. The test process holds one memory object itself and starts a child that
 * makes a memory object and a semaphore in the same namespace. It looks at the stale list before
 * and after SIGKILL, removes what the second scan listed, and scans again.
 */
#include "platform/kernel/stale_objects.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/kernel/kernel_namespace.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/shared_memory.h"
#include "testing/support/child_process.h"

namespace platform {
namespace {

// Makes a memory object and a semaphore, says so through a third object,
// then waits to be killed.
KDP_CHILD_ROLE(HoldObjectsUntilKilled) {
  SharedMemory memory = SharedMemory::Create("left_memory", 4096);
  if (!memory || !memory.Map()) return 1;
  Semaphore semaphore = Semaphore::Create("left_semaphore", 0, 1);
  if (!semaphore) return 2;
  // Made last: once this name exists the other two exist as well, so the parent can wait for this
  // one alone.
  SharedMemory ready = SharedMemory::Create("child_ready", 64);
  if (!ready || !ready.Map()) return 3;
  // pause returns after a handled signal, hence the loop. SIGKILL runs no destructors, so the
  // names outlive the process.
  for (;;) pause();
}

bool Listed(const std::vector<StaleObject>& objects, const std::string& name) {
  return std::any_of(objects.begin(), objects.end(), [&](const StaleObject& o) { return o.name == name; });
}

TEST(StaleObjects, OnlyObjectsNoLivingProcessHoldsAreFoundAndRemoved) {
  const std::string ns = testsupport::UniqueNamespace();
  setenv("KDP_NAMESPACE", ns.c_str(), 1);
  SharedMemory mine = SharedMemory::Create("still_used", 4096);
  ASSERT_TRUE(mine && mine.Map());
  {
    testsupport::ChildProcess child = testsupport::ChildProcess::Start("HoldObjectsUntilKilled", {{"KDP_NAMESPACE", ns}});
    const auto until = Now() + seconds(20);
    while (!SharedMemory::Exists("child_ready") && Now() < until) SleepFor(milliseconds(2));
    ASSERT_TRUE(SharedMemory::Exists("child_ready"));
    // While the child lives, nothing of it is stale.
    EXPECT_FALSE(Listed(FindStaleNamedObjects(), NamespacedName("shm", "left_memory")));
    child.Kill(SIGKILL);
    // The kill takes effect in its own time, so the next scan waits until the child has ended.
    ASSERT_TRUE(child.Wait(std::chrono::seconds(10)).has_value());
    const std::vector<StaleObject> stale = FindStaleNamedObjects();
    EXPECT_TRUE(Listed(stale, NamespacedName("shm", "left_memory")));
    EXPECT_TRUE(Listed(stale, NamespacedName("sem", "left_semaphore")));
    EXPECT_FALSE(Listed(stale, NamespacedName("shm", "still_used")));
    const std::vector<StaleObject> removed = RemoveStaleNamedObjects(stale);
    EXPECT_EQ(removed.size(), stale.size());
    EXPECT_FALSE(SharedMemory::Exists("left_memory"));
    EXPECT_FALSE(Semaphore::Exists("left_semaphore"));
    EXPECT_TRUE(SharedMemory::Exists("still_used"));
    EXPECT_TRUE(FindStaleNamedObjects().empty());
  }
  unsetenv("KDP_NAMESPACE");
}

}  // namespace
}  // namespace platform

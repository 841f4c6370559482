#include "platform/kernel/shared_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/kernel/semaphore.h"
#include "testing/support/child_process.h"

namespace platform {
namespace {

using testsupport::ChildProcess;

constexpr size_t kSlotBytes = 1024;
constexpr size_t kSlots = 5;

// Every test names its objects inside a namespace of its own.
class SharedMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ns_ = testsupport::UniqueNamespace();
    setenv("KDP_NAMESPACE", ns_.c_str(), 1);
  }
  void TearDown() override { unsetenv("KDP_NAMESPACE"); }
  std::vector<std::pair<std::string, std::string>> ChildEnv() const { return {{"KDP_NAMESPACE", ns_}}; }

  std::string ns_;
};

// Waits (bounded) until `ready` holds; false when it never did.
template <class Ready>
bool Eventually(Ready ready) {
  for (int i = 0; i < 5000; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return ready();
}

TEST_F(SharedMemoryTest, CreatedBlockIsZeroFilledExactSizeAndPrivateToTheUser) {
  SharedMemory m = SharedMemory::Create("kdpreq_msgmapfile", 5120);
  ASSERT_TRUE(m) << m.Error().Text();
  ASSERT_NE(m.Map(), nullptr) << m.Error().Text();
  EXPECT_EQ(m.Size(), 5120u);
  for (size_t i = 0; i < m.Size(); ++i) ASSERT_EQ(m.Data()[i], 0) << "byte " << i;
  EXPECT_EQ(m.Name(), "kdp." + ns_ + ".shm.kdpreq_msgmapfile");

  struct stat st {};
  ASSERT_EQ(stat(("/dev/shm/" + m.Name()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 5120);

  SharedMemory opened = SharedMemory::Open("kdpreq_msgmapfile");
  ASSERT_TRUE(opened) << opened.Error().Text();
  EXPECT_EQ(opened.Size(), 5120u);
  EXPECT_FALSE(opened.IsCreator());
}

TEST_F(SharedMemoryTest, MissingObjectGivesAClearError) {
  EXPECT_FALSE(SharedMemory::Exists("kdpums_msgmapfile"));
  SharedMemory m = SharedMemory::Open("kdpums_msgmapfile");
  EXPECT_FALSE(m);
  EXPECT_EQ(m.Map(), nullptr);
  EXPECT_EQ(m.Error().kind, KernelErrorKind::kNotFound);
  EXPECT_EQ(m.Error().errnoValue, ENOENT);
  std::string text = m.Error().Text();
  EXPECT_NE(text.find("kdp." + ns_ + ".shm.kdpums_msgmapfile"), std::string::npos) << text;
  EXPECT_NE(text.find(std::strerror(ENOENT)), std::string::npos) << text;

  Semaphore s = Semaphore::Open("ums_semaphore");
  EXPECT_FALSE(s);
  EXPECT_EQ(s.Error().kind, KernelErrorKind::kNotFound);
  EXPECT_EQ(s.Wait(seconds(0)), WaitResult::kFailed);
  EXPECT_FALSE(s.Release());
}

// A size the system cannot give fails at creation, leaves nothing behind, and
// never turns into a SIGBUS when a reader touches pages that are not there.
TEST_F(SharedMemoryTest, SizeThatCannotBeGivenIsRefusedAndLeavesNothing) {
  const size_t sizes[] = {0, size_t{1} << 50};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    SharedMemory m = SharedMemory::Create("kdpums_msgmapfile", size);
    EXPECT_FALSE(m);
    EXPECT_NE(m.Error().kind, KernelErrorKind::kNone);
    EXPECT_FALSE(SharedMemory::Exists("kdpums_msgmapfile"));
  }
  const std::string prefix = "kdp." + ns_ + ".";
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm"))
    EXPECT_NE(entry.path().filename().string().rfind(prefix, 0), 0u) << entry.path();
}

TEST_F(SharedMemoryTest, NameGoesWithTheCreatorsClose) {
  {
    SharedMemory m = SharedMemory::Create("zelmverchk_msgmapfile", 4);
    ASSERT_TRUE(m);
    EXPECT_TRUE(SharedMemory::Exists("zelmverchk_msgmapfile"));
    SharedMemory opener = SharedMemory::Open("zelmverchk_msgmapfile");
    ASSERT_TRUE(opener);
    opener.Close();  // an opener's close leaves the name
    EXPECT_TRUE(SharedMemory::Exists("zelmverchk_msgmapfile"));
  }
  EXPECT_FALSE(SharedMemory::Exists("zelmverchk_msgmapfile"));
}

// A creator replaces what the name holds with a new object: a holder of the
// old one keeps its own memory, openers get the new one, and the replaced
// creator's close does not remove the new name.
TEST_F(SharedMemoryTest, CreatorReplacesAndLeavesOldHoldersAlone) {
  SharedMemory first = SharedMemory::Create("kdpname_msgmapfile", 8);
  ASSERT_TRUE(first && first.Map());
  std::memcpy(first.Data(), "old run", 8);

  SharedMemory second = SharedMemory::Create("kdpname_msgmapfile", 64);
  ASSERT_TRUE(second && second.Map()) << second.Error().Text();
  EXPECT_EQ(second.Size(), 64u);
  for (size_t i = 0; i < 64; ++i) ASSERT_EQ(second.Data()[i], 0);
  EXPECT_EQ(std::memcmp(first.Data(), "old run", 8), 0);

  std::memcpy(second.Data(), "new run", 8);
  first.Close();
  SharedMemory opened = SharedMemory::Open("kdpname_msgmapfile");
  ASSERT_TRUE(opened && opened.Map()) << opened.Error().Text();
  EXPECT_EQ(opened.Size(), 64u);
  EXPECT_EQ(std::memcmp(opened.Data(), "new run", 8), 0);
}

// The child is the companion: it opens what the parent created, waits for the
// request semaphore the parent holds, then fills slot 3 under it.
KDP_CHILD_ROLE(FillRequestSlot) {
  SharedMemory m = SharedMemory::Open("kdpreq_msgmapfile");
  Semaphore s = Semaphore::Open("request_semaphore");
  if (!m || !m.Map() || !s) return 2;
  m.Data()[kSlots * kSlotBytes - 1] = 1;  // "opened", outside any slot
  if (s.Wait(seconds(20)) != WaitResult::kSignaled) return 3;
  uint8_t* slot = m.Data() + 2 * kSlotBytes;
  slot[0] = 'B';
  uint32_t length = 5;
  std::memcpy(slot + 2, &length, 4);
  std::memcpy(slot + 6, "hello", 5);
  if (!s.Release()) return 4;
  return 0;
}

TEST_F(SharedMemoryTest, ChildOpensByNameAndFillsASlotUnderTheSemaphore) {
  SharedMemory m = SharedMemory::Create("kdpreq_msgmapfile", kSlots * kSlotBytes);
  Semaphore s = Semaphore::Create("request_semaphore", 1, 1);
  ASSERT_TRUE(m && m.Map()) << m.Error().Text();
  ASSERT_TRUE(s) << s.Error().Text();
  ASSERT_EQ(s.Wait(seconds(0)), WaitResult::kSignaled);  // the child must wait for it

  ChildProcess child = ChildProcess::Start("FillRequestSlot", ChildEnv());
  volatile uint8_t* opened = m.Data() + kSlots * kSlotBytes - 1;
  ASSERT_TRUE(Eventually([&] { return *opened == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it block in its wait
  EXPECT_EQ(m.Data()[2 * kSlotBytes], 0) << "the child wrote without the semaphore";
  ASSERT_TRUE(s.Release());
  EXPECT_EQ(child.Wait(std::chrono::seconds(20)), 0);

  ASSERT_EQ(s.Wait(seconds(5)), WaitResult::kSignaled);
  const uint8_t* slot = m.Data() + 2 * kSlotBytes;
  EXPECT_EQ(slot[0], 'B');
  uint32_t length = 0;
  std::memcpy(&length, slot + 2, 4);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(std::memcmp(slot + 6, "hello", 5), 0);
  EXPECT_TRUE(s.Release());
}

// Another creator that puts its own object under a name and leaves it there.
KDP_CHILD_ROLE(CreateAndLeave) {
  SharedMemory m = SharedMemory::Create("tuq_msgmapfile", 16);
  if (!m) return 2;
  _exit(0);  // no close: the name stays, as a crash leaves it
}

// The clean end of a creator: every name it still holds goes, its memory
// stays mapped until the process ends, and a name another creator has taken
// over since is left to that creator.
TEST_F(SharedMemoryTest, ACleanEndRemovesEveryNameTheCreatorStillHolds) {
  SharedMemory mapping = SharedMemory::Create("kdpreq_msgmapfile", kSlots * kSlotBytes);
  Semaphore semaphore = Semaphore::Create("request_semaphore", 1, 1);
  SharedMemory closed = SharedMemory::Create("kdprep_msgmapfile", 8);
  SharedMemory takenOver = SharedMemory::Create("tuq_msgmapfile", 8);
  ASSERT_TRUE(mapping && mapping.Map() && semaphore && closed && takenOver);
  closed.Close();
  ChildProcess other = ChildProcess::Start("CreateAndLeave", ChildEnv());
  ASSERT_EQ(other.Wait(std::chrono::seconds(20)), 0);

  EXPECT_EQ(RemoveCreatedNames(), 2u);
  EXPECT_FALSE(SharedMemory::Exists("kdpreq_msgmapfile"));
  EXPECT_FALSE(Semaphore::Exists("request_semaphore"));
  EXPECT_TRUE(SharedMemory::Exists("tuq_msgmapfile")) << "another creator's object lost its name";
  // What this process still holds keeps working.
  mapping.Data()[0] = 'B';
  EXPECT_EQ(semaphore.Wait(seconds(0)), WaitResult::kSignaled);
  EXPECT_TRUE(semaphore.Release());
  // Nothing is removed twice, and the later closes remove nothing of another's.
  EXPECT_EQ(RemoveCreatedNames(), 0u);
  mapping.Close();
  takenOver.Close();
  EXPECT_TRUE(SharedMemory::Exists("tuq_msgmapfile"));
  SharedMemory cleanup = SharedMemory::Create("tuq_msgmapfile", 8);
}

// A workstation that creates its objects, takes its semaphore and crashes.
KDP_CHILD_ROLE(CreateTakeAndHang) {
  SharedMemory m = SharedMemory::Create("kdpums_msgmapfile", 100);
  Semaphore s = Semaphore::Create("ums_semaphore", 1, 1);
  if (!m || !m.Map() || !s) return 2;
  if (s.Wait(seconds(0)) != WaitResult::kSignaled) return 3;
  std::memset(m.Data(), 0xAB, 100);
  m.Data()[0] = 1;  // ready
  std::this_thread::sleep_for(std::chrono::seconds(60));
  return 0;
}

TEST_F(SharedMemoryTest, CrashedCreatorLeavesNothingThatBlocksANewStart) {
  ChildProcess crashed = ChildProcess::Start("CreateTakeAndHang", ChildEnv());
  ASSERT_TRUE(Eventually([] {
    SharedMemory m = SharedMemory::Open("kdpums_msgmapfile");
    return m && m.Map() && m.Data()[0] == 1;
  }));
  crashed.Kill(SIGKILL);
  ASSERT_EQ(crashed.Wait(std::chrono::seconds(10)), 128 + SIGKILL);

  // What it left is there, its count still taken: a semaphore has no owner.
  Semaphore stale = Semaphore::Open("ums_semaphore");
  ASSERT_TRUE(stale) << stale.Error().Text();
  EXPECT_EQ(stale.Count(), 0);

  SharedMemory m = SharedMemory::Create("kdpums_msgmapfile", 3096000);
  Semaphore s = Semaphore::Create("ums_semaphore", 1, 1);
  ASSERT_TRUE(m && m.Map()) << m.Error().Text();
  ASSERT_TRUE(s) << s.Error().Text();
  EXPECT_EQ(m.Size(), 3096000u);
  for (size_t i = 0; i < 4096; ++i) ASSERT_EQ(m.Data()[i], 0) << "byte " << i;
  EXPECT_EQ(s.Wait(seconds(0)), WaitResult::kSignaled);
  EXPECT_TRUE(s.Release());
  Semaphore reopened = Semaphore::Open("ums_semaphore");
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened.Count(), 1);
}

}  // namespace
}  // namespace platform

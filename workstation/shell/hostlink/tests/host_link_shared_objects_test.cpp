// The workstation's shared objects: made in their fixed order under their
// names, opened by a companion in another process, and each failure shown
// with its own text and caption.
#include <gtest/gtest.h>

#include <string>

#include "ipc/shared_objects.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/shared_memory.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/tests/host_link_fixture.h"
#include "testing/support/packed_value.h"

namespace hostlinktest {
namespace {

using testsupport::Value;

// A companion opens every named object by name and finds its size.
KDP_CHILD_ROLE(OpenEveryWorkstationObject) {
  // The count of misses becomes the child's exit code, so 0 is the one value that tells the parent
  // every check passed.
  int missing = 0;
  // Unnamed semaphores and mutexes match neither branch and are passed over here: an unnamed
  // object has no name to open, and the parent checks its own mutexes instead.
  for (const ipc::SharedObjectStep& step : ipc::kCreateSharedObjectsSteps) {
    if (step.kind == ipc::SharedObjectKind::kMapping) {
      platform::SharedMemory memory = platform::SharedMemory::Open(step.name);
      if (!memory || memory.Size() != step.size || !memory.Map()) ++missing;
    } else if (step.kind == ipc::SharedObjectKind::kNamedSemaphore) {
      platform::Semaphore semaphore = platform::Semaphore::Open(step.name);
      // Both the count and the maximum must be 1: a free semaphore that admits one holder. A count
      // of 0 would mean somebody holds it.
      if (!semaphore || semaphore.Count() != 1 || semaphore.Maximum() != 1) ++missing;
    }
  }
  platform::SharedMemory collector = platform::SharedMemory::Open(ipc::kUmsCollectorMappingName);
  uint32_t thread = 0;
  // If the mapping cannot be opened or mapped, the thread number stays 0 and goes into the
  // comparison below as 0.
  if (collector.Map()) std::memcpy(&thread, collector.Data(), 4);
  const char* expected = std::getenv("EXPECTED_COLLECTOR");
  // A missing variable counts as a miss too, so a child started without the expected number cannot
  // pass.
  if (!expected || std::to_string(thread) != expected) ++missing;
  return missing;
}

TEST_F(HostLinkTest, CompanionOpensEveryObjectByNameWithItsSize) {
  HostLinkState& s = HostLink();
  // The thread's number is handed to the child below, so there must be a running thread to take it
  // from.
  ASSERT_TRUE(s.g_hUMSCollectorThread.IsStarted());
  testsupport::ChildProcess child =
      StartZelm("OpenEveryWorkstationObject", {{"EXPECTED_COLLECTOR", std::to_string(s.g_hUMSCollectorThread.Id())}});
  EXPECT_EQ(child.Wait(std::chrono::seconds(20)), 0);
  EXPECT_TRUE(recorder_.Boxes().empty());
  // The in-process guards and the mutexes exist too.
  EXPECT_TRUE(s.tuqSemaphore && s.ouqSemaphore && s.g_hProcessOtherUMS && s.g_PaintUMSHeadSem);
  EXPECT_TRUE(s.g_hAdminMutex && s.g_hCnvtToPCMutex && s.g_TradePocessingMutex);
}

TEST_F(HostLinkTest, SlotsStartFreeAndPositionsAtZero) {
  HostLinkState& s = HostLink();
  for (const ipc::RequestSlot& slot : s.requestView->slots) EXPECT_EQ(Value(slot.status), 'F');
  for (const ipc::CmwSlot& slot : s.cmwView->slots) ASSERT_EQ(Value(slot.inUse), 0u);
  EXPECT_EQ(Value(s.umsHeader->nextWrite), 0u);
  EXPECT_EQ(Value(s.umsHeader->nextRead), 0u);
  // This is the last index, not the size: InitTuqEntries(0) returns 0 + 1000 - 1 = 999, and
  // TuqWrap adds the 1 back when the position wraps.
  EXPECT_EQ(Value(s.tuqHighestIndex), 999u);
  EXPECT_EQ(s.tuq.size(), 1000u);
  EXPECT_EQ(s.ouq.size(), 3000u);
  EXPECT_EQ(s.puq.size(), 1000u);
  // Zeroing alone would leave 0 in both fields. The -1 and the blank come from
  // kInitialPaintTradeRow, which InitPuq copies into the rows after clearing the entry.
  EXPECT_EQ(Value(s.puq[0].rows[9].scripIndex), -1);
  EXPECT_EQ(Value(s.puq[0].rows[9].kind), ' ');
}

class SharedObjectFailureTest : public HostLinkTest {
 protected:
  // gtest runs the constructor before SetUp, so the flag is already false there. These tests call
  // CreateSharedObjects themselves or do without the objects.
  SharedObjectFailureTest() { startHostLink_ = false; }
};

// One step made to fail, and the box it must show. A mapping can fail at two points, creation or
// mapping of its view, and mapFails picks the second.
struct FailureCase {
  std::string_view object;
  bool mapFails;  // the view cannot be mapped (mappings only)
  std::string_view text;
  std::string_view caption;
};

TEST_F(SharedObjectFailureTest, EachStepShowsItsOwnTextAndStopsThere) {
  const FailureCase cases[] = {
      {ipc::kRequestMappingName, false, "Unable To Allocate Shared Memory For Requests", "CreateFileMapping"},
      {ipc::kUmsMappingName, true, "Get Pointer to the UMS Shared Memory Failed", "MapViewOfFile"},
      {ipc::kNetProcHeaderSemaphoreNames[1], false, "Couldn't Create NetProc Header2 Semaphore", "CreateSemaphore"},
      {ipc::kTuqHeaderSemaphoreName, false, "Couldn't Create Trade UMS Internal Queue Header Semaphore",
       "CreateSemaphore"},
      {ipc::kReplySemaphoreName, false, "Couldn't Create Reply Semaphore", "CreateSemaphore"},
      {ipc::kCmwMappingName, true, "Get Pointer to the CMS Request Shared Memory Failed", "CMS MapViewOfFile"},
      {ipc::kCmwSemaphoreName, false, "Couldn't Create CMS Request Semaphore", "CMS CreateSemaphore"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(std::string(c.object));
    // Objects left from the previous case would break the check below that nothing after the
    // failing step exists.
    ResetHostLink();
    // A recorder for each case, so the count of one box below covers this case alone.
    Recorder recorder;
    InstallServices();
    HostLinkState& s = HostLink();
    s.services.showBox = [&recorder](platform::Hwnd owner, std::string_view text, std::string_view caption,
                                     uint32_t type) {
      recorder.AddBox({std::string(text), std::string(caption), type, owner});
      return 1;
    };
    const std::string failing(c.object);
    // The object has to be in the step table, because the result of the lookup is used without a
    // null check.
    const bool isUnnamed = ipc::FindSharedObjectStep(c.object)->kind == ipc::SharedObjectKind::kUnnamedSemaphore;
    // Unnamed semaphores are asked for without a name: count them to find the failing one.
    auto unnamedSeen = std::make_shared<int>(0);
    // Position of the failing step among the unnamed ones, counted from 0 in table order. For a
    // named object the loop runs to the end and the number is not used.
    int unnamedIndex = 0;
    for (const auto& step : ipc::kCreateSharedObjectsSteps) {
      if (step.kind != ipc::SharedObjectKind::kUnnamedSemaphore) continue;
      if (step.name == c.object) break;
      ++unnamedIndex;
    }
    s.services.createMapping = [failing, c](std::string_view name, size_t size) {
      // With mapFails set the creation goes through, so the failure comes from mapView below.
      if (name == failing && !c.mapFails) return platform::SharedMemory();
      return platform::SharedMemory::Create(name, size);
    };
    s.services.mapView = [failing, c](platform::SharedMemory& memory) -> uint8_t* {
      // The memory's own name has a prefix ending in a dot. Comparing with the dot included keeps
      // a longer name with the same ending from matching.
      if (c.mapFails && memory.Name().ends_with("." + failing)) return nullptr;
      return memory.Map();
    };
    s.services.createSemaphore = [failing, isUnnamed, unnamedSeen, unnamedIndex](std::string_view name) {
      if (name.empty()) {
        // With unnamedIndex 2, the calls that see 0 and 1 get a real semaphore and the third gets
        // one that is not open. The counter is held by shared pointer, so copies of this lambda
        // count together.
        if (isUnnamed && (*unnamedSeen)++ == unnamedIndex) return NotOpenSemaphore();
        return platform::Semaphore::CreateUnnamed(1, 1);
      }
      if (name == failing) return NotOpenSemaphore();
      return platform::Semaphore::Create(name, 1, 1);
    };

    EXPECT_EQ(CreateSharedObjects(), 0);
    const std::vector<Box> boxes = recorder.Boxes();
    // More than one box would mean creation went on after the failure. The assertion also guards
    // the use of boxes[0].
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Value(boxes[0].text), Value(c.text));
    EXPECT_EQ(Value(boxes[0].caption), Value(c.caption));
    EXPECT_EQ(Value(boxes[0].owner), 0u);
    EXPECT_EQ(Value(boxes[0].type), 0u);
    // What came before stays; nothing after the failing step was made.
    bool before = true;
    // The table is in creation order, so the flag turns false at the failing step and stays so.
    // That step itself is skipped, since a mapping may have been created and then failed only at
    // its view.
    for (const auto& step : ipc::kCreateSharedObjectsSteps) {
      if (step.name == c.object) {
        before = false;
        continue;
      }
      if (step.kind == ipc::SharedObjectKind::kMapping) {
        // One comparison serves both halves: ahead of the failing step the mapping must be
        // present, after it absent.
        EXPECT_EQ(s.mappings.count(step.name) == 1, before) << step.name;
      } else if (step.kind != ipc::SharedObjectKind::kMutex) {
        EXPECT_EQ(SemaphoreSlot(s, step.name)->IsOpen(), before) << step.name;
      }
    }
  }
}

// CreateSharedObjects is not called here, so the views are missing. Each of the three calls must
// report that with one box and return, and the boxes are checked in call order.
TEST_F(SharedObjectFailureTest, MissingViewsAreReportedByTheSlotInitialisers) {
  HostLinkState& s = HostLink();
  InitRequestSlots();
  InitCmwSlots();
  FreeRequestSlot(0);
  const std::vector<Box> boxes = recorder_.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(Value(boxes[0].text), "Failed To Initialise Xmit Buffer");
  EXPECT_EQ(Value(boxes[0].caption), "Error");
  // This box belongs to the main window, unlike those for failed creation, which have owner 0.
  EXPECT_EQ(Value(boxes[0].owner), Value(s.mainWindow));
  EXPECT_EQ(Value(boxes[1].text), "Failed To Initialise CMSDataPtr Buffer");
  EXPECT_EQ(Value(boxes[2].text), "Failed To Free Xmit Buffer");
}

TEST_F(SharedObjectFailureTest, AFailedSharedWaitIsReportedAndNotTakenAsHeld) {
  ASSERT_EQ(CreateSharedObjects(), 1);
  HostLinkState& s = HostLink();
  // The number is looked up by the semaphore's address and begins both texts: 4 would give "4
  // Semaphore Wait Error!!".
  const int number = s.semaphoreNumbers.at(&s.reply_semaphore);
  // Closing the semaphore makes the wait and the release below fail at once instead of blocking.
  s.reply_semaphore.Close();
  // False tells the caller that it does not hold the semaphore and must not touch what it guards.
  EXPECT_FALSE(WaitSharedSemaphore(s.reply_semaphore));
  EXPECT_FALSE(ReleaseSharedSemaphore(s.reply_semaphore));
  const std::vector<Box> boxes = recorder_.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(Value(boxes[0].text), std::to_string(number) + " Semaphore Wait Error!!");
  EXPECT_EQ(Value(boxes[0].caption), "SharedMem Error");
  EXPECT_EQ(Value(boxes[1].text), std::to_string(number) + " Semaphore Release Error!!");
}

}  // namespace
}  // namespace hostlinktest

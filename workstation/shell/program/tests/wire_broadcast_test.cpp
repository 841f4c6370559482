// The broadcast intake tied to the shared objects the way the program ties
// it: a ring whose objects all exist is read on its first notice, records
// handed on and counted; a ring missing one of its objects stays unset and
// its notices touch nothing, while the other rings work.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ipc/broadcast_rings.h"
#include "ipc/shared_objects.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/shared_memory.h"
#include "testing/support/child_process.h"
#include "ipc/broadcast_intake.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/program/wire_broadcast.h"

namespace {

class WireBroadcastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    for (int r = 0; r < ipc::kRingCount; ++r) {
      Map(ipc::kNetProcDataMappingNames[r], sizeof(ipc::NetProcRing));
      link_.ringHeaders[r] = reinterpret_cast<ipc::BroadcastRingHeader*>(
          Map(ipc::kNetProcHeaderMappingNames[r], sizeof(ipc::BroadcastRingHeader)));
      link_.netprocdata_semaphore[r] = platform::Semaphore::CreateUnnamed(1, 1);
      link_.netprochdr_semaphore[r] = platform::Semaphore::CreateUnnamed(1, 1);
    }
    Map(ipc::kSlotReadMappingName, sizeof(ipc::KdpSlotReadBlock));
    intake_.attach = [this](BroadcastIntakeState& intake) { AttachBroadcastRings(intake, link_); };
  }

  uint8_t* Map(std::string_view name, size_t size) {
    platform::SharedMemory memory = platform::SharedMemory::Create(name, size);
    uint8_t* view = memory.Map();
    link_.mappings.emplace(std::string(name), std::move(memory));
    return view;
  }

  ipc::NetProcRing& Ring(int r) {
    return *reinterpret_cast<ipc::NetProcRing*>(link_.mappings.find(ipc::kNetProcDataMappingNames[r])->second.Data());
  }

  // Kolvin's side: a record with `code` in the next slot of ring `r`.
  void Write(int r, int32_t code) {
    ipc::BroadcastRingHeader* header = link_.ringHeaders[r];
    const uint32_t at = r < 2 ? header->nextWrite : written3_;
    ipc::BroadcastSlot& slot = Ring(r).slots[at];
    std::memcpy(slot.record, &code, sizeof code);
    slot.full = 1;
    if (r < 2) header->nextWrite = (at + 1) % ipc::kRingSlots;
    else written3_ = (at + 1) % ipc::kRingSlots;
  }

  HostLinkState link_;
  BroadcastIntakeState intake_;
  uint32_t written3_ = 0;
};

TEST_F(WireBroadcastTest, EveryRingIsReadOnItsFirstNoticeAndItsRecordsHandedOn) {
  for (int r = 0; r < 3; ++r) {
    for (int n = 0; n < 3; ++n) Write(r, 1901 + r);
  }
  EXPECT_EQ(ProcessBroadcastRing(intake_, 1, 0), 1);
  EXPECT_EQ(ProcessBroadcastRing(intake_, 2, 0), 1);
  EXPECT_EQ(ProcessBroadcastRing(intake_, 3, ipc::PackRing3Batch(0, 3)), 1);
  for (int r = 0; r < 3; ++r) {
    for (uint32_t s = 0; s < 3; ++s) EXPECT_EQ(uint32_t(Ring(r).slots[s].full), 0u) << "ring " << r + 1 << " slot " << s;
    if (r < 2) {
      EXPECT_EQ(uint32_t(link_.ringHeaders[r]->nextRead), 3u);
    }
  }
  EXPECT_EQ(BroadcastTallyText(intake_), "ring1=3 ring2=3 ring3=3");
  EXPECT_EQ(intake_.tally.byCode[0][1901], 3u);
  EXPECT_EQ(intake_.tally.semaphoreFailures, 0u);
}

TEST_F(WireBroadcastTest, ARingMissingAnObjectStaysUnsetAndTheOthersWork) {
  link_.netprochdr_semaphore[1] = platform::Semaphore();  // ring 2's header guard never made
  EXPECT_FALSE(AttachBroadcastRings(intake_, link_));
  EXPECT_EQ(intake_.rings[1], nullptr);
  Write(0, 1901);
  Write(1, 1905);
  EXPECT_EQ(ProcessBroadcastRing(intake_, 2, 0), 1);
  EXPECT_EQ(uint32_t(Ring(1).slots[0].full), 1u);  // kept for when the ring can be read
  EXPECT_EQ(uint32_t(link_.ringHeaders[1]->nextRead), 0u);
  EXPECT_EQ(ProcessBroadcastRing(intake_, 1, 0), 1);
  EXPECT_EQ(uint32_t(Ring(0).slots[0].full), 0u);
  EXPECT_EQ(BroadcastTallyText(intake_), "ring1=1 ring2=0 ring3=0");
}

}  // namespace

/*
 * Pins the byte-level contract between the processes that share these mappings, since a moved
 * field or a resized block would be misread on the other side rather than fail to build there.
 * Slots are filled through the helpers or by field name and then read back as raw bytes at literal
 * offsets, so the test does not lean on the struct definitions it checks. Block sizes are compared
 * with the creation steps at compile time. The other tests cover the order of those steps, the
 * bounding of lengths and counts read from shared blocks, and ring position arithmetic. The tests
 * share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ipc/broadcast_records.h"
#include "ipc/broadcast_rings.h"
#include "ipc/link_blocks.h"
#include "ipc/message_screen.h"
#include "ipc/private_messages.h"  // compiled here: the numbers are plain constants
#include "ipc/request_slots.h"
#include "ipc/shared_objects.h"
#include "ipc/slb_login.h"
#include "ipc/ums_queue.h"
#include "ipc/version_check.h"
#include "ipc/window_names.h"
#include "protocol/byte_reader.h"

namespace ipc {
namespace {

// Views the slot as plain bytes, so offsets in the tests are counted from the slot's start and do
// not follow a renamed or moved member.
const uint8_t* Raw(const RequestSlot& slot) { return reinterpret_cast<const uint8_t*>(&slot); }

// The largest request starts at 6 and is 1,014 bytes long, so it ends before 1,020. The zero-fill
// length is then 1,021 + 1 - 1,020 = 2 bytes, at 1,020 and 1,021.
TEST(IpcRequestSlot, FullRequestFillsToOffset1019AndZerosTheRest) {
  auto slot = std::make_unique<RequestSlot>();
  // 0xEE differs from both the zero fill and the 0x5A message bytes, so a byte still holding it
  // was neither copied nor cleared.
  std::memset(slot.get(), 0xEE, sizeof(RequestSlot));  // what an earlier request left
  slot->status = kSlotBusy;
  std::vector<std::byte> message(kMaxRequestLength, std::byte{0x5A});
  // The transaction code takes the first four message bytes, little-endian, which puts it at slot
  // offset 6, where RequestSlotCode reads it back below.
  protocol::StoreLe32(message.data(), 1025);

  ASSERT_TRUE(WriteRequestMessage(*slot, message));
  const uint8_t* raw = Raw(*slot);
  EXPECT_EQ(raw[0], 'B');
  EXPECT_EQ(raw[1], 0xEE) << "byte 1 is not written";
  EXPECT_EQ(protocol::LoadLe32(raw + 2), 1014u);
  EXPECT_EQ(protocol::LoadLe32(raw + 6), 1025u);
  EXPECT_EQ(raw[10], 0x5A);
  EXPECT_EQ(raw[1019], 0x5A) << "the message ends at 1,019";
  EXPECT_EQ(raw[1020], 0);
  EXPECT_EQ(raw[1021], 0);
  EXPECT_EQ(raw[1022], 0xEE) << "1,022 and 1,023 are not written";
  EXPECT_EQ(raw[1023], 0xEE);
  EXPECT_EQ(RequestSlotCode(*slot), 1025);
  auto back = ReadRequestMessage(*slot);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), kMaxRequestLength);
}

TEST(IpcRequestSlot, ShortRequestIsZeroFilledAndOversizeRefused) {
  auto slot = std::make_unique<RequestSlot>();
  std::memset(slot.get(), 0xEE, sizeof(RequestSlot));
  // 0x6B, 0x04, 0, 0 is 0x046B, code 1131 in little-endian order. With the one byte of text the
  // message is 5 bytes, so it ends before offset 11.
  const std::vector<std::byte> logon = {std::byte{0x6B}, std::byte{0x04}, std::byte{0}, std::byte{0},
                                        std::byte{'p'}};
  ASSERT_TRUE(WriteRequestMessage(*slot, logon));
  const uint8_t* raw = Raw(*slot);
  EXPECT_EQ(protocol::LoadLe32(raw + 2), 5u);
  EXPECT_EQ(raw[10], 'p');
  // The end of the range is exclusive, so this covers 11 to 1,021, the last offset the fill
  // reaches.
  EXPECT_TRUE(std::all_of(raw + 11, raw + 1022, [](uint8_t b) { return b == 0; }));

  // The whole slot is compared, length word included: WriteRequestMessage must check the size
  // before its first store, or a refusal would leave a new length over the old message.
  std::vector<uint8_t> before(raw, raw + sizeof(RequestSlot));
  std::vector<std::byte> tooLarge(kMaxRequestLength + 1);
  EXPECT_FALSE(WriteRequestMessage(*slot, tooLarge));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), raw)) << "a refused request leaves the slot alone";

  // A length word the workstation never writes is not believed by the reader.
  protocol::StoreLe32(reinterpret_cast<uint8_t*>(slot.get()) + 2, 1015);
  // 1,015 bytes from offset 6 would still lie inside the slot. The reader applies the writer's
  // limit of 1,014, not the physical end of the slot.
  EXPECT_FALSE(ReadRequestMessage(*slot));
}

TEST(IpcRequestSlot, ReplyRecordStartsAtTheSlotsSecondByte) {
  auto mapping = std::make_unique<ReplyMapping>();
  std::memset(mapping.get(), 0, sizeof(ReplyMapping));
  auto* raw = reinterpret_cast<uint8_t*>(mapping.get());
  // Slot 3 has index 2 and starts at 2,048; its record begins one byte later, at 2,049.
  protocol::StoreLe32(raw + 2 * kSlotSize + 1, 1131);  // slot 3
  auto record = ReplyRecord(mapping->slots[2]);
  EXPECT_EQ(record.size(), 1023u);
  EXPECT_EQ(protocol::LoadLe32(record.data()), 1131u);
  // Numbers and indexes overlap but are not interchangeable: 5 is the last valid number and
  // already past the last index.
  EXPECT_TRUE(IsSlotNumber(5));
  EXPECT_FALSE(IsSlotNumber(0));
  EXPECT_FALSE(IsSlotNumber(6));
  EXPECT_FALSE(IsSlotIndex(5));
  EXPECT_FALSE(IsSlotIndex(-1));
}

// Names are gathered per kind and compared as lists, so order within a kind is checked, but not
// how mappings, semaphores and mutexes interleave.
TEST(IpcSharedObjects, CreationStepsFollowTheCreationOrder) {
  std::vector<std::string_view> mappings, semaphores, unnamed, mutexes;
  std::set<std::string_view> names;
  for (const SharedObjectStep& step : kCreateSharedObjectsSteps) {
    // FindSharedObjectStep returns the first match, so a second step with the same name could
    // never be found.
    EXPECT_TRUE(names.insert(step.name).second) << "duplicate " << step.name;
    switch (step.kind) {
      case SharedObjectKind::kMapping:
        mappings.push_back(step.name);
        // If the array were declared larger than its list of steps, the spare elements would be
        // zero-initialised, come out as kMapping with size 0, and fail here.
        EXPECT_GT(step.size, 0u);
        EXPECT_FALSE(step.createFailedText.empty());
        EXPECT_FALSE(step.mapFailedText.empty());
        break;
      case SharedObjectKind::kNamedSemaphore: semaphores.push_back(step.name); break;
      case SharedObjectKind::kUnnamedSemaphore: unnamed.push_back(step.name); break;
      case SharedObjectKind::kMutex:
        mutexes.push_back(step.name);
        EXPECT_TRUE(step.createFailedText.empty()) << "mutexes have no failure message";
        break;
    }
  }
  // Names are spelled out instead of using the constants, because the companions open the objects
  // by name and a changed constant must show up as a failure.
  const std::vector<std::string_view> mappingOrder = {
      "kdpreq_msgmapfile", "kdpreply_msgmapfile", "kdpums_msgmapfile", "kdpname_msgmapfile",
      "kdpipadd_msgmapfile", "netprocdata1_msgmapfile", "netprocdata2_msgmapfile",
      "netprocdata3_msgmapfile", "netprochdr1_msgmapfile", "netprochdr2_msgmapfile",
      "netprochdr3_msgmapfile", "umsheader_msgmapfile", "umscollector_msgmapfile",
      "TSLogIn_mapfile", "kdpCMW_msgmapfile"};
  const std::vector<std::string_view> semaphoreOrder = {
      "netprocdata1_semaphore", "netprocdata2_semaphore", "netprocdata3_semaphore",
      "netprochdr1_semaphore", "netprochdr2_semaphore", "netprochdr3_semaphore",
      "umsheader_semaphore", "TSLogDetail_semaphore", "request_semaphore", "reply_semaphore",
      "ums_semaphore", "zelmsrv_semaphore", "ipaddress_semaphore", "CMW_semaphore"};
  const std::vector<std::string_view> mutexOrder = {
      "MutexToNetPosData", "MutexToAvaScpLim", "MutexToUnProcessTrd", "MutexToCnvtToPC",
      "MutexToTradePrcs", "MutexToCalNV", "MutexToOrdExpand", "MutexToTrdExpand", "MutexToAdm"};
  EXPECT_EQ(mappings, mappingOrder);
  EXPECT_EQ(semaphores, semaphoreOrder);
  EXPECT_EQ(mutexes, mutexOrder);
  // Completes the count: 15 mappings, 14 named semaphores, 9 mutexes and these 6 make the 44
  // steps.
  EXPECT_EQ(unnamed.size(), 6u);

  // This step is built without detail::Mapping because its view caption differs from the common
  // one.
  const SharedObjectStep* cmw = FindSharedObjectStep("kdpCMW_msgmapfile");
  ASSERT_NE(cmw, nullptr);
  EXPECT_EQ(cmw->mapFailedCaption, "CMS MapViewOfFile");
  const SharedObjectStep* hdr2 = FindSharedObjectStep("netprochdr2_semaphore");
  ASSERT_NE(hdr2, nullptr);
  EXPECT_EQ(hdr2->createFailedText, "Couldn't Create NetProc Header2 Semaphore");
  EXPECT_EQ(hdr2->createFailedCaption, "CreateSemaphore");
  EXPECT_EQ(FindSharedObjectStep("nothing"), nullptr);
}

// Each mapping the workstation creates holds exactly the layout laid over it.
static_assert(FindSharedObjectStep(kRequestMappingName)->size == sizeof(RequestMapping));
// The lookup runs at compile time. A name with no step yields nullptr, and dereferencing that is
// not a constant expression, so the build stops.
static_assert(FindSharedObjectStep(kReplyMappingName)->size == sizeof(ReplyMapping));
static_assert(FindSharedObjectStep(kUmsMappingName)->size == sizeof(USHMQ));
static_assert(FindSharedObjectStep(kServerNameMappingName)->size == sizeof(ServerNameBlock));
static_assert(FindSharedObjectStep(kSocketAddressMappingName)->size == sizeof(SocketAddressBlock));
static_assert(FindSharedObjectStep(kNetProcDataMappingNames[2])->size == sizeof(NetProcRing));
static_assert(FindSharedObjectStep(kNetProcHeaderMappingNames[2])->size == sizeof(BroadcastRingHeader));
static_assert(FindSharedObjectStep(kUmsHeaderMappingName)->size == sizeof(UshmqHeader));
static_assert(FindSharedObjectStep(kUmsCollectorMappingName)->size == sizeof(UmsCollectorBlock));
static_assert(FindSharedObjectStep(kSlbLogInMappingName)->size == sizeof(SlbLogInBlock));
static_assert(FindSharedObjectStep(kCmwMappingName)->size == sizeof(CmwMapping));
// These three mappings have no creation step, so their size constants are compared directly.
static_assert(kSlotReadMappingSize == sizeof(KdpSlotReadBlock));
static_assert(kZelmVersionMappingSize == sizeof(ZelmVerChkBlock));
static_assert(kKolvinVersionMappingSize == sizeof(KolvinVerChkBlock));

TEST(IpcLinkBlocks, LengthBytesFromAnotherProcessAreBounded) {
  SocketAddressBlock address{};
  ASSERT_TRUE(SetSocketAddressText(address, "127.0.0.1"));
  const auto* raw = reinterpret_cast<const uint8_t*>(&address);
  EXPECT_EQ(raw[0], 9);
  EXPECT_EQ(std::memcmp(raw + 1, "127.0.0.1", 10), 0) << "text and its terminator from byte 1";
  EXPECT_EQ(SocketAddressText(address), "127.0.0.1");
  // The text has 17 characters; with the length byte and the terminator it needs 19 bytes, and the
  // block has 18.
  EXPECT_FALSE(SetSocketAddressText(address, "255.255.255.255.1")) << "no room for the terminator";

  ServerNameBlock name{};
  // The block is only 8 bytes, so a length of 200 must be cut to the name field, while the shorter
  // length below is honoured.
  name.length = 200;  // a lying length
  std::memcpy(name.name, "ZELMSRV", 7);
  EXPECT_EQ(ServerName(name), "ZELMSRV");
  name.length = 3;
  EXPECT_EQ(ServerName(name), "ZEL");
  ServerNameBlock empty{};
  EXPECT_EQ(ServerName(empty), "");
}

// Fields are set by name in a zeroed slot and read at fixed offsets, so a shifted field no longer
// yields its value.
TEST(IpcMessageScreen, SlotFieldsSitAtTheirOffsets) {
  auto slot = std::make_unique<CmwSlot>();
  std::memset(slot.get(), 0, sizeof(CmwSlot));
  slot->inUse = 1;
  slot->terminalId = 12'034;
  slot->kind = kCmwFirstReplyCopy;
  slot->reference = 4;
  slot->textFlag = 1;
  slot->message[0] = 0x6B;
  const auto* raw = reinterpret_cast<const uint8_t*>(slot.get());
  EXPECT_EQ(protocol::LoadLe32(raw + 12), 12'034u);
  EXPECT_EQ(protocol::LoadLe16(raw + 402), 2);
  EXPECT_EQ(protocol::LoadLe32(raw + 404), 4u);
  EXPECT_EQ(protocol::LoadLe16(raw + 416), 1);
  EXPECT_EQ(raw[646], 0x6B);
  EXPECT_EQ(646 + kCmwMessageCapacity, sizeof(CmwSlot)) << "the copy ends at the slot's end";
}

TEST(IpcBroadcastRings, Ring3BatchPacksStartLowAndEndHigh) {
  // The start sits in the low 16 bits and the end in the high 16. An end of 3 below a start of 598
  // is a batch that wraps round the ring.
  EXPECT_EQ(PackRing3Batch(598, 3), (3 << 16) | 598);
  auto batch = UnpackRing3Batch((17 << 16) | 5);
  EXPECT_EQ(batch.start, 5u);
  EXPECT_EQ(batch.end, 17u);
  // Rings 1 and 2: the same packing, marked; an unmarked slot is no batch.
  EXPECT_EQ(PackPositionedBatch(598, 3), kPositionedBatchMark | (3 << 16) | 598);
  ASSERT_TRUE(PositionedBatchOf(PackPositionedBatch(598, 3)));
  EXPECT_EQ(PositionedBatchOf(PackPositionedBatch(598, 3))->start, 598u);
  EXPECT_EQ(PositionedBatchOf(PackPositionedBatch(598, 3))->end, 3u);
  // A bare 599 carries no mark, so it must not be taken for a batch starting at 599 and ending at
  // 0.
  EXPECT_FALSE(PositionedBatchOf(599));
  // The last position wraps to 0: 599 in a ring of 600 slots, 2,999 in a queue of 3,000 entries.
  EXPECT_EQ(NextPosition(599, kRingSlots), 0u);
  EXPECT_EQ(NextPosition(2'999, kUshmqEntries), 0u);
  EXPECT_EQ(NextPosition(7, kUshmqEntries), 8u);
  // A record's count is clamped to 0 up to its capacity before use as a loop bound: 40 becomes 29,
  // -3 becomes 0, and 6 passes unchanged.
  EXPECT_EQ(CapCount(40, TouchlineBroadcastRecord::kCapacity), 29u);
  EXPECT_EQ(CapCount(-3, TouchlineBroadcastRecord::kCapacity), 0u);
  EXPECT_EQ(CapCount(6, MarketPictureRecord::kCapacity), 6u);
}

}  // namespace
}  // namespace ipc

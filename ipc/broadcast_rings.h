// The three broadcast rings Kolvin fills and the workstation empties: 600
// BroadcastSlot each, their headers, the ready notice's parameters, and the
// block in which the workstation shows which slot it is reading. Kolvin uses
// the same slot layout for its three internal datagram queues.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ipc {

inline constexpr int kRingCount = 3;
inline constexpr uint32_t kRingSlots = 600;
inline constexpr std::size_t kBroadcastRecordSize = 2'048;

#pragma pack(push, 1)

struct BroadcastSlot {
  uint32_t full;                            // 1 while the slot holds a record not yet taken
  uint8_t record[kBroadcastRecordSize];     // every record begins with its i32 broadcast code
};
static_assert(sizeof(BroadcastSlot) == 2'052);
static_assert(offsetof(BroadcastSlot, record) == 4);

struct NetProcRing {
  BroadcastSlot slots[kRingSlots];
};
static_assert(sizeof(NetProcRing) == 1'231'200);

// Ring 3's header is never written by Kolvin: its positions come with the
// ready notice instead.
struct BroadcastRingHeader {
  uint32_t nextWrite;  // 0..599, Kolvin, rings 1 and 2
  uint32_t nextRead;   // 0..599, the workstation
};
static_assert(sizeof(BroadcastRingHeader) == 8);
static_assert(offsetof(BroadcastRingHeader, nextRead) == 4);

// Information only: the slot of each ring the workstation is reading.
struct KdpSlotReadBlock {
  uint32_t slot[kRingCount];
};
static_assert(sizeof(KdpSlotReadBlock) == 12);

#pragma pack(pop)

// AM_BCAST_READY for ring 3 carries a batch of positions: start in the low
// half, end (exclusive, wrapping at 600) in the high half.
struct Ring3Batch {
  uint32_t start;
  uint32_t end;
};
inline constexpr int64_t PackRing3Batch(uint32_t start, uint32_t end) {
  return static_cast<int64_t>((static_cast<uint64_t>(end & 0xFFFFu) << 16) | (start & 0xFFFFu));
}
inline constexpr Ring3Batch UnpackRing3Batch(int64_t lParam) {
  const auto v = static_cast<uint64_t>(lParam);
  return Ring3Batch{static_cast<uint32_t>(v & 0xFFFFu), static_cast<uint32_t>((v >> 16) & 0xFFFFu)};
}

// AM_BCAST_READY for rings 1 and 2 carries the batch of positions written
// since the receiver's last notice of the ring, packed as ring 3's and
// marked with kPositionedBatchMark; the ring header's write position, stored
// before the notice, is still what the workstation reads up to. A receiver
// of the older form names the slot of each record alone, unmarked.
inline constexpr int64_t kPositionedBatchMark = int64_t(1) << 31;
inline constexpr int64_t PackPositionedBatch(uint32_t start, uint32_t end) {
  return PackRing3Batch(start, end) | kPositionedBatchMark;
}
// The batch of a marked notice; none for an unmarked one.
inline constexpr std::optional<Ring3Batch> PositionedBatchOf(int64_t lParam) {
  if ((lParam & kPositionedBatchMark) == 0) return std::nullopt;
  return UnpackRing3Batch(lParam & ~kPositionedBatchMark);
}

}  // namespace ipc

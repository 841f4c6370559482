// The unsolicited-message ring USHMQ that Zelm fills and the workstation's
// collector thread empties, its header, the collector's thread-id block, and
// the entry layouts the workstation's in-process queues reuse: TUQ (trade
// confirmations) and OUQ (everything else) hold the same UmsQueueEntry, PUQ
// holds PaintQueueEntry records from the trade thread to the trades window.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ipc {

inline constexpr std::size_t kUmsMessageSize = 1'028;
inline constexpr uint32_t kUshmqEntries = 3'000;
inline constexpr uint32_t kTuqInitialEntries = 1'000;
inline constexpr uint32_t kTuqGrowthEntries = 1'000;
inline constexpr uint32_t kOuqEntries = 3'000;
inline constexpr uint32_t kPuqEntries = 1'000;

inline constexpr uint32_t kEntryFree = 0;
inline constexpr uint32_t kEntryFull = 1;

#pragma pack(push, 1)

struct UmsQueueEntry {
  uint32_t full;                      // kEntryFull while it holds a message
  uint8_t message[kUmsMessageSize];   // transaction code first (entry offset 4)
};
static_assert(sizeof(UmsQueueEntry) == 1'032);
static_assert(offsetof(UmsQueueEntry, message) == 4);

struct USHMQ {
  UmsQueueEntry entries[kUshmqEntries];
};
static_assert(sizeof(USHMQ) == 3'096'000);

// Equal positions mean either an empty or a completely full ring, so the
// reader always looks at the entry at its read position as well.
struct UshmqHeader {
  uint32_t nextWrite;  // 0..2,999, advanced by Zelm after each entry it fills
  uint32_t nextRead;   // 0..2,999, advanced by the collector after each entry it empties
};
static_assert(sizeof(UshmqHeader) == 8);
static_assert(offsetof(UshmqHeader, nextRead) == 4);

// umscollector_msgmapfile: written once by the workstation before Zelm starts.
struct UmsCollectorBlock {
  uint32_t collectorThreadId;
};
static_assert(sizeof(UmsCollectorBlock) == 4);

// One display row of a paint record, per entry of the trade confirmation.
struct PaintTradeRow {
  int32_t scripIndex;     // initially -1
  int32_t tradeBookIndex; // initially -1
  int32_t orderIndex;     // initially -1; -2: no order of this workstation to fill
  int32_t fourth;         // initially -1
  char kind;              // initially ' '
  uint8_t byte17;
  uint32_t duplicate;     // initially 0; 1: the trade was already in the book
  uint32_t word22;        // initially 0
};
static_assert(sizeof(PaintTradeRow) == 26);
static_assert(offsetof(PaintTradeRow, kind) == 16);
static_assert(offsetof(PaintTradeRow, duplicate) == 18);

struct PaintQueueEntry {
  uint32_t full;
  uint8_t message[kUmsMessageSize];  // the trade confirmation exactly as taken from TUQ
  PaintTradeRow rows[10];
};
static_assert(sizeof(PaintQueueEntry) == 1'292);
static_assert(offsetof(PaintQueueEntry, rows) == 1'032);

#pragma pack(pop)

inline constexpr PaintTradeRow kInitialPaintTradeRow{-1, -1, -1, -1, ' ', 0, 0, 0};

// The header's read position as a word of its own (the header is packed, so
// its members cannot be bound to a pointer): Zelm, holding a message for a
// full ring, sleeps until the collector moves it on and wakes it.
inline const uint32_t* ReadPositionWord(const UshmqHeader& header) {
  return reinterpret_cast<const uint32_t*>(reinterpret_cast<const std::byte*>(&header) +
                                           offsetof(UshmqHeader, nextRead));
}

// Advances a ring position, wrapping at the ring's size.
inline constexpr uint32_t NextPosition(uint32_t position, uint32_t ringSize) {
  return position + 1 >= ringSize ? 0 : position + 1;
}

}  // namespace ipc

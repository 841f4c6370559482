// The mass cancel store: the orders and stop-loss orders a mass cancellation
// (notice 1927) names, kept between the notice's parts. One block of 34-byte
// entries that grows by 500 entries (17,000 bytes) at a time; it exists from
// the first part that finds a candidate until the last part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/named_hook.h"

#pragma pack(push, 1)

struct MassCancelEntry {
  int32_t scripCode;
  uint8_t zero4[2];
  char kind;                 // 'O' an order of the order table, 'S' a stop-loss order
  char side;
  uint8_t time[3];           // hour, minute, second of the cancellation
  uint8_t date[3];           // day, month, two-digit year of the cancellation
  int64_t exchangeOrderId;
  int32_t scripIndex;
  uint8_t zero26[2];
  int32_t tableIndex;        // in the order table or in the stop-loss table
  uint16_t state;            // kMassCancelToCancel or kMassCancelSpared
};

#pragma pack(pop)

static_assert(sizeof(MassCancelEntry) == 34);
static_assert(offsetof(MassCancelEntry, kind) == 6);
static_assert(offsetof(MassCancelEntry, side) == 7);
static_assert(offsetof(MassCancelEntry, time) == 8);
static_assert(offsetof(MassCancelEntry, date) == 11);
static_assert(offsetof(MassCancelEntry, exchangeOrderId) == 14);
static_assert(offsetof(MassCancelEntry, scripIndex) == 22);
static_assert(offsetof(MassCancelEntry, tableIndex) == 28);
static_assert(offsetof(MassCancelEntry, state) == 32);

inline constexpr uint16_t kMassCancelToCancel = 6;
inline constexpr uint16_t kMassCancelSpared = 1;
inline constexpr int32_t kMassCancelBlockEntries = 500;
inline constexpr size_t kMassCancelBlockBytes = 17'000;
static_assert(kMassCancelBlockEntries * sizeof(MassCancelEntry) == kMassCancelBlockBytes);

inline constexpr std::string_view kMassCancelAllocationFailureText =
    "Mass Cancel Order Data : Memory Allocation Failure";
inline constexpr std::string_view kMassCancelExpansionFailureText =
    "Mass Cancel Order Data : Memory Expansion Failure";

struct MassCancelStore {
  std::vector<MassCancelEntry> block;  // its size is the block's; empty while no block exists
  int32_t count = 0;                   // entries used
  int32_t lastIndex = 0;               // the last entry the block holds; 0 while no block exists
  // The entries by exchange order id (sorted pairs of id and entry), made at
  // the first later part, so each later part finds its spared orders without
  // walking the whole store.
  std::vector<std::pair<int64_t, int32_t>> byOrderId;
  // A notice's first part has been read and its last part not yet: a later
  // part spares, even when the first part found no candidate to keep.
  bool collecting = false;
  // The entries the memory gives; an allocation or growth past it fails as
  // a failed allocation does (tests lower it).
  int32_t memoryLimitEntries = 1'000'000;
  // The failure box ("Error", stop icon).
  NamedHook<void(std::string_view text)> showBox{"MassCancelStore::showBox"};
};

MassCancelStore& MassCancelOrders();
void ResetMassCancelStore();

// The first block, its 500 entries cleared, last index 499; 1, or 0 after the box.
int AllocMassCancelStore();
// 500 more cleared entries, last index + 500; 1, or 0 after the box (the block unchanged).
int GrowMassCancelStore();
// Zeroes entries first .. first + n - 1 (those inside the block); returns first + n - 1.
int32_t ClearMassCancelEntries(int32_t first, int32_t n);
// Frees the block and ends the collection: count 0, last index 0.
void FreeMassCancelStore();

// The ticker strip's store of 100 lines: two welcome lines, the ordinary
// lines growing upward from entry 2 and the news lines of type 114 growing
// downward from entry 99, the replacement of lines that are about the same
// thing, and the eviction of the most-shown line when the store is full.
//
// The store is pure data: the strip's list (sorted by entry index) follows it
// through the changes each operation reports.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int kTickerEntries = 100;
inline constexpr int kTickerFirstMessage = 2;   // entries 0 and 1 are the welcome lines
inline constexpr int kTickerLast = kTickerEntries - 1;
inline constexpr uint32_t kTickerNewsType = 114;  // kept in the upper region, drawn in green
inline constexpr size_t kTickerTextSize = 100;
inline constexpr size_t kTickerBlockSize = 210;
inline constexpr size_t kTickerBlockTextMax = 79;  // what producers send

#pragma pack(push, 1)
// The block handed over with main-window message 1172.
struct TickerMessageBlock {
  uint32_t Kind;
  uint32_t Key;
  char Text[kTickerBlockSize - 8];
};
#pragma pack(pop)
static_assert(sizeof(TickerMessageBlock) == kTickerBlockSize);

struct TickerEntry {
  uint32_t Kind = 0;
  uint32_t Key = 0;
  char Text[kTickerTextSize] = {};
  uint32_t Shown = 0;
  uint32_t Type = 0;
};

// What an add did, for the list: `removed` lost its item (-1 none), `added`
// gets its item (again); `select` asks the strip to show `added` at once.
struct TickerChange {
  int removed = -1;
  int added = -1;
  bool select = false;
};

struct TickerStore {
  std::array<TickerEntry, kTickerEntries> entries{};
  int lowNext = kTickerFirstMessage;  // next free entry of the lower region
  int highNext = kTickerLast;         // next free entry of the upper region
  int entryCount = 0;                 // used entries, welcome lines included
  int showIndex = 0;                  // list position the timer shows next
};

// The welcome line naming the trading system and the exchange.
inline constexpr std::string_view kTickerWelcomeLine = "Welcome to NARV, the trading system of the VRX exchange";
inline constexpr std::string_view kTickerWishLine = "Wish you happy and prosperous trading on NARV";

// Entries 0 and 1 set, Shown 1 (they never beep); entryCount 2.
void InitTickerStore(TickerStore& store);
// One message into the store (AddTickerMessage / InsertTickerMessage).
TickerChange AddTickerEntry(TickerStore& store, uint32_t kind, uint32_t key, std::string_view text, uint32_t type);
// The used entries in list order (sorted by index): position -> entry index; -1 past the end.
int TickerEntryAtPosition(const TickerStore& store, int position);
int TickerPositionOfEntry(const TickerStore& store, int entry);
// The region bounds hold: 2 <= lowNext <= highNext + 1 <= 100 and the count matches.
bool TickerRegionsValid(const TickerStore& store);

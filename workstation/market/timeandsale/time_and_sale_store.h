// The time and sale store: nine slots (eight watched scrips and a spare that
// stays empty), each with a ring of its last 100 captured trades, filled from
// the market-data broadcast on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

inline constexpr int kTimeAndSaleSlots = 9;
inline constexpr int kTimeAndSaleWatched = 8;
inline constexpr int kTimeAndSaleRing = 100;

struct TimeAndSaleTrade {
  char Hour[3] = {};
  char Minute[3] = {};
  char Second[3] = {};
  int32_t Rate = -1;
  int32_t Quantity = -1;
  int32_t PreviousRate = -1;
};

struct TimeAndSaleSlot {
  int32_t ScripCode = -1;
  int32_t LastTrade = -1;
  int32_t TradeCount = -1;
  int32_t NewTrades = 0;
  std::array<TimeAndSaleTrade, kTimeAndSaleRing> Trades{};
};

struct TimeAndSaleStore {
  std::array<TimeAndSaleSlot, kTimeAndSaleSlots> slots{};
};

// The capture's view of one scrip at the moment of an update.
struct TimeAndSaleQuote {
  int32_t numberOfTrades = 0;
  int32_t lastTradedQty = 0;
  int32_t lastTradedPrice = 0;
  int32_t prevLastTradedPrice = 0;
  bool spread = false;
  uint8_t hour = 0, minute = 0, second = 0;
};

// The workstation's store: none until AllocateTimeAndSaleData, none again after exit.
std::unique_ptr<TimeAndSaleStore>& TimeAndSaleData();
int32_t& TimeAndSaleCurrentSlot();

// Allocates and empties the store; 1, or 0 after "TNS Data : Memory Allocation Failure".
int AllocateTimeAndSaleData();
void FreeTimeAndSaleData();
void InitTimeAndSaleSlots(TimeAndSaleStore& store);
void EmptyTimeAndSaleSlot(TimeAndSaleSlot& slot);

// Called by the ring-1 handler for a scrip whose touchline was just updated
// and whose NumberOfTrades is not 0. Does nothing without a store.
void RecordTimeAndSaleTrade(int32_t scripIndex, int32_t scripCode);
// The same on a given store and quote (current slot for the NewTrades count).
void CaptureTimeAndSaleTrade(TimeAndSaleStore& store, int32_t currentSlot, int32_t scripCode,
                             const TimeAndSaleQuote& quote);
// The newest-first walk of a slot's ring: ring indices, at most `limit`, up to the first entry never written.
std::vector<int> WalkTimeAndSaleRing(const TimeAndSaleSlot& slot, bool spread, int limit = kTimeAndSaleRing);
// Watched slots (no gaps): the count of slots with a scrip.
int WatchedTimeAndSaleSlots(const TimeAndSaleStore& store);
int FindTimeAndSaleSlot(const TimeAndSaleStore& store, int32_t scripCode);
// Puts a scrip into the next free slot; its slot, or -1 when full or already present.
int AddTimeAndSaleScrip(TimeAndSaleStore& store, int32_t scripCode);
// Removes a slot; the later ones move up, each whole with its ring.
void DeleteTimeAndSaleSlot(TimeAndSaleStore& store, int slot);

// "TNSScripFile": little-endian i32 codes; at most 8 whole codes are read (a
// trailing part of a code is ignored).
std::vector<int32_t> ReadTimeAndSaleScripFile(const std::filesystem::path& path);
bool WriteTimeAndSaleScripFile(const std::filesystem::path& path, const TimeAndSaleStore& store, int count);

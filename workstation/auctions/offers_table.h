// The trader's offers in the current auction (one OfferSlot an offer, room
// in steps of 500) and the state of the request in flight for each; the
// auction touchline rows prepared from the scrip table; the auction trades
// and the executed quantity each offer has from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "workstation/auctions/auction_tables.h"

enum OfferSlotStatus : uint16_t {
  kOfferFree = 0,
  kOfferPending = 1,
  kOfferAddSent = 2,
  kOfferCancelSent = 3,
  kOfferModifySent = 4,
  kOfferBatchAddSent = 59,
};

struct OfferSlot {
  int32_t scripCode = 0;
  int32_t rate = 0;  // paise
  int32_t quantity = 0;
  std::string clientId;  // at most 11 characters
  int32_t reserved = 0;
  int32_t offerId = 0;
  uint8_t time[3] = {};
  uint8_t date[3] = {};
  int32_t auctionScrip = 0;
  uint16_t status = kOfferFree;
  std::string filler;
  int32_t executedQuantity = 0;
};

inline constexpr size_t kOfferSlotGrowth = 500;
inline constexpr const char* kOffersAllocationFailure = "Offers Data : Memory Allocation Failure";
inline constexpr const char* kOffersExpansionFailure = "Offers Data : Memory Expansion Failure";

struct OffersTable {
  std::vector<OfferSlot> slots;  // empty: no table
  int32_t lastIndex = 0;         // the last prepared slot (0 or less: no table)
  int32_t currentFree = 0;       // the slot the next add fills
  OfferSlot saved;               // the copy taken before a modify
  size_t memoryLimit = SIZE_MAX; // the most slots the table may hold
  bool Exists() const { return lastIndex > 0; }
};
OffersTable& Offers();

bool AllocOffersTable(OffersTable& t);
// Prepares the 500 slots from `first` on, makes `first` the current free slot; returns first + 499.
int32_t InitOfferSlots(OffersTable& t, int32_t first);
// 500 slots more, the first of them current; false leaves the table as it was.
bool GrowOffersTable(OffersTable& t);
// The current free slot when free, else the lowest free one, else -1.
int32_t FindFreeOfferSlot(const OffersTable& t);
void ClearOfferSlot(OfferSlot& slot);

// What an add takes from the entry fields.
struct OfferFields {
  std::string rateText;
  std::string quantityText;
  std::string clientId;
};
// Fills the current free slot for a new offer of auction scrip `auctionScrip` (nothing for -1).
void FillOfferSlot(OffersTable& t, const AuctionTablesState& a, int32_t auctionScrip, uint16_t status,
                   const OfferFields& fields);

// The auction touchline rows, one per scrip, prepared from the scrip table.
void InitAuctionTouchlineData(AuctionTablesState& a);
// Room for a row per auction scrip, prepared; false when the room cannot be had.
bool AllocAuctionTouchlineData(AuctionTablesState& a);
inline constexpr const char* kTouchlineAllocationFailure = "Auction TLine Data : Memory Allocation Failure";

// One auction trade, as the trade view stores it.
struct AuctionTradeRecord {
  int32_t traderId = 0;
  int32_t scripCode = 0;
  int32_t offerId = 0;
  int32_t rate = 0;
  int32_t zero = 0;
  int32_t executedQuantity = 0;
  int32_t carried = 0;
  uint8_t date[3] = {};
  uint8_t time[3] = {};
  std::string filler;
  std::string clientId;
  std::string noticeNumber;
  int16_t auctionNumber = 0;
  std::string scripId;
};

// Each offer's executed quantity: the sum of the quantities of the trades of
// this auction and trader that name its offer id and scrip code.
void UpdateOfferExecutedQuantities(OffersTable& t, std::span<const AuctionTradeRecord> trades,
                                   int16_t auctionNumber, int32_t traderId);

// The scrip table, its code map, the offers and the touchline rows freed.
void FreeAuctionMemory(AuctionTablesState& a, OffersTable& t);

/*
 * Keeps the trader's offers in a vector of slots and prepares the touchline rows from the scrip
 * table. lastIndex marks the last prepared slot and currentFree the slot the next add fills.
 * AllocOffersTable only makes the storage, so InitOfferSlots has to follow before Exists() turns
 * true and a free slot can be found. FindFreeOfferSlot reports a slot without storing it, while
 * FillOfferSlot writes wherever currentFree points, whatever that slot's status, so the caller
 * sets currentFree first.
 */
#include "workstation/auctions/offers_table.h"

#include <cstdlib>
#include <unordered_map>

#include "workstation/limits/rounding/price_rounding.h"

OffersTable& Offers() {
  static OffersTable table;
  return table;
}

bool AllocOffersTable(OffersTable& t) {
  if (t.memoryLimit < kOfferSlotGrowth) return false;
  t.slots.assign(kOfferSlotGrowth, OfferSlot{});
  t.lastIndex = 0;
  t.currentFree = 0;
  return true;
}

int32_t InitOfferSlots(OffersTable& t, int32_t first) {
  const size_t end = static_cast<size_t>(first) + kOfferSlotGrowth;
  if (t.slots.size() < end) t.slots.resize(end);
  for (size_t i = static_cast<size_t>(first); i < end; ++i) t.slots[i] = OfferSlot{};
  t.currentFree = first;
  t.lastIndex = first + static_cast<int32_t>(kOfferSlotGrowth) - 1;
  return t.lastIndex;
}

bool GrowOffersTable(OffersTable& t) {
  // The limit is tested against the size after the step: with 1000 slots and a limit of 1000, 1500
  // is refused before anything changes.
  if (t.slots.size() + kOfferSlotGrowth > t.memoryLimit) return false;
  InitOfferSlots(t, t.lastIndex + 1);
  return true;
}

int32_t FindFreeOfferSlot(const OffersTable& t) {
  if (!t.Exists()) return -1;
  const auto free = [&](int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < t.slots.size() && i <= t.lastIndex && t.slots[size_t(i)].status == kOfferFree;
  };
  if (free(t.currentFree)) return t.currentFree;
  for (int32_t i = 0; i <= t.lastIndex; ++i)
    if (free(i)) return i;
  return -1;
}

// The rate, quantity and client stay behind, as FillOfferSlot overwrites them. It does not write
// executedQuantity, so the zero set here keeps a reused slot from showing the former offer's
// trades.
void ClearOfferSlot(OfferSlot& slot) {
  slot.offerId = 0;
  slot.status = kOfferFree;
  slot.scripCode = 0;
  slot.filler.clear();
  slot.executedQuantity = 0;
}

void FillOfferSlot(OffersTable& t, const AuctionTablesState& a, int32_t auctionScrip, uint16_t status,
                   const OfferFields& fields) {
  if (auctionScrip < 0 || static_cast<size_t>(auctionScrip) >= a.scrips.size()) return;
  if (t.currentFree < 0 || static_cast<size_t>(t.currentFree) >= t.slots.size()) return;
  OfferSlot& s = t.slots[static_cast<size_t>(t.currentFree)];
  s.auctionScrip = auctionScrip;
  s.scripCode = a.scrips[static_cast<size_t>(auctionScrip)].scripCode;
  // Rupees become paise: "100.50" gives 10050. Rounding comes before the cast, which would
  // otherwise cut a product lying just under a whole paisa.
  s.rate = static_cast<int32_t>(RoundToNearest(std::atof(fields.rateText.c_str()) * 100));
  s.quantity = std::atoi(fields.quantityText.c_str());
  s.reserved = 0;
  s.offerId = 0;
  for (int i = 0; i < 3; ++i) s.time[i] = s.date[i] = 0;
  s.clientId.assign(fields.clientId, 0, 11);
  s.status = status;
  s.filler.assign(1, 'C');
}

void InitAuctionTouchlineData(AuctionTablesState& a) {
  a.touchlines.assign(a.scrips.size(), AuctionTouchlineRecord{});
  for (size_t i = 0; i < a.scrips.size(); ++i) {
    AuctionTouchlineRecord& r = a.touchlines[i];
    // RateA carries the auction quantity here, not a rate.
    r.RateA = a.scrips[i].auctionQuantity;
    r.RateB = a.scrips[i].ceilingRate;
    r.RateC = a.scrips[i].floorRate;
    r.CumQty = -1;
    r.PrevBestOfferRate = r.PrevBestOfferQty = -1;
    for (AuctionOfferLevel& l : r.OfferLevels) l = {-1, -1};
  }
}

bool AllocAuctionTouchlineData(AuctionTablesState& a) {
  if (a.scrips.size() > a.memoryLimit) return false;
  InitAuctionTouchlineData(a);
  return true;
}

void UpdateOfferExecutedQuantities(OffersTable& t, std::span<const AuctionTradeRecord> trades,
                                   int16_t auctionNumber, int32_t traderId) {
  if (!t.Exists()) return;
  // The first slot of each (offer id, scrip code), below the last index.
  std::unordered_map<uint64_t, size_t> byOffer;
  byOffer.reserve(t.slots.size());
  const auto key = [](int32_t offer, int32_t code) {
    // The offer id takes the high 32 bits and the scrip code the low 32. Going through uint32_t
    // keeps a negative code from spreading its sign over the offer id.
    return (static_cast<uint64_t>(static_cast<uint32_t>(offer)) << 32) | static_cast<uint32_t>(code);
  };
  const size_t end = std::min(t.slots.size(), static_cast<size_t>(t.lastIndex));
  for (size_t i = 0; i < end; ++i) {
    OfferSlot& s = t.slots[i];
    if (s.status == kOfferFree) continue;
    // Only the slot that wins the key is zeroed and credited below; a further slot with the same
    // pair keeps the quantity it had.
    if (byOffer.emplace(key(s.offerId, s.scripCode), i).second) s.executedQuantity = 0;
  }
  for (const AuctionTradeRecord& trade : trades) {
    if (trade.auctionNumber != auctionNumber || trade.traderId != traderId) continue;
    const auto it = byOffer.find(key(trade.offerId, trade.scripCode));
    if (it != byOffer.end()) t.slots[it->second].executedQuantity += trade.executedQuantity;
  }
}

// clear() alone keeps a vector's capacity, hence the shrink_to_fit calls. A lastIndex of 0 makes
// Exists() false, so FindFreeOfferSlot answers -1 afterwards.
void FreeAuctionMemory(AuctionTablesState& a, OffersTable& t) {
  a.scrips.clear();
  a.scrips.shrink_to_fit();
  a.codeMap.clear();
  a.codeMap.shrink_to_fit();
  a.capacity = 0;
  t.slots.clear();
  t.slots.shrink_to_fit();
  t.lastIndex = 0;
  t.currentFree = 0;
  a.touchlines.clear();
  a.touchlines.shrink_to_fit();
}

// The auction scrip table and the auction touchline rows, one per auction
// scrip, in auction-table order. Filled by the auction side (not built in
// this version, so both stay empty); written by the market data handling and
// read by the market watch's auction view.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct AuctionScripRecord {
  int32_t scripCode = 0;
  std::string scripId;
  std::string description;  // shown in the offer entry's rate field
  int32_t ceilingRate = 0;
  int32_t floorRate = 0;
  int32_t auctionQuantity = 0;
};

struct AuctionOfferLevel {
  int32_t rate = 0;
  int32_t quantity = 0;
};

struct AuctionTouchlineRecord {
  int32_t scripCode = 0;
  int32_t PremDisc = 0;
  int32_t RateA = 0, RateB = 0, RateC = 0, RateD = 0;
  int32_t NormalLtp = 0;
  int32_t CumQty = 0;
  uint16_t BroadcastMark = 0;
  int32_t PrevBestOfferRate = 0;
  int32_t PrevBestOfferQty = 0;
  int32_t LowestRate = 0;
  int32_t ChangedMark = 0;
  AuctionOfferLevel OfferLevels[5] = {};
};

struct AuctionTablesState {
  std::vector<AuctionScripRecord> scrips;
  std::vector<AuctionTouchlineRecord> touchlines;  // one per scrip, same order
  // The auction details window: the auction index it shows (-1 none) and its refresh mark.
  int32_t detailsScrip = -1;
  char detailsRefreshMark = '0';
  std::string currentAuctionText;  // the current auction number text
  bool connected = false;

  // Both tables exist and have a row per auction scrip.
  bool Loaded() const { return !scrips.empty() && touchlines.size() == scrips.size(); }
  // Rebuilds the code index; call after filling `scrips`.
  void Index();
  std::unordered_map<int32_t, int32_t> byCode;
};

AuctionTablesState& AuctionTables();
void ResetAuctionTables();

// The auction table index of the scrip with that code, or -1.
int32_t FindAuctionScrip(const AuctionTablesState& state, int32_t scripCode);

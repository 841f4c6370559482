// The auction scrip table and the auction touchline rows, one per auction
// scrip, in auction-table order. Filled by the auction scrip master download
// (auction_scrip_master.h); written by the market data handling and read by
// the market watch's auction view and the auction windows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct AuctionScripRecord {
  int32_t scripCode = 0;
  std::string scripId;      // padded with blanks to 11 characters by the download
  std::string description;  // the scrip name (at most 13 characters)
  int32_t tradingUnit = 0;
  int16_t tickSize = 0;     // paise
  int32_t ceilingRate = 0;  // the cut-off rate
  int32_t firstFurtherRate = 0;
  int32_t closingRate = 0;
  int32_t secondFurtherRate = 0;
  int32_t floorRate = 0;
  int32_t auctionQuantity = 0;
  char flag = 0;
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

// How far the auction market has come.
struct AuctionFlags {
  bool ConnectQueryPending = false;
  bool AuctionDownloadComplete = false;  // the end record came and its count matched
  bool AuctionReady = false;             // copied from AuctionDownloadComplete by SetAuctionReadyFlag
  bool AuctionWindowsInitialised = false;
  uint16_t AuctionSessionState = 0;      // 41 .. 45
  int AuctionReconnectAttempts = 0;
  bool masterReplyArrived = false;  // the 10011 answer (either order with the end record)
  bool masterEndArrived = false;
};

// The auction every downloaded page names.
struct AuctionIdentity {
  int16_t auctionNumber = 0;
  int16_t settlementNumber = 0;
  std::string noticeNumber;  // at most 10 characters
};

struct AuctionTablesState {
  std::vector<AuctionScripRecord> scrips;
  std::vector<AuctionTouchlineRecord> touchlines;  // one per scrip, same order
  // The auction details window: the auction index it shows (-1 none) and its refresh mark.
  int32_t detailsScrip = -1;
  char detailsRefreshMark = '0';
  std::string currentAuctionText;  // the current auction number text
  bool connected = false;          // the host accepted the auction connection
  AuctionFlags flags;
  AuctionIdentity identity;
  // Room in the scrip table and its code map (0: neither exists); grown by 1000 records.
  size_t capacity = 0;
  // The most records the tables may hold (an allocation beyond it fails).
  size_t memoryLimit = SIZE_MAX;

  size_t AuctionScripCount() const { return scrips.size(); }
  // The auction touchline data: `touchlines`, one row per auction scrip.
  // Both tables exist and have a row per auction scrip.
  bool Loaded() const { return !scrips.empty() && touchlines.size() == scrips.size(); }
  // Rebuilds the code map from `scrips` in their present order.
  void Index();
  // {scrip code, index}, sorted by code.
  std::vector<std::pair<int32_t, int32_t>> codeMap;
};

AuctionTablesState& AuctionTables();
void ResetAuctionTables();

// The auction table index of the scrip with that code, or -1 (a binary search of the code map).
int32_t FindAuctionScrip(const AuctionTablesState& state, int32_t scripCode);

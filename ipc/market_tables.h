// The shared touchline and scrip-detail records: one per scrip, arrays
// indexed by the scrip master index, written in place by the broadcast
// receiver and read by every market window of the workstation.
//
// The records are packed; fields such as LastTradedPrice at +70 are not
// aligned, so they are read and written by value, never by pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ipc/shared_objects.h"

#pragma pack(push, 1)

// Prices are in the exchange's price unit (hundredths of the currency unit,
// ten-thousandths for currency scrips), quantities i32 unless i64.
struct TouchlineRecord {
  int32_t Open;
  int32_t Close;  // the previous close
  int32_t High;
  int32_t Low;
  int32_t BestBuyRate;  // = depth level 0 buy rate
  int64_t BestBuyQty;
  int32_t BestSellRate;
  int64_t BestSellQty;
  int32_t TotalBuyQty;
  int32_t TotalSellQty;
  int32_t Volume;
  int32_t TradedValue;  // hundredths of the unit ValueUnit names
  int32_t WeightedAvgPrice;
  int32_t LowerCircuit;
  int32_t UpperCircuit;
  char ValueUnit;  // 'C'/'c' and 'L'/'l' name the unit of TradedValue
  char FeedFlagA;
  int32_t LastTradedPrice;
  int32_t PrevLastTradedPrice;  // LastTradedPrice before the latest update
  int32_t LastTradedQty;
  uint8_t Reserved82;
  char FeedFlagB;
  char Trend;  // 'U' raised, 'D' lowered by the latest update
  uint8_t Reserved85[51];
  float BuyCostOfCarry;   // 99999.0: none
  float SellCostOfCarry;  // 99999.0: none
  int32_t OpenInterest;
  double OpenInterestValue;  // lakhs: the received value / 10,000,000
  int32_t OpenInterestChange;
  int32_t ReferenceClose;
  int32_t Week52High;
  int32_t Week52Low;
  char Week52HighDate[10];  // eight digits: day, month, year
  char Week52LowDate[10];
  int32_t Week52Row;  // row in the 52-week table, -1 none
  int32_t PrevBestBuyRate;
  int32_t PrevBestSellRate;
  int32_t PrevLtpSnapshot;
  int64_t PrevBestBuyQty;
  int64_t PrevBestSellQty;
  int32_t IndicativePrice;
  int32_t IndicativeQty;
  int16_t PictureKind;
  int16_t PictureSession;
  int32_t SessionClose;
};

struct DepthLevel {
  int32_t BuyRate;
  int64_t BuyQty;
  int32_t SellRate;
  int64_t SellQty;
  int32_t BuyAuxPrice;   // extended pictures only
  int32_t SellAuxPrice;
  int32_t BuyAuxCount;
  int32_t SellAuxCount;
};

struct ScripDetailRecord {
  int32_t NumberOfTrades;
  DepthLevel Depth[5];  // level 0 best
  int16_t DepthTag;     // -1 for every scrip after creation
  uint8_t Reserved206[44];
};

#pragma pack(pop)

static_assert(sizeof(TouchlineRecord) == ipc::kTouchlineRecordSize);
static_assert(offsetof(TouchlineRecord, BestBuyQty) == 20);
static_assert(offsetof(TouchlineRecord, BestSellRate) == 28);
static_assert(offsetof(TouchlineRecord, BestSellQty) == 32);
static_assert(offsetof(TouchlineRecord, TotalBuyQty) == 40);
static_assert(offsetof(TouchlineRecord, Volume) == 48);
static_assert(offsetof(TouchlineRecord, UpperCircuit) == 64);
static_assert(offsetof(TouchlineRecord, ValueUnit) == 68);
static_assert(offsetof(TouchlineRecord, LastTradedPrice) == 70);
static_assert(offsetof(TouchlineRecord, PrevLastTradedPrice) == 74);
static_assert(offsetof(TouchlineRecord, LastTradedQty) == 78);
static_assert(offsetof(TouchlineRecord, FeedFlagB) == 83);
static_assert(offsetof(TouchlineRecord, Trend) == 84);
static_assert(offsetof(TouchlineRecord, BuyCostOfCarry) == 136);
static_assert(offsetof(TouchlineRecord, OpenInterest) == 144);
static_assert(offsetof(TouchlineRecord, OpenInterestValue) == 148);
static_assert(offsetof(TouchlineRecord, OpenInterestChange) == 156);
static_assert(offsetof(TouchlineRecord, ReferenceClose) == 160);
static_assert(offsetof(TouchlineRecord, Week52HighDate) == 172);
static_assert(offsetof(TouchlineRecord, Week52LowDate) == 182);
static_assert(offsetof(TouchlineRecord, Week52Row) == 192);
static_assert(offsetof(TouchlineRecord, PrevBestBuyRate) == 196);
static_assert(offsetof(TouchlineRecord, PrevLtpSnapshot) == 204);
static_assert(offsetof(TouchlineRecord, PrevBestBuyQty) == 208);
static_assert(offsetof(TouchlineRecord, PrevBestSellQty) == 216);
static_assert(offsetof(TouchlineRecord, IndicativePrice) == 224);
static_assert(offsetof(TouchlineRecord, PictureKind) == 232);
static_assert(offsetof(TouchlineRecord, PictureSession) == 234);
static_assert(offsetof(TouchlineRecord, SessionClose) == 236);

static_assert(sizeof(DepthLevel) == 40);
static_assert(offsetof(DepthLevel, SellRate) == 12);
static_assert(offsetof(DepthLevel, SellQty) == 16);
static_assert(offsetof(DepthLevel, BuyAuxPrice) == 24);
static_assert(offsetof(DepthLevel, SellAuxCount) == 36);
static_assert(sizeof(ScripDetailRecord) == ipc::kScripDetailRecordSize);
static_assert(offsetof(ScripDetailRecord, Depth) == 4);
static_assert(offsetof(ScripDetailRecord, DepthTag) == 204);

inline constexpr float kNoCostOfCarry = 99999.0f;


// The live market state of every scrip: the shared touchline and scrip-detail
// tables that the broadcast receiver updates in place and every market window
// reads, and the two in-process arrays beside them (the previous-touchline
// snapshot and the market-mover rows).
//
// Both shared tables are arrays indexed by the scrip master index, sized by
// the scrip count at log-on and never resized while the workstation runs.
// Kolvin writes them without a lock while the windows read them: a reader may
// see a record halfway through an update and picks up the final values at its
// next refresh. The records are packed; fields such as LastTradedPrice at +70
// are not aligned, so they are read and written by value, never by pointer.
//
// Kolvin includes this header for the layouts only; the creation functions
// are the workstation's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "ipc/shared_objects.h"
#include "platform/kernel/message.h"
#include "workstation/market/market_boxes.h"
#include "workstation/market/scrip_master_record.h"
#include "workstation/market/shared_maps.h"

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

// One per scrip, in-process ("Pre. Touchline"): the values before the latest
// update, for the flash colours.
struct PreviousTouchlineEntry {
  int32_t PrevBuyRate;
  int64_t PrevBuyQty;
  int32_t PrevSellRate;
  int64_t PrevSellQty;
  float PrevPercentChange;
  int32_t PrevLastPrice;
};

// One per scrip, in-process ("Market Movers"); filled by the market movers.
struct MarketMoverRow {
  char Group[16];
  float PercentChange;
  uint32_t MasterIndex;
  float TurnoverLakhs;
  int32_t Volume;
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
static_assert(sizeof(PreviousTouchlineEntry) == 32);
static_assert(sizeof(MarketMoverRow) == 32);

inline constexpr float kNoCostOfCarry = 99999.0f;

// ---- The workstation's tables ----------------------------------------------

// The mappings are made through the state's creator (the platform's by
// default), so a test can make creation or mapping fail.
struct MarketDataTablesState {
  MessageBoxFunction showBox = ShowPlatformMessageBox;
  SharedMapCreator createMapping = PlatformSharedMapCreator();
  platform::Hwnd owner = 0;

  int32_t scripCount = 0;  // N, the rows of every table below
  std::unique_ptr<SharedMapView> touchlineMapping;
  std::unique_ptr<SharedMapView> scripDetailMapping;
  std::vector<MarketMoverRow> marketMovers;
  std::vector<PreviousTouchlineEntry> previousTouchline;

  // The rows, empty until the tables exist.
  std::span<TouchlineRecord> Touchline();
  std::span<ScripDetailRecord> ScripDetail();
};

// The workstation's instance, and a fresh one for a test.
MarketDataTablesState& MarketDataTables();
void ResetMarketDataTables();

// `touchlinedata_msgmapfile` of n x 240 bytes, Week52Row -1 for every scrip,
// the market-mover and previous-touchline arrays of n rows. 1, or 0 after its
// box ("Tline Data : Memory Allocation Failure", "Get Pointer to the Tline Data
// Memory Map Failed", "Market Movers : Memory Allocation Failure", "Pre.
// Touchline: Memory Allocation Failure").
int CreateTouchlineMap(MarketDataTablesState& state, int32_t n);
// `scripdetdata_msgmapfile` of n x 250 bytes, zero-filled. 1, or 0 after its box.
int CreateScripDetailMap(MarketDataTablesState& state, int32_t n);
// What the market watch's creator does once both tables exist: DepthTag -1
// for every scrip, Close, ReferenceClose and SessionClose from the base price
// for currency scrips (segment 'X'), no cost of carry anywhere. Rows beyond
// the shorter of the tables and the scrip master are left alone.
void PrepareMarketDataTables(MarketDataTablesState& state, std::span<const ScripMasterRecord> scripMaster);

// The failure texts.
inline constexpr std::string_view kTlineAllocationFailedText = "Tline Data : Memory Allocation Failure";
inline constexpr std::string_view kTlineMapFailedText = "Get Pointer to the Tline Data Memory Map Failed";
inline constexpr std::string_view kMarketMoversAllocationFailedText = "Market Movers : Memory Allocation Failure";
inline constexpr std::string_view kPreTouchlineAllocationFailedText = "Pre. Touchline: Memory Allocation Failure";
inline constexpr std::string_view kScripDetailAllocationFailedText = "ScripDetail Data : Memory Allocation Failure";
inline constexpr std::string_view kScripDetailMapFailedText = "Get Pointer to the ScripDetails Data Memory Map Failed";
inline constexpr std::string_view kMarketTablesErrorCaption = "Error";
inline constexpr std::string_view kMarketTablesMapCaption = "MapViewOfFile";

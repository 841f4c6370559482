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
// The record layouts are shared with the broadcast receiver (ipc/market_tables.h);
// the creation functions are the workstation's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "ipc/market_tables.h"
#include "ipc/scrip_master_record.h"
#include "ipc/shared_objects.h"
#include "platform/kernel/message.h"
#include "workstation/market/market_boxes.h"
#include "workstation/market/shared_maps.h"

#pragma pack(push, 1)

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

static_assert(sizeof(PreviousTouchlineEntry) == 32);
static_assert(sizeof(MarketMoverRow) == 32);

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

// The net position details of one scrip (NPDETAILS): the details scrip, its
// client trade rows (one per trade of the scrip, sorted by client) and one
// NpDetailsNetPosRecord per client (per client and client type on a trader's
// log-on). Built from the trade book when the window opens, fed trade by
// trade while it exists (AddTradeToNpDetails), freed with it.
//
// Callers hold MutexToNetPosData for every build, add and growth. The
// window reads rows without it: the stores are made of fixed blocks, so a
// growth never moves a row, and the row count moves only after its row is
// complete. A failed growth keeps every block so far; the add that needed
// the room is refused and the row count stays.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/positions/client/client_position_records.h"
#include "workstation/trades/positions/scrip/position_profits.h"

inline constexpr int32_t kNpTradeStep = 1000;
inline constexpr int32_t kNpRowStep = 200;
inline constexpr int32_t kNpMemoryLimitRows = 2'000'000;
inline constexpr std::string_view kDmaScripId = "DMA";

struct NpDetailsNetPosRecord {
  char ClientId[18];
  uint16_t ClientType;   // of the last trade added
  PositionFigures figures;
};

struct NpDetailsScrip {
  std::string scripId;      // as the scrip master holds it (blank padded), or "DMA"
  std::string displayName;  // or "DMA"
  int32_t scripIndex = -1;  // the number of scrips for the DMA row
  bool Dma() const { return scripId == kDmaScripId; }
};

struct NpDetailsStore {
  NpDetailsScrip scrip;
  bool allocated = false;
  BlockStore<ClientTradeRecord, kNpTradeStep> trades;
  int32_t tradeCount = 0;
  int32_t lastTrade = -1;
  BlockStore<NpDetailsNetPosRecord, kNpRowStep> rows;
  std::atomic<int32_t> rowCount{0};
  int32_t memoryLimitRows = kNpMemoryLimitRows;  // tests lower it
};
NpDetailsStore& NpDetails();

// Frees both stores (the details scrip stays).
void FreeNpDetails();
// A fresh build for the details scrip (AllocNpClientTradeData, BuildNpClientTradeRows,
// AllocNpNetPositions, BuildNpNetPositions); false after a failure box.
bool BuildNpDetails();
// The trade belongs to the open details: its scrip, not odd lot or 'I', not a spread trade.
bool TradeBelongsToNpDetails(const TradeRecord& trade);
// Folds the trade into its client's row (a new row at the end when none); the row, or -1 refused.
int32_t AddTradeToNpDetails(const TradeRecord& trade);
// The row at `index`, or nullptr.
const NpDetailsNetPosRecord* NpDetailsRow(int32_t index);

// One NetPositionEntry row per scrip (and one for an administrator's DMA
// trades): the traded buy and sell quantities and values of the session.
#pragma once

#include <cstdint>

#include "workstation/trades/book/trades_state.h"

inline constexpr uint32_t AM_NETPOS_ROW_CHANGED = 1204;

// Allocates scrip count + 1 rows and clears them; false without memory.
bool AllocNetPositionEntries(int32_t scripCount);
// Every row: values and quantities 0, the price words 0, the marker state -1.
void ResetNetPositionEntries();
// Applies the trade at the trade count to the rows (the scrip's, or the DMA
// row); 1 when a buy or sell value changed.
int UpdateNetPositionEntry(int32_t scripIndex);
// The same steps for a trade already counted (the trades window's half of a confirmation).
int ApplyTradeToNetPositions(const TradeRecord& trade, int32_t scripIndex);
// The scrip's traded quantities, read under the rows' quantity lock (0 and 0
// for no row): what the limit engine reads while it holds its own lock.
void NetPositionQuantities(int32_t scripIndex, int32_t& bought, int32_t& sold);
// The row of a scrip, or nullptr.
const NetPositionEntry* NetPositionOf(int32_t scripIndex);

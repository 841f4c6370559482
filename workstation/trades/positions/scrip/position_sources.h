// What the details store reads of the rest of the workstation: a scrip's
// valuation (segment 'X', multiplier, the touchline's last traded price, as
// the client-wise stores read it), scrip ids compared whole, and the copy of
// a trade of the book into a trade row.
#pragma once

#include <cstdint>
#include <string_view>

#include "workstation/trades/book/trade_record.h"
#include "workstation/trades/positions/client/client_position_records.h"
#include "workstation/trades/positions/scrip/position_profits.h"

// False when the scrip is not in the master.
bool ValuationOf(int32_t scripIndex, ScripValuation& valuation);
// The master index of a scrip id, padded or not; -1 unknown.
int32_t ScripIndexOf(std::string_view scripId);
std::string_view TrimmedText(std::string_view text);
// Spread trades (flag bit 32 or 64) stay out of positions.
inline bool KeptOutOfPositions(const TradeRecord& t) { return IsSpreadTrade(t.TradeFlags); }

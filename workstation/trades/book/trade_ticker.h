// The trades ticker store: 66-byte lines in blocks of 1,000, the newest of
// which the ticker strip shows, and the four line formats.
#pragma once

#include <cstdint>
#include <string>

#include "ipc/scrip_master_record.h"
#include "workstation/trades/book/trades_state.h"

// The first block; 1, or 0 after its box.
int AllocTradeTicker();
// One more block of 1,000 lines; 1, or 0 after its box.
int ExpandTradeTicker();
// The line at `index`, or nullptr.
const TradeTickerLine* TickerLineAt(int32_t index);

// The line text of a trade: spread contracts with a signed two (four for
// 'X') decimal rate, other contracts as whole units and hundredths (ten-thousandths).
std::string TickerLineText(const ScripMasterRecord& scrip, int32_t quantity, int32_t rate);
// Writes the next line; false when there is no room for it (a failed growth before).
bool AddTickerLine(const std::string& text, char side);
// After a line: grows when the store is full; false when that growth failed.
bool GrowTickerWhenFull();

// The handlers of the three broadcast rings, as the workstation's intake
// calls them with each record copied out of its ring (code at +0):
//   ring 1, market data: touchlines 1901, market pictures 1906 and 1916, the
//     QEL pictures of the 2020 family and the auction pictures 4141 and 2017;
//   ring 2, session, time and index: news, session changes, time, index
//     records and the currency reference rates;
//   ring 3, prices, open interest and margins.
// Codes a handler does not know are ignored. Every count a record carries is
// bounded by the record's capacity, every scrip master index it carries is
// checked against the tables before it is used, and every text is read
// within its field.
#pragma once

#include <cstdint>
#include <span>

#include "workstation/market/broadcast/broadcast_state.h"

struct BroadcastIntakeState;

void HandleMarketDataRecord(BroadcastState& state, int32_t code, std::span<const uint8_t> record);
void HandleSessionRecord(BroadcastState& state, int32_t code, std::span<const uint8_t> record);
void HandlePriceRecord(BroadcastState& state, int32_t code, std::span<const uint8_t> record);

// The exchange time target of a local time: the averaged offset plus the
// time in milliseconds since midnight (kept in the state too).
int64_t ExchangeTimeOf(BroadcastState& state, const BroadcastTime& time);

// Sets the three handlers of `intake` to the ones above on Broadcast().
void InstallBroadcastHandlers(BroadcastIntakeState& intake);

// The scrip master index a record gives for a scrip: `index` when it names a
// row of every table, else the index of `scripCode`; -1 when unknown.
int32_t BroadcastScripIndex(int32_t index, int32_t scripCode);

// What the trade thread and the window-thread bookings share: a TradeRecord
// filled from a confirmation entry, the scrip master's record by index, and
// the position windows' update of one new trade.
#pragma once

#include <cstdint>

#include "ipc/scrip_master_record.h"
#include "protocol/trade_confirm.h"
#include "workstation/trades/book/trade_record.h"

const ScripMasterRecord* ScripAt(int32_t scripIndex);

// T filled from entry `e` of scrip `scrip`: the entry's numbers, date and
// time, the client id trimmed, kind and side, order id, flags, client type;
// deal code 0 for odd lot ('O'); 'B' as kind when the order is a basket's;
// no order time, DMA marker and rectification index -1.
void FillTradeFromEntry(TradeRecord& t, const protocol::TradeConfirmEntry& e, const ScripMasterRecord& scrip);

// The order time of T from an order's stamp (hour, minute, second, day, month, year - 1900).
void SetOrderTimeFromStamp(TradeRecord& t, const uint8_t (&stamp)[6]);

// Under MutexToNetPosData, only when logged on: the open position windows'
// stores take T (the record at the trade count).
void AddTradeToOpenPositionWindows(const TradeRecord& t);

// The entry count of a message, bounded by the layout's ten.
int32_t EntryCount(const protocol::TradeConfirmMessage& message);

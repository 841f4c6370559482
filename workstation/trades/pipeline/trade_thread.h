// The trade thread's work (it runs below normal priority and takes thread
// messages 25030 and 25031; the shell starts and stops it): each trade
// confirmation taken from TUQ has its orders found, its trades booked into the
// trade book and the open position windows' stores, and its paint record put
// into PUQ for the trades window. A confirmation whose order is not known yet
// is parked whole in the UnprocessedTradeStore.
#pragma once

#include <cstdint>

#include "ipc/ums_queue.h"
#include "protocol/trade_confirm.h"

// One TUQ entry, as the trade thread took it: MutexToTradePrcs for the
// booking, released before the paint record waits for a PUQ slot.
void ProcessQueuedTrade(const ipc::UmsQueueEntry& entry);

// Under MutexToTradePrcs, on the staging record: 1 when its paint record is to be queued.
int ProcessTradeConfirmation(ipc::PaintQueueEntry& staging, const protocol::TradeConfirmMessage& message);
// Fills `orders` (one per entry); 1 all resolved, 0 parked or dropped. An
// entry of a scrip the master does not hold keeps -1 and parks nothing.
int ResolveTradeOrders(const protocol::TradeConfirmMessage& message, int32_t (&orders)[10]);
// Books the entries one by one: an entry whose scrip the master does not hold,
// or that finds the book full, is logged and passed over, the others are
// booked (or marked as duplicates). 1 when any entry was booked or found a
// duplicate, so the paint record is to be queued; 0 when none was.
int BookConfirmedTrades(ipc::PaintQueueEntry& staging, const protocol::TradeConfirmMessage& message,
                        const int32_t (&orders)[10]);
// FindOrderIndex while holding MutexToOrdExpand; -1 also when the lock could not be had.
int32_t FindOrderIndexLocked(int32_t scripCode, int64_t orderId);

// Puts the staged record into PUQ, waiting for a slot in 200 ms steps (poking
// the trades window) without holding MutexToTradePrcs. The record waits as
// the held record meanwhile, which the book's rebuild may paint itself.
void QueuePaintRecord(const ipc::PaintQueueEntry& staging);

// The administrator trades view's own taking of the TUQ entry at the read
// position into `message` (1,028 bytes); 1 taken, 0 none.
int ReadTradeUmsEntry(uint8_t* message);

/*
 * Takes a queued trade confirmation through order lookup, booking and painting. ProcessQueuedTrade
 * checks the entry, then under the trade processing mutex resolves the orders and books the
 * entries into a staging record whose rows match the message's entries by index. When an order is
 * still unknown the message is parked whole and none of its entries is booked. A finished record
 * waits as the pipeline's held record until the PUQ ring has a free slot, and then the paint
 * receiver is woken. Locks nest in one order: trade processing mutex, held mutex, PUQ semaphores.
 */
#include "workstation/trades/pipeline/trade_thread.h"

#include <cstring>
#include <span>
#include <string>

#include "ipc/private_messages.h"
#include "platform/kernel/named_mutex.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/thread.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trade_guard_boxes.h"
#include "workstation/trades/book/unprocessed_trades.h"
#include "workstation/trades/pipeline/trade_booking.h"
#include "workstation/trades/pipeline/trade_pipeline_hooks.h"

namespace {

const platform::GuardTexts kPuqTexts{"PUQ", "Paint UMS Semaphore (PUQ) Wait Error !!",
                                     "Paint UMS Semaphore (PUQ) Release error"};
const platform::GuardTexts kPuqHeaderTexts{"PUQ", "Trade UMS Header Semaphore (PUQ) Wait error",
                                           "Trade UMS Header Semaphore (PUQ) Release error"};

std::string Naming(const protocol::TradeConfirmEntry& e) {
  return "scrip code " + std::to_string(e.scripCode) + ", trade number " + std::to_string(e.tradeNumber) +
         ", order id " + std::to_string(e.exchangeOrderId);
}

std::string Lost(const protocol::TradeConfirmEntry& e, std::string_view why) {
  return "trade confirmation not booked (" + std::string(why) + "): " + Naming(e);
}

// Kinds whose entries need an order lookup. An entry of another kind keeps order index -1 and goes
// on to the booking without one.
bool LooksUp(char kind) { return kind == 'L' || kind == 'B' || kind == 'K' || kind == 'G'; }

// False when there is no receiver window, no post service or the post fails, so the caller knows
// that no wake is on its way.
bool PostPaintReady() {
  TradesState& s = Trades();
  const platform::Hwnd receiver = TradePipeline().paintReceiver;
  return receiver != 0 && s.services.postMessage && s.services.postMessage(receiver, ipc::AM_PUQ_READY, 0, 0);
}

// The paint receiver drains PUQ whole at each wake: a record put while a
// wake is still on its way is painted by that wake.
void WakePaintReceiver() {
  std::atomic<bool>& pending = HostLink().puqWakePending;
  // The exchange lets one caller post while a wake is pending. A failed post must clear the flag
  // again, or later records would count on a wake that was not sent.
  if (!pending.exchange(true) && !PostPaintReady()) pending = false;
}

// Into the PUQ slot at the write position when it is free; false when full (or no PUQ).
bool TryPutIntoPuq(const ipc::PaintQueueEntry& record) {
  HostLinkState& link = HostLink();
  platform::SemaphoreGuard guard(link.g_PaintUMSSem, kPuqTexts, TradesGuardBox);
  if (!guard || link.puq.empty()) return false;
  ipc::PaintQueueEntry& slot = link.puq[link.puqWrite % link.puq.size()];
  // A full slot at the write position means the ring has no room; the record is refused rather
  // than written over one not yet painted.
  if (slot.full == ipc::kEntryFull) return false;
  slot = record;
  // The assignment above also copies the staging record's own mark, so the slot's mark has to be
  // set after it.
  slot.full = ipc::kEntryFull;
  platform::SemaphoreGuard header(link.g_PaintUMSHeadSem, kPuqHeaderTexts, TradesGuardBox);
  link.puqWrite = ipc::NextPosition(link.puqWrite, uint32_t(link.puq.size()));
  return true;
}

platform::Duration PuqFullStep() { return platform::ConfiguredWait("PUQ_FULL", platform::milliseconds(200)); }

}  // namespace

// A failed lock gives the same -1 as an unknown order, so ResolveTradeOrders then treats the
// confirmation as one whose order is not known yet.
int32_t FindOrderIndexLocked(int32_t scripCode, int64_t orderId) {
  platform::MutexGuard guard(HostLink().g_hGetOrderIndex, "g_hGetOrderIndex", TradesMainWindowGuardBox);
  if (!guard) return -1;
  return FindOrderIndex(scripCode, orderId);
}

int ResolveTradeOrders(const protocol::TradeConfirmMessage& message, int32_t (&orders)[10]) {
  const int32_t n = EntryCount(message);
  for (int32_t& o : orders) o = -1;
  if (n == 0) {
    ++Trades().lostConfirmations;
    return 0;
  }
  for (int32_t i = 0; i < n; ++i) {
    const protocol::TradeConfirmEntry& e = message.entries[i];
    if (IsSpreadOrderTrade(e.tradeFlags)) {
      // -2 marks a spread order's trade, apart from -1 for no order. BookConfirmedTrades then
      // finds the scrip by code and does not reuse the previous entry's.
      orders[i] = -2;
      continue;
    }
    if (!LooksUp(e.kind)) continue;
    const int32_t found = FindOrderIndexLocked(e.scripCode, e.exchangeOrderId);
    if (found >= 0) {
      orders[i] = found;
      continue;
    }
    // No order can ever be known for a scrip the master does not hold: the
    // entry is left to the booking, which passes it over, and the others go on.
    if (FindScripByCode(e.scripCode) < 0) continue;
    // The whole message is parked, not just this entry. Returning 0 then keeps the entries
    // resolved before it from being booked ahead of the rest.
    if (ParkTradeConfirmation(message)) {
      TradesLog("trade confirmation parked until its order is known: " + Naming(e));
    } else {
      TradesLog(Lost(e, "could not be parked"));
      ++Trades().lostConfirmations;
    }
    return 0;
  }
  return 1;
}

int BookConfirmedTrades(ipc::PaintQueueEntry& staging, const protocol::TradeConfirmMessage& message,
                        const int32_t (&orders)[10]) {
  const int32_t n = EntryCount(message);
  int32_t previousScrip = -1;
  int handled = 0;
  for (int32_t i = 0; i < n; ++i) {
    const protocol::TradeConfirmEntry& e = message.entries[i];
    const OrderRecord* order = orders[i] >= 0 ? OrderAt(orders[i]) : nullptr;
    int32_t scripIndex = -1;
    // The order's own scrip index comes first. Without an order, the previous entry's index is
    // reused when the scrip codes match: two entries of code 500 with index -1 need one lookup. In
    // the remaining cases the master is searched.
    if (order && order->ScripIndex >= 0) scripIndex = order->ScripIndex;
    else if (orders[i] == -1 && i > 0 && previousScrip >= 0 && message.entries[i - 1].scripCode == e.scripCode)
      scripIndex = previousScrip;
    else scripIndex = FindScripByCode(e.scripCode);
    const ScripMasterRecord* scrip = ScripAt(scripIndex);
    previousScrip = scrip ? scripIndex : -1;
    ipc::PaintTradeRow& row = staging.rows[i];
    // An entry that cannot be booked stops only itself: its row keeps no
    // trade book index, so the trades window passes it over too.
    if (!scrip) {
      TradesLog(Lost(e, "unknown scrip"));
      ++Trades().lostConfirmations;
      continue;
    }
    row.orderIndex = orders[i];
    row.scripIndex = scripIndex;
    // Checked before a record is taken from the book. A duplicate counts as handled, so a message
    // made up only of duplicates still gets its paint record.
    if (IsTradeBooked(TradeText(scrip->ScripId), e.tradeNumber, e.side)) {
      row.duplicate = 1;
      ++handled;
      continue;
    }
    TradeRecord* t = TradeBeingBooked();
    if (!t) {
      TradesLog(Lost(e, "the trade book is full"));
      ++Trades().lostConfirmations;
      continue;
    }
    FillTradeFromEntry(*t, e, *scrip);
    if (order && order->OrderStamp[5] != 0) SetOrderTimeFromStamp(*t, order->OrderStamp);
    // The count is read before CommitBookedTrade, while the record being filled is not yet
    // counted: with 7 trades booked, the row gets index 7.
    row.tradeBookIndex = TradeCount();
    row.kind = t->Kind;
    AddTradeToOpenPositionWindows(*t);
    CommitBookedTrade();
    ++handled;
  }
  return handled > 0 ? 1 : 0;
}

int ProcessTradeConfirmation(ipc::PaintQueueEntry& staging, const protocol::TradeConfirmMessage& message) {
  // Forwarded before the orders are looked up, so a confirmation that ends up parked or dropped is
  // passed on as well.
  ForwardReplyToMessageScreen(1166, &message, int(sizeof message));
  int32_t orders[10];
  if (!ResolveTradeOrders(message, orders)) return 0;
  return BookConfirmedTrades(staging, message, orders) ? 1 : 0;
}

namespace {

// Tries to move the held record into PUQ until it fits, the rebuild has taken it, or the thread is
// told to end. The held mutex covers the check and the put together, so the record cannot be
// painted by both sides, and it is free during the wait.
void QueueHeldPaintRecord() {
  TradePipelineState& p = TradePipeline();
  for (;;) {
    // Read before the attempt, so that a slot freed between a failed put and the wait below still
    // counts as news and does not cost a full step.
    const uint64_t seen = HostLink().puqRoom.Seen();
    {
      std::lock_guard lock(p.heldMutex);
      if (!p.held) return;  // painted by the rebuild meanwhile
      if (TryPutIntoPuq(*p.held)) {
        p.held.reset();
        WakePaintReceiver();
        return;
      }
    }
    // Posts without looking at the pending flag: the ring is full, so the receiver is poked at
    // each step even if an earlier wake was marked as sent.
    PostPaintReady();
    if (!HostLink().tradeRun) {
      std::lock_guard lock(p.heldMutex);
      if (p.held) TradesLog("trade thread ending: a paint record was not shown");
      p.held.reset();
      return;
    }
    HostLink().puqRoom.WaitForFreed(seen, PuqFullStep());
  }
}

}  // namespace

void QueuePaintRecord(const ipc::PaintQueueEntry& staging) {
  {
    // Replaces whatever record is held, so the earlier one must have been queued or painted by
    // then.
    std::lock_guard lock(TradePipeline().heldMutex);
    TradePipeline().held = staging;
  }
  QueueHeldPaintRecord();
}

void ProcessQueuedTrade(const ipc::UmsQueueEntry& entry) {
  const auto message = protocol::ReadTradeConfirmMessage(std::as_bytes(std::span(entry.message)));
  if (!message) {
    TradesLog("trade confirmation refused: its entry count does not fit the message");
    ++Trades().lostConfirmations;
    return;
  }
  ipc::PaintQueueEntry staging;
  std::memset(&staging, 0, sizeof staging);
  std::memcpy(staging.message, entry.message, ipc::kUmsMessageSize);
  for (ipc::PaintTradeRow& row : staging.rows) row = ipc::kInitialPaintTradeRow;
  int queue = 0;
  {
    platform::MutexGuard guard(HostLink().g_TradePocessingMutex, "g_TradePocessingMutex", TradesGuardBox);
    if (!guard) {
      // The count is tested first because the log text names entry 0, which an empty message does
      // not have.
      if (message->count > 0) TradesLog(Lost(message->entries[0], "MutexToTradePrcs could not be had"));
      ++Trades().lostConfirmations;
      return;
    }
    queue = ProcessTradeConfirmation(staging, *message);
    if (queue) {
      // Held before MutexToTradePrcs goes, so a rebuild that comes next finds it.
      std::lock_guard lock(TradePipeline().heldMutex);
      TradePipeline().held = staging;
    }
  }
  if (queue) QueueHeldPaintRecord();
}

// Copies kUmsMessageSize bytes out, so the caller's buffer must hold that many. The slot is zeroed
// under the same semaphore, which removes its full mark and frees it for the next confirmation.
int ReadTradeUmsEntry(uint8_t* message) {
  HostLinkState& s = HostLink();
  platform::SemaphoreGuard guard(s.tuqSemaphore, {"TUQ", "Trade Semaphore (TUQ) Wait Error !!",
                                                  "Trade Semaphore (TUQ) Release error"},
                                 TradesGuardBox);
  if (!guard || s.tuq.empty()) return 0;
  // The stored position may lie beyond the present ring size; it restarts at 0 before it is used
  // as an index.
  if (s.tuqRead >= s.tuq.size()) s.tuqRead = 0;
  ipc::UmsQueueEntry& entry = s.tuq[s.tuqRead];
  if (entry.full != ipc::kEntryFull) return 0;
  std::memcpy(message, entry.message, ipc::kUmsMessageSize);
  std::memset(&entry, 0, sizeof entry);
  platform::SemaphoreGuard header(s.tuqHeaderSemaphore, {"TUQ", "Trade UMS Header (TUQ) Semaphore Wait error",
                                                         "Trade UMS Header (TUQ) Semaphore Release error"},
                                  TradesGuardBox);
  s.tuqRead = ipc::NextPosition(s.tuqRead, uint32_t(s.tuq.size()));
  return 1;
}

/*
 * Takes paint records out of the PUQ ring and makes their trades visible, and books parked
 * confirmations that are handed back. DrainPaintQueue takes records through TakeFromPuq and gives
 * each to PaintConfirmedTrades, whose trades are already in the book. A handed-back confirmation
 * goes from HandleRetriedTrade to ResolveParkedTradeOrders and, once its orders are known, to
 * BookRetriedTrades, which creates the trade records itself. Both paths meet in FillAndShow, which
 * fills the order, adds the net value and adds the list row and ticker line.
 */
#include "workstation/trades/pipeline/trade_painting.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "platform/kernel/named_mutex.h"
#include "platform/kernel/semaphore.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/fills/trade_fills.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/trades/book/net_positions.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trade_guard_boxes.h"
#include "workstation/trades/book/trade_ticker.h"
#include "workstation/trades/book/unprocessed_trades.h"
#include "workstation/trades/pipeline/trade_booking.h"
#include "workstation/trades/pipeline/trade_pipeline_hooks.h"
#include "workstation/trades/pipeline/traded_net_value.h"

namespace {

// The trades window's own texts for the two PUQ semaphores (boxes owned by the main window).
constexpr std::string_view kHeadReleaseText = "g_PaintUMSHeadSem UMS Header Semaphore Release error";
const platform::GuardTexts kPuqHeadTexts{"PUQ", "Paint UMS Header (PUQ) Wait error", std::string(kHeadReleaseText)};
const platform::GuardTexts kPuqSlotTexts{"g_hUmsSem", "g_PaintUMSSem  Wait error", "g_PaintUMSSem  Release error"};
constexpr std::string_view kSlotNotFullReleaseText = "Trade Semaphore Release error";

// Wait and release failures arrive here alike; the text tells them apart, and a release failure
// gets its own caption.
void HeadBox(const platform::GuardFailure& f) {
  TradesBox(f.text, f.text == kHeadReleaseText ? "g_hUMSHeaderSem" : f.caption, 0, HostLink().mainWindow);
}

enum class Taken { kTaken, kNotFull };

// The slot at the ring's read index into `out` when it is full (cleared, the
// read index advanced); its test, copy and clearing under g_PaintUMSSem.
Taken TakeFromPuq(ipc::PaintQueueEntry& out) {
  HostLinkState& link = HostLink();
  bool notFull = false;
  {
    platform::SemaphoreGuard guard(link.g_PaintUMSSem, kPuqSlotTexts, [&](const platform::GuardFailure& f) {
      // Giving the slot back after finding it empty has its own text.
      TradesBox(notFull && f.text == kPuqSlotTexts.releaseText ? kSlotNotFullReleaseText : std::string_view(f.text),
                f.caption, 0, link.mainWindow);
    });
    if (link.puq.empty()) return Taken::kNotFull;
    // Brings a read index left beyond the end of the ring back to slot 0 before it is used.
    if (link.puqRead >= link.puq.size()) link.puqRead = 0;
    ipc::PaintQueueEntry& slot = link.puq[link.puqRead];
    if (slot.full != ipc::kEntryFull) {
      notFull = true;
      guard.Release();
      return Taken::kNotFull;
    }
    out = slot;
    std::memset(&slot, 0, sizeof slot);
    // Zeroed rows would not do: a trade book index of 0 names the first trade, and only a negative
    // one marks a row without a trade.
    for (ipc::PaintTradeRow& row : slot.rows) row = ipc::kInitialPaintTradeRow;
  }
  link.puqRead = ipc::NextPosition(link.puqRead, uint32_t(link.puq.size()));
  // Announced only after the slot is cleared and the read index moved, so whoever waits for room
  // finds the slot usable.
  link.puqRoom.Freed();
  return Taken::kTaken;
}

// These kinds use the order index handed in by the caller, while the kinds of FillsByLookup search
// by scrip code and order id at fill time. A kind in neither set is not shown.
bool FillsByRow(char kind) { return kind == 'L' || kind == 'K' || kind == 'M' || kind == 'B' || kind == 'G'; }
bool FillsByLookup(char kind) { return kind == 'O' || kind == 'P' || kind == 'C'; }

void ShowEntryNetPosition(const TradeRecord& t, int32_t scripIndex) {
  if (IsSpreadTrade(t.TradeFlags)) return;
  TradePipelineHooks& hooks = TradePipeline().hooks;
  // Odd lots ('O') leave the order entry window's position alone but still refresh the fast net
  // position below.
  if (t.Kind != 'O' && hooks.orderEntryScrip.Available() && hooks.orderEntryScrip() == scripIndex)
    Trades().hooks.showEntryNetPosition(scripIndex);
  if (Trades().hooks.showFastNetPosition.Available()) Trades().hooks.showFastNetPosition(scripIndex);
}

void WriteLatestTradeTime(const TradeRecord& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d:%02d:%02d:%02d", 1900 + t.TradeDate[0], t.TradeDate[1],
                t.TradeDate[2], t.TradeTime[0], t.TradeTime[1], t.TradeTime[2]);
  Trades().latestTradeTime = text;
}

enum class Shown { kShown, kNotShown };

// Steps shared by a painted and a retried trade: fill, net value, list item,
// ticker line. `orderIndex` is the resolved order (-1 look up for 'O', 'P', 'C').
Shown FillAndShow(const TradeRecord& t, int32_t tradeIndex, const ScripMasterRecord& scrip,
                  const protocol::TradeConfirmMessage& m, int32_t entry, int32_t orderIndex) {
  TradesState& s = Trades();
  if (FillsByRow(t.Kind)) {
    // A negative index, be it -1 for no order or -2 for a spread order, skips the fill only; the
    // trade is still valued and listed.
    if (orderIndex >= 0) ApplyTradeFill(orderIndex, entry, m);
  } else if (FillsByLookup(t.Kind)) {
    if (!IsSpreadOrderTrade(m.entries[entry].tradeFlags)) {
      const int32_t found = FindOrderIndex(m.entries[entry].scripCode, t.OrderId);
      if (found >= 0) ApplyTradeFill(found, entry, m);
    }
  } else {
    // Leaves before the net value, list row and ticker, so a kind such as 'I' changes none of
    // them.
    return Shown::kNotShown;
  }
  if (!IsSpreadTrade(t.TradeFlags)) AccumulateTradedNetValue(TradeValueForNetValue(t, scrip), std::string(1, t.Side), scrip.Segment);
  s.hooks.insertTradeRow(tradeIndex);
  ++TradePipeline().tradesShown;
  // A ticker store that could not grow loses only the strip's line: the
  // trade stays booked, filled and counted, so it is never booked again.
  if (AddTickerLine(TickerLineText(scrip, t.Quantity, t.Rate), t.Side)) {
    // Counts 0, 1, 2 and then stays at 2.
    s.tickerShownCount = std::min(2, s.tickerShownCount + 1);
    s.hooks.refreshTickerStrip();
    GrowTickerWhenFull();
  } else {
    TradesLog("trades ticker full: no line for trade number " + std::to_string(t.TradeNumber));
  }
  return Shown::kShown;
}

}  // namespace

void PaintConfirmedTrades(const ipc::PaintQueueEntry& record) {
  const auto message = protocol::ReadTradeConfirmMessage(std::as_bytes(std::span(record.message)));
  if (!message) return;
  TradesState& s = Trades();
  platform::MutexGuard guard(HostLink().g_hExpandTradeBook, "g_hExpandTradeBook", TradesMainWindowGuardBox);
  ++TradePipeline().recordsPainted;
  for (int32_t i = 0; i < EntryCount(*message); ++i) {
    const ipc::PaintTradeRow& row = record.rows[i];
    // Row i belongs to entry i of the message. Duplicates and entries that got no place in the
    // book are passed over, so they cannot be filled or counted twice.
    if (row.duplicate == 1 || row.tradeBookIndex < 0) continue;
    const TradeRecord* t = TradeAt(row.tradeBookIndex);
    const ScripMasterRecord* scrip = ScripAt(row.scripIndex);
    // An index at or past the trade count names a record that is not committed yet.
    if (!t || !scrip || row.tradeBookIndex >= TradeCount()) continue;
    if (t->Kind != 'O' && t->Kind != 'I') ApplyTradeToNetPositions(*t, row.scripIndex);
    ShowEntryNetPosition(*t, row.scripIndex);
    const Shown shown = FillAndShow(*t, row.tradeBookIndex, *scrip, *message, i, row.orderIndex);
    if (shown == Shown::kNotShown) continue;
    WriteLatestTradeTime(*t);
    // Index plus one: painting the trade at index 7 makes the shown count 8.
    s.shownTradeCount = row.tradeBookIndex + 1;
  }
}

int DrainPaintQueue() {
  HostLinkState& link = HostLink();
  if (link.puq.empty()) return 0;
  // Cleared before the write position is read: a record put after this
  // wakes the receiver again.
  link.puqWakePending = false;
  const uint32_t size = uint32_t(link.puq.size());
  uint32_t write = 0, read = 0;
  {
    platform::SemaphoreGuard guard(link.g_PaintUMSHeadSem, kPuqHeadTexts, HeadBox);
    write = link.puqWrite;
    read = link.puqRead;
  }
  // Equal positions: an empty ring or a full one; one slot is looked at.
  if (read == write) read = read == 0 ? size - 1 : read - 1;
  // The local `read` only counts steps; TakeFromPuq moves the shared index. With four slots, read
  // 1 and write 3 take two records. With both at 2, `read` steps back to 1 and the loop runs once,
  // for slot 2.
  int painted = 0;
  ipc::PaintQueueEntry record;
  while (read != write) {
    read = ipc::NextPosition(read, size);
    if (TakeFromPuq(record) != Taken::kTaken) break;
    PaintConfirmedTrades(record);
    ++painted;
  }
  return painted;
}

void PaintEveryBookedRecord() {
  TradePipelineState& p = TradePipeline();
  // One pass is not enough, because a full ring has equal positions and yields a single record per
  // drain. The loop ends only when a pass finds neither a queued nor a held record.
  for (;;) {
    const int painted = DrainPaintQueue();
    std::optional<ipc::PaintQueueEntry> held;
    {
      std::lock_guard lock(p.heldMutex);
      // The swap empties the shared place under the lock, so the record is painted once, and
      // painting runs with the lock released.
      held.swap(p.held);
    }
    if (held) PaintConfirmedTrades(*held);
    if (painted == 0 && !held) return;
  }
}

// All or nothing: the first entry whose order is still unknown parks the whole message again and
// returns 0, even if earlier entries were resolved. That way no part of it is booked ahead of the
// rest. An empty message also returns 0 but is not parked.
int ResolveParkedTradeOrders(const protocol::TradeConfirmMessage& parked, int32_t (&orders)[10]) {
  const int32_t n = EntryCount(parked);
  for (int32_t& o : orders) o = -1;
  if (n == 0) return 0;
  for (int32_t i = 0; i < n; ++i) {
    const protocol::TradeConfirmEntry& e = parked.entries[i];
    if (IsSpreadOrderTrade(e.tradeFlags)) {
      orders[i] = -2;
      continue;
    }
    // Other kinds keep -1 and do not hold the message back.
    if (!(e.kind == 'L' || e.kind == 'B' || e.kind == 'K' || e.kind == 'G')) continue;
    orders[i] = FindOrderIndex(e.scripCode, e.exchangeOrderId);
    if (orders[i] >= 0) continue;
    // A scrip the master does not hold has no order to wait for: the booking passes the entry over.
    if (FindScripByCode(e.scripCode) < 0) continue;
    // `parked` is the caller's own copy: growing the store cannot move it.
    if (!ParkTradeConfirmation(parked)) {
      TradesLog("parked trade not parked again: scrip code " + std::to_string(e.scripCode) + ", trade number " +
                std::to_string(e.tradeNumber) + ", order id " + std::to_string(e.exchangeOrderId));
      TradesBox(kTradeNotProcessedText, "Error !", 0, TradePipeline().paintReceiver);
    }
    return 0;
  }
  return 1;
}

void BookRetriedTrades(const protocol::TradeConfirmMessage& m, const int32_t (&orders)[10]) {
  TradesState& s = Trades();
  for (int32_t i = 0; i < EntryCount(m); ++i) {
    const protocol::TradeConfirmEntry& e = m.entries[i];
    const int32_t scripIndex = FindScripByCode(e.scripCode);
    const ScripMasterRecord* scrip = ScripAt(scripIndex);
    if (!scrip) {
      TradesLog("parked trade not booked (unknown scrip): scrip code " + std::to_string(e.scripCode) +
                ", trade number " + std::to_string(e.tradeNumber));
      continue;
    }
    // Makes a repeated hand-back harmless: entries booked earlier are neither filled nor counted
    // again.
    if (IsTradeBooked(TradeText(scrip->ScripId), e.tradeNumber, e.side)) continue;
    TradeRecord* t = TradeBeingBooked();
    if (!t) {
      TradesLog("parked trade not booked (the trade book is full): trade number " + std::to_string(e.tradeNumber));
      continue;
    }
    FillTradeFromEntry(*t, e, *scrip);
    {
      // Held for this update alone; AddTradeToOpenPositionWindows takes the same mutex itself.
      platform::MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex", TradesMainWindowGuardBox);
      if (guard && t->Kind != 'O' && t->Kind != 'I') UpdateNetPositionEntry(scripIndex);
    }
    AddTradeToOpenPositionWindows(*t);
    ShowEntryNetPosition(*t, scripIndex);
    // Read before the commit, while the trade count is still the index of the record being filled:
    // with 200 trades booked, the new one is at index 200.
    const int32_t index = TradeCount();
    FillAndShow(*t, index, *scrip, m, i, orders[i]);
    WriteLatestTradeTime(*t);
    // Follows the display steps and runs for every filled record, even one whose kind FillAndShow
    // does not show.
    CommitBookedTrade();
  }
  s.shownTradeCount = TradeCount();
}

void HandleRetriedTrade(const protocol::TradeConfirmMessage& parked, platform::WParam wParam) {
  // Copied before anything else, since parking again can move the store that `parked` may point
  // into.
  const protocol::TradeConfirmMessage copy = parked;
  platform::MutexGuard guard(HostLink().g_TradePocessingMutex, "g_TradePocessingMutex", TradesGuardBox);
  // Without the mutex nothing is forwarded, parked or booked.
  if (!guard) return;
  if (wParam == 0) ForwardReplyToMessageScreen(1166, &copy, int(sizeof copy));
  int32_t orders[10];
  if (ResolveParkedTradeOrders(copy, orders)) BookRetriedTrades(copy, orders);
}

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
#include "workstation/trades/book/trade_ticker.h"
#include "workstation/trades/book/unprocessed_trades.h"
#include "workstation/trades/pipeline/trade_booking.h"
#include "workstation/trades/pipeline/trade_pipeline_hooks.h"
#include "workstation/trades/pipeline/traded_net_value.h"

namespace {

void PlainBox(const platform::GuardFailure& f) { TradesBox(f.text, f.caption); }
void MainBox(const platform::GuardFailure& f) { TradesBox(f.text, f.caption, 0, HostLink().mainWindow); }

const platform::GuardTexts kPuqTexts{"PUQ", "Paint UMS Semaphore (PUQ) Wait Error !!",
                                     "Paint UMS Semaphore (PUQ) Release error"};

bool TakeFromPuq(ipc::PaintQueueEntry& out) {
  HostLinkState& link = HostLink();
  platform::SemaphoreGuard guard(link.g_PaintUMSSem, kPuqTexts, PlainBox);
  if (!guard || link.puq.empty()) return false;
  if (link.puqRead >= link.puq.size()) link.puqRead = 0;
  ipc::PaintQueueEntry& slot = link.puq[link.puqRead];
  if (slot.full != ipc::kEntryFull) return false;
  out = slot;
  std::memset(&slot, 0, sizeof slot);
  for (ipc::PaintTradeRow& row : slot.rows) row = ipc::kInitialPaintTradeRow;
  link.puqRead = ipc::NextPosition(link.puqRead, uint32_t(link.puq.size()));
  return true;
}

bool FillsByRow(char kind) { return kind == 'L' || kind == 'K' || kind == 'M' || kind == 'B' || kind == 'G'; }
bool FillsByLookup(char kind) { return kind == 'O' || kind == 'P' || kind == 'C'; }

void ShowEntryNetPosition(const TradeRecord& t, int32_t scripIndex) {
  if (IsSpreadTrade(t.TradeFlags)) return;
  TradePipelineHooks& hooks = TradePipeline().hooks;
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
    if (orderIndex >= 0) ApplyTradeFill(orderIndex, entry, m);
  } else if (FillsByLookup(t.Kind)) {
    if (!IsSpreadOrderTrade(m.entries[entry].tradeFlags)) {
      const int32_t found = FindOrderIndex(m.entries[entry].scripCode, t.OrderId);
      if (found >= 0) ApplyTradeFill(found, entry, m);
    }
  } else {
    return Shown::kNotShown;
  }
  if (!IsSpreadTrade(t.TradeFlags)) AccumulateTradedNetValue(TradeValueForNetValue(t, scrip), std::string(1, t.Side), scrip.Segment);
  s.hooks.insertTradeRow(tradeIndex);
  ++TradePipeline().tradesShown;
  // A ticker store that could not grow loses only the strip's line: the
  // trade stays booked, filled and counted, so it is never booked again.
  if (AddTickerLine(TickerLineText(scrip, t.Quantity, t.Rate), t.Side)) {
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
  platform::MutexGuard guard(HostLink().g_hExpandTradeBook, "g_hExpandTradeBook", MainBox);
  ++TradePipeline().recordsPainted;
  for (int32_t i = 0; i < EntryCount(*message); ++i) {
    const ipc::PaintTradeRow& row = record.rows[i];
    if (row.duplicate == 1 || row.tradeBookIndex < 0) continue;
    const TradeRecord* t = TradeAt(row.tradeBookIndex);
    const ScripMasterRecord* scrip = ScripAt(row.scripIndex);
    if (!t || !scrip || row.tradeBookIndex >= TradeCount()) continue;
    if (t->Kind != 'O' && t->Kind != 'I') ApplyTradeToNetPositions(*t, row.scripIndex);
    ShowEntryNetPosition(*t, row.scripIndex);
    const Shown shown = FillAndShow(*t, row.tradeBookIndex, *scrip, *message, i, row.orderIndex);
    if (shown == Shown::kNotShown) continue;
    WriteLatestTradeTime(*t);
    s.shownTradeCount = row.tradeBookIndex + 1;
  }
}

int DrainPaintQueue() {
  int painted = 0;
  ipc::PaintQueueEntry record;
  while (TakeFromPuq(record)) {
    PaintConfirmedTrades(record);
    ++painted;
  }
  return painted;
}

void PaintEveryBookedRecord() {
  TradePipelineState& p = TradePipeline();
  for (;;) {
    const int painted = DrainPaintQueue();
    std::optional<ipc::PaintQueueEntry> held;
    {
      std::lock_guard lock(p.heldMutex);
      held.swap(p.held);
    }
    if (held) PaintConfirmedTrades(*held);
    if (painted == 0 && !held) return;
  }
}

int ResolveParkedTradeOrders(const protocol::TradeConfirmMessage& parked, int32_t (&orders)[10]) {
  const int32_t n = EntryCount(parked);
  for (int32_t& o : orders) o = -1;
  if (n == 0 || FindScripByCode(parked.entries[0].scripCode) < 0) return 0;
  for (int32_t i = 0; i < n; ++i) {
    const protocol::TradeConfirmEntry& e = parked.entries[i];
    if (IsSpreadOrderTrade(e.tradeFlags)) {
      orders[i] = -2;
      continue;
    }
    if (!(e.kind == 'L' || e.kind == 'B' || e.kind == 'K' || e.kind == 'G')) continue;
    orders[i] = FindOrderIndex(e.scripCode, e.exchangeOrderId);
    if (orders[i] >= 0) continue;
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
      TradesLog("parked trade not booked (unknown scrip; the entries before it are booked): scrip code " +
                std::to_string(e.scripCode) + ", trade number " + std::to_string(e.tradeNumber));
      break;
    }
    if (IsTradeBooked(TradeText(scrip->ScripId), e.tradeNumber, e.side)) continue;
    TradeRecord* t = TradeBeingBooked();
    if (!t) {
      TradesLog("parked trade not booked (the trade book is full): trade number " + std::to_string(e.tradeNumber));
      break;
    }
    FillTradeFromEntry(*t, e, *scrip);
    {
      platform::MutexGuard guard(HostLink().g_hTradeNetPosMutex, "g_hTradeNetPosMutex", MainBox);
      if (guard && t->Kind != 'O' && t->Kind != 'I') UpdateNetPositionEntry(scripIndex);
    }
    AddTradeToOpenPositionWindows(*t);
    ShowEntryNetPosition(*t, scripIndex);
    const int32_t index = TradeCount();
    FillAndShow(*t, index, *scrip, m, i, orders[i]);
    WriteLatestTradeTime(*t);
    CommitBookedTrade();
  }
  s.shownTradeCount = TradeCount();
}

void HandleRetriedTrade(const protocol::TradeConfirmMessage& parked, platform::WParam wParam) {
  const protocol::TradeConfirmMessage copy = parked;
  platform::MutexGuard guard(HostLink().g_TradePocessingMutex, "g_TradePocessingMutex", PlainBox);
  if (!guard) return;
  if (wParam == 0) ForwardReplyToMessageScreen(1166, &copy, int(sizeof copy));
  int32_t orders[10];
  if (ResolveParkedTradeOrders(copy, orders)) BookRetriedTrades(copy, orders);
}

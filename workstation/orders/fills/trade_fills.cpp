/*
 * Applies trades to orders in two ways that share the order table and the hooks in FillState.
 * ApplyTradeFill takes one confirmation entry and moves its quantity from pending to executed, so
 * its trade number guard matters: an entry applied twice counts twice. RebuildExecutedQuantities
 * sums the trade book by scrip and order and overwrites the executed figures instead of adding to
 * them. For a run without an order, FreeSlot first remembers a slot and
 * CreateExecutedOrderFromTrade then fills it, so a new slot must be looked up after each creation.
 */
#include "workstation/orders/fills/trade_fills.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platform/window/message_box.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/trades/book/trade_book.h"

namespace {

// Held through a pointer so that ResetFills can put a new state in its place; a reference taken
// from Fills() before that must not be used afterwards.
std::unique_ptr<FillState>& Instance() {
  static std::unique_ptr<FillState> instance = std::make_unique<FillState>();
  return instance;
}

const ScripMasterRecord* ScripOf(int32_t index) {
  const ScripStore& master = ScripMaster().scripMaster;
  return index >= 0 && size_t(index) < master.size() ? &master[size_t(index)] : nullptr;
}

// Trades of other kinds, such as 'M', neither change an order in the rebuild nor create one.
bool RebuildsKind(char kind) {
  switch (kind) {
    case 'L': case 'K': case 'A': case 'P': case 'O': case 'B': case 'G':
      return true;
    default:
      return false;
  }
}

// The remembered free slot, taking a new block when none is left; -1 when the table is full.
int32_t FreeSlot() {
  int32_t slot = NextFreeOrderSlot();
  if (slot < 0 && GrowOrderTable() == 1) slot = NextFreeOrderSlot();
  // On failure the remembered slot keeps its older value, which is why the rebuild tracks slotFree
  // and checks the slot's state as well.
  if (slot >= 0) OrderTable().NextOrderSlot = slot;
  return slot;
}

}  // namespace

FillState& Fills() { return *Instance(); }
void ResetFills() { Instance() = std::make_unique<FillState>(); }

double RateDivisorOfScrip(int32_t scripIndex) {
  const ScripMasterRecord* scrip = ScripOf(scripIndex);
  // An index outside the scrip master also gets 100.
  return scrip && scrip->Segment == 'X' ? 10000.0 : 100.0;
}

int32_t ApplyTradeFill(int32_t orderIndex, int32_t entryIndex, const protocol::TradeConfirmMessage& message) {
  // The message's own count is not enough as a bound, since it could exceed the size of the
  // entries array.
  if (entryIndex < 0 || entryIndex >= int32_t(protocol::kTradeConfirmCapacity) || entryIndex >= message.count) return 0;
  OrderRecord* order = OrderAt(orderIndex);
  if (!order) return 0;
  const protocol::TradeConfirmEntry& e = message.entries[entryIndex];
  const FillServices& services = Fills().services;
  // An unset service counts as downloads still running, so the guard applies. With a last trade of
  // 5, entry number 5 is then ignored and number 6 goes through.
  const bool downloadsDone = services.logonDownloadsDone && services.logonDownloadsDone();
  if (!downloadsDone && e.tradeNumber <= order->LastTradeNo) return 0;
  order->PendingQty -= e.quantity;
  if (OrderRecord* copy = services.modifyCopy ? services.modifyCopy() : nullptr;
      copy && copy->ScripCode == e.scripCode && copy->ExchangeOrderId == e.exchangeOrderId)
    copy->PendingQty -= e.quantity;
  order->ExecutedQty += e.quantity;
  // The rate is divided as a double, so fractions survive: 3 at 5050 outside segment 'X' adds 3 *
  // 50.5 = 151.5.
  order->ExecutedValue += double(e.quantity) * (double(e.rate) / RateDivisorOfScrip(order->ScripIndex));
  order->LastTradeNo = e.tradeNumber;
  const int32_t pending = order->PendingQty;
  const uint16_t state = order->State;
  // An order awaiting deletion goes to the executed list at its first fill, even with quantity
  // left.
  if (pending > 0 && state != kOrderDeleted && state != kOrderExecuted && state != kOrderDeleteAwaited) {
    RefreshPendingOrderItem(orderIndex, 0);
    OrderTable().lists.refreshPendingTotals(orderIndex, 0);
  } else {
    RemovePendingOrderItem(orderIndex);
    AddExecutedOrderItem(orderIndex);
  }
  return pending;
}

// The caller must have made sure that NextOrderSlot is free, because the record found there is
// overwritten without a look at its state.
int CreateExecutedOrderFromTrade(const TradeRecord& trade, int32_t quantitySum, double valueSum) {
  const int32_t slot = OrderTable().NextOrderSlot;
  OrderRecord* r = OrderAt(slot);
  if (!r) return 1;
  const int32_t scripIndex = FindScripById(TradeText(trade.ScripId));
  const ScripMasterRecord* scrip = ScripOf(scripIndex);
  r->OrderType = trade.Kind;
  r->Side = trade.Side;
  r->Rate = 0;
  r->TotalQty = 0;
  r->PendingQty = quantitySum;
  r->RevealedQty = quantitySum;
  r->ExecutedQty = quantitySum;
  r->Retention = kRetentionNone;
  r->ClientType = trade.ClientType;
  r->HostTag = trade.TradeFlags;
  // The highest possible number makes the guard in ApplyTradeFill ignore further entries for this
  // order while the downloads run; its booked trades are already in the sums.
  r->LastTradeNo = 0xFFFFFFFFu;
  r->ExecutedValue = valueSum;
  r->ScripIndex = scripIndex;
  SetTradeText(r->ClientId, TradeText(trade.ClientId));
  SetOrderStampYearFirst(*r, trade.TradeTime[0], trade.TradeTime[1], trade.TradeTime[2], trade.TradeDate[0],
                         trade.TradeDate[1], trade.TradeDate[2]);
  r->State = kOrderExecuted;
  r->NextFree = kLastInBlock;
  // The key is what lets FindOrderIndex reach the new order by scrip code and exchange order id.
  SetOrderKey(slot, scrip ? scrip->ScripCode : 0, trade.OrderId);
  return 1;
}

int RebuildExecutedQuantities() {
  const int32_t count = TradeCount();
  if (count <= 0) return 0;
  // The walk goes over a sorted copy: the book itself keeps its order for
  // every reader meanwhile (the client-wise rebuild reads it under
  // MutexToNetPosData only).
  std::vector<TradeRecord> sorted;
  try {
    // Reserving the full count here means the copying below needs no further allocation, so this
    // handler covers it.
    sorted.reserve(size_t(count));
  } catch (const std::bad_alloc&) {
    TradesBox("Tmp Trades Data : Memory Allocation Failure", "Error", platform::MB_ICONERROR);
    return 0;
  }
  for (int32_t i = 0; i < count; ++i) sorted.push_back(*TradeAt(i));
  // Being stable, the sort keeps trades of one scrip and order in book order, so the last of a run
  // is also the latest of them in the book.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TradeRecord& a, const TradeRecord& b) { return CompareTradeByScripOrder(a, b) < 0; });
  // Without a free slot the known orders are still rebuilt; only the orders
  // made for trades without one wait (logged once).
  bool slotFree = FreeSlot() >= 0;
  bool noSlotLogged = false;
  size_t i = 0;
  while (i < sorted.size()) {
    if (!RebuildsKind(sorted[i].Kind)) {
      ++i;
      continue;
    }
    const TradeRecord& first = sorted[i];
    const int32_t scripIndex = FindScripById(TradeText(first.ScripId));
    const double divisor = RateDivisorOfScrip(scripIndex);
    int32_t quantity = 0;
    double value = 0;
    size_t j = i;
    // The run includes sorted[i] itself, so sorted[j - 1] exists and i moves forward on each pass.
    for (; j < sorted.size() && CompareTradeByScripOrder(sorted[j], first) == 0; ++j) {
      quantity += sorted[j].Quantity;
      value += double(sorted[j].Quantity) * sorted[j].Rate / divisor;
    }
    const TradeRecord& last = sorted[j - 1];
    i = j;
    const ScripMasterRecord* scrip = ScripOf(scripIndex);
    if (!scrip) {
      TradesLog("executed quantities: trades of scrip id \"" + std::string(TradeText(last.ScripId)) + "\" order " +
                std::to_string(last.OrderId) + " passed over: the scrip is not in the scrip master");
      continue;
    }
    const int32_t orderIndex = FindOrderIndex(scrip->ScripCode, last.OrderId);
    if (OrderRecord* order = OrderAt(orderIndex)) {
      order->ExecutedQty = quantity;
      order->TotalQty = order->ExecutedQty + order->PendingQty;
      order->ExecutedValue = value;
      continue;
    }
    if (IsSpreadOrderTrade(last.TradeFlags)) continue;
    // Kept in a local because the calls after the creation need this index, and FreeSlot then
    // remembers another one.
    const int32_t slot = OrderTable().NextOrderSlot;
    if (!slotFree || !OrderAt(slot) || OrderAt(slot)->State != kOrderFree) {
      if (!noSlotLogged)
        TradesLog("executed quantities: no free order slot for order " + std::to_string(last.OrderId) +
                  "; the orders the workstation holds are rebuilt, no executed order is made for the rest");
      noSlotLogged = true;
      // This stays false for the rest of the walk, since the slot is looked up again only after a
      // creation.
      slotFree = false;
      continue;
    }
    CreateExecutedOrderFromTrade(last, quantity, value);
    Fills().hooks.markBasketOrder(slot);
    AddExecutedOrderItem(slot);
    slotFree = FreeSlot() >= 0;
  }
  return 1;
}

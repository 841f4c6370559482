/*
 * Turns the entered basket into scrip orders and sends them one by one. PlaceBasket has
 * BuildBasketOrders append a basket record per usable scrip and fill an order slot for each that
 * gets a quantity, then sends the first order; each HandleBasketOrderReply sends the next or
 * finishes. The shared BasketStore carries the progress: records from basketFirstRecord to count
 * belong to the current basket, and ordersSent runs up to ordersToSend. A refusal before the first
 * order is sent undoes the whole basket, while a later one keeps what was sent and frees the rest.
 */
#include "workstation/orderkinds/basket/basket_build.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/orderkinds/basket/basket_notices.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/orderkinds/basket/basket_table.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"

namespace {

// ResetBasketBuild deletes this object and makes a new one, so a reference from BasketBuild() must
// not be kept across a reset.
BasketBuildState* g_build = new BasketBuildState;

// The request builder takes a basket order's protection from its order id field.
constexpr int32_t kBasketKindWord = 45;
// Quantities from this number up are refused, which also keeps those that pass within int32_t when
// they are narrowed for the order.
constexpr int64_t kMostShares = 1'000'000'000;

// Shows the reason and nothing more; the caller still has to return or skip the scrip itself.
void Refuse(std::string_view text, bool beep = true) { BasketBuild().hooks.status(text, beep); }

std::span<const TouchlineRecord> Touchlines() {
  const auto& rows = BasketBuild().hooks.touchlines;
  if (rows) return rows();
  return MarketDataTables().Touchline();
}

// Accepts the negative index of a failed lookup and gives nullptr for it, so callers test one
// result for both cases.
const ScripMasterRecord* ScripAt(int32_t index) {
  const auto& master = ScripMaster().scripMaster;
  return index >= 0 && size_t(index) < master.size() ? &master[size_t(index)] : nullptr;
}

std::string DisplayNameOf(const ScripMasterRecord& scrip) {
  std::string name(BasketText(scrip.DisplayName));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// The free order slot the next scrip order takes, growing the table when there is none.
int32_t TakeOrderSlot() {
  int32_t slot = NextFreeOrderSlot();
  if (slot >= 0) return slot;
  if (!GrowOrderTable()) return -1;
  return NextFreeOrderSlot();
}

// Writes the order for one scrip from the entry and the computed quantity and rate. The slot must
// exist, since the result of OrderAt is used without a test.
void FillScripOrder(int32_t slot, int32_t scripIndex, const ScripMasterRecord& scrip, int32_t quantity, int32_t rate) {
  const BasketEntry& e = BasketBuild().entry;
  OrderRecord& o = *OrderAt(slot);
  o.ScripIndex = scripIndex;
  o.Side = e.side;
  o.Rate = rate;
  // Nothing is executed yet, so the full quantity is pending, and it is revealed in full as well.
  o.TotalQty = o.PendingQty = o.RevealedQty = quantity;
  o.EntryQty = uint32_t(quantity);
  o.ExecutedQty = 0;
  o.ExecutedValue = 0;
  o.LastTradeNo = 0;
  for (uint8_t& b : o.OrderStamp) b = 0;
  o.HostTag = 0;
  o.Retention = e.retention;
  o.OrderType = 'G';
  o.State = kOriginBasketEntry;
  o.KindTag = kBasketKindWord;
  CopyBasketText(o.ClientId, BasketText(e.clientId));
  o.ClientType = e.clientType;
  o.LocationId = e.locationId;
  // The protection in hundredths of a percent rides in the order id until the request is built.
  SetOrderKey(slot, scrip.ScripCode, int64_t(e.protection < 0 ? 0 : e.protection * 100));
  OrderTable().NextOrderSlot = slot;
}

}  // namespace

BasketBuildState& BasketBuild() { return *g_build; }
void ResetBasketBuild() {
  delete g_build;
  g_build = new BasketBuildState;
}

int32_t BasketScripRate(int32_t scripIndex, char side) {
  const auto rows = Touchlines();
  // Touchline rows are read with the scrip master's index; an index outside them gives 0, which
  // BuildBasketOrders treats as no rate.
  if (scripIndex < 0 || size_t(scripIndex) >= rows.size()) return 0;
  const TouchlineRecord t = rows[size_t(scripIndex)];
  const int32_t best = side == 'B' ? t.BestSellRate : t.BestBuyRate;
  if (best > 0) return best;
  if (t.LastTradedPrice > 0) return t.LastTradedPrice;
  return t.Close > 0 ? t.Close : 0;
}

const TouchlineRecord* BasketTouchlineOf(int32_t scripCode) {
  const int32_t index = FindScripByCode(scripCode);
  const auto rows = Touchlines();
  // The pointer leads into the touchline rows themselves, so it is good only as long as those rows
  // stay in place.
  return index >= 0 && size_t(index) < rows.size() ? &rows[size_t(index)] : nullptr;
}

int64_t BasketShares(int64_t amount, int32_t rate) {
  if (rate <= 0 || amount <= 0) return 0;
  const int64_t q = amount / rate;
  // Compares twice the remainder with the rate to round in whole numbers. At rate 30000, an amount
  // of 1000000 gives 33 with 10000 left over and stays 33; 1005000 leaves 15000, exactly half, and
  // gives 34.
  return 2 * (amount % rate) >= rate ? q + 1 : q;
}

int32_t ProtectedBasketRate(int32_t rate, float protection, char side) {
  const float p = protection > 0 ? protection * float(rate) / 100.0f : 0.0f;
  // The cast drops the fraction. A rate of 10000 with 1.5 percent moves by 150, to 10150 for a buy
  // and 9850 for a sell.
  return int32_t(side == 'B' ? float(rate) + p : float(rate) - p);
}

// Works in two passes because a scrip's share of the money depends on totals known only after each
// scrip has been priced. A return of -1 can leave records and order slots behind; PlaceBasket
// calls UndoBasketBuild for that.
int BuildBasketOrders() {
  BasketBuildState& b = BasketBuild();
  BasketStoreState& store = BasketStore();
  const BasketEntry& e = b.entry;
  const BasketMasterRecord* basket = BasketAt(e.basket);
  // Set before the first possible return, so an early refusal leaves this basket's record range
  // empty instead of pointing at the previous basket.
  store.basketFirstRecord = store.count;
  store.ordersToSend = 0;
  if (!basket) return -1;
  if (basket->ScripCount > protocol::kBasketScripsMax ||
      (basket->UserWeighted && basket->ScripCount > kWeightedScripsMax)) {
    Refuse("Basket Aborted: No Of Scrips allowed per Basket exceeded limit of 100");
    return -1;
  }
  if (basket->ScripCount <= 0) {
    Refuse("Basket Aborted: No Scrips available in this basket");
    return -1;
  }
  const int32_t morval = b.hooks.morvalValue();
  if (morval <= 0) {
    // A basket without an index value has no rupee value to split.
    Refuse("Basket Aborted: MORVAL index value not available");
    return -1;
  }
  b.morvalAtEntry = morval;
  // In hundredths of a rupee, like the rates: an index value of 2000000, quantity 0.5 and
  // multiplier 10 give 10000000, which is 100000.00 rupees.
  const int64_t value = int64_t(double(morval) * e.quantity * double(basket->IndexMultiplier));

  // First pass: a record per scrip with a rate, its market value, the totals.
  int64_t marketSum = 0;
  float weightSum = 0;
  // A user weighted basket uses two entries per scrip, the scrip at s * 2 and its weight right
  // after it; other baskets use one.
  const int step = basket->UserWeighted ? 2 : 1;
  for (int s = 0; s < basket->ScripCount; ++s) {
    const BasketScripEntry& shares = basket->Entries[s * step];
    const int32_t index = FindScripByCode(shares.scripCode);
    const ScripMasterRecord* scrip = ScripAt(index);
    // A scrip with no master record or no rate is left out and the basket goes on. Without user
    // weights the remaining scrips take up its share, because marketSum lacks it; with user
    // weights its share is simply not spent.
    if (!scrip) {
      Refuse("Invalid Scrip Code", false);
      continue;
    }
    const int32_t rate = BasketScripRate(index, e.side);
    if (rate <= 0) {
      Refuse("No Touch/Last Trade/Close Rate available for Scrip " + DisplayNameOf(*scrip));
      continue;
    }
    BasketOrderRecord* r = AppendBasketOrderRecord();
    if (!r) return -1;
    r->BasketId = basket->BasketId;
    r->BaseBasketId = basket->BaseBasketId;
    r->ScripCode = shares.scripCode;
    // Until the second pass, MorvalValue holds the scrip's rate and ExchangeOrderId its market
    // value. The second pass reads both and then overwrites them, so nothing in between may use
    // them by name.
    r->MorvalValue = rate;
    r->ExchangeOrderId = int64_t(rate) * shares.value;
    marketSum += r->ExchangeOrderId;
    if (basket->UserWeighted) {
      // Weights come in ten-thousandths of a percent: 125000 means 12.5.
      r->Weightage = float(double(basket->Entries[s * 2 + 1].value) / 10000.0);
      weightSum += r->Weightage;
    }
  }
  // Each scrip was skipped, and the status line already holds the reason for the last one.
  if (store.count == store.basketFirstRecord) return -1;
  if (!basket->UserWeighted && marketSum <= 0) {
    Refuse("Basket Aborted: Market value of the basket is 0");
    return -1;
  }

  // Second pass: weightage, amount, quantity, protected rate, the check, the order.
  for (int32_t i = store.basketFirstRecord; i < store.count; ++i) {
    BasketOrderRecord& r = store.records[size_t(i)];
    const int32_t rate = r.MorvalValue;
    if (basket->UserWeighted) r.TotalWeightage = weightSum;
    else r.Weightage = float(double(r.ExchangeOrderId) * 100.0 / double(marketSum));
    // With a value of 10000000 and a weightage of 25, the amount is 2500000; at rate 30000 that
    // buys 83 shares.
    const int64_t amount = int64_t(double(value) * double(r.Weightage) / 100.0);
    const int64_t quantity = BasketShares(amount, rate);
    r.ExchangeOrderId = 0;
    // The amount is worth less than half a share. The record stays with its weightage but names no
    // order, and the other scrips continue.
    if (quantity == 0) {
      r.Status = kBasketNoOrder;
      r.OrderIndex = -1;
      r.MorvalValue = morval;
      continue;
    }
    if (quantity >= kMostShares) {
      Refuse("Basket aborted Allowed Order Quantity exceeded");
      return -1;
    }
    const int32_t protectedRate = ProtectedBasketRate(rate, e.protection, e.side);
    const int32_t index = FindScripByCode(r.ScripCode);
    const ScripMasterRecord* scrip = ScripAt(index);
    if (!scrip) {
      Refuse("ScripCode index found -1 in make basket");
      return -1;
    }
    // Checked before a slot is taken, so the order index is still -1 and a refused scrip has no
    // slot of its own to give back.
    BasketLimitCheck check{index, e.side, -1, int32_t(quantity), int32_t(quantity), protectedRate / 100.0};
    if (b.hooks.checkOrderLimits(check) == 0) return -1;
    const int32_t slot = TakeOrderSlot();
    if (slot < 0) return -1;
    FillScripOrder(slot, index, *scrip, int32_t(quantity), protectedRate);
    ++store.ordersToSend;
    r.OrderIndex = slot;
    r.MorvalValue = morval;
    r.Protection = e.protection;
    r.BasketQty = e.quantity;
    CopyBasketText(r.ClientId, BasketText(e.clientId));
    r.LocationId = e.locationId;
    char tag[32];
    // The serial is raised by PlaceBasket after a successful build, so the tag uses the coming
    // number: with the serial at 4, a basket named AB gets AB_5.
    std::snprintf(tag, sizeof tag, "%s_%d", BasketText(basket->Name).data(), store.basketSerial + 1);
    CopyBasketText(r.Tag, tag);
    r.Status = kBasketCreated;
    // The next order's slot exists before it is needed.
    if (NextFreeOrderSlot() < 0) GrowOrderTable();
  }
  return store.ordersToSend > 0 ? 1 : -1;
}

int SendNextBasketOrder() {
  BasketStoreState& store = BasketStore();
  if (store.ordersSent >= store.ordersToSend) return 1;
  for (int32_t i = store.nextRecordToSend; i < store.count; ++i) {
    const BasketOrderRecord& r = store.records[size_t(i)];
    if (r.Status != kBasketCreated) continue;
    const OrderRecord* order = OrderAt(r.OrderIndex);
    if (!order || order->ScripIndex < 0) continue;
    const BasketLimitCheck check{order->ScripIndex, order->Side, r.OrderIndex, order->PendingQty, order->RevealedQty,
                                 order->Rate / 100.0};
    // Checked again now that the order has a slot. A refusal returns before nextRecordToSend
    // moves, so FreeUnsentBasketOrders still covers the refused order.
    if (BasketBuild().hooks.checkOrderLimits(check) == 0) return -1;
    store.nextRecordToSend = i + 1;
    // An order that found no request slot gets no answer: the sending stops as on a refusal.
    if (SendOrderRequest(kConvertBasketAdd, order->ScripIndex, r.OrderIndex, 'A') < 0) return -1;
    store.awaitedAnswer = r.OrderIndex;
    ++store.ordersSent;
    return 1;
  }
  return 1;
}

namespace {

void ButtonsBack() {
  BasketWindowSeams& w = BasketNotices().window;
  w.enableButtons();
  w.focusBasketList();
}

// The orders of the basket not sent when its sending stopped: their records
// and order slots freed, so no order stays in state 205 without a request.
void FreeUnsentBasketOrders() {
  BasketStoreState& s = BasketStore();
  for (int32_t i = s.nextRecordToSend; i < s.count; ++i) {
    BasketOrderRecord& r = s.records[size_t(i)];
    if (r.Status != kBasketCreated) continue;
    // The slot is freed while the record still names it; the index is cleared afterwards.
    if (OrderAt(r.OrderIndex)) FreeOrderRecord(r.OrderIndex);
    r.Status = kBasketNoOrder;
    r.OrderIndex = -1;
  }
}

// Detaches the record from an order slot that it no longer holds, so that it cannot point at a
// later order placed in the same slot. A record that still holds its order is left as it is.
void ForgetBasketOrder(int32_t orderIndex) {
  BasketStoreState& s = BasketStore();
  for (int32_t i = s.basketFirstRecord; i < s.count; ++i) {
    BasketOrderRecord& r = s.records[size_t(i)];
    if (r.Status != kBasketCreated || int32_t(r.OrderIndex) != orderIndex) continue;
    if (BasketRecordHoldsItsOrder(r)) return;
    r.Status = kBasketNoOrder;
    r.OrderIndex = -1;
    return;
  }
}

void FinishBasket() {
  BasketStoreState& s = BasketStore();
  BasketNotices().window.resetEntry();
  ButtonsBack();
  s.ordersSent = s.ordersToSend = 0;
}

}  // namespace

int PlaceBasket() {
  BasketStoreState& s = BasketStore();
  // Each basket counts its own notices.
  BasketNotices().noticesReceived = 0;
  if (BuildBasketOrders() != 1) {
    // The build may have stopped after making some records and orders, so these are removed before
    // the buttons return.
    UndoBasketBuild();
    s.ordersToSend = 0;
    ButtonsBack();
    return -1;
  }
  // Brings the serial level with the number already written in the tags; a refused first order
  // takes it back below.
  ++s.basketSerial;
  s.nextRecordToSend = s.basketFirstRecord;
  s.ordersSent = 0;
  if (SendNextBasketOrder() == 1) return 1;
  s.ordersSent = 0;
  --s.basketSerial;
  UndoBasketBuild();
  s.ordersToSend = 0;
  ButtonsBack();
  return -1;
}

void HandleBasketOrderReply(uint64_t wParam, int32_t orderIndex) {
  BasketStoreState& s = BasketStore();
  // A refused or failed answer freed the order's slot: its record names no order any more.
  ForgetBasketOrder(orderIndex);
  // Cleared before the next send, which stores its own order index here; clearing it later would
  // lose that index.
  s.awaitedAnswer = -1;
  HandleHeldBasketOrderNotices();
  // A failed request ends the basket, while a refusal by the host does not and the next order
  // still goes out. With both counts at zero the test below fails, and control runs on to
  // FinishBasket.
  if (wParam == 1174) {
    Refuse("Operation Failed -AOTC", false);
    FreeUnsentBasketOrders();
    s.ordersSent = s.ordersToSend = 0;
  }
  if (s.ordersSent < s.ordersToSend) {
    if (SendNextBasketOrder() == 1) return;
    // A refusal after the first order: the orders sent stay, the rest are freed.
    FreeUnsentBasketOrders();
    s.ordersSent = s.ordersToSend = 0;
    ButtonsBack();
    return;
  }
  FinishBasket();
}

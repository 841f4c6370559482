/*
 * Matches orders by price, then time, against a book that tops up its own synthetic liquidity.
 * Orders live in orders_ by id, while each instrument's price levels hold only ids in time order,
 * so the two must change together: an id in a level must have its order, and an emptied level is
 * erased. Add lays the counterparty's levels if need be, matches, rests what is left and refills
 * the levels after a trade. Modify, Cancel and Cross work on orders already resting and refuse the
 * counterparty's.
 */
#include "testing/exchange/narvplus/order_book.h"

#include <algorithm>

namespace testexchange {

namespace {

// The limit is inclusive: a buy at 10000 meets asks at 9995 and 10000, but not one at 10005.
bool Crosses(const RestingOrder& incoming, int64_t restingPrice) {
  if (incoming.price == 0) return true;  // market
  return incoming.side == 'B' ? restingPrice <= incoming.price : restingPrice >= incoming.price;
}

}  // namespace

void OrderBook::SetReference(int64_t instrumentId, int64_t price, int64_t tick) {
  Instrument& instrument = instruments_[instrumentId];
  instrument.reference = price;
  instrument.tick = std::max<int64_t>(tick, 1);
  if (instrument.counterpartyPlaced) {
    // Take the counterparty's old levels out before laying the new ones.
    std::vector<int64_t> synthetic;
    for (const auto& [id, order] : orders_) {
      if (order.synthetic && order.instrument == instrumentId) synthetic.push_back(id);
    }
    // The ids were gathered first because erasing from orders_ inside the loop over it would
    // invalidate that loop's iterator. Unrest comes before the erase, as it reads the order's side
    // and price.
    for (int64_t id : synthetic) {
      Unrest(instrument, orders_.at(id));
      orders_.erase(id);
    }
    PlaceCounterparty(instrumentId, instrument);
  }
}

std::optional<int64_t> OrderBook::Reference(int64_t instrumentId) const {
  auto it = instruments_.find(instrumentId);
  if (it == instruments_.end()) return std::nullopt;
  return it->second.reference;
}

// The instrument's entry, with the counterparty's levels laid. One seen for the first time takes
// the order's limit as reference, or 10000 when a market order gives none.
OrderBook::Instrument& OrderBook::Ensure(int64_t instrumentId, int64_t firstPrice) {
  auto it = instruments_.find(instrumentId);
  if (it == instruments_.end()) {
    Instrument fresh;
    fresh.reference = firstPrice > 0 ? firstPrice : 10000;
    fresh.tick = 5;
    it = instruments_.emplace(instrumentId, fresh).first;
  }
  if (!it->second.counterpartyPlaced) PlaceCounterparty(instrumentId, it->second);
  return it->second;
}

void OrderBook::PlaceCounterparty(int64_t instrumentId, Instrument& instrument) {
  instrument.counterpartyPlaced = true;
  Replenish(instrumentId, instrument);
}

// With reference 10000, tick 5 and five levels, asks stand at 10000 to 10020 and bids at 9995 down
// to 9975. Only shortfalls are filled, so a call on full levels changes nothing.
void OrderBook::Replenish(int64_t instrumentId, Instrument& instrument) {
  // The counterparty's levels: bids below the reference, asks from it up,
  // so that an order at the reference price buys at once and a sell at the
  // reference meets the best bid only when it asks no more than that.
  for (int level = 0; level < liquidity_.levels; ++level) {
    for (char side : {'B', 'S'}) {
      const int64_t price = side == 'S' ? instrument.reference + level * instrument.tick
                                        : instrument.reference - (level + 1) * instrument.tick;
      // A low reference can push bids to zero or below; those levels are left out, since 0 would
      // mean a market order.
      if (price <= 0) continue;
      auto& levels = side == 'B' ? instrument.bids : instrument.asks;
      int64_t have = 0;
      if (auto at = levels.find(price); at != levels.end()) {
        for (int64_t id : at->second) {
          const RestingOrder& o = orders_.at(id);
          // Traders' orders at the same price do not count towards the counterparty's share. If it
          // has 40000 left of 100000, a new order for 60000 joins the end of the level.
          if (o.synthetic) have += o.quantity;
        }
      }
      if (have >= liquidity_.quantityPerLevel) continue;
      RestingOrder order;
      order.orderId = NextOrderId();
      order.instrument = instrumentId;
      order.side = side;
      order.price = price;
      order.quantity = static_cast<int32_t>(liquidity_.quantityPerLevel - have);
      order.original = order.quantity;
      order.synthetic = true;
      Rest(instrument, Keep(order));
    }
  }
}

RestingOrder& OrderBook::Keep(const RestingOrder& order) {
  // The traders' orders come with ids above all the book holds: the end is
  // where each goes, without a walk down the tree.
  auto it = orders_.emplace_hint(orders_.end(), order.orderId, order);
  // emplace_hint leaves an entry that already has this id as it was, so the assignment is what
  // replaces it.
  it->second = order;
  return it->second;
}

// Takes the order as kept in orders_, not a caller's copy: the new sequence must land there, and
// the level stores just the id.
void OrderBook::Rest(Instrument& instrument, RestingOrder& order) {
  order.sequence = ++lastSequence_;
  auto& levels = order.side == 'B' ? instrument.bids : instrument.asks;
  levels[order.price].push_back(order.orderId);
}

// Finds the level by the order's side and price, so call it before either changes. The order
// itself stays in orders_ for the caller to erase. Dropping an empty level matters because Match
// takes the front of the best level unchecked.
void OrderBook::Unrest(Instrument& instrument, const RestingOrder& order) {
  auto& levels = order.side == 'B' ? instrument.bids : instrument.asks;
  auto at = levels.find(order.price);
  if (at == levels.end()) return;
  std::erase(at->second, order.orderId);
  if (at->second.empty()) levels.erase(at);
}

// Trades the incoming order down in place and returns one execution per resting order met. A buy
// of 150 against asks of 100 and 80 at one price trades 100, then 50, and leaves 30 resting.
std::vector<Execution> OrderBook::Match(Instrument& instrument, RestingOrder& incoming) {
  std::vector<Execution> executions;
  auto& opposite = incoming.side == 'B' ? instrument.asks : instrument.bids;
  int64_t lastPrice = 0;
  while (incoming.quantity > 0 && !opposite.empty()) {
    // Both maps sort by rising price, so the best ask is the first level and the best bid the
    // last.
    auto best = incoming.side == 'B' ? opposite.begin() : std::prev(opposite.end());
    if (!Crosses(incoming, best->first)) break;
    const int64_t restingId = best->second.front();
    RestingOrder& resting = orders_.at(restingId);
    const int32_t quantity = std::min(incoming.quantity, resting.quantity);
    incoming.quantity -= quantity;
    incoming.filled += quantity;
    resting.quantity -= quantity;
    resting.filled += quantity;
    lastPrice = resting.price;
    // Both sides are copied here, after their quantities changed and before a filled resting order
    // is erased below.
    executions.push_back({++lastTradeNumber_, incoming.instrument, resting.price, quantity, incoming, resting});
    if (resting.quantity == 0) {
      best->second.erase(best->second.begin());
      if (best->second.empty()) opposite.erase(best);
      orders_.erase(restingId);
    }
  }
  if (incoming.price == 0 && incoming.quantity > 0) {
    // The counterparty crosses a market order whole, at the last price it
    // traded at (or the reference when the book was empty).
    RestingOrder counter;
    counter.orderId = NextOrderId();
    counter.instrument = incoming.instrument;
    counter.side = incoming.side == 'B' ? 'S' : 'B';
    counter.price = lastPrice != 0 ? lastPrice : instrument.reference;
    counter.original = counter.filled = incoming.quantity;
    counter.synthetic = true;
    const int32_t quantity = incoming.quantity;
    incoming.filled += quantity;
    incoming.quantity = 0;
    executions.push_back({++lastTradeNumber_, incoming.instrument, counter.price, quantity, incoming, counter});
  }
  return executions;
}

AddResult OrderBook::Add(const NewOrder& order) {
  AddResult result;
  Instrument& instrument = Ensure(order.instrument, order.price);
  RestingOrder incoming;
  incoming.orderId = order.orderId != 0 ? order.orderId : NextOrderId();
  incoming.instrument = order.instrument;
  // Any side but 'S' counts as a buy, a negative price becomes a market order and a negative
  // quantity becomes zero.
  incoming.side = order.side == 'S' ? 'S' : 'B';
  incoming.price = std::max<int64_t>(order.price, 0);
  incoming.quantity = incoming.original = std::max(order.quantity, 0);
  incoming.owner = order.owner;
  result.orderId = incoming.orderId;
  if (incoming.price == 0 && order.restPrice > 0 && !order.immediateOrCancel) {
    // What the counterparty leaves of the market order rests at once as a
    // limit order, without meeting the book again.
    const int32_t traded = std::clamp(order.traded, 0, incoming.quantity);
    const int32_t remainder = incoming.quantity - traded;
    // Of a market order for 100 with 30 traded, Match sees just 30 and, the price still being 0,
    // fills them whole. The other 70 are added back afterwards.
    incoming.quantity = traded;
    if (traded > 0) result.executions = Match(instrument, incoming);
    incoming.quantity += remainder;
    incoming.price = order.restPrice;
    // The executions were copied while the order held only its traded part. With trades of 10 and
    // 20 in that example, the aggressor's open quantity reads 20 and 0, and becomes 90 and 70.
    for (Execution& e : result.executions) {
      e.aggressor.quantity += remainder;
      e.aggressor.price = incoming.price;
    }
    if (incoming.quantity > 0) {
      result.resting = true;
      Rest(instrument, Keep(incoming));
    }
    result.order = incoming;
    if (!result.executions.empty()) Replenish(order.instrument, instrument);
    return result;
  }
  result.executions = Match(instrument, incoming);
  if (incoming.quantity > 0 && order.immediateOrCancel) {
    result.cancelled = incoming.quantity;
    incoming.quantity = 0;
  } else if (incoming.quantity > 0 && incoming.price != 0) {
    result.resting = true;
    Rest(instrument, Keep(incoming));
  }
  result.order = incoming;
  // Every change that trades puts the counterparty's levels back, so after
  // an order that traded nothing they are full already.
  if (!result.executions.empty()) Replenish(order.instrument, instrument);
  return result;
}

ModifyResult OrderBook::Modify(int64_t orderId, uint64_t owner, int64_t newPrice, int32_t newQuantity) {
  ModifyResult result;
  auto it = orders_.find(orderId);
  if (it == orders_.end() || it->second.synthetic) {
    result.error = BookError::kUnknownOrder;
    return result;
  }
  RestingOrder& order = it->second;
  if (order.owner != owner) {
    result.error = BookError::kNotOwner;
    return result;
  }
  // The new total includes what has traded, so one equal to the filled quantity would leave
  // nothing open and is refused too.
  if (newQuantity <= order.filled) {
    result.error = BookError::kBadQuantity;
    result.order = order;
    return result;
  }
  // Match would take a price of 0 as a market order.
  if (newPrice <= 0) {
    result.error = BookError::kBadPrice;
    result.order = order;
    return result;
  }
  Instrument& instrument = instruments_.at(order.instrument);
  const int32_t open = newQuantity - order.filled;
  // With 30 of 100 filled, a new total of 80 leaves 50 open and keeps its place; a total of 120
  // leaves 90 open, more than the present 70, and goes to the back.
  const bool losesPriority = newPrice != order.price || open > order.quantity;
  if (losesPriority) {
    Unrest(instrument, order);
    // Work goes on with a copy because the erase ends the life of the entry that order refers to.
    // The copy is then matched like a new order, keeping its id and filled quantity.
    RestingOrder moved = order;
    orders_.erase(it);
    moved.price = newPrice;
    moved.quantity = open;
    moved.original = newQuantity;
    result.executions = Match(instrument, moved);
    if (moved.quantity > 0) Rest(instrument, Keep(moved));
    result.order = moved;
    Replenish(moved.instrument, instrument);
  } else {
    order.quantity = open;
    order.original = newQuantity;
    result.order = order;
  }
  return result;
}

CancelResult OrderBook::Cancel(int64_t orderId, uint64_t owner) {
  CancelResult result;
  auto it = orders_.find(orderId);
  if (it == orders_.end() || it->second.synthetic) {
    result.error = BookError::kUnknownOrder;
    return result;
  }
  if (it->second.owner != owner) {
    result.error = BookError::kNotOwner;
    return result;
  }
  // Copied for the caller before the entry goes. No refill is needed, as the counterparty's levels
  // are untouched.
  result.order = it->second;
  Unrest(instruments_.at(it->second.instrument), it->second);
  orders_.erase(it);
  return result;
}

std::optional<Execution> OrderBook::Cross(int64_t orderId, int32_t quantity) {
  auto it = orders_.find(orderId);
  if (it == orders_.end() || it->second.synthetic) return std::nullopt;
  RestingOrder& resting = it->second;
  // Asking for more than is open takes what is open.
  const int32_t traded = quantity <= 0 ? resting.quantity : std::min(quantity, resting.quantity);
  RestingOrder counter;
  counter.orderId = NextOrderId();
  counter.instrument = resting.instrument;
  counter.side = resting.side == 'B' ? 'S' : 'B';
  counter.price = resting.price;
  counter.original = counter.filled = traded;
  counter.synthetic = true;
  resting.quantity -= traded;
  resting.filled += traded;
  // The counterparty is the aggressor here, and its order never enters the book. The resting side
  // is copied before a full fill erases it.
  Execution execution{++lastTradeNumber_, resting.instrument, resting.price, traded, counter, resting};
  if (resting.quantity == 0) {
    Unrest(instruments_.at(resting.instrument), resting);
    orders_.erase(it);
  }
  return execution;
}

std::optional<RestingOrder> OrderBook::Find(int64_t orderId) const {
  auto it = orders_.find(orderId);
  if (it == orders_.end()) return std::nullopt;
  return it->second;
}

std::vector<RestingOrder> OrderBook::OrdersOf(uint64_t owner) const {
  std::vector<RestingOrder> out;
  for (const auto& [id, order] : orders_) {
    if (!order.synthetic && order.owner == owner) out.push_back(order);
  }
  // orders_ runs by id, which is not time order: a modified order keeps its id but gets a new
  // sequence when it loses priority.
  std::sort(out.begin(), out.end(), [](const RestingOrder& a, const RestingOrder& b) { return a.sequence < b.sequence; });
  return out;
}

OrderBook::Depth OrderBook::DepthOf(int64_t instrumentId, int levels) const {
  Depth depth;
  auto it = instruments_.find(instrumentId);
  if (it == instruments_.end()) return depth;
  const Instrument& instrument = it->second;
  if (!instrument.counterpartyPlaced) {
    // The same prices as in Replenish, worked out without laying anything, since this method is
    // const. The two formulas must change together.
    for (int level = 0; level < std::min(levels, liquidity_.levels); ++level) {
      const int64_t ask = instrument.reference + level * instrument.tick;
      const int64_t bid = instrument.reference - (level + 1) * instrument.tick;
      if (ask > 0) depth.asks.push_back({ask, liquidity_.quantityPerLevel, 1});
      if (bid > 0) depth.bids.push_back({bid, liquidity_.quantityPerLevel, 1});
    }
    return depth;
  }
  // Adds up one price level, the counterparty's and traders' orders together, until enough levels
  // are listed.
  auto add = [&](std::vector<DepthLevel>& out, int64_t price, const std::vector<int64_t>& ids) {
    if (static_cast<int>(out.size()) >= levels || ids.empty()) return;
    DepthLevel l{price, 0, 0};
    for (int64_t id : ids) {
      l.quantity += orders_.at(id).quantity;
      ++l.orders;
    }
    out.push_back(l);
  };
  for (auto b = instrument.bids.rbegin(); b != instrument.bids.rend(); ++b) add(depth.bids, b->first, b->second);
  for (const auto& [price, ids] : instrument.asks) add(depth.asks, price, ids);
  return depth;
}

int64_t OrderBook::TickOf(int64_t instrumentId) const {
  auto it = instruments_.find(instrumentId);
  return it == instruments_.end() || it->second.tick <= 0 ? 1 : it->second.tick;
}

// Reads only what is laid: an instrument with a reference but no levels yet gives nothing here,
// though DepthOf shows a picture for it.
std::optional<int64_t> OrderBook::BestBid(int64_t instrumentId) const {
  auto it = instruments_.find(instrumentId);
  if (it == instruments_.end() || it->second.bids.empty()) return std::nullopt;
  return std::prev(it->second.bids.end())->first;
}

std::optional<int64_t> OrderBook::BestAsk(int64_t instrumentId) const {
  auto it = instruments_.find(instrumentId);
  if (it == instruments_.end() || it->second.asks.empty()) return std::nullopt;
  return it->second.asks.begin()->first;
}

}  // namespace testexchange

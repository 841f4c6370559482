// The test exchange's matching: one price-time book per instrument, with a
// synthetic counterparty so that the sample market's orders really trade.
//
// Around each instrument's reference price the counterparty keeps resting
// orders on both sides, five levels a tick apart: its asks from the reference
// up, its bids from one tick below it down, so a buy at the reference trades
// at once and a sell at the reference rests. An order that crosses the book trades at the resting
// orders' prices, best price first and, at one price, oldest first; whatever
// is left rests in the book (a market order's remainder does not rest: the
// counterparty crosses it whole). Levels the counterparty lost in a trade are
// put back after the match, behind every order already resting at that price.
//
// Prices are in the workstation's units (hundredths; ten-thousandths for
// currency), 0 meaning a market order. The book knows nothing of messages:
// the host turns its results into replies and fills.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testexchange {

// An order as the book keeps it.
struct RestingOrder {
  int64_t orderId = 0;
  int64_t instrument = 0;
  char side = 'B';            // 'B' buy, 'S' sell
  int64_t price = 0;          // workstation units
  int32_t quantity = 0;       // still open
  int32_t filled = 0;         // traded so far
  int32_t original = 0;       // as entered (the last modification's new total)
  bool synthetic = false;     // the counterparty's
  uint64_t owner = 0;         // the user who entered it (0 for the counterparty)
  uint64_t sequence = 0;      // time priority
};

// One trade between an incoming order and a resting one.
struct Execution {
  int64_t tradeNumber = 0;
  int64_t instrument = 0;
  int64_t price = 0;
  int32_t quantity = 0;
  // The two sides as they stood right after this trade.
  RestingOrder aggressor;
  RestingOrder resting;
};

struct NewOrder {
  int64_t orderId = 0;   // the host's id for it; 0: the book gives one
  int64_t instrument = 0;
  char side = 'B';
  int64_t price = 0;     // 0: market
  int32_t quantity = 0;
  uint64_t owner = 0;
  bool immediateOrCancel = false;  // what does not trade at once is cancelled, not rested
  // A market order the counterparty meets only in part: it trades `traded`
  // (at most the order) and the rest rests, unmatched, as a limit order at
  // `restPrice`. 0: the market order trades whole.
  int64_t restPrice = 0;
  int32_t traded = 0;
};

struct AddResult {
  int64_t orderId = 0;
  std::vector<Execution> executions;
  bool resting = false;       // what is left rests in the book
  int32_t cancelled = 0;      // what an immediate-or-cancel order did not trade
  RestingOrder order;         // the order after matching
};

enum class BookError { kNone, kUnknownOrder, kBadQuantity, kBadPrice, kNotOwner };

struct ModifyResult {
  BookError error = BookError::kNone;
  RestingOrder order;                  // as it stands afterwards
  std::vector<Execution> executions;   // a new price may cross the book
};

struct CancelResult {
  BookError error = BookError::kNone;
  RestingOrder order;  // as it stood when taken out
};

class OrderBook {
 public:
  // The counterparty's liquidity around each reference price.
  struct Liquidity {
    int levels = 5;
    int32_t quantityPerLevel = 100000;
  };

  OrderBook() = default;
  explicit OrderBook(Liquidity liquidity) : liquidity_(liquidity) {}

  // An instrument's reference price and tick; the counterparty's levels are
  // laid around it the first time the instrument trades (or at once, when
  // the book already has the instrument, replacing the counterparty's
  // levels). An instrument never given a reference takes the first order's
  // limit price as its reference (the counterparty then meets that order
  // exactly at its price).
  void SetReference(int64_t instrument, int64_t price, int64_t tick);
  std::optional<int64_t> Reference(int64_t instrument) const;
  // A trade number of the day's series, for a trade made outside the book (one booked before the day's log-ons).
  int64_t TakeTradeNumber() { return ++lastTradeNumber_; }

  AddResult Add(const NewOrder& order);
  // A new total quantity (as entered: what is already filled counts in it)
  // and price; the order loses its time priority when its price changes or
  // its quantity grows.
  ModifyResult Modify(int64_t orderId, uint64_t owner, int64_t newPrice, int32_t newQuantity);
  CancelResult Cancel(int64_t orderId, uint64_t owner);
  // The counterparty takes `quantity` (0: all) of a resting order at its own
  // price: how a test fills an order that does not cross the book.
  std::optional<Execution> Cross(int64_t orderId, int32_t quantity);

  std::optional<RestingOrder> Find(int64_t orderId) const;
  // The resting orders of one owner, oldest first.
  std::vector<RestingOrder> OrdersOf(uint64_t owner) const;
  // Best buy and sell price of an instrument (either may be absent).
  std::optional<int64_t> BestBid(int64_t instrument) const;
  std::optional<int64_t> BestAsk(int64_t instrument) const;
  // The best `levels` price levels a side (best first): price, open quantity
  // and orders. An instrument whose counterparty is not laid yet shows the
  // levels it would lay, so a market picture never depends on the trading so far.
  struct DepthLevel {
    int64_t price = 0;
    int32_t quantity = 0;
    int32_t orders = 0;
  };
  struct Depth {
    std::vector<DepthLevel> bids, asks;
  };
  Depth DepthOf(int64_t instrument, int levels) const;
  // The instrument's tick (1 when it has none).
  int64_t TickOf(int64_t instrument) const;

 private:
  struct Instrument {
    int64_t reference = 0;
    int64_t tick = 1;
    bool counterpartyPlaced = false;
    // Price -> orders in time order. Bids are walked from the highest price.
    std::map<int64_t, std::vector<int64_t>> bids, asks;
  };

  Instrument& Ensure(int64_t instrument, int64_t firstPrice);
  void PlaceCounterparty(int64_t instrumentId, Instrument& instrument);
  // The order kept under its id (replacing one kept there before).
  RestingOrder& Keep(const RestingOrder& order);
  void Rest(Instrument& instrument, RestingOrder& order);
  void Unrest(Instrument& instrument, const RestingOrder& order);
  std::vector<Execution> Match(Instrument& instrument, RestingOrder& incoming);
  void Replenish(int64_t instrumentId, Instrument& instrument);
  int64_t NextOrderId() { return ++lastOrderId_; }

  Liquidity liquidity_;
  std::map<int64_t, Instrument> instruments_;
  std::map<int64_t, RestingOrder> orders_;  // resting orders by id
  int64_t lastOrderId_ = 1000000000;
  int64_t lastTradeNumber_ = 0;
  uint64_t lastSequence_ = 0;
};

}  // namespace testexchange

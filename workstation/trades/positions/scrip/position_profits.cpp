/*
 * Folds trades one at a time into a row's buy and sell totals and works the profits out again from
 * those totals, so no list of past trades is needed. The totals must therefore be updated before
 * the averages are taken, and the averages before either profit.
 */
#include "workstation/trades/positions/scrip/position_profits.h"

namespace {

double Rupees(int32_t rate, const ScripValuation& scrip) { return scrip.currency ? rate / 10000.0 : rate / 100.0; }

// q x multiplier for a currency scrip, q otherwise, in 64 bits.
double ValuationUnits(int64_t quantity, const ScripValuation& scrip) {
  return double(scrip.currency ? quantity * int64_t(scrip.multiplier) : quantity);
}

int AddSide(PositionFigures& row, char side, int32_t quantity, int32_t rate, const ScripValuation& scrip) {
  const double value = TradeValue(quantity, rate, scrip);
  if (side == 'B') {
    row.buyValue += value;
    row.buyQty += quantity;
    return 1;
  }
  if (side == 'S') {
    row.sellValue += value;
    row.sellQty += quantity;
    return 1;
  }
  return 0;
}

}  // namespace

double TradeValue(int32_t quantity, int32_t rate, const ScripValuation& scrip) {
  return ValuationUnits(quantity, scrip) * Rupees(rate, scrip);
}

int AddTradeToDetailsFigures(PositionFigures& row, char side, int32_t quantity, int32_t rate,
                             const ScripValuation& scrip) {
  // An unknown side adds nothing, yet the profits below are still recomputed, with the price now
  // in `scrip`.
  const int result = AddSide(row, side, quantity, rate, scrip);
  const double buyAverage = row.buyQty > 0 ? row.buyValue / ValuationUnits(row.buyQty, scrip) : 0;
  const double sellAverage = row.sellQty > 0 ? row.sellValue / ValuationUnits(row.sellQty, scrip) : 0;
  const double m = scrip.currency ? scrip.multiplier : 1;
  if (row.buyQty != 0 && row.sellQty != 0) {
    if (row.buyQty == row.sellQty) row.realisedProfit = row.sellValue - row.buyValue;
    else {
      // The smaller side is what has been closed: 100 bought at 50 and 40 sold at 55 realise 40 x
      // 5 = 200.
      const double matched = row.buyQty < row.sellQty ? row.buyQty : row.sellQty;
      row.realisedProfit = matched * m * (sellAverage - buyAverage);
    }
  }
  // A zero price would value a long position as a total loss, so it gives no unrealised profit
  // instead.
  if (row.buyQty == row.sellQty || scrip.lastTradedPrice == 0) {
    row.unrealisedProfit = 0;
  } else {
    // Negative when more was sold than bought, so a short position gains as the price falls. With
    // 60 still open from 50 and a last price of 52, the result is 120.
    const double open = ValuationUnits(int64_t(row.buyQty) - row.sellQty, scrip);
    const double price = Rupees(scrip.lastTradedPrice, scrip);
    row.unrealisedProfit = open * (price - (row.buyQty > row.sellQty ? buyAverage : sellAverage));
  }
  row.netProfit = row.realisedProfit + row.unrealisedProfit;
  return result;
}

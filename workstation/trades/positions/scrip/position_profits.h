// The figures of one net position details row (a client of the details
// scrip) and the rule that folds a trade into them. Rates are whole hundredths
// (ten-thousandths for a currency scrip, segment 'X', whose values are also
// multiplied by the contract multiplier); values and profits are rupees.
// Products of quantity and multiplier are taken in 64 bits.
#pragma once

#include <cstdint>

struct PositionFigures {
  double buyValue = 0;
  int32_t buyQty = 0;
  double sellValue = 0;
  int32_t sellQty = 0;
  double netProfit = 0;
  double realisedProfit = 0;
  double unrealisedProfit = 0;
};

// How a trade's scrip is valued: its segment, multiplier and last traded price (its rate units).
struct ScripValuation {
  bool currency = false;
  int32_t multiplier = 1;
  int32_t lastTradedPrice = 0;
};

// The value of q at rate r: q x r in rupees, x multiplier for a currency scrip.
double TradeValue(int32_t quantity, int32_t rate, const ScripValuation& scrip);

// Adds a trade and recomputes realised, unrealised and net profit; 1 for
// side 'B' or 'S', 0 for any other side (nothing added).
int AddTradeToDetailsFigures(PositionFigures& row, char side, int32_t quantity, int32_t rate,
                             const ScripValuation& scrip);

// The traded totals of one scrip as the order windows' position lines show
// them: values in rupees, quantities in units (lots for currency contracts).
#pragma once

#include <cstdint>

struct TradedPosition {
  double buyValue = 0;
  int32_t buyQty = 0;
  double sellValue = 0;
  int32_t sellQty = 0;
};

// Pre-trade checks of one order that may be a plain order or a spread, and
// its booking against the trader's limits once accepted. The caller loads the
// one context with SetSpreadOrderContext and calls CheckSpreadOrder.
//
// The mode letter names the caller: 'P' the stop-loss order window (status
// 9081), 'S' the batch order window (status 388 and the current batch row's
// reason), any other an order window with status 77. In mode 'S' a spread the
// checks accept is booked at once (SpreadBookingRecord); a plain order there
// books nothing at check time. A batch order that is then not sent gives its
// booking back with ReleaseSpreadOrderBooking.
#pragma once

#include <cstdint>

#include "workstation/limits/engine/limit_engine.h"

struct SpreadOrderContext {
  int32_t orderIndex = -1;  // the OrderRecord being modified ('U')
  int32_t scrip = -1;
  int32_t nearLeg = -1;
  int32_t farLeg = -1;
  int32_t quantity = 0;  // segment 'X': the given quantity times the lot size
  double rate = 0;       // the scrip's price unit; 0 takes the market price
  double value = 0;      // paise: the plain order, or the near leg
  double farValue = 0;   // paise
  char side = 0;
  char oppositeSide = 0;
  char action = 0;  // 'A', 'U', 'D'
  char mode = 0;    // 'P', 'S', other
  uintptr_t window = 0;
  char checkFlag = '0';
  char bookFlag = '0';
  int32_t givenQuantity = 0;
  int32_t batchRow = -1;  // mode 'S': the batch row whose reason takes the text
};

inline constexpr int kStopLossStatusControl = 9081;
inline constexpr int kBatchStatusControl = 388;
inline constexpr int kOrderStatusControl = 77;

struct SpreadCheckState {
  SpreadOrderContext context;
  SpreadBookingRecord booking;  // the last batch booking, until committed or given back
  bool bookingOpen = false;
  LimitEngine* engine = nullptr;  // Limits() unless a test sets one
  LimitEngine& Engine() const { return engine ? *engine : Limits(); }
};

SpreadCheckState& SpreadChecks();
void ResetSpreadChecks();

void SetSpreadOrderContext(char checkFlag, char bookFlag, char action, char side, int32_t scrip, int32_t quantity,
                           double rate, uintptr_t window, int32_t orderIndex, char mode, int32_t batchRow = -1);
// 1 the order may go (and, with the book flag, is booked); 0 refused, reported.
int CheckSpreadOrder();
// The context quantity's value at `rate` (0: the market price) in paise, or
// -1.0 after reporting why there is none.
double SpreadLegOrderValue(int32_t scrip, double rate);
int CheckSpreadOrderLimits();
// 1, or 0 for a spread whose side is neither 'B' nor 'S'.
int BookSpreadOrderLimits();

// Mode 'S': the batch's bookkeeping commits the last booking, or a batch order
// that was not sent gives it back. Each acts once.
void CommitSpreadOrderBooking();
void ReleaseSpreadOrderBooking();

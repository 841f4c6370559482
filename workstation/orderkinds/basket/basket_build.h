// A basket turned into one protected market order per scrip: the basket's
// rupee value from the MORVAL index, each scrip's weightage and quantity from
// its current rate, the protected rate, the limit check, the scrip orders in
// the order table and one BasketOrderRecord each; then the orders sent one
// at a time, each after the previous one's answer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/named_hook.h"
#include "ipc/market_tables.h"

// What the trader entered (validated by the basket entry window).
struct BasketEntry {
  int32_t basket = -1;  // BasketTable index
  char side = 'B';
  double quantity = 0;    // basket units
  float protection = 0;   // percent
  char clientId[12] = {};
  uint16_t clientType = 0;  // the client type row's code for the side
  uint16_t retention = 0;   // IOC
  int64_t locationId = 0;
};

// What a basket's limit check is given: 'A', the side, the basket kind 'B',
// no order yet, the quantity as quantity and revealed quantity, the protected
// rate in rupees twice.
struct BasketLimitCheck {
  int32_t scripIndex = -1;
  char side = 'B';
  int32_t orderIndex = -1;
  int32_t quantity = 0;
  int32_t revealedQty = 0;
  double rate = 0;
};

struct BasketBuildHooks {
  // The current MORVAL index value in hundredths.
  NamedHook<int32_t()> morvalValue{"BasketBuildHooks::morvalValue"};
  // The pre-trade limit check (its refusal text in the basket window's status line); 1 to go on.
  NamedHook<int(const BasketLimitCheck& check)> checkOrderLimits{"BasketBuildHooks::checkOrderLimits"};
  // The basket entry window's status line (2565) and its beep.
  NamedHook<void(std::string_view text, bool beep)> status{"BasketBuildHooks::status"};
  // empty: the market data tables' touchline rows
  DefaultingHook<std::span<const TouchlineRecord>()> touchlines;
};

struct BasketBuildState {
  BasketBuildHooks hooks;
  BasketEntry entry;
  int32_t morvalAtEntry = 0;  // the MORVAL value the basket was built with
};
BasketBuildState& BasketBuild();
void ResetBasketBuild();

// The scrip's rate for a basket order of the side: the best opposite rate,
// else the last traded price, else the previous close; 0 when none is above 0.
int32_t BasketScripRate(int32_t scripIndex, char side);
// The touchline row of a scrip code, or nullptr when the scrip is not listed.
const TouchlineRecord* BasketTouchlineOf(int32_t scripCode);
// Shares of an amount at a rate, to the nearest share (halves up); 0 for a rate not above 0.
int64_t BasketShares(int64_t amount, int32_t rate);
// The rate R moved by the protection (percent) against the trader: R + P for a buy, R - P for a sell.
int32_t ProtectedBasketRate(int32_t rate, float protection, char side);

// 1 when at least one scrip order was created, -1 otherwise (the reason in the status line).
int BuildBasketOrders();
// 1 an order was sent (or none was left), -1 the limit check refused it.
int SendNextBasketOrder();

// Add: the basket built and its first order sent; 1, or -1 when the build
// or the first order was refused (the basket undone, the buttons back).
int PlaceBasket();
// AM_BASKET_ORDER_REPLY (wParam 0 accepted, 2 refused by the host, 1174 the
// request failed): the next order sent, or the basket finished.
void HandleBasketOrderReply(uint64_t wParam, int32_t orderIndex);
inline constexpr uint32_t AM_BASKET_ORDER_REPLY = 1150;

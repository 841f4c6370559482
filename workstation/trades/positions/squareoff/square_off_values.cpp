/*
 * Turns typed market protection into hundredths of a percent and back, picks and adjusts a price
 * for valuing a square-off order, and fills the order request from a batch row. The price serves
 * valuation only: the request goes out with rate 0 and carries the row's protection instead.
 */
#include "workstation/trades/positions/squareoff/square_off_values.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

ProtectionReading ReadMarketProtection(std::string_view text) {
  if (text.empty()) return {kNoMarketProtection, {}};
  // Must come before the character check, which would refuse the minus sign.
  if (text == "-1") return {int16_t(0), {}};
  if (text.find_first_not_of("0123456789.") != std::string_view::npos)
    return {std::nullopt, "MarketProtection : Illegal characters"};
  const size_t point = text.find('.');
  if (point != std::string_view::npos && text.size() - point - 1 > 2)
    return {std::nullopt, "MProt more than 2 decimal places!"};
  const std::string whole(text.substr(0, point));
  // The length limit keeps atoi within range; the value limit keeps the result at 9999 or less,
  // which fits int16_t.
  if (whole.size() > 4 || std::atoi(whole.c_str()) >= 100) return {std::nullopt, "MarketProtection : MProt can't greater than  99.99!"};
  const double number = std::atof(std::string(text).c_str());
  // The cast truncates, so half a hundredth is added first: "1.25" becomes about 125.5 and is
  // stored as 125.
  return {int16_t((number + 0.005) * 100), {}};
}

std::string MarketProtectionText(int16_t protection) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%02d", protection / 100, protection % 100);
  return text;
}

std::optional<int32_t> SquareOffBasePrice(const SquareOffQuote& q, char side) {
  if (q.sessionCode == 5) {
    int32_t base = q.close;
    if (base < 1 && q.dailyRangeLoaded && q.dailyRangeBase > 0) base = q.dailyRangeBase;
    if (base >= 1) return base;
    return std::nullopt;
  }
  // The opposite side's best price comes first, as a buy is filled from sellers; a price below 1
  // counts as absent.
  for (int32_t price : {side == 'B' ? q.bestSell : q.bestBuy, q.lastTraded, q.close})
    if (price >= 1) return price;
  return std::nullopt;
}

SquareOffPricing PriceSquareOff(int32_t basePrice, char side, bool currency, int32_t quantity, int32_t multiplier) {
  // Currency rates are ten-thousandths of a rupee, the others hundredths.
  float price = float(basePrice) / (currency ? 10000.0f : 100.0f);
  // Moves the price 1% against the order: a base of 25000 outside currency is 250.00, giving
  // 252.50 for a buy and 247.50 for a sell.
  price = side == 'B' ? price + price / 100 : price - price / 100;
  SquareOffPricing p;
  char text[32];
  if (currency) {
    const long r = long((double(price) + 0.00005) * 10000);
    std::snprintf(text, sizeof text, "%5ld.%04ld", r / 10000, r % 10000);
  } else {
    const long r = long((double(price) + 0.005) * 100);
    std::snprintf(text, sizeof text, "%5ld.%02ld", r / 100, r % 100);
  }
  p.rateText = text;
  // Read back from the text so that the order value uses exactly the rounded rate shown.
  p.rate = std::atof(text);
  p.orderValue = p.rate * double(quantity) * (currency ? double(multiplier) : 1.0);
  return p;
}

protocol::OrderRequest BuildSquareOffRequest(const SquareOffBatchRow& row, int32_t orderSlot, char segment,
                                             int64_t locationId) {
  protocol::OrderRequest r;
  std::memset(&r, 0, sizeof r);
  r.code = 1025;
  r.scripCode = row.ScripCode;
  // The high 16 bits hold the action and the low 16 the order slot: a buy in slot 5 gives 20 *
  // 65536 + 5 = 1310725.
  r.actionAndIndex = (uint32_t(row.Side == 'B' ? 20 : 21) << 16) + (uint32_t(orderSlot) & 0xFFFF);
  r.quantity = row.Quantity;
  r.revealedQuantity = row.Quantity;
  r.rate = 0;
  r.kindTag = row.SourceCode == kSquareOffFromNpDetails ? 43 : 42;
  r.exchangeOrderId = 0;
  r.locationId = locationId;
  r.segment = segment == 'E' ? 1 : segment == 'X' ? 3 : 2;
  const size_t n = strnlen(row.ClientId, sizeof row.ClientId);
  // Each copy stops one byte short of its field, so the zero left by memset ends the string.
  std::memcpy(r.clientId, row.ClientId, std::min(n, sizeof r.clientId - 1));
  std::memcpy(r.clientIdCopy13, row.ClientId, std::min(n, sizeof r.clientIdCopy13 - 1));
  std::memcpy(r.clientIdCopy15, row.ClientId, std::min(n, sizeof r.clientIdCopy15 - 1));
  r.action = 'A';
  r.side = row.Side;
  r.orderType = 'G';
  r.sideAgain = row.Side;
  r.clientType = row.ClientType;
  r.marketProtection = row.MarketProtection;
  r.retention = 0;
  return r;
}

/*
 * Turns an order record into the text of one list cell, column by column. PendingCellText picks
 * the field by column number and leaves rates and retention codes to helpers; it keeps no state,
 * so the same record and scrip give the same text.
 */
#include "workstation/orders/pending/pending_cells.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "workstation/market/client_types.h"
#include "workstation/orders/book/order_table.h"

namespace {

// Zero quantities are shown as an empty cell.
std::string Number(int64_t value) { return value == 0 ? std::string() : std::to_string(value); }

std::string Printf(const char* format, auto... values) {
  char text[64];
  // snprintf returns the length the full text would have had, so it is capped at the 63 characters
  // that fit; an error gives an empty text.
  const int n = std::snprintf(text, sizeof text, format, values...);
  return std::string(text, n < 0 ? 0 : std::min<size_t>(size_t(n), sizeof text - 1));
}

// Rates are whole numbers, scaled by 10000 in segment 'X' and by 100 elsewhere: 12345 shows as
// 1.2345 or 123.45. Types 'G' and 'C' show no rate. A qel contract goes through floating point,
// which keeps the sign of -50 as -0.50, and shows a zero rate where others stay blank.
std::string RateText(const OrderRecord& o, const PendingCellScrip& s) {
  if (o.OrderType == 'G' || o.OrderType == 'C') return {};
  const bool currency = s.segment == 'X';
  if (s.qel) return currency ? Printf("% 6.4f", o.Rate / 10000.0) : Printf("% 6.2f", o.Rate / 100.0);
  if (o.Rate == 0) return {};
  if (currency) return Printf("%5ld.%04ld", long(o.Rate / 10000), long(o.Rate % 10000));
  return Printf("%5ld.%02ld", long(o.Rate / 100), long(o.Rate % 100));
}

std::string_view TrimRight(std::string_view t) {
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.remove_suffix(1);
  return t;
}

}  // namespace

std::string_view RetentionText(uint16_t retention) {
  switch (retention) {
    case 0: return "IOC";
    case 1: return "EOSESS";
    case 2: return "EOTODY";
    default: return {};
  }
}

std::string PendingCellText(const OrderRecord& o, const PendingCellScrip& s, int column) {
  const bool oddLot = o.OrderType == 'O';
  switch (column) {
    case kPendingSide: return std::string(1, o.Side);
    // An odd lot order's quantity is read from RevealedQty, so both quantity columns show the same
    // number for it.
    case kPendingTotalQty: return Number(oddLot ? o.RevealedQty : o.PendingQty);
    case kPendingRevealedQty: return oddLot || o.PendingQty != 0 ? Number(o.RevealedQty) : std::string();
    case kPendingScripCode: return s.known ? std::to_string(s.code) : std::string(" ");
    case kPendingScripId: return s.known ? std::string(TrimRight(s.id)) : std::string(" ");
    case kPendingRate: return RateText(o, s);
    case kPendingClientId: return std::string(o.ClientId, strnlen(o.ClientId, sizeof o.ClientId));
    case kPendingTime: return Printf("%02d:%02d:%02d", o.OrderStamp[0], o.OrderStamp[1], o.OrderStamp[2]);
    case kPendingOrderId: {
      int64_t id = o.ExchangeOrderId;
      // Odd lot ids at or above 10,000,000 are shown without that offset: 10,000,123 of type 'O'
      // reads "123O".
      if (oddLot && id >= 10'000'000) id -= 10'000'000;
      return Printf("%" PRId64 "%c", id, o.OrderType);
    }
    case kPendingClientType: return std::string(GetClientTypeName(int16_t(o.ClientType)));
    // A returned two-leg order the limits kept listed.
    case kPendingRetainTill:
      return o.State == kOrderReturned ? std::string(kReturnedListedCell) : std::string(RetentionText(o.Retention));
    default: return {};
  }
}

/*
 * Builds blank trade records and fills their fixed text fields.
 */
#include "workstation/trades/book/trade_record.h"

#include <cstring>

TradeRecord FreeTradeRecord() {
  TradeRecord r;
  std::memset(&r, 0, sizeof r);
  r.Side = ' ';
  r.Kind = ' ';
  r.DmaMarker = -1;
  r.RectMessageIndex = -1;
  return r;
}

void SetTradeText(char* field, size_t size, std::string_view text) {
  if (size == 0) return;
  std::memset(field, 0, size);
  // A 40-byte field takes at most 39 characters, so its last byte stays NUL.
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(field, text.data(), n);
}

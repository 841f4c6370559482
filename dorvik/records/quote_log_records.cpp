/*
 * Turns the raw bytes of one quote record into a Quote, copying them into the packed layout first
 * and then moving the fields over one by one.
 */
#include "dorvik/records/quote_log_records.h"

#include <cstring>

#include "dorvik/records/trade_records.h"

namespace dorvik {

Quote DecodeQuote(std::span<const uint8_t> record) {
  QuoteLogRecord r{};
  // The copy avoids reading packed fields from a buffer of unknown alignment. It is all or
  // nothing, so a short span leaves r zeroed and the texts empty.
  if (record.size() >= sizeof r) std::memcpy(&r, record.data(), sizeof r);
  Quote q;
  q.scripCode = r.scripCode;
  q.bidQuantity = r.bidQuantity;
  q.bidRevealedQty = r.bidRevealedQty;
  q.bidRate = r.bidRate;
  q.offerQuantity = r.offerQuantity;
  q.offerRevealedQty = r.offerRevealedQty;
  q.offerRate = r.offerRate;
  q.quoteId = r.quoteId;
  q.bidClientType = r.bidClientType;
  q.offerClientType = r.offerClientType;
  q.hour = r.hour;
  q.minute = r.minute;
  q.second = r.second;
  q.actionCode = r.actionCode;
  // The array overload takes the width from the field, so 12 characters without a NUL are kept
  // whole.
  q.bidClientId = BoundedText(r.bidClientId);
  q.offerClientId = BoundedText(r.offerClientId);
  q.scripId = BoundedText(r.scripId);
  q.replyMessage = BoundedText(r.replyMessage);
  return q;
}

}  // namespace dorvik

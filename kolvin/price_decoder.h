// `DecoderThread3`'s work on one datagram of queue 3: opening and closing
// price lists, open interest and margin percentages, converted in place into
// the records of ring 3, with opening and closing prices and open interest
// applied to the touchline of each known scrip.
#pragma once

#include <cstdint>
#include <span>

#include "kolvin/ring_record.h"

namespace kolvin {

bool IsPriceCode(int32_t code);
// Whether records of this code are applied to the tables (every code of
// queue 3 but 2016; the drop log's status).
bool PriceRecordUpdatesTables(int32_t code);

// Converts the datagram and, only when it converted whole, replaces each
// entry's scrip code (by its index for the price lists, by -1 when unknown
// for open interest) and applies it to the touchline.
DecodeResult DecodePriceDatagram(std::span<const uint8_t> datagram, const DecoderContext& context,
                                 RingRecord& out);

}  // namespace kolvin

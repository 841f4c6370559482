// `DecoderThread1`'s work on one datagram of queue 1: touchline and market
// picture broadcasts of every feed and the two auction market pictures,
// expanded from their delta coding into the little-endian records of ring 1,
// and the touchline and scrip-detail tables of each known scrip updated in
// place.
//
// Decoding and applying are two steps: a datagram is decoded whole first,
// and only a datagram that decoded without running past its end touches the
// tables, so a truncated or malicious datagram changes nothing.
#pragma once

#include <cstdint>
#include <span>

#include "kolvin/ring_record.h"

namespace kolvin {

// Codes of queue 1.
bool IsMarketPictureCode(int32_t code);
// Whether records of this code are applied to the tables (the drop log then
// says "Updated" rather than "Dropped" when the ring slot is still full).
bool MarketPictureUpdatesTables(int32_t code);

// Decodes a queued datagram (code at +0 in host order, feed offset added, the
// rest as received) into its ring-1 record, finding each entry's scrip in the
// maps. Reads only within the datagram; touches no table.
DecodeResult DecodeMarketPicture(std::span<const uint8_t> datagram, const ScripMaps& maps, RingRecord& out);

// Applies a decoded ring-1 record to the tables: every entry whose index the
// tables hold. Codes 4141 and 2017 touch no table.
void ApplyMarketPicture(const RingRecord& record, const MarketTables& tables);

}  // namespace kolvin

// `DecoderThread2`'s work on one datagram of queue 2: session, time, news and
// index broadcasts, converted in place into the records of ring 2.
#pragma once

#include <cstdint>
#include <span>

#include "kolvin/ring_record.h"

namespace kolvin {

// Codes that have a ring-2 record (1912 is routed to queue 2 but has none).
bool IsSessionCode(int32_t code);

// kRecord with the record, kNoRecord for 1912, kMalformed when a converted
// field lies past the datagram's end, kNotMine for other codes.
DecodeResult DecodeSessionDatagram(std::span<const uint8_t> datagram, RingRecord& out);

}  // namespace kolvin

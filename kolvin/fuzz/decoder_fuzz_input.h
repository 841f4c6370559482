// One input of the datagram decoders' fuzz target, shared by the libFuzzer
// program and by the test that replays the committed corpus: the first byte
// chooses the feed (its code offset), the rest is a datagram as received.
// The datagram lies in a buffer of exactly its size, so a read past its end
// is seen by the address sanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kolvin/datagram_routing.h"
#include "kolvin/market_picture_decoder.h"
#include "kolvin/price_decoder.h"
#include "kolvin/session_decoder.h"

namespace kolvinfuzz {

// A market of a few scrips with tables to write, as the decoders see one.
struct FuzzMarket {
  std::vector<ScripCodeMapEntry> detMap{{500010, 2}, {500112, 0}, {500325, 3}, {800001, 1}};
  std::vector<QelScripMapEntry> qel{{800001, 1, 1100000000000001LL}};
  std::vector<QelScripMapEntry> qelDerv{{500325, 3, -5}};
  std::vector<TouchlineRecord> touchline = std::vector<TouchlineRecord>(4);
  std::vector<ScripDetailRecord> scripDetail = std::vector<ScripDetailRecord>(4);
  kolvin::DecoderContext Context() { return {{detMap, qel, qelDerv}, {touchline, scripDetail}}; }
};

// 0 always; a fault shows as a crash or a sanitizer report.
inline int DecodeOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int feed = data[0] % 4;
  std::vector<uint8_t> datagram(data + 1, data + size);
  datagram.shrink_to_fit();
  int32_t code = 0;
  if (!kolvin::PrepareDatagram(datagram, kolvin::kBroadcastFeeds[static_cast<size_t>(feed)].codeOffset, code)) return 0;
  FuzzMarket market;
  kolvin::DecoderContext context = market.Context();
  kolvin::RingRecord record;
  // Every decoder sees every datagram, whatever its queue would be.
  if (kolvin::DecodeMarketPicture(datagram, context.maps, record) == kolvin::DecodeResult::kRecord) {
    if (record.size > sizeof record.bytes) __builtin_trap();
    kolvin::ApplyMarketPicture(record, context.tables);
  }
  if (kolvin::DecodeSessionDatagram(datagram, record) == kolvin::DecodeResult::kRecord &&
      record.size > sizeof record.bytes) {
    __builtin_trap();
  }
  if (kolvin::DecodePriceDatagram(datagram, context, record) == kolvin::DecodeResult::kRecord &&
      record.size > sizeof record.bytes) {
    __builtin_trap();
  }
  return 0;
}

}  // namespace kolvinfuzz

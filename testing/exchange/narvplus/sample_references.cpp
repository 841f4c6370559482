/*
 * Takes the host's reference prices from one cycle of the sample feed. SampleReferences picks the
 * closing-price datagrams by feed number and message code, ReadCloses collects their entries into
 * one map per segment, and the maps are written out as equities, derivatives, then currency, in
 * ascending code order.
 */
#include "testing/exchange/narvplus/sample_references.h"

#include <map>

#include "protocol/byte_reader.h"
#include "testing/exchange/sample_feed.h"

namespace testexchange {

namespace {

// The closing-price lists of the feed, big-endian: 1904 (equity feed) has
// its count at 6 and entries of 8 bytes from 8; 2014 (the QEL feeds) its
// count at 26 and entries of 12 bytes from 28. Each entry: code, price.
void ReadCloses(const Datagram& d, size_t countOffset, size_t first, size_t stride, std::map<int64_t, int64_t>& out) {
  if (d.size() < countOffset + 2) return;
  const size_t count = protocol::LoadBe16(d.data() + countOffset);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = first + i * stride;
    // The 8 bytes are code and price, not the whole stride, so a 12-byte entry cut after its price
    // still counts; a count larger than the datagram holds ends here.
    if (at + 8 > d.size()) break;
    const auto code = static_cast<int32_t>(protocol::LoadBe32(d.data() + at));
    const auto price = static_cast<int32_t>(protocol::LoadBe32(d.data() + at + 4));
    // emplace keeps the first price of a code that comes again.
    if (code > 0 && price > 0) out.emplace(code, price);
  }
}

}  // namespace

std::vector<ReferencePrice> SampleReferences(const GeneratedMarket& market, uint32_t seed) {
  SampleFeed feed(market, seed);
  std::map<int64_t, int64_t> equities, derivatives, currency;
  for (const FeedDatagram& d : feed.Cycle()) {
    if (d.bytes.size() < 4) continue;
    const uint32_t code = protocol::LoadBe32(d.bytes.data());
    if (d.feed == 1 && code == 1904) ReadCloses(d.bytes, 6, 8, 8, equities);
    if (d.feed == 3 && code == 2014) ReadCloses(d.bytes, 26, 28, 12, derivatives);
    if (d.feed == 2 && code == 2014) ReadCloses(d.bytes, 26, 28, 12, currency);
  }
  std::map<int64_t, int64_t> ticks;
  for (const GeneratedEquity& e : market.equities) ticks[e.code] = e.tickPaise > 0 ? e.tickPaise : 5;
  std::vector<ReferencePrice> out;
  for (const auto& [code, price] : equities) {
    // An equity without a positive tick of its own gets 5 here, as derivatives do; currency takes
    // 25.
    out.push_back({HostSegment::kEquity, code, price, ticks.count(code) ? ticks[code] : 5});
  }
  for (const auto& [code, price] : derivatives) out.push_back({HostSegment::kDerivatives, code, price, 5});
  for (const auto& [code, price] : currency) out.push_back({HostSegment::kCurrency, code, price, 25});
  return out;
}

}  // namespace testexchange

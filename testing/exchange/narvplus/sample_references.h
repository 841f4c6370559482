// The sample market's prices for the host's counterparty: the previous
// closes the broadcast feed (testing/exchange/sample_feed.h) announces for
// the same generated market and seed, so the book the host's counterparty
// keeps lies around the prices the workstation shows.
#pragma once

#include <cstdint>
#include <vector>

#include "testing/exchange/narvplus/host_script.h"
#include "testing/generators/master_generator.h"

namespace testexchange {

struct ReferencePrice {
  HostSegment segment = HostSegment::kEquity;
  int64_t instrument = 0;  // scrip code (equity) or instrument id (= contract code)
  int64_t price = 0;       // workstation units
  int64_t tick = 5;
};

// The previous closes of every equity, derivative contract and currency
// contract of `market`, read from the first cycle of its feed.
std::vector<ReferencePrice> SampleReferences(const GeneratedMarket& market, uint32_t seed);

}  // namespace testexchange

// The system basket master "sysbas.Mas" of a generated market: two baskets of
// its first equities, the one file the stager places in "Master files" and
// the download host serves (compressed) as "SYSBMAS".
#pragma once

#include <string>

#include "testing/generators/master_generator.h"

namespace testdownloads {

inline constexpr int kSystemBasketScrips = 5;

std::string SystemBasketMasterBytes(const testexchange::GeneratedMarket& market);

}  // namespace testdownloads

// The older host's index-future ticker lists, sent on a run-time command to
// every logged-on link: the index-future list (unsolicited 1226, 208 bytes:
// the count at +4, up to 50 contract codes from +8) and the mini list (1227,
// 212 bytes: codes from +12).
//
// Run-time command: "tickers index|mini CODE ..." (at most 50 codes; the
// count sent is the number of codes given).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

// One list in the workstation's layout.
std::vector<uint8_t> TickerListMessage(bool mini, std::span<const int32_t> codes);

std::unique_ptr<OlderHostService> MakeOlderTickerListService();

}  // namespace testexchange

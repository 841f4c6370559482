// The older host's intraday history of the flagship index, sent unasked:
// pages of at most 190 points (1113, 772 bytes) and the end (1114) with the
// total the host claims, right behind a log-on when set so and on a command.
//
// Run-time commands: "index-history TOTAL N ..." sends one page of N points
// for each N (0 to 190), then the end with TOTAL; "index-history logon TOTAL
// N ..." makes every later log-on send that download ("index-history logon
// off" none, as at start). The points climb one whole point a minute from
// 20000 at 09:15.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

inline constexpr int32_t kIndexHistoryPageCode = 1113, kIndexHistoryEndCode = 1114;
inline constexpr int32_t kIndexHistoryPagePoints = 190;

// The pages (code, workstation layout) of a download: one per count, the
// points numbered on across the pages, then the end with the total.
std::vector<std::pair<int32_t, std::vector<uint8_t>>> IndexHistoryMessages(std::span<const int32_t> pages,
                                                                           int32_t total);

std::unique_ptr<OlderHostService> MakeOlderIndexHistoryService();

}  // namespace testexchange

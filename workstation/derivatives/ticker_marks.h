// The host's index-future ticker lists (unsolicited 1226, 208 bytes, and the
// mini list 1227, 212 bytes): each listed contract gets its ticker mark (1)
// in the scrip master; unknown codes are skipped and no mark is cleared.
#pragma once

#include <cstdint>

#include "workstation/market/scrip_master_state.h"

inline constexpr int kTickerListCodes = 50;
inline constexpr int kIndexFutureTickerListBytes = 208, kMiniIndexFutureTickerListBytes = 212;

// The number of codes marked. The count is read as at most 50 (a negative one as 0).
int MarkIndexFutureTickerScrips(ScripMasterState& master, const uint8_t* record);
int MarkMiniIndexFutureTickerScrips(ScripMasterState& master, const uint8_t* record);

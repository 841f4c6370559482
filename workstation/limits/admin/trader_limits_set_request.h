// TraderLimitsSetRequest (22001, 60 bytes, little-endian): one trader's
// limits and rights word, or every trader's (target 0, empty alias).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "workstation/limits/admin/trader_limit_tables.h"

inline constexpr int32_t kTraderLimitsSetCode = 22001;
inline constexpr size_t kTraderLimitsSetLength = 60;

// The alias at most 11 characters (white space around it removed); the
// second word is always 0. The limits are the edit's seven.
std::array<uint8_t, kTraderLimitsSetLength> BuildTraderLimitsSetRequest(int32_t target, std::string_view alias,
                                                                        const TraderLimitEdit& edit,
                                                                        uint16_t subTraderId);

// The set requests of the scrip-wise and group-wise limits, byte for byte
// (little-endian): record fields in, the bytes out.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int32_t kScripLimitsSetCode = 22006;
inline constexpr int32_t kGroupLimitsSetCode = 22013;
inline constexpr size_t kScripLimitsSetBytes = 25;
inline constexpr size_t kGroupLimitsSetBytes = 32;
// Both set replies: i16 status at 4, the text (char[40]) at 12.
inline constexpr size_t kLimitsSetReplyBytes = 52;
inline constexpr size_t kLimitsSetReplyTextAt = 12;

// ScripLimitsSetRequest (22006, 25 bytes): code, the sub-trader word (the
// configured sub-trader id << 16), trader, scrip code, buy and sell limit
// quantity (-1 = no limit; 0 for a delete), the action 'A', 'U' or 'D'.
std::array<uint8_t, kScripLimitsSetBytes> BuildScripLimitsSetRequest(int32_t trader, int32_t scripCode,
                                                                     int32_t buyLimit, int32_t sellLimit, char action,
                                                                     uint16_t subTraderId);

// GroupLimitsSetRequest (22013, 32 bytes): code, sub-trader word, trader,
// the group name (at most three characters and a NUL), the buy and sell
// value limits in lakhs as i64; a negative value sends -1 (no limit).
std::array<uint8_t, kGroupLimitsSetBytes> BuildGroupLimitsSetRequest(int32_t trader, std::string_view group,
                                                                     double buyLakhs, double sellLakhs,
                                                                     uint16_t subTraderId);

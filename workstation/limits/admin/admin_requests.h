// The host requests of the trader limits administration, byte for byte
// (little-endian), and the sub-trader word they carry.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The configured sub-trader id in the upper 16 bits, 0 below.
inline uint32_t SubTraderWord(uint16_t subTraderId) { return static_cast<uint32_t>(subTraderId) << 16; }

// LimitsPasswordRequest (22009, 24 bytes): the password at most 10 characters.
std::array<uint8_t, 24> BuildLimitsPasswordRequest(std::string_view password, uint16_t subTraderId);
// LimitsDownloadRequest (22003, 8 bytes).
std::array<uint8_t, 8> BuildLimitsDownloadRequest(uint16_t subTraderId);
// TraderSuspensionRequest (22018, 18 bytes): target 0 = every trader.
std::array<uint8_t, 18> BuildTraderSuspensionRequest(int32_t target, uint32_t rights, uint16_t subTraderId);
// PasswordResetRequest (1135, 23 bytes): the last byte of the sub-trader
// word is not sent.
std::array<uint8_t, 23> BuildPasswordResetRequest(int32_t target, std::string_view password, uint16_t subTraderId);

// The rights word of a suspension request: activate, or suspend (bit 23
// cleared), of the selected trader (by its active flag) or of all traders.
enum class SuspensionPending { kNone, kSelected, kSuspendAll, kActivateAll };
struct SuspensionRequestValues {
  int32_t target = 0;
  uint32_t rights = 0x1FFFFFFF;
};
SuspensionRequestValues SuspensionValues(SuspensionPending pending, int32_t trader, std::string_view activeText);

// A reply's status word and text: i16 at 4, the text at `textAt`.
struct StatusReply {
  int32_t code = 0;
  int16_t status = -1;
  std::string_view text;
};
StatusReply ReadStatusReply(const void* reply, size_t length, size_t textAt);

/*
 * Builds the byte messages for limits password, limits download, trader suspension and password
 * reset requests, and reads the status replies. Each builder fills a zeroed fixed-size array with
 * a little-endian message number first and the other fields at fixed offsets. SuspensionValues
 * chooses a target and rights word of the kind BuildTraderSuspensionRequest takes. Nothing here
 * sends a message or keeps state.
 */
#include "workstation/limits/admin/admin_requests.h"

#include <algorithm>
#include <cstring>

#include "protocol/byte_reader.h"

namespace {

// Cuts the text to width - 1 bytes, so the zeroed array supplies the terminating NUL.
template <size_t N>
void PutText(std::array<uint8_t, N>& m, size_t at, size_t width, std::string_view text) {
  std::memcpy(m.data() + at, text.data(), std::min(text.size(), width - 1));
}

}  // namespace

std::array<uint8_t, 24> BuildLimitsPasswordRequest(std::string_view password, uint16_t subTraderId) {
  std::array<uint8_t, 24> m{};
  protocol::StoreLe32(m.data(), 22009);
  PutText(m, 4, 11, password);  // at most 10 characters in the 16-byte field
  protocol::StoreLe32(m.data() + 20, SubTraderWord(subTraderId));
  return m;
}

std::array<uint8_t, 8> BuildLimitsDownloadRequest(uint16_t subTraderId) {
  std::array<uint8_t, 8> m{};
  protocol::StoreLe32(m.data(), 22003);
  protocol::StoreLe32(m.data() + 4, SubTraderWord(subTraderId));
  return m;
}

std::array<uint8_t, 18> BuildTraderSuspensionRequest(int32_t target, uint32_t rights, uint16_t subTraderId) {
  std::array<uint8_t, 18> m{};
  protocol::StoreLe32(m.data(), 22018);
  protocol::StoreLe32(m.data() + 4, static_cast<uint32_t>(target));
  protocol::StoreLe32(m.data() + 8, rights);
  protocol::StoreLe32(m.data() + 12, SubTraderWord(subTraderId));
  protocol::StoreLe16(m.data() + 16, 0xFFFF);
  return m;
}

// Only the low byte of the sub-trader id fits this message, so 300 is sent as 44; the other
// builders store a four-byte word made by SubTraderWord.
std::array<uint8_t, 23> BuildPasswordResetRequest(int32_t target, std::string_view password, uint16_t subTraderId) {
  std::array<uint8_t, 23> m{};
  protocol::StoreLe32(m.data(), 1135);
  protocol::StoreLe32(m.data() + 4, static_cast<uint32_t>(target));
  PutText(m, 8, 11, password);
  // Two zero bytes, then the low byte of the sub-trader id.
  m[22] = static_cast<uint8_t>(subTraderId & 0xFF);
  return m;
}

SuspensionRequestValues SuspensionValues(SuspensionPending pending, int32_t trader, std::string_view activeText) {
  SuspensionRequestValues v;
  constexpr uint32_t kActiveBit = 1u << 23;
  switch (pending) {
    case SuspensionPending::kSuspendAll: v.rights &= ~kActiveBit; v.target = 0; break;
    case SuspensionPending::kActivateAll: v.target = 0; break;
    // Works as a toggle: a trader shown as "Y" gets the active bit cleared, and any other text
    // leaves the default rights as they are. The two cases for all traders use target 0 instead of
    // a trader id.
    case SuspensionPending::kSelected:
      if (activeText == "Y") v.rights &= ~kActiveBit;
      v.target = trader;
      break;
    case SuspensionPending::kNone: v.target = trader; break;
  }
  return v;
}

StatusReply ReadStatusReply(const void* reply, size_t length, size_t textAt) {
  StatusReply r;
  // Six bytes cover the four-byte code and two-byte status; a null or shorter reply returns the
  // default StatusReply.
  if (!reply || length < 6) return r;
  const auto* b = static_cast<const uint8_t*>(reply);
  r.code = static_cast<int32_t>(protocol::LoadLe32(b));
  r.status = static_cast<int16_t>(protocol::LoadLe16(b + 4));
  if (length > textAt) {
    const char* text = reinterpret_cast<const char*>(b + textAt);
    // The search for the NUL is bounded by the bytes left after textAt, so an unterminated text
    // ends with the reply.
    r.text = std::string_view(text, strnlen(text, length - textAt));
  }
  return r;
}

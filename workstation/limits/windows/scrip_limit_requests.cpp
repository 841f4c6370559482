/*
 * Builds the two set requests as fixed-size byte arrays. Each starts zeroed and has its fields
 * stored at explicit offsets, so the layout does not depend on struct padding and unwritten bytes
 * go out as zero.
 */
#include "workstation/limits/windows/scrip_limit_requests.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "protocol/byte_reader.h"

namespace {

// Stored little-endian, the shift puts the id into bytes 6 and 7 of the request and leaves 4 and 5
// zero.
uint32_t SubTraderWord(uint16_t subTraderId) { return static_cast<uint32_t>(subTraderId) << 16; }

void StoreLakhs(uint8_t* at, double lakhs) {
  // The sign is tested before rounding, so -0.4 becomes -1 and not 0. Other values round to the
  // nearest lakh, halves upwards: 2.5 is sent as 3.
  const int64_t value = lakhs < 0 ? -1 : static_cast<int64_t>(std::llround(lakhs));
  protocol::StoreLe64(at, static_cast<uint64_t>(value));
}

}  // namespace

std::array<uint8_t, kScripLimitsSetBytes> BuildScripLimitsSetRequest(int32_t trader, int32_t scripCode,
                                                                     int32_t buyLimit, int32_t sellLimit, char action,
                                                                     uint16_t subTraderId) {
  std::array<uint8_t, kScripLimitsSetBytes> m{};
  protocol::StoreLe32(m.data(), static_cast<uint32_t>(kScripLimitsSetCode));
  protocol::StoreLe32(m.data() + 4, SubTraderWord(subTraderId));
  protocol::StoreLe32(m.data() + 8, static_cast<uint32_t>(trader));
  protocol::StoreLe32(m.data() + 12, static_cast<uint32_t>(scripCode));
  protocol::StoreLe32(m.data() + 16, static_cast<uint32_t>(buyLimit));
  protocol::StoreLe32(m.data() + 20, static_cast<uint32_t>(sellLimit));
  m[24] = static_cast<uint8_t>(action);
  return m;
}

std::array<uint8_t, kGroupLimitsSetBytes> BuildGroupLimitsSetRequest(int32_t trader, std::string_view group,
                                                                     double buyLakhs, double sellLakhs,
                                                                     uint16_t subTraderId) {
  std::array<uint8_t, kGroupLimitsSetBytes> m{};
  protocol::StoreLe32(m.data(), static_cast<uint32_t>(kGroupLimitsSetCode));
  protocol::StoreLe32(m.data() + 4, SubTraderWord(subTraderId));
  protocol::StoreLe32(m.data() + 8, static_cast<uint32_t>(trader));
  // At most three of the four name bytes are written, so byte 15 stays zero and ends the name. A
  // longer group name is cut.
  std::memcpy(m.data() + 12, group.data(), std::min<size_t>(group.size(), 3));
  StoreLakhs(m.data() + 16, buyLakhs);
  StoreLakhs(m.data() + 24, sellLakhs);
  return m;
}

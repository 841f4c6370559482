/*
 * Packs a trader's limits and rights word into a fixed-size message: the alias is cleaned first,
 * then each value is stored at its own byte offset in a zero-filled array.
 */
#include "workstation/limits/admin/trader_limits_set_request.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "protocol/byte_reader.h"
#include "workstation/limits/admin/admin_requests.h"

std::array<uint8_t, kTraderLimitsSetLength> BuildTraderLimitsSetRequest(int32_t target, std::string_view alias,
                                                                        const TraderLimitEdit& e,
                                                                        uint16_t subTraderId) {
  std::array<uint8_t, kTraderLimitsSetLength> m{};
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!alias.empty() && space(alias.front())) alias.remove_prefix(1);
  while (!alias.empty() && space(alias.back())) alias.remove_suffix(1);
  // Cut after trimming, so leading blanks do not use up the 11 characters. The alias has bytes 4
  // to 15, which leaves a zero byte after even the longest one.
  alias = alias.substr(0, std::min<size_t>(alias.size(), 11));
  if (const size_t nul = alias.find('\0'); nul != std::string_view::npos) alias = alias.substr(0, nul);
  protocol::StoreLe32(m.data(), static_cast<uint32_t>(kTraderLimitsSetCode));
  if (!alias.empty()) std::memcpy(m.data() + 4, alias.data(), alias.size());
  protocol::StoreLe32(m.data() + 16, SubTraderWord(subTraderId));
  protocol::StoreLe32(m.data() + 20, static_cast<uint32_t>(target));
  protocol::StoreLe32(m.data() + 24, e.rights);
  protocol::StoreLe32(m.data() + 28, 0);
  const int32_t limits[7] = {e.grossBuy,  e.grossSell,      e.netValue,        e.netBuyQty,
                             e.netSellQty, e.singleOrderQty, e.singleOrderValue};
  // The array order above fixes the layout: the last limit starts at 32 + 4 * 6 = 56 and ends the
  // 60 bytes. A limit of -1 goes out as 0xFFFFFFFF.
  for (int i = 0; i < 7; ++i) protocol::StoreLe32(m.data() + 32 + 4 * i, static_cast<uint32_t>(limits[i]));
  return m;
}

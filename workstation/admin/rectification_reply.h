// The host's rectification pages (notice 1194, and the trade query download
// pages 1195): up to twenty entries that give a trade a new client id and
// client type. ApplyRectificationReply writes them into the trade book.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/named_hook.h"
#include "protocol/trade_rectification.h"

using AdminRectificationEntry = protocol::AdminRectificationEntry;
using AdminRectificationPage = protocol::AdminRectificationPage;

inline constexpr size_t kRectificationPageSize = sizeof(AdminRectificationPage);
inline constexpr int32_t kRectificationPageEntries = 20;

// What a rectification changes outside the book, when not quiet. The
// position windows are refreshed for the trade's new client and for the
// client it left (`oldClientId`, empty when it kept its client).
struct RectificationHooks {
  NamedHook<void(int32_t tradeIndex)> repaintTradeRow{"RectificationHooks::repaintTradeRow"};
  NamedHook<void(int32_t tradeIndex, std::string_view oldClientId)> refreshPositionWindows{
      "RectificationHooks::refreshPositionWindows"};
};
RectificationHooks& Rectification();

// The page's entry count, bounded by its twenty entries and by the bytes that arrived (0 for a short page).
int32_t RectificationPageCount(std::span<const std::byte> page);
// Each counted entry whose scrip is known gives the first trade with its trade
// id, side and scrip id the new client id (at most 11 characters, trimmed) and
// client type, under MutexToTradePrcs; unless quiet, the trade's row is
// repainted and the position windows refreshed, for the client the trade
// left as well (a notice of a rectification made at another station names
// no request of this one). The number of trades changed.
int32_t ApplyRectificationReply(std::span<const std::byte> page, int quiet);

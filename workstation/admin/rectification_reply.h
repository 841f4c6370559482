// The host's rectification pages (notice 1194, and the trade query download
// pages 1195): up to twenty entries that give a trade a new client id and
// client type. ApplyRectificationReply writes them into the trade book.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/named_hook.h"

#pragma pack(push, 1)
struct AdminRectificationEntry {
  int32_t unused0;
  int32_t scripCode;
  int32_t tradeId;
  char newClientId[12];     // NUL-terminated
  char side;
  char statusText[11];      // "A", "R" or empty
  uint16_t newClientType;
  uint8_t unused38[2];
};
struct AdminRectificationPage {
  int32_t code;
  int32_t count;            // valid entries, at most 20
  AdminRectificationEntry entries[20];
};
#pragma pack(pop)
static_assert(sizeof(AdminRectificationEntry) == 40);
static_assert(offsetof(AdminRectificationEntry, scripCode) == 4);
static_assert(offsetof(AdminRectificationEntry, tradeId) == 8);
static_assert(offsetof(AdminRectificationEntry, newClientId) == 12);
static_assert(offsetof(AdminRectificationEntry, side) == 24);
static_assert(offsetof(AdminRectificationEntry, statusText) == 25);
static_assert(offsetof(AdminRectificationEntry, newClientType) == 36);
static_assert(sizeof(AdminRectificationPage) == 808);
static_assert(offsetof(AdminRectificationPage, entries) == 8);

inline constexpr size_t kRectificationPageSize = sizeof(AdminRectificationPage);
inline constexpr int32_t kRectificationPageEntries = 20;

// What a rectification changes outside the book, when not quiet.
struct RectificationHooks {
  NamedHook<void(int32_t tradeIndex)> repaintTradeRow{"RectificationHooks::repaintTradeRow"};
  NamedHook<void(int32_t tradeIndex)> refreshPositionWindows{"RectificationHooks::refreshPositionWindows"};
};
RectificationHooks& Rectification();

// The page's entry count, bounded by its twenty entries and by the bytes that arrived (0 for a short page).
int32_t RectificationPageCount(std::span<const std::byte> page);
// Each counted entry whose scrip is known gives the first trade with its trade
// id, side and scrip id the new client id (at most 11 characters, trimmed) and
// client type, under MutexToTradePrcs; unless quiet, the trade's row is
// repainted and the position windows refreshed. The number of trades changed.
int32_t ApplyRectificationReply(std::span<const std::byte> page, int quiet);

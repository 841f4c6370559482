// The admin trade list's order: one key per column, then the column's
// tie-breaks, the sell row before the buy row when still equal.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/window/controls/listview.h"
#include "workstation/trades/pipeline/other_bookings.h"

inline constexpr int kAdminTradeColumns = 12;
inline constexpr int kAdminTradeTimeColumn = 6;

// < 0 when `a` is listed before `b` for the column (0 to 11) and direction.
int CompareAdminTrades(const AdminTradeRecord& a, const AdminTradeRecord& b, int column, bool ascending);

// The texts a sort by `column` compares (client ids, client type names),
// ranked once over `rows` in byte order; empty for the other columns.
std::vector<uint32_t> RankAdminTradeTexts(std::span<const AdminTradeRecord> rows, int column);
// The sort key of a row whose text ranks `textRank`: sorted by it (stable,
// ascending) the rows come in CompareAdminTrades's order. Its top bit is 0;
// the list puts a row with no record last with the key MissingAdminTradeKey.
platform::LvSortKey AdminTradeSortKey(const AdminTradeRecord& t, uint32_t textRank, int column, bool ascending);
platform::LvSortKey MissingAdminTradeKey();

// The admin trade list's order: one key per column, then the column's
// tie-breaks, the sell row before the buy row when still equal.
#pragma once

#include "workstation/trades/pipeline/other_bookings.h"

inline constexpr int kAdminTradeColumns = 12;
inline constexpr int kAdminTradeTimeColumn = 6;

// < 0 when `a` is listed before `b` for the column (0 to 11) and direction.
int CompareAdminTrades(const AdminTradeRecord& a, const AdminTradeRecord& b, int column, bool ascending);

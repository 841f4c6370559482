// What the administrator's pending-order deletion window ("Admin Pending
// Order", ADMINORDDEL) decides without a window: the traders typed for a
// query, the deletion request of a row, the rate cells, and the deletion
// run's bookkeeping (the deleted rows leave the store once, at the run's end).
// The rows, the list index and the query chain are the deletion log's
// (workstation/admin/deletionlog/admin_pending_orders.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/admin_pending_orders.h"
#include "workstation/admin/deletionlog/admin_pending_orders.h"

inline constexpr size_t kAdminQueryMaxTraders = 10;
// The window's rows ("Admin Data"): room made 100 rows at a time.
using AdminPendingOrderData = std::vector<AdminPendingOrderRow>;
inline constexpr size_t kAdminPendingOrderBlock = 100;

// The trader numbers of the "Trader ID" text, in order, repeats skipped; an
// error text (and the traders taken before it) when a token is refused.
struct AdminTraderIds {
  std::vector<int32_t> traders;
  std::string error;
};
AdminTraderIds ParseAdminTraderIds(std::string_view text);

// The deletion of a row: 1313 for type 'O', 1314 for 'P', else 1312.
protocol::AdminOrderDeleteRequest BuildAdminOrderDeleteRequest(const protocol::AdminPendingOrderEntry& order,
                                                               uint16_t subTraderId);

// The "Rate" and "Trig. Rate" cells. `phase` is the market phase number
// (1 pre-open order entry); `spreadPriced` when the scrip's spread map entry
// names a record with the spread pricing flag 1.
std::string AdminOrderRateText(const protocol::AdminPendingOrderEntry& order, bool spreadPriced, int32_t phase);
std::string AdminOrderTriggerText(const protocol::AdminPendingOrderEntry& order, bool spreadPriced);

// One deletion run: the rows deleted so far are marked and leave the store
// together when the run ends, so each deletion costs no move of later rows.
struct AdminDeletionRun {
  bool running = false;
  int32_t toDelete = 0;
  int32_t deleted = 0;
  int32_t rowInFlight = -1;
  std::vector<bool> removed;  // per row
};
void StartAdminDeletionRun(AdminDeletionRun& run, size_t rows, int32_t toDelete);
void MarkAdminRowDeleted(AdminDeletionRun& run, int32_t row);
// Drops the marked rows from the store (order kept); every row unlisted.
// The rows dropped.
size_t CompactAdminDeletedRows(AdminDeletionRun& run);

/*
 * Supports deleting pending orders in bulk for an administrator: it reads the trader numbers typed
 * in, builds the delete request for an order and formats its rate and trigger. A deletion run is
 * started with the row count, flags rows as they are deleted, and ends in CompactAdminDeletedRows,
 * which removes the flagged rows from the shared pending-order state.
 */
#include "workstation/dormant/adminorders/admin_order_delete.h"

#include <cstdio>

// Stops at the first bad token with `error` set; `traders` then still holds the numbers accepted
// before it, so callers must look at `error` first.
AdminTraderIds ParseAdminTraderIds(std::string_view text) {
  AdminTraderIds out;
  size_t at = 0;
  // A final token puts `at` one past the size, which ends the loop; empty text makes a single pass
  // and gives an empty list.
  while (at <= text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view token = text.substr(at, end - at);
    at = end + 1;
    if (token.empty()) continue;  // the separators of an empty token count as one
    if (out.traders.size() >= kAdminQueryMaxTraders) {
      out.error = "More than 10 Trader Id not allowed.";
      return out;
    }
    int64_t value = 0;
    bool digits = true;
    for (const char c : token) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      value = value * 10 + (c - '0');
      // Tested after each digit, so `value` cannot overflow its 64 bits however long the token is.
      if (value > INT32_MAX) {  // past 32 bits is no trader number
        digits = false;
        break;
      }
    }
    if (!digits) {
      out.error = "Invalid character(s) not allowed.";
      return out;
    }
    if (value == 0) {
      out.error = "zero not allowed.";
      return out;
    }
    bool taken = false;
    for (const int32_t t : out.traders) taken = taken || t == int32_t(value);
    // Repeats are dropped silently: "7,7,8" gives 7 and 8.
    if (!taken) out.traders.push_back(int32_t(value));
  }
  return out;
}

protocol::AdminOrderDeleteRequest BuildAdminOrderDeleteRequest(const protocol::AdminPendingOrderEntry& order,
                                                               uint16_t subTraderId) {
  protocol::AdminOrderDeleteRequest r{};
  r.code = order.type == 'O'   ? protocol::kAdminOrderDeleteOCode
           : order.type == 'P' ? protocol::kAdminOrderDeletePCode
                               : protocol::kAdminOrderDeleteCode;
  r.scripCode = order.scripCode;
  // The id sits in the upper 16 bits: 5 becomes 327680.
  r.subTrader = uint32_t(subTraderId) << 16;
  r.traderId = order.traderId;
  r.orderId = order.orderId;
  r.side = order.side;
  return r;
}

namespace {

std::string Rupees(int32_t hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", double(hundredths) / 100.0);
  return text;
}

}  // namespace

std::string AdminOrderRateText(const protocol::AdminPendingOrderEntry& order, bool spreadPriced, int32_t phase) {
  if (spreadPriced) return Rupees(order.rate);
  // Spread-priced orders have already returned, so a zero or negative spread rate still prints
  // even in phase 1.
  if (phase == 1 && (order.type == 'G' || order.type == 'C' || order.rate < 1)) return {};
  return Rupees(order.rate);
}

std::string AdminOrderTriggerText(const protocol::AdminPendingOrderEntry& order, bool spreadPriced) {
  if (spreadPriced || order.triggerRate < 1) return "-";
  return Rupees(order.triggerRate);
}

void StartAdminDeletionRun(AdminDeletionRun& run, size_t rows, int32_t toDelete) {
  run.running = true;
  run.toDelete = toDelete;
  run.deleted = 0;
  run.rowInFlight = -1;
  run.removed.assign(rows, false);
}

void MarkAdminRowDeleted(AdminDeletionRun& run, int32_t row) {
  if (row < 0) return;
  if (size_t(row) >= run.removed.size()) run.removed.resize(size_t(row) + 1, false);
  // Counts a row on its first marking only, so a repeated report leaves `deleted` right.
  if (!run.removed[size_t(row)]) ++run.deleted;
  run.removed[size_t(row)] = true;
}

size_t CompactAdminDeletedRows(AdminDeletionRun& run) {
  AdminPendingOrdersState& s = AdminPendingOrders();
  size_t kept = 0;
  for (size_t i = 0; i < s.rows.size(); ++i) {
    // `removed` may be shorter than the rows; rows beyond it count as kept.
    if (i < run.removed.size() && run.removed[i]) continue;
    if (kept != i) s.rows[kept] = s.rows[i];
    ++kept;
  }
  const size_t dropped = s.rows.size() - kept;
  s.rows.resize(kept);
  for (AdminPendingOrderRow& r : s.rows) r.listPosition = -1;
  s.listed.clear();
  // The flags refer to row numbers from before the compaction and would hit the wrong rows now:
  // with B dropped from A, B, C, flag 1 would mean C.
  run.removed.clear();
  run.running = false;
  run.rowInFlight = -1;
  return dropped;
}

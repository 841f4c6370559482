// The orders of the pending list compared by a column, the filter that
// decides which orders the list shows, and the executed list's order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "workstation/orders/book/order_record.h"
#include "workstation/orders/pending/pending_cells.h"

// -1, 0 or 1 for orders a and b by a column (0 to 10), ascending or descending.
int ComparePendingOrders(const OrderRecord& a, const PendingCellScrip& sa, const OrderRecord& b,
                         const PendingCellScrip& sb, int column, bool descending);
// The tie comparators: seconds of the day, then display name, then exchange
// order id; display name, then order id; client id, then display name, then order id.
int CompareOrdersByTime(const OrderRecord& a, const PendingCellScrip& sa, const OrderRecord& b,
                        const PendingCellScrip& sb);
int CompareOrdersByScrip(const OrderRecord& a, const PendingCellScrip& sa, const OrderRecord& b,
                         const PendingCellScrip& sb);
int CompareOrdersByClient(const OrderRecord& a, const PendingCellScrip& sa, const OrderRecord& b,
                          const PendingCellScrip& sb);
// The executed list: time descending, then exchange order id descending.
int CompareExecutedOrders(const OrderRecord& a, const OrderRecord& b);

// The three filter fields as typed and the "5L" box.
struct PendingFilter {
  std::string scrip;
  std::string client;
  std::string side;
  bool fiveLakh = false;
};
// The order passes: pending (State 1) and every filter in force matches.
bool PendingFilterMatches(const PendingFilter& filter, const OrderRecord& order, const PendingCellScrip& scrip);
bool PendingFilterEmpty(const PendingFilter& filter);

// The returned orders list's contents: the twelve columns' texts, produced
// from the order record and its scrip when the list draws them, the sort
// (CompareReturnedOrders), the reason category the filter reads, and the
// filter's choice of orders (FilterReturnedOrders).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/types.h"
#include "workstation/orders/book/order_record.h"

struct ScripMasterRecord;

// The scrip master record of an index, nullptr outside the master.
const ScripMasterRecord* ScripAtIndex(int32_t scripIndex);
// The order's rate in rupees: ten-thousandths for currency contracts, else hundredths.
double OrderPriceInRupees(const OrderRecord& order);

inline constexpr int kReturnedColumnCount = 12;
inline constexpr int kReturnedSortableColumns = 10;

struct ReturnedColumnSpec {
  std::string_view text;
  int width;
  bool right;
};
inline constexpr ReturnedColumnSpec kReturnedColumns[kReturnedColumnCount] = {
    {"B/S", 35, true},        {"Total Qty", 70, true},    {"Rev Qty", 70, true},       {"Scode", 60, true},
    {"Scrip", 100, false},    {"Rate", 70, true},         {"Client", 100, false},      {"Time", 100, false},
    {"Ord ID", 135, false},   {"Client Type", 80, false}, {"Retain Till", 100, false}, {"Reason Of Return", 160, false},
};

std::string ReturnedCellText(const OrderRecord& order, int column);

// Negative, zero or positive; 0 when neither order is returned.
int CompareReturnedOrders(int32_t a, int32_t b, int column, bool ascending);

// The order's category for the reason filter (ReturnCategory); -1 when it has none.
int ReturnedOrderCategory(const OrderRecord& order);

struct ReturnedFilter {
  bool timeOn = false;
  bool reasonOn = false;
  int reasonChoice = 0;  // the combo's item: category + 1
  std::string_view fromText, toText;  // "hh:mm:ss"
};
// The returned orders (state 6) of the whole table the filter keeps, in
// table order; mode 0 keeps every one. False when the to-time is earlier
// than the from-time (nothing kept).
bool FilterReturnedOrders(const ReturnedFilter& filter, int mode, std::vector<int32_t>& out);

// The text colour of a row's first ten cells from the "Pending Order" colours
// (background, buy, sell, stop-loss buy, stop-loss sell).
struct ReturnedRowColours {
  platform::ColorRef background = 0xFFFFFF;
  platform::ColorRef buy = 0, sell = 0, stopLossBuy = 0, stopLossSell = 0;
};
inline constexpr platform::ColorRef kReturnedSpreadColour = platform::RGB(38, 187, 128);
platform::ColorRef ReturnedRowTextColour(const OrderRecord& order, const ReturnedRowColours& colours);

// The order entry's client fields for a re-submitted order: the short id
// (207) and the complete id (193) of its row in the short client list, or
// the order's own id in 207; OWN orders keep 193 empty and 207 disabled.
struct ShortClientLists;
struct ResubmitClient {
  std::string shortClient, client;
  bool shortEnabled = true;
};
ResubmitClient ResolveResubmitClient(const ShortClientLists* lists, const OrderRecord& order);

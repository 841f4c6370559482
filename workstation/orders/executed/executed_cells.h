// What the fully executed orders list shows and saves of one order, made
// from the order record and its scrip alone so it is checked without the
// window: the eight columns' texts, the row's text colour and the line of
// the pipe-separated save that the report printer reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/scrip_master_record.h"
#include "platform/window/gdi.h"
#include "workstation/orders/book/order_record.h"

struct ExecutedColumn {
  std::string_view header;
  int width;  // pixels
  bool right;
};
inline constexpr int kExecutedColumnCount = 8;
inline constexpr ExecutedColumn kExecutedColumns[kExecutedColumnCount] = {
    {"B/S", 35, false},     {"Scrip", 100, false},  {"Qty", 80, true},          {"AvgRate", 80, true},
    {"Client ID", 110, false}, {"Time", 70, false}, {"Ord ID", 135, false}, {"Client Type", 70, false},
};

// The text of a column (0 to 7); `scrip` is the order's scrip, null while unknown.
std::string ExecutedCellText(const OrderRecord& order, const ScripMasterRecord* scrip, int column);
// The row's text colour by side and order type; none keeps the list's own.
std::optional<platform::ColorRef> ExecutedRowTextColour(const OrderRecord& order);

// One order in the save of the non-currency (currency = false) or the
// currency orders.
struct ExecutedSaveLine {
  enum Kind {
    kWritten,   // `text` is the line, its line feed included
    kSkipped,   // not an order of this save (scrip unknown, or the other kind)
    kRefused,   // a text field holds the separator or a line end: the row would shift columns
  } kind = kSkipped;
  std::string text;
};
ExecutedSaveLine ExecutedOrderSaveLine(const OrderRecord& order, const ScripMasterRecord* scrip, bool currency);

// The texts of the pending orders list's eleven columns. Rows hold no texts:
// the list asks for a cell when it draws it, so a redraw always shows the
// OrderRecord's current values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "workstation/orders/book/order_record.h"

enum PendingColumn : int {
  kPendingSide = 0,
  kPendingTotalQty,
  kPendingRevealedQty,
  kPendingScripCode,
  kPendingScripId,
  kPendingRate,
  kPendingClientId,
  kPendingTime,
  kPendingOrderId,
  kPendingClientType,
  kPendingRetainTill,
  kPendingColumnCount,
};

struct PendingColumnSpec {
  std::string_view text;
  int width;
  bool right;
};
inline constexpr PendingColumnSpec kPendingColumns[kPendingColumnCount] = {
    {"B/S", 39, false},       {"Total Qty", 72, true}, {"Rev Qty", 89, true},   {"SCode", 66, true},
    {"Scrip ID", 91, false},  {"Rate", 88, true},      {"Client ID", 88, false}, {"Time", 70, false},
    {"Ord ID", 132, false},   {"Client Type", 135, false}, {"Retain Till", 150, false},
};

// What a cell needs of the order's scrip; `known` false when the order has no scrip index.
struct PendingCellScrip {
  bool known = false;
  int32_t code = 0;
  std::string_view id;  // display id, trailing blanks are removed here
  char segment = 'E';
  bool qel = false;     // a contract of the newer platform
};

// A two-leg order the host returned whose legs' limits could not be given
// back stays listed: its "Retain Till" cell says so, and Change and Delete refuse it.
inline constexpr std::string_view kReturnedListedCell = "RETURNED";
inline constexpr std::string_view kReturnedListedRefusal = "Returned Order : Cannot be Changed or Deleted";

std::string PendingCellText(const OrderRecord& order, const PendingCellScrip& scrip, int column);
// "IOC", "EOSESS", "EOTODY" for 0, 1, 2; empty for any other value.
std::string_view RetentionText(uint16_t retention);

// The stop-loss order request: one StopLossRecord as the 128-byte 1025
// OrderRequest of order type 'P', actions 40 to 45, queued through
// SendHostRequest with the slot bookkeeping every order sender keeps.
#pragma once

#include <cstdint>

#include "protocol/order_request.h"

// Conversion kinds of the stop-loss requests (they only reach the byte-order hook).
inline constexpr int32_t kStopLossConvertEntry = 'U';   // a new order, a single modification
inline constexpr int32_t kStopLossConvertBatch = 'S';   // a batch modification
inline constexpr int32_t kStopLossConvertDelete = 'T';  // deletions

// The request of record `index` for `action` ('A', 'U' or 'D'); for 'U'
// `newTotal` is the new total quantity (the record holds the change). False
// for an index outside the table or an unknown action.
bool BuildStopLossRequest(int32_t index, char action, int32_t newTotal, protocol::OrderRequest& q);

// Sends it; the request slot, or -1 when it could not be queued (the
// sender's text is then in the window's status line, the staged booking dropped).
int SendStopLossOrderRequest(int32_t conversionKind, int32_t index, char action);

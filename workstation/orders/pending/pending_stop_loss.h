// What a successful answer to a stop-loss entry or change leaves in its
// stop-loss record: the quantity (a change adds the quantity the stop-loss
// window kept for the record under modification), the exchange's order id,
// the order's time and date, the side and the host's text.
#pragma once

#include <cstdint>

#include "protocol/order_reply.h"
#include "workstation/orders/notices/stop_loss_replies.h"

// Copies `reply` into stop-loss record `index` of the stop-loss table when
// the host accepted it (error code below 1); `keptQuantity` is what the
// stop-loss window holds for the record under modification. False (nothing
// written) for a refusal, no table or an index outside it.
bool UpdateStopLossFromReply(int32_t index, const protocol::OrderReply& reply, int32_t keptQuantity);

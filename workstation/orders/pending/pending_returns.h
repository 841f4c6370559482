// Orders the host returns whole scrips of (notice 1169, "Call Auction Fail"):
// every live order of a listed scrip leaves the pending book for the
// returned book, and its limit booking is given back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/returned_notices.h"

inline constexpr uint32_t kReturnedScripsNotice = 1169;
inline constexpr size_t kReturnedScripsNoticeSize = sizeof(protocol::ReturnedOrderDownloadRecord1169);
inline constexpr int kReturnedScripsMaxCodes = 250;
static_assert(sizeof(protocol::ReturnedOrderDownloadRecord1169::scripCodes) == kReturnedScripsMaxCodes * 4);

// The notice's bytes (ReturnedOrderDownloadRecord1169). The count is bounded by 250 and by the bytes received. Answers the number
// of orders returned.
int ReturnOrdersOfScrips(const uint8_t* message, size_t size);

// The value of an order's remainder that its limits held: rate x pending
// quantity; for currency contracts the whole rupees of the rate x pending
// quantity x lot. Sold options are valued by the limits (their exposure).
double ReturnedOrderValue(int32_t rate, int32_t pendingQty, char segment, int32_t lot);

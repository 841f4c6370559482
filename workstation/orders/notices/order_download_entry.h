// One 74-byte entry of an order download page (open orders 1092, returned
// orders 1170 and 1172) as the host sends it, and the one reading of its
// date and time into an order record: the date comes year - 1900, month,
// day, as the gateway writes every download's date, the time hour, minute,
// second. The open and the returned pages both read their entries here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/returned_notices.h"
#include "workstation/orders/book/order_record.h"

// The entry at `bytes` (kDownloadEntrySize bytes the caller has checked are there).
protocol::OrderDownloadEntry ReadOrderDownloadEntry(const uint8_t* bytes);
// The record's OrderStamp from the entry's time and date.
void SetOrderStampFromDownload(OrderRecord& record, const protocol::OrderDownloadEntry& entry);

/*
 * Copies a download entry out of raw page bytes, which need no alignment, and turns its year-first
 * date and its time into an order's stamp.
 */
#include "workstation/orders/notices/order_download_entry.h"

#include <cstring>

protocol::OrderDownloadEntry ReadOrderDownloadEntry(const uint8_t* bytes) {
  protocol::OrderDownloadEntry entry{};
  std::memcpy(&entry, bytes, sizeof entry);
  return entry;
}

void SetOrderStampFromDownload(OrderRecord& record, const protocol::OrderDownloadEntry& entry) {
  SetOrderStampYearFirst(record, entry.time[0], entry.time[1], entry.time[2], entry.date[0], entry.date[1],
                         entry.date[2]);
}

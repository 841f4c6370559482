/*
 * Collects the orders of a buy-back query from packed download records into a table that grows in
 * steps. Allocate prepares the table, AppendRecord adds the orders of each record, and Matches
 * then compares the row count with the total in the end record. Rows at or past count are spare
 * and hold no current order.
 */
#include "workstation/market/buyback/buy_back_rows.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "protocol/buy_back.h"
#include "protocol/byte_reader.h"

BuyBackAppend BuyBackRows::AppendRecord(std::span<const uint8_t> record) {
  if (record.size() < sizeof(protocol::BuyBackOrderDownloadRecord)) return BuyBackAppend::kShortRecord;
  const uint32_t word = protocol::LoadLe32(record.data() + offsetof(protocol::BuyBackOrderDownloadRecord, word));
  const auto stated =
      static_cast<int32_t>(protocol::LoadLe32(record.data() + offsetof(protocol::BuyBackOrderDownloadRecord, count)));
  // A stated count of -1 becomes 0 and 250 becomes 10, so the loop stays inside the record.
  const size_t orders = static_cast<size_t>(std::clamp<int32_t>(stated, 0, protocol::kBuyBackOrdersPerRecord));
  const uint8_t* order = record.data() + offsetof(protocol::BuyBackOrderDownloadRecord, orders);
  for (size_t i = 0; i < orders; ++i, order += sizeof(protocol::BuyBackOrder)) {
    if (count == rows.size()) {
      // With 100 rows and a limit of 150 the next step would make 200, so it is refused. Orders of
      // this record already copied stay counted.
      if (growthLimit != 0 && rows.size() + kBuyBackRowStep > growthLimit) return BuyBackAppend::kTableFull;
      try {
        rows.resize(rows.size() + kBuyBackRowStep);
      } catch (const std::bad_alloc&) {
        return BuyBackAppend::kTableFull;
      }
    }
    BuyBackRow& row = rows[count++];
    row.word = word;
    row.quantity = static_cast<int32_t>(protocol::LoadLe32(order));
    row.rate = static_cast<int32_t>(protocol::LoadLe32(order + 4));
  }
  return BuyBackAppend::kAppended;
}

bool BuyBackRows::Allocate() {
  count = 0;
  try {
    rows.assign(kBuyBackRowStep, BuyBackRow{});
  } catch (const std::bad_alloc&) {
    rows.clear();
    return false;
  }
  return true;
}

bool BuyBackRows::Matches(std::span<const uint8_t> endRecord) const {
  if (endRecord.size() < sizeof(protocol::BuyBackOrdersEnd)) return false;
  const auto total =
      static_cast<int32_t>(protocol::LoadLe32(endRecord.data() + offsetof(protocol::BuyBackOrdersEnd, total)));
  // The sign is tested first, because a negative total would turn into a huge size_t.
  return total >= 0 && static_cast<size_t>(total) == count;
}

std::string BuyBackRateText(int32_t rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", rate / 100.0);
  return text;
}

/*
 * Converts alerts rows between their packed bytes and named values, and lines a table of rows up
 * with a list of scrip ids. Fields sit at fixed byte offsets, which ReadAlertsRow and
 * MakeAlertsRow must keep identical. AlertsInScripOrder sorts the rows, finds each id by binary
 * search and passes a hit through both converters, so its prices are checked on the way; a miss
 * gets the default row.
 */
#include "workstation/market/alerts_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "workstation/market/master_text.h"

namespace {

template <typename T>
T At(const AlertsInfoRecord& row, size_t offset) {
  // memcpy avoids an unaligned read; the offset plus the size of T must stay inside Bytes, as
  // nothing checks it here.
  T value{};
  std::memcpy(&value, row.Bytes + offset, sizeof value);
  return value;
}

template <typename T>
void Put(AlertsInfoRecord& row, size_t offset, T value) {
  std::memcpy(row.Bytes + offset, &value, sizeof value);
}

double SoundPrice(double price) {
  if (!std::isfinite(price) || price < kLowestAlertPrice || price > kHighestAlertPrice) return 0;
  return price;
}

}  // namespace

AlertsRowValues ReadAlertsRow(const AlertsInfoRecord& row) {
  AlertsRowValues v;
  v.scripId = std::string(TextOf(row.Bytes, kAlertsScripIdBytes - 1));
  v.lowPrice = SoundPrice(At<double>(row, 40));
  v.highPrice = SoundPrice(At<double>(row, 48));
  v.reserved56 = At<uint32_t>(row, 56);
  v.bidDeviation = At<uint32_t>(row, 68);
  v.offerDeviation = At<uint32_t>(row, 72);
  v.reserved76 = At<uint32_t>(row, 76);
  v.orderDeleteConfirm = At<uint32_t>(row, 80);
  return v;
}

AlertsInfoRecord MakeAlertsRow(const AlertsRowValues& v) {
  AlertsInfoRecord row{};
  // At most 39 id bytes go into the zeroed row, so a terminating zero remains.
  std::memcpy(row.Bytes, v.scripId.data(), std::min(v.scripId.size(), kAlertsScripIdBytes - 1));
  Put(row, 40, v.lowPrice);
  Put(row, 48, v.highPrice);
  Put(row, 56, v.reserved56);
  Put(row, 68, v.bidDeviation);
  Put(row, 72, v.offerDeviation);
  Put(row, 76, v.reserved76);
  Put(row, 80, v.orderDeleteConfirm);
  return row;
}

AlertsInfoRecord DefaultAlertsRow(std::string_view scripId) {
  AlertsRowValues v;
  v.scripId = std::string(scripId);
  v.bidDeviation = v.offerDeviation = kDefaultAlertDeviation;
  return MakeAlertsRow(v);
}

std::vector<AlertsInfoRecord> AlertsInScripOrder(std::span<const std::string_view> scripIds,
                                                 std::vector<AlertsInfoRecord> rows) {
  // Stability matters for duplicates: equal rows keep their input order and lower_bound returns
  // the first, so the earliest row of a scrip wins.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const AlertsInfoRecord& a, const AlertsInfoRecord& b) { return CompareAlertsInfo(a, b) < 0; });
  std::vector<AlertsInfoRecord> ordered;
  ordered.reserve(scripIds.size());
  for (std::string_view id : scripIds) {
    const AlertsInfoRecord key = DefaultAlertsRow(id);
    const auto found = std::lower_bound(
        rows.begin(), rows.end(), key,
        [](const AlertsInfoRecord& a, const AlertsInfoRecord& b) { return CompareAlertsInfo(a, b) < 0; });
    if (found == rows.end() || CompareAlertsInfo(*found, key) != 0) {
      ordered.push_back(key);
      continue;
    }
    AlertsRowValues carried = ReadAlertsRow(*found);
    // Ids that differ only in trailing blanks match, so the master's spelling replaces the stored
    // one.
    carried.scripId = std::string(id.substr(0, kAlertsScripIdBytes - 1));
    ordered.push_back(MakeAlertsRow(carried));
  }
  return ordered;
}

std::vector<AlertsInfoRecord> AlertsProfileFile::Rows(std::string_view bytes, size_t limit) {
  // Integer division drops a torn tail: bytes for two and a half records with a limit of 10 give
  // two rows.
  const size_t whole = std::min(bytes.size() / sizeof(AlertsInfoRecord), limit);
  std::vector<AlertsInfoRecord> rows(whole);
  for (size_t i = 0; i < whole; ++i) std::memcpy(rows[i].Bytes, bytes.data() + i * sizeof(AlertsInfoRecord), sizeof(AlertsInfoRecord));
  return rows;
}

std::string AlertsProfileFile::Bytes(std::span<const AlertsInfoRecord> rows) {
  std::string bytes(rows.size() * sizeof(AlertsInfoRecord), '\0');
  for (size_t i = 0; i < rows.size(); ++i) std::memcpy(bytes.data() + i * sizeof(AlertsInfoRecord), rows[i].Bytes, sizeof(AlertsInfoRecord));
  return bytes;
}

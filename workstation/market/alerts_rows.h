// The fields of one scrip's alerts row (`AlertsInfoRecord`) and the rule that
// puts a table of rows in scrip master order: row i belongs to scrip master
// index i, a scrip without a row gets the default row, rows of scrips that
// no longer exist are dropped. The start-up loader and the alerts page's
// Load both use it, so a profile stays valid across scrip master changes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workstation/market/profile_master_files.h"

inline constexpr size_t kAlertsScripIdBytes = 40;
inline constexpr uint32_t kDefaultAlertDeviation = 15;
inline constexpr double kLowestAlertPrice = 0.01, kHighestAlertPrice = 21400000.0;

struct AlertsRowValues {
  std::string scripId;
  double lowPrice = 0;   // 'Last Trade <', 0 while off
  double highPrice = 0;  // 'Last Trade >', 0 while off
  uint32_t reserved56 = 0;
  uint32_t bidDeviation = 0;
  uint32_t offerDeviation = 0;
  uint32_t reserved76 = 0;
  uint32_t orderDeleteConfirm = 0;
};

// A stored row's values. A file is outside input: a price that is not
// finite or lies outside 0.01 .. 21,400,000 reads 0 (its alert off).
AlertsRowValues ReadAlertsRow(const AlertsInfoRecord& row);
// A row of these values; the reserved bytes at 60 and 84 are zero.
AlertsInfoRecord MakeAlertsRow(const AlertsRowValues& values);
// A scrip's default row: its id, both prices 0, both deviations 15.
AlertsInfoRecord DefaultAlertsRow(std::string_view scripId);

// `rows` (any order, any scrips) rebuilt for the scrips `scripIds` (in
// scrip master order, as the master writes them): each scrip takes the
// carried fields of the row with its id (blanks at the end ignored) and its
// own id, or the default row.
std::vector<AlertsInfoRecord> AlertsInScripOrder(std::span<const std::string_view> scripIds,
                                                 std::vector<AlertsInfoRecord> rows);
// An alerts profile file (Profile\default.apr or any *.apr): the rows one
// after the other in the scrip master order of its writing, no header.
namespace AlertsProfileFile {
// Its whole rows, at most `limit` (a torn last row is dropped).
std::vector<AlertsInfoRecord> Rows(std::string_view bytes, size_t limit);
std::string Bytes(std::span<const AlertsInfoRecord> rows);
}  // namespace AlertsProfileFile

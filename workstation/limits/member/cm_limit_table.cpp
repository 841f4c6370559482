/*
 * Keeps downloaded limit rows in a vector whose size is the capacity; the first `count` elements
 * are the live rows and the rest is spare. Notice bytes are cut into entries, stored page by page
 * behind the live rows, then sorted, searched and written as cell or CSV text.
 */
#include "workstation/limits/member/cm_limit_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "workstation/limits/member/capital_amounts.h"

void AllocCmLimitTable(CmLimitTable& table) {
  table.rows.assign(size_t(kCmLimitRowsPerBlock), CmLimitRecord{});
  table.count = 0;
  table.growthFailed = false;
}

bool GrowCmLimitTable(CmLimitTable& table) {
  const size_t wanted = table.rows.size() + size_t(kCmLimitRowsPerBlock);
  // With the default ceiling, growth from 999,900 rows to 1,000,000 is allowed and the next one is
  // refused.
  if (wanted > size_t(table.capacityCeiling)) return false;
  table.rows.resize(wanted, CmLimitRecord{});
  return true;
}

void ClearCmLimitRow(CmLimitTable& table, int32_t row) {
  if (row < 0 || size_t(row) >= table.rows.size()) return;
  CmLimitRecord& r = table.rows[size_t(row)];
  r.memberCode = 0;
  r.tradingLimit = 0;
  r.limitUsed = 0;
}

// Scans the live rows from the front, so it works in any sort order and the first match wins.
int32_t FindCmLimitRow(const CmLimitTable& table, int32_t memberCode) {
  for (int32_t i = 0; i < table.count; ++i)
    if (table.rows[size_t(i)].memberCode == memberCode) return i;
  return -1;
}

int CapitalMemberKind(uint8_t memberKind) {
  if (memberKind == 0 || memberKind == '0') return 0;
  if (memberKind == 1 || memberKind == '1') return 1;
  return -1;
}

std::vector<protocol::CapitalInfoEntry> CapitalInfoEntries(const uint8_t* notice, size_t length) {
  std::vector<protocol::CapitalInfoEntry> entries;
  protocol::CapitalInfoNoticeHeader header{};
  if (notice == nullptr || length < sizeof header) return entries;
  std::memcpy(&header, notice, sizeof header);
  const size_t room = (length - sizeof header) / sizeof(protocol::CapitalInfoEntry);
  // The smallest bound wins: a count of 20 with room for 16 gives fourteen, and a negative count
  // gives 0.
  const size_t count = std::min({size_t(std::max<int16_t>(int16_t(header.entryCount), 0)), room,
                                 size_t(protocol::kCapitalInfoEntriesPerPage)});
  entries.resize(count);
  if (count) std::memcpy(entries.data(), notice + sizeof header, count * sizeof(protocol::CapitalInfoEntry));
  // Forces a terminator, so a text that fills its field can still be read as a C string.
  for (auto& e : entries) e.alertText[sizeof e.alertText - 1] = '\0';
  return entries;
}

CapitalPageResult StoreCapitalInfoPage(CmLimitTable& table, const std::vector<protocol::CapitalInfoEntry>& entries) {
  CapitalPageResult result;
  if (table.rows.empty()) AllocCmLimitTable(table);
  for (const protocol::CapitalInfoEntry& e : entries) {
    // Counted before the filter, because the total in the end message is compared with all entries
    // received, not with the rows stored.
    ++table.received;
    if (e.segment == '1' || IsOwnCapitalEntry(e.memberKind)) continue;
    // A store that could not grow takes nothing more: no row is written past its end.
    if (size_t(table.count) >= table.rows.size()) continue;
    CmLimitRecord& r = table.rows[size_t(table.count)];
    r.memberCode = e.memberCode;
    r.tradingLimit = e.allocated;
    r.limitUsed = e.utilised;
    r.availableLimit = e.available;
    // The entry holds hundredths of a per cent: 7550 becomes 75.5.
    r.limitUsedPercent = float(double(e.utilisation) / 100.0);
    r.memberKind = e.memberKind;
    ++table.count;
    ++result.stored;
    // Grows as soon as the last spare row is taken, so the next entry finds room: storing row 100
    // makes the capacity 200.
    if (size_t(table.count) == table.rows.size() && !GrowCmLimitTable(table) && !table.growthFailed) {
      table.growthFailed = true;
      result.growthFailedNow = true;
    }
  }
  return result;
}

namespace {
template <class T>
int Order(T a, T b) {
  // Compares instead of subtracting, so amounts far apart cannot overflow.
  return a < b ? -1 : a > b ? 1 : 0;
}
}  // namespace

int CompareCmLimitRows(const CmLimitRecord& a, const CmLimitRecord& b, int column, bool descending) {
  int key = 0;
  switch (column) {
    case 0:
      key = Order(a.memberCode, b.memberCode);
      if (key == 0) key = Order(a.tradingLimit, b.tradingLimit);
      break;
    case 1: key = Order(a.tradingLimit, b.tradingLimit); break;
    case 2:
    case 4: key = Order(a.limitUsed, b.limitUsed); break;
    case 3: key = Order(a.tradingLimit - a.limitUsed, b.tradingLimit - b.limitUsed); break;
    default: return -1;
  }
  if (key == 0 && column != 0) key = Order(a.memberCode, b.memberCode);
  return descending ? -key : key;
}

void SortCmLimitRows(CmLimitTable& table, int column, bool descending) {
  // An unknown column compares as -1 both ways, which is no valid ordering for std::stable_sort.
  if (column < 0 || column > 4) return;
  // Sorting stops at the live rows; otherwise spare zero rows could move in among them.
  const auto end = table.rows.begin() + table.count;
  std::stable_sort(table.rows.begin(), end, [&](const CmLimitRecord& a, const CmLimitRecord& b) {
    return CompareCmLimitRows(a, b, column, descending) < 0;
  });
}

std::string CmLimitCellText(const CmLimitRecord& row, int column) {
  char text[48];
  switch (column) {
    case 0: return std::to_string(row.memberCode);
    case 1: return LakhsText(row.tradingLimit);
    case 2: return LakhsText(row.limitUsed);
    case 3: return LakhsText(row.availableLimit);
    case 4: std::snprintf(text, sizeof text, "%.02f", double(row.limitUsedPercent)); return text;
    default: return {};
  }
}

std::string CmLimitsCsvText(const CmLimitTable& table) {
  std::string out = "Member Code,Trading Limit,Limit Used,Available Limit,Limit Used(%)\n";
  for (int32_t i = 0; i < table.count; ++i) {
    const CmLimitRecord& r = table.rows[size_t(i)];
    char line[160];
    // The temporary strings live until the call ends, so their c_str() pointers stay valid for it.
    std::snprintf(line, sizeof line, "%d,%20s,%20s,%20s,%.02f\n", r.memberCode, RupeesText(r.tradingLimit).c_str(),
                  RupeesText(r.limitUsed).c_str(), RupeesText(r.availableLimit).c_str(), double(r.limitUsedPercent));
    out += line;
  }
  return out;
}

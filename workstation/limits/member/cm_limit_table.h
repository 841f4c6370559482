// The rows of the CM limits window ("Group Limit" store): one per trading
// member that the clearing member clears, from the capital information
// download pages; their order (CompareCmLimitRows) and their CSV text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/capital_info.h"

struct CmLimitRecord {
  int32_t memberCode = 0;
  int64_t tradingLimit = 0;    // paise
  int64_t limitUsed = 0;
  int64_t availableLimit = 0;
  float limitUsedPercent = 0;  // per cent
  uint8_t memberKind = 0;
};

inline constexpr int32_t kCmLimitRowsPerBlock = 100;

struct CmLimitTable {
  std::vector<CmLimitRecord> rows;  // its size is the store's capacity
  int32_t count = 0;
  int32_t received = 0;  // entries of the current download
  // The largest store the workstation allows itself; past it the store
  // cannot grow and further rows are counted but not stored.
  int32_t capacityCeiling = 1'000'000;
  bool growthFailed = false;
};

// The store of 100 zeroed rows and a row count of 0.
void AllocCmLimitTable(CmLimitTable& table);
// 100 rows more; false (nothing changed) past the ceiling.
bool GrowCmLimitTable(CmLimitTable& table);
void ClearCmLimitRow(CmLimitTable& table, int32_t row);
int32_t FindCmLimitRow(const CmLimitTable& table, int32_t memberCode);

// The member-kind byte, read as the host's 0 or 1 or the gateway's character
// '0' or '1': 0 the clearing member's own entry, 1 a trading member's, -1
// anything else. Every reader of the byte goes through it.
int CapitalMemberKind(uint8_t memberKind);
inline bool IsOwnCapitalEntry(uint8_t memberKind) { return CapitalMemberKind(memberKind) == 0; }

// The entries of one notice, bounded by the received length and by the
// fourteen a page holds.
std::vector<protocol::CapitalInfoEntry> CapitalInfoEntries(const uint8_t* notice, size_t length);

struct CapitalPageResult {
  int32_t stored = 0;
  bool growthFailedNow = false;  // the store just reached its ceiling: the caller says so once
};
// A download page: every entry counted, the trading members' non-equity entries stored.
CapitalPageResult StoreCapitalInfoPage(CmLimitTable& table, const std::vector<protocol::CapitalInfoEntry>& entries);

// < 0, 0, > 0 by the column's key (0 member code, 1 trading limit, 2 and 4
// limit used, 3 trading limit less limit used), ties by member code;
// descending reverses both. Any other column answers -1.
int CompareCmLimitRows(const CmLimitRecord& a, const CmLimitRecord& b, int column, bool descending);
void SortCmLimitRows(CmLimitTable& table, int column, bool descending);

// The list's texts: column 0 "%ld", 1-3 lakhs "%8.2f", 4 "%.02f".
std::string CmLimitCellText(const CmLimitRecord& row, int column);
// The CSV save: a header line and one line per row in table order.
std::string CmLimitsCsvText(const CmLimitTable& table);

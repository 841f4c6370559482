// Trader limits from a file: the 29-field TRD (3 header lines, '|') or CSV
// (2 header lines, ',') text read into the file table, each field checked,
// with one "Line No. %d Field No.…" text per refusal; the rights word of a
// loaded row; the deletion of a loaded row.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "workstation/limits/admin/trader_limit_tables.h"

struct TraderLimitsLoad {
  std::vector<TraderLimitRecord> rows;  // the lines kept
  std::vector<std::string> errors;
  int dataLines = 0;
  int beeps = 0;
};

// `mainRow` finds a downloaded trader's main row (nullptr when absent).
TraderLimitsLoad LoadTraderLimitsText(const std::string& text, bool trd,
                                      const std::function<const TraderLimitRecord*(int32_t)>& mainRow);
// Into the file table from the main table's traders; the reply line's text
// (and the number of data lines read).
std::string LoadTraderLimitsIntoFileTable(const std::string& text, bool trd, std::vector<std::string>* errors,
                                          int* dataLines = nullptr);
// The row's rights word; bit 24 from the current edited word.
uint32_t BuildRightsFromLoadedRow(const TraderLimitRecord& row, uint32_t current);
// Moves the rows after `row` up and clears the last; false for a bad row.
bool DeleteLoadedRow(int row);
// The cleared file row (trader 0, ' ' flags, -2 limits).
TraderLimitRecord ClearedLoadedRow();

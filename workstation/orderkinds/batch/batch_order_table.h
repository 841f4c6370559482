// The batch order table: 1000 records in one zero-filled block that the batch
// order window allocates once and keeps for the whole run, and the two file
// formats its batches are loaded from and saved to.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workstation/orders/batch/batch_order_row.h"

inline constexpr int32_t kBatchTableSize = 1000;
// A file load stops at this many records (one record stays for fast entry).
inline constexpr int32_t kBatchFileCapacity = 999;

using BatchOrderTable = std::array<BatchOrderRecord, kBatchTableSize>;

// The table, null until AllocateBatchOrderTable and after FreeBatchOrderTable.
BatchOrderTable* BatchTable();
// 1, or 0 after the box "GlobalAlloc for DataInfo Failed" ("error").
int AllocateBatchOrderTable();
void FreeBatchOrderTable();
// The record at `position`, or null outside the table (or without one).
BatchOrderRecord* BatchRecordAt(int32_t position);

// The first position at or after `start`, below 1000, whose record is free; -1.
int32_t FindFreeBatchOrderRecord(int32_t start);
// Every record a load stored and nobody listed yet becomes free again.
void ReleaseLoadedBatchOrders();
// Moves the records that are not free to the front in their order; the rest
// zero-filled. Every record's index is its position again.
void CompactBatchOrderTable();

// A fixed text field up to its NUL or its width.
template <size_t N>
std::string BatchField(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string(field, n);
}
// Copies at most N - 1 characters and ends the field there (zero-filled).
template <size_t N>
void SetBatchField(char (&field)[N], std::string_view text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : '\0';
}

// ---- Batch order files ---------------------------------------------------------

enum class BatchFileFormat { Csv, Pipe };

// CSV for a name whose text after its last point is exactly "CSV" or "csv";
// the pipe format for every other name.
BatchFileFormat BatchFileFormatOf(std::string_view fileName);

inline constexpr std::string_view kBatchFileFilter = "Data File (*.CSV)|*.CSV|Data Files(*.DOT)|*.DOT|";
inline constexpr std::string_view kBatchFileFolder = "User";
// The header the workstation writes.
inline constexpr std::string_view kBatchCsvHeader =
    "Buy/Sell,Qty,Rev.Qty,Scrip Code,Rate,Short/Client ID,Retention Status,Client Type,Order Type";

// True when `line` (its line end included or not) is a valid CSV header: the
// nine column names in order, any case, empty pieces skipped, nothing more.
bool CheckCsvBatchHeader(std::string_view line);

// Longest line a read takes; the rest of a longer line is its own read.
inline constexpr size_t kBatchLineWidth = 199;

// The lines of a batch file, the line end removed. A line longer than 199
// characters is one line marked `overlong` (its first 199 characters kept):
// the loader refuses it as one record, never reading its tail as another.
struct BatchFileLine {
  std::string text;
  bool overlong = false;
};
std::vector<BatchFileLine> SplitBatchFileLines(std::string_view content);

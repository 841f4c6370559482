// The buy-back orders of the scrip queried, as the download records bring
// them: a table that starts with 100 zeroed rows and grows by 100 at a time.
// The records' fields are read by offset, never bound in place (the records
// are packed), and a record's count is bounded by the ten orders it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct BuyBackRow {
  uint32_t word = 0;  // the download record's word, not shown
  int32_t quantity = 0;
  int32_t rate = 0;   // hundredths
};

inline constexpr size_t kBuyBackRowStep = 100;

enum class BuyBackAppend {
  kAppended,
  kShortRecord,  // fewer bytes than a download record: nothing taken
  kTableFull,    // the table could not grow: the rows so far stay
};

struct BuyBackRows {
  std::vector<BuyBackRow> rows;  // capacity = rows.size(); the window makes the first 100
  size_t count = 0;
  // Set by tests: the table refuses to grow past this many rows (0: no limit).
  size_t growthLimit = 0;

  size_t Capacity() const { return rows.size(); }
  void Reset() { count = 0; }
  // The first 100 zeroed rows; false when they cannot be had.
  bool Allocate();
  // Appends the orders of one 92-byte download record, growing first when full.
  BuyBackAppend AppendRecord(std::span<const uint8_t> record);
  // The row count equals the end record's total.
  bool Matches(std::span<const uint8_t> endRecord) const;
};

// "%.2f" of the rate in rupees.
std::string BuyBackRateText(int32_t rate);

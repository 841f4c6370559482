// The cell texts of the scrip-wise window (MPOSITION, over NetPositionEntry
// rows) and of the net position details window (NPDETAILS, over
// NpDetailsNetPosRecord rows), its running totals' texts, and the lines of
// their saves: the MPOSITION and NPDETAILS CSVs and the "SCRIPCLIENTWISE"
// '|' file. Amounts are rounded halves away from zero.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/csv_field.h"

#include "workstation/trades/positions/scrip/np_details_store.h"

inline constexpr int kScripPositionColumns = 9;
inline constexpr int kNpDetailsColumns = 12;

struct PositionColumn {
  std::string_view header;
  int width;
  bool right;
};
extern const PositionColumn kScripPositionColumnList[kScripPositionColumns];
extern const PositionColumn kNpDetailsColumnList[kNpDetailsColumns];

// What a row is valued with: a currency scrip's multiplier, else plain.
struct CellScrip {
  bool currency = false;
  int32_t multiplier = 1;
};

// MPOSITION: label and code are the scrip's (or "DMA" / "999999").
std::string ScripPositionCell(int column, std::string_view label, int32_t scripCode, double buyValue, int32_t buyQty,
                              double sellValue, int32_t sellQty, const CellScrip& scrip);
// Total net value ("%8.2f") and the other three totals ("%8I64d.%02ld"); "0" when exactly zero.
std::string TotalNetValueText(double total);
std::string TotalAmountText(double total);

// NPDETAILS.
std::string NpDetailsCell(int column, const NpDetailsNetPosRecord& row, const CellScrip& scrip, bool admin);

// "SCRIPCLIENTWISE|..." header fields.
struct ScripClientwiseHeader {
  std::string scripId;  // blank padded, or "DMA"
  int32_t memberId = 0;
  int day = 0, month = 0, year = 0;  // two-digit year
  int hour = 0, minute = 0, second = 0;
  int32_t traderId = 0;
};
std::string ScripClientwiseHeaderLine(const ScripClientwiseHeader& header);
// One row line; empty when the client id holds '|' or a line end (left out).
std::string ScripClientwiseLine(const NpDetailsNetPosRecord& row, const CellScrip& scrip, bool admin);

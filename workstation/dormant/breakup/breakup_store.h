// The client break-up of a member's scrips: per scrip its position split
// into four client categories (PD, SD, PC, SC, VB, SB each), beside the
// cumulative position till yesterday and today's gross trading. The store
// keeps the working rows the windows show and change and, at the same index,
// the saved rows Revert restores from; both grow together by 100 rows.
//
// Beside the store: the host's pages (1201), the requests (1201, 1202,
// 1203), the break-up file's lines ("|"-separated, 40 fields), the checks of
// the position details window and the carry-forward value.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/back_office_reports.h"

struct BreakupClientEntry {
  int16_t clientCode = 0;  // 1 "FI", 2 "OWN", 3 "C", 4 "WH"
  int32_t pd = 0, sd = 0, pc = 0, sc = 0, vb = 0, sb = 0;
};

struct BreakupRecord {
  int32_t scripCode = 0;
  int32_t rate = 0;  // paise
  std::string scripId;
  std::array<BreakupClientEntry, 4> clients{};
  int32_t cumPd = 0, cumSd = 0, cumPc = 0, cumSc = 0, cumVb = 0, cumSb = 0;
  int32_t cumNetPosition = 0;
  int32_t grossPurchase = 0, grossSale = 0, badGrossPurchase = 0, badGrossSale = 0;
  int32_t state = 0;  // 2 from the host, 1 a change the host accepted, 0 loaded or changed here
  std::string message;  // the host's text for the scrip's last request
};

inline constexpr size_t kBreakupGrowth = 100;

struct BreakupStore {
  std::vector<BreakupRecord> working, saved;
  int32_t rowCount = 0;
  int32_t listCount = 0;  // rows 0..listCount-1: the sort, the file loader's lookup, the carry-forward value
  size_t rowLimit = 1'000'000;  // the most rows the blocks may hold

  int32_t Capacity() const { return int32_t(working.size()) - 1; }
  // 100 rows more in both arrays; false (nothing changed) past the limit.
  bool Grow();
  BreakupRecord* Row(int32_t i) { return i >= 0 && size_t(i) < working.size() ? &working[size_t(i)] : nullptr; }
};

// The first 100 rows (`first`) or 100 more, in both arrays; false with the
// failure's text ("Memory allocation failure for main breakup data" ...).
bool AllocBreakupStore(BreakupStore& store, bool first, std::string* failure);

// Stores one 1201 page (`length` bytes received): entries past the page's
// four or past what arrived are not read. An entry whose scrip is not in the
// scrip master (`scripId` answers nullopt) is told through `missing` and
// skipped; one with a client code outside 1..4 is skipped whole. The rows
// stored.
int32_t AddBreakupDataPage(BreakupStore& store, const uint8_t* page, size_t length,
                           const std::function<std::optional<std::string>(int32_t code)>& scripId,
                           const std::function<void(int32_t code)>& missing, std::string* growFailure = nullptr);

// Rows 0..listCount-1 sorted by scrip code (whole rows; rows of one code
// keep their order) and copied to the saved rows.
void SortBreakupRows(BreakupStore& store);
int32_t FindBreakupRow(const BreakupStore& store, int32_t scripCode);
void BackupBreakupRow(BreakupStore& store, int32_t row);
void RestoreBreakupRow(BreakupStore& store, int32_t row);
void ResetBreakupStates(BreakupStore& store);

// ---- Requests ---------------------------------------------------------------------
protocol::BreakupDownloadRequest BreakupDownloadQuery(uint16_t subTraderId);
protocol::BreakupChangeRequest BreakupChangeQuery(const BreakupRecord& row, uint16_t subTraderId);
protocol::BreakupDetailRequest BreakupDetailQuery(const BreakupRecord& row, uint16_t subTraderId);

// ---- The break-up file --------------------------------------------------------------
// The break-up file ("BU%02d%02d%02d.DAT" in the export folder, or one the
// member picks): one text line a scrip of 40 "|"-separated fields, every line
// ending in "|": the scrip code; four groups of client code, PD, SD, PC, SC,
// VB, SB; Cum PD, Cum SD, Cum PC, Cum SC, Cum VB, Cum SB, the cumulative net
// position, the gross purchase and sale, the bad-delivery gross purchase and
// sale. Lines are read with at most 999 characters.
struct BreakupDataFile {
  static constexpr size_t kFields = 40;
  static constexpr size_t kLineCharacters = 999;
};
std::string FormatBreakupLine(const BreakupRecord& row);
// The error text of a parse error number (1 to 21).
std::string_view BreakupParseErrorText(int error);
// One line (without its newline) into the row of its scrip among the list
// count's rows: 0, or the error number; fields before a failing one are kept.
int ParseBreakupLine(BreakupStore& store, std::string_view line, int32_t* rowOut = nullptr);
// "BU%02d%02d%02d.DAT" of the trading date.
std::string BreakupFileName(int day, int month, int twoDigitYear);
// Lines of `rows` (working rows by index) into `path` ("wt"): the status text.
std::string SaveBreakupFile(const BreakupStore& store, const std::vector<int32_t>& rows, const std::string& path);

// ---- The carry-forward value and the details checks -------------------------------------
// Over the saved rows 0..listCount-1: sum of (PC + SC + SB) x rate / 100, in
// lakhs, "%10.2f L"; empty when 0. Computed in 64 bits.
std::string CarryForwardValueText(const BreakupStore& store);

struct BreakupTotals {
  int64_t pd = 0, sd = 0, pc = 0, sc = 0, vb = 0, sb = 0;
};
BreakupTotals ComputeBreakupTotals(const BreakupRecord& row);
// Net position minus the client entries' PC + PD - SC - SD + SB - VB.
int64_t NetPositionDifference(const BreakupRecord& row);
// 0 passes, 1 "Mismatch in Net Position", 4 "Cum. SB cannot be > prev. day's".
int ValidateBreakupSubmit(const BreakupRecord& row);
std::string_view BreakupSubmitErrorText(int error);

// The details window's change of one client entry from its five fields
// (PD, PC, SD, SC, SB texts): "" when every value went in, else the
// failure text (values before the failing one are stored).
std::string ChangeBreakupClient(BreakupClientEntry& entry, const std::array<std::string, 5>& pdPcSdScSb,
                                int32_t marketLot);
bool IsMarketLotMultiple(int64_t quantity, int32_t marketLot);
// A detail answer's client entries into the row (state 2): the code always,
// the quantities when the code is 1..4.
void ApplyBreakupDetailReply(BreakupRecord& row, const protocol::BreakupDetailReply& reply);
std::string_view GetBreakupClientLabel(int16_t clientCode);

// A break-up file read line by line into the store (at most 999 characters
// a line; a longer line is one erroneous line, not cut into two). Good lines
// set their row's state to 0 and empty its message.
struct BreakupLoadResult {
  bool opened = false;
  int lines = 0;
  int bad = 0;
  std::vector<std::string> errors;  // "%d : %s"
  std::vector<int32_t> loadedRows;
};
inline constexpr std::string_view kBreakupLineTooLong = "Line longer than 999 characters";
BreakupLoadResult LoadBreakupFileLines(BreakupStore& store, const std::string& path);

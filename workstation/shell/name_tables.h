// The small name tables the other-message dispatcher and the windows it feeds
// read: the trading session names of the session broadcasts, the index short
// names by underlying code, the index table the index windows show, the index master table and the return-kind names of
// the returned-orders window's filter.
//
// Written on the main thread only: the main window's creation fills the index
// table and the return-kind names; the index window's loader fills the
// index master table. One instance for the run through NameTables(); a test
// starts from a fresh one with ResetNameTables().
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr int kSessionNameCount = 5;      // numbers 1 to 5
inline constexpr int kIndexNameCount = 24;       // underlying codes 1 to 24
inline constexpr int kIndexWindowRowCount = 50;
inline constexpr int kReturnKindNameCount = 6;

#pragma pack(push, 1)
// One row of the index table: values in hundredths of an index point.
struct IndexRow {
  int32_t high;
  int32_t low;
  int32_t open;
  int32_t close;          // of the last broadcast entry
  int32_t previousClose;  // of the last entry before the market's closing (status below 4)
  int32_t current;
  int32_t indexCode;      // -1 in a slot not in use
  int32_t masterPosition; // the index master's row, -1 while unresolved
  char shortName[8];      // at most 7 characters
  char displayName[21];   // at most 20 characters, '&' doubled
};

// One index of the index master file, as its loader keeps it.
struct IndexMasterEntry {
  uint32_t code;
  char shortName[7];
  char displayName[21];  // the long name with every '&' written twice
  char longName[24];
};
#pragma pack(pop)

// The latest values of the exchange's indices, one row per index master entry.
struct IndexTable {
  std::array<IndexRow, kIndexWindowRowCount> rows{};
  int32_t count = 0;  // rows in use, 0 to 50
};

struct NameTablesState {
  IndexTable indexTable;
  // Filled by the index master's loader; empty and not loaded until then.
  std::vector<IndexMasterEntry> indexMaster;
  bool indexMasterLoaded = false;
  std::array<char[15], kReturnKindNameCount> returnKindNames{};
};

NameTablesState& NameTables();
void ResetNameTables();

// "Pre-open / Order Entry Session" .. "Post Closing Session" for 1 to 5; an
// empty text for any other number.
std::string_view SessionName(int32_t number);
// The index short name of an underlying code 1 to 24 ("MORVAL" for 1); an
// empty text for any other code.
std::string_view IndexShortName(int32_t underlyingCode);

// Every index table slot to code -1, master position -1, values 0 and both
// names empty; no row in use.
void InitIndexWindowRows();
// The first slot, from slot 0, whose index code is that code; -1 when none is.
int32_t FindIndexWindowRow(int32_t indexCode);
// The six return kinds, in the order the filter lists them after "-Select-".
void InitReturnKindNames();
// The index master row of that code; -1 when absent or when the table is not loaded.
int32_t FindIndexByCode(uint32_t code);

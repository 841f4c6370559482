// The small name tables the other-message dispatcher and the windows it feeds
// read: the trading session names of the session broadcasts, the index short
// names by underlying code, the index value table the index window shows
// (its first fields), the index master table and the return-kind names of
// the returned-orders window's filter.
//
// Written on the main thread only: the main window's creation fills the index
// value table and the return-kind names; the index window's loader fills the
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
// The first fields of a row of the index value table; the rest of the row
// belongs to the index window.
struct IndexWindowRow {
  int32_t code;        // -1 for a free row
  int32_t value;       // -1 until the index's value arrives
  char shortName[8];   // at most 7 characters
  char name[22];       // at most 21 characters
};

// One index of the index master file, as its loader keeps it.
struct IndexMasterEntry {
  uint32_t code;
  char shortName[7];
  char displayName[21];  // the long name with every '&' written twice
  char longName[24];
};
#pragma pack(pop)

struct NameTablesState {
  std::array<IndexWindowRow, kIndexWindowRowCount> indexWindowRows{};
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

// Every index value table row to code -1, value -1 and both names empty.
void InitIndexWindowRows();
// The six return kinds, in the order the filter lists them after "-Select-".
void InitReturnKindNames();
// The index master row of that code; -1 when absent or when the table is not loaded.
int32_t FindIndexByCode(uint32_t code);

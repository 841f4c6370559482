/*
 * Keeps one process-wide set of small tables and answers lookups over them. Session and index
 * names come from constant arrays addressed by a one-based number, while the index table, the
 * index master and the return-kind names live in the single state object behind NameTables().
 * InitIndexWindowRows() has to run before FindIndexWindowRow(): a fresh state has code 0 in the
 * slots, so a search for 0 would find slot 0.
 */
#include "workstation/shell/name_tables.h"

#include <cstring>

namespace {

constexpr std::array<std::string_view, kSessionNameCount> kSessionNames = {
    "Pre-open / Order Entry Session", "Pre-open / Matching Session", "Continuous Trading Session",
    "Closing Session", "Post Closing Session"};

// The flagship index first, then the exchange's size and sectoral indices.
constexpr std::array<std::string_view, kIndexNameCount> kIndexShortNames = {
    "MORVAL", "VRX100", "VRX200", "VRX500", "VRXMID", "VRXSML", "VRXAUT", "VRXBNK",
    "VRXCDG", "VRXCAP", "VRXFMC", "VRXHLT", "VRXIT",  "VRXMET", "VRXOIL", "VRXPOW",
    "VRXRLT", "VRXTEC", "VRXPSU", "VRXTEL", "VRXENR", "VRXFIN", "VRXIND", "VRXMAT"};

constexpr std::array<std::string_view, kReturnKindNameCount> kReturnKindNames = {
    "END OF SESSION", "PCAS", "RRM", "SPOS", "OTHER", "MASSCANCEL"};

// "END OF SESSION" is the longest of the six at 14 characters; the strict comparison keeps the
// fifteenth byte for the closing zero.
static_assert(sizeof(NameTablesState::returnKindNames[0]) > kReturnKindNames[0].size());

}  // namespace

NameTablesState& NameTables() {
  static NameTablesState state;
  return state;
}

void ResetNameTables() { NameTables() = NameTablesState{}; }

std::string_view SessionName(int32_t number) {
  if (number < 1 || number > kSessionNameCount) return {};
  return kSessionNames[static_cast<size_t>(number - 1)];
}

std::string_view IndexShortName(int32_t underlyingCode) {
  if (underlyingCode < 1 || underlyingCode > kIndexNameCount) return {};
  return kIndexShortNames[static_cast<size_t>(underlyingCode - 1)];
}

void InitIndexWindowRows() {
  IndexTable& table = NameTables().indexTable;
  for (IndexRow& row : table.rows) {
    row = IndexRow{};
    row.indexCode = -1;
    row.masterPosition = -1;
  }
  table.count = 0;
}

int32_t FindIndexWindowRow(int32_t indexCode) {
  // After InitIndexWindowRows() a search for -1 gives the first free slot, not "absent".
  const auto& rows = NameTables().indexTable.rows;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].indexCode == indexCode) return static_cast<int32_t>(i);
  return -1;
}

void InitReturnKindNames() {
  auto& names = NameTables().returnKindNames;
  for (size_t i = 0; i < names.size(); ++i) {
    // The zero fill supplies the terminator, since the copy below brings over only the characters.
    std::memset(names[i], 0, sizeof names[i]);
    std::memcpy(names[i], kReturnKindNames[i].data(), kReturnKindNames[i].size());
  }
}

int32_t FindIndexByCode(uint32_t code) {
  const NameTablesState& tables = NameTables();
  if (!tables.indexMasterLoaded) return -1;
  for (size_t i = 0; i < tables.indexMaster.size(); ++i)
    if (tables.indexMaster[i].code == code) return static_cast<int32_t>(i);
  return -1;
}

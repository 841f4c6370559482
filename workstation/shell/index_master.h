// The index master "SNPINDICES.Mas" of the "Master files" folder: 32-byte
// records (code, short name, long name) read at the main window's creation
// into `NameTables().indexMaster` and the index value table's rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/name_tables.h"

inline constexpr size_t kIndexMasterRecordSize = 32;

// The records of the file's bytes (a trailing partial record is ignored).
std::vector<IndexMasterEntry> ParseIndexMaster(std::string_view bytes);
// The long name trimmed on the right with every '&' doubled, at most 20
// characters, never ending inside a doubled pair.
std::string IndexDisplayName(std::string_view longName);
// Reads the file (its opener reports one that cannot be opened), fills the
// index master and the first 50 index rows; false when there is no file.
bool LoadIndexMaster(ScripMasterState& master, const std::filesystem::path& file);

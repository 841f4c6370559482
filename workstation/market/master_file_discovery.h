// Which master files the workstation loads: the newest file of each kind in
// "Master files" by the date in its name (and the one before it, which the
// clean-up keeps), the record counts that size the stores, and the files kept
// read for the loaders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "workstation/market/scrip_master_state.h"

// The fixed facts of one kind: its search pattern in "Master files", the exact
// name length, where the date stands and how many digits it has.
struct MasterKindInfo {
  const char* pattern;
  size_t nameLength;
  size_t dateAt;
  int dateDigits;
};
const MasterKindInfo& MasterKindOf(int kind);

// The "Master files" folder of the installation.
std::filesystem::path MasterFilesFolder(const ScripMasterState& state);

// Picks the newest and the previous file of a kind (0..8), keeps both paths
// and returns the newest; empty when none. A missing master shows its box and,
// for the masters the workstation cannot run without, sets endWorkstation.
std::filesystem::path FindMasterFiles(ScripMasterState& state, int kind);

// Reads the file for kind 0, 1 or 4, keeps it for that kind's loader and
// returns the number of data lines after the first (0 when it cannot be read).
int32_t CountMasterRecords(ScripMasterState& state, const std::filesystem::path& path, int kind);

// Reads a whole file; when it cannot be opened shows "Error Opening [%s] File".
bool OpenFileAndGetSize(ScripMasterState& state, const std::filesystem::path& path, std::string& bytes);
bool OpenFileAndGetSize(ScripMasterState& state, const std::filesystem::path& path, platform::FileBlock& bytes);

// Finds and reads the fixed-record scrip master, sets the equity count and reads its trailer.
// A file whose records do not read as scrip records is refused with "File Read Error":
// it gives no scrips (count 0) and the reason goes to the load problems.
bool OpenScripMasterFile(ScripMasterState& state);

// Why the first `records` 97-byte records of a fixed-record scrip master are
// not scrip records (empty when they are): each needs a scrip code above 0, a
// scrip id that is not empty, and its text fields (id, name, group, the two
// no-delivery dates) NUL-terminated within their widths with only printable
// characters before the NUL. A text file or random bytes fail at once.
std::string ScripMasterRecordFault(std::string_view bytes, int32_t records);
// Finds and counts the equity derivative contract and spread masters.
void CountDerivativeContracts(ScripMasterState& state);
// Find, read and count the currency contract and spread masters.
void FindCurrencyContractMaster(ScripMasterState& state);
void FindCurrencySpreadMaster(ScripMasterState& state);
// "series.mas" and "product.mas", after a new series and product master arrived.
void CountSeriesMaster(ScripMasterState& state);
void CountProductMaster(ScripMasterState& state);

// The start-up's discovery: the text scrip master or else the fixed-record
// one, then the currency and equity derivative masters. Stops early when a
// missing master ends the workstation.
void DiscoverMasterFiles(ScripMasterState& state);

// At exit: deletes every file of each master family that is neither the newest
// nor the previous file kept for it.
void DeleteOldMasterFiles(ScripMasterState& state);

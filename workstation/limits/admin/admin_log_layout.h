// The byte layouts of the action log's entries and files. Entries are saved
// byte for byte, so each builder writes the file's layout: little-endian
// integers, texts NUL-terminated in zero-filled space.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/admin_log_file.h"
#include "workstation/limits/admin/admin_action_log.h"

struct TraderLimitRecord;

namespace admin_log {

enum Store : int { kTraderWise = 0, kScripWise, kGroupWise, kGeneral, kCurrencyScripWise, kStoreCount };
// The file's four entries are protocol::kAdminLogEntrySize; the currency
// scrip-wise entry is kdp's own.
inline constexpr size_t kEntrySize[kStoreCount] = {protocol::kAdminLogEntrySize[0], protocol::kAdminLogEntrySize[1],
                                                   protocol::kAdminLogEntrySize[2], protocol::kAdminLogEntrySize[3],
                                                   116};
inline constexpr const char* kStoreName[kStoreCount] = {"TrdWiseLmtLog", "SCWiseLmtLog", "GrpWiseLmtLog",
                                                        "GenActLog", "CurrSCWiseLmtLog"};
// The order of the sections in the .adf and .adl files.
inline constexpr Store kFileSections[4] = {kTraderWise, kScripWise, kGroupWise, kGeneral};
inline constexpr size_t kStoreGrowth = 50;
inline constexpr size_t kFileHeaderSize = protocol::kAdminLogHeaderSize;
inline constexpr size_t kAdfEntriesAt = 40;
inline constexpr size_t kJournalHeader = 12;
inline constexpr size_t kTextLength = 47;

// The host clock at one moment.
struct Clock {
  int hour = 0, minute = 0, second = 0, day = 1, month = 1, year = 2000;
};

std::vector<uint8_t> TraderEntry(const TraderLimitRecord& row, const Clock& at, int16_t code, const char* text);
std::vector<uint8_t> FailedDownloadEntry(const Clock& at, int16_t code, const char* text);
std::vector<uint8_t> ScripEntry(const AdminLogScripValues& v, const Clock& at, int16_t code, const char* text);
std::vector<uint8_t> CurrencyScripEntry(const AdminLogScripValues& v, const Clock& at, int16_t code,
                                        const char* text);
std::vector<uint8_t> GroupEntry(const AdminLogGroupValues& v, const Clock& at, int16_t code, const char* text);
std::vector<uint8_t> GeneralEntry(int32_t traderId, const char* action, const Clock& at, const char* text);

// The 36-byte header of both files.
std::vector<uint8_t> FileHeader(int32_t member, const std::array<int32_t, kStoreCount>& counts, const Clock& at);
struct FileCounts {
  int32_t member = 0;
  std::array<int32_t, kStoreCount> counts{};
  int day = 0, month = 0, century = 0, year2 = 0;
};
// The header at `offset`, when it and the sections it counts fit the bytes.
std::optional<FileCounts> ReadFileHeader(std::span<const uint8_t> bytes, size_t offset);

// The lines one save appends to the currency scrip-wise CSV.
std::string CurrencyCsvBlock(const char* date, const Clock& at, const std::vector<uint8_t>& entries, int32_t count);

}  // namespace admin_log

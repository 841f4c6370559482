// The trade rectification log of the workstation run, TradeRectLog: every
// host answer to a batch rectification request, one TradeRectLogRecord each.
// At the trades window's end it is written to three files:
//   "Export/TrdRect<ddmmyy><member><trader 3 digits>.CSV"  appended, one header line when new;
//   "LogFiles/TrdRect<member>.<trader ext>"  the day's checksummed log: the
//       records of the day's earlier runs merged in front, then rewritten;
//   "Export/TrdRect<ddmmyy><member 3 digits>.<trader ext>"  a copy of it without the checksum word.
// The trader extension is the trader id with leading zeros to three digits,
// cut to its first three digits when longer. The checksum word (offset 0) is
// the exclusive or of the words from offset 4 up to, not including, the last
// word: readers of the day log rely on that form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/exchange_clock.h"
#include "common/named_hook.h"
#include "protocol/export_file_header.h"
#include "protocol/trade_rect_log_record.h"
#include "workstation/admin/trade_log.h"

inline constexpr int32_t kTradeRectLogBlock = 1001;

struct TradeRectLogScrip {
  char segment = 'E';
};

// Who writes, where and when.
struct TradeRectLogContext {
  NamedHook<int32_t()> memberId{"TradeRectLogContext::memberId"};
  NamedHook<int32_t()> traderId{"TradeRectLogContext::traderId"};
  NamedHook<std::filesystem::path()> installFolder{"TradeRectLogContext::installFolder"};
  NamedHook<ExchangeDateTime()> now{"TradeRectLogContext::now"};
  NamedHook<std::optional<TradeRectLogScrip>(int32_t scripCode)> findScrip{"TradeRectLogContext::findScrip"};
  // Boxes (text, caption) and one log line per file written or not.
  NamedHook<void(std::string_view text, std::string_view caption)> box{"TradeRectLogContext::box"};
  NamedHook<void(std::string_view line)> log{"TradeRectLogContext::log"};
};

struct TradeRectLogState {
  TradeRectLogContext context;
  std::vector<TradeRectLogRecord> records;  // the block; empty while not allocated
  int32_t count = 0;
  int32_t lastIndex = -1;
  size_t memoryLimitRecords = size_t(1) << 22;  // a growth past it fails (tests lower it)
};
TradeRectLogState& TradeRectLog();
void ResetTradeRectLog();

int AllocTradeRectLog();
int ExpandTradeRectLog();
int32_t InitTradeRectLogRecords(int32_t start);
void FreeTradeRectLog();
// One record from the entry; false when the log could not hold it.
bool AppendTradeRectLog(const TradeLogEntry& entry);
std::span<const TradeRectLogRecord> TradeRectLogRecords();

// The names, relative to the installation folder.
std::string TraderExtension(int32_t traderId);
std::string TradeRectCsvName(const ExchangeDateTime& date, int32_t memberId, int32_t traderId);
std::string TradeRectDayLogName(int32_t memberId, int32_t traderId);
std::string TradeRectExportName(const ExchangeDateTime& date, int32_t memberId, int32_t traderId);

// The files' contents, for the writers and their tests.
protocol::ExportFileHeader TradeRectHeader(char fileType, char fileKind, int32_t memberId, int32_t traderId,
                                           const ExchangeDateTime& now);
std::string TradeRectCsvHeader();
std::string TradeRectCsvLines(std::span<const TradeRectLogRecord> records,
                              const std::function<std::optional<TradeRectLogScrip>(int32_t)>& findScrip);
std::vector<char> TradeRectDayLogBytes(const protocol::ExportFileHeader& header,
                                       std::span<const TradeRectLogRecord> records);
std::vector<char> TradeRectExportBytes(const protocol::ExportFileHeader& header,
                                       std::span<const TradeRectLogRecord> records);
// The records of a day log that belongs to that member, trader and day and
// whose checksum verifies; nullopt otherwise.
std::optional<std::vector<TradeRectLogRecord>> ReadTradeRectDayLog(std::span<const char> bytes, int32_t memberId,
                                                                   int32_t traderId, const ExchangeDateTime& today);

// 1 written; 0 when the log is empty or the file could not be opened or written.
int SaveTradeRectCsv();
// The day's earlier records put before this run's.
void MergeTradeRectLog();
// 1 both files written (the log then empty); 0 when the log is empty; -1 when a file was not written.
int WriteTradeRectLogs();

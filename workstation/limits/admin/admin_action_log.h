// The administrators' action log: every change an administrator (trader id 0
// or 200) makes to traders' limits, rights and passwords, and every limits
// download or its failure, kept in five stores and written, when the
// workstation closes, to "LogFiles\Admin": the day's checksummed .adf, a dated
// .adl copy and the CSV of currency scrip-wise entries.
//
// Every entry is also journaled as it is made, so a workstation that dies
// keeps its entries; the next save merges them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/named_hook.h"

// Action codes of LogAdminAction.
enum AdminActionCode : int16_t {
  kAdminTraderLimitsApplied = 1,
  kAdminTraderSuspended = 3,
  kAdminTraderActivated = 4,
  kAdminAllSuspended = 5,
  kAdminAllActivated = 6,
  kAdminPasswordReset = 7,
  kAdminPasswordChanged = 8,
  kAdminScripLimitAdded = 9,
  kAdminScripLimitUpdated = 10,
  kAdminScripLimitDeleted = 11,
  kAdminGroupLimitsApplied = 12,
  kAdminLimitsCopied = 13,
  kAdminTraderLimitsDownloaded = 16,
  kAdminScripLimitsDownloaded = 17,
  kAdminGroupLimitsDownloaded = 18,
  kAdminTraderDownloadFailed = 19,
  kAdminScripRefreshFailed = 20,
  kAdminGroupRefreshFailed = 21,
  kAdminLimitsCopyFailed = 22,
};

// Index arguments that name no table row.
inline constexpr int32_t kAdminLogAllTraders = -1;
inline constexpr int32_t kAdminLogJustApplied = -2;
inline constexpr int32_t kAdminLogNoRow = -3;

// Appends the entries of the action code (index: a table row, or one of the
// values above). Nothing for a log-on that is not an administrator's. The
// text stored is the first 47 characters.
void LogAdminAction(int32_t index, int16_t actionCode, const char* text);

// Scrip-wise and group-wise values the scrip-wise limits window provides.
struct AdminLogScripValues {
  int32_t traderId = 0;
  int32_t scripCode = 0;
  int32_t buyQty = -1;
  int32_t sellQty = -1;
  std::string scripId;
  char instrumentKind = 0;  // 'X' = currency
};
struct AdminLogGroupValues {
  int32_t traderId = 0;
  double buyValue = -1.0;   // lakhs
  double sellValue = -1.0;
  std::string groupName;
};
// Set by the scrip-wise limits window: a row of its scrip-wise table, of the
// group table, or (index -2) the values of the request just sent.
struct AdminLogSources {
  NamedHook<bool(int32_t index, AdminLogScripValues&)> scripRow{"AdminLogSources::scripRow"};
  NamedHook<bool(int32_t index, AdminLogGroupValues&)> groupRow{"AdminLogSources::groupRow"};
  NamedHook<int32_t()> scripRowCount{"AdminLogSources::scripRowCount"};
  NamedHook<int32_t()> groupRowCount{"AdminLogSources::groupRowCount"};
  NamedHook<int32_t()> windowTrader{"AdminLogSources::windowTrader"};  // the trader the window shows
};
AdminLogSources& AdminLogSourceHooks();

// The log-on the log belongs to.
struct AdminLogContext {
  int32_t loggedTraderId = 0;
  int32_t memberNumber = 0;
  std::filesystem::path installFolder;
  // The host clock: hour, minute, second, day, month, four-digit year.
  NamedHook<void(int (&clock)[6])> hostClock{"AdminLogContext::hostClock"};
  // Reports a failure (a store that cannot grow, a file not written).
  NamedHook<void(const std::string& text)> report{"AdminLogContext::report"};
  // Tells of a step that went well but is worth knowing (a journal recovered).
  NamedHook<void(const std::string& text)> inform{"AdminLogContext::inform"};
};

// Creates the five stores for the log-on (administrators only) and merges a
// journal a dead workstation left. 1 done.
int StartAdminLogs(const AdminLogContext& context);
// Writes the files; 1 when written, 0 when there was nothing to write or the
// dated file could not be written.
int SaveAdminLogs();
// Puts the entries of today's earlier log-ons in front of this log-on's.
void MergeAdminLogFile();
// Frees the stores (after SaveAdminLogs).
void StopAdminLogs();

// Counts of the five stores: trader-wise, scrip-wise, currency scrip-wise,
// group-wise, general.
struct AdminLogCounts {
  int32_t traderWise = 0, scripWise = 0, currencyScripWise = 0, groupWise = 0, general = 0;
};
AdminLogCounts AdminLogEntryCounts();

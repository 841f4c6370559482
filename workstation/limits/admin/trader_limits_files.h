// The trader information table (branch, group and tolerable loss per
// trader, kept in "Sub Systems\TRADERINFO.CSV"), the filter, and the limits
// files: the 29-field export in pipe (.TRD) and CSV forms and the pipe
// summary.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "workstation/limits/admin/trader_limit_tables.h"

inline constexpr const char* kNotAssigned = " Not Assigned";
inline constexpr const char* kAllChoice = " All";

struct TraderInfoEntry {
  int32_t traderId = 0;
  std::string group = kNotAssigned;
  std::string branch = kNotAssigned;
  double tolerableLoss = 0;
};

// Sorted by trader id; grows past 1000 entries (one per trader downloaded).
std::vector<TraderInfoEntry>& TraderInfoTable();

// A branch or group as stored: cut to 15 characters; a separator, a line end
// or a control character refused (false), so no file line can shift.
bool IsStorableAssignment(const std::string& text);

int UpdateTraderInfoEntry(int32_t trader, std::string branch, std::string group, double loss, bool keep);
void AddTraderInfoEntry(int32_t trader, std::string branch, std::string group, double loss, bool keep);
// Reads TRADERINFO.CSV's text into the table, then completes the table from
// the main table. Malformed lines are skipped and counted.
int LoadTraderInfoText(const std::string& text);
std::string TraderInfoText();
std::filesystem::path TraderInfoPath(const std::filesystem::path& installFolder);
void LoadTraderInfoFile(const std::filesystem::path& installFolder);
bool SaveTraderInfoFile(const std::filesystem::path& installFolder);

// The filter's choice lists.
std::vector<std::string> BranchChoices();
std::vector<std::string> GroupChoices(const std::string& branch);
std::vector<std::string> TraderChoices(const std::string& branch, const std::string& group);
// Fills the search copy (each row keeps its main index); the rows found.
int FilterTraderLimits(const std::string& group, const std::string& branch, int32_t trader);

struct ExportDate {
  int day = 1, month = 1, year = 2000;
};
// The export of the rows in the TRD (pipe) or CSV form. A text field holding
// the separator or a line end is written with '_' in its place and counted
// in *replaced.
std::string TraderLimitsExportText(std::span<const TraderLimitRecord> rows, bool trd, int32_t member,
                                   const ExportDate& date, int* replaced = nullptr);
// The summary of the main-table rows (trader id not 0).
std::string TraderLimitsSummaryText(std::span<const TraderLimitRecord> rows, int32_t member, const ExportDate& date);

// The admin log report of `PRNTADMINLOG`: the four sections of an ".adl"
// file (trader limits, scrip-wise limits, group-wise limits, general
// activities), each ticked one printed as its own table from a new page, the
// page numbers running on; ordinary and lending-scheme ("SAd...") layouts.
// The header's counts must fit the file before any section is read.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dorvik/framework/report_sink.h"
#include "dorvik/framework/report_steps.h"
#include "dorvik/records/admin_log_records.h"

namespace dorvik {

// The letter of an action code; a blank where the log names none.
char ActionCodeLetter(int16_t code);
// -1, 0 or 1: the time of day (HHMMSS), then the trader id; the trader id,
// then the time of day.
int CompareAdminLogByTime(const AdminLogEntry& a, const AdminLogEntry& b);
int CompareAdminLogByTrader(const AdminLogEntry& a, const AdminLogEntry& b);

enum class AdminLogSort { kTime, kTraderId };

// The sections as read, in file order.
struct AdminLogData {
  protocol::AdminLogLayout layout;
  std::array<std::vector<AdminLogEntry>, 4> sections;
};

// The ticked sections' tables, in their fixed order.
void PrintAdminLog(ReportWriter& out, const AdminLogData& data, const std::array<bool, 4>& ticked, bool lendingFile,
                   int recordsPerPage);

// Load File's checks: ".adl" in the path, the file opens.
bool CheckAdminLogFile(const std::filesystem::path& path, ReportUi& ui);

struct AdminLogInput {
  std::filesystem::path path;
  std::string name;
  bool lendingFile = false;
};

struct AdminLogOptions {
  std::array<bool, 4> ticked{true, true, true, true};
  AdminLogSort sort = AdminLogSort::kTime;
  bool toFile = false;
  std::string outName;
  std::string recordsPerPage = "25";
  std::filesystem::path outputFolder;
};

enum class AdminLogEnd {
  kCancelled,   // printed, refused or answered No: as after "&Cancel"
  kOutputRefused,  // the output's name or opening: the file stays loaded, the name cleared
  kKept,        // no section ticked, or no file: the dialog unchanged
};
struct AdminLogResult {
  AdminLogEnd end = AdminLogEnd::kKept;
  int recordsPerPage = 25;
  bool perPageReplaced = false;  // 50 taken instead of what the edit said
};

AdminLogResult RunAdminLogReport(const AdminLogInput* input, const AdminLogOptions& options, const SinkOpener& open,
                                 ReportUi& ui);

}  // namespace dorvik

// `LoadReportFile`: the open-file dialog of a report, by its selector, with
// the report's filter string, title and owner, the initial folder "export"
// of the working folder (found without regard to case); a chosen file sets
// the shared flags by the lending-scheme rule and becomes the output folder.
#pragma once

#include <filesystem>
#include <string>

#include "dorvik/framework/report_rules.h"
#include "platform/window/types.h"

namespace dorvik {

inline constexpr int kTradesSelector = 1112;
inline constexpr int kMarketLotFilter = 1141;
inline constexpr int kOddLotFilter = 2042;
inline constexpr int kInputRequiredString = 2036;

struct FileChoice {
  bool chosen = false;
  std::filesystem::path path;
  std::string name;
  LendingFlags flags;
};

// The string table of the report dialogs (filters and string 2036).
void AddReportStrings();

// The initial folder: "export" in `workingFolder`, any letter case.
std::filesystem::path InitialReportFolder(const std::filesystem::path& workingFolder);

FileChoice LoadReportFile(int selector, platform::Hwnd owner, int filterString, const char* title);

}  // namespace dorvik

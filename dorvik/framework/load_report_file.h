// `LoadReportFile`: the open-file dialog of a report, by its selector, with
// the report's filter string, title and owner, the initial folder "export"
// of the working folder (found without regard to case); a chosen file sets
// the shared flags by the lending-scheme rule and becomes the output folder.
#pragma once

#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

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

// One report's file choice: its selector, dialog title, whether the main
// window owns the dialog, and its filter index (close-out and rejected
// entitlements take 0 by the auction dialog's choice).
struct ReportSelector {
  int selector;
  const char* title;
  bool ownedByMainWindow;
  uint32_t filterIndex;
};
const std::vector<ReportSelector>& ReportSelectors();
const ReportSelector* FindReportSelector(int selector);

// The caller gives the filter string of its current choice; "LoadString
// Failed" ("Load String Failed" for the admin log) when it is missing.
FileChoice LoadReportFile(int selector, platform::Hwnd owner, platform::Hwnd mainWindow, int filterString,
                          uint32_t filterIndex = 1);

}  // namespace dorvik

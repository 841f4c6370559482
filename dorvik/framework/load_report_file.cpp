/*
 * Runs the open-file dialog for a report and records the outcome in the one ReportState that
 * Reports returns. LoadReportFile looks up the selector's title and owner, loads the filter text
 * by its string number, opens the dialog in the export folder and turns the chosen name into flags
 * and an output folder. AddReportStrings registers the filter texts and so belongs before it; an
 * empty filter ends the call with a message box. CheckFileCutoverDate writes to the same state,
 * separately from the dialog.
 */
#include "dorvik/framework/load_report_file.h"

#include <cctype>
#include <vector>
#include <system_error>

#include "dorvik/framework/report_state.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/message_box.h"
#include "platform/window/resources.h"

namespace dorvik {
namespace {

// The initial folder below the working folder, as the dialogs name it.
constexpr const char* kExportFolder = "\\export";

}  // namespace

// Built on the first call and shared from then on. Callers get a reference, so a change made by
// one is seen by the others.
ReportState& Reports() {
  static ReportState state;
  return state;
}

// For selectors 1 to 4, records whether the header's date belongs to the old layout, with the
// selector itself as the index. Other selectors change nothing, and the answer is 1 either way.
int CheckFileCutoverDate(const protocol::ExportFileHeader& header, int selector) {
  if (selector < 1 || selector > 4) return 1;
  Reports().oldLayout[static_cast<size_t>(selector)] = IsOldLayoutDate(header);
  return 1;
}

void AddReportStrings() {
  // A filter is a row of label and pattern pairs, each part ended by '|'. The closing '|' matters,
  // because LoadReportFile takes the last character as the separator. 2036 is a plain message, not
  // a filter.
  platform::AddStringResources({
      {1141, "Tr Files(Trddmmyy.BNN)|TR*.B*|STr Files(Strddmmyy.BNN)|STR*.B*|Ord Files(*.ord)|*.ord|SOrd Files(*.Sord) |*.Sord|All Files(*.*)|*.*|"},
      {2042, "To Files(Toddmmyy.BNN)|TO*.B*|Ord Files(*.ord)|*.ord|All Files(*.*)|*.*|"},
      {2098, "Tr Files(Trddmmyy.BNN)|TR*.B*|Ord Files(*.ord)|*.ord|All Files(*.*)|*.*|"},
      {7022, "STr Files(Strddmmyy.BNN)|STR*.B*|SOrd Files(*.Sord) |*.Sord|All Files(*.*)|*.*|"},
      {1203, "BrkQry Files(Br*.bin)|Br*.BIN|BrkQry Files(Br*.Sbin)|Br*.SBIN| All Files(*.*)|*.*|"},
      {2012, "Tline Files(*.sav)|*.SAV|Tline Files(*.Ssav)|*.SSAV|All Files(*.*)|*.*|"},
      {2014, "Trdlim Files(*.trd)|*.trd|Trdlim Files(*.Strd)|*.Strd|Trdlim Files(*.tsl)|*.tsl|Trdlim Files(*.Stsl)|*.Stsl|All Files(*.*)|*.*|"},
      {2016, "6A7A Files(*.upd)|*.upd|6A7A Files(*.Supd)|*.Supd|All Files(*.*)|*.*|"},
      {2099, "6A7A Files(*.nup)|*.nup|6A7A Files(*.Snup)|*.Snup|All Files(*.*)|*.*|"},
      {2018, "BrkUp Files(*.dat)|*.dat|All Files(*.*)|*.*|"},
      {2020, "Tr Files(Trddmmyy.BNN)|TR*.B*|" "STr Files(STrddmmyy.BNN)" "|STR*.B*|To Files(Toddmmyy.BNN)|TO*.B*|"
             "Ord Files(*.ord)|*.ord|Ord Files(*.Sord)|*.Sord|" "BrkQry Files(*.BIN)" "|*.bin|" "BrkQry Files(*.SBIN)"
             "|*.Sbin|" "Admn Files[*.adm]" "|*.adm|" "Admin Files(*.Sadm)" "|*.Sadm|" "(Or*.*)" "|Or*.*|" "[SOr*.*)"
             "|SOr*.*|" "(Qo*.*)" "|Qo*.*|" "Con Order Files(Boddmmyy.BIN)" "|Bo*.bin|" "Con Order Files(SBoddmmyy.BIN)"
             "|SBo*.bin|" "Admin Pending Order(Adel*.adl)" "|*.adl|" "Trade Rectification file (TrdRect*.*)"
             "|TrdRect*.*|All Files(*.*)|*.*|"},
      {2022, "Dely Files|dely*.*|All Files(*.*)|*.*|"},
      {2039, "Mony Files|mony*.*|"},
      {2040, "Dely Files|dely*.*|"},
      {2041, "Off Files|offs*.*|"},
      {2043, "Clbd Files|clbd*.*|All Files(*.*)|*.*|"},
      {2044, "Entl Files|entl*.*|All Files(*.*)|*.*|"},
      {2023, "CT Files(Ctddmmyy.BNN)|CT*.B*|BT Files(BTddmmyy.BNN)|BT*.B*|Ord Files(*.ord)|*.ord|All Files(*.*)|*.*|"},
      {2029, "CTline Files(*.cft)|*.CFT|All Files(*.*)|*.*|"},
      {2030, "CB Files(Cbddmmyy.BIN)|CB*.BIN|BB Files(BBddmmyy.BIN)|BB*.BIN|All Files(*.*)|*.*|"},
      {2031, "CBrkUp Files(*.dat)|*.DAT|All Files(*.*)|*.*|"},
      {2032, "CTrdlimFiles(*.trd)|*.trd|CTrdlimFiles(*.tsl)|*.tsl|All Files(*.*)|*.*|"},
      {2034, "CT Files(Ctddmmyy.BNN)|CT*.B0*|Ord Files(*.ord)|*.ord|CB Files(Cbddmmyy.BIN)|CB*.BIN|BT Files(BTddmmyy.BNN)|BT*.B*|BB Files(BBddmmyy.BIN)|BB*.BIN|All Files(*.*)|*.*|"},
      {2035, "Or Files(Or*.*)|Or*.*|Consolidated Order Files(Boddmmyy.BIN)|Bo*.bin|SOr Files(SOr*.*)|SOr*.*|Consolidated Order Files(SBoddmmyy.BIN)|SBo*.bin|"},
      {2037, "Qo Files(Qo*.*)|Qo*.*|"},
      {2038, "AdminLog Files (Ad*.adl)|Ad*.adl|SAdminLog Files (SAd*.adl)|SAd*.adl|"},
      {2036, "The input file is required for processing."},
  });
}

// The table is built once and is const, so pointers from FindReportSelector stay valid. Titles go
// to the dialog as they stand, trailing spaces included.
const std::vector<ReportSelector>& ReportSelectors() {
  static const std::vector<ReportSelector> selectors = {
      {1111, "LOAD TRADE FILE", false, 1},
      {1112, "LOAD TRADE FILE", false, 1},
      {2011, "LOAD TOUCHLINE FILE", false, 1},
      {2013, "LOAD TRADER LIMITS FILE", false, 1},
      {2015, "LOAD 6A7A REPORT ", false, 1},
      {2017, "LOAD BREAKUP DATA FILE ", false, 1},
      {2019, "LOAD FILE ", false, 1},
      {2021, "LOAD DELIVERY STATEMENT", false, 1},
      {2024, "LOAD MUNTO TRADES FILE", false, 1},
      {2025, "LOAD MUNTO TOUCHLINES FILE", true, 1},
      {2026, "LOAD MUNTO BROKER QUERY FILE", true, 1},
      {2027, "LOAD MUNTO (R) BREAKUP DATA FILE", true, 1},
      {2028, "LOAD MUNTO TRADERS LIMIT FILE", true, 1},
      {2033, "LOAD MUNTO CONVERT FILE", true, 1},
      {2046, "LOAD MUNTO TRADES FILE", false, 1},
      {2222, "LOAD AUCTION FILE", false, 1},
      {3333, "LOAD BROKER QUERY FILE", false, 1},
      {4050, "LOAD ORDERLOG FILE ", false, 1},
      {5050, "LOAD QUOTELOG FILE ", false, 1},
      {6060, "LOAD ADMIN LOG FILE", false, 1},
      {7021, "LOAD TRADE FILE", false, 1},
  };
  return selectors;
}

// Gives nullptr for a selector that is not in the table, which a caller must test before using the
// title.
const ReportSelector* FindReportSelector(int selector) {
  for (const ReportSelector& s : ReportSelectors())
    if (s.selector == selector) return &s;
  return nullptr;
}

std::filesystem::path InitialReportFolder(const std::filesystem::path& workingFolder) {
  std::error_code ec;
  // If the folder cannot be opened, ec takes the error, the loop has no entries and the path below
  // is returned.
  for (const auto& entry : std::filesystem::directory_iterator(workingFolder, ec)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The + 1 skips the leading backslash, so the lower-cased name is compared with "export". A
    // folder named Export is returned in its own spelling, and a plain file of that name is passed
    // over.
    if (name == kExportFolder + 1 && entry.is_directory(ec)) return entry.path();
  }
  // This path is not created here and may not exist.
  return workingFolder / (kExportFolder + 1);
}

FileChoice LoadReportFile(int selector, platform::Hwnd owner, platform::Hwnd mainWindow, int filterString,
                          uint32_t filterIndex) {
  ReportState& state = Reports();
  state.reportFileName.clear();
  state.fileChosen = true;
  std::error_code ec;
  // Kept in a local because ofn holds just a pointer to the text, which must last until the dialog
  // returns.
  const std::string initial = InitialReportFolder(std::filesystem::current_path(ec)).string();
  const ReportSelector* report = FindReportSelector(selector);
  std::string filter = platform::LoadString(static_cast<uint32_t>(filterString));
  if (filter.empty() || !report) {
    platform::MessageBox(0, selector == 6060 ? "Load String Failed" : "LoadString Failed", "", platform::MB_OK);
    return {};
  }
  // With "Mony Files|mony*.*|" the separator is '|', and the text becomes label, NUL, pattern,
  // NUL. The extra NUL added after the loop forms the empty string that ends the list for the
  // dialog.
  const char separator = filter.back();
  for (char& c : filter)
    if (c == separator) c = '\0';
  filter.push_back('\0');
  char path[300] = {};
  char bare[300] = {};
  platform::OpenFileName ofn;
  ofn.hwndOwner = report->ownedByMainWindow ? mainWindow : owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = filterIndex;
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.lpstrFileTitle = bare;
  ofn.nMaxFileTitle = sizeof bare;
  ofn.lpstrInitialDir = initial.c_str();
  ofn.lpstrTitle = report->title;
  ofn.Flags = platform::OFN_HIDEREADONLY | platform::OFN_PATHMUSTEXIST | platform::OFN_FILEMUSTEXIST;
  if (!platform::GetOpenFileName(&ofn)) {
    state.fileChosen = false;
    // Cancelling clears the lending flag for selector 1112; for other selectors the flag of an
    // earlier choice stays.
    if (selector == kTradesSelector) state.lendingFile = false;
    return {};
  }
  FileChoice choice;
  choice.chosen = true;
  choice.path = path;
  // The bare name filled in by the dialog is preferred; if it is empty, the last part of the path
  // serves.
  choice.name = bare[0] ? std::string(bare) : choice.path.filename().string();
  choice.flags = LendingSchemeFlags(choice.name);
  state.reportFileName = choice.name;
  state.lendingFile = choice.flags.lendingFile;
  state.lendingAuctionFile = choice.flags.lendingAuctionFile;
  // Made absolute first, so that a path without a folder still gets one and a later change of the
  // working folder does not move the output.
  state.outputFolder = std::filesystem::absolute(choice.path, ec).parent_path();
  return choice;
}

}  // namespace dorvik

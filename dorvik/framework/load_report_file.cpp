#include "dorvik/framework/load_report_file.h"

#include <cctype>
#include <system_error>

#include "dorvik/framework/report_state.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/message_box.h"
#include "platform/window/resources.h"

namespace dorvik {

ReportState& Reports() {
  static ReportState state;
  return state;
}

int CheckFileCutoverDate(const protocol::ExportFileHeader& header, int selector) {
  if (selector < 1 || selector > 4) return 1;
  Reports().oldLayout[static_cast<size_t>(selector)] = IsOldLayoutDate(header);
  return 1;
}

void AddReportStrings() {
  platform::AddStringResources({
      {1141, "Tr Files(Trddmmyy.BNN)|TR*.B*|STr Files(Strddmmyy.BNN)|STR*.B*|Ord Files(*.ord)|*.ord|SOrd "
             "Files(*.Sord) |*.Sord|All Files(*.*)|*.*|"},
      {2042, "To Files(Toddmmyy.BNN)|TO*.B*|Ord Files(*.ord)|*.ord|All Files(*.*)|*.*|"},
      {2098, "Tr Files(Trddmmyy.BNN)|TR*.B*|Ord Files(*.ord)|*.ord|All Files(*.*)|*.*|"},
      {7022, "STr Files(Strddmmyy.BNN)|STR*.B*|SOrd Files(*.Sord) |*.Sord|All Files(*.*)|*.*|"},
      {1203, "BrkQry Files(Br*.bin)|Br*.BIN|BrkQry Files(Br*.Sbin)|Br*.SBIN| All Files(*.*)|*.*|"},
      {2036, "The input file is required for processing."},
  });
}

std::filesystem::path InitialReportFolder(const std::filesystem::path& workingFolder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(workingFolder, ec)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "export" && entry.is_directory(ec)) return entry.path();
  }
  return workingFolder / "export";
}

FileChoice LoadReportFile(int selector, platform::Hwnd owner, int filterString, const char* title) {
  ReportState& state = Reports();
  state.reportFileName.clear();
  state.fileChosen = true;
  std::error_code ec;
  const std::string initial = InitialReportFolder(std::filesystem::current_path(ec)).string();
  std::string filter = platform::LoadString(static_cast<uint32_t>(filterString));
  if (filter.empty()) {
    platform::MessageBox(0, "LoadString Failed", "", platform::MB_OK);
    return {};
  }
  const char separator = filter.back();
  for (char& c : filter)
    if (c == separator) c = '\0';
  filter.push_back('\0');
  char path[300] = {};
  char bare[300] = {};
  platform::OpenFileName ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.lpstrFileTitle = bare;
  ofn.nMaxFileTitle = sizeof bare;
  ofn.lpstrInitialDir = initial.c_str();
  ofn.lpstrTitle = title;
  ofn.Flags = platform::OFN_HIDEREADONLY | platform::OFN_PATHMUSTEXIST | platform::OFN_FILEMUSTEXIST;
  if (!platform::GetOpenFileName(&ofn)) {
    state.fileChosen = false;
    if (selector == kTradesSelector) state.lendingFile = false;
    return {};
  }
  FileChoice choice;
  choice.chosen = true;
  choice.path = path;
  choice.name = bare[0] ? std::string(bare) : choice.path.filename().string();
  choice.flags = LendingSchemeFlags(choice.name);
  state.reportFileName = choice.name;
  state.lendingFile = choice.flags.lendingFile;
  state.lendingAuctionFile = choice.flags.lendingAuctionFile;
  state.outputFolder = std::filesystem::absolute(choice.path, ec).parent_path();
  return choice;
}

}  // namespace dorvik

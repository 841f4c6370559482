// The state all report dialogs share: the lending flags and the name of the
// last chosen file, the file-choice flag, the old-layout date flags and the
// output folder (the folder of the file last chosen in any dialog; named
// outputs land there, the working folder never moves).
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "protocol/export_file_header.h"

namespace dorvik {

enum class CutoverSelector { kBrokerQuery = 1, kConvert = 2, kTrades = 3, kOrderLog = 4 };

struct ReportState {
  bool lendingFile = false;
  bool lendingAuctionFile = false;
  std::string reportFileName;
  bool fileChosen = false;
  std::array<bool, 5> oldLayout{};  // by selector 1 to 4
  std::filesystem::path outputFolder;
};

ReportState& Reports();

// Sets the selector's old-layout flag from the header's date (any other
// selector sets nothing); always 1.
int CheckFileCutoverDate(const protocol::ExportFileHeader& header, int selector);

}  // namespace dorvik

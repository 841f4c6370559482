// The broker query report of `PRNTBRKREP`: one run from a chosen broker
// query file to its two-sided list of trades (the 132-byte list, one of the
// four 160-byte layouts, or the lending scheme's 142-byte list) and, when
// asked, the net position per scrip. The run raises its boxes and Reply texts
// through `ui` and writes through the sink `open` gives for the output name,
// opened only once the input passed its checks.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dorvik/framework/report_sink.h"
#include "dorvik/framework/report_steps.h"
#include "dorvik/records/trade_records.h"

namespace dorvik {

enum class BrokerQuerySort { kTime, kScripCode, kScripId, kClientId, kTrader };

struct BrokerQueryInput {
  std::filesystem::path path;  // empty: no file chosen
  bool lendingFile = false;    // the lending flag of this dialog's file
};

struct BrokerQueryOptions {
  std::string linesPerPage = "50";
  bool toFile = false;  // "File"; else "Printer" ("prn")
  std::string outName;  // field 1036
  BrokerQuerySort sort = BrokerQuerySort::kTime;
  bool netPosition = false;
  std::filesystem::path outputFolder;  // where a named output lands
};

// A run ends kComplete or kReset: every refusal resets the dialog.
RunResult RunBrokerQueryReport(const BrokerQueryInput& input, const BrokerQueryOptions& options,
                               const SinkOpener& open, ReportUi& ui);

// The list of a file: its record size (132, 160 or 142) and, for 160-byte
// records, the layout 1 to 4 that the scrip-group answer and the file's age
// choose.
struct BrokerQueryListLayout {
  int recordSize = 160;
  int layout = 3;
  bool lendingFile = false;
  bool oldFileDate = false;
  int linesPerPage = 50;
};
// By `ScripGroupPrint` (0: with scrip group and settlement) and the file's
// age: 1 with, current file; 2 with, older or lending file; 3 without,
// current file; 4 without, older file. A lending file is always 2.
int BrokerQueryLayout(int scripGroupPrint, bool oldFileDate, bool lendingFile);

void WriteBrokerQueryList(ReportWriter& out, const protocol::ExportFileHeader& header,
                          const std::vector<BrokerQueryEntry>& entries, const BrokerQueryListLayout& layout,
                          int* page);
// After the list's last form feed: one line per scrip of `sortedByScrip`,
// the total and a form feed.
void WriteBrokerQueryNetPosition(ReportWriter& out, const protocol::ExportFileHeader& header,
                                 const std::vector<BrokerQueryEntry>& sortedByScrip, int recordSize,
                                 bool lendingFile);

// Stable, by the key and its tie-break.
void SortBrokerQuery(std::vector<BrokerQueryEntry>& entries, BrokerQuerySort sort);

}  // namespace dorvik

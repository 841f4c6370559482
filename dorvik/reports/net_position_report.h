// The net position report of `PRNTNP`: a trade file loaded whole, its
// client and scrip lists, and four views of its counted trades (client-wise,
// scrip-wise, client-scrip for a chosen client, scrip-client for a chosen
// scrip) printed as rows of `PositionRow` on pages of rows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dorvik/framework/report_sink.h"
#include "dorvik/framework/report_steps.h"
#include "dorvik/records/trade_records.h"

namespace dorvik {

enum class PositionView { kClient, kScrip, kClientScrip, kScripClient };

// What the lending-scheme position report (`PRNTNPRET`) changes of the net
// position report (`PRNTNP`), as data: one implementation prints both.
struct PositionReportKind {
  bool slb;                           // 144-byte records for 'N' and 'V', 'L' as 'S', "position" wording
  const char* completeCaption;        // the "PRINTING COMPLETE" box
  const char* scripClientWorkMemory;  // the scrip-client view's memory texts
  const char* scripClientRowsMemory;
};
const PositionReportKind& NetPositionKind();
const PositionReportKind& SlbPositionKind();

struct LoadedTradeFile {
  std::filesystem::path path;
  bool lendingFile = false;  // the lending-scheme rule on the file's name
  protocol::ExportFileHeader header{};
  std::vector<Trade> trades;         // file order
  std::vector<std::string> clients;  // distinct ids of the counted trades, letter case ignored, as first met
  std::vector<std::string> scrips;
};

// A loaded trade that enters the lists and the positions: order type none
// of 'O', 'D' and 'X'.
bool IsCountedTrade(const Trade& trade);

// Negative, zero or positive: client ids with letters A to Z folded to lower
// case, then bytes unsigned; scrip ids byte by byte, unsigned.
int CompareTradesByClient(const Trade& a, const Trade& b);
int CompareTradesByScrip(const Trade& a, const Trade& b);
// The lending scheme's client order: the same as CompareTradesByClient.
int CompareLendingTradesByClient(const Trade& a, const Trade& b);

// The sorted "Select Client" and "Select Scrip" lists of the counted trades:
// each id once, letter case ignored, found through a hash set.
void FillSelectionLists(const std::vector<Trade>& trades, std::vector<std::string>* clients,
                        std::vector<std::string>* scrips);
// Stable, by client with letter case ignored, then by the ids' bytes: each
// exact id one run.
void SortTradesByClient(std::vector<const Trade*>& work);

// Loads `path`; false after its message (the dialog goes Empty).
bool LoadNetPositionFile(const std::filesystem::path& path, bool lendingFile, const PositionReportKind& kind,
                         ReportUi& ui, LoadedTradeFile* file);

struct PositionRow {
  std::string key;
  double buyValue = 0;
  int64_t buyQuantity = 0;  // sums in 64 bits: a large file cannot overflow them
  double sellValue = 0;
  int64_t sellQuantity = 0;
};

// The trades a view sums, in the order that forms its rows: every loaded
// trade sorted by client (letter case ignored) or by scrip, or the chosen
// client's trades sorted by scrip, or the chosen scrip's sorted by client.
std::vector<const Trade*> PositionWorkList(const LoadedTradeFile& file, PositionView view, const std::string& chosen);
// One row per run of equal keys (exact) among the counted trades of the
// work list; the rupee rate and the sides by the file's type.
std::vector<PositionRow> BuildPositionRows(const std::vector<const Trade*>& work, PositionView view, char fileType);

// "%11I64d.%02ld" of RoundAmount(value / quantity x 100): 0.00 when the
// quantity is not above 0.
std::string AverageRateText(double value, int64_t quantity);

void WriteNetPositionPages(ReportWriter& out, const protocol::ExportFileHeader& header, PositionView view,
                           const std::vector<PositionRow>& rows, int linesPerPage, const std::string& chosen,
                           const PositionReportKind& kind = NetPositionKind(), bool lendingFile = false);

struct NetPositionOptions {
  PositionView view = PositionView::kClient;
  std::string linesPerPage = "50";
  bool toFile = false;
  std::string outName;       // the OutFile Name edit; its first 14 characters are taken
  std::string chosenClient;  // the lists' current entries
  std::string chosenScrip;
  std::filesystem::path outputFolder;
};

// One print of a loaded file; the dialog goes Empty afterwards, whatever
// the end. `file` null: nothing is loaded.
RunResult RunNetPositionReport(const LoadedTradeFile* file, const NetPositionOptions& options, const SinkOpener& open,
                               ReportUi& ui, const PositionReportKind& kind = NetPositionKind());

}  // namespace dorvik

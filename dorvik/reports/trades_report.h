// The trades report of `PRNTRPT`: one run from a chosen trade file to its
// list (bought on the left, sold on the right) and, when asked, the net
// position per scrip; 'B' files take the lending scheme's path. The run raises
// its boxes and Reply texts through `ui` and writes through the sink `open`
// gives for the output name, opened only once the input passed its checks.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dorvik/framework/report_sink.h"
#include "dorvik/framework/report_steps.h"
#include "dorvik/records/trade_records.h"

namespace dorvik {

enum class TradeSort { kTime, kScripCode, kScripId, kClientId };

struct TradesInput {
  std::filesystem::path path;  // empty: no file chosen
  std::string fileName;        // for the header-check box's title
  bool lendingFile = false;    // the lending flag of this dialog's file
};

struct TradesOptions {
  std::string linesPerPage = "50";
  bool toFile = false;   // "File"; else "Printer" ("prn")
  std::string outName;   // the "Out File Name" edit
  bool oddLot = false;   // "Oddlot File"; else "MarketLot File"
  TradeSort sort = TradeSort::kTime;
  bool netPosition = false;
  std::filesystem::path outputFolder;  // where a named output lands
};

RunResult RunTradesReport(const TradesInput& input, const TradesOptions& options, const SinkOpener& open,
                          ReportUi& ui);

// The layouts, for the run and for table tests of their texts.
struct TradeListLayout {
  int recordSize = 144;     // 132 or 144
  bool groupAndSettlement = false;  // G
  bool reducedBody = false;         // R
  bool reducedHeadings = false;     // RH
  bool oddLot = false;
  bool lendingFile = false;
  int linesPerPage = 50;
};
void WriteTradeList(ReportWriter& out, const protocol::ExportFileHeader& header, const std::vector<Trade>& trades,
                    const TradeListLayout& layout, int* page);
void WriteTradeNetPosition(ReportWriter& out, const protocol::ExportFileHeader& header,
                           const std::vector<Trade>& sortedByScrip, bool oddLot, bool lendingFile, int page);
void WriteLendingTradeList(ReportWriter& out, const protocol::ExportFileHeader& header,
                           const std::vector<Trade>& trades, bool lendingFile, int linesPerPage);
void WriteLendingNetPosition(ReportWriter& out, const protocol::ExportFileHeader& header,
                             const std::vector<Trade>& sortedByScrip, bool oddLot, bool lendingFile);

// The sorts: 'N' and 'V' records by key and tie-break (stable); 'B' records
// by key alone, Time keeping the file order.
void SortTrades(std::vector<Trade>& trades, TradeSort sort);
void SortLendingTrades(std::vector<Trade>& trades, TradeSort sort);
void SortTradesByScripId(std::vector<Trade>& trades);

}  // namespace dorvik

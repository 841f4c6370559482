// The order log report of `PRNTORDLOG`: an order log file "Or..." printed as
// the list of orders, the client rectification records or the institution
// rectification records, or a consolidated order file "Bo...BIN" as the
// consolidated order report; narrow or wide by the file's age and the
// lending flag. Load File checks the header; each print reads the file anew,
// sorts, then opens the output (only then) and writes the pages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dorvik/framework/report_sink.h"
#include "dorvik/framework/report_steps.h"
#include "dorvik/records/order_log_records.h"

namespace dorvik {

enum class OrderLogSort { kTime, kScripCode, kScripId, kClientId };
enum class OrderReport { kOrders = 1, kClientRectification = 2, kInstRectification = 3, kConsolidated = 4 };

// A file Load File accepted, with the flags its header gives.
struct OrderLogFile {
  std::filesystem::path path;
  std::string name;
  bool lendingFile = false;
  bool consolidated = false;  // kind 'L'
  bool oldLayout = false;     // 112-byte records: before 22 November 2003, not lending
  bool oldFile = false;       // before 22 May 2009: the wide layout
  protocol::ExportFileHeader header{};
};

// Load File's check: the file opens and its header is kind 'L', or type 'N'
// with kind 'O'. False after the box it showed.
bool CheckOrderLogFile(const std::filesystem::path& path, const std::string& name, bool lendingFile, ReportUi& ui,
                       OrderLogFile* loaded);

struct OrderLogOptions {
  OrderReport report = OrderReport::kOrders;  // of an order log file
  std::string linesPerPage = "50";
  bool toFile = false;
  std::string outName;
  OrderLogSort sort = OrderLogSort::kTime;
  std::filesystem::path outputFolder;
};

// "Time" keeps an order log file's order and sorts a consolidated one by its
// time text; every key ends with the time and the order number.
void SortOrderEvents(std::vector<OrderEvent>& events, OrderLogSort sort, bool consolidated);
// The "C" column of a report; a blank where the report names no letter.
char OrderActionLetter(int16_t eventCode, OrderReport report);
// "IOC" ... "EOSTLM" of 0 to 4; empty for any other.
std::string RetentionText(int16_t retention);

// The records of `report` in `events` (already in their order), paged.
void PrintOrderLog(ReportWriter& out, const protocol::ExportFileHeader& header, const std::vector<OrderEvent>& events,
                   OrderReport report, bool wide, bool lendingFile, int linesPerPage);

// kComplete after "Printing Complete"; kReset after every refusal.
RunResult RunOrderLogReport(const OrderLogFile* loaded, const OrderLogOptions& options, const SinkOpener& open,
                            ReportUi& ui);

}  // namespace dorvik

// The MUNTO net position report of `PRNTNETPOS`: a lending-scheme trade file
// (types 'C' and 'B', 142-byte records) loaded whole, its client and scrip
// lists, and four lend and borrow position views grouped by client, or by
// scrip and lending days, printed as rows of `LendBorrowPosition`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dorvik/framework/report_sink.h"
#include "dorvik/framework/report_steps.h"
#include "dorvik/records/trade_records.h"
#include "dorvik/reports/net_position_report.h"

namespace dorvik {

inline constexpr int kMuntoTradeRecordSize = 142;

struct LoadedLendingTradeFile {
  std::filesystem::path path;
  bool lendingFile = false;  // the lending-scheme rule on the file's name
  protocol::ExportFileHeader header{};
  std::vector<Trade> trades;  // file order, excluded kinds too
  std::vector<std::string> clients;
  std::vector<std::string> scrips;
  size_t distinctScripDays = 0;  // (scripCode, lendingDays) pairs among all records
};

// How a load ended: loaded; the file not opened (the dialog as it was);
// refused with Load File offered again (a header that cannot be read, a
// wrong type, no records, a record that cannot be read); failed with Load
// File locked until Cancel (the size or the memory). Every failure leaves
// its Reply text.
enum class MuntoLoadEnd { kLoaded, kNotOpened, kRefused, kFailed };
MuntoLoadEnd LoadMuntoNetPositionFile(const std::filesystem::path& path, bool lendingFile, ReportUi& ui,
                              LoadedLendingTradeFile* file);

struct LendBorrowPosition {
  std::string key;  // client or scrip id
  int8_t lendingDays = 0;
  double lendValue = 0;  // rupees
  int64_t lendQuantity = 0;  // sums in 64 bits: a large file cannot overflow them
  double borrowValue = 0;
  int64_t borrowQuantity = 0;
};

// The counted trades of a view in the order that forms its rows: by client
// (letter case ignored, then exact), or by scrip then lending days.
std::vector<const Trade*> LendingPositionWorkList(const LoadedLendingTradeFile& file, PositionView view,
                                                  const std::string& chosen);
// One row per run: an exact client id, or an exact scrip id and its lending
// days. Rates in rupees as doubles in every view.
std::vector<LendBorrowPosition> BuildLendBorrowRows(const std::vector<const Trade*>& work, PositionView view);

void WriteMuntoNetPositionPages(ReportWriter& out, const protocol::ExportFileHeader& header, PositionView view,
                                const std::vector<LendBorrowPosition>& rows, int linesPerPage,
                                const std::string& chosen, bool lendingFile);

// One print; kKept when the output name is refused (the file stays loaded),
// kReset after every other end. `file` null: nothing is loaded.
RunResult RunMuntoNetPositionReport(const LoadedLendingTradeFile* file, const NetPositionOptions& options,
                                    const SinkOpener& open, ReportUi& ui);

}  // namespace dorvik

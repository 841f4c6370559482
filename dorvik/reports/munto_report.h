// The MUNTO printing dialog `PRNTCFRS`: six file types of the lending
// program (trades, touchlines, conversion, broker query, "(R)" break-up,
// trader limits), the job one Print or Convert runs (`MuntoJob`) and its
// three steps: `ReadMuntoOptions`, `OpenMuntoFiles`, `RunMuntoReport`. The
// output opens only once the input has passed its checks and is loaded, so
// a refused input leaves no output behind.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dorvik/framework/report_sink.h"
#include "dorvik/framework/report_steps.h"
#include "dorvik/records/munto_text_records.h"
#include "dorvik/records/trade_records.h"
#include "protocol/export_file_header.h"

namespace dorvik {

inline constexpr int kMuntoCommand = 20015;
inline constexpr int kMuntoTradesCode = 2024;
inline constexpr int kMuntoTouchlinesCode = 2025;
inline constexpr int kMuntoQueryCode = 2026;
inline constexpr int kMuntoBreakupCode = 2027;
inline constexpr int kMuntoLimitsCode = 2028;
inline constexpr int kMuntoConvertCode = 2033;

// One file type of the combo box, in its order.
struct MuntoType {
  const char* comboText;
  int reportCode;
  const char* selectedCaption;
  const char* loadedCaption;  // `MuntoTitle` after a load
  int filterString;
  const char* requiredName;   // the upper-cased path must hold it ("" none)
  const char* nameReply;
  const char* completeReply;  // Print's ends ("" for Convert)
  const char* completeBox;
  const char* completeCaption;
};
const std::array<MuntoType, 6>& MuntoTypes();
const MuntoType* FindMuntoType(int reportCode);

// The sort radios, in the order Print tests them.
enum class MuntoSort { kNone, kTime, kScripCode, kScripId, kClientId, kDays, kTrader };

// What Print or Convert reads off the dialog.
struct MuntoControls {
  int reportCode = kMuntoTradesCode;  // the combo's choice
  bool toFile = false;
  std::string outName;  // the output name edit
  MuntoSort sort = MuntoSort::kNone;  // the first chosen radio
  bool netPosition = false;
  std::string linesPerPage;
  std::string brokerNumber;
  std::string runDate;  // today as "%d/%m/%Y", for the break-up report
};

// The job of the one dialog: the loaded file and the options of a run.
struct MuntoJob {
  int reportCode = -1;  // -1: nothing loaded
  bool convert = false;  // a Convert press (the quit texts name conversions)
  std::filesystem::path input;
  std::string fileName;  // without folder
  bool lendingFile = false;
  std::string outName;  // at most 14 characters; "prn" the printer
  MuntoSort sort = MuntoSort::kNone;
  int linesPerPage = 0;
  bool netPosition = false;
  std::string brokerNumber;  // at most 9 characters
  std::string runDate;
  int page = 1;
  uint64_t recordCount = 0;
  std::filesystem::path outputFolder;
  // The input as opened: its header and size (binary files) or its lines.
  InputFile file;
  std::string text;
  bool inputOpen = false;
  std::unique_ptr<ReportSink> output;
};

// Closes the streams, forgets the input and output names; page 1, code -1,
// no sort, 0 lines, 0 records. The controls are not touched.
void ResetMuntoJob(MuntoJob& job);

// The options of a run of `reportCode`; false with the Reply text left.
// `linesShown` gets what the lines edit shows afterwards.
bool ReadMuntoOptions(MuntoJob& job, int reportCode, const MuntoControls& controls, ReportUi& ui,
                      std::string* linesShown);
// The input opened and checked by name, the output name checked; false with
// the Reply text left.
bool OpenMuntoFiles(MuntoJob& job, ReportUi& ui);

enum class MuntoReportEnd { kDone, kFailed, kOutputNotOpened };
// The report of `reportCode`: checks and loads the input, then opens the
// output through `open` and writes the report.
MuntoReportEnd RunMuntoReport(MuntoJob& job, int reportCode, const SinkOpener& open, ReportUi& ui);

// The output name Load File proposes for a conversion of `input`: a broker
// query file's last three characters become "DAT", any other's third from
// the end '0'; a name too short for its rule is proposed unchanged.
std::string MakeConvertOutputName(const std::filesystem::path& input);

// --- The reports, over loaded records (tests drive them directly) ---

// The header check of the binary files: `reportCode` 2024, 2026 or 2033
// (which it turns into 2024 or 2026 by the header's kind).
bool CheckMuntoHeader(MuntoJob& job, int* reportCode, ReportUi& ui);

int CompareMuntoTrades(const Trade& a, const Trade& b, MuntoSort key);
int CompareMuntoQuery(const BrokerQueryEntry& a, const BrokerQueryEntry& b, MuntoSort key);
void SortMuntoTrades(std::vector<Trade>& trades, MuntoSort key);
void SortMuntoQuery(std::vector<BrokerQueryEntry>& entries, MuntoSort key);

// The "TrnId": an odd-lot ('O') order number less 10000000.
int64_t MuntoTransactionNumber(const Trade& trade);

void PrintMuntoTradesList(ReportWriter& out, const protocol::ExportFileHeader& header,
                          const std::vector<Trade>& trades, bool lendingFile, int linesPerPage, int* page);
void PrintMuntoTradesNetPosition(ReportWriter& out, const protocol::ExportFileHeader& header,
                                 const std::vector<Trade>& trades, bool lendingFile, int page);
void PrintMuntoQueryList(ReportWriter& out, const protocol::ExportFileHeader& header,
                         const std::vector<BrokerQueryEntry>& entries, bool lendingFile, int linesPerPage, int* page);
void PrintMuntoQueryNetPosition(ReportWriter& out, const protocol::ExportFileHeader& header,
                                const std::vector<BrokerQueryEntry>& entries, bool lendingFile, int page);

// The conversion lines, LF-ended as text output.
void ConvertMuntoTrades(ReportWriter& out, const std::vector<Trade>& trades);
void ConvertMuntoQuery(ReportWriter& out, const std::vector<BrokerQueryEntry>& entries);

void SortMuntoTouchlines(std::vector<MuntoTouchlineRecord>& scrips, MuntoSort key);
void PrintCftTouchlines(ReportWriter& out, const MuntoTouchlineFile& file, bool lendingFile, int linesPerPage);

// Line 1 of a trader limits file; kNeither also when there is no line 1.
MuntoLimitsHeader MuntoLimitsKind(const std::vector<std::string_view>& lines);
void PrintMuntoTraderLimits(ReportWriter& out, const MuntoLimitsHeader& header,
                            const std::vector<MuntoTraderLimitRecord>& records, bool lendingFile, int linesPerPage);
void PrintMuntoScripLimits(ReportWriter& out, const MuntoLimitsHeader& header,
                           const std::vector<MuntoScripLimitRecord>& records, bool lendingFile, int linesPerPage);

// The client type column: 1 a blank, 2 "O", 3 "C", any other a blank.
const char* MuntoClientTypeText(int16_t clientType);
void SortMuntoBreakup(std::vector<MuntoBreakupDetailRecord>& records);
void PrintMuntoBreakup(ReportWriter& out, const std::vector<MuntoBreakupDetailRecord>& records, bool lendingFile,
                       int linesPerPage, const std::string& runDate, const std::string& brokerNumber);

}  // namespace dorvik

// One job of the MUNTO printing dialog: the six file types, the options,
// the input's checks, and each report from its load to its last line.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "common/text_lines.h"
#include "common/upper_text.h"
#include "dorvik/reports/munto_report.h"
#include "dorvik/reports/munto_texts.h"
#include "dorvik/reports/trades_texts.h"
#include "platform/window/message_box.h"

namespace dorvik {

using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONSTOP;

// Runs one job of the printing dialog, from its controls to a printed or converted output. A job
// passes through ReadMuntoOptions, OpenMuntoFiles and RunMuntoReport in that order, and the
// MuntoJob they share carries the names, options, header, text and output between them.
// RunMuntoReport hands over to a routine for the file type, which loads and sorts the input and
// then passes a printing function to WriteReport. The output opens only there, after the input has
// been accepted. The table of types supplies the name rules and texts.
const std::array<MuntoType, 6>& MuntoTypes() {
  // Built once, on the first call, and never destroyed before the program ends, so the pointers
  // FindMuntoType hands out stay valid.
  static const std::array<MuntoType, 6> types = {{
      {"Trades Printing", kMuntoTradesCode, "MUNTO TRADES PRINTING", "MUNTO TRADES PRINTING", 2023, "", "",
       "Trades Printing Completed !!", " TRADES PRINTING COMPLETED", "MUNTO TRADES PRINTING"},
      {"TouchLines Printing", kMuntoTouchlinesCode, "MUNTO TOUCHLINES PRINTING", "MUNTO TOUCHLINE PRINTING", 2029,
       ".CFT", "File name not valid. Enter *.cft", "TouchLine Printing Completed !!", " TOUCHLINE PRINTING COMPLETED",
       "MUNTO TOUCHLINE PRINTING"},
      {"Convert", kMuntoConvertCode, "MUNTO CONVERT", "MUNTO CONVERT", 2034, "", "", "", "", ""},
      {"Broker Query Printing", kMuntoQueryCode, "MUNTO BROKER QUERY PRINTING", "MUNTO BROKER QUERY PRINTING", 2030,
       ".BIN", "File name not valid. Enter *.bin", "Broker Query Printing Completed !!",
       " BROKER QUERY PRINTING COMPLETED", "MUNTO BROKER QUERY PRINTING"},
      {"BreakUp Data Printing", kMuntoBreakupCode, "MUNTO (R) BREAKUP DATA PRINTING",
       "MUNTO (R) BREAKUP DATA PRINTING", 2031, ".DAT", "File name not valid. Enter *.dat",
       "Breakup Data Printing Completed !!", " BREAKUP DATA PRINTING COMPLETED", "MUNTO (R) BREAKUP DATA PRINTING"},
      {"Traders Limit Printing", kMuntoLimitsCode, "MUNTO TRADERS LIMIT PRINTING", "MUNTO TRADER LIMITS PRINTING",
       2032, ".TRD", "File name not valid. Enter *.trd or *.tsl", "Traders Limit  Printing Completed !!",
       " TRADERS LIMIT  PRINTING COMPLETED", "MUNTO (R) TRADERS LIMIT PRINTING"},
  }};
  return types;
}

// Null for a code not in the table, such as the -1 of a job with nothing loaded.
const MuntoType* FindMuntoType(int reportCode) {
  for (const MuntoType& t : MuntoTypes())
    if (t.reportCode == reportCode) return &t;
  return nullptr;
}

// Leaves convert, fileName, lendingFile, netPosition, brokerNumber, runDate and outputFolder as
// they were; code that starts a new job must set those it relies on.
void ResetMuntoJob(MuntoJob& job) {
  if (job.output) job.output->Close();
  job.output.reset();
  job.inputOpen = false;
  job.text.clear();
  job.file = {};
  job.input.clear();
  job.outName.clear();
  job.page = 1;
  job.reportCode = -1;
  job.sort = MuntoSort::kNone;
  job.linesPerPage = 0;
  job.recordCount = 0;
}

namespace {

// These types are parsed from lines, so OpenMuntoFiles reads their whole text; for the others the
// records are read later from the path.
bool IsTextType(int reportCode) {
  return reportCode == kMuntoTouchlinesCode || reportCode == kMuntoBreakupCode || reportCode == kMuntoLimitsCode;
}

// The path holds the type's name text anywhere (the trader limits take
// ".TRD", ".TSL" or ".STRD").
bool NamePasses(int reportCode, const std::string& upperPath) {
  if (reportCode == kMuntoLimitsCode)
    return upperPath.find(".TRD") != std::string::npos || upperPath.find(".TSL") != std::string::npos ||
           upperPath.find(".STRD") != std::string::npos;
  const MuntoType* type = FindMuntoType(reportCode);
  // A type that is unknown or has no required text passes, so a refusal implies that the type was
  // found in the table.
  return !type || !*type->requiredName || upperPath.find(type->requiredName) != std::string::npos;
}

// The output opened once the report is ready to be written.
bool OpenMuntoOutput(MuntoJob& job, const SinkOpener& open, ReportUi& ui) {
  job.output = open(job.outName);
  if (job.output) return true;
  if (IsPrinterName(job.outName)) ui.Box(kCheckYourPrinter, kTradesPrinting, MB_ICONEXCLAMATION, true);
  else ui.Box(kMuntoOpeningOutputError, kTradesPrinting, MB_ICONSTOP, true);
  return false;
}

// Writes `print` to the job's output, opened first; the output's own
// failures are told.
template <class Print>
MuntoReportEnd WriteReport(MuntoJob& job, const SinkOpener& open, ReportUi& ui, Print print) {
  // Kept apart from kFailed so the caller can tell an output that never opened from one that broke
  // off.
  if (!OpenMuntoOutput(job, open, ui)) return MuntoReportEnd::kOutputNotOpened;
  bool ok = false;
  {
    ReportWriter out(*job.output);
    print(out);
    // Flushed before the sink is closed, and the writer goes out of scope before the sink it
    // refers to is released.
    ok = out.Flush();
  }
  // Close stands first so that it runs even after a failed flush; the other way round the short
  // circuit would skip it.
  ok = job.output->Close() && ok;
  job.output.reset();
  if (!ok) {
    ui.Box(kErrorWritingOutput, kTradesPrinting, MB_ICONSTOP, true);
    return MuntoReportEnd::kFailed;
  }
  return MuntoReportEnd::kDone;
}

// The views point into job.text, which must not change until the report is written; RunMuntoReport
// clears it only afterwards.
std::vector<std::string_view> TextLines(const MuntoJob& job) { return SplitLines(job.text); }

MuntoReportEnd RunTrades(MuntoJob& job, bool convert, const SinkOpener& open, ReportUi& ui) {
  std::vector<Trade> trades;
  // An unreadable record leaves a Reply here but does not end the run; only a false return does.
  if (!LoadRecordBlock(
          job.input, 142, job.recordCount,
          [&](const std::vector<uint8_t>& r) { return DecodeTrade(r, 142, job.lendingFile); },
          [&] { ui.Reply(kMuntoTradesUnread); }, trades)) {
    ui.Box(kMuntoTradesMemory, "Error", MB_ICONSTOP, false);
    return MuntoReportEnd::kFailed;
  }
  // A conversion leaves before the sort and so keeps the order of the loaded records.
  if (convert) return WriteReport(job, open, ui, [&](ReportWriter& out) { ConvertMuntoTrades(out, trades); });
  SortMuntoTrades(trades, job.sort);
  return WriteReport(job, open, ui, [&](ReportWriter& out) {
    PrintMuntoTradesList(out, job.file.header, trades, job.lendingFile, job.linesPerPage, &job.page);
    if (!job.netPosition) return;
    // The list is already written, so the same vector can be reordered by days for the net
    // position. The list advances job.page through its pointer, and the net position takes its
    // page number from there.
    SortMuntoTrades(trades, MuntoSort::kDays);
    PrintMuntoTradesNetPosition(out, job.file.header, trades, job.lendingFile, job.page);
  });
}

MuntoReportEnd RunQuery(MuntoJob& job, bool convert, const SinkOpener& open, ReportUi& ui) {
  std::vector<BrokerQueryEntry> entries;
  bool unread = false;
  if (!LoadRecordBlock(
          job.input, 142, job.recordCount,
          [&](const std::vector<uint8_t>& r) { return DecodeBrokerQuery(r, 142); }, [&] { unread = true; },
          entries)) {
    ui.Box(kMuntoQueryMemory, "Error", MB_ICONSTOP, false);
    return MuntoReportEnd::kFailed;
  }
  // Unlike the trades, one unreadable query record refuses the whole input, before any output is
  // opened.
  if (unread) {
    ui.Reply(kMuntoQueryUnread);
    return MuntoReportEnd::kFailed;
  }
  if (convert) return WriteReport(job, open, ui, [&](ReportWriter& out) { ConvertMuntoQuery(out, entries); });
  SortMuntoQuery(entries, job.sort);
  return WriteReport(job, open, ui, [&](ReportWriter& out) {
    PrintMuntoQueryList(out, job.file.header, entries, job.lendingFile, job.linesPerPage, &job.page);
    if (!job.netPosition) return;
    SortMuntoQuery(entries, MuntoSort::kDays);
    PrintMuntoQueryNetPosition(out, job.file.header, entries, job.lendingFile, job.page);
  });
}

MuntoReportEnd RunTouchlines(MuntoJob& job, const SinkOpener& open, ReportUi& ui) {
  const std::vector<std::string_view> lines = TextLines(job);
  if (lines.size() <= 1) {
    ui.Reply(kZeroScrips);
    return MuntoReportEnd::kFailed;
  }
  job.recordCount = lines.size() - 1;
  MuntoTouchlineFile file;
  try {
    file = ReadMuntoTouchlines(lines);
  } catch (const std::bad_alloc&) {
    ui.Reply(kTouchlinesMemory);
    return MuntoReportEnd::kFailed;
  }
  SortMuntoTouchlines(file.scrips, job.sort);
  return WriteReport(job, open, ui,
                     [&](ReportWriter& out) { PrintCftTouchlines(out, file, job.lendingFile, job.linesPerPage); });
}

MuntoReportEnd RunBreakup(MuntoJob& job, const SinkOpener& open, ReportUi& ui) {
  const std::vector<std::string_view> lines = TextLines(job);
  if (lines.empty()) {
    ui.Box(kZeroBreakupRecords, kPrintingBreakupReport, MB_ICONEXCLAMATION, true);
    return MuntoReportEnd::kFailed;
  }
  // There is no heading line in this type; the first line is a record too.
  job.recordCount = lines.size();
  std::vector<MuntoBreakupDetailRecord> records;
  try {
    records.reserve(lines.size());
    for (std::string_view line : lines) records.push_back(ReadMuntoBreakupLine(line));
  } catch (const std::bad_alloc&) {
    ui.Box(kBreakupMemory, "Error", MB_ICONSTOP, false);
    return MuntoReportEnd::kFailed;
  }
  SortMuntoBreakup(records);
  return WriteReport(job, open, ui, [&](ReportWriter& out) {
    PrintMuntoBreakup(out, records, job.lendingFile, job.linesPerPage, job.runDate, job.brokerNumber);
  });
}

MuntoReportEnd RunLimits(MuntoJob& job, const SinkOpener& open, ReportUi& ui) {
  const std::vector<std::string_view> lines = TextLines(job);
  if (lines.empty()) {
    ui.Reply(kLimitsHeaderError);
    return MuntoReportEnd::kFailed;
  }
  const MuntoLimitsHeader header = MuntoLimitsKind(lines);
  if (header.kind == MuntoLimits::kNeither) return MuntoReportEnd::kFailed;
  const bool traderWise = header.kind == MuntoLimits::kTraderWise;
  // The chosen length may be shortened but not raised: 60 becomes 20 for trader-wise limits and 50
  // for the others, while 15 stays 15.
  job.linesPerPage = std::min(job.linesPerPage, traderWise ? 20 : 50);
  if (lines.size() == 1) {
    ui.Reply(kLimitsCountError);
    return MuntoReportEnd::kFailed;
  }
  job.recordCount = lines.size() - 1;
  // The writing is inside the try as well, so memory running out while printing is told the same
  // way. An output still open at that point is closed by RunMuntoReport.
  try {
    if (traderWise) {
      std::vector<MuntoTraderLimitRecord> records;
      records.reserve(lines.size() - 1);
      for (size_t i = 1; i < lines.size(); ++i) records.push_back(ReadMuntoTraderLimit(lines[i]));
      return WriteReport(job, open, ui, [&](ReportWriter& out) {
        PrintMuntoTraderLimits(out, header, records, job.lendingFile, job.linesPerPage);
      });
    }
    std::vector<MuntoScripLimitRecord> records;
    records.reserve(lines.size() - 1);
    for (size_t i = 1; i < lines.size(); ++i) records.push_back(ReadMuntoScripLimit(lines[i]));
    return WriteReport(job, open, ui, [&](ReportWriter& out) {
      PrintMuntoScripLimits(out, header, records, job.lendingFile, job.linesPerPage);
    });
  } catch (const std::bad_alloc&) {
    ui.Box(kLimitsMemory, "Error", MB_ICONSTOP, false);
    return MuntoReportEnd::kFailed;
  }
}

}  // namespace

bool ReadMuntoOptions(MuntoJob& job, int reportCode, const MuntoControls& controls, ReportUi& ui,
                      std::string* linesShown) {
  job.runDate = controls.runDate;
  // A conversion needs only the output name: the printer choice, sort, net position, lines and
  // broker number are not read.
  if (reportCode == kMuntoConvertCode) {
    job.outName = controls.outName.substr(0, 14);
    if (job.outName.empty()) {
      ui.Reply(kMuntoOutputBlank);
      return false;
    }
    return true;
  }
  job.outName = controls.toFile ? controls.outName.substr(0, 14) : std::string("prn");
  if (job.outName.empty()) {
    ui.Reply(kMuntoOutputBlank);
    return false;
  }
  job.sort = controls.sort;
  job.netPosition = controls.netPosition;
  // An entry that is refused does not stop the run; 50 is used and, when the caller gave
  // linesShown, shown in the edit.
  if (!ReadLinesPerPage(controls.linesPerPage, 50, &job.linesPerPage)) {
    ui.Box(kLinesPerPageText, kMuntoLinesCaption, MB_ICONSTOP, false);
    job.linesPerPage = 50;
    if (linesShown) *linesShown = "50";
  }
  job.brokerNumber = controls.brokerNumber.substr(0, 9);
  return true;
}

// Needs job.reportCode, job.input and job.outName set beforehand. The input is read before its
// name is judged, so a file that cannot be opened gets the loading error and not the name reply.
bool OpenMuntoFiles(MuntoJob& job, ReportUi& ui) {
  if (job.input.empty() || !ReadInputFile(job.input, &job.file)) {
    ui.Reply(kMuntoLoadingError);
    return false;
  }
  if (IsTextType(job.reportCode)) {
    // Binary mode keeps the line ends as they are in the file, for SplitLines to deal with.
    std::ifstream in(job.input, std::ios::binary);
    job.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
      ui.Reply(kMuntoLoadingError);
      return false;
    }
  }
  job.inputOpen = true;
  // The path is upper-cased because the required texts are, so "query.bin" satisfies ".BIN".
  if (!NamePasses(job.reportCode, UpperText(job.input.string()))) {
    ui.Reply(FindMuntoType(job.reportCode)->nameReply);
    return false;
  }
  // Tests only for an invalid name, as ReadMuntoOptions has already refused an empty one.
  if (CheckOutputName(job.outName) == OutputNameCheck::kInvalid) {
    ui.Reply(kMuntoInvalidOutput);
    return false;
  }
  // Without this a print to file could overwrite the very input it reads; the printer has no such
  // file.
  if (!IsPrinterName(job.outName) && NamesInput(job.input, job.outputFolder, job.outName)) {
    ui.Reply(kSameInputAndOutput);
    return false;
  }
  return true;
}

MuntoReportEnd RunMuntoReport(MuntoJob& job, int reportCode, const SinkOpener& open, ReportUi& ui) {
  MuntoReportEnd end = MuntoReportEnd::kFailed;
  // CheckMuntoHeader may change code from a conversion to trades or query, while reportCode keeps
  // what was pressed. Hence code picks the routine and reportCode says whether it converts.
  int code = reportCode;
  job.convert = reportCode == kMuntoConvertCode;
  switch (reportCode) {
    case kMuntoTradesCode:
    case kMuntoQueryCode:
    case kMuntoConvertCode:
      if (!CheckMuntoHeader(job, &code, ui)) break;
      end = code == kMuntoTradesCode ? RunTrades(job, reportCode == kMuntoConvertCode, open, ui)
                                     : RunQuery(job, reportCode == kMuntoConvertCode, open, ui);
      break;
    case kMuntoTouchlinesCode: end = RunTouchlines(job, open, ui); break;
    case kMuntoBreakupCode: end = RunBreakup(job, open, ui); break;
    case kMuntoLimitsCode: end = RunLimits(job, open, ui); break;
    default: break;
  }
  // Reached by refused and failed runs too, since the cases break instead of returning. The text
  // is released only now because the line views pointed into it.
  job.inputOpen = false;
  job.text.clear();
  if (job.output) job.output->Close();
  job.output.reset();
  return end;
}

std::string MakeConvertOutputName(const std::filesystem::path& input) {
  std::string name = input.filename().string();
  InputFile file;
  const bool opened = ReadInputFile(input, &file);
  if (name.size() < 3) return name;
  // The size is tested before the kind, which a shorter file does not hold. Kind 'B' turns
  // "QRY01.BIN" into "QRY01.DAT"; otherwise, also when the file cannot be opened, "TRADES.TXT"
  // becomes "TRADES.0XT".
  if (opened && file.size >= sizeof(protocol::ExportFileHeader) && file.header.fileKind == 'B')
    return name.replace(name.size() - 3, 3, "DAT");
  name[name.size() - 3] = '0';
  return name;
}

}  // namespace dorvik

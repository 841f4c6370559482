// One print of the break-up data dialog, from its options to "PRINTING
// COMPLETE".
#include <new>

#include "dorvik/reports/breakup_report.h"
#include "platform/window/message_box.h"

namespace dorvik {
namespace {

using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONSTOP;

constexpr const char* kBreakupRunCaption = "PRINTING BREAKUP REPORT";

// Filled by position: each text and icon must stay in the order of the fields of TextReportTexts.
const TextReportTexts kBreakupTexts{
    kBreakupRunCaption,
    "Error In Opening BreakUp Report File.....", "Error In Opening BreakUp Report File", MB_ICONSTOP,
    "Invalid FileName", nullptr, MB_ICONSTOP,
    "Please give OutFile Name.", "Please give OutFile Name", MB_ICONEXCLAMATION,
    "Invalid Characters In OutFile Name", MB_ICONSTOP};

// Turns each line into one record, sorts if asked and hands the records to `print` through
// WriteTextReport. Returns false when memory runs out here or when the writing reports failure.
template <class Record, class Read, class Print>
bool LoadAndPrint(const std::vector<std::string_view>& lines, const BreakupOptions& options, const char* memory,
                  Read read, Print print, const std::string& outName, const SinkOpener& open, ReportUi& ui) {
  std::vector<Record> records;
  try {
    // The records hold no memory of their own, so this is the one allocation for them. The
    // push_backs below stay within it, and the box has to be shown in this one place.
    records.reserve(lines.size());
  } catch (const std::bad_alloc&) {
    ui.Box(memory, "Error", MB_ICONSTOP, false);
    return false;
  }
  for (std::string_view line : lines) records.push_back(read(line));
  // The record type picks the overload.
  if (options.sortOnScripCode) SortBreakup(records);
  return WriteTextReport(options.input, kBreakupTexts, outName, open, ui, [&](ReportWriter& out) { print(out, records); });
}

}  // namespace

// A run goes from the page length through the files and lines to the print. Busy is switched on
// first, so each way out has to switch it off again.
RunResult RunBreakupReport(const BreakupOptions& options, const SinkOpener& open, ReportUi& ui) {
  ui.Reply("");
  ui.Busy(true);
  RunResult result{RunEnd::kReset, 6};
  // Gives back `result` as it stands at the time of the call: still kReset, with the page length
  // found so far.
  auto refuse = [&] {
    ui.Busy(false);
    return result;
  };
  if (!ReadLinesPerPage(options.linesPerPage, 6, &result.linesPerPage)) {
    TextReportBox(ui, "Lines Per Page cannot be '>6' or '<1'", nullptr, kBreakupRunCaption, MB_ICONEXCLAMATION);
    // A bad page length does not end the run; it goes on with 6 blocks a page, and the caller gets
    // that number back.
    result.linesPerPage = 6;
  }
  std::string text, outName;
  const TextReportReadError readError{"Error In Opening BreakUp Report File", kBreakupRunCaption, MB_ICONSTOP};
  if (!CheckTextReportFiles(options.input, kBreakupTexts, {".DAT"}, 29, readError, ui, &text, &outName)) return refuse();
  // `lines` points into `text`, so `text` must stay unchanged until the print is done.
  const std::vector<std::string_view> lines = BreakupLines(text);
  if (lines.empty()) {
    TextReportBox(ui, "Zero Records !! Cannot Print", nullptr, kBreakupRunCaption, MB_ICONEXCLAMATION);
    return refuse();
  }
  const bool lending = options.input.lendingFile;
  const int perPage = result.linesPerPage;
  const std::string broker = options.brokerNumber.substr(0, 9);
  const bool printed =
      options.munto
          ? LoadAndPrint<MuntoBreakupRecord>(
                lines, options, "Munto BreakUp Report: Memory Allocation Failure", ReadMuntoBreakupRecord,
                [&](ReportWriter& out, const std::vector<MuntoBreakupRecord>& records) {
                  PrintMuntoBreakupData(out, records, lending, perPage, options.runDate, broker);
                },
                outName, open, ui)
          : LoadAndPrint<BreakupRecord>(
                lines, options, "BreakUp Report: Memory Allocation Failure", ReadBreakupLine,
                [&](ReportWriter& out, const std::vector<BreakupRecord>& records) {
                  PrintBreakup(out, records, lending, perPage, options.runDate, broker);
                },
                outName, open, ui);
  if (!printed) return refuse();
  // Busy ends before the closing box appears.
  ui.Busy(false);
  TextReportBox(ui, "PRINTING COMPLETE", nullptr, kBreakupRunCaption, MB_ICONEXCLAMATION);
  result.end = RunEnd::kComplete;
  return result;
}

}  // namespace dorvik

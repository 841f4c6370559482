// One print of the touchlines dialog, from its options to "Printing
// Complete.".
#include <new>

#include "common/text_lines.h"
#include "dorvik/reports/touchlines_report.h"
#include "platform/window/message_box.h"

namespace dorvik {
namespace {

using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONSTOP;

constexpr const char* kTlinesCaption = "PRINTING TLINES";
constexpr const char* kMuntoTlinesCaption = "PRINTING MUNTO TLINES";

const TextReportTexts kTouchlinesTexts{
    kTlinesCaption,
    "Error In Opening Touchlines File", nullptr, MB_ICONSTOP,
    "File name not valid.Enter *.SAV or *.SSAV", nullptr, MB_ICONSTOP,
    "Please give OutFile Name", nullptr, MB_ICONEXCLAMATION,
    "Invalid Characters in OutFile Name", MB_ICONSTOP};

// Reads, sorts and prints one row type; `Row` must be named by the caller, as no argument reveals
// it. `lines` has to include the heading, or `lines.size() - 1` would wrap round. False means that
// memory ran out, after its own box, or that `WriteTextReport` failed.
template <class Row, class Read, class Print>
bool LoadAndPrint(const std::vector<std::string_view>& lines, const TouchlinesOptions& options, const char* memory,
                  Read read, Print print, const std::string& outName, const SinkOpener& open, ReportUi& ui,
                  const TextReportTexts& texts) {
  std::vector<Row> rows;
  try {
    rows.reserve(lines.size() - 1);
  } catch (const std::bad_alloc&) {
    ui.Box(memory, "Error", MB_ICONSTOP, false);
    return false;
  }
  // Starts at 1 to pass over the heading, which the caller has read separately.
  for (size_t i = 1; i < lines.size(); ++i) rows.push_back(read(lines[i]));
  // Sorting comes before the output is opened, and the row type picks the overload.
  SortTouchlines(rows, options.sort);
  return WriteTextReport(options.input, texts, outName, open, ui, [&](ReportWriter& out) { print(out, rows); });
}

}  // namespace

RunResult RunTouchlinesReport(const TouchlinesOptions& options, const SinkOpener& open, ReportUi& ui) {
  ui.Reply("");
  ui.Busy(true);
  RunResult result{RunEnd::kReset, 50};
  // Clears the busy state on each early return, so that no refusal leaves the dialog busy. The
  // completed path clears it by itself, since its box and reply come afterwards.
  auto end = [&](RunEnd e) {
    ui.Busy(false);
    result.end = e;
    return result;
  };
  // A refused number is replaced by 50 and the print carries on; only the checks after it can end
  // the run.
  if (!ReadLinesPerPage(options.linesPerPage, 50, &result.linesPerPage)) {
    TextReportBox(ui, "Lines per page cannot be '>50 or '<1'", nullptr, kTlinesCaption, MB_ICONEXCLAMATION);
    result.linesPerPage = 50;
  }
  // A copy, so that the Munto caption can be set without touching the shared constant.
  TextReportTexts texts = kTouchlinesTexts;
  texts.caption = options.munto ? kMuntoTlinesCaption : kTlinesCaption;
  const TextReportReadError readError{
      options.munto ? "Error In Opening Munto Touchlines File" : "Error In Opening Touchlines File", texts.caption,
      MB_ICONSTOP};
  std::string text, outName;
  if (!CheckTextReportFiles(options.input, kTouchlinesTexts, {".SSAV", ".SAV"}, 14, readError, ui, &text, &outName))
    return end(RunEnd::kReset);
  const std::vector<std::string_view> lines = SplitLines(text);
  // The heading alone is not enough: at least one scrip line must follow it, which also meets the
  // precondition of `LoadAndPrint`.
  if (lines.size() < 2) {
    TextReportBox(ui, "Zero Scrips !! Cannot Print", nullptr, texts.caption, MB_ICONSTOP);
    return end(RunEnd::kReset);
  }
  std::array<std::string, 3> first = ReadTouchlineFirstLine(lines[0]);
  const bool lending = options.input.lendingFile;
  const int perPage = result.linesPerPage;
  bool printed = false;
  if (!options.munto) {
    // The year has to be widened before the print, because the lambda below holds `first` by
    // reference and puts it in each page header. The Munto branch prints the date as it was read.
    first[0] = NormalTouchlineDate(first[0]);
    printed = LoadAndPrint<NormalTouchlineRow>(
        lines, options, "Touchlines Data: Memory Allocation Failure", ReadNormalTouchline,
        [&](ReportWriter& out, const std::vector<NormalTouchlineRow>& rows) {
          PrintNormalTouchlines(out, first, rows, lending, perPage);
        },
        outName, open, ui, texts);
  } else {
    printed = LoadAndPrint<MuntoTouchlineRow>(
        lines, options, "Munto Touchlines Data: Memory Allocation Failure", ReadMuntoTouchlineRow,
        [&](ReportWriter& out, const std::vector<MuntoTouchlineRow>& rows) {
          PrintMuntoTouchlines(out, first, rows, lending, perPage);
        },
        outName, open, ui, texts);
  }
  // No second message is given here; the run just ends as `kReset`.
  if (!printed) return end(RunEnd::kReset);
  ui.Busy(false);
  ui.Box("   Printing Complete. ", texts.caption, MB_ICONEXCLAMATION, true);
  ui.Reply("Printing Complete.");
  result.end = RunEnd::kComplete;
  return result;
}

}  // namespace dorvik

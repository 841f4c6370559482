// One print of the trader limits dialog, from its options to "PRINTING
// COMPLETE".
#include <algorithm>
#include <new>

#include "common/text_lines.h"
#include "dorvik/reports/trader_limits_report.h"
#include "platform/window/message_box.h"

namespace dorvik {
namespace {

using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONSTOP;

constexpr const char* kTraderLimitsCaption = "PRINTING TRDLIMITS";

const TextReportTexts kTraderLimitsTexts{
    kTraderLimitsCaption,
    "Error In Opening Trader Limits File.....", "Error In Opening Trader Limits File", MB_ICONEXCLAMATION,
    "File name not valid.Enter *.TRD or *.TSL or .STRD or .STSL",
    "File name not valid.Enter *.TRD or *.TSL or *.STRD or *STSL", MB_ICONEXCLAMATION,
    "Please give OutFile Name.", nullptr, MB_ICONEXCLAMATION,
    "Invalid Characters in OutFile Name", MB_ICONEXCLAMATION};

// The rows of a "Munto" report: every line behind the first.
template <class Row, class Read>
bool LoadRows(const std::vector<std::string_view>& lines, Read read, const char* memory, ReportUi& ui,
              std::vector<Row>& rows) {
  // `lines` must hold at least the first line, or size() - 1 would wrap round to a huge count; the
  // caller refuses files of fewer than two lines before it gets here. Reserving up front puts the
  // large allocation inside the try, and the box shown here is why the caller then refuses with an
  // empty text.
  try {
    rows.reserve(lines.size() - 1);
  } catch (const std::bad_alloc&) {
    ui.Box(memory, "Error", MB_ICONSTOP, false);
    return false;
  }
  for (size_t i = 1; i < lines.size(); ++i) rows.push_back(read(lines[i]));
  return true;
}

}  // namespace

RunResult RunTraderLimitsReport(const TraderLimitsOptions& options, const SinkOpener& open, ReportUi& ui) {
  ui.Reply("");
  ui.Busy(true);
  // The result starts as a reset with 50 lines, so each early return needs no more than `refuse`.
  RunResult result{RunEnd::kReset, 50};
  // Ends the busy state on the refusal paths. An empty text adds no box and is used where the step
  // that failed is left to do its own reporting.
  auto refuse = [&](std::string_view text) {
    if (!text.empty()) TextReportBox(ui, text, nullptr, kTraderLimitsCaption, MB_ICONEXCLAMATION);
    ui.Busy(false);
    return result;
  };
  // A bad line count does not stop the print: after the message the run goes on with 50.
  if (!ReadLinesPerPage(options.linesPerPage, 50, &result.linesPerPage)) {
    TextReportBox(ui, "Lines per page cannot be '>50' or '<1'", nullptr, kTraderLimitsCaption, MB_ICONEXCLAMATION, false);
    result.linesPerPage = 50;
  }
  std::string text, outName;
  const TextReportReadError readError{"Error In Opening Trader Limits File", kTraderLimitsCaption, MB_ICONEXCLAMATION};
  if (!CheckTextReportFiles(options.input, kTraderLimitsTexts, {".TRD", ".STRD", ".STSL", ".TSL"}, 14, readError, ui, &text,
                            &outName))
    return refuse("");
  // The lines are views into `text`, which therefore has to stay alive and unchanged until the
  // report is written.
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.empty()) return refuse("Error opening Trader Limits file");
  const TraderLimitsFirstLine first = ReadTraderLimitsFirstLine(lines[0]);
  const TraderLimitsKind kind = TraderLimitsKindOf(first.kindWord, options.munto);
  if (kind == TraderLimitsKind::kNone)
    return refuse(options.munto ? "FileName not compatible 2" : "FileName not compatible 1");
  // Tested after the kind, because such a summary carries the kind word of a trader-wise file and
  // would otherwise be printed as one.
  if (kind == TraderLimitsKind::kTraderWise && IsTraderLimitsSummary(lines))
    return refuse("This is the trader limits summary (Save), not an export: use Export to CSV/TRD to print the limits");
  int perPage = result.linesPerPage;
  // These two kinds get at most 20 rows a page: a choice of 50 becomes 20, a choice of 10 stays.
  // `perPage` is a separate copy, so the result still returns the number that was chosen.
  if (kind == TraderLimitsKind::kTraderWise || kind == TraderLimitsKind::kBinaryControl) perPage = std::min(perPage, 20);
  const bool lending = options.input.lendingFile;
  std::function<void(ReportWriter&)> print;
  // Declared outside the switch because the print callbacks hold them by reference and run after
  // it has ended.
  std::vector<BinaryControlRow> binary;
  std::vector<LendingScripLimitRow> scrips;
  switch (kind) {
    case TraderLimitsKind::kTraderWise:
      print = [&](ReportWriter& out) { PrintTraderWiseLimits(out, first, lines, lending, perPage); };
      break;
    case TraderLimitsKind::kScripWise:
      print = [&](ReportWriter& out) { PrintScripWiseLimits(out, first, lines, lending, perPage); };
      break;
    case TraderLimitsKind::kBinaryControl:
    case TraderLimitsKind::kLendingScripWise:
      // The loaded kinds need a line behind the first. The streamed kinds have no such test and
      // print a header and a rule when there are no rows.
      if (lines.size() < 2) return refuse("Zero Records !! Cannot Print");
      if (kind == TraderLimitsKind::kBinaryControl) {
        if (!LoadRows(lines, ReadBinaryControlRow, "Trader Limits Data: Memory Allocation Failure", ui, binary))
          return refuse("");
        print = [&](ReportWriter& out) { PrintBinaryControl(out, first, binary, lending, perPage); };
      } else {
        if (!LoadRows(lines, ReadLendingScripLimitRow, "Trader Limits  scrip Data: Memory Allocation Failure", ui,
                      scrips))
          return refuse("");
        print = [&](ReportWriter& out) { PrintLendingScripLimits(out, first, scrips, lending, perPage); };
      }
      break;
    case TraderLimitsKind::kNone: break;
  }
  if (!WriteTextReport(options.input, kTraderLimitsTexts, outName, open, ui, print)) return refuse("");
  // The dialog is released before the box appears, and the end becomes kComplete just on this
  // path, after the writer has succeeded.
  ui.Busy(false);
  TextReportBox(ui, "PRINTING COMPLETE", nullptr, kTraderLimitsCaption, MB_ICONEXCLAMATION);
  result.end = RunEnd::kComplete;
  return result;
}

}  // namespace dorvik

// One print of the 6A7A dialog, from its options to "PRINTING COMPLETE".
#include <new>

#include "common/text_lines.h"
#include "dorvik/reports/six_a_seven_a_report.h"
#include "platform/window/message_box.h"

namespace dorvik {
namespace {

using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONSTOP;

constexpr const char* kSixASevenACaption = "PRINTING 6A7A REPORT";

// The updatable choice changes just the two file-name messages, which list the accepted endings
// with and without the lending scheme's; the other texts serve both kinds of list.
TextReportTexts Texts(bool updatable) {
  return {kSixASevenACaption,
          "Error In Opening 6A7A Report File", nullptr, MB_ICONEXCLAMATION,
          updatable ? "File name not valid.Enter *.UPD or *.SUPD" : "File name not valid.Enter *.NUP or *.SNUP",
          updatable ? "File name not valid.Enter *.UPD" : "File name not valid.Enter *.NUP", MB_ICONEXCLAMATION,
          "Please give OutFile Name.", nullptr, MB_ICONEXCLAMATION,
          "Invalid Characters in OutFile Name", MB_ICONEXCLAMATION};
}

}  // namespace

RunResult RunSixASevenAReport(const SixASevenAOptions& options, const SinkOpener& open, ReportUi& ui) {
  ui.Reply("");
  ui.Busy(true);
  RunResult result{RunEnd::kReset, 40};
  // Ends the run with the busy state cleared and `kReset` kept. An empty text adds no box, as
  // after the allocation failure below, which has already shown its own.
  auto refuse = [&](std::string_view text) {
    if (!text.empty()) TextReportBox(ui, text, nullptr, kSixASevenACaption, MB_ICONEXCLAMATION);
    ui.Busy(false);
    return result;
  };
  // A refused value does not end the run: after the box the print goes on at 40 lines a page, and
  // 40 is also what the caller gets back.
  if (!ReadLinesPerPage(options.linesPerPage, 40, &result.linesPerPage)) {
    TextReportBox(ui, "Lines per page cannot be '>40' or '<1'", nullptr, kSixASevenACaption, MB_ICONEXCLAMATION, false);
    result.linesPerPage = 40;
  }
  const TextReportTexts texts = Texts(options.updatable);
  const TextReportReadError readError{"Error In Opening Input File", kSixASevenACaption, MB_ICONEXCLAMATION};
  std::string text, outName;
  const bool named =
      options.updatable
          ? CheckTextReportFiles(options.input, texts, {".SUPD", ".UPD"}, 14, readError, ui, &text, &outName)
          : CheckTextReportFiles(options.input, texts, {".SNUP", ".NUP"}, 14, readError, ui, &text, &outName);
  if (!named) return refuse("");
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.size() < 2) return refuse("Zero Records !! Cannot Print");
  std::vector<SixASevenARow> rows;
  try {
    // One place for each line after the heading, so the loop below never regrows the vector: 201
    // lines reserve 200 rows.
    rows.reserve(lines.size() - 1);
  } catch (const std::bad_alloc&) {
    ui.Box("6A7A Report: Memory Allocation Failure", "Error", MB_ICONSTOP, false);
    return refuse("");
  }
  const bool lending = options.input.lendingFile;
  const SixASevenAFirstLine first = ReadSixASevenAFirstLine(lines[0]);
  for (size_t i = 1; i < lines.size(); ++i) rows.push_back(ReadSixASevenARow(lines[i], lending));
  const std::string brokerId = options.brokerId.substr(0, 9);
  const int perPage = result.linesPerPage;
  // The rows are complete before the sink opener is passed on, so none of the refusals above can
  // leave output half written.
  if (!WriteTextReport(options.input, texts, outName, open, ui, [&](ReportWriter& out) {
        PrintSixASevenA(out, first, rows, options.updatable, lending, brokerId, perPage);
      }))
    return refuse("");
  ui.Busy(false);
  TextReportBox(ui, "PRINTING COMPLETE", nullptr, kSixASevenACaption, MB_ICONEXCLAMATION);
  result.end = RunEnd::kComplete;
  return result;
}

}  // namespace dorvik

// One print of the MUNTO net position dialog, from its options to
// "PRINTING COMPLETE".
#include <new>

#include "dorvik/reports/munto_net_position_report.h"
#include "dorvik/reports/munto_net_position_texts.h"
#include "dorvik/reports/net_position_texts.h"
#include "dorvik/reports/trades_texts.h"
#include "platform/window/message_box.h"

namespace dorvik {
namespace {

using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONSTOP;

// Carries one print from the options to the closing message. RunMuntoNetPositionReport settles the
// lines per page and the output name, builds the rows from the trades in memory, and only then
// opens the sink and writes the pages. Refusals of the name end in kKept and later failures in
// kReset, so the checks of the name come first.
const char* CompleteReply(PositionView view) {
  switch (view) {
    case PositionView::kClient: return "Client-Wise Printing Complete !!";
    case PositionView::kScrip: return "Scrip-Wise Printing Complete !!";
    case PositionView::kClientScrip: return "ClientScrip-Wise Printing Complete !!";
    case PositionView::kScripClient: return "ScripClient-Wise Printing Complete !!";
  }
  return "";
}

}  // namespace

RunResult RunMuntoNetPositionReport(const LoadedLendingTradeFile* file, const NetPositionOptions& options,
                                    const SinkOpener& open, ReportUi& ui) {
  int lines = 50;
  // Captures lines by reference, so the result carries the value in force when the run ends. A
  // null reply leaves the text on show unchanged.
  auto end = [&](RunEnd how, const char* reply) {
    if (reply) ui.Reply(reply);
    ui.Busy(false);
    return RunResult{how, lines};
  };
  if (!file) {
    // Returns without the lambda because Busy has not been switched on yet.
    ui.Reply(kMuntoFileNotLoaded);
    return RunResult{RunEnd::kReset, lines};
  }
  ui.Reply(kMuntoInProgress);
  ui.Busy(true);
  if (!ReadLinesPerPage(options.linesPerPage, 50, &lines)) {
    // A refused entry does not stop the print; it goes on with 50 after the box.
    lines = 50;
    ui.Box(kLinesPerPageText, kMuntoLinesPerPageCaption, MB_ICONSTOP, false);
  }
  // The cut to 14 characters comes before the checks, so they judge the name that is really
  // opened.
  std::string outName = options.toFile ? options.outName.substr(0, 14) : std::string("prn");
  switch (CheckOutputName(outName)) {
    case OutputNameCheck::kEmpty: return end(RunEnd::kKept, kMuntoOutfileBlank);
    case OutputNameCheck::kInvalid: return end(RunEnd::kKept, kMuntoInvalidOutfile);
    case OutputNameCheck::kOk: break;
  }
  // The printer is exempt; any other name must not be the input file itself, which the output
  // would overwrite.
  const bool printer = IsPrinterName(outName);
  if (!printer && NamesInput(file->path, options.outputFolder, outName))
    return end(RunEnd::kKept, kSameInputAndOutput);
  InputFile again;
  // Only tests that the input can still be read; the rows come from the trades already loaded.
  if (!ReadInputFile(file->path, &again)) return end(RunEnd::kReset, kMuntoErrorLoadingFile);
  // The rows, before the output opens: a failure leaves no output behind.
  const std::string& chosen =
      options.view == PositionView::kClientScrip ? options.chosenClient : options.chosenScrip;
  std::vector<LendBorrowPosition> rows;
  try {
    rows = BuildLendBorrowRows(LendingPositionWorkList(*file, options.view, chosen), options.view);
  } catch (const std::bad_alloc&) {
    if (options.view == PositionView::kScrip) ui.Box(kScripNetPosMemory, "Error", MB_ICONSTOP, false);
    return end(RunEnd::kReset, kMuntoPrintingCancelled);
  }
  std::unique_ptr<ReportSink> sink = open(outName);
  if (!sink) {
    if (printer) ui.Box(kCheckYourPrinter, kTradesPrinting, MB_ICONEXCLAMATION, true);
    else ui.Box(kMuntoErrorOpeningOutput, kTradesPrinting, MB_ICONSTOP, true);
    return end(RunEnd::kReset, nullptr);
  }
  {
    ReportWriter out(*sink);
    WriteMuntoNetPositionPages(out, file->header, options.view, rows, lines, chosen, file->lendingFile);
    const bool written = out.Flush();
    // Closed on its own line so that a failed flush does not skip it; either failure spoils the
    // print.
    const bool closed = sink->Close();
    if (!written || !closed) {
      ui.Box(kErrorWritingOutput, kTradesPrinting, MB_ICONSTOP, true);
      return end(RunEnd::kReset, kErrorWritingOutput);
    }
  }
  ui.Reply(CompleteReply(options.view));
  ui.Busy(false);
  ui.Box(kPrintingComplete, kMuntoNetPositionPrinting, MB_ICONEXCLAMATION, true);
  ui.Reply("");
  return {RunEnd::kComplete, lines};
}

}  // namespace dorvik

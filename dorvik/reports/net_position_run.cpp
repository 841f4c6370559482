// One print of the net position dialog, from its options to "PRINTING
// COMPLETE"; the dialog is Empty afterwards.
#include <new>

#include "dorvik/reports/net_position_report.h"
#include "dorvik/reports/net_position_texts.h"
#include "dorvik/reports/trades_texts.h"
#include "platform/window/message_box.h"

namespace dorvik {
namespace {

using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONSTOP;

// `workList` tells which of the two steps ran out of memory, collecting the trades or summing
// them. The client and scrip views give one text for both, and only the scrip-client texts depend
// on `kind`.
const char* RowsMemoryText(PositionView view, bool workList, const PositionReportKind& kind) {
  switch (view) {
    case PositionView::kClient: return kClientNetPosMemory;
    case PositionView::kScrip: return kScripNetPosMemory;
    case PositionView::kClientScrip: return workList ? "ScripByClient Data : Memory Allocation Failure" : kCsNetPosMemory;
    case PositionView::kScripClient: return workList ? kind.scripClientWorkMemory : kind.scripClientRowsMemory;
  }
  return kClientNetPosMemory;
}

}  // namespace

RunResult RunNetPositionReport(const LoadedTradeFile* file, const NetPositionOptions& options, const SinkOpener& open,
                               ReportUi& ui, const PositionReportKind& kind) {
  ui.Reply("");
  ui.Busy(true);
  int lines = 50;
  // Every early end goes through here, so the busy state is always cleared and the result is
  // kReset. `lines` is captured by reference, so the result carries the count in force at that
  // moment.
  auto empty = [&](const char* text, const char* caption, uint32_t icon, bool reply, bool owned = true) {
    if (text) ui.Box(text, caption, icon, owned);
    if (text && reply) ui.Reply(text);
    ui.Busy(false);
    return RunResult{RunEnd::kReset, lines};
  };
  // A bad count does not stop the print: the user is told, and 50 is used, whatever the call left
  // in `lines`.
  if (!ReadLinesPerPage(options.linesPerPage, 50, &lines)) {
    lines = 50;
    ui.Box(kNpLinesPerPage, kNetPositionPrinting, MB_ICONEXCLAMATION, true);
    ui.Reply(kNpLinesPerPage);
  }
  // The cut comes before the name checks, so they judge the 14 characters that will really be
  // opened.
  std::string outName = options.toFile ? options.outName.substr(0, 14) : std::string("prn");
  if (!file) return empty(kInputRequired, kPrintingNetPosition, MB_ICONEXCLAMATION, true);
  InputFile again;
  // Only tests that the file can still be read. `again` is not used further: the rows come from
  // the trades loaded earlier.
  if (!ReadInputFile(file->path, &again)) return empty(kErrorLoadingTradeFile, kPrintingNetPosition, MB_ICONSTOP, true);
  switch (CheckOutputName(outName)) {
    case OutputNameCheck::kEmpty: return empty(kGiveOutFileName, kPrintingNetPosition, MB_ICONSTOP, true);
    case OutputNameCheck::kInvalid: return empty(kInvalidOutFileName, kPrintingNetPosition, MB_ICONEXCLAMATION, true);
    case OutputNameCheck::kOk: break;
  }
  const bool printer = IsPrinterName(outName);
  // Keeps the report from being written over the trade file it was loaded from.
  if (!printer && NamesInput(file->path, options.outputFolder, outName))
    return empty(kSameInputAndOutput, kPrintingNetPosition, MB_ICONSTOP, true);
  // The rows, before the output opens: a failure leaves no output behind.
  const std::string& chosen =
      options.view == PositionView::kClientScrip ? options.chosenClient : options.chosenScrip;
  std::vector<const Trade*> work;
  try {
    // The list points into file->trades, which must stay unchanged until the rows are built; the
    // rows hold their own copies of the keys.
    work = PositionWorkList(*file, options.view, chosen);
  } catch (const std::bad_alloc&) {
    return empty(RowsMemoryText(options.view, true, kind), "Error", MB_ICONSTOP, false, false);
  }
  std::vector<PositionRow> rows;
  try {
    rows = BuildPositionRows(work, options.view, static_cast<char>(file->header.fileType));
  } catch (const std::bad_alloc&) {
    return empty(RowsMemoryText(options.view, false, kind), "Error", MB_ICONSTOP, false, false);
  }
  std::unique_ptr<ReportSink> sink = open(outName);
  if (!sink) {
    if (printer) return empty(kCheckYourPrinter, kPrintingNetPosition, MB_ICONEXCLAMATION, false);
    return empty(kErrorOpeningOutput, kPrintingNetPosition, MB_ICONSTOP, false);
  }
  {
    ReportWriter out(*sink);
    WriteNetPositionPages(out, file->header, options.view, rows, lines, chosen, kind, file->lendingFile);
    const bool written = out.Flush();
    // Close runs even when the flush failed, which is why both results are taken before either is
    // tested. A failure in either means no completion message.
    const bool closed = sink->Close();
    if (!written || !closed) return empty(kErrorWritingOutput, kPrintingNetPosition, MB_ICONSTOP, true);
  }
  ui.Busy(false);
  ui.Box(kPrintingComplete, kind.completeCaption, MB_ICONEXCLAMATION, true);
  ui.Reply(kPrintingComplete);
  return {RunEnd::kComplete, lines};
}

}  // namespace dorvik

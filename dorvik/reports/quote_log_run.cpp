// Load File's check and one print of the quote log dialog, from its options
// to "Printing Complete".
#include <cstdio>
#include <memory>

#include "dorvik/framework/report_output.h"
#include "dorvik/framework/report_rules.h"
#include "dorvik/reports/quote_log_report.h"
#include "dorvik/reports/quote_log_texts.h"
#include "dorvik/reports/trades_texts.h"
#include "platform/window/message_box.h"

namespace dorvik {
namespace {

using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONINFORMATION;
using platform::MB_ICONSTOP;
using platform::MB_OK;

// The values follow the conversions in the format one for one, twelve of each. Century and year
// are separate header fields printed side by side, so 20 and 5 appear as "2005".
std::string FileInformation(const QuoteLogFile& input, const protocol::ExportFileHeader& h, uint64_t count) {
  return FormatRow(
      "File Name : %12s\n\nFile Type : %s\n\nMemberId : %ld\n\nTraderId : %ld\n\nDate : %02d%02d/%02d/%02d\n\n"
      "Time : %02d : %02d : %02d\n\nNo Of Records : %ld\n ",
      {input.name, std::string(kQuoteFileType), int64_t{h.memberId}, int64_t{h.traderId}, int64_t{h.century},
       int64_t{h.year}, int64_t{h.month}, int64_t{h.day}, int64_t{h.hour}, int64_t{h.minute}, int64_t{h.second},
       static_cast<int64_t>(count)});
}

// The output by the "Printer"/"File" choice and the name's rules (at most
// 299 characters), after its box; nullptr when refused.
std::unique_ptr<ReportSink> OpenQuoteLogOutput(const QuoteLogFile& input, const QuoteLogOptions& options,
                                               const SinkOpener& open, ReportUi& ui) {
  return OpenReportOutput(options.toFile, options.outName.substr(0, 299), input.path, options.outputFolder, open,
                          {kQuoteLogCaption, kQuoteLogOutputCaption, kQuoteGiveOutFileName, kQuoteInvalidOutFileName},
                          ui);
}

}  // namespace

bool CheckQuoteLogFile(const std::filesystem::path& path, ReportUi& ui) {
  InputFile file;
  if (!ReadInputFile(path, &file)) {
    ui.Box(kQuoteFileCannotOpen, "ERROR!", MB_ICONSTOP, kOwnedByDialog);
    return false;
  }
  // The size is tested first, so the type and kind are compared only when the file is long enough
  // to hold a whole header.
  if (file.size < sizeof(protocol::ExportFileHeader) || file.header.fileType != 'N' || file.header.fileKind != 'Q') {
    ui.Box(kQuoteInvalidFile, kQuoteLogBoxCaption, MB_ICONINFORMATION, kOwnedByDialog);
    ui.Reply("");
    return false;
  }
  return true;
}

// Works strictly in order: count, read, sort, settle the page length, open the output, write. A
// file that cannot be read or has no records is refused before the output is opened, so such a
// refusal creates none. Once Busy(true) has been called, each way out calls Busy(false).
RunResult RunQuoteLogReport(const QuoteLogFile& input, const QuoteLogOptions& options, const SinkOpener& open,
                            ReportUi& ui) {
  int lines = 25;
  // Ends a refused run: the controls come back first, then the box is shown. An empty text means
  // no box. As `lines` is captured by reference, the result carries its value at the time of the
  // refusal.
  auto reset = [&](std::string_view text, std::string_view caption, uint32_t icon, bool owned) {
    ui.Busy(false);
    if (!text.empty()) ui.Box(text, caption, icon, owned);
    return RunResult{RunEnd::kReset, lines};
  };
  // 1. A loaded file.
  if (input.path.empty()) {
    // This check comes before Busy(true), so it returns directly without switching the controls
    // back.
    ui.Box(kInputRequired, kQuoteLogPrintingCaption, MB_ICONSTOP, kOwnedByDialog);
    return {RunEnd::kReset, lines};
  }
  ui.Busy(true);
  // 2-5. The count (0 when the size cannot be taken) and the records.
  InputFile file;
  uint64_t count = 0;
  // A file that cannot be read leaves the count at its starting 0, and a failed count is set back
  // to 0 whatever the call stored.
  if (ReadInputFile(input.path, &file) && CountRecords(file.size, kQuoteLogRecordSize, &count) != CountResult::kOk)
    count = 0;
  std::vector<Quote> quotes;
  bool unread = false;
  // Two failures are kept apart here: a false return means the records could not be held in
  // memory, while a failed read only sets `unread` through the callback.
  if (!LoadRecordBlock(
          input.path, kQuoteLogRecordSize, count,
          [](const std::vector<uint8_t>& record) { return DecodeQuote(record); }, [&] { unread = true; }, quotes)) {
    ui.Busy(false);
    ui.Box(kQuoteLogMemory, "Error", MB_ICONSTOP, false);
    return {RunEnd::kKept, lines};
  }
  // Tested before the zero count, so a read failure is reported as such and not as an empty file.
  if (unread) return reset(kQuoteErrorReading, kQuoteLogBoxCaption, MB_ICONSTOP, kOwnedByDialog);
  if (count == 0) return reset(kQuoteZeroRecords, kQuoteLogBoxCaption, MB_ICONINFORMATION, kOwnedByDialog);
  // 6. The order.
  SortQuotes(quotes, options.sort);
  // 7. Lines per page, the output name, the output.
  if (!ReadLinesPerPage(options.linesPerPage, 25, &lines)) {
    // A bad entry does not stop the print: after the box it goes on with 25, set again below
    // whatever the failed call left in `lines`.
    ui.Box(kQuoteLinesPerPage, kQuoteLogLinesCaption, MB_ICONSTOP, kOwnedByDialog);
    lines = 25;
  }
  std::unique_ptr<ReportSink> sink = OpenQuoteLogOutput(input, options, open, ui);
  // The texts are empty because opening the output has already told the user why it was refused.
  if (!sink) return reset("", "", 0, kOwnedByDialog);
  // 8. Progress and the file's facts.
  ui.Reply(kQuoteInProgress);
  // The facts come from the header read in this run, not from the check made when the file was
  // loaded, and the count is the one used to read the records.
  ui.Box(FileInformation(input, file.header, count), kQuoteFileInformation, MB_OK | MB_ICONINFORMATION, kOwnedByDialog);
  // 9. The pages.
  {
    ReportWriter out(*sink);
    PrintQuoteLog(out, file.header, quotes, lines, input.lendingFile);
    // Flush and Close are called in separate statements so that the output is closed even after a
    // failed flush; joined by && in one condition, the failure would skip Close. The flush has to
    // come first, while the sink is still open.
    const bool written = out.Flush();
    const bool closed = sink->Close();
    if (!written || !closed) {
      ui.Reply("");
      return reset(kErrorWritingOutput, kQuoteLogOutputCaption, MB_ICONSTOP, kOwnedByDialog);
    }
  }
  ui.Busy(false);
  ui.Reply(kQuotePrintingComplete);
  ui.Box(kQuotePrintingComplete, kQuoteCompleteCaption, MB_ICONINFORMATION, kOwnedByDialog);
  return {RunEnd::kComplete, lines};
}

}  // namespace dorvik

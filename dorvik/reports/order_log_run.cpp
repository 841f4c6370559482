// Load File's check and one print of the order log dialog, from its options
// to "Printing Complete".
#include <memory>

#include "dorvik/framework/report_output.h"
#include "dorvik/framework/report_rules.h"
#include "dorvik/framework/report_state.h"
#include "dorvik/reports/order_log_report.h"
#include "dorvik/reports/order_log_texts.h"
#include "dorvik/reports/trades_texts.h"
#include "platform/window/message_box.h"

namespace dorvik {
namespace {

using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONINFORMATION;
using platform::MB_ICONSTOP;
using platform::MB_OK;

const char* FileTypeText(const OrderLogFile& loaded, OrderReport report) {
  // Tested first, as the dialog's choice of report has no meaning for a consolidated file.
  if (loaded.consolidated) return kConsolidatedFileType;
  switch (report) {
    case OrderReport::kClientRectification: return kClientRectificationFileType;
    case OrderReport::kInstRectification: return kInstRectificationFileType;
    default: return kOrderLogFileType;
  }
}

std::string FileInformation(const OrderLogFile& loaded, const char* type, uint64_t records) {
  const protocol::ExportFileHeader& h = loaded.header;
  // The year is printed from two header fields, century and year: 20 and 3 come out as "2003". The
  // record count is passed in, already without those of the other reports.
  return FormatRow(
      "File Name : %12s\n\nFile Type : %s\n\nMemberId : %ld\n\nTraderId : %ld\n\nDate : %02d%02d/%02d/%02d\n\n"
      "Time : %02d : %02d : %02d\n\nNo Of Records : %ld\n ",
      {loaded.name, std::string(type), int64_t{h.memberId}, int64_t{h.traderId}, int64_t{h.century},
       int64_t{h.year}, int64_t{h.month}, int64_t{h.day}, int64_t{h.hour}, int64_t{h.minute}, int64_t{h.second},
       static_cast<int64_t>(records)});
}

// The record kinds the other two reports of an order log file print.
bool Excluded(char recordKind, OrderReport report) {
  switch (report) {
    // Each case lists the two kinds that belong to the other reports, the counterpart of Prints,
    // which names the one kind that is printed.
    case OrderReport::kOrders: return recordKind == 'Y' || recordKind == 'I';
    case OrderReport::kClientRectification: return recordKind == 'I' || recordKind == 'N';
    case OrderReport::kInstRectification: return recordKind == 'N' || recordKind == 'Y';
    case OrderReport::kConsolidated: return false;
  }
  return false;
}

}  // namespace

bool CheckOrderLogFile(const std::filesystem::path& path, const std::string& name, bool lendingFile, ReportUi& ui,
                       OrderLogFile* loaded) {
  InputFile file;
  if (!ReadInputFile(path, &file)) {
    ui.Box(kOrderFileCannotOpen, "ERROR!", MB_ICONSTOP, kOwnedByDialog);
    return false;
  }
  const protocol::ExportFileHeader& h = file.header;
  // A file shorter than the header cannot have filled it, so neither the kind nor the type is
  // consulted unless this holds.
  const bool whole = file.size >= sizeof h;
  const bool consolidated = whole && h.fileKind == 'L';
  // Kind 'L' is enough by itself; the type 'N' is required only along with kind 'O'.
  if (!consolidated && !(whole && h.fileType == 'N' && h.fileKind == 'O')) {
    ui.Box(kOrderInvalidFile, kOrderLogBoxCaption, MB_ICONINFORMATION, kOwnedByDialog);
    ui.Reply(kOrderInvalidFileFormat);
    return false;
  }
  // Called before the oldLayout entry of the same selector is read below; keep the two in that
  // order.
  CheckFileCutoverDate(h, static_cast<int>(CutoverSelector::kOrderLog));
  *loaded = {};
  // Written only once the file has passed, so after a refusal the caller's structure is as it was.
  loaded->path = path;
  loaded->name = name;
  loaded->lendingFile = lendingFile;
  loaded->consolidated = consolidated;
  loaded->oldLayout = !consolidated && !lendingFile && HeaderDatedBefore(h, 2003, 11, 22);
  loaded->oldFile = Reports().oldLayout[static_cast<size_t>(CutoverSelector::kOrderLog)];
  loaded->header = h;
  return true;
}

RunResult RunOrderLogReport(const OrderLogFile* loaded, const OrderLogOptions& options, const SinkOpener& open,
                            ReportUi& ui) {
  int lines = 50;
  // Shared end of the refusals after Busy(true). It releases the controls before the box appears,
  // and an empty text means no box. It leaves the reply line alone and returns the current value
  // of lines, captured by reference.
  auto reset = [&](std::string_view text, std::string_view caption, uint32_t icon) {
    ui.Busy(false);
    if (!text.empty()) ui.Box(text, caption, icon, kOwnedByDialog);
    return RunResult{RunEnd::kReset, lines};
  };
  if (!loaded) {
    // Returns directly, not through reset, because the controls have not been made busy yet.
    ui.Box(kInputRequired, kOrderLogPrintingCaption, MB_ICONSTOP, kOwnedByDialog);
    return {RunEnd::kReset, lines};
  }
  // 1-4. Progress, the report and the features older files miss.
  ui.Busy(true);
  ui.Reply(kOrderInProgress);
  const OrderReport report = loaded->consolidated ? OrderReport::kConsolidated : options.report;
  // Tested ahead of the old layout, so an institution rectification asked of a 2003 file gets this
  // text and not the client one. Lending files are exempt from the date.
  if (report == OrderReport::kInstRectification && !loaded->lendingFile && HeaderDatedBefore(loaded->header, 2007, 5, 26))
    return reset(kInstRectificationMissing, "ERROR", MB_ICONEXCLAMATION);
  if ((report == OrderReport::kClientRectification || report == OrderReport::kInstRectification) &&
      loaded->oldLayout)
    return reset(kClientRectificationMissing, "ERROR", MB_ICONEXCLAMATION);
  // 5-7. The records, read anew; those of the other reports counted.
  const int recordSize = loaded->consolidated ? kConsolidatedOrderRecordSize
                         : loaded->oldLayout  ? kOldOrderLogRecordSize
                                              : kOrderLogRecordSize;
  InputFile file;
  uint64_t count = 0;
  // A file that cannot be read, or whose size CountRecords does not accept, goes on with a count
  // of 0 and meets the zero-records test below.
  if (ReadInputFile(loaded->path, &file) && CountRecords(file.size, recordSize, &count) != CountResult::kOk) count = 0;
  std::vector<OrderEvent> events;
  bool unread = false;
  auto decode = [&](const std::vector<uint8_t>& record) {
    OrderEvent e = loaded->consolidated ? DecodeConsolidatedOrder(record) : DecodeOrderLogRecord(record, recordSize);
    // Gives lending records the same side letter as other sales; RecordLines prints it as 'L'
    // again.
    if (loaded->lendingFile && e.side == 'L') e.side = 'S';
    return e;
  };
  // Two failures are told apart: a false result is reported as lack of memory, while a failed read
  // sets unread through the callback and is tested next.
  if (!LoadRecordBlock(loaded->path, recordSize, count, decode, [&] { unread = true; }, events))
    return reset(kOrderLogMemory, "Error", MB_ICONSTOP);
  if (unread) return reset(kOrderErrorReading, kOrderLogBoxCaption, MB_ICONSTOP);
  uint64_t excluded = 0;
  // Records of the other sizes are not sorted out by kind here, so excluded stays 0 and all of
  // them count.
  if (recordSize == kOrderLogRecordSize)
    for (const OrderEvent& e : events) excluded += Excluded(e.recordKind, report) ? 1 : 0;
  // Covers an empty file, 0 and 0, as well as one holding nothing for this report, such as 12
  // records of which 12 are excluded.
  if (count == excluded) {
    // The dialog compares the reply with this very text to keep it after its reset, so both must
    // use the same constant.
    ui.Reply(kOrderZeroRecords);
    return reset(kOrderZeroRecords, kOrderLogBoxCaption, MB_ICONINFORMATION);
  }
  // 8. The order.
  SortOrderEvents(events, options.sort, loaded->consolidated);
  // 9. Lines per page, the output name, the output.
  if (!ReadLinesPerPage(options.linesPerPage, 50, &lines)) {
    // A refused number does not stop the print: the user is told, and lines is set back to 50 in
    // case the parse changed it.
    ui.Box(kOrderLinesPerPage, kOrderLogLinesCaption, MB_ICONSTOP, kOwnedByDialog);
    lines = 50;
  }
  std::unique_ptr<ReportSink> sink =
      OpenReportOutput(options.toFile, options.outName, loaded->path, options.outputFolder, open,
                       {kOrderLogCaption, kOrderLogOutputCaption, kOrderGiveOutFileName, kOrderInvalidOutFileName}, ui);
  // Ends without a further box; the texts for a bad output name were already handed to
  // OpenReportOutput.
  if (!sink) return reset("", "", 0);
  // 10. The file's facts.
  ui.Box(FileInformation(*loaded, FileTypeText(*loaded, report), count - excluded), "FILE INFORMATION",
         MB_OK | MB_ICONINFORMATION, kOwnedByDialog);
  // 11. The pages.
  {
    ReportWriter out(*sink);
    // Any one of the three flags gives the wide layout. The narrow one is left for files that are
    // neither old nor from lending.
    const bool wide = loaded->oldFile || loaded->lendingFile || loaded->oldLayout;
    PrintOrderLog(out, loaded->header, events, report, wide, loaded->lendingFile, lines);
    // Flush must come before Close, so that text still held by the writer reaches the sink. Both
    // results are taken before either is tested, so the sink is closed even when the flush failed.
    const bool written = out.Flush();
    const bool closed = sink->Close();
    if (!written || !closed) {
      // Takes the progress text away, so that it does not stand behind the error box.
      ui.Reply("");
      return reset(kErrorWritingOutput, kOrderLogOutputCaption, MB_ICONSTOP);
    }
  }
  ui.Busy(false);
  ui.Reply(kOrderPrintingComplete);
  ui.Box(kOrderPrintingComplete, kOrderCompleteCaption, MB_ICONINFORMATION, kOwnedByDialog);
  return {RunEnd::kComplete, lines};
}

}  // namespace dorvik

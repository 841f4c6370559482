// One print of the broker query dialog, from its options to "PRINTING
// COMPLETE". Every refusal resets the dialog.

#include "dorvik/framework/report_state.h"
#include "dorvik/reports/broker_query_report.h"
#include "dorvik/reports/broker_query_texts.h"
#include "dorvik/reports/trades_texts.h"
#include "platform/window/message_box.h"

namespace dorvik {
namespace {

using platform::IDNO;
using platform::IDYES;
using platform::MB_DEFBUTTON2;
using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONINFORMATION;
using platform::MB_ICONSTOP;
using platform::MB_YESNO;

// Builds the question shown before anything is loaded or written, so the user can stop on a wrong
// file. Only type 'B' reads "Munto"; 'N' and 'V' both read "Normal". Century and year are separate
// header fields printed side by side: 20, 24, 3 and 7 give "2024/03/07".
std::string BrokerQueryConfirmText(const protocol::ExportFileHeader& h, uint64_t count) {
  return FormatRow(
      "%s\n\n%s\n\n%s\n\n%s\n\n%s\n\n%s\n\n",
      {std::string(h.fileType == 'B' ? "File Type: Munto" : "File Type: Normal"),
       FormatRow("MemberId=%ld", {int64_t{h.memberId}}),
       FormatRow("Time %02d : %02d : %02d", {int64_t{h.hour}, int64_t{h.minute}, int64_t{h.second}}),
       FormatRow("Date %02d%02d/%02d/%02d", {int64_t{h.century}, int64_t{h.year}, int64_t{h.month}, int64_t{h.day}}),
       FormatRow("Records in the File=%ld", {static_cast<int64_t>(count)}), std::string(kIsItCorrect)});
}

}  // namespace

RunResult RunBrokerQueryReport(const BrokerQueryInput& input, const BrokerQueryOptions& options,
                               const SinkOpener& open, ReportUi& ui) {
  // 1. Progress, the controls off.
  ui.Reply(kBrokerInProgress);
  ui.Busy(true);
  int lines = 50;
  // Shared exit of every refusal: the controls come back and the Reply is cleared before the box
  // appears. `lines` is captured by reference, so the result carries the value in force at the
  // time of the refusal.
  auto reset = [&](std::string_view text, std::string_view caption, uint32_t icon, bool owned) {
    ui.Busy(false);
    ui.Reply("");
    if (!text.empty()) ui.Box(text, caption, icon, owned);
    return RunResult{RunEnd::kReset, lines};
  };
  // 2. Options.
  if (!ReadLinesPerPage(options.linesPerPage, 50, &lines)) {
    ui.Box(kBrokerLinesPerPage, kPrintingBrkQry, MB_ICONEXCLAMATION, false);
    lines = 50;
  }
  // With "Printer" chosen, any name typed in the output field is ignored.
  std::string outName = options.toFile ? options.outName : std::string("prn");
  // 3. Input and output name; the output itself opens once the input passed.
  if (input.path.empty()) return reset(kInputRequired, kBrokerQueryPrinting, MB_ICONSTOP, false);
  InputFile file;
  if (!ReadInputFile(input.path, &file)) return reset(kErrorOpeningBrokerFile, kBrokerQueryPrinting, MB_ICONSTOP, false);
  switch (CheckOutputName(outName)) {
    case OutputNameCheck::kEmpty: return reset(kGiveOutFileName, kBrokerQueryPrinting, MB_ICONEXCLAMATION, false);
    case OutputNameCheck::kInvalid: return reset(kInvalidOutFileName, kBrokerQueryPrinting, MB_ICONSTOP, false);
    case OutputNameCheck::kOk: break;
  }
  const bool printer = IsPrinterName(outName);
  // The printer has no path that could match the input, so only a named output is compared.
  if (!printer && NamesInput(input.path, options.outputFolder, outName))
    return reset(kSameInputAndOutput, kBrokerQueryPrinting, MB_ICONSTOP, false);
  // Header fields may be used only past this test, since a shorter file cannot hold a whole
  // header.
  if (file.size < sizeof(protocol::ExportFileHeader))
    return reset(kErrorInInputFile, kBrokerQueryPrinting, MB_ICONSTOP, false);
  // 4. Header.
  const protocol::ExportFileHeader& header = file.header;
  const char type = static_cast<char>(header.fileType);
  // ScripGroupPrint 0: the 160-byte list prints scrip group, settlement and
  // stamp lines; 1: it does not.
  bool oldRecordLayout = false, oldFileDate = false;
  int scripGroupPrint = 0;
  // A lending file skips the question and the date check. It keeps scrip group printing on and the
  // old date flag off.
  if (!input.lendingFile) {
    oldRecordLayout = true;
    scripGroupPrint = 1;
    if (type == 'V') {
      oldRecordLayout = false;
      if (ui.Box(kGroupQuestion, kBrokerQueryQuestionTitle, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, kOwnedByDialog) ==
          IDYES)
        scripGroupPrint = 0;
    }
    CheckFileCutoverDate(header, static_cast<int>(CutoverSelector::kBrokerQuery));
    // The flag is taken from the shared report state, so it must be read after the check call
    // above, under the same selector.
    oldFileDate = Reports().oldLayout[static_cast<size_t>(CutoverSelector::kBrokerQuery)];
  }
  if (type != 'N' && type != 'V' && type != 'B') return reset(kErrorInInputFile, kBrokerQueryPrinting, MB_ICONSTOP, false);
  if (header.fileKind == 'T') return reset(kNotABrokerQueryFile, kBrokerQueryPrinting, MB_ICONSTOP, false);
  // Type 'B' wins over the lending flag: 142 either way. Otherwise an ordinary 'N' file gives 132,
  // while 'V', or 'N' with the lending flag, gives 160. Counting, decoding and both writers depend
  // on this one size.
  const int recordSize = type == 'B' ? 142 : oldRecordLayout ? 132 : 160;
  uint64_t count = 0;
  if (CountRecords(file.size, recordSize, &count) == CountResult::kSizeError)
    return reset(kErrorCalculatingRecords, kBrokerQueryPrinting, MB_ICONSTOP, false);
  if (ui.Box(BrokerQueryConfirmText(header, count), "INFORMATION", MB_YESNO | MB_ICONINFORMATION, kOwnedByDialog) == IDNO)
    return reset(kQuittingBrokerQuery, kBrkQryPrinting, MB_ICONEXCLAMATION, kOwnedByDialog);
  // 5. The records, in file order; one that cannot be read stays zero.
  std::vector<BrokerQueryEntry> entries;
  // A read error only raises its box through the second callback; a false return is what ends the
  // run, with the memory text.
  if (!LoadRecordBlock(
          input.path, recordSize, count,
          [&](const std::vector<uint8_t>& record) { return DecodeBrokerQuery(record, recordSize); },
          [&] { ui.Box(kBrokerErrorReading, kBrokerQueryPrinting, MB_ICONSTOP, false); }, entries))
    return reset(kBrokerQueryMemory, "Error", MB_ICONSTOP, false);
  std::unique_ptr<ReportSink> sink = open(outName);
  if (!sink) {
    if (printer) return reset(kCheckYourPrinter, kBrokerQueryPrinting, MB_ICONEXCLAMATION, false);
    return reset(kErrorOpeningOutput, kBrokerQueryPrinting, MB_ICONSTOP, false);
  }
  {
    ReportWriter out(*sink);
    // Sorting works on the loaded entries in place, so file order is gone from here on.
    SortBrokerQuery(entries, options.sort);
    BrokerQueryListLayout layout;
    layout.recordSize = recordSize;
    layout.layout = BrokerQueryLayout(scripGroupPrint, oldFileDate, input.lendingFile);
    layout.lendingFile = input.lendingFile;
    layout.oldFileDate = oldFileDate;
    layout.linesPerPage = lines;
    int page = 1;
    WriteBrokerQueryList(out, header, entries, layout, &page);
    ui.Reply(kBrokerPrinted);
    if (options.netPosition) {
      ui.Reply(kBrokerNetInProgress);
      // The net position takes its entries grouped by scrip. Sorting again only now leaves the
      // list above in the order the user chose, and is skipped when that order was already by
      // scrip id.
      if (options.sort != BrokerQuerySort::kScripId) SortBrokerQuery(entries, BrokerQuerySort::kScripId);
      WriteBrokerQueryNetPosition(out, header, entries, recordSize, input.lendingFile);
      ui.Reply(kBrokerAndNetPrinted);
    }
    // Flush and Close are stored separately so that Close runs even after a failed Flush; joined
    // in one `||` test it would be skipped. A failure in either refuses the run, although the
    // Reply has already said "printed".
    const bool written = out.Flush();
    const bool closed = sink->Close();
    if (!written || !closed) return reset(kErrorWritingOutput, kBrokerQueryPrinting, MB_ICONSTOP, false);
  }
  // 6. Finish.
  ui.Busy(false);
  ui.Box(kPrintingComplete, kPrintingBrkQry, MB_ICONEXCLAMATION, kOwnedByDialog);
  ui.Reply("");
  return {RunEnd::kComplete, lines};
}

}  // namespace dorvik

// One print of the trades dialog, from its options to "PRINTING COMPLETE".
#include <algorithm>
#include <new>
#include <stdexcept>

#include "dorvik/framework/report_rules.h"
#include "dorvik/framework/report_state.h"
#include "dorvik/reports/trades_report.h"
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

// Ends the run with the reason kKept. The line count travels back with it, so a value that was
// refused returns as 50.
RunResult Kept(int lines) { return {RunEnd::kKept, lines}; }

// Each inner row already ends in a newline, so the newlines of the outer format leave a blank line
// between the rows. Century and year are separate two-digit fields: century 20, year 5, month 3,
// day 7 print as "Date 2005/03/07".
std::string TradesConfirmText(const protocol::ExportFileHeader& h, uint64_t count) {
  const RowValue type = std::string(h.fileType == 'B' ? "File Type: Munto\n" : "File Type: Normal\n");
  return FormatRow("%s\n%s\n%s\n%s\n%s\n%s\n\n%s\n",
                   {type, FormatRow("MemberId=%ld\n", {int64_t{h.memberId}}),
                    FormatRow("TraderId=%ld\n", {int64_t{h.traderId}}),
                    FormatRow("Time %02d : %02d : %02d\n", {int64_t{h.hour}, int64_t{h.minute}, int64_t{h.second}}),
                    FormatRow("Date %02d%02d/%02d/%02d\n",
                              {int64_t{h.century}, int64_t{h.year}, int64_t{h.month}, int64_t{h.day}}),
                    FormatRow("Records in the File=%ld\n", {static_cast<int64_t>(count)}), std::string(kIsItCorrect)});
}

}  // namespace

// Until the progress text is up, a failed check returns kKept. After that, failures go through
// `reset` and return kReset, except a sink that does not open, which tidies up by itself and
// returns kKept.
RunResult RunTradesReport(const TradesInput& input, const TradesOptions& options, const SinkOpener& open,
                          ReportUi& ui) {
  // 1. Options.
  int lines = 50;
  // A refused value does not stop the run: the box tells the user, then the run goes on with 50.
  if (!ReadLinesPerPage(options.linesPerPage, 50, &lines)) {
    ui.Box(kLinesPerPageText, kPrintingTrades, MB_ICONSTOP, false);
    lines = 50;
  }
  // Printer output is just the name "prn", so both choices pass through the same name checks and
  // the same `open` call.
  std::string outName = options.toFile ? options.outName : std::string("prn");
  // 2. Input.
  if (input.path.empty()) {
    ui.Box(kInputRequired, kPrintingTrades, MB_ICONSTOP, false);
    return Kept(lines);
  }
  InputFile file;
  if (!ReadInputFile(input.path, &file)) {
    ui.Box(kErrorLoadingTradeFile, kPrintingTrades, MB_ICONSTOP, false);
    return Kept(lines);
  }
  // 3. Output name; the output itself opens once the input passed.
  switch (CheckOutputName(outName)) {
    case OutputNameCheck::kEmpty:
      ui.Reply("");
      ui.Box(kGiveOutFileName, kPrintingTrades, MB_ICONSTOP, false);
      return Kept(lines);
    case OutputNameCheck::kInvalid:
      ui.Box(kInvalidOutFileName, kPrintingTrades, MB_ICONSTOP, false);
      return Kept(lines);
    case OutputNameCheck::kOk:
      break;
  }
  const bool printer = IsPrinterName(outName);
  // Opening the output over the input would overwrite the trade file. The printer name is no file
  // in the output folder, so it skips this test.
  if (!printer && NamesInput(input.path, options.outputFolder, outName)) {
    ui.Box(kSameInputAndOutput, kPrintingTrades, MB_ICONSTOP, false);
    return Kept(lines);
  }
  // Must come before the first use of `file.header`, since a shorter file cannot fill it.
  if (file.size < sizeof(protocol::ExportFileHeader)) {
    ui.Box(kErrorInInputFile, kTradesPrinting, MB_ICONSTOP, false);
    return Kept(lines);
  }
  // 4. Header.
  const protocol::ExportFileHeader& header = file.header;
  const char type = static_cast<char>(header.fileType);
  bool groupAndSettlement = false;
  bool oldDate = false;
  int layout = 132;
  // The lending flag settles the layout without the group question or the cutover check, so
  // `oldDate` stays false on this path.
  if (input.lendingFile) {
    layout = 144;
    groupAndSettlement = true;
  } else {
    if (type == 'V') {
      layout = 144;
      // The second button is the default, so pressing Enter answers No and leaves the group and
      // settlement columns out.
      groupAndSettlement =
          ui.Box(kGroupQuestion, kTradesPrintingQuestion, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, kOwnedByDialog) == IDYES;
    }
    CheckFileCutoverDate(header, static_cast<int>(CutoverSelector::kTrades));
    // The outcome of the cutover check is read from the shared report state, so this line has to
    // follow the call.
    oldDate = Reports().oldLayout[static_cast<size_t>(CutoverSelector::kTrades)];
  }
  if ((type != 'N' && type != 'V' && type != 'B') || header.fileKind != 'T') {
    ui.Box(kNotATradeFile, kTradesPrinting, MB_ICONSTOP, false);
    return Kept(lines);
  }
  // 'B' records are 142 bytes whatever was chosen above. Otherwise 'V' gives 144, 'N' gives 132,
  // and 'N' with the lending flag gives 144.
  const int recordSize = type == 'B' ? 142 : layout;
  uint64_t count = 0;
  // `count` is used only after kOk. The failing cases also set the third field of the result,
  // which the earlier returns leave at its default.
  switch (CountRecords(file.size, recordSize, &count)) {
    case CountResult::kSizeError:
      ui.Box(kErrorCalculatingRecords, kTradesPrinting, MB_ICONSTOP, false);
      return {RunEnd::kKept, lines, true};
    case CountResult::kEmpty:
    case CountResult::kShorterThanHeader:
      ui.Box(kErrorInInputFile, kTradesPrinting, MB_ICONSTOP, false);
      return {RunEnd::kKept, lines, true};
    case CountResult::kNoRecords:
      ui.Box(kNoRecordsPresent, kTradesPrinting, MB_ICONSTOP, false);
      return {RunEnd::kKept, lines, true};
    case CountResult::kOk:
      break;
  }
  // 5. Progress.
  ui.Reply(kTradesInProgress);
  ui.Busy(true);
  // For failures after Busy(true). The busy state is lifted only after the box returns, and the
  // reply text is cleared before it shows.
  auto reset = [&](std::string_view text, std::string_view caption, uint32_t icon, bool owned) {
    ui.Reply("");
    ui.Box(text, caption, icon, owned);
    ui.Busy(false);
    return RunResult{RunEnd::kReset, lines};
  };
  std::vector<Trade> trades;
  // A read error raises its own box through the second callback, while a false return ends the run
  // with the memory text.
  if (!LoadRecordBlock(
          input.path, recordSize, count,
          [&](const std::vector<uint8_t>& record) { return DecodeTrade(record, recordSize, input.lendingFile); },
          [&] { ui.Box(kErrorReadingFile, kTradesPrinting, MB_ICONSTOP, false); }, trades))
    return reset(kTradesMemory, "Error", MB_ICONSTOP, false);
  if (type != 'B') {
    // The first record alone decides the kind for the whole file, and front() needs a list that is
    // not empty. 'B' files skip both this test and the confirmation.
    const bool oddLotFile = IsOddLotKind(trades.front().orderType);
    if (!options.oddLot && oddLotFile) return reset(kMarketLotSelected, "ERROR", MB_ICONEXCLAMATION, false);
    if (options.oddLot && !oddLotFile) return reset(kOddLotSelected, "ERROR", MB_ICONEXCLAMATION, false);
    if (ui.Box(TradesConfirmText(header, count), input.fileName + " Information", MB_YESNO | MB_ICONINFORMATION, kOwnedByDialog) ==
        IDNO)
      return reset(kQuitting, kTradesPrinting, MB_ICONEXCLAMATION, kOwnedByDialog);
  }
  // The output, now that the input passed.
  std::unique_ptr<ReportSink> sink = open(outName);
  // Unlike `reset`, this lifts the busy state before the box and returns kKept. The name decides
  // whether the user is told about the printer or the file.
  if (!sink) {
    ui.Busy(false);
    ui.Reply("");
    if (printer) ui.Box(kCheckYourPrinter, kTradesPrinting, MB_ICONEXCLAMATION, false);
    else ui.Box(kErrorOpeningOutput, kTradesPrinting, MB_ICONSTOP, false);
    return Kept(lines);
  }
  std::string finalReply;
  {
    // The block ends the writer's life before the closing reply and box.
    ReportWriter out(*sink);
    if (type == 'B') {
      SortLendingTrades(trades, options.sort);
      WriteLendingTradeList(out, header, trades, input.lendingFile, lines);
      finalReply = kMuntoTradesPrinted;
      if (options.netPosition) {
        // The net position needs scrip id order. Sorting again in place is harmless to the list,
        // which is already written in the chosen order, and is skipped when that order was scrip
        // id.
        if (options.sort != TradeSort::kScripId) SortTradesByScripId(trades);
        WriteLendingNetPosition(out, header, trades, options.oddLot, input.lendingFile);
        finalReply = kMuntoTradesAndNetPrinted;
      }
    } else {
      SortTrades(trades, options.sort);
      TradeListLayout layout144;
      // Takes 132 as well as 144, despite the variable's name.
      layout144.recordSize = layout;
      layout144.groupAndSettlement = groupAndSettlement;
      layout144.reducedBody = oldDate || input.lendingFile;
      // Odd lots shorten the headings but not the body. With no old date and no lending flag, an
      // odd lot run has reducedBody false and reducedHeadings true.
      layout144.reducedHeadings = oldDate || options.oddLot || input.lendingFile;
      layout144.oddLot = options.oddLot;
      layout144.lendingFile = input.lendingFile;
      layout144.linesPerPage = lines;
      // The list moves this number on through the pointer, and the net position takes it from
      // there, so the pages of both parts are numbered in one series.
      int page = 1;
      WriteTradeList(out, header, trades, layout144, &page);
      finalReply = kNormalTradesPrinted;
      if (options.netPosition) {
        if (options.sort != TradeSort::kScripId) SortTradesByScripId(trades);
        WriteTradeNetPosition(out, header, trades, options.oddLot, input.lendingFile, page);
        finalReply = kNormalTradesAndNetPrinted;
      }
    }
    // Two separate statements, so that Close runs even when Flush fails. Joining them with &&
    // would skip it.
    const bool written = out.Flush();
    const bool closed = sink->Close();
    if (!written || !closed) return reset(kErrorWritingOutput, kTradesPrinting, MB_ICONSTOP, false);
  }
  // Finish.
  ui.Busy(false);
  // The result text stays visible while the completion box is up and is cleared once the box
  // returns.
  ui.Reply(finalReply);
  ui.Box(kPrintingComplete, kTradesPrinting, MB_ICONEXCLAMATION, kOwnedByDialog);
  ui.Reply("");
  return {RunEnd::kComplete, lines};
}

}  // namespace dorvik

/*
 * Answers the trades window's slip, file and save calls without doing their work: all but
 * CloseSlipPrinter leave a note through NoteStandIn, and OpenSlipPrinter returns false to say no
 * printer was opened.
 */
#include "workstation/trades/window/trade_files_stand_ins.h"

#include "workstation/trades/book/trade_stand_ins.h"

namespace {
constexpr std::string_view kIssue = "issue 24";
}

bool OpenSlipPrinter() {
  NoteStandIn("OpenSlipPrinter (trade slips)", kIssue);
  return false;
}
void CloseSlipPrinter() {}
void WriteAndCloseTradeFiles(int32_t) { NoteStandIn("WriteTradeFiles", kIssue); }
void SaveTradesFromMenu(uint32_t) { NoteStandIn("the trade saves", kIssue); }
void StopSlipTimer() { NoteStandIn("the slip timer 804", kIssue); }
void WriteTradeRectificationLogs() { NoteStandIn("SaveTradeRectCsv and WriteTradeRectLogs", kIssue); }

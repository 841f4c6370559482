// Trade slips: while online printing is on, the main window's timer 804
// prints the slip of the next trade every 100 ms at most, on the slip printer
// ("US Std Fanfold"), in the new or the old layout the trader chose.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/print/printer_dc.h"
#include "workstation/trades/book/trade_record.h"

struct ScripMasterRecord;

struct TradeSlipContext {
  NamedHook<bool()> onlinePrinting{"TradeSlipContext::onlinePrinting"};
  NamedHook<bool()> newFormat{"TradeSlipContext::newFormat"};  // the "print using new format" answer
  NamedHook<int32_t()> memberId{"TradeSlipContext::memberId"};
  NamedHook<int32_t()> traderId{"TradeSlipContext::traderId"};
  // The printer font chosen for the slips (its height; 0 the printer's own).
  NamedHook<platform::PrinterFont()> printerFont{"TradeSlipContext::printerFont"};
};

struct TradeSlipState {
  TradeSlipContext context;
  std::unique_ptr<platform::PrinterDc> printer;  // the slip printer's context; none: no slips
  platform::PrintSettings settings = platform::PrintSettingsFromEnvironment();
  platform::PrintJobResult lastJob;
};
TradeSlipState& TradeSlips();
void ResetTradeSlips();

// The default printer set up for fanfold slips; nullptr when there is none.
platform::PrinterDc* OpenSlipPrinter();
void CloseSlipPrinter();
// Prints the slip of the trade at the next slip index (nothing without dc).
void PrintTradeSlip(platform::PrinterDc* dc);
void PrintSlipTradeLine(platform::PrinterDc* dc, int32_t x, int32_t y);
// The trade line's text; empty when nothing is printed for the trade.
std::string SlipTradeLineText(const TradeRecord& t, const ScripMasterRecord* scrip, bool newFormat, int32_t traderId);
void TradeSlipTimerProc(platform::Hwnd window, uint32_t message, uintptr_t timerId, uint32_t time);

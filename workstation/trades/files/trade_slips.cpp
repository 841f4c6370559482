/*
 * Prints a one-page slip for each booked trade, driven by a timer that handles at most one trade a
 * tick. The index of the next slip lives in the shared trades state: the printing functions read
 * it, and the timer procedure moves it on afterwards. A slip is drawn line by line on the printer
 * held in the slip state, so OpenSlipPrinter has to come before the first tick. The trade line
 * itself is built as plain text by a function that needs no printer.
 */
#include "workstation/trades/files/trade_slips.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "ipc/scrip_master_record.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/files/trade_files.h"
#include "workstation/trades/pipeline/trade_booking.h"

namespace {

std::unique_ptr<TradeSlipState>& TradeSlipsPointer() {
  static std::unique_ptr<TradeSlipState> state = std::make_unique<TradeSlipState>();
  return state;
}

// The attribute lets the compiler check arguments against a literal format. Results longer than
// 511 characters are cut.
std::string FormatSlipText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatSlipText(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

const std::string kSpaces44(44, ' ');

}  // namespace

TradeSlipState& TradeSlips() { return *TradeSlipsPointer(); }
void ResetTradeSlips() { TradeSlipsPointer() = std::make_unique<TradeSlipState>(); }

platform::PrinterDc* OpenSlipPrinter() {
  TradeSlipState& s = TradeSlips();
  platform::PrinterDeviceMode mode;
  mode.paperSize = 39;  // US standard fanfold
  mode.paperLength = 698;
  mode.paperWidth = 3778;
  mode.formName = "US Std Fanfold";
  const std::string device = s.settings.queue.empty() ? "KDP Print" : s.settings.queue;
  // The state owns the printer and the returned pointer only borrows it; another opening, a close
  // or a reset ends its life.
  s.printer = std::make_unique<platform::PrinterDc>(device, mode, s.settings);
  return s.printer.get();
}

void CloseSlipPrinter() { TradeSlips().printer.reset(); }

std::string SlipTradeLineText(const TradeRecord& t, const ScripMasterRecord* scrip, bool newFormat, int32_t traderId) {
  // An empty text tells the caller to draw nothing, for an unknown scrip or a side other than B
  // and S.
  if (!scrip || (t.Side != 'B' && t.Side != 'S')) return {};
  const std::string tradeTime = FormatSlipText("%02d:%02d:%02d", t.TradeTime[0], t.TradeTime[1], t.TradeTime[2]);
  // An odd-lot id drops its last nine digits and takes the trader in their place: 1234567890123
  // with trader 101 becomes 1234101. Other kinds print the id whole.
  const int64_t orderId = t.Kind == 'O' ? (t.OrderId / 1000000000) * 1000 + traderId : t.OrderId;
  const std::string orderIdText = FormatSlipText("%" PRId64 "%c", orderId, t.Kind);
  const std::string_view orderTimeText = TradeText(t.OrderTime);
  // The clock is the eight characters from position 11 on. A shorter text gives a blank, since
  // substr beyond the end would throw.
  const std::string orderTime(orderTimeText.size() > 11 ? orderTimeText.substr(11, 8) : std::string_view());
  const bool currency = scrip->Segment == 'X';
  // Segment X rates are held in ten-thousandths, others in hundredths: 451234 is 45.1234 or
  // 4512.34.
  const double rate = currency ? t.Rate / 10000.0 : t.Rate / 100.0;
  const std::string scripId(TradeText(t.ScripId));
  const long code = scrip->ScripCode, qty = t.Quantity, number = long(t.TradeNumber);
  const char* client = t.ClientId;
  if (newFormat) {
    // Cut to 25 characters for a column of 26, so the name cannot push the later columns to the
    // right.
    const std::string text = scripId.substr(0, 25);
    // Currency is decided before the side, so both its sides share one format. The equity sell
    // line has one blank less after the side and a trade number 5 wide instead of 8. All three
    // take the same argument types in the same order, which the single call below depends on.
    const char* format = currency ? "%c   %26s %7ld %9ld   %6.4f %11s %20s %8ld  %8s %8s"
                         : t.Side == 'B' ? "%c   %26s %7ld %9ld   %8.2f %11s %20s %8ld  %8s %8s"
                                         : "%c  %26s %7ld %9ld   %8.2f %11s %20s %5ld  %8s %8s";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return FormatSlipText(format, t.Side, text.c_str(), code, qty, rate, client, orderIdText.c_str(), number,
                  tradeTime.c_str(), orderTime.c_str());
#pragma GCC diagnostic pop
  }
  // A buy fills the left half, then 44 blanks stand in for the sold-to columns before the trade
  // number and times.
  if (t.Side == 'B')
    return FormatSlipText("%-8s %6ld % 6.2f %11s %12s %14s %5ld %44s %8ld %10s %8s", "", qty, rate, client,
                  orderIdText.c_str(), scripId.c_str(), code, kSpaces44.c_str(), number, tradeTime.c_str(),
                  orderTime.c_str());
  // A sell pads the same blanks to 52 to pass over the bought-from columns, and then starts with
  // the scrip.
  return FormatSlipText("%52s %4s %-8ld %-8s %-5ld % 6.2f %11s %12s %8ld %8s %8s", kSpaces44.c_str(), scripId.c_str(), code,
                "", qty, rate, client, orderIdText.c_str(), number, tradeTime.c_str(), orderTime.c_str());
}

void PrintSlipTradeLine(platform::PrinterDc* dc, int32_t x, int32_t y) {
  // The trade is looked up again through the shared index, so the index must not move while a slip
  // is being drawn.
  const TradeRecord* t = TradeAt(Trades().nextSlipToPrint);
  if (!dc || !t) return;
  TradeSlipContext& c = TradeSlips().context;
  const std::string line = SlipTradeLineText(*t, ScripAt(FindScripById(TradeText(t->ScripId))), c.newFormat(),
                                             c.traderId());
  if (!line.empty()) dc->TextOut(x, y, line);
}

void PrintTradeSlip(platform::PrinterDc* dc) {
  const int32_t index = Trades().nextSlipToPrint;
  const TradeRecord* t = TradeAt(index);
  if (!dc || !t) return;
  TradeSlipContext& c = TradeSlips().context;
  const bool newFormat = c.newFormat();
  // The font is selected before the text is measured, as the line height comes from it, and the
  // previous one is put back on both ways out below.
  const platform::PrinterFont previous = dc->SelectFont(c.printerFont());
  if (!dc->StartDoc("Test") || !dc->StartPage()) {
    // A job that cannot start is dropped without touching lastJob, which then still describes the
    // job before it.
    dc->AbortDoc();
    dc->SelectFont(previous);
    return;
  }
  const platform::PrinterTextMetrics m = dc->TextMetrics();
  // One line's pitch, from which the rows down to the trade line are placed; a height of 12 with
  // leading 3 puts the trade line at 9 * 15 = 135.
  const int32_t L = m.height + m.externalLeading;
  dc->DrawText(0, 0, L, std::string(56, ' ') + " " + "KUDRIN Stock Exchange Ltd.");
  const std::string date = FormatSlipText("Date : %02d/%02d/%04d", t->TradeDate[2], t->TradeDate[1], t->TradeDate[0] + 1900);
  dc->DrawText(0, L, 4 * L,
               FormatSlipText("Slip No. : %ld                UserId : %ld/%ld     %85s\n\n", long(index + 1),
                      long(c.memberId()), long(c.traderId()), date.c_str()));
  if (!newFormat) dc->DrawText(0, 4 * L, 6 * L, FormatSlipText("%41s %68s\n\n", "Bought From", "Sold To"));
  const std::string headings =
      newFormat ? FormatSlipText("%3s %25s %6s %8s %10s %11s %20s %8s %10s %8s\n\n\n", "B/S",
                         (std::string("ScripId") + std::string(14, ' ')).c_str(), "ScripCode", "Qty.", "Rate",
                         "ClientId", "OrdId", "TrdId", "TrdTime", "OrdTime")
                : FormatSlipText("%9s %6s %7s %11s %11s %11s %8s %9s %6s %7s %11s %11s %6s %8s %8s\n\n\n", "", "Qty.",
                         "Rate", "ClientId", "TxId", "ScripId", "ScripCode", "", "Qty.", "Rate", "ClientId", "TxId",
                         "TrdId", "TrdTime", "OrdTime");
  dc->DrawText(0, 6 * L, 7 * L, headings);
  PrintSlipTradeLine(dc, 0, 9 * L);
  dc->TextOut(0, dc->VerticalResolution() - 75, std::string(130, '-'));
  dc->EndPage();
  TradeSlips().lastJob = dc->EndDoc();
  if (!TradeSlips().lastJob.ok) TradesLog("trade slip not printed: " + TradeSlips().lastJob.error);
  dc->SelectFont(previous);
}

void TradeSlipTimerProc(platform::Hwnd, uint32_t, uintptr_t timerId, uint32_t) {
  // The setting is asked at each tick and the index stands still while it is off, so waiting
  // trades are printed once it is on again.
  if (timerId != kTradeSlipTimer || !TradeSlips().context.onlinePrinting()) return;
  TradesState& trades = Trades();
  // Also covers an empty book, where both sides are 0.
  if (trades.nextSlipToPrint >= TradeCount()) return;
  PrintTradeSlip(TradeSlips().printer.get());
  ++trades.nextSlipToPrint;
}

// The day's two trade files (normal and odd lot), open from the end of the
// start-of-day downloads to log-off: OpenTradeFiles creates both afresh and
// starts the slip timer 804; WriteTradeFiles writes the header and every
// trade booked since the last write; CloseTradeFiles closes them.
//
// The log-on reply's end of the trade download comes before the downloads
// end, and OpenTradeFiles starts the next trade to write at 0 after them, so
// the files, rewritten at each log-on, hold every trade of the day.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "common/named_hook.h"
#include "workstation/trades/files/trade_file_records.h"

inline constexpr uintptr_t kTradeSlipTimer = 804;
inline constexpr std::string_view kTradesFileOpenError = "Error opening trades file";
inline constexpr std::string_view kOddLotFileOpenError = "Error opening Odd Lot trades file";
inline constexpr std::string_view kTradesTimerQuestion = "Too many clocks or timers!";

// What the trade files reach outside the trades subsystem.
struct TradeFilesContext {
  NamedHook<TradeFileSession()> session{"TradeFilesContext::session"};
  // The files' full paths ("Export" + the names the log-on reply formed).
  NamedHook<std::filesystem::path()> normalFile{"TradeFilesContext::normalFile"};
  NamedHook<std::filesystem::path()> oddLotFile{"TradeFilesContext::oddLotFile"};
  NamedHook<int(std::string_view text, std::string_view caption, uint32_t type)> showBox{
      "TradeFilesContext::showBox"};
  // Timer 804 on the main window with the slip procedure; false when refused.
  NamedHook<bool()> startSlipTimer{"TradeFilesContext::startSlipTimer"};
  NamedHook<void()> stopSlipTimer{"TradeFilesContext::stopSlipTimer"};
  NamedHook<void(std::string_view line)> log{"TradeFilesContext::log"};
};

struct TradeFilesState {
  TradeFilesContext context;
  std::FILE* normal = nullptr;
  std::FILE* oddLot = nullptr;
  std::filesystem::path normalPath, oddLotPath;
  bool headerWritten = false;   // for the files now open
  int32_t nextToWrite = 0;      // trades below it are in the files
  bool slipTimerRunning = false;
  bool writeFailed = false;     // a write of the open files failed (logged once)
};
TradeFilesState& TradeFiles();
void ResetTradeFiles();

// 0 open and the timer runs; 1 a file could not be opened (its box shown);
// 2 the user gave up starting the timer.
int OpenTradeFiles();
// Writes the trades from the next to write on; 0, or -1 when a write failed
// (logged; the files keep what was written before).
int WriteTradeFiles();
// Closes both files; false when a close failed (logged).
bool CloseTradeFiles();
// The trades window's log-off and destruction: written, then closed, when open.
void WriteAndCloseTradeFiles();
void StopSlipTimer();
bool TradeFilesOpen();

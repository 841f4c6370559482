// The day's two trade files (normal and odd lot), open from the end of the
// start-of-day downloads to log-off: OpenTradeFiles creates both afresh and
// starts the slip timer 804; WriteTradeFiles brings them up to the trade
// book; CloseTradeFiles ends the pair.
//
// The trade backup file (trade_backup_file.h) is written with them: at the
// opening, from the book the log-on downloads left, and at each write.
//
// A write replaces each file whole (written beside it, then renamed over it),
// so the report printer never reads half a file and a write that fails (a
// full disk, a folder without write rights) leaves the files as they were
// and the trades it did not write owed to the next write.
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
// The trades window's status line after a trade file write failed.
inline constexpr std::string_view kTradeFilesWriteFailedText =
    "Trade files could not be written: the trades are kept for the next write";
inline constexpr std::string_view kTradeFilesCaption = "Trade Files";

// What the trade files reach outside the trades subsystem.
struct TradeFilesContext {
  NamedHook<TradeFileSession()> session{"TradeFilesContext::session"};
  // The files' full paths ("Export" + the names the log-on reply formed).
  NamedHook<std::filesystem::path()> normalFile{"TradeFilesContext::normalFile"};
  NamedHook<std::filesystem::path()> oddLotFile{"TradeFilesContext::oddLotFile"};
  // The trade backup file written with the pair (empty: none).
  NamedHook<std::filesystem::path()> backupFile{"TradeFilesContext::backupFile"};
  NamedHook<int(std::string_view text, std::string_view caption, uint32_t type)> showBox{
      "TradeFilesContext::showBox"};
  // Timer 804 on the main window with the slip procedure; false when refused.
  NamedHook<bool()> startSlipTimer{"TradeFilesContext::startSlipTimer"};
  NamedHook<void()> stopSlipTimer{"TradeFilesContext::stopSlipTimer"};
  NamedHook<void(std::string_view line)> log{"TradeFilesContext::log"};
};

struct TradeFilesState {
  TradeFilesContext context;
  bool open = false;            // from OpenTradeFiles to CloseTradeFiles
  std::filesystem::path normalPath, oddLotPath;
  int32_t nextToWrite = 0;      // trades below it are in the files
  bool slipTimerRunning = false;
  bool writeFailed = false;     // the last write failed: trades from nextToWrite on are owed
  std::string lastError;        // why, for the log and the trades window
};
TradeFilesState& TradeFiles();
void ResetTradeFiles();

// 0 open and the timer runs; 1 a file could not be opened (its box shown);
// 2 the user gave up starting the timer.
int OpenTradeFiles();
// Writes the header and every trade of the book into both files; 0, or -1
// when the files are not open or a write failed (logged; both files keep what
// they held, the next write is still owed every trade from nextToWrite on).
int WriteTradeFiles();
// Ends the pair; true.
bool CloseTradeFiles();
// The trades window's log-off and destruction: written, then closed, when
// open. A failed write keeps the pair open, so the next of these (or the
// next log-on's opening) writes the owed trades. 0 done or nothing open, -1 failed.
int WriteAndCloseTradeFiles();
void StopSlipTimer();
bool TradeFilesOpen();

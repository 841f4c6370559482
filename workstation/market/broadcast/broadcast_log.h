// The broadcast log and summary: every handled broadcast is counted by type
// in the broadcast type table and, while broadcast logging is on, written as
// one CSV line (and one per entry for market pictures) to the hourly log
// "LogFiles/Broadcast/BroadLogC<seq><dd><mm><yyyy>.CSV"; once an hour the
// counts go to the yearly summary (the frame's broadcast summary file).
//
// The log lines carry the exchange clock: the local clock (the machine's
// clock at the exchange's offset from UTC) plus the offset taken at log-on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "workstation/market/broadcast/broadcast_state.h"

// The rows of the broadcast type table (the "type" the handlers count under).
namespace broadcast_row {
inline constexpr int kTouchline = 0, kNews = 1, kOpenPrice = 2, kClosePrice = 3, kSession = 4, kPicture = 5, kTime = 7,
                     kAuctionSession = 10, kIndexDetail = 11, kAllIndices = 12, kOpenInterest = 13,
                     kVarPercentages = 14, kExtendedPicture = 15, kAuctionPicture = 16, kPcasSession = 17,
                     kPcasPicture = 18, kPcasNews = 19, kPcasOpenPrice = 20, kPcasClosePrice = 21, kPcasTime = 22,
                     kPcasAuctionSession = 23, kPcasIndexDetail = 24, kPcasAllIndices = 25, kPcasOpenInterest = 26,
                     kPcasAuctionPicture = 27, kQelPicture = 28, kQelSpreadPicture = 29, kQelSession = 30,
                     kQelReferenceRate = 31, kQelClosePrice = 32, kQelOpenInterest = 33, kDervPicture = 34,
                     kDervSpreadPicture = 35, kDervSession = 36, kDervClosePrice = 37, kDervOpenInterest = 38;
}

// Fills the 39 rows (names and codes) and zeroes their counts.
void InitBroadcastTypeTable(BroadcastState& state);

// The local clock's time now (the state's clock, else the exchange clock's).
BroadcastTime LocalBroadcastTime(const BroadcastState& state);
// `local` plus the offset, normalised both ways: milliseconds and seconds
// carry or borrow, minutes likewise, hours wrap into 0..23.
BroadcastTime ExchangeClock(const BroadcastTime& local, const ClockOffset& offset);

// Milliseconds since midnight into hours, minutes and seconds; `milliseconds`
// keeps the remainder. Truncates toward zero (a negative count gives negative
// parts) and does not wrap the hours.
void SplitMilliseconds(int32_t& hours, int32_t& minutes, int32_t& seconds, int32_t& milliseconds);

// The log-on mode of ComputeHostTimeOffset: the host's hour, minute and
// second minus the local ones, and 700 milliseconds.
void ComputeLogonTimeOffset(BroadcastState& state, int hostHour, int hostMinute, int hostSecond,
                            const BroadcastTime& local);

// One line of the log block for table row `row`; "" for a row out of range.
std::string BroadcastLogLine(const BroadcastState& state, const BroadcastLogBlock& block, int row,
                             const BroadcastTime& exchangeTime);
// Appends that line to the current log (nothing while logging is off or no log is open).
void WriteBroadcastLogLine(BroadcastState& state, const BroadcastLogBlock& block, int row);
// Counts the state's block under `row` and logs it.
void CountAndLog(BroadcastState& state, int row);
// Logs the block only (the per-entry lines of market pictures).
void LogOnly(BroadcastState& state, int row);

// The 39 summary lines.
std::string BroadcastSummaryText(const BroadcastState& state, int clockHour, int clockMinute, int clockSecond);
void WriteBroadcastSummary(const BroadcastState& state, std::FILE* summary, int clockHour, int clockMinute,
                           int clockSecond);

// The name of log number `sequence` of the trading date.
std::filesystem::path BroadcastLogPath(const BroadcastState& state, int sequence);
// Creates log `state.logSequence` with its header; false when it cannot be made.
bool CreateBroadcastLog(BroadcastState& state);
// The first log of the day, at log-on, when logging is on: on failure the
// error box is deferred and logging switched off.
void OpenFirstBroadcastLog(BroadcastState& state);

// After a time broadcast of hour:minute has been counted and logged: the
// rotation (minute 0 of a new hour: summary, next log) and the 9 o'clock reset.
void RotateBroadcastLog(BroadcastState& state, std::FILE* summary, int hour, int minute, int clockHour, int clockMinute,
                        int clockSecond);

// The box a handler could not show while the ring is drained: queued now,
// shown once the drain has returned (a one-shot timer of the message loop).
void DeferBroadcastBox(BroadcastState& state, std::string_view text, std::string_view caption);
// Shows a queued box (what the timer runs); true when there was one.
bool ShowDeferredBroadcastBox(BroadcastState& state);

inline constexpr std::string_view kBroadcastLogErrorText =
    "All Broadcast Log Creation Error\nKDP will continue without logging Broadcast";
inline constexpr std::string_view kBroadcastLogErrorCaption = "Broadcast Logging Error";

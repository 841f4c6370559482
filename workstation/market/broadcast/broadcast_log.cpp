/*
 * Counts broadcasts by table row, writes them as CSV lines and turns the counts into summary text.
 * CountAndLog raises a row's count and logs the block held in the shared BroadcastState, while
 * LogOnly logs it without counting; both stamp the line with the local clock plus the stored
 * offset. InitBroadcastTypeTable has to run before names and codes are read, and a log must be
 * open before lines are kept. RotateBroadcastLog moves from one log to the next, and error boxes
 * are queued on a timer instead of shown at once.
 */
#include "workstation/market/broadcast/broadcast_log.h"

#include <cstring>
#include <memory>

#include "common/exchange_clock.h"
#include "platform/window/message_box.h"
#include "platform/window/timer.h"

namespace {

struct TypeName {
  int32_t code;
  const char* name;
};

// The position is the row's identity and must match the broadcast_row constants. Codes repeat
// (2020 stands in rows 18, 28 and 34), so a row cannot be found by its code alone.
constexpr TypeName kTypes[kBroadcastTypeRows] = {
    {1901, "Touchline Information"},
    {1902, "News Headline Broadcast"},
    {1903, "Opening Price Broadcast"},
    {1904, "Closing Price Broadcast"},
    {1905, "Session Change Broadcast"},
    {1906, "Market Picture Detail Broadcast"},
    {1907, "Post Closing Index Broadcast"},
    {1908, "Time Broadcast"},
    {1911, "Index Broadcast (Morval)"},
    {1912, "MORVAL FUTURE Broadcast"},
    {10901, "Auction Session Change Broadcast"},
    {1947, "MORVAL DETAIL Broadcast"},
    {1948, "All Indices Detail Broadcast"},
    {1949, "Open Interest Rate Broadcast"},
    {2016, "VAR Percentages Broadcast"},
    {1916, "Market Picture Extended Broadcast"},
    {4141, "Auction Mkt Pic Detail Broadcast"},
    {2002, "PCAS Session Change Broadcast"},
    {2020, "PCAS Mkt Pic Detail Broadcast"},
    {2004, "News Headline Broadcast"},
    {2013, "Opening Price Broadcast"},
    {2014, "Closing Price Broadcast"},
    {2001, "Time Broadcast"},
    {2003, "Auction Session Change Broadcast"},
    {2011, "MORVAL DETAIL Broadcast"},
    {2012, "All Indices Detail Broadcast"},
    {2015, "Open Interest Rate Broadcast"},
    {2017, "Auction Mkt Pic Detail Broadcast"},
    {2020, "QEL Mkt Pic Detail Broadcast"},
    {2021, "QEL Sprd Mkt Pic Detail Broadcast"},
    {2002, "QEL Session Change Broadcast"},
    {2022, "QEL Reference Rate Broadcast"},
    {2014, "QEL Closing Price Broadcast"},
    {2015, "QEL Open Interest Rate Broadcast"},
    {2020, "QEL-DERV Mkt Pic Detail Broadcast"},
    {2021, "QEL-DERV Sprd Mkt Pic Detail Broadcast"},
    {2002, "QEL-DERV Session Change Broadcast"},
    {2014, "QEL-DERV Closing Price Broadcast"},
    {2015, "QEL-DERV Open Interest Rate Broadcast"},
};

// The log prints its unsigned fields as the signed 32-bit values they were.
long Signed(uint32_t v) { return static_cast<long>(static_cast<int32_t>(v)); }

// The text may fill all 40 bytes without a terminator, so the length is bounded by the array.
std::string BoundedText(const char (&text)[40]) { return std::string(text, strnlen(text, sizeof text)); }

// Brings low into 0..base-1 and moves the excess to high. Division truncates toward zero, so a
// negative remainder needs one more borrow: -14 seconds at base 60 becomes 46 seconds and one
// minute less.
void Carry(int& low, int& high, int base) {
  high += low / base;
  low %= base;
  if (low < 0) {
    low += base;
    high -= 1;
  }
}

}  // namespace

void InitBroadcastTypeTable(BroadcastState& state) {
  for (int i = 0; i < kBroadcastTypeRows; ++i) {
    BroadcastTypeRow& row = state.types[static_cast<size_t>(i)];
    std::memset(row.name, 0, sizeof row.name);
    // Copying one byte less than the zeroed field keeps the name terminated.
    std::strncpy(row.name, kTypes[i].name, sizeof row.name - 1);
    row.code = kTypes[i].code;
    row.count = 0;
  }
}

BroadcastTime LocalBroadcastTime(const BroadcastState& state) {
  // A clock set in the state takes precedence over the machine's, which lets the caller fix the
  // time.
  if (state.localClock) return state.localClock();
  const ExchangeDateTime now = ExchangeNow();
  return {now.hour, now.minute, now.second, now.millisecond};
}

BroadcastTime ExchangeClock(const BroadcastTime& local, const ClockOffset& offset) {
  BroadcastTime t{local.hour + offset.hours, local.minute + offset.minutes, local.second + offset.seconds,
                  local.millisecond + offset.milliseconds};
  // The carries run from the smallest unit up, since each one can push the next out of range. Only
  // the hour wraps, and the day change is not reported.
  Carry(t.millisecond, t.second, 1000);
  Carry(t.second, t.minute, 60);
  Carry(t.minute, t.hour, 60);
  t.hour %= 24;
  if (t.hour < 0) t.hour += 24;
  return t;
}

void SplitMilliseconds(int32_t& hours, int32_t& minutes, int32_t& seconds, int32_t& milliseconds) {
  hours = minutes = 0;
  seconds = milliseconds / 1000;
  milliseconds %= 1000;
  // 3,723,004 ms gives 3723 s and 4 ms here, then 62 min and 3 s, and at last 1 h and 2 min.
  if (seconds < 0 || seconds > 59) {
    minutes = seconds / 60;
    seconds %= 60;
  }
  if (minutes < 0 || minutes > 59) {
    hours = minutes / 60;
    minutes %= 60;
  }
}

void ComputeLogonTimeOffset(BroadcastState& state, int hostHour, int hostMinute, int hostSecond,
                            const BroadcastTime& local) {
  // The parts are stored unnormalised and may have mixed signs; ExchangeClock evens them out. Host
  // 10:00:02 against local 09:59:58 stores 1, -59, -56, and a local 10:00:10.000 later reads
  // 10:00:14.700.
  state.offset.hours = hostHour - local.hour;
  state.offset.minutes = hostMinute - local.minute;
  state.offset.seconds = hostSecond - local.second;
  state.offset.milliseconds = 700;
}

std::string BroadcastLogLine(const BroadcastState& state, const BroadcastLogBlock& block, int row,
                             const BroadcastTime& t) {
  if (row < 0 || row >= kBroadcastTypeRows) return {};
  const BroadcastTypeRow& type = state.types[static_cast<size_t>(row)];
  const std::string name(type.name, strnlen(type.name, sizeof type.name));
  const std::string text = BoundedText(block.Text);
  const long code = type.code;
  char line[256];
  // The extra arguments go through C varargs, so each must already have the exact type its format
  // names: long for %ld, a C string for %s.
  auto clock = [&](const char* format, auto... rest) {
    std::snprintf(line, sizeof line, format, t.hour, t.minute, t.second, t.millisecond, code, name.c_str(), rest...);
  };
  // LineKind and the row choose what follows the type name. Kind 'c' prints Seq and the text; kind
  // 'l' prints Value1 and the text for rows 19 and 22, Seq and Value2 for rows 0 to 14, 16 and 17,
  // and Value1 and Value2 for the rest. Other kinds leave the sequence column empty.
  if (block.LineKind == 'c') {
    clock("%02d : %02d : %02d : %03d, %ld, %s, %ld, %s\n", static_cast<long>(block.Seq), text.c_str());
  } else if (block.LineKind == 'l' && (row == 19 || row == 22)) {
    clock("%02d : %02d : %02d : %03d, %ld, %s, %ld, %s\n", Signed(block.Value1), text.c_str());
  } else if (block.LineKind == 'l' && (row <= 14 || row == 16 || row == 17)) {
    clock("%02d : %02d : %02d : %03d, %ld, %s, %ld, %ld\n", static_cast<long>(block.Seq), Signed(block.Value2));
  } else if (block.LineKind == 'l') {
    clock("%02d : %02d : %02d : %03d, %ld, %s, %ld, %ld\n", Signed(block.Value1), Signed(block.Value2));
  } else {
    clock("%02d : %02d : %02d : %03d, %ld, %s, , %ld\n", Signed(block.Value2));
  }
  return line;
}

void WriteBroadcastLogLine(BroadcastState& state, const BroadcastLogBlock& block, int row) {
  if (!state.loggingOn || !state.log) return;
  const std::string line = BroadcastLogLine(state, block, row, ExchangeClock(LocalBroadcastTime(state), state.offset));
  if (line.empty()) return;
  std::fputs(line.c_str(), state.log);
  // Flushing after each line keeps it from waiting in the stdio buffer should the program end
  // abruptly.
  std::fflush(state.log);
}

void CountAndLog(BroadcastState& state, int row) {
  if (row < 0 || row >= kBroadcastTypeRows) return;
  // The count rises even while logging is off, so the summary stays complete.
  state.types[static_cast<size_t>(row)].count++;
  WriteBroadcastLogLine(state, state.block, row);
}

void LogOnly(BroadcastState& state, int row) { WriteBroadcastLogLine(state, state.block, row); }

std::string BroadcastSummaryText(const BroadcastState& state, int clockHour, int clockMinute, int clockSecond) {
  char date[32], time[48];
  std::snprintf(date, sizeof date, "%02d / %02d / %04d", state.tradingDay, state.tradingMonth, state.tradingYear);
  if (state.timeSeen) {
    std::snprintf(time, sizeof time, "%02d : %02d : %02d : %03d", state.lastTime.hour, state.lastTime.minute,
                  state.lastTime.second, state.lastTime.millisecond);
  } else {
    // Until a time broadcast has been seen, the caller's clock stands in, with "-" for the
    // milliseconds.
    std::snprintf(time, sizeof time, "%02d : %02d : %02d : %s", clockHour, clockMinute, clockSecond, "-");
  }
  std::string text;
  for (const BroadcastTypeRow& row : state.types) {
    char line[160];
    std::snprintf(line, sizeof line, "%s, %s, %ld, %s, %ld\n", date, time, static_cast<long>(row.code),
                  std::string(row.name, strnlen(row.name, sizeof row.name)).c_str(), static_cast<long>(row.count));
    text += line;
  }
  return text;
}

void WriteBroadcastSummary(const BroadcastState& state, std::FILE* summary, int clockHour, int clockMinute,
                           int clockSecond) {
  if (!summary) return;
  std::fputs(BroadcastSummaryText(state, clockHour, clockMinute, clockSecond).c_str(), summary);
  std::fflush(summary);
}

std::filesystem::path BroadcastLogPath(const BroadcastState& state, int sequence) {
  char name[64];
  // Log 3 of 5 July 2024 becomes BroadLogC0305072024.CSV.
  std::snprintf(name, sizeof name, "BroadLogC%02d%02d%02d%04d.CSV", sequence, state.tradingDay, state.tradingMonth,
                state.tradingYear);
  return state.installFolder / "LogFiles" / "Broadcast" / name;
}

bool CreateBroadcastLog(BroadcastState& state) {
  const std::filesystem::path path = BroadcastLogPath(state, state.logSequence);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // A folder error is not examined because fopen then fails too. Mode "w" empties a file of the
  // same name, and any earlier log must be closed first, since the handle is overwritten.
  state.log = std::fopen(path.string().c_str(), "w");
  if (!state.log) return false;
  std::fprintf(state.log, " %s , %s , %s , %s , %s \n", "Time", "MsgType", "Message Type Description", "Sequence No.",
               "Relevant Fields");
  std::fflush(state.log);
  return true;
}

void OpenFirstBroadcastLog(BroadcastState& state) {
  if (!state.loggingOn || state.log) return;
  // A nonzero sequence is kept, so numbering can continue from a value set beforehand.
  if (state.logSequence == 0) state.logSequence = 1;
  if (CreateBroadcastLog(state)) return;
  state.loggingOn = false;
  DeferBroadcastBox(state, kBroadcastLogErrorText, kBroadcastLogErrorCaption);
}

void RotateBroadcastLog(BroadcastState& state, std::FILE* summary, int hour, int minute, int clockHour, int clockMinute,
                        int clockSecond) {
  if (minute != 0) return;
  // Several time broadcasts can arrive within minute 0; remembering the hour makes only the first
  // of them rotate.
  if (hour != state.lastRotationHour) {
    state.lastRotationHour = hour;
    // The summary comes before the 9 o'clock reset below, which would otherwise wipe the counts it
    // reports.
    WriteBroadcastSummary(state, summary, clockHour, clockMinute, clockSecond);
    if (state.loggingOn) {
      // With no log open this stays true, so the next number is still created.
      bool closed = true;
      if (state.log) {
        closed = std::fclose(state.log) == 0;
        state.log = nullptr;
      }
      if (closed) {
        state.logSequence += 1;
        if (!CreateBroadcastLog(state)) {
          state.loggingOn = false;
          DeferBroadcastBox(state, kBroadcastLogErrorText, kBroadcastLogErrorCaption);
        }
      }
    }
  }
  // This stands outside the new-hour test and has its own guard: nineReset turns to 'N' so that
  // later broadcasts of 9:00 do not zero the counts again.
  if (hour == 9 && state.nineReset == 'Y') {
    for (BroadcastTypeRow& row : state.types) row.count = 0;
    state.nineReset = 'N';
  }
}

namespace {
void DeferredBoxTimer(platform::Hwnd, uint32_t, uintptr_t timerId, uint32_t) {
  // The timer would repeat, and a modal box runs its own message loop, so it is stopped before the
  // box opens.
  platform::KillTimer(0, timerId);
  ShowDeferredBroadcastBox(Broadcast());
}
}  // namespace

void DeferBroadcastBox(BroadcastState& state, std::string_view text, std::string_view caption) {
  // Pending text means a timer is already running. It must be tested before the text is replaced;
  // a second request then overwrites the first and only the latest is shown.
  const bool armed = !state.deferredBoxText.empty();
  state.deferredBoxText = text;
  state.deferredBoxCaption = caption;
  // A timer's message comes after the posted ones: the drain that asked has returned by then.
  if (!armed) platform::SetTimer(0, 0, 1, DeferredBoxTimer);
}

bool ShowDeferredBroadcastBox(BroadcastState& state) {
  if (state.deferredBoxText.empty()) return false;
  const std::string text = std::move(state.deferredBoxText);
  const std::string caption = std::move(state.deferredBoxCaption);
  // The queue is emptied before the box opens, so a request made while it is up arms a new timer.
  // The explicit clear is needed because a moved-from string has unspecified content.
  state.deferredBoxText.clear();
  state.deferredBoxCaption.clear();
  platform::MessageBox(0, text, caption, platform::MB_OK | platform::MB_ICONERROR);
  return true;
}

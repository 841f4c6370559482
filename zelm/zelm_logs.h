// Zelm's two CSV logs under "LogFiles\Zelm32" of the folder it runs in: the
// yearly error log, open for the whole run, and the per-trader, per-day
// communication log, opened by the first accepted log-on reply.
//
// Every row is written only while its file is open; a file that cannot be
// made is reported once in a box and the run goes on without it. Error-log
// rows reach the disk at once, so they survive an abnormal end; communication
// rows stay in the file buffer until it fills or the file is closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "common/row_format.h"

namespace zelm {

// One local-time reading, taken just before the row or rows of one event.
struct LogTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};
using LogClock = std::function<LogTime()>;
// The exchange's date and time, the suite's one local time, as the logs
// read it: the clock's settings taken from the environment once, here.
LogClock ExchangeLogClock();

// Shows a box of the logs (no owner, exclamation icon, system-modal).
using LogBox = std::function<void(std::string_view text, std::string_view caption)>;

// Offsets of the log-on reply that name and head the communication log.
inline constexpr size_t kLogonStatusOffset = 4;        // i16
inline constexpr size_t kLogonMonthOffset = 458;       // byte, 1..12
inline constexpr size_t kLogonDayOffset = 459;         // byte
inline constexpr size_t kLogonSecondMonthOffset = 464; // byte, compared for the monthly purge
inline constexpr size_t kLogonMulticastOffset = 520;   // text, at most 32 bytes
inline constexpr size_t kLogonMulticastWidth = 32;

class ZelmLogs {
 public:
  // `base`: the folder the logs go under; empty: the current directory at
  // the moment a log is opened.
  ZelmLogs(std::filesystem::path base, LogClock clock, LogBox box);
  ~ZelmLogs();
  ZelmLogs(const ZelmLogs&) = delete;
  ZelmLogs& operator=(const ZelmLogs&) = delete;

  // Both handles cleared (at window creation, before anything is opened).
  void MarkClosed();
  void OpenErrorLog();
  // For a log-on reply that was accepted; the ids name the file.
  void OpenTrafficLog(std::span<const std::byte> logonReply, int32_t memberId, int32_t traderId,
                      int32_t terminalId);
  // The "LogOff" row, then both files closed.
  void CloseWithLogOff();

  bool ErrorLogOpen() const { return errorLog_ != nullptr; }
  bool TrafficLogOpen() const { return trafficLog_ != nullptr; }
  LogTime Now() const { return clock_(); }

  // An error-log row: `format` begins with the date and time conversions
  // "%02d-%02d, %02d:%02d:%02d:%03d", filled from `t`; `values` follow.
  void Error(const LogTime& t, std::string_view format, std::initializer_list<RowValue> values);
  // A communication-log row: `format` begins "%s, %02d:%02d:%02d:%03d",
  // filled with `type` and `t`; `values` follow.
  void Traffic(const LogTime& t, std::string_view type, std::string_view format,
               std::initializer_list<RowValue> values);
  void Traffic(const LogTime& t, std::string_view type, std::string_view format,
               std::span<const RowValue> values);
  // A complete communication-log line (the message rows).
  void TrafficLine(const std::string& line) { WriteTraffic(line); }
  // A row without date or time (there is one such row).
  void ErrorUntimed(std::string_view format, std::initializer_list<RowValue> values);

  // The standard shapes: "%02d-%02d, %02d:%02d:%02d:%03d, %s\n" in the error
  // log and "ERROR, %02d:%02d:%02d:%03d, %s\n" in the communication log.
  void ErrorStandard(const LogTime& t, std::string_view description);
  void TrafficError(const LogTime& t, std::string_view description);
  // Both standard rows from one reading.
  void BothStandard(std::string_view description);

  // Where the files are (for tests and the report of an open failure).
  std::filesystem::path ProgramFolder() const;
  std::filesystem::path ErrorLogPath(int year) const;
  std::filesystem::path TrafficLogPath(int month, int day, int32_t memberId, int32_t traderId) const;

 private:
  std::filesystem::path Base() const;
  std::filesystem::path LogRoot() const;
  bool OpenErrorFile(int year, bool withHeader);
  void WriteErrorHeader();
  bool OpenTrafficFile(const std::filesystem::path& path, std::span<const std::byte> logonReply,
                       int32_t memberId, int32_t traderId, int32_t terminalId, bool withBlock);
  void WriteConnectionParameters(std::span<const std::byte> logonReply, int32_t memberId,
                                 int32_t traderId, int32_t terminalId);
  void WriteError(const std::string& line);
  void WriteTraffic(const std::string& line);

  std::filesystem::path base_;
  LogClock clock_;
  LogBox box_;
  std::FILE* errorLog_ = nullptr;
  std::FILE* trafficLog_ = nullptr;
};

}  // namespace zelm

// The log time texts every gateway log line and event carries, and the host
// time offset that shifts them to the host's clock once a NARVPlus log-on
// response has told it.
#pragma once

#include <cstdint>
#include <string>

#include "common/exchange_clock.h"

// The offset of the host's clock from the gateway's, set once per process.
// Kept as one signed count of milliseconds (within half a day either way), so
// a host a little behind the gateway is carried back across the minute, hour
// and midnight rather than each part going its own way.
struct HostTimeOffset {
  bool set = false;
  int32_t totalMs = 0;
};

struct LogTimeTexts {
  std::string longText;   // "%2d:%2d:%2d:%3d:%7ld": 20 characters, the last part a sequence number
  std::string clockText;  // "%02d:%02d:%02d:%03d"
  int hour = 0, minute = 0, second = 0, millisecond = 0;  // host-adjusted
};

// `value` right-aligned in `width` characters, as "%<width>ld" writes a
// number that fits (one that does not keeps its last digits).
void PutRightAligned(char* out, int width, long value);

// The texts for `local` shifted by the offset, with `sequence` in the long
// text (kept to seven characters, so the record layout never moves).
LogTimeTexts FormatLogTime(const ExchangeDateTime& local, const HostTimeOffset& offset, int32_t sequence);

// FormatLogTime for one clock that moves forward: the hour, minute and second
// parts of both texts are formatted once per second and kept, and each call
// only writes the digits of its millisecond and sequence number into them.
class LogTimeFormatter {
 public:
  LogTimeTexts Format(const ExchangeDateTime& local, const HostTimeOffset& offset, int32_t sequence);
  // The long text alone, its 20 characters without a terminator.
  void LongText(const ExchangeDateTime& local, const HostTimeOffset& offset, int32_t sequence, char (&out)[20]);

 private:
  // The host-adjusted millisecond of the day; refreshes the kept parts when
  // its second is not theirs.
  int32_t Adjust(const ExchangeDateTime& local, const HostTimeOffset& offset);

  int32_t second_ = -1;     // the second of the day the kept parts show
  char longHead_[10] = {};  // "%2d:%2d:%2d:"
  char clockHead_[10] = {}; // "%02d:%02d:%02d:"
};

// Host time minus local time, as a time of day difference taken the short way
// round midnight.
HostTimeOffset OffsetFromHostTime(int hostHour, int hostMinute, int hostSecond, int hostMillisecond,
                                  const ExchangeDateTime& local);

// The offset as the log line prints it: hours, minutes, seconds and
// milliseconds, each carrying the sign of the whole.
struct OffsetParts {
  int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
};
OffsetParts PartsOf(const HostTimeOffset& offset);

/*
 * Builds a minute-by-minute trend of an index from live ticks, storing up to three points per
 * minute in one list of fixed capacity. Both live entries run the same steps on that list but keep
 * separate last-minute states, while the phase within the minute and the half-hour latch are
 * shared. As the clock moves on, older detail points are aged and then hidden rather than removed.
 * Downloaded points go straight into the list, gaps can be filled afterwards, and the scale and
 * text file are derived from the result.
 */
#include "workstation/market/trend/index_trend.h"

#include <cstdlib>
#include <cstring>

namespace {

int32_t MinuteOfDay(const IndexTrendPoint& p) { return p.Hour * 60 + p.Minute; }

// Wraps at midnight, so 23:59 becomes 0:00.
void NextMinute(uint8_t& hour, uint8_t& minute) {
  if (minute >= 59) {
    minute = 0;
    hour = static_cast<uint8_t>((hour + 1) % 24);
  } else {
    ++minute;
  }
}

// The last point's value at the minute after it, as a fill point.
bool AppendFillPoint(IndexTrendState& s) {
  IndexTrendList& list = s.list;
  // An empty list has no value to carry forward. Repeated calls advance a minute each, because
  // every call reads the point the previous one appended.
  if (list.count <= 0 || list.count >= kIndexTrendCapacity) return false;
  IndexTrendPoint p = list.points[static_cast<size_t>(list.count - 1)];
  NextMinute(p.Hour, p.Minute);
  p.Filled = 1;
  p.Mark[0] = p.Mark[1] = 0;
  p.Kind = kTrendKept;
  list.points[static_cast<size_t>(list.count++)] = p;
  return true;
}

// Which part of the minute a point stands for. It decides the point's kind, and with that whether
// the half-hour thinning can later hide it.
enum class Third { kFirst, kSecond, kLast, kOrdinary };

void AppendPoint(IndexTrendState& s, const IndexTrendTick& tick, bool pMode, Third third) {
  IndexTrendList& list = s.list;
  if (list.count >= kIndexTrendCapacity) return;
  IndexTrendPoint p;
  p.Value = tick.value;
  p.Filled = 0;
  p.Hour = tick.hour;
  p.Minute = tick.minute;
  p.Mark[0] = pMode ? 'P' : 0;
  p.Mark[1] = 0;
  // The phase names the next third expected: 20 the first, 40 the second, 60 the last. Storing the
  // last third returns it to 20, ready for a new minute.
  switch (third) {
    case Third::kFirst: p.Kind = kTrendKept; s.minutePhase = 40; break;
    case Third::kSecond: p.Kind = kTrendDetail; s.minutePhase = 60; break;
    case Third::kLast: p.Kind = kTrendDetail; s.minutePhase = 20; break;
    case Third::kOrdinary: p.Kind = kTrendOrdinary; s.minutePhase = 0; break;
  }
  list.points[static_cast<size_t>(list.count++)] = p;
}

void Trace(IndexTrendState& s, bool on, const char* text) {
  if (on && s.traceFile) std::fputs(text, s.traceFile);
}

// The shared steps of both entries; `pcas` picks AddIndexTrendPointEx's
// mode, live state and trace format.
void AddPoint(IndexTrendState& s, const IndexTrendTick& tick, bool pcas) {
  IndexTrendList& list = s.list;
  if (list.count >= kIndexTrendCapacity || tick.value <= 0) return;
  IndexTrendLive& live = pcas ? s.pcas : s.normal;
  const int32_t now = tick.hour * 60 + tick.minute;
  const int sec = tick.second;

  // Half-hour thinning.
  if (tick.minute % 30 == 0) {
    // The latch lets a half-hour minute age the list once, however many ticks it brings; a tick
    // from another minute releases it. A detail point stored at 10:10 is aged at 10:00's successor
    // 10:30 and hidden at 11:00.
    if (!s.halfHourLatch) {
      s.halfHourLatch = true;
      for (int32_t i = 0; i < list.count; ++i) {
        IndexTrendPoint& p = list.points[static_cast<size_t>(i)];
        if (p.Kind == kTrendAgedDetail) p.Kind = kTrendHidden;
        else if (p.Kind == kTrendDetail) p.Kind = kTrendAgedDetail;
      }
    }
  } else {
    s.halfHourLatch = false;
  }

  const bool pMode = pcas ? tick.session == 1 : tick.flag == 'P';
  const bool normal = !pMode;

  int32_t diff = 1;
  // Zero means this mode has stored no minute yet, so it continues from the last point in the
  // list, which may have been downloaded or added by the other mode.
  if (live.lastMinute != 0) {
    diff = now - live.lastMinute;
  } else if (list.count > 0) {
    live.lastMinute = MinuteOfDay(list.points[static_cast<size_t>(list.count - 1)]);
    diff = now - live.lastMinute;
  }
  if (s.traceFile) {
    const char flagText[2] = {tick.flag, 0};
    if (pcas)
      std::fprintf(s.traceFile, normal ? "Two%ld,%d,%d,%ld,%d,%d,%d,%ld,%ld,%ld\n" : "%ld,%d,%d,%ld,%d,%d,%d,%ld,%ld,%ld\n",
                   static_cast<long>(list.count), static_cast<int>(tick.session), static_cast<int>(diff),
                   static_cast<long>(tick.value), tick.hour, tick.minute, tick.second, static_cast<long>(s.minutePhase),
                   static_cast<long>(live.lastMinute), static_cast<long>(now));
    else
      std::fprintf(s.traceFile, normal ? "Two%ld,%s,%d,%ld,%d,%d,%d,%ld,%ld,%ld\n" : "%ld,%s,%d,%ld,%d,%d,%d,%ld,%ld,%ld\n",
                   static_cast<long>(list.count), flagText, static_cast<int>(diff), static_cast<long>(tick.value),
                   tick.hour, tick.minute, tick.second, static_cast<long>(s.minutePhase),
                   static_cast<long>(live.lastMinute), static_cast<long>(now));
  }

  // With the last minute at 600 and a tick at 604, diff is 4 and three fill points cover 601 to
  // 603. Setting the last minute to now - 1 then lets the tick itself be stored as a fresh minute.
  if (diff > 2) {
    if (list.count < 2) {
      Trace(s, normal, "Inside Con Oth Diff");
    } else {
      Trace(s, normal, "Inside Con Diff");
      // However far the clock jumped, the list never passes its capacity.
      for (int32_t i = 0; i < diff - 1; ++i)
        if (!AppendFillPoint(s)) break;
    }
    live.lastMinute = now - 1;
    s.minutePhase = 20;
  } else if (diff == 2) {
    AppendFillPoint(s);
    live.lastMinute = now - 1;
    s.minutePhase = 20;
  }

  // A minute is closed by setting lastMinute to it, so further ticks of that minute, or of an
  // earlier one, add nothing.
  if (live.lastMinute < now) {
    const bool continuousOrEarlier = tick.session == 1 || tick.session == 2 || tick.session == 3;
    // Phase 0 matches none of the branches for thirds, so outside sessions 1 to 3 a normal tick
    // reaches the last branch and gives one ordinary point per minute.
    if (normal && !continuousOrEarlier) s.minutePhase = 0;
    if (sec < 20 && s.minutePhase == 20) {
      AppendPoint(s, tick, pMode, Third::kFirst);
      Trace(s, normal, "2One2\n");
    } else if (sec >= 20 && sec < 40 && s.minutePhase == 20) {
      // The first third had no tick, so this tick's value stands in for it as well. The minute
      // stays open for its last third.
      AppendPoint(s, tick, pMode, Third::kFirst);
      AppendPoint(s, tick, pMode, Third::kSecond);
      Trace(s, normal, "3Two3\n");
    } else if (sec >= 20 && sec < 40 && s.minutePhase == 40) {
      AppendPoint(s, tick, pMode, Third::kSecond);
      Trace(s, normal, "4One3\n");
    } else if (sec >= 40 && sec < 60 && s.minutePhase == 60) {
      AppendPoint(s, tick, pMode, Third::kLast);
      Trace(s, normal, "5One1\n");
      live.lastMinute = now;
    } else if (sec >= 40 && sec < 60 && s.minutePhase == 20) {
      // One late tick supplies all three points. The order matters for the phase: the last third
      // must come last to leave it at 20.
      AppendPoint(s, tick, pMode, Third::kSecond);
      AppendPoint(s, tick, pMode, Third::kFirst);
      AppendPoint(s, tick, pMode, Third::kLast);
      Trace(s, normal, "6Three1\n");
      live.lastMinute = now;
    } else if (normal && !continuousOrEarlier) {
      AppendPoint(s, tick, pMode, Third::kOrdinary);
      live.lastMinute = now;
    }
    // Called for every tick of a minute still open, even when no branch stored a point.
    if (s.pointsAdded) s.pointsAdded();
  }
}

}  // namespace

IndexTrendState& IndexTrend() {
  static IndexTrendState* state = new IndexTrendState;
  return *state;
}

void ResetIndexTrendState() {
  IndexTrendState& s = IndexTrend();
  // The trace file must be closed first, since the assignment below overwrites its handle.
  CloseIndexTraceFile(s);
  s = IndexTrendState{};
}

bool OpenIndexTraceFile(IndexTrendState& state, const char* path) {
  CloseIndexTraceFile(state);
  state.traceFile = std::fopen(path, "w+");
  if (!state.traceFile) return false;
  std::fputs("-------------Logon-----------\n", state.traceFile);
  std::fflush(state.traceFile);
  return true;
}

void CloseIndexTraceFile(IndexTrendState& state) {
  if (state.traceFile) std::fclose(state.traceFile);
  state.traceFile = nullptr;
}

void AddIndexTrendPoint(IndexTrendState& state, const IndexTrendTick& tick) {
  AddPoint(state, tick, false);
  if (state.traceFile) std::fflush(state.traceFile);
}

void AddIndexTrendPointEx(IndexTrendState& state, const IndexTrendTick& tick) {
  AddPoint(state, tick, true);
  if (state.traceFile) std::fflush(state.traceFile);
}

void FillIndexTrendGaps(IndexTrendState& state) {
  IndexTrendList& list = state.list;
  // Rebuilt in a second list because inserted points would overwrite entries not yet read.
  IndexTrendList& work = state.work;
  if (list.count <= 1) return;
  // Point 0 stays; at most capacity - 1 rebuilt points follow it.
  constexpr int32_t kRoom = kIndexTrendCapacity - 1;
  int32_t n = 0;
  for (int32_t i = 1; i < list.count && n < kRoom; ++i) {
    IndexTrendPoint p = list.points[static_cast<size_t>(i)];
    const bool hasNext = i + 1 < list.count;
    // Points at 9:16 and 9:19 give a gap of 3, so 9:17 and 9:18 are inserted with the 9:16 value.
    // The last point has no successor and gets gap 0; a backward step inserts nothing either.
    const int32_t gap = hasNext ? MinuteOfDay(list.points[static_cast<size_t>(i + 1)]) - MinuteOfDay(p) : 0;
    p.Filled = gap >= 2 ? 1 : 0;
    work.points[static_cast<size_t>(n++)] = p;
    for (int32_t k = 1; k < gap && n < kRoom; ++k) {
      NextMinute(p.Hour, p.Minute);
      p.Filled = 1;
      work.points[static_cast<size_t>(n++)] = p;
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    IndexTrendPoint p = work.points[static_cast<size_t>(i)];
    // Every rebuilt point becomes a kept one, so later half-hour thinning no longer hides it.
    p.Kind = kTrendKept;
    p.Mark[0] = p.Mark[1] = 0;
    list.points[static_cast<size_t>(i + 1)] = p;
  }
  list.count = n + 1;
}

// Leaves the live states alone; a live mode that has not started yet picks up its last minute from
// the point added here.
bool AppendDownloadedTrendPoint(IndexTrendState& state, int32_t value, uint8_t hour, uint8_t minute) {
  IndexTrendList& list = state.list;
  if (list.count < 0) list.count = 0;
  if (list.count >= kIndexTrendCapacity) return false;
  IndexTrendPoint p;
  p.Value = value;
  p.Hour = hour;
  p.Minute = minute;
  list.points[static_cast<size_t>(list.count++)] = p;
  return true;
}

int32_t ComputeIndexTrendScale(const IndexTrendState& state) {
  int64_t largest = 0;
  for (int32_t i = 0; i < state.list.count; ++i) {
    // Widened to 64 bits so that the subtraction cannot overflow. Values are in hundredths, so the
    // distance is in whole units.
    const int64_t distance = std::llabs(static_cast<int64_t>(state.list.points[static_cast<size_t>(i)].Value) -
                                        state.reference) / 100;
    if (distance > largest) largest = distance;
  }
  if (largest < 50) return 50;
  // Rounds up to a multiple of 50: a distance of 120 gives 169 / 50 = 3, hence 150, while 100
  // stays 100.
  const int64_t rounded = (largest + 49) / 50 * 50;
  return rounded > 2000000000 ? 2000000000 : static_cast<int32_t>(rounded);
}

bool WriteIndexTrendFile(const IndexTrendState& state, FILE* file) {
  if (!file) return false;
  for (int32_t i = 0; i < state.list.count; ++i) {
    const IndexTrendPoint& p = state.list.points[static_cast<size_t>(i)];
    if (p.Kind == kTrendHidden) continue;
    if (std::fprintf(file, "|  %02d: %02d  |   %ld.%02ld|\n", p.Hour, p.Minute, static_cast<long>(p.Value / 100),
                     static_cast<long>(std::labs(p.Value % 100))) < 0)
      return false;
  }
  // Output is buffered, so a write error may surface only at the flush. The file stays open for
  // the caller to close.
  return std::fflush(file) == 0 && !std::ferror(file);
}

// The intraday points of the flagship index and the rules by which live
// index values become points: up to three points a minute while they are
// recent, one a minute otherwise, fill points for minutes without a
// broadcast, and the thinning of older detail points at each half hour.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

inline constexpr int kIndexTrendCapacity = 5000;

// Kinds of a point.
inline constexpr uint16_t kTrendOrdinary = 0;
inline constexpr uint16_t kTrendHidden = 1;
inline constexpr uint16_t kTrendKept = 2;
inline constexpr uint16_t kTrendAgedDetail = 10;
inline constexpr uint16_t kTrendDetail = 11;

struct IndexTrendPoint {
  int32_t Value = 0;   // hundredths of a point
  uint32_t Filled = 0; // 1: a copy for a minute without a broadcast
  uint8_t Hour = 0;
  uint8_t Minute = 0;
  char Mark[2] = {};   // "P" for a point taken in "P" mode
  uint16_t Kind = 0;
};

struct IndexTrendList {
  std::array<IndexTrendPoint, kIndexTrendCapacity> points{};
  int32_t count = 0;
};

// One broadcast as the entries see it: the current index block, the index
// flag of the latest value and the market session.
struct IndexTrendTick {
  int32_t value = 0;
  uint8_t hour = 0, minute = 0, second = 0;
  char flag = 0;
  int32_t session = 0;
};

struct IndexTrendLive {
  int32_t lastMinute = 0;  // minute of the day up to which points are complete; 0 unknown
};

struct IndexTrendState {
  IndexTrendList list;
  IndexTrendList work;  // FillIndexTrendGaps' work area
  IndexTrendLive normal;  // AddIndexTrendPoint
  IndexTrendLive pcas;    // AddIndexTrendPointEx
  int32_t minutePhase = 20;
  bool halfHourLatch = false;
  int32_t reference = 0;     // the reference value, hundredths
  FILE* traceFile = nullptr; // "LogFiles\Broadcast\IndexBcast.Txt", none when not open
  // Called after points were added (the window invalidates itself).
  void (*pointsAdded)() = nullptr;
};

IndexTrendState& IndexTrend();
void ResetIndexTrendState();

// Opens the trace file "w+" with its log-on line; false when it cannot be opened.
bool OpenIndexTraceFile(IndexTrendState& state, const char* path);
void CloseIndexTraceFile(IndexTrendState& state);

void AddIndexTrendPoint(IndexTrendState& state, const IndexTrendTick& tick);
void AddIndexTrendPointEx(IndexTrendState& state, const IndexTrendTick& tick);
void FillIndexTrendGaps(IndexTrendState& state);
// Appends one downloaded point at the count; false when the list is full.
bool AppendDownloadedTrendPoint(IndexTrendState& state, int32_t value, uint8_t hour, uint8_t minute);
// The half-range in index points: the largest distance from the reference
// rounded up to a multiple of 50, at least 50.
int32_t ComputeIndexTrendScale(const IndexTrendState& state);
// One line per point that is not hidden; false when a write failed.
bool WriteIndexTrendFile(const IndexTrendState& state, FILE* file);

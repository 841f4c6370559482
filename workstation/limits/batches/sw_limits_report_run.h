// The report download of the scrip-wise batch: the scrip-wise limits of
// every trader of the trader id list, one trader after another; each
// trader's pages become report records (action 'U'), its end's total must
// match the entries received, and the last trader's end lists them all.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "workstation/limits/batches/sw_limit_lines.h"

struct SwReportCalls {
  // Queues the download request for the trader; false when it cannot be queued.
  std::function<bool(int32_t trader)> send;
  std::function<void(std::string_view)> status;
  std::function<void(const std::vector<BatchLimitRecord>& report)> list;  // the whole report, at the end
  // LockLimitWindows: false locks the other limit windows for the run, true frees them.
  std::function<void(bool on)> lockLimitWindows;
  std::function<void(bool on)> enableRefresh;
  std::function<void(int times)> beep;
};

// One entry of a download page.
struct SwReportEntry {
  int32_t scripCode = 0;
  int32_t buyLimit = -1;
  int32_t sellLimit = -1;
};

class SwLimitsReportRun {
 public:
  explicit SwLimitsReportRun(SwReportCalls calls) : calls_(std::move(calls)) {}
  void Start(std::vector<int32_t> traders);
  // The reply to a trader's request (2003).
  void OnReply(bool failedOnWay, int16_t status);
  void OnPage(std::span<const SwReportEntry> entries);  // 1668
  void OnEnd(int32_t total);                           // 1669

  bool Running() const { return running_; }
  const std::vector<BatchLimitRecord>& Report() const { return report_; }
  int32_t Received() const { return received_; }

 private:
  void Next();
  void Stop();
  SwReportCalls calls_;
  std::vector<int32_t> traders_;
  size_t next_ = 0;
  int32_t current_ = 0;  // the trader being downloaded (0 before the first)
  int32_t received_ = 0;
  std::vector<BatchLimitRecord> report_;
  bool running_ = false;
};

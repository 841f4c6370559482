// The report download of the scrip-wise batch: the scrip-wise limits of
// every trader of the trader id list, one trader after another and, for each
// trader, one query per segment the session is logged on to (the gateway
// routes a download by its segment); each query's pages become report
// records (action 'U'), its end's total must match the entries received, and
// the last query's end lists them all.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "workstation/limits/batches/sw_limit_lines.h"

struct SwReportCalls {
  // Queues the download request for the trader and segment; false when it cannot be queued.
  NamedHook<bool(int32_t trader, int32_t segment)> send{"SwReportCalls::send"};
  NamedHook<void(std::string_view)> status{"SwReportCalls::status"};
  NamedHook<void(const std::vector<BatchLimitRecord>& report)> list{"SwReportCalls::list"};  // the whole report, at the end
  // LockLimitWindows: false locks the other limit windows for the run, true frees them.
  NamedHook<void(bool on)> lockLimitWindows{"SwReportCalls::lockLimitWindows"};
  NamedHook<void(bool on)> enableRefresh{"SwReportCalls::enableRefresh"};
  NamedHook<void(int times)> beep{"SwReportCalls::beep"};
  NamedHook<void(const BatchLimitRecord& record)> listed{"SwReportCalls::listed"};  // each record as its page arrives (optional)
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
  // `segments`: the logged-on segments (601, 602, 603); none lists nothing.
  void Start(std::vector<int32_t> traders, std::vector<int32_t> segments);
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
  std::vector<int32_t> segments_;
  size_t next_ = 0;
  size_t segment_ = 0;  // of segments_, for the trader traders_[next_]
  int32_t current_ = 0;  // the trader being downloaded (0 before the first)
  int32_t received_ = 0;
  std::vector<BatchLimitRecord> report_;
  bool running_ = false;
};

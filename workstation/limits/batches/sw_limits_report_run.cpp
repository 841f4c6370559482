/*
 * Walks traders by segments with one query outstanding: Start resets the counters and calls Next,
 * OnPage adds records, and OnEnd checks the total, moves the indexes and calls Next again. A good
 * reply changes nothing, as progress waits for OnEnd. Endings go through Stop, which leaves the
 * gathered records in the report.
 */
#include "workstation/limits/batches/sw_limits_report_run.h"

#include <string>

void SwLimitsReportRun::Start(std::vector<int32_t> traders, std::vector<int32_t> segments) {
  calls_.status("");
  report_.clear();
  traders_ = std::move(traders);
  segments_ = std::move(segments);
  // With no segments the traders go too, so Next finds 0 >= 0 and lists an empty report instead of
  // indexing segments_[0].
  if (segments_.empty()) traders_.clear();
  next_ = 0;
  segment_ = 0;
  received_ = 0;
  running_ = true;
  calls_.enableRefresh(false);
  Next();
}

void SwLimitsReportRun::Stop() {
  running_ = false;
  calls_.enableRefresh(true);
  calls_.lockLimitWindows(true);
}

void SwLimitsReportRun::Next() {
  calls_.lockLimitWindows(false);
  if (next_ >= traders_.size()) {
    calls_.list(report_);
    calls_.status("Refresh Successfull");
    return Stop();
  }
  current_ = traders_[next_];
  calls_.status("Sending Query for trader no : " + std::to_string(current_));
  if (!calls_.send(current_, segments_[segment_])) return Stop();
}

void SwLimitsReportRun::OnReply(bool failedOnWay, int16_t status) {
  if (!running_) return;
  if (failedOnWay) {
    calls_.beep(3);
    calls_.status("Host Error. Refresh Failed");
    return Stop();
  }
  if (status != 0) {
    calls_.beep(3);
    calls_.status("Query could not be processed for trader no : " + std::to_string(current_));
    return Stop();
  }
}

void SwLimitsReportRun::OnPage(std::span<const SwReportEntry> entries) {
  for (const SwReportEntry& e : entries) {
    ++received_;
    if (!running_ || current_ == 0) continue;  // pages before any request are only counted
    BatchLimitRecord r;
    r.trader = current_;
    r.scripCode = e.scripCode;
    r.buyLimit = e.buyLimit;
    r.sellLimit = e.sellLimit;
    r.action = 'U';
    r.state = 'V';
    report_.push_back(r);
    if (calls_.listed) calls_.listed(r);
  }
}

void SwLimitsReportRun::OnEnd(int32_t total) {
  if (!running_) return;
  if (total != received_) {
    calls_.status("Download mismatch : request aborted");
    return Stop();
  }
  received_ = 0;
  // The segment index runs fastest: traders 101 and 102 with segments 601 and 602 are queried as
  // 101/601, 101/602, 102/601, 102/602.
  if (++segment_ >= segments_.size()) {
    segment_ = 0;
    ++next_;
  }
  Next();
}

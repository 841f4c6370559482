// The fetch of a scrip's hourly statistics page from the report web server
// (HTTP/1.0 GET of "/kdpreports/HourlyStat.aspx?scripcode=N", the request
// text alone) and its checks, as one call that needs no window: the
// statistics window runs it on a worker thread and shows what it says.
//
// Waits are bounded: reaching the server (KDP_WAIT_REPORT_CONNECT_MS, 10 s)
// and the whole answer (KDP_WAIT_REPORT_FETCH_MS, 30 s); an answer past
// 256 KiB is given up. A failed connection is a result of its own, never a body.
#pragma once

#include <cstdint>
#include <string>

#include "platform/http/http_get.h"
#include "workstation/market/statistics/hourly_stats_page.h"

inline constexpr size_t kHourlyStatsAnswerCap = 256 * 1024;

struct HourlyStatsRequest {
  int32_t scripCode = 0;
  std::string address;      // ReportServerAddress()
  int port = 3000;          // ReportServerPort()
  std::string tradingDate;  // "yyyy-mm-dd" of the log-on
  platform::HttpFetchLimits limits;
};

// The limits of the settings.
platform::HttpFetchLimits HourlyStatsLimits();

struct HttpSplit {
  bool connected = false;  // false: "Connection Failed"
  platform::HttpFetchStatus status = platform::HttpFetchStatus::kOk;
  std::string header;      // up to and with the blank line; empty when there is none
  std::string body;
};

// The GET, split at FindHttpBodyStart (no header end: all of it is the body).
HttpSplit HttpGetHourlyStats(const HourlyStatsRequest& request);

struct HourlyStatsResult {
  bool connectionFailed = false;
  HourlyStatsOutcome outcome = HourlyStatsOutcome::kNotAvailable;
  HourlyStatsTable table;  // the page's rows with kRows
  // The box to show ("" for none): the access text with the address, or the parser's.
  std::string message;
};

HourlyStatsResult FetchHourlyStats(const HourlyStatsRequest& request);

/*
 * Fetches a scrip's hourly statistics page over HTTP and turns it into a table, an outcome and a
 * message. FetchHourlyStats gets the response split into header and body, and lets only a kOk
 * answer with 200 OK in its header reach the parser.
 */
#include "workstation/market/statistics/hourly_stats_fetch.h"

#include <cstdio>

#include "platform/kernel/clock.h"

platform::HttpFetchLimits HourlyStatsLimits() {
  platform::HttpFetchLimits limits;
  limits.connect = platform::ConfiguredWait("REPORT_CONNECT", platform::seconds(10));
  limits.fetch = platform::ConfiguredWait("REPORT_FETCH", platform::seconds(30));
  limits.maxBytes = kHourlyStatsAnswerCap;
  return limits;
}

HttpSplit HttpGetHourlyStats(const HourlyStatsRequest& request) {
  // The fixed text is 38 characters and an int prints as at most 11, so with the NUL no more than
  // 50 of the 64 bytes are used.
  char path[64];
  std::snprintf(path, sizeof path, "/kdpreports/HourlyStat.aspx?scripcode=%d", static_cast<int>(request.scripCode));
  const platform::HttpFetchResult fetched = platform::HttpGet(request.address, request.port, path, request.limits);
  HttpSplit split;
  split.status = fetched.status;
  // Only this status returns before connected is set; any other failed fetch still has its
  // response split, and ends as kNotAvailable rather than as a failed connection.
  if (fetched.status == platform::HttpFetchStatus::kUnreachable) return split;
  split.connected = true;
  const int32_t start = FindHttpBodyStart(fetched.response);
  if (start < 0) {
    split.body = fetched.response;
  } else {
    split.header = fetched.response.substr(0, static_cast<size_t>(start));
    split.body = fetched.response.substr(static_cast<size_t>(start));
  }
  return split;
}

HourlyStatsResult FetchHourlyStats(const HourlyStatsRequest& request) {
  HourlyStatsResult result;
  const HttpSplit split = HttpGetHourlyStats(request);
  if (!split.connected) {
    result.connectionFailed = true;
    result.message = std::string(kStatsNoAccessText) + request.address;
    return result;
  }
  // A stalled, oversized or headless answer is no page.
  if (split.status != platform::HttpFetchStatus::kOk || split.header.find("200 OK") == std::string::npos) {
    result.outcome = HourlyStatsOutcome::kNotAvailable;
  } else {
    result.outcome = ParseHourlyStatsPage(split.body, request.scripCode, request.tradingDate, result.table);
  }
  result.message = std::string(HourlyStatsMessage(result.outcome));
  return result;
}

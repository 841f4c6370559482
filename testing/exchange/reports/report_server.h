// The test exchange's report web server: HTTP/1.0 on a loopback address, on
// one thread of its own, one connection at a time (as the workstation asks).
// It answers "/kdpreports/HourlyStat.aspx?scripcode=N" with the scrip's hourly
// statistics page (hourly_stats_pages.h) and every other path with 404, then
// closes the connection; each request is kept, byte for byte, in its journal.
//
// The answer mode scripts what a test needs of a broken or slow server; it
// holds for every later request until changed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testreports {

enum class AnswerMode {
  kNormal,       // 200 OK and the page
  kNotFound,     // 404 Not Found
  kHtml,         // 200 OK and an HTML error page
  kNulls,        // the page with missing values written as null
  kOtherDate,    // the page dated the day before
  kNoDate,       // a head without a date: not traded today
  kLfCrHeader,   // the header's lines end in LF CR, so it ends in LF CR LF CR
  kByteWise,     // the normal answer sent one byte a send
  kStall,        // the header, then nothing until the connection ends
  kSilentClose,  // the request read, the connection closed without a byte
  kOversized,    // 200 OK and a body of two megabytes
};

// "normal", "404", "html", "nulls", "other-date", "no-date", "lfcr",
// "bytewise", "stall", "silent", "oversized".
std::optional<AnswerMode> AnswerModeNamed(std::string_view name);

struct ReportServerOptions {
  std::string address = "127.0.0.1";
  uint16_t port = 0;                 // 0: any free one
  std::string tradingDate;           // "yyyy-mm-dd"; empty: the exchange date (KDP_TODAY)
  int rows = 6;                      // rows of a normal page
  std::filesystem::path journalPath; // each request appended there too (empty: none)
};

class ReportServer {
 public:
  explicit ReportServer(ReportServerOptions options = {});
  ~ReportServer();
  ReportServer(const ReportServer&) = delete;
  ReportServer& operator=(const ReportServer&) = delete;

  bool Start(std::string& error);
  void Stop();
  uint16_t Port() const { return port_; }
  const std::string& TradingDate() const { return options_.tradingDate; }

  void SetMode(AnswerMode mode) { mode_ = mode; }
  // Every request received so far, each as its bytes.
  std::vector<std::string> Requests();
  size_t Answered();
  // Waits until `count` connections have been answered (or closed).
  bool WaitAnswered(size_t count, std::chrono::milliseconds limit);

 private:
  void Loop();
  void Serve(int connection);

  ReportServerOptions options_;
  uint16_t port_ = 0;
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<AnswerMode> mode_{AnswerMode::kNormal};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> requests_;
  size_t answered_ = 0;
  std::thread thread_;
};

}  // namespace testreports

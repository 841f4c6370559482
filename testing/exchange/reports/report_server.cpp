/*
 * Serves scripted report pages over plain sockets from one background thread. Start opens the
 * listener and starts Loop, which accepts one connection at a time, lets Serve read, record and
 * answer it, then closes and counts it. The mode and the stop flag are atomics that other threads
 * may set at any time, while the request list and the answer count are shared under mutex_. Waits
 * on a client are cut into 100 ms polls so that deadlines and the stop flag are noticed.
 */
#include "testing/exchange/reports/report_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "common/exchange_clock.h"
#include "testing/exchange/reports/hourly_stats_pages.h"

namespace testreports {
namespace {

using Clock = std::chrono::steady_clock;

// One send may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL turns a
// client that has gone into an error return instead of a SIGPIPE, and the remainder is then
// dropped.
void SendAll(int connection, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// The request up to its blank line, at most 4 KiB, within 5 s.
std::string ReadRequest(int connection) {
  std::string request;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  char buffer[512];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 4096 && Clock::now() < deadline) {
    pollfd p{connection, POLLIN, 0};
    // Polling first keeps recv from blocking past the deadline on a client that sends nothing.
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<size_t>(n));
  }
  return request;
}

// "GET /a HTTP/1.0" gives "/a". Another method or a line cut short gives an empty path, which
// ScripCodeOfPath turns into -1 and Serve into a 404.
std::string PathOf(const std::string& request) {
  if (request.rfind("GET ", 0) != 0) return {};
  const size_t end = request.find(' ', 4);
  return end == std::string::npos ? std::string() : request.substr(4, end - 4);
}

std::string DayBefore(const std::string& date) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(date.c_str(), "%d-%d-%d", &y, &m, &d) != 3) return "2000-01-01";
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2024-03-01 falls to day 0, so the month becomes 2 and the day 28 + 1 = 29; 2024-01-01 goes on
  // to 2023-12-31.
  if (--d == 0) {
    if (--m == 0) {
      m = 12;
      --y;
    }
    d = kDays[m - 1] + (m == 2 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0));
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return text;
}

// No Content-Length is given, so the closing of the connection marks the end of the body.
std::string Header(std::string_view status, std::string_view lineEnd = "\r\n") {
  std::string h = "HTTP/1.0 ";
  h.append(status).append(lineEnd).append("Content-Type: text/plain").append(lineEnd);
  h.append("Connection: close").append(lineEnd).append(lineEnd);
  return h;
}

}  // namespace

std::optional<AnswerMode> AnswerModeNamed(std::string_view name) {
  static const std::pair<std::string_view, AnswerMode> kNames[] = {
      {"normal", AnswerMode::kNormal},       {"404", AnswerMode::kNotFound},
      {"html", AnswerMode::kHtml},           {"nulls", AnswerMode::kNulls},
      {"other-date", AnswerMode::kOtherDate}, {"no-date", AnswerMode::kNoDate},
      {"lfcr", AnswerMode::kLfCrHeader},     {"bytewise", AnswerMode::kByteWise},
      {"stall", AnswerMode::kStall},         {"silent", AnswerMode::kSilentClose},
      {"oversized", AnswerMode::kOversized},
  };
  for (const auto& [text, mode] : kNames)
    if (text == name) return mode;
  return std::nullopt;
}

ReportServer::ReportServer(ReportServerOptions options) : options_(std::move(options)) {
  // The date is fixed here once, so a server that runs past midnight keeps the day it was made on.
  if (options_.tradingDate.empty()) {
    const ExchangeDateTime now = ExchangeNow();
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.year, now.month, now.day);
    options_.tradingDate = text;
  }
}

// The thread must be joined before its member is destroyed, or std::thread ends the process.
ReportServer::~ReportServer() { Stop(); }

// Meant for one call per object: nothing clears stopping_, so after Stop a new Loop would end at
// once.
bool ReportServer::Start(std::string& error) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) {
    error = "no socket";
    return false;
  }
  const int on = 1;
  // Lets a restarted server bind its port while old connections still linger in TIME_WAIT.
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(options_.port);
  if (inet_pton(AF_INET, options_.address.c_str(), &address.sin_addr) != 1) {
    error = "not an address: " + options_.address;
    return false;
  }
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 8) != 0) {
    error = "cannot listen on " + options_.address + ":" + std::to_string(options_.port);
    close(listener_);
    listener_ = -1;
    return false;
  }
  socklen_t length = sizeof address;
  // With port 0 the system picks the port, so the real one is read back, before the thread starts
  // and before the caller asks Port().
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Loop(); });
  return true;
}

// The thread is joined before the listener closes, so Loop never polls a closed descriptor. The
// join can take as long as the request being read, up to its 5 s deadline. A second call finds
// nothing left to do.
void ReportServer::Stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
  listener_ = -1;
}

std::vector<std::string> ReportServer::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t ReportServer::Answered() {
  std::lock_guard<std::mutex> lock(mutex_);
  return answered_;
}

// The count runs from the start of the server, not from this call, so a test waiting for its next
// answer passes Answered() + 1 taken beforehand.
bool ReportServer::WaitAnswered(size_t count, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return answered_ >= count; });
}

void ReportServer::Loop() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    Serve(connection);
    // Closed before it is counted, so once WaitAnswered returns, the answer has been handed over
    // and the connection ended.
    close(connection);
    std::lock_guard<std::mutex> lock(mutex_);
    ++answered_;
    changed_.notify_all();
  }
}

void ReportServer::Serve(int connection) {
  const std::string request = ReadRequest(connection);
  {
    // Locked for the append alone: a stalled answer can last long, and Requests() must not wait
    // for it.
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
  }
  // The temporary stream closes at the end of the statement, so the journal is written before any
  // answer goes out.
  if (!options_.journalPath.empty()) std::ofstream(options_.journalPath, std::ios::binary | std::ios::app) << request;
  // Read once, after the request: a change made while an answer is under way counts from the next
  // request on.
  const AnswerMode mode = mode_;
  if (mode == AnswerMode::kSilentClose) return;
  const int32_t code = ScripCodeOfPath(PathOf(request));
  // Tested ahead of the other modes, so an unknown path gets 404 in all of them but the silent
  // one.
  if (code < 0 || mode == AnswerMode::kNotFound) {
    SendAll(connection, Header("404 Not Found") + "The page cannot be found");
    return;
  }
  const std::string& date = options_.tradingDate;
  switch (mode) {
    case AnswerMode::kHtml:
      SendAll(connection, Header("200 OK") + "<html><body>Server Error</body></html>");
      return;
    case AnswerMode::kNulls:
      SendAll(connection, Header("200 OK") + HourlyStatsBodyWithNulls(code, date));
      return;
    case AnswerMode::kOtherDate:
      SendAll(connection, Header("200 OK") + HourlyStatsBody(code, DayBefore(date), options_.rows));
      return;
    case AnswerMode::kNoDate:
      SendAll(connection, Header("200 OK") + std::to_string(code) + "#END");
      return;
    case AnswerMode::kLfCrHeader:
      SendAll(connection, Header("200 OK", "\n\r") + HourlyStatsBody(code, date, options_.rows));
      return;
    case AnswerMode::kByteWise: {
      const int on = 1;
      // Without this TCP may gather the single bytes into larger segments, and the client would
      // not see them arrive piecemeal.
      setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      const std::string answer = Header("200 OK") + HourlyStatsBody(code, date, options_.rows);
      for (char c : answer) SendAll(connection, std::string_view(&c, 1));
      return;
    }
    case AnswerMode::kStall: {
      SendAll(connection, Header("200 OK"));
      // Held until the client gives up (its end closes) or the server stops.
      char byte;
      while (!stopping_) {
        pollfd p{connection, POLLIN, 0};
        // Bytes that still arrive are read and dropped; only an end or an error of the connection
        // ends the wait early.
        if (poll(&p, 1, 100) > 0 && recv(connection, &byte, 1, 0) <= 0) return;
      }
      return;
    }
    case AnswerMode::kOversized:
      SendAll(connection, Header("200 OK") + HourlyStatsBody(code, date, options_.rows) +
                              std::string(2 << 20, 'x'));
      return;
    default:
      SendAll(connection, Header("200 OK") + HourlyStatsBody(code, date, options_.rows));
      return;
  }
}

}  // namespace testreports

/*
 * Fetches one resource over plain HTTP/1.0 and returns the server's answer as raw bytes, status
 * line and headers included. HttpGet checks the host and port, has libcurl open the TCP
 * connection, then writes the request and reads until the server closes, going through the same
 * curl handle. Connecting has its own time limit; the waits for sending and receiving share one
 * deadline that starts once the connection stands. Nothing in the answer is parsed, so an HTTP
 * error page counts as a normal answer.
 */
#include "platform/http/http_get.h"

#include <curl/curl.h>
#include <poll.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "platform/ftp/curl_global.h"

namespace platform {
namespace {

using Steady = std::chrono::steady_clock;

// Cleaning up the handle also closes its connection, so a socket obtained from it must not be used
// after the owning pointer is gone.
struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// A passed deadline gives 0, because poll takes a negative time as "wait for ever". The cap keeps
// the value within int and makes long waits go in slices: 2500 ms left gives 1000.
int MillisLeft(Steady::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000));
}

// Waits until the socket is ready for `events` or the deadline passes.
bool WaitReady(curl_socket_t socket, short events, Steady::time_point deadline) {
  while (Steady::now() < deadline) {
    pollfd p{socket, events, 0};
    const int n = poll(&p, 1, MillisLeft(deadline));
    // poll also returns a positive count for a hang-up or socket error; the caller's next send or
    // receive then finds out which. A count of 0 or an interrupted call goes round again and
    // checks the deadline.
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;  // the next call reports the error
  }
  return false;
}

// Plain ASCII ranges do not depend on the locale. Colons, slashes and '@' are left out, so a host
// that passes cannot change the structure of the URL built from it.
bool IsLabelChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// The connection to the server, made by libcurl and then left to us (no
// request of its own), without a proxy and within `connect`; null with the
// reason in `error`.
std::unique_ptr<CURL, CurlDeleter> OpenTcpConnection(std::string_view host, int port,
                                                     std::chrono::milliseconds connect, std::string& error) {
  CurlGlobalInit();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    error = "no transfer handle";
    return nullptr;
  }
  // The URL only tells libcurl where to connect; with CONNECT_ONLY its path is never requested.
  // libcurl copies the string, so it may be a local.
  const std::string url = "http://" + std::string(host) + ":" + std::to_string(port) + "/";
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_CONNECT_ONLY, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_PROXY, "");
  // The star matches every host, so proxy settings from the environment are not applied.
  curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
  // Without this libcurl may use signals to time out name look-ups, which does not suit a program
  // with several threads.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  // libcurl takes 0 as its own long default, so a limit that rounds to 0 ms becomes 1 ms.
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, long(connect.count())));
  if (const CURLcode code = curl_easy_perform(curl.get()); code != CURLE_OK) {
    error = curl_easy_strerror(code);
    return nullptr;
  }
  return curl;
}

}  // namespace

// Asking for HTTP/1.0 without keep-alive makes the server close after its answer, and HttpGet
// relies on that close to find the end.
std::string HttpGetRequestText(std::string_view host, std::string_view path) {
  std::string text = "GET ";
  text.append(path).append(" HTTP/1.0\r\nHost: ").append(host).append("\r\n\r\n");
  return text;
}

bool IsPlainHostAddress(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  size_t start = 0;
  // The loop runs once more when `start` equals the size, so a trailing dot is seen as an empty
  // label: "a.b" passes, "a." does not.
  while (start <= host.size()) {
    const size_t dot = std::min(host.find('.', start), host.size());
    const std::string_view label = host.substr(start, dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-') return false;
    if (!std::all_of(label.begin(), label.end(), IsLabelChar)) return false;
    start = dot + 1;
  }
  return true;
}

HttpFetchResult HttpGet(std::string_view host, int port, std::string_view path, const HttpFetchLimits& limits) {
  HttpFetchResult result;
  if (!IsPlainHostAddress(host) || port <= 0 || port > 65535) {
    result.status = HttpFetchStatus::kUnreachable;
    result.error = "not a host address or port";
    return result;
  }
  std::unique_ptr<CURL, CurlDeleter> curl =
      OpenTcpConnection(host, port, std::chrono::duration_cast<std::chrono::milliseconds>(limits.connect), result.error);
  curl_socket_t socket = CURL_SOCKET_BAD;
  if (curl) curl_easy_getinfo(curl.get(), CURLINFO_ACTIVESOCKET, &socket);
  if (!curl || socket == CURL_SOCKET_BAD) {
    result.status = HttpFetchStatus::kUnreachable;
    // OpenTcpConnection fills the error only when it fails, so this text is for a connection
    // without a usable socket.
    if (result.error.empty()) result.error = "no socket";
    return result;
  }
  const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(limits.fetch);
  const std::string request = HttpGetRequestText(host, path);
  size_t sent = 0;
  while (sent < request.size()) {
    size_t n = 0;
    const CURLcode code = curl_easy_send(curl.get(), request.data() + sent, request.size() - sent, &n);
    if (code == CURLE_AGAIN) {
      if (!WaitReady(socket, POLLOUT, deadline)) {
        result.status = HttpFetchStatus::kTimedOut;
        result.error = "request not taken in time";
        return result;
      }
      continue;
    }
    if (code != CURLE_OK) break;  // the answer, if any, still tells
    // A send may take only part of the request; the next round goes on from the first byte not yet
    // taken.
    sent += n;
  }
  char buffer[512];
  for (;;) {
    size_t n = 0;
    const CURLcode code = curl_easy_recv(curl.get(), buffer, sizeof buffer, &n);
    if (code == CURLE_AGAIN) {
      if (!WaitReady(socket, POLLIN, deadline)) {
        result.status = HttpFetchStatus::kTimedOut;
        result.error = "answer not finished in time";
        return result;
      }
      continue;
    }
    if (code != CURLE_OK || n == 0) break;  // closed, or a receive error: what came stands
    // Checked before appending, so the response never grows past the limit. With a limit of 1000
    // and 512 bytes held, 488 more are accepted and 489 are not; the first 512 stay in the result.
    if (result.response.size() + n > limits.maxBytes) {
      result.status = HttpFetchStatus::kTooLarge;
      result.error = "answer longer than " + std::to_string(limits.maxBytes) + " bytes";
      return result;
    }
    result.response.append(buffer, n);
  }
  return result;
}

}  // namespace platform

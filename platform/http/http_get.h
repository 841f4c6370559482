// A plain HTTP/1.0 GET over one TCP connection (libcurl connects, the bytes
// are our own): the request is exactly
//   "GET <path> HTTP/1.0\r\nHost: <host>\r\n\r\n"
// with no other header, no proxy and no redirect, and the answer is every byte
// the server sent until it closed the connection, header and body unsplit:
// the callers split it themselves, since the servers they talk to end their
// headers in more than one way.
//
// Every wait is bounded: reaching the server, and the whole exchange after
// that; an answer longer than the cap is given up rather than kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/kernel/clock.h"

namespace platform {

enum class HttpFetchStatus {
  kOk,           // the server answered and closed the connection (a receive error after it too)
  kUnreachable,  // no connection: refused, unresolved, or the connect wait ran out
  kTimedOut,     // connected, but the server did not finish within the fetch wait
  kTooLarge,     // the answer grew past the cap
};

struct HttpFetchLimits {
  Duration connect = seconds(10);
  Duration fetch = seconds(30);
  size_t maxBytes = 1 << 20;
};

struct HttpFetchResult {
  HttpFetchStatus status = HttpFetchStatus::kOk;
  std::string response;  // what arrived (also what arrived before a time-out or the cap)
  std::string error;     // for a log, when status is not kOk
  bool ok() const { return status == HttpFetchStatus::kOk; }
};

// The request text sent for `path` to `host`.
std::string HttpGetRequestText(std::string_view host, std::string_view path);

// True for a host name or a dotted address: letters, digits, '.', '-', at
// most 253 characters, no part empty or starting with '-'. Nothing else
// (no scheme, port, path, user or blank) may reach a connection.
bool IsPlainHostAddress(std::string_view host);

// Connects to host:port and runs the GET. A host that is not a plain
// address is kUnreachable without any connection.
HttpFetchResult HttpGet(std::string_view host, int port, std::string_view path, const HttpFetchLimits& limits);

}  // namespace platform

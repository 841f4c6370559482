// What the test peers' programs (kdp-backoffice-sink, kdp-settlement-server)
// share around their server: a number option read within its range, the
// usage answer, the port line printed and written atomically to the port
// file, and the run until SIGINT or SIGTERM, for --seconds, or while the
// server runs.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace testpeer {

// `text` whole as a decimal number from `low` to `high`, in `out`.
bool Number(const std::string& text, long long low, long long high, long long& out);

// "<program>: <problem>" and the usage lines on stderr; 2, the program's exit.
int Usage(const char* program, const std::string& problem, const char* usage);

// `lines` written to `path` through a temporary beside it, renamed over it.
bool WritePortFile(const std::filesystem::path& path, const std::string& lines);

// A server a peer program runs: Start(error), PortLine(), Stop().
// Started, its port line on stdout and (when `portFile` is not empty) in
// the port file, then served until SIGINT or SIGTERM, until `seconds` have
// passed (0: no end) or until `running` says no more; stopped. 0, or 1 with
// the failure on stderr.
int AnnouncePortAndServe(const char* program, const std::function<bool(std::string& error)>& start,
                         const std::function<std::string()>& portLine, const std::function<void()>& stop,
                         const std::string& portFile, long long seconds, const std::function<bool()>& running);

template <class Server>
int ServeUntilStopped(const char* program, Server& server, const std::string& portFile, long long seconds,
                      const std::function<bool()>& running = [] { return true; }) {
  return AnnouncePortAndServe(
      program, [&](std::string& error) { return server.Start(error); }, [&] { return server.PortLine(); },
      [&] { server.Stop(); }, portFile, seconds, running);
}

}  // namespace testpeer

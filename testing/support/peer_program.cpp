/*
 * Takes a peer program from its arguments to its exit code. The server is started, its port line
 * is printed and then put in the file, and a polling loop runs until one of the stop conditions
 * holds. The signal handlers share one atomic flag with that loop, and nothing here clears it, so
 * a signal that arrives during start-up still ends the run.
 */
#include "testing/support/peer_program.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/kernel/clock.h"

namespace testpeer {

namespace {

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop.store(true); }

}  // namespace

bool Number(const std::string& text, long long low, long long high, long long& out) {
  char* end = nullptr;
  // `out` is overwritten even when the answer is false. "12x" fails because parsing stops at the
  // x.
  out = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && end && *end == '\0' && out >= low && out <= high;
}

int Usage(const char* program, const std::string& problem, const char* usage) {
  std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
  std::fputs(usage, stderr);
  return 2;
}

bool WritePortFile(const std::filesystem::path& path, const std::string& lines) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    // The inner scope closes the stream, so its buffer is flushed while the file still has its
    // temporary name.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << lines;
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  return !ec;
}

int AnnouncePortAndServe(const char* program, const std::function<bool(std::string& error)>& start,
                         const std::function<std::string()>& portLine, const std::function<void()>& stop,
                         const std::string& portFile, long long seconds, const std::function<bool()>& running) {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::string error;
  if (!start(error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return 1;
  }
  const std::string lines = portLine();
  std::fputs(lines.c_str(), stdout);
  std::fflush(stdout);
  if (!portFile.empty() && !WritePortFile(portFile, lines)) {
    std::fprintf(stderr, "%s: cannot write %s\n", program, portFile.c_str());
    stop();
    return 1;
  }
  const platform::TimePoint until = platform::Now() + std::chrono::seconds(seconds);
  // Polled every 50 ms, so a stop is noticed within about that time.
  while (!g_stop.load() && running() && (seconds == 0 || platform::Now() < until))
    platform::SleepFor(std::chrono::milliseconds(50));
  stop();
  return 0;
}

}  // namespace testpeer

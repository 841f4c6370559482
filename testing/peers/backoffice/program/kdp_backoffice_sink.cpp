// kdp-backoffice-sink: the broker's back-office program as the workstation's
// on-line trade feed meets it, on 127.0.0.1 (see backoffice_sink.h).
//
//   kdp-backoffice-sink [--port N] [--port-file PATH] [--journal PATH]
//                       [--close-after PACKETS | --stop-reading-after PACKETS | --refuse]
//                       [--seconds S]
//
// Listens on --port, or any free port. The port is printed on stdout and,
// with --port-file, written there atomically, as "BACKOFFICE <port>". Every
// packet and record is journalled (a line each, flushed). Runs until SIGINT
// or SIGTERM, or for --seconds.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/clock.h"
#include "testing/peers/backoffice/backoffice_sink.h"

namespace {

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop.store(true); }

int Usage(const std::string& problem) {
  std::fprintf(stderr, "kdp-backoffice-sink: %s\n", problem.c_str());
  std::fprintf(stderr,
               "usage: kdp-backoffice-sink [--port N] [--port-file PATH] [--journal PATH]\n"
               "                           [--close-after PACKETS | --stop-reading-after PACKETS | --refuse] [--seconds S]\n");
  return 2;
}

bool Number(const std::string& text, long long low, long long high, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && end && *end == '\0' && out >= low && out <= high;
}

bool WritePortFile(const std::filesystem::path& path, const std::string& lines) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << lines;
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  backoffice::SinkOptions options;
  std::string portFile;
  long long seconds = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--refuse") {
      options.refuse = true;
      continue;
    }
    if (arg != "--port" && arg != "--port-file" && arg != "--journal" && arg != "--close-after" &&
        arg != "--stop-reading-after" && arg != "--seconds") {
      return Usage("unknown option " + arg);
    }
    if (i + 1 >= argc) return Usage(arg + " needs a value");
    const std::string value = argv[++i];
    long long n = 0;
    if (arg == "--port") {
      if (!Number(value, 1, 65535, n)) return Usage("bad --port " + value);
      options.port = static_cast<uint16_t>(n);
    } else if (arg == "--port-file") {
      portFile = value;
    } else if (arg == "--journal") {
      options.journal = value;
    } else if (arg == "--close-after" || arg == "--stop-reading-after") {
      if (!Number(value, 1, 1'000'000, n)) return Usage("bad " + arg + " " + value);
      (arg == "--close-after" ? options.closeAfter : options.stopReadingAfter) = static_cast<int>(n);
    } else if (arg == "--seconds") {
      if (!Number(value, 1, 86400 * 7, seconds)) return Usage("bad --seconds " + value);
    }
  }
  if ((options.closeAfter > 0) + (options.stopReadingAfter > 0) + options.refuse > 1)
    return Usage("--close-after, --stop-reading-after and --refuse go one at a time");

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  backoffice::BackOfficeSink sink(options);
  std::string error;
  if (!sink.Start(error)) {
    std::fprintf(stderr, "kdp-backoffice-sink: %s\n", error.c_str());
    return 1;
  }
  const std::string lines = sink.PortLine();
  std::fputs(lines.c_str(), stdout);
  std::fflush(stdout);
  if (!portFile.empty() && !WritePortFile(portFile, lines)) {
    std::fprintf(stderr, "kdp-backoffice-sink: cannot write %s\n", portFile.c_str());
    sink.Stop();
    return 1;
  }
  const platform::TimePoint until = platform::Now() + std::chrono::seconds(seconds);
  while (!g_stop.load() && (seconds == 0 || platform::Now() < until)) platform::SleepFor(std::chrono::milliseconds(50));
  sink.Stop();
  return 0;
}

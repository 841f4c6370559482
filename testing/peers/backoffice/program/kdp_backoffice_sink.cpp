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
#include <string>

#include "testing/peers/backoffice/backoffice_sink.h"
#include "testing/support/peer_program.h"

namespace {

constexpr char kProgram[] = "kdp-backoffice-sink";
constexpr char kUsage[] =
    "usage: kdp-backoffice-sink [--port N] [--port-file PATH] [--journal PATH]\n"
    "                           [--close-after PACKETS | --stop-reading-after PACKETS | --refuse] [--seconds S]\n";

int Usage(const std::string& problem) { return testpeer::Usage(kProgram, problem, kUsage); }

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
      if (!testpeer::Number(value, 1, 65535, n)) return Usage("bad --port " + value);
      options.port = static_cast<uint16_t>(n);
    } else if (arg == "--port-file") {
      portFile = value;
    } else if (arg == "--journal") {
      options.journal = value;
    } else if (arg == "--close-after" || arg == "--stop-reading-after") {
      if (!testpeer::Number(value, 1, 1'000'000, n)) return Usage("bad " + arg + " " + value);
      (arg == "--close-after" ? options.closeAfter : options.stopReadingAfter) = static_cast<int>(n);
    } else if (arg == "--seconds") {
      if (!testpeer::Number(value, 1, 86400 * 7, seconds)) return Usage("bad --seconds " + value);
    }
  }
  if ((options.closeAfter > 0) + (options.stopReadingAfter > 0) + options.refuse > 1)
    return Usage("--close-after, --stop-reading-after and --refuse go one at a time");

  backoffice::BackOfficeSink sink(options);
  return testpeer::ServeUntilStopped(kProgram, sink, portFile, seconds);
}

// kdp-settlement-server: the test exchange's settlement password server on
// 127.0.0.1 (see settlement_server.h for its members, answers and faults).
//
//   kdp-settlement-server [--demo] [--port N] [--port-file PATH]
//                         [--member LOGIN:PASSWORD:FTPPASSWORD[:STATUS]]...
//                         [--refuse | --no-reply | --split BYTES | --short BYTES]
//                         [--seconds S]
//
// --demo listens on 7000, the download program's own port; otherwise on
// --port, or any free port. The port is printed on stdout and, with
// --port-file, written there atomically, as "SETTLEMENT <port>". Each
// --member adds a member; the sample broker 123 ("mbr123", settlement
// password "Setl@123", FTP password "Ftp@0123") is one unless a --member
// names "mbr123" with passwords of its own. --refuse refuses every
// connection, --no-reply never answers, --split BYTES sends each reply in two
// pieces cut after BYTES, --short BYTES sends only the first BYTES of a reply
// and closes. Runs until SIGINT or SIGTERM, or for --seconds.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/clock.h"
#include "testing/exchange/settlement/settlement_server.h"

namespace {

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop.store(true); }

int Usage(const std::string& problem) {
  std::fprintf(stderr, "kdp-settlement-server: %s\n", problem.c_str());
  std::fprintf(stderr,
               "usage: kdp-settlement-server [--demo] [--port N] [--port-file PATH]\n"
               "                             [--member LOGIN:PASSWORD:FTPPASSWORD[:STATUS]]...\n"
               "                             [--refuse | --no-reply | --split BYTES | --short BYTES] [--seconds S]\n");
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
  testexchange::SettlementServerOptions options;
  std::string portFile;
  long long seconds = 0;
  bool demo = false, portGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--demo") {
      demo = true;
      continue;
    }
    if (arg == "--refuse" || arg == "--no-reply") {
      options.fault = arg == "--refuse" ? testexchange::SettlementFault::kRefuse : testexchange::SettlementFault::kNoReply;
      continue;
    }
    if (arg != "--port" && arg != "--port-file" && arg != "--member" && arg != "--split" && arg != "--short" &&
        arg != "--seconds") {
      return Usage("unknown option " + arg);
    }
    if (i + 1 >= argc) return Usage(arg + " needs a value");
    const std::string value = argv[++i];
    long long n = 0;
    if (arg == "--port") {
      if (!Number(value, 1, 65535, n)) return Usage("bad --port " + value);
      options.port = static_cast<uint16_t>(n);
      portGiven = true;
    } else if (arg == "--port-file") {
      portFile = value;
    } else if (arg == "--member") {
      auto member = testexchange::ParseSettlementMember(value);
      // The value holds passwords: it is not echoed.
      if (!member) return Usage("bad --member (LOGIN:PASSWORD:FTPPASSWORD[:STATUS], FTP password of 8, status 0, 2, 3 or 4)");
      options.members.push_back(*member);
    } else if (arg == "--split" || arg == "--short") {
      if (!Number(value, 1, 83, n)) return Usage("bad " + arg + " " + value + " (1 to 83 bytes)");
      options.fault = arg == "--split" ? testexchange::SettlementFault::kSplit : testexchange::SettlementFault::kShort;
      options.faultBytes = static_cast<size_t>(n);
    } else if (arg == "--seconds") {
      if (!Number(value, 1, 86400 * 7, seconds)) return Usage("bad --seconds " + value);
    }
  }
  if (demo && !portGiven) options.port = testexchange::kDemoSettlementPort;

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  testexchange::SettlementServer server(options);
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "kdp-settlement-server: %s\n", error.c_str());
    return 1;
  }
  const std::string lines = server.PortLine();
  std::fputs(lines.c_str(), stdout);
  std::fflush(stdout);
  if (!portFile.empty() && !WritePortFile(portFile, lines)) {
    std::fprintf(stderr, "kdp-settlement-server: cannot write %s\n", portFile.c_str());
    server.Stop();
    return 1;
  }
  const platform::TimePoint until = platform::Now() + std::chrono::seconds(seconds);
  while (!g_stop.load() && server.Running() && (seconds == 0 || platform::Now() < until)) {
    platform::SleepFor(std::chrono::milliseconds(50));
  }
  server.Stop();
  return 0;
}

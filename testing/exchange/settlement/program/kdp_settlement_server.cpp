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
#include <string>

#include "testing/exchange/settlement/settlement_server.h"
#include "testing/support/peer_program.h"

namespace {

constexpr char kProgram[] = "kdp-settlement-server";
constexpr char kUsage[] =
    "usage: kdp-settlement-server [--demo] [--port N] [--port-file PATH]\n"
    "                             [--member LOGIN:PASSWORD:FTPPASSWORD[:STATUS]]...\n"
    "                             [--refuse | --no-reply | --split BYTES | --short BYTES] [--seconds S]\n";

int Usage(const std::string& problem) { return testpeer::Usage(kProgram, problem, kUsage); }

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
      if (!testpeer::Number(value, 1, 65535, n)) return Usage("bad --port " + value);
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
      if (!testpeer::Number(value, 1, 83, n)) return Usage("bad " + arg + " " + value + " (1 to 83 bytes)");
      options.fault = arg == "--split" ? testexchange::SettlementFault::kSplit : testexchange::SettlementFault::kShort;
      options.faultBytes = static_cast<size_t>(n);
    } else if (arg == "--seconds") {
      if (!testpeer::Number(value, 1, 86400 * 7, seconds)) return Usage("bad --seconds " + value);
    }
  }
  if (demo && !portGiven) options.port = testexchange::kDemoSettlementPort;

  testexchange::SettlementServer server(options);
  return testpeer::ServeUntilStopped(kProgram, server, portFile, seconds, [&] { return server.Running(); });
}

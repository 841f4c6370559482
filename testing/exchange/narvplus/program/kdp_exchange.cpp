// kdp-exchange: the test exchange's NARVPlus host for the equity,
// derivative and currency segments, on 127.0.0.1.
//
//   kdp-exchange [--demo] [--port SEG=N] [--host-port SEG=N] [--segments LIST]
//                [--port-file PATH] [--script FILE] [--command "LINE"]...
//                [--refuse-logon "SEG CODE TEXT"] [--throttle "SEG COUNT [MS]"]
//                [--hold "SEG [COUNT] [MS]"] [--drop "SEG after N|on ID"]
//                [--session-mode N] [--seed N] [--equities N] [--seconds S]
//                [--control PATH|@NAME] [--feed-control PATH|@NAME] [--no-stdin]
//                [--journal PATH]
//
// Each segment has a connection gateway port (the one the site file names in
// EQTHOST1/EQTPORT1, DERHOST1/DERPORT1, QELHOST1/QELPORT1) and an actual host
// port that the gateway's answer names. --demo takes the fixed ports
// 5101/5102/5103 (gateways) and 5111/5112/5113 (hosts) for EQ/DER/CUR;
// otherwise every port is 0 (any free one) unless given. The ports in use are
// printed on stdout and, with --port-file, written there (atomically), as
// "LISTEN <segment> <port>" lines for the gateways and "HOST <segment> <port>"
// lines for the actual hosts, and "ZUB <port>" for the older host
// (testing/exchange/older; --zub-port, 5121 under --demo, --no-zub leaves it
// out, --zub-journal writes its packet journal). --segments (default EQ,DER,CUR) limits the
// segments served. --script and --command give script commands (see
// host_script.h: refuse-logon, throttle, hold, drop); --refuse-logon,
// --throttle, --hold and --drop give one such command each. The counterparty's book
// lies around the prices of the sample market that kdp-feed sends for the
// same --demo, --seed and --equities. Runs until SIGINT or SIGTERM, or for
// --seconds. --journal appends one line per order add, modify and cancel
// received and answered (order_journal.h).
//
// The auction host (testing/exchange/auction) runs beside it: "MAP <port>" in
// the port file (--demo: 5120, --map-port N, --no-map), --map-cut BYTES cuts
// its answers across sends, --map-refuse refuses every connection,
// --map-journal PATH keeps the lines it received, --map-fail-pictures fails
// every market picture; "map ..." commands reach it while it runs.
//
// While it runs it takes the commands of exchange_commands.h (fill, refuse,
// limits, hold, release, drop, logoff, price, trade, status, help...), one
// a line, each answered by one line "ok ..." or "error ...": from standard
// input (answers on standard output; --no-stdin turns it off) and from the
// control socket --control (a path, owner only, or an "@" abstract name),
// which is written to the port file as "CONTROL <name>". Price and trade
// commands go on to kdp-feed's control socket, --feed-control.
//
//   kdp-exchange --ask PATH|@NAME WORDS...
//
// asks a running exchange (or feed) one command on its control socket and
// prints the answer: exit code 0 for "ok", 1 otherwise.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "common/exchange_clock.h"
#include "platform/kernel/clock.h"
#include "testing/exchange/control_server.h"
#include "testing/exchange/narvplus/exchange_commands.h"
#include "testing/exchange/narvplus/narvplus_host.h"
#include "testing/exchange/narvplus/sample_references.h"
#include "testing/exchange/older/older_basket_service.h"
#include "testing/exchange/older/older_host.h"
#include "testing/exchange/older/older_open_interest_service.h"
#include "testing/exchange/older/older_trader_limits_service.h"
#include "testing/exchange/older/older_trader_batch_service.h"
#include "testing/exchange/older/older_scrip_limits_service.h"
#include "testing/exchange/narvplus/online_limits_bridge.h"
#include "testing/exchange/auction/auction_host.h"

namespace {

std::atomic<bool> g_stop{false};
// The input thread is left to end with the program: past the end of main it
// is answered without the host.
std::mutex g_answering;
bool g_ending = false;

void OnSignal(int) { g_stop.store(true); }

int Usage(const std::string& problem = "") {
  if (!problem.empty()) std::fprintf(stderr, "kdp-exchange: %s\n", problem.c_str());
  std::fprintf(stderr,
               "usage: kdp-exchange [--demo] [--port SEG=N] [--host-port SEG=N] [--segments EQ,DER,CUR]\n"
               "                    [--port-file PATH] [--script FILE] [--command \"LINE\"]...\n"
               "                    [--refuse-logon \"SEG CODE TEXT\"] [--throttle \"SEG COUNT [MS]\"]\n"
               "                    [--hold \"SEG [COUNT] [MS]\"] [--drop \"SEG after N|on ID\"]\n"
               "                    [--session-mode N] [--seed N] [--equities N] [--seconds S]\n"
               "                    [--control PATH|@NAME] [--feed-control PATH|@NAME] [--no-stdin]\n"
               "                    [--zub-port N] [--zub-journal PATH] [--no-zub] [--clearing-member] [--journal PATH]\n"
               "                    [--map-port N] [--map-cut BYTES] [--map-journal PATH] [--map-refuse] [--map-fail-pictures] [--no-map]\n"
               "       kdp-exchange --ask PATH|@NAME COMMAND...\n");
  return 2;
}

bool Number(const std::string& text, long long low, long long high, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && end && *end == '\0' && out >= low && out <= high;
}

// "SEG=N".
bool SegmentPort(const std::string& text, testexchange::HostSegment& segment, uint16_t& port) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  auto s = testexchange::ParseHostSegment(text.substr(0, eq));
  long long n = 0;
  if (!s || !Number(text.substr(eq + 1), 0, 65535, n)) return false;
  segment = *s;
  port = static_cast<uint16_t>(n);
  return true;
}

bool WritePortFile(const std::filesystem::path& path, const std::string& lines, std::string& error) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << lines;
    if (!out) {
      error = "cannot write " + temporary.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot write " + path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

int Ask(int argc, char** argv) {
  if (argc < 4) return Usage("--ask needs a control socket and a command");
  std::string line;
  for (int i = 3; i < argc; ++i) line += std::string(i > 3 ? " " : "") + argv[i];
  std::string error;
  const std::optional<std::string> answer = testexchange::AskControl(argv[2], line, std::chrono::seconds(10), &error);
  if (!answer) {
    std::fprintf(stderr, "kdp-exchange: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", answer->c_str());
  return answer->rfind("ok", 0) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  using testexchange::HostSegment;
  if (argc > 1 && std::string(argv[1]) == "--ask") return Ask(argc, argv);
  testexchange::NarvPlusHostOptions options;
  bool demo = false;
  std::string portFile, control, feedControl;
  bool readInput = true;
  std::vector<std::string> commands;
  // The older host (ZUB): "ZUB <port>" in the port file; --demo takes its fixed port.
  testexchange::OlderHostOptions older;
  bool olderHost = true, olderPortGiven = false;
  std::vector<std::string> olderCommands;
  // The auction host (MAP): "MAP <port>" in the port file; --demo takes its fixed port.
  testexchange::AuctionHostOptions auction;
  bool auctionHost = true, auctionPortGiven = false;
  long long seconds = 0, seed = 1, equities = -1, sessionMode = -1;
  int32_t withoutLending = 0;  // a trader of member 1001 added without the lending right
  std::array<bool, testexchange::kHostSegmentCount> portGiven{}, hostPortGiven{};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--demo") {
      demo = true;
      continue;
    }
    if (arg == "--no-stdin") {
      readInput = false;
      continue;
    }
    if (arg == "--trader-without-lending" && i + 1 < argc) {
      withoutLending = std::atoi(argv[++i]);
      continue;
    }
    if (arg == "--no-zub") {
      olderHost = false;
      continue;
    }
    if (arg == "--clearing-member") {
      older.clearingMember = true;
      continue;
    }
    if (arg == "--no-map" || arg == "--map-refuse" || arg == "--map-fail-pictures") {
      if (arg == "--no-map") auctionHost = false;
      if (arg == "--map-refuse") auction.refuse = true;
      if (arg == "--map-fail-pictures") auction.engine.failPictures = true;
      continue;
    }
    static const std::vector<std::string> kWithValue = {
        "--port",    "--host-port",    "--segments", "--port-file", "--script", "--command", "--refuse-logon",
        "--throttle", "--hold",        "--drop",     "--session-mode", "--seed", "--equities", "--seconds",
        "--control",  "--feed-control", "--zub-port", "--zub-journal",
        "--map-port", "--map-cut", "--map-journal", "--journal"};
    if (std::find(kWithValue.begin(), kWithValue.end(), arg) == kWithValue.end()) {
      return Usage("unknown option " + arg);
    }
    if (i + 1 >= argc) return Usage(arg + " needs a value");
    const std::string value = argv[++i];
    HostSegment segment;
    uint16_t port = 0;
    if (arg == "--port" || arg == "--host-port") {
      if (!SegmentPort(value, segment, port)) return Usage("bad " + arg + " " + value + " (SEG=N)");
      const size_t k = static_cast<size_t>(segment);
      if (arg == "--port") {
        options.gatewayPorts[k] = port;
        portGiven[k] = true;
      } else {
        options.hostPorts[k] = port;
        hostPortGiven[k] = true;
      }
    } else if (arg == "--segments") {
      options.enabled = {false, false, false};
      std::stringstream list(value);
      std::string name;
      while (std::getline(list, name, ',')) {
        auto s = testexchange::ParseHostSegment(name);
        if (!s) return Usage("unknown segment " + name);
        options.enabled[static_cast<size_t>(*s)] = true;
      }
    } else if (arg == "--port-file") {
      portFile = value;
    } else if (arg == "--zub-port") {
      long long n = 0;
      if (!Number(value, 0, 65535, n)) return Usage("bad --zub-port " + value);
      older.port = static_cast<uint16_t>(n);
      olderPortGiven = true;
    } else if (arg == "--map-journal") {
      auction.journalPath = value;
    } else if (arg == "--map-port" || arg == "--map-cut") {
      long long n = 0;
      if (!Number(value, 0, 65535, n)) return Usage("bad " + arg + " " + value);
      if (arg == "--map-port") {
        auction.port = static_cast<uint16_t>(n);
        auctionPortGiven = true;
      } else {
        auction.cutBytes = static_cast<size_t>(n);
      }
    } else if (arg == "--zub-journal") {
      older.journalPath = value;
    } else if (arg == "--journal") {
      // Appended line by line, so a test reads every order already answered.
      options.engine.journal = [path = value](const std::string& line) {
        if (FILE* file = std::fopen(path.c_str(), "ab")) {
          std::fprintf(file, "%s\n", line.c_str());
          std::fclose(file);
        }
      };
    } else if (arg == "--control") {
      control = value;
    } else if (arg == "--feed-control") {
      feedControl = value;
    } else if (arg == "--script") {
      std::ifstream in(value, std::ios::binary);
      if (!in) return Usage("cannot read the script " + value);
      std::stringstream text;
      text << in.rdbuf();
      std::string error;
      if (!testexchange::ApplyScriptText(text.str(), options.script, error)) return Usage(value + ": " + error);
    } else if (arg == "--command") {
      (value.rfind("zub ", 0) == 0 ? olderCommands : commands).push_back(value);
    } else if (arg == "--refuse-logon" || arg == "--throttle" || arg == "--hold" || arg == "--drop") {
      commands.push_back(arg.substr(2) + " " + value);
    } else if (arg == "--session-mode") {
      if (!Number(value, 0, 255, sessionMode)) return Usage("bad --session-mode " + value);
    } else if (arg == "--seed") {
      if (!Number(value, 0, 4294967295LL, seed)) return Usage("bad --seed " + value);
    } else if (arg == "--equities") {
      if (!Number(value, 0, 100000, equities)) return Usage("bad --equities " + value);
    } else if (arg == "--seconds") {
      if (!Number(value, 1, 86400 * 7, seconds)) return Usage("bad --seconds " + value);
    } else {
      return Usage("unknown option " + arg);
    }
  }
  for (const std::string& command : commands) {
    std::string error;
    if (!testexchange::ApplyScriptCommand(command, options.script, error)) return Usage(error);
  }
  if (demo) {
    for (size_t k = 0; k < options.gatewayPorts.size(); ++k) {
      if (!portGiven[k]) options.gatewayPorts[k] = testexchange::kDemoGatewayPorts[k];
      if (!hostPortGiven[k]) options.hostPorts[k] = testexchange::kDemoHostPorts[k];
    }
  }
  if (demo && !olderPortGiven) older.port = testexchange::kDemoOlderHostPort;
  if (demo && !auctionPortGiven) auction.port = testexchange::kDemoAuctionPort;
  if (sessionMode >= 0) options.engine.sessionMode = static_cast<uint8_t>(sessionMode);

  // The same market the feed and the stager's masters are made of.
  testexchange::MarketPlan plan;
  const ExchangeDateTime now = ExchangeNow();
  plan.date = {now.year, now.month, now.day};
  if (demo) testexchange::UseDemoMarket(plan);
  if (equities >= 0) plan.equities = static_cast<int>(equities);
  plan.seed = static_cast<uint32_t>(seed);
  const std::vector<testexchange::ReferencePrice> references =
      testexchange::SampleReferences(testexchange::GenerateMarket(plan), plan.seed);
  options.prepareMarket = [references](testexchange::HostEngine& engine) {
    for (const auto& r : references) engine.SetReference(r.segment, r.instrument, r.price, r.tick);
  };

  // The program's environment does not change while it runs: its clock's
  // settings are read once, not for every time stamp of every answer.
  options.engine.clock = ExchangeClockOnceFromEnvironment();

  // The older host learns a basket's scrip orders from the NARVPlus host's answers.
  auto baskets = std::make_shared<testexchange::OlderBasketBook>();
  options.engine.journal = [baskets, journal = options.engine.journal](const std::string& line) {
    if (journal) journal(line);
    baskets->Answered(line);
  };

  // One trader store for every host: a reset on one is the password on all.
  auto traders = std::make_shared<testexchange::TraderStore>();
  if (withoutLending > 0) traders->AddTraderWithoutLending(1001, withoutLending);
  options.engine.traders = traders;
  testexchange::NarvPlusHost host(options);
  std::string error;
  if (!host.Start(error)) {
    std::fprintf(stderr, "kdp-exchange: %s\n", error.c_str());
    return 1;
  }
  testexchange::OlderHost zub(older);
  {
    // The open interest download names the market's first derivative contracts.
    std::vector<int32_t> contracts;
    for (const testexchange::GeneratedContract& c : testexchange::GenerateMarket(plan).derivativeContracts) {
      if (contracts.size() == 30) break;
      contracts.push_back(c.code);
    }
    zub.AddService(testexchange::MakeOlderOpenInterestService(std::move(contracts)));
  }
  zub.AddService(testexchange::MakeOlderTraderLimitsService(traders));
  {
    // The basket master download's basket: six equities past the staged system baskets' ten.
    std::vector<int32_t> scrips;
    const auto equities = testexchange::GenerateMarket(plan).equities;
    for (size_t i = 10; i < equities.size() && scrips.size() < 6; ++i) scrips.push_back(equities[i].code);
    zub.AddService(testexchange::MakeOlderBasketService(baskets, std::move(scrips)));
  }
  // The older host hears of an order after the NARVPlus host has answered it.
  baskets->SetNotify([&zub](int32_t code, std::vector<uint8_t> message) {
    zub.Push(code, std::move(message), std::chrono::milliseconds(100));
  });
  {
    // The administrators' limit sets change the store and the NARVPlus host's limits alike.
    testexchange::LimitSetContext sets{traders, testexchange::OnlineLimitsOf(host)};
    zub.AddService(testexchange::MakeOlderTraderBatchService(sets));
    zub.AddService(testexchange::MakeOlderScripLimitsService(sets));
  }
  if (olderHost) {
    if (!zub.Start(error)) {
      std::fprintf(stderr, "kdp-exchange: %s\n", error.c_str());
      host.Stop();
      return 1;
    }
    for (const std::string& command : olderCommands) {
      if (!zub.Command(command, error)) return Usage(error);
    }
  }
  testexchange::AuctionHost map(auction);
  if (auctionHost && !map.Start(error)) {
    std::fprintf(stderr, "kdp-exchange: %s\n", error.c_str());
    baskets->SetNotify({});
    zub.Stop();
    host.Stop();
    return 1;
  }
  testexchange::ExchangeCommands running(host, testexchange::ForwardToFeed(feedControl));
  const testexchange::FeedForward toFeed = testexchange::ForwardToFeed(feedControl);
  auto answer = [&running, &zub, olderHost, &map, auctionHost, &toFeed](std::string_view line) -> std::optional<std::string> {
    std::lock_guard lock(g_answering);
    if (g_ending) return std::string("error the exchange is ending");
    if (line.rfind("map ", 0) == 0 || line == "map") {
      if (!auctionHost) return std::string("error no auction host (--no-map)");
      std::string told = testexchange::AuctionCommand(map, line);
      // An auction session change is the feed's broadcast too.
      if (line.rfind("map session ", 0) == 0 && told.rfind("ok", 0) == 0) {
        const std::string fed = toFeed(std::string(line.substr(4)));
        told += fed.rfind("ok", 0) == 0 ? ", " + fed.substr(3) : "; " + fed;
      }
      return told;
    }
    if (line.rfind("zub ", 0) == 0 || line == "zub") {
      std::string problem;
      if (!olderHost) return std::string("error no older host (--no-zub)");
      return zub.Command(std::string(line), problem) ? std::string("ok ") + std::string(line) : "error " + problem;
    }
    if (olderHost) {
      // The older host's areas have run-time commands of their own.
      std::string problem;
      switch (zub.ServiceCommand(std::string(line), problem)) {
        case testexchange::OlderCommandResult::Done: return std::string("ok ") + std::string(line);
        case testexchange::OlderCommandResult::Bad: return "error " + problem;
        case testexchange::OlderCommandResult::NotMine: break;
      }
    }
    return running.Answer(line);
  };
  testexchange::ControlServer server;
  if (!control.empty() && !server.Start(control, answer, error)) {
    std::fprintf(stderr, "kdp-exchange: %s\n", error.c_str());
    host.Stop();
    return 1;
  }
  std::string lines = host.PortLines();
  if (olderHost) lines += zub.PortLine();
  if (auctionHost) lines += map.PortLine();
  if (!control.empty()) lines += "CONTROL " + control + "\n";
  std::fputs(lines.c_str(), stdout);
  std::fflush(stdout);
  if (!portFile.empty() && !WritePortFile(portFile, lines, error)) {
    std::fprintf(stderr, "kdp-exchange: %s\n", error.c_str());
    server.Stop();
    host.Stop();
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
#ifdef SIGTTIN
  // Started in the background of a terminal, a read fails instead of stopping the exchange.
  std::signal(SIGTTIN, SIG_IGN);
#endif
  if (readInput) testexchange::ServeStandardInput(answer);
  const platform::TimePoint until = platform::Now() + std::chrono::seconds(seconds);
  while (!g_stop.load() && host.Running() && (seconds == 0 || platform::Now() < until)) {
    platform::SleepFor(std::chrono::milliseconds(50));
  }
  server.Stop();
  {
    std::lock_guard lock(g_answering);
    g_ending = true;
  }
  map.Stop();
  baskets->SetNotify({});
  zub.Stop();
  host.Stop();
  return 0;
}

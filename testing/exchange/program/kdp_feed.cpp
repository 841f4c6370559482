// kdp-feed: the test exchange's broadcast feed for the sample market.
//
//   kdp-feed [--site FILE] [--rate N] [--count N] [--seconds S] [--interface A]
//            [--demo] [--seed N] [--equities N] [--control PATH|@NAME]
//            [--script FILE] [--unpictured CODE]
//
// Sends the sample market's datagrams to the four feeds of the site file
// (default ".\NARV.INI" of the working folder), at N datagrams a second
// (default 200; 0 as fast as possible), until --count datagrams or --seconds
// have gone (default: until stopped). The market is the one the master
// generator makes with the same --demo, --seed and --equities, so its scrip
// codes are those of the installation's masters. Multicast goes out through
// --interface (default the setting KDP_MULTICAST_INTERFACE, else the
// interface the system's routes give) with TTL 0. --control opens a control socket (a path, owner only, or an
// "@" abstract name; printed as "CONTROL <name>" once it listens) that takes
// the commands of feed_control.h (price, trade, walk, status, help), one a
// line, each answered by one line: kdp-exchange forwards its price and trade
// commands there. --script sends the steps of a script file instead (its
// format is feed_script.h: sessions, time broadcasts, news, index, open
// interest and margin lists, stretches of the moving market, pauses), at the
// rate, and ends after its last step. --unpictured leaves the equity CODE out
// of every market picture, so a workstation must ask the exchange for it.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "common/exchange_clock.h"
#include "platform/files/install_path.h"
#include "platform/net/address.h"
#include "testing/exchange/control_server.h"
#include "testing/exchange/feed_control.h"
#include "testing/exchange/feed_script.h"
#include "testing/exchange/feed_sender.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop.store(true); }

int Usage() {
  std::fprintf(stderr,
               "usage: kdp-feed [--site FILE] [--rate N] [--count N] [--seconds S] [--interface A]\n"
               "                [--demo] [--seed N] [--equities N] [--control PATH|@NAME]\n"
               "                [--script FILE] [--unpictured CODE]\n");
  return 2;
}

bool Number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && *end == '\0' && out >= 0;
}

// The script's steps in order, datagrams at the rate; the datagrams sent.
uint64_t RunScript(const testexchange::FeedScript& script, testexchange::FeedSender& sender,
                   const testexchange::FeedTargets& targets, testexchange::SampleFeed& feed, double rate) {
  uint64_t sent = 0;
  const auto gap = rate > 0 ? std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(1.0 / rate))
                            : platform::Duration::zero();
  for (const testexchange::ScriptStep& step : script.steps) {
    if (g_stop.load()) break;
    switch (step.kind) {
      case testexchange::ScriptStep::Kind::kDatagram:
        if (sender.Send(targets, step.datagram.feed, step.datagram.bytes)) ++sent;
        platform::SleepFor(gap);
        break;
      case testexchange::ScriptStep::Kind::kMarket:
        sent += testexchange::SendSampleFeed(sender, targets, feed, rate, step.amount, &g_stop);
        break;
      case testexchange::ScriptStep::Kind::kWait: {
        const auto until = platform::Now() + platform::milliseconds(static_cast<int64_t>(step.amount));
        while (!g_stop.load() && platform::Now() < until) platform::SleepFor(platform::milliseconds(10));
        break;
      }
    }
  }
  return sent;
}

}  // namespace

int main(int argc, char** argv) {
  std::string site, control, scriptFile;
  double rate = 200, count = 0, seconds = 0, seed = 1, equities = -1, unpictured = 0;
  bool demo = false;
  std::optional<uint32_t> interface = testexchange::SenderInterface();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--demo") {
      demo = true;
      continue;
    }
    if (!value) return Usage();
    ++i;
    if (arg == "--site") {
      site = value;
    } else if (arg == "--script") {
      scriptFile = value;
    } else if (arg == "--control") {
      control = value;
    } else if (arg == "--interface") {
      interface = platform::ParseIpv4(value);
      if (!interface) return Usage();
    } else if (arg == "--rate") {
      if (!Number(value, rate)) return Usage();
    } else if (arg == "--count") {
      if (!Number(value, count)) return Usage();
    } else if (arg == "--seconds") {
      if (!Number(value, seconds)) return Usage();
    } else if (arg == "--seed") {
      if (!Number(value, seed)) return Usage();
    } else if (arg == "--equities") {
      if (!Number(value, equities)) return Usage();
    } else if (arg == "--unpictured") {
      if (!Number(value, unpictured) || unpictured > INT32_MAX) return Usage();
    } else {
      return Usage();
    }
  }
  if (!interface) {
    std::fprintf(stderr, "kdp-feed: the multicast interface is not an address\n");
    return 2;
  }
  const std::filesystem::path sitePath =
      site.empty() ? platform::ResolveInstallPath(".\\NARV.INI").path : std::filesystem::path(site);
  const testexchange::FeedTargets targets = testexchange::FeedTargetsFromSite(sitePath);
  int feeds = 0;
  for (const auto& t : targets.feeds) feeds += t.group != 0;
  if (feeds == 0) {
    std::fprintf(stderr, "kdp-feed: no feed with a port and a multicast group in %s\n", sitePath.c_str());
    return 1;
  }

  testexchange::MarketPlan plan;
  const ExchangeDateTime now = ExchangeNow();
  plan.date = {now.year, now.month, now.day};
  if (demo) testexchange::UseDemoMarket(plan);
  if (equities >= 0) plan.equities = static_cast<int>(equities);
  plan.seed = static_cast<uint32_t>(seed);
  const testexchange::GeneratedMarket market = testexchange::GenerateMarket(plan);
  testexchange::SampleFeed feed(market, plan.seed);
  feed.LeaveUnpictured(static_cast<int32_t>(unpictured));

  testexchange::FeedScript script;
  if (!scriptFile.empty()) {
    std::ifstream in(scriptFile);
    if (!in) {
      std::fprintf(stderr, "kdp-feed: cannot read the script %s\n", scriptFile.c_str());
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    script = testexchange::ParseFeedScript(text.str(), market);
    if (!script.ok()) {
      std::fprintf(stderr, "kdp-feed: %s: %s\n", scriptFile.c_str(), script.error.c_str());
      return 2;
    }
  }

  testexchange::FeedSender sender;
  if (!sender.Open(*interface)) {
    std::fprintf(stderr, "kdp-feed: %s\n", sender.Error().c_str());
    return 1;
  }
  testexchange::LiveFeed live{feed, sender, targets, {}};
  const testexchange::ControlTable commands = testexchange::FeedControlTable(live);
  testexchange::ControlServer server;
  if (!control.empty()) {
    std::string error;
    if (!server.Start(control, [&commands](std::string_view line) { return commands.Answer(line); }, error)) {
      std::fprintf(stderr, "kdp-feed: %s\n", error.c_str());
      return 1;
    }
    std::printf("CONTROL %s\n", control.c_str());
    std::fflush(stdout);
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::thread timer;
  if (seconds > 0) {
    timer = std::thread([seconds] {
      const auto until = platform::Now() + std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds));
      while (!g_stop.load() && platform::Now() < until) platform::SleepFor(platform::milliseconds(20));
      g_stop.store(true);
    });
  }
  const uint64_t sent = scriptFile.empty()
                            ? testexchange::SendSampleFeed(sender, targets, feed, rate, static_cast<uint64_t>(count),
                                                           &g_stop, &live.lock)
                            : RunScript(script, sender, targets, feed, rate);
  g_stop.store(true);
  if (timer.joinable()) timer.join();
  server.Stop();
  std::printf("kdp-feed: %llu datagrams sent to %d feed(s)\n", static_cast<unsigned long long>(sent), feeds);
  if (sent == 0 && !sender.Error().empty()) {
    std::fprintf(stderr, "kdp-feed: %s\n", sender.Error().c_str());
    return 1;
  }
  return 0;
}

// The feed commands of the running test exchange: kdp-exchange forwards a
// price and a trade to kdp-feed's control socket, and the datagrams that
// carry them arrive on the feed's multicast group (loopback, in a network
// namespace of the test's own).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/exchange_clock.h"
#include "platform/kernel/process.h"
#include "platform/net/address.h"
#include "platform/net/udp.h"
#include "protocol/byte_reader.h"
#include "testing/exchange/control_lines.h"
#include "testing/exchange/control_server.h"
#include "testing/generators/master_generator.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"
#include "testing/support/role_checks.h"

namespace {

// Port and group are used twice, in the site file the feed reads and on the receiving socket, and
// must agree for a datagram to be heard.
constexpr uint16_t kEquityPort = 41301;
constexpr const char* kEquityGroup = "239.10.1.1";

// The first entry of a market picture 1906: scrip code, last quantity, last price.
struct Picture {
  int32_t code = 0, ltq = 0, ltp = 0;
};

// Reads big-endian words at fixed offsets: the type at 0, the code at 12, the quantity at 32 and
// the price at 36. The last one ends at byte 40, hence the length check before any load.
std::optional<Picture> FirstPicture(const uint8_t* d, int length) {
  if (length < 40 || protocol::LoadBe32(d) != 1906) return std::nullopt;
  return Picture{static_cast<int32_t>(protocol::LoadBe32(d + 12)), static_cast<int32_t>(protocol::LoadBe32(d + 32)),
                 static_cast<int32_t>(protocol::LoadBe32(d + 36))};
}

// Reads the group until a picture of `code` with this price comes (bounded).
std::optional<Picture> AwaitPicture(platform::Socket s, int32_t code, int32_t ltp) {
  // The feed sends pictures of other scrips and prices too, so those that don't match are passed
  // over until the deadline. Prices are compared in hundredths: 123.45 is 12345.
  const platform::TimePoint deadline = platform::Now() + std::chrono::seconds(15);
  uint8_t buffer[2048];
  while (platform::Now() < deadline) {
    const int got = platform::ReceiveFrom(s, buffer, sizeof buffer, nullptr);
    // The socket is non-blocking, so an empty one returns at once; the short sleep keeps this from
    // spinning.
    if (got <= 0) {
      platform::SleepFor(std::chrono::milliseconds(2));
      continue;
    }
    const std::optional<Picture> p = FirstPicture(buffer, got);
    if (p && p->code == code && p->ltp == ltp) return p;
  }
  return std::nullopt;
}

// Reopens the file and reads it from the start on each try, as the program may not have created or
// filled it yet. For the word CONTROL, a line "CONTROL /tmp/x" gives "/tmp/x". The result is empty
// when the time runs out or the program ends first.
std::string WaitForLine(const std::filesystem::path& file, const std::string& word, platform::Process& program) {
  const platform::TimePoint deadline = platform::Now() + std::chrono::seconds(20);
  while (platform::Now() < deadline && program.Running()) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(word + " ", 0) == 0) return line.substr(word.size() + 1);
    }
    platform::SleepFor(std::chrono::milliseconds(10));
  }
  return {};
}

// The body of the test, run as a child inside a network namespace. It starts kdp-feed and then
// kdp-exchange, sends commands to the exchange alone, and judges them both by the answers and by
// the datagrams heard on the group.
KDP_CHILD_ROLE(FeedPushThroughTheExchange) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kdp-feed-control-" + std::to_string(::getpid()));
  // A folder left by an earlier process with the same id would otherwise bring in stale port and
  // control files.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path site = folder / "NARV.INI";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before kdp-feed is given its path.
  std::ofstream(site) << "[RSC]\nEQTUDPPort=" << kEquityPort << "\nEQTMultiCastAdd=" << kEquityGroup
                      << "\nQELUDPPort=41302\nQELMultiCastAdd=239.10.1.2\nDERUDPPort=41303\nDERMultiCastAdd=239.10.1.3\n"
                         "EQTUDPPort2=41304\nEQTMultiCastAdd2=239.10.1.4\n";
  // The equity feed's group, heard on the loopback.
  const platform::Socket receiver = platform::OpenUdpSocket();
  KDP_ROLE_CHECK(receiver != platform::INVALID_SOCKET, "socket");
  platform::SetReuseAddress(receiver, true);
  KDP_ROLE_CHECK(platform::Bind(receiver, {platform::kInaddrAny, kEquityPort}) == 0, "bind");
  KDP_ROLE_CHECK(
      platform::JoinMulticastGroup(receiver, *platform::ParseIpv4(kEquityGroup), platform::kInaddrLoopback) == 0,
      "join");
  // AwaitPicture depends on this: a blocking receive on a quiet group would hold it beyond its
  // deadline.
  KDP_ROLE_CHECK(platform::SetSocketNonBlocking(receiver, true) == 0, "non-blocking");

  const std::string feedControl = (folder / "feed.control").string();
  const std::string exchangeControl = (folder / "exchange.control").string();
  platform::StartOptions options;
  // Names the same loopback interface on which the receiver joined the group. The options are
  // reused for the exchange below with another install folder.
  options.environment = {{"KDP_MULTICAST_INTERFACE", "127.0.0.1"}};
  options.installFolder = std::filesystem::path(KDP_BUILD_DIR) / "testing" / "exchange";
  platform::StartResult feed = platform::StartProgram(
      "kdp-feed", {"--site", site.string(), "--rate", "40", "--equities", "40", "--seed", "1", "--control", feedControl},
      options);
  KDP_ROLE_CHECK(feed.Started(), feed.detail);
  // Its control socket answers once it listens.
  bool listening = false;
  // A started process need not be listening yet, so status is asked again until it answers. The
  // loop gives up after 20 seconds or as soon as the feed ends.
  for (const platform::TimePoint until = platform::Now() + std::chrono::seconds(20);
       !listening && platform::Now() < until && feed.process.Running();) {
    const std::optional<std::string> status = testexchange::AskControl(feedControl, "status", std::chrono::seconds(5));
    listening = status && status->rfind("ok feed: ", 0) == 0;
    if (!listening) platform::SleepFor(std::chrono::milliseconds(10));
  }
  KDP_ROLE_CHECK(listening, "the feed's control socket");
  options.installFolder = std::filesystem::path(KDP_BUILD_DIR) / "testing" / "exchange" / "narvplus";
  const std::filesystem::path ports = folder / "ports.txt";
  platform::StartResult exchange = platform::StartProgram(
      "kdp-exchange", {"--segments", "EQ", "--port-file", ports.string(), "--control", exchangeControl,
                       "--feed-control", feedControl, "--no-stdin"},
      options);
  KDP_ROLE_CHECK(exchange.Started(), exchange.detail);
  KDP_ROLE_CHECK(WaitForLine(ports, "CONTROL", exchange.process) == exchangeControl, "the exchange's control socket");

  // The feed's market: the same generator settings.
  testexchange::MarketPlan plan;
  // The 40 equities and seed 1 repeat the feed's command line. If either changed in one place
  // alone, the code picked here might not exist in the feed's market.
  const ExchangeDateTime now = ExchangeNow();
  plan.date = {now.year, now.month, now.day};
  plan.equities = 40;
  plan.seed = 1;
  const int32_t code = testexchange::GenerateMarket(plan).equities.front().code;
  // A missing answer becomes a text beginning "(none:", which fails the prefix checks below and
  // carries the reason into their message.
  auto ask = [&](const std::string& line) {
    std::string error;
    return testexchange::AskControl(exchangeControl, line, std::chrono::seconds(10), &error).value_or("(none: " + error + ")");
  };
  const std::string c = std::to_string(code);
  const std::string priced = ask("price " + c + " 123.45 77");
  // The volume is not compared, so the answer is matched in two parts, before and after that
  // number.
  KDP_ROLE_CHECK(priced.rfind("ok price " + c + " 123.45 qty 77 volume ", 0) == 0 &&
                     priced.find(" sent in 3 datagrams") != std::string::npos,
                 priced);
  const std::optional<Picture> first = AwaitPicture(receiver, code, 12345);
  KDP_ROLE_CHECK(first, "no picture of " + c + " at 123.45");
  KDP_ROLE_CHECK(first->ltq == 77, "last quantity " + std::to_string(first->ltq));
  // A trade: price, quantity and volume; bad words change nothing.
  KDP_ROLE_CHECK(ask("trade " + c + " 124.001 5").rfind("error", 0) == 0, "a price with three decimals");
  // Scrip 99 is expected to be missing from the generated market; the error must come back through
  // the exchange to the asker.
  KDP_ROLE_CHECK(ask("trade 99 124 5").rfind("error the market has no scrip 99", 0) == 0, "an unknown scrip");
  // The price differs from the 123.45 sent before, so a late picture of the first command cannot
  // pass for this trade. The whole number 124 is answered as 124.00 and sent as 12400.
  const std::string traded = ask("trade " + c + " 124 5");
  KDP_ROLE_CHECK(traded.rfind("ok trade " + c + " 124.00 qty 5 volume ", 0) == 0, traded);
  const std::optional<Picture> second = AwaitPicture(receiver, code, 12400);
  KDP_ROLE_CHECK(second && second->ltq == 5, "no trade picture of " + c);
  // The price and the trade went to the same scrip, so the count is one, not two.
  KDP_ROLE_CHECK(ask("walk all") == "ok 1 scrip move again", "walk");

  // Both are asked to end before either is waited for. The exchange must also exit with code 0,
  // while for the feed it is enough that it ends in time.
  exchange.process.End(platform::EndMode::kAskThenKill);
  feed.process.End(platform::EndMode::kAskThenKill);
  KDP_ROLE_CHECK(exchange.process.Wait(std::chrono::seconds(10)) && exchange.process.ExitCode() == 0,
                 "kdp-exchange's end");
  KDP_ROLE_CHECK(feed.process.Wait(std::chrono::seconds(10)), "kdp-feed's end");
  platform::CloseSocket(receiver);
  std::filesystem::remove_all(folder);
  return 0;
}

TEST(FeedControl, APriceAndATradeGivenToTheExchangeGoOutOnTheFeed) {
  // The fixed ports and multicast groups are used inside a namespace of the test's own, so where
  // none can be made the test is skipped, not failed.
  if (!testsupport::NetworkNamespacesAvailable()) GTEST_SKIP() << "no unprivileged network namespace with ip(8) here";
  EXPECT_EQ(testsupport::RunRoleInNetworkNamespace("FeedPushThroughTheExchange",
                                                   {{"KDP_NAMESPACE", testsupport::UniqueNamespace()}}),
            0);
}

}  // namespace

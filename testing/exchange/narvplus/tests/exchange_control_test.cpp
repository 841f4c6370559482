// The real kdp-exchange taking commands on its control socket while a
// session runs on it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "host_client.h"
#include "platform/kernel/process.h"
#include "testing/exchange/control_server.h"
#include "common/exchange_clock.h"
#include "testing/exchange/control_lines.h"
#include "testing/exchange/narvplus/host_engine.h"
#include "testing/exchange/narvplus/sample_references.h"
#include "testing/support/build_paths.h"

namespace exchange_control {
namespace {

using narvplustest::HostClient;

// Runs one story in order: start the program, log on, rest an order, fill part of it, drop the
// link, ask from a second process, then end the program. Each step uses what the earlier ones left
// behind, so ASSERT guards whatever later lines depend on and EXPECT the rest.
TEST(ExchangeControlProgram, AFillAndADropGivenOnTheControlSocketReachTheSession) {
  // The process id keeps test runs going on at the same time out of each other's folder;
  // remove_all clears what an earlier process with the same id may have left.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kdp-exchange-control-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path portFile = folder / "ports.txt";
  const std::string control = (folder / "exchange.control").string();
  platform::StartOptions options;
  options.installFolder = std::filesystem::path(KDP_BUILD_DIR) / "testing/exchange/narvplus";
  platform::StartResult started = platform::StartProgram(
      "kdp-exchange", {"--port-file", portFile.string(), "--segments", "EQ", "--control", control, "--no-stdin"},
      options);
  ASSERT_TRUE(started.Started()) << started.detail;
  platform::Process program = std::move(started.process);
  // The port file names the control socket, which listens before the file is written.
  std::map<std::string, std::string> named;
  const platform::TimePoint deadline = platform::Now() + std::chrono::seconds(20);
  while (!named.count("CONTROL") && platform::Now() < deadline && program.Running()) {
    std::ifstream in(portFile);
    std::string line;
    // Each pass reads the file again from the top, so nothing from a half-written earlier read
    // survives.
    named.clear();
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string word, rest;
      words >> word;
      std::getline(words >> std::ws, rest);
      // A CONTROL line keeps its whole remainder, so a path with spaces stays in one piece. Other
      // lines are keyed by their first two words: "HOST EQ 9001" becomes named["HOST EQ"] =
      // "9001".
      named[word == "CONTROL" ? word : word + " " + rest.substr(0, rest.find(' '))] =
          word == "CONTROL" ? rest : rest.substr(rest.find(' ') + 1);
    }
    if (!named.count("CONTROL")) platform::SleepFor(std::chrono::milliseconds(10));
  }
  // The loop also ends on timeout or when the program exits; the lookup then yields an empty
  // string and the test stops here.
  ASSERT_EQ(named["CONTROL"], control);
  struct stat st {};
  ASSERT_EQ(::stat(control.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // its owner's only

  // A trader's session on the equity host, and an order that rests.
  const testexchange::HostUser trader = testexchange::SampleUsers().front();
  HostClient session;
  ASSERT_TRUE(session.Connect(static_cast<uint16_t>(std::stoi(named["HOST EQ"]))));
  HostMessageValues logon = HostClient::Request(10000, session.NextContext());
  // Member and trader numbers are packed into one id: member 12 and trader 34 give 1200034.
  logon.fields.Set("PartyIDSessionID", trader.member * 100000 + trader.trader);
  logon.fields.SetText("Password", trader.password);
  ASSERT_TRUE(session.Send(logon));
  auto reply = session.Read();
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->templateId, 10001);
  // A buy a tick below the first equity's previous close, where the
  // counterparty's asks start: it rests.
  testexchange::MarketPlan plan;
  const ExchangeDateTime now = ExchangeNow();
  plan.date = {now.year, now.month, now.day};
  // The references are generated here, not asked of the program, so the order rests only if the
  // program's own market for today has the same prices.
  const std::vector<testexchange::ReferencePrice> references =
      testexchange::SampleReferences(testexchange::GenerateMarket(plan), plan.seed);
  ASSERT_FALSE(references.empty());
  const testexchange::ReferencePrice scrip = references.front();
  ASSERT_EQ(scrip.segment, testexchange::HostSegment::kEquity);
  const int64_t price = scrip.price - scrip.tick;
  HostMessageValues order = HostClient::Request(10100, session.NextContext());
  // The order field is a million times finer than the reference price: 10000 with a tick of 5
  // gives 9995, sent as 9995000000.
  order.fields.Set("Price", price * 1000000LL);
  order.fields.Set("SecurityID", scrip.instrument);
  order.fields.Set("OrderQty", 10);
  order.fields.Set("Side", 1);
  order.fields.Set("OrdType", 2);
  ASSERT_TRUE(session.Send(order));
  auto rested = session.Read();
  ASSERT_TRUE(rested);
  ASSERT_EQ(rested->templateId, 10101);
  const std::string id = std::to_string(rested->fields.Number("OrderID"));

  std::string error;
  // A missing answer becomes "(none: ...)" with the error text, so it shows up in the failed
  // comparison and can't pass for a reply starting with "error".
  auto ask = [&](const std::string& line) {
    return testexchange::AskControl(control, line, std::chrono::seconds(10), &error).value_or("(none: " + error + ")");
  };
  // Of the 10 ordered, 4 are filled and 6 stay open; the session must then receive the same
  // figures in its trade message.
  EXPECT_EQ(ask("fill " + id + " 4"),
            "ok filled EQ order " + id + ": 4 at " + testexchange::FormatControlPrice(price, 100) + ", 6 open");
  auto trade = session.Read();
  ASSERT_TRUE(trade);
  ASSERT_EQ(trade->templateId, 10500);
  EXPECT_EQ(trade->fields.Number("LastQty"), 4);
  EXPECT_EQ(trade->fields.Number("LeavesQty"), 6);
  // A bad command changes nothing and says why; the link stays.
  EXPECT_EQ(ask("drop EQ later").rfind("error", 0), 0u);
  // The count of 1 also shows that the refused command before it left the link up.
  EXPECT_EQ(ask("drop EQ"), "ok dropped 1 link of EQ");
  EXPECT_TRUE(session.WaitClosed());
  // From a shell: the program asks one command, its exit code says ok or not.
  for (const auto& [words, code] : {std::pair<std::vector<std::string>, int>{{"status"}, 0}, {{"fill", "x"}, 1}}) {
    std::vector<std::string> arguments{"--ask", control};
    arguments.insert(arguments.end(), words.begin(), words.end());
    platform::StartResult asked = platform::StartProgram("kdp-exchange", arguments, options);
    ASSERT_TRUE(asked.Started()) << asked.detail;
    EXPECT_TRUE(asked.process.Wait(std::chrono::seconds(20)));
    EXPECT_EQ(asked.process.ExitCode(), code) << words.front();
  }

  // Asking first gives the program the chance to exit with 0 and remove its socket, which the
  // checks below rely on.
  program.End(platform::EndMode::kAskThenKill);
  EXPECT_TRUE(program.Wait(std::chrono::seconds(10)));
  EXPECT_EQ(program.ExitCode(), 0);
  // A clean end takes the socket file away.
  EXPECT_FALSE(std::filesystem::exists(control));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace exchange_control

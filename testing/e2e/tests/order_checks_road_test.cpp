// The order checks with every real program: the trader gives a rate far
// outside the price reasonability range; the question comes, No sends
// nothing and Yes sends the order. A 'Z' group scrip asks in the "Warning"
// dialog; No sends nothing and Yes sends. The test exchange's journal holds
// exactly the orders answered Yes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"

namespace order_checks_road {
namespace {

namespace fs = std::filesystem;
using namespace orderroad;

// No to the first range question and to the first group warning, Yes to the
// rest; Yes to the client missing from the (not yet loaded) short client list.
constexpr const char* kAnswers =
    "\"WARNING\" \"Order Rate is out of Price Reasonability Range*\" -> NO once\n"
    "\"WARNING\" \"Order Rate is out of Price Reasonability Range*\" -> YES\n"
    "dialog \"Warning\" -> 2 once\n"
    "dialog \"Warning\" -> 9532\n"
    "\"WARNING\" \"Client Code: *is not present in Short Client List.*\" -> YES\n";

KDP_CHILD_ROLE(OrderChecksRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const fs::path journal = Journal(run);
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kAnswers, why), run, why);
  // The trader turns the price reasonability check on with bands of 5 per cent
  // (the settings are read at every order).
  const fs::path settings = run.Staged().folder / "PROFILE" / "KDPPRO1001101.ini";
  std::string text = e2e::ReadText(settings);
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"DPRonFlag=44", "DPRonFlag=33"},
                                 {"DPR_2=4.0", "DPR_2=5.0"}, {"DPR_3=3.0", "DPR_3=5.0"},
                                 {"DPR_4=2.0", "DPR_4=5.0"}, {"DPR_5=1.0", "DPR_5=5.0"}}) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  }
  ROAD_CHECK(text.find("DPRonFlag=33") != std::string::npos, run, "no DPRonFlag in " + settings.string());
  { std::ofstream(settings, std::ios::trunc) << text; }
  const testexchange::GeneratedMarket market = StagedMarket(run);
  const std::optional<Pick> plain = PickEquity(market, false);
  const std::optional<Pick> zed = PickEquity(market, true);
  ROAD_CHECK(plain && zed, run, "the staged market lacks an ordinary or a 'Z' group equity with a reference price");

  testdriver::Driver driver(run.KdpPid());
  ROAD_CHECK(OpenOrderEntry(driver), run, driver.Error());
  // The range is drawn around the market's prices: the feed brings them and
  // ends, so no new best rate changes a typed rate under the trader's hand.
  ROAD_CHECK(run.StartFeed({"--count", "400"}), run, run.Error());
  ROAD_CHECK(run.WaitForFeedEnd(std::chrono::seconds(2)), run, "the feed did not end by itself: " + run.FeedOutput());

  auto order = [&](const std::string& qty, const std::string& rate) {
    return EnterBuy(driver, {.quantity = qty, .rate = rate});
  };
  auto answered = [&](const std::string& part, size_t times) {
    return e2e::WaitUntil([&] { return e2e::Occurrences(run.Boxes(), part) >= times; }, e2e::RoadWait());
  };
  // Twice the reference price is outside every band: No, then Yes with another quantity.
  const std::string far = Rupees(plain->reference.price * 2);
  ROAD_CHECK(ChooseScrip(driver, plain->equity, true), run, "the order entry did not show " + plain->equity.id + " with its best rates");
  ROAD_CHECK(order("10", far), run, driver.Error());
  ROAD_CHECK(answered("Order Rate is out of Price Reasonability Range", 1), run, "no range question: " + run.Boxes());
  ROAD_CHECK(order("20", far), run, driver.Error());
  std::optional<std::string> line = WaitForJournalLine(journal, 0);
  ROAD_CHECK(line && Has(*line, "scrip=" + std::to_string(plain->equity.code)) && Has(*line, "qty=20") &&
                 Has(*line, "price=" + far),
             run, "the order answered Yes is not the exchange's first: " + e2e::ReadText(journal));
  ROAD_CHECK(WaitForAnswer(driver), run, "the answer did not reach the order entry");

  // The 'Z' group: No in the dialog sends nothing, Yes sends.
  const std::string near = Rupees(zed->reference.price);
  ROAD_CHECK(ChooseScrip(driver, zed->equity, true), run, "the order entry did not show " + zed->equity.id + " with its best rates");
  ROAD_CHECK(order("10", near), run, driver.Error());
  ROAD_CHECK(answered("template=\"TGRPWAR\" result=2", 1), run, "no group warning: " + run.Boxes());
  ROAD_CHECK(order("30", near), run, driver.Error());
  line = WaitForJournalLine(journal, 1);
  ROAD_CHECK(line && Has(*line, "scrip=" + std::to_string(zed->equity.code)) && Has(*line, "qty=30"), run,
             "the 'Z' order answered Yes is not the exchange's second: " + e2e::ReadText(journal));
  ROAD_CHECK(JournalLines(journal).size() == 2, run, "orders answered No reached the exchange: " + e2e::ReadText(journal));
  return 0;
}

TEST(OrderChecksRoad, AnOutOfRangeRateAndAZGroupScripAreAskedAndNoSendsNothing) {
  EXPECT_EQ(e2e::RunRoad("OrderChecksRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace order_checks_road

// The order entry road with every real program: after the log-on road the
// trader opens "Order Entry" with F3, types a scrip id into the scrip combo,
// ticks Buy, types a quantity, a rate below the counterparty's bid and a
// client id, and presses "&Limit"; the test exchange's journal shows the add
// with those values, and the host's answer comes back into the status line.
// Then, with the feed moving the market, a market buy with protection 2.50
// arrives as a protected market order, a block deal goes after its question,
// and a derivative and a currency contract are picked by underlying, expiry
// and strike and reach the derivative and currency hosts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"

namespace order_entry_road {
namespace {

namespace fs = std::filesystem;
using namespace orderroad;

constexpr int kSegmentCombo = 8010;
constexpr int kInstrumentCombo = 9148;
constexpr int kCurrencyKindCombo = 9451;
constexpr int kUnderlyingCombo = 8017;
constexpr int kExpiryCombo = 8018;
constexpr int kStrikeCombo = 8019;
constexpr int kCurrencyUnderlyingCombo = 9452;
constexpr int kCurrencyExpiryCombo = 9459;
constexpr int kCurrencyStrikeCombo = 9460;
constexpr int kMarket = 3001;
constexpr int kBlockDeal = 2753;
constexpr int kCallIndexRow = 2;
constexpr int kCurrencyCallRow = 1;

// The trader's answers: Yes to the block deal's question, to the client
// missing from the (not yet loaded) short client list and to a rate outside
// the price reasonability range.
constexpr const char* kOrderAnswers =
    "\"WARNING\" \"Please note that the Block Deals would be settled on*\" -> YES\n"
    "\"WARNING\" \"Client Code: *is not present in Short Client List.*\" -> YES\n"
    "\"*\" \"Order Rate is out of Price Reasonability Range*\" -> YES\n";

// "protection=250", "protection=2500000" ...: 2.50 per cent.
bool ProtectionIs250(const std::string& line) {
  std::istringstream in(line);
  for (std::string w; in >> w;) {
    if (w.rfind("protection=", 0) != 0) continue;
    std::string value = w.substr(11);
    if (value.rfind("250", 0) != 0) return false;
    return value.find_first_not_of('0', 3) == std::string::npos;
  }
  return false;
}

// The window acts on each input in its turn: a combo that the previous choice
// shows or enables is chosen once it is there.
bool ChooseWhenReady(testdriver::Driver& driver, const testdriver::Target& combo, int index) {
  e2e::WaitUntil([&] { return driver.Visible(combo).value_or(false) && driver.Enabled(combo).value_or(false); },
                 e2e::RoadWait());
  return driver.Choose(combo, index);
}

KDP_CHILD_ROLE(OrderEntryRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const fs::path journal = Journal(run);
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kOrderAnswers, why), run, why);
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");

  testdriver::Driver driver(run.KdpPid());
  ROAD_CHECK(OpenOrderEntry(driver), run, driver.Error());

  // A limit buy below the counterparty's bid (one tick under the reference): it rests.
  const int64_t rate = pick->reference.price - 3 * pick->reference.tick;
  // The name line shows the master's name field, blanks and all.
  ROAD_CHECK(ChooseScrip(driver, pick->equity, false), run,
             "the typed scrip id chose \"" + driver.Text({kOrderEntry, kScripName}).value_or("?") + "\", not " +
                 pick->equity.name + " (" + driver.Error() + ")");
  // Quantities in whole market lots, as the validation asks.
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  const std::string limitQty = std::to_string(lot), marketQty = std::to_string(2 * lot), dealQty = std::to_string(2 * lot);
  ROAD_CHECK(EnterBuy(driver, {.quantity = limitQty, .rate = Rupees(rate)}), run, driver.Error());
  std::optional<std::string> line = WaitForJournalLine(journal, 0);
  ROAD_CHECK(line.has_value(), run, "the exchange's journal shows no order: " + e2e::ReadText(journal) + Status(driver));
  for (const std::string& word : {std::string("add"), std::string("EQ"), "scrip=" + std::to_string(pick->equity.code),
                                  std::string("side=B"), "price=" + Rupees(rate), "qty=" + limitQty,
                                  "shown=" + limitQty, "client=" + std::string(kClientId)})
    ROAD_CHECK(Has(*line, word), run, "the limit order arrived as \"" + *line + "\", without " + word);
  // The host's answer reaches the status line in place of " Please Wait...", and the buttons come back.
  ROAD_CHECK(WaitForAnswer(driver), run,
             "the answer did not reach the order entry: " + driver.Text({kOrderEntry, kStatus}).value_or("?"));

  // A market buy needs the market: the feed brings the best rates.
  ROAD_CHECK(run.StartFeed({"--count", "1500"}), run, run.Error());
  ROAD_CHECK(ChooseScrip(driver, pick->equity, true), run, "the order entry shows no best sell rate");
  // A multiple of the scrip's market lot (the validation refuses another quantity).
  ROAD_CHECK(EnterBuy(driver, {.quantity = marketQty, .protection = "2.50", .submit = kMarket}), run, driver.Error());
  line = WaitForJournalLine(journal, 1);
  ROAD_CHECK(line.has_value(), run, "the market order did not arrive: " + e2e::ReadText(journal) + Status(driver));
  for (const std::string& word : {std::string("add"), "scrip=" + std::to_string(pick->equity.code),
                                  std::string("side=B"), std::string("price=none"), "qty=" + marketQty})
    ROAD_CHECK(Has(*line, word), run, "the market order arrived as \"" + *line + "\", without " + word);
  // 2.50 per cent, in whatever power of ten the host counts it.
  ROAD_CHECK(ProtectionIs250(*line), run, "the market order arrived as \"" + *line + "\", not protected by 2.50");
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled({kOrderEntry, kLimit}).value_or(false); }, e2e::RoadWait()),
             run, "the market order's answer did not give the buttons back");

  // A block deal, after its question.
  ROAD_CHECK(EnterBuy(driver, {.quantity = dealQty, .rate = Rupees(rate), .submit = kBlockDeal}), run, driver.Error());
  line = WaitForJournalLine(journal, 2);
  ROAD_CHECK(line.has_value(), run, "the block deal did not arrive: " + e2e::ReadText(journal) + Status(driver));
  ROAD_CHECK(Has(*line, "qty=" + dealQty) && Has(*line, "scrip=" + std::to_string(pick->equity.code)), run,
             "the block deal arrived as \"" + *line + "\"");
  ROAD_CHECK(run.Boxes().find("Please note that the Block Deals") != std::string::npos, run,
             "the block deal went without its question");
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled({kOrderEntry, kLimit}).value_or(false); }, e2e::RoadWait()),
             run, "the block deal's answer did not give the buttons back");

  // An index call picked by underlying, expiry and strike.
  ROAD_CHECK(ChooseWhenReady(driver, {kOrderEntry, kSegmentCombo}, 1), run, driver.Error());
  ROAD_CHECK(ChooseWhenReady(driver, {kOrderEntry, kInstrumentCombo}, kCallIndexRow), run, driver.Error());
  ROAD_CHECK(ChooseWhenReady(driver, {kOrderEntry, kUnderlyingCombo}, 0), run, driver.Error());
  ROAD_CHECK(ChooseWhenReady(driver, {kOrderEntry, kExpiryCombo}, 0), run, driver.Error());
  ROAD_CHECK(ChooseWhenReady(driver, {kOrderEntry, kStrikeCombo}, 1), run, driver.Error());
  std::string contract;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   contract = driver.Text({kOrderEntry, kScripName}).value_or("");
                   return !contract.empty();
                 },
                 e2e::RoadWait()),
             run, "no contract shown for the chosen strike");
  ROAD_CHECK(EnterBuy(driver, {.quantity = "50", .rate = "1.00"}), run, driver.Error());
  line = WaitForJournalLine(journal, 3);
  ROAD_CHECK(line.has_value() && Has(*line, "DER") && Has(*line, "qty=50") && Has(*line, "client=" + std::string(kClientId)),
             run, "the call " + contract + " did not reach the derivative host: " + e2e::ReadText(journal) + Status(driver));
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled({kOrderEntry, kLimit}).value_or(false); }, e2e::RoadWait()),
             run, "the derivative order's answer did not give the buttons back");

  // A currency call picked the same way.
  ROAD_CHECK(ChooseWhenReady(driver, {kOrderEntry, kSegmentCombo}, 3), run, driver.Error());
  ROAD_CHECK(ChooseWhenReady(driver, {kOrderEntry, kCurrencyKindCombo}, kCurrencyCallRow), run, driver.Error());
  ROAD_CHECK(ChooseWhenReady(driver, {kOrderEntry, kCurrencyUnderlyingCombo}, 0), run, driver.Error());
  ROAD_CHECK(ChooseWhenReady(driver, {kOrderEntry, kCurrencyExpiryCombo}, 0), run, driver.Error());
  ROAD_CHECK(ChooseWhenReady(driver, {kOrderEntry, kCurrencyStrikeCombo}, 0), run, driver.Error());
  ROAD_CHECK(EnterBuy(driver, {.quantity = "1", .rate = "0.2500"}), run, driver.Error());
  line = WaitForJournalLine(journal, 4);
  ROAD_CHECK(line.has_value() && Has(*line, "CUR") && Has(*line, "side=B") && Has(*line, "qty=1"), run,
             "the currency order did not reach the currency host: " + e2e::ReadText(journal) + Status(driver));
  return 0;
}

TEST(OrderEntryRoad, LimitMarketBlockDealDerivativeAndCurrencyOrdersReachTheExchange) {
  EXPECT_EQ(e2e::RunRoad("OrderEntryRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace order_entry_road

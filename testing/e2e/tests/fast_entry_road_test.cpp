// The fast order entry road with every real program: after the log-on road
// the trader switches "Order Entry" to "&Fast Order Entry" (its system menu),
// presses F2 for a sell, types the scrip code, a lot more than the form
// proposes (Up) and a rate above the counterparty's ask, presses Enter, then
// Ctrl to confirm: the exchange's
// journal shows the sell, the host's answer reaches the form's status line
// and the form's quantity and rate are cleared for the next order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/fast_form.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"

namespace fast_entry_road {
namespace {

using namespace orderroad;

constexpr const char* kConfirm = "Please Press Control Key to confirm";

KDP_CHILD_ROLE(FastEntryRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kOrderQuestionAnswers, why), run, why);
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main("", "NARVWndClass", 0);

  // "&Fast Order Entry": the fast form takes the order entry's place.
  ROAD_CHECK(OpenFastOrderEntry(driver), run, "the fast order entry is not shown: " + driver.Error());
  // F2: a sell.
  ROAD_CHECK(driver.Key(main, platform::VK_F2), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return FastText(driver, kFastSide) == "Sell"; }, e2e::RoadWait()), run,
             "F2 did not make the form a sell: " + FastText(driver, kFastSide));
  // The scrip by its code (the form's type-ahead), then quantity and rate:
  // above the counterparty's ask, the sell rests.
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  // On the tick of the exchange's book and of the scrip master (which the form checks).
  const int64_t tick = std::lcm<int64_t>(pick->reference.tick, std::max(pick->equity.tickPaise, 1));
  const std::string rate = Rupees((pick->reference.price / tick + 3) * tick);
  ROAD_CHECK(driver.Type(Fast(kFastScripCode), std::to_string(pick->equity.code)), run, driver.Error());
  // Each typed key chooses again and fills quantity and rate anew; Up on the
  // quantity, taken after the keys, adds a lot to the chosen scrip's: once
  // it shows two lots the choice is over and the rate typed next stays.
  const std::string twoLots = std::to_string(2 * lot);
  ROAD_CHECK(driver.Key(Fast(kFastQuantity), platform::VK_UP), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return FastText(driver, kFastQuantity) == twoLots; }, e2e::RoadWait()), run,
             "the quantity reads \"" + FastText(driver, kFastQuantity) + "\", not two lots of " + pick->equity.id);
  ROAD_CHECK(driver.SetText(Fast(kFastRate), rate), run, driver.Error());
  // Enter asks for the confirmation, Ctrl gives it.
  ROAD_CHECK(driver.Key(Fast(kFastRate), platform::VK_RETURN), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return FastText(driver, kFastStatus) == kConfirm; }, e2e::RoadWait()), run,
             "Enter did not ask for the confirmation: " + FastText(driver, kFastStatus));
  ROAD_CHECK(driver.Key(Fast(kFastSide), platform::VK_CONTROL), run, driver.Error());

  const std::optional<std::string> line = WaitForJournalLine(Journal(run), 0);
  ROAD_CHECK(line.has_value(), run, "the fast order did not reach the exchange: " + FastText(driver, kFastStatus));
  for (const std::string& word : {std::string("add"), "scrip=" + std::to_string(pick->equity.code),
                                  std::string("side=S"), "price=" + rate, "qty=" + twoLots})
    ROAD_CHECK(Has(*line, word), run, "the fast order arrived as \"" + *line + "\", without " + word);
  ROAD_CHECK(line->find("-> 10101 status=0") != std::string::npos, run, "the exchange did not accept: " + *line);
  // Accepted: the host's text in the status line, quantity and rate cleared.
  std::string status;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   status = FastText(driver, kFastStatus);
                   return !status.empty() && status != kConfirm && status != "?" &&
                          FastText(driver, kFastQuantity).empty() && FastText(driver, kFastRate).empty();
                 },
                 e2e::RoadWait()),
             run,
             "the form did not take the answer: status \"" + status + "\", quantity \"" +
                 FastText(driver, kFastQuantity) + "\", rate \"" + FastText(driver, kFastRate) + "\"");
  ROAD_CHECK(status.find("Operation Failed") == std::string::npos, run, "the form says " + status);
  return 0;
}

TEST(FastEntryRoad, AFastSellConfirmedWithCtrlIsAcceptedAndTheFormCleared) {
  EXPECT_EQ(e2e::RunRoad("FastEntryRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace fast_entry_road

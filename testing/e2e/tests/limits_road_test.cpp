// The limit engine's road with every real program: the test exchange gives
// the sample trader a gross buy limit of 1 lakh in equity before the log-on.
// In "Order Entry" a buy worth 1,50,000 is refused with " Gross Buy Limit
// Exceeded" and never reaches the exchange; a buy worth 75,000 is booked on
// its reply: the caption shows 0.25 L left and WARNING reads "Gross Buy Limit
// utilization reached to 75%". The exchange raises the limit to 2 lakhs:
// "Your Trade Limit Settings have been changed", and the next buy of 75,000,
// refused before, goes out. The exchange puts the member in risk-reduction
// mode (rrm EQ): the pending buys are returned and their value given back.
// A scrip-wise and a group-wise limit set at the exchange reach the trader
// as their notices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"

namespace limits_road {
namespace {

using namespace orderroad;

constexpr const char* kLogonBox = "System Access";
constexpr int kPasswordEdit = 153;
constexpr int kLogonButton = 154;
constexpr int64_t kBookedHundredths = 7500000;  // 75,000.00

KDP_CHILD_ROLE(LimitsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@lim-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kOrderQuestionAnswers, why, {"--control", control}, false), run, why);
  const std::optional<Booking> booking = FindBooking(StagedMarket(run), kBookedHundredths);
  ROAD_CHECK(booking.has_value(), run, "no staged equity has a rate below its reference worth 75,000 in whole lots");
  const std::string told = ask("limits 101 EQ gross-buy=1 gross-sell=1 net=-1");
  ROAD_CHECK(told.rfind("ok EQ limits of trader 101: gross buy 1 sell 1 net -1 lakhs", 0) == 0, run, told);

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  ROAD_CHECK(e2e::LogOnThroughBox(run, driver, why), run, why);

  ROAD_CHECK(OpenOrderEntry(driver), run, driver.Error());
  ROAD_CHECK(ChooseScrip(driver, booking->equity, false), run, "the order entry did not show " + booking->equity.id);
  const std::string rate = Rupees(booking->rate);
  auto caption = [&] { return driver.Text({kOrderEntry}).value_or(""); };
  auto captionShows = [&](const std::string& left) {
    return e2e::WaitUntil([&] { return caption().find("Buy Limit: [" ) != std::string::npos &&
                                       caption().find(left + " L]") != std::string::npos; },
                          e2e::RoadWait());
  };
  ROAD_CHECK(captionShows("1.00"), run, "the caption does not show the 1 lakh limit: " + caption());

  // Twice the booking: over the limit, refused here.
  ROAD_CHECK(EnterBuy(driver, {.quantity = std::to_string(2 * booking->quantity), .rate = rate}), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Text({kOrderEntry, kStatus}) == " Gross Buy Limit Exceeded"; },
                            e2e::RoadWait()),
             run, "no refusal" + Status(driver));

  // 75,000: sent, booked on its reply, 0.25 L left and the 75 % warning.
  ROAD_CHECK(EnterBuy(driver, {.quantity = std::to_string(booking->quantity), .rate = rate}), run, driver.Error());
  std::optional<std::string> line = WaitForJournalLine(Journal(run), 0);
  ROAD_CHECK(line && Has(*line, "qty=" + std::to_string(booking->quantity)) && Has(*line, "price=" + rate), run,
             "the 75,000 buy is not the exchange's first order: " + e2e::ReadText(Journal(run)));
  ROAD_CHECK(WaitForAnswer(driver), run, "the answer did not reach the order entry" + Status(driver));
  ROAD_CHECK(captionShows("0.25"), run, "the booking left: " + caption());
  std::string warning;
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) { return (warning = ShownBuyWarning(s)) != ""; }), run,
             "WARNING was not shown");
  ROAD_CHECK(warning == "Gross Buy Limit utilization reached to 75%", run, "WARNING reads " + warning);

  // The limit raised: the notice, and the same buy now goes out.
  const std::string raised = ask("limits 101 EQ gross-buy=2");
  ROAD_CHECK(raised.rfind("ok EQ limits of trader 101: gross buy 2 ", 0) == 0 && raised.find("1 session told") !=
                 std::string::npos, run, raised);
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Occurrences(run.Boxes(), "Your Trade Limit Settings have been changed") >= 1; },
                            e2e::RoadWait()),
             run, "no limit change notice");
  ROAD_CHECK(e2e::Occurrences(run.Boxes(), "caption=\"Equity Trade Limits \" text=\"Your Trade Limit Settings have been "
                                "changed\"") == 1, run, "the notice's caption");
  ROAD_CHECK(captionShows("1.25"), run, "the raised limit left: " + caption());
  ROAD_CHECK(EnterBuy(driver, {.quantity = std::to_string(booking->quantity), .rate = rate}), run, driver.Error());
  line = WaitForJournalLine(Journal(run), 1);
  ROAD_CHECK(line && Has(*line, "qty=" + std::to_string(booking->quantity)), run,
             "the buy under the raised limit did not go out: " + e2e::ReadText(Journal(run)));
  ROAD_CHECK(WaitForAnswer(driver), run, "the answer did not reach the order entry" + Status(driver));
  ROAD_CHECK(captionShows("0.50"), run, "the second booking left: " + caption());

  // Risk-reduction mode: both pending buys are returned, their value given back.
  const std::string rrm = ask("rrm EQ");
  ROAD_CHECK(rrm == "ok risk-reduction notice to 1 EQ session", run, rrm);
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Occurrences(run.Boxes(), "You are in RRM Mode for Equity Segment.") >= 1; },
                            e2e::RoadWait()),
             run, "no risk-reduction box");
  ROAD_CHECK(captionShows("2.00"), run, "the returned orders' value was not given back: " + caption());

  // Scrip-wise and group-wise limits changed at the exchange reach the trader.
  const std::string scrip = ask("scrip-limit 101 " + std::to_string(booking->equity.code) + " 10 10");
  ROAD_CHECK(scrip.find("1 session told") != std::string::npos, run, scrip);
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Occurrences(run.Boxes(), "Your Scripwise Profile has been changed") == 1; },
                            e2e::RoadWait()),
             run, "no scrip-wise profile notice");
  const std::string group = ask("group-limit 101 EQ " + booking->equity.group.substr(0, 2) + " 5 5");
  ROAD_CHECK(group.find("1 session told") != std::string::npos, run, group);
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Occurrences(run.Boxes(), "Your Groupwise Limit Settings have been changed") == 1; },
                            e2e::RoadWait()),
             run, "no group-wise notice");
  return 0;
}

TEST(LimitsRoad, AGrossBuyLimitRefusesBooksWarnsChangesAndIsGivenBackOnRiskReduction) {
  EXPECT_EQ(e2e::RunRoad("LimitsRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace limits_road

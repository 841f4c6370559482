// The limits on every order road of the fast order entry, with every real
// program: the test exchange gives the sample trader a gross buy limit of 1
// lakh and a net value limit of 2 lakhs before the log-on. A fast buy worth
// 1,50,000 is refused with " Gross Buy Limit Exceeded" and never reaches the
// exchange; a fast buy worth 75,000 is booked on its reply (0.25 L left in
// the caption, the 75 % warning). The exchange fills it: "Current NetValue"
// of "Trade Limits" shows 0.75, and once the gross limit is raised to 5
// lakhs a buy worth 1,50,000 is refused by the net value limit. An IOC buy
// that trades half its quantity gives the killed half back, and the
// exchange's mass cancellation gives back a resting buy, both seen in the
// caption. After kdp logs on again with one buy resting, the caption shows
// what it showed before the restart.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/fast_form.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"

namespace limits_hold_road {
namespace {

using namespace orderroad;

constexpr int kTradeLimitsCommand = 1439;
constexpr const char* kTradeLimits = "Trade Limits";
constexpr int kEquityCurrentNetValue = 9576;
constexpr int kRetentionEos = 0;
constexpr int kRetentionIoc = 1;
constexpr const char* kConfirm = "Please Press Control Key to confirm";
constexpr const char* kOddLotQuestion = "Connection to OddLot Mkt failed.";
constexpr int64_t kBookedHundredths = 7500000;  // 75,000.00
constexpr int64_t kLakhHundredths = 10000000;
const std::string kAnswers = kOrderQuestionAnswers;

// The remaining value as the fast form's caption writes it: whole lakhs and
// thousands of rupees.
std::string CaptionLakhs(int64_t hundredths) {
  const long long rupees = (hundredths + 50) / 100;
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", rupees / 100000, (rupees % 100000) / 1000);
  return text;
}

// The caption's "BL: [ ... L]" part, trimmed ("" when the caption has none).
std::string BuyLimitShown(const std::string& caption) {
  const size_t from = caption.find("BL: [");
  const size_t to = caption.find(" L]", from);
  if (from == std::string::npos || to == std::string::npos) return "";
  std::string text = caption.substr(from + 5, to - from - 5);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

std::string OrderIdOf(const std::string& journalLine) {
  const size_t at = journalLine.find(" order=");
  if (at == std::string::npos) return {};
  const size_t end = journalLine.find(' ', at + 7);
  return journalLine.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
}

KDP_CHILD_ROLE(LimitsHoldRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@hold-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kAnswers, why, {"--control", control}, false), run, why);
  const std::optional<Booking> booking = FindBooking(StagedMarket(run), kBookedHundredths, 100000);
  ROAD_CHECK(booking.has_value(), run, "no staged equity has a rate below its reference worth 75,000 in whole lots");
  const std::string told = ask("limits 101 EQ gross-buy=1 gross-sell=10 net=2");
  ROAD_CHECK(told.rfind("ok EQ limits of trader 101: gross buy 1 sell 10 net 2 lakhs", 0) == 0, run, told);

  // A log-on, and its question about the odd-lot market answered: that box
  // holds the windows off until then.
  auto oddLotQuestions = [&] {
    const std::string boxes = run.Boxes();
    size_t count = 0;
    for (size_t at = boxes.find(kOddLotQuestion); at != std::string::npos; at = boxes.find(kOddLotQuestion, at + 1))
      ++count;
    return count;
  };
  auto logOn = [&](testdriver::Driver& d) {
    const size_t asked = oddLotQuestions();
    if (!e2e::LogOnThroughBox(run, d, why)) return false;
    if (e2e::WaitUntil([&] { return oddLotQuestions() > asked; }, e2e::RoadWait())) return true;
    why = "the log-on asked nothing about the odd-lot market";
    return false;
  };
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  ROAD_CHECK(logOn(driver), run, why);
  const std::string code = std::to_string(booking->equity.code);
  const int32_t lot = booking->equity.marketLot > 0 ? booking->equity.marketLot : 1;
  const std::string rate = Rupees(booking->rate);
  const std::filesystem::path journal = Journal(run);

  // The fast form with the scrip chosen: its quantity shows two lots once
  // the type-ahead has settled.
  auto openForm = [&](testdriver::Driver& d) {
    if (!OpenFastOrderEntry(d) || !d.WaitWindow(Fast(kFastScripCode), e2e::RoadWait()) ||
        !d.Type(Fast(kFastScripCode), code))
      return false;
    const std::string twoLots = std::to_string(2 * lot);
    return d.Key(Fast(kFastQuantity), platform::VK_UP) &&
           e2e::WaitUntil([&] { return FastText(d, kFastQuantity) == twoLots; }, e2e::RoadWait());
  };
  ROAD_CHECK(openForm(driver), run,
             "the fast form did not take " + booking->equity.id + ": " + driver.Error());
  auto buyLimit = [&] { return BuyLimitShown(FastCaption(driver)); };
  auto captionShows = [&](int64_t hundredths) {
    return e2e::WaitUntil([&] { return buyLimit() == CaptionLakhs(hundredths); }, e2e::RoadWait());
  };
  ROAD_CHECK(captionShows(kLakhHundredths), run, "the caption does not show the 1 lakh limit: " + FastCaption(driver));

  // A buy of `quantity` at `price`: Enter, then Ctrl to confirm; the status line's answer.
  auto fastBuy = [&](int64_t quantity, const std::string& price, int retention) {
    const std::string q = std::to_string(quantity);
    return driver.Choose(Fast(kFastRetention), retention) && driver.SetText(Fast(kFastQuantity), q) && driver.SetText(Fast(kFastRevealed), q) &&
           driver.SetText(Fast(kFastRate), price) && driver.Key(Fast(kFastRate), platform::VK_RETURN) &&
           e2e::WaitUntil([&] { return FastText(driver, kFastStatus) == kConfirm; }, e2e::RoadWait()) &&
           driver.Key(Fast(kFastSide), platform::VK_CONTROL);
  };
  auto statusReads = [&](const std::string& text) {
    return e2e::WaitUntil([&] { return FastText(driver, kFastStatus) == text; }, e2e::RoadWait());
  };
  // An order sent: the journal's line `index`, then the answer in the form (its fields cleared).
  auto sent = [&](size_t index) -> std::optional<std::string> {
    std::optional<std::string> line = WaitForJournalLine(journal, index);
    if (!line || !e2e::WaitUntil([&] { return FastText(driver, kFastQuantity).empty(); }, e2e::RoadWait()))
      return std::nullopt;
    return line;
  };
  auto status = [&] {
    return " (status \"" + FastText(driver, kFastStatus) + "\")";
  };

  // Twice the booking: over the gross buy limit, refused here.
  ROAD_CHECK(fastBuy(2 * booking->quantity, rate, kRetentionEos), run, driver.Error());
  ROAD_CHECK(statusReads(" Gross Buy Limit Exceeded"), run, "no gross limit refusal" + status());
  ROAD_CHECK(JournalLines(journal).empty(), run, "the refused buy reached the exchange: " + e2e::ReadText(journal));

  // 75,000: sent, booked on its reply, 0.25 L left and the 75 % warning.
  ROAD_CHECK(fastBuy(booking->quantity, rate, kRetentionEos), run, driver.Error());
  std::optional<std::string> line = sent(0);
  ROAD_CHECK(line && Has(*line, "qty=" + std::to_string(booking->quantity)) && Has(*line, "price=" + rate), run,
             "the 75,000 buy is not the exchange's first order" + status() + ": " + e2e::ReadText(journal));
  int64_t left = kLakhHundredths - kBookedHundredths;
  ROAD_CHECK(captionShows(left), run, "the booking left: " + FastCaption(driver));
  std::string warning;
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) { return (warning = ShownBuyWarning(s)) != ""; }), run,
             "WARNING was not shown");
  ROAD_CHECK(warning == "Gross Buy Limit utilization reached to 75%", run, "WARNING reads " + warning);

  // Filled: the traded net value is what "Trade Limits" shows.
  const std::string filled = ask("fill " + OrderIdOf(*line));
  ROAD_CHECK(filled.rfind("ok filled", 0) == 0, run, "the exchange did not fill the buy: " + filled);
  const testdriver::Target main{"", "NARVWndClass", 0};
  std::string shown;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   // The window takes the values when it opens: opened again until the trade is in.
                   if (!driver.Command(main, kTradeLimitsCommand) ||
                       !driver.WaitWindow({kTradeLimits, kEquityCurrentNetValue}, e2e::RoadWait()))
                     return false;
                   shown = driver.Text({kTradeLimits, kEquityCurrentNetValue}).value_or("?");
                   if (shown == "0.75") return true;
                   driver.Close({kTradeLimits});
                   return false;
                 },
                 e2e::RoadWait()),
             run, "\"Current NetValue\" reads \"" + shown + "\", not 0.75: " + driver.Error());
  ROAD_CHECK(driver.Close({kTradeLimits}), run, driver.Error());

  // The gross limit raised to 5 lakhs: a buy worth 1,50,000 would take the
  // net value to 2.25 lakhs, past its limit of 2.
  const std::string raised = ask("limits 101 EQ gross-buy=5");
  ROAD_CHECK(raised.rfind("ok EQ limits of trader 101: gross buy 5 ", 0) == 0, run, raised);
  left = 5 * kLakhHundredths - kBookedHundredths;
  ROAD_CHECK(captionShows(left), run, "the raised limit left: " + FastCaption(driver));
  ROAD_CHECK(fastBuy(2 * booking->quantity, rate, kRetentionEos), run, driver.Error());
  ROAD_CHECK(statusReads("This Order exceeds your NetValue"), run, "no net value refusal" + status());
  ROAD_CHECK(JournalLines(journal).size() == 1, run, "the refused buy reached the exchange: " + e2e::ReadText(journal));

  // An IOC buy meets another user's sell of half its quantity resting at its
  // rate and is killed for the rest: only the traded half stays used.
  const int32_t half = booking->quantity / lot / 2 * lot;
  ROAD_CHECK(half > 0, run, "the booking is a single lot");
  const std::string counter = ask("rest 1001 150 EQ " + code + " S " + std::to_string(half) + " " + rate);
  ROAD_CHECK(counter.rfind("ok order ", 0) == 0, run, counter);
  ROAD_CHECK(fastBuy(booking->quantity, rate, kRetentionIoc), run, driver.Error());
  ROAD_CHECK(sent(1), run, "the IOC buy did not go out" + status() + ": " + e2e::ReadText(journal));
  left -= int64_t(half) * booking->rate;
  ROAD_CHECK(captionShows(left), run,
             "after the IOC kill: " + FastCaption(driver) + " (expected " + CaptionLakhs(left) + "): " +
                 e2e::ReadText(journal));

  // A buy rests; the exchange's mass cancellation of the scrip gives it back.
  ROAD_CHECK(fastBuy(booking->quantity, rate, kRetentionEos), run, driver.Error());
  ROAD_CHECK(sent(2), run, "the buy to cancel did not go out" + status() + ": " + e2e::ReadText(journal));
  ROAD_CHECK(captionShows(left - kBookedHundredths), run, "the buy to cancel left: " + FastCaption(driver));
  const std::string cancelled = ask("masscancel 1001 101 EQ " + code);
  ROAD_CHECK(cancelled.rfind("ok", 0) == 0, run, cancelled);
  ROAD_CHECK(captionShows(left), run,
             "after the mass cancellation: " + FastCaption(driver) + " (expected " + CaptionLakhs(left) + ")");

  // One buy of 75,000 resting, kdp logs on again: the caption shows the same as before.
  ROAD_CHECK(fastBuy(booking->quantity, rate, kRetentionEos), run, driver.Error());
  ROAD_CHECK(sent(3), run, "the resting buy did not go out" + status() + ": " + e2e::ReadText(journal));
  left -= kBookedHundredths;
  ROAD_CHECK(captionShows(left), run, "the resting buy left: " + FastCaption(driver));
  ROAD_CHECK(run.RestartKdp(), run, run.Error());
  testdriver::Driver again(run.KdpPid(), (run.Folder() / "inspect").string());
  ROAD_CHECK(logOn(again), run, why);
  ROAD_CHECK(openForm(again), run,
             "the fast form after the restart: " + again.Error() + "\n" + again.DumpText().value_or(""));
  ROAD_CHECK(e2e::WaitUntil([&] { return BuyLimitShown(FastCaption(again)) == CaptionLakhs(left); }, e2e::RoadWait()),
             run, "after the restart the caption reads " + FastCaption(again) + " (expected " + CaptionLakhs(left) + ")");
  run.Stop();
  return 0;
}

TEST(LimitsHoldRoad, FastOrdersAreCheckedTradesFeedTheNetValueAndEveryGiveBackHolds) {
  EXPECT_EQ(e2e::RunRoad("LimitsHoldRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace limits_hold_road

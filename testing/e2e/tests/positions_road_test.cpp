// The net positions road with every real program: a trade the sample trader
// made before its log-on (with the log-on's trade download) and a live fill,
// both buys of one client in one scrip, and a live buy in a second scrip,
// while the feed holds both scrips' last traded prices. "Net Position -
// Client Wise" (1424) shows the client's purchase and profits, "Net
// Position - Scrip Wise" (1423) the scrip's quantities; the client's
// details square the first scrip off through the order entry and the scrip's
// details the second, each sell fills at the counterparty's bid, and the
// positions are flat with the realised profit of sell value less buy value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace positions_road {
namespace {

using namespace orderroad;

constexpr const char* kClientWise = "Net Position - Client Wise";
constexpr int kClientWiseList = 760;
constexpr int kRefreshProfit = 753;
constexpr int kClientWiseCommand = 1424;
constexpr const char* kScripWise = "Net Position - Scrip Wise";
constexpr int kScripWiseList = 622;
constexpr int kScripWiseCommand = 1423;
constexpr int kClientDetailsList = 620;
constexpr int kClientDetailsSquareOff = 9117;
constexpr int kNpDetailsList = 621;
constexpr int kNpDetailsSquareOff = 9118;

// Whole rupees as the position lists show an amount (halves away from zero).
std::string WholeRupees(int64_t hundredths) {
  return std::to_string(std::llround(double(hundredths) / 100.0));
}
std::string Trim(std::string text) {
  text = TrimRight(std::move(text));
  return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
}
// The row whose first cell is `first`, or nullptr.
const testdriver::Row* RowOf(const std::vector<testdriver::Row>& rows, const std::string& first, size_t cell = 0) {
  for (const testdriver::Row& r : rows)
    if (r.cells.size() > cell && Trim(r.cells[cell]) == first) return &r;
  return nullptr;
}
std::string Cell(const testdriver::Row* row, size_t cell) {
  return row && row->cells.size() > cell ? Trim(row->cells[cell]) : std::string("(none)");
}

// The journal's answer line `index` as a fill: the order id the host gave, empty when it is no fill.
std::string FillOf(const std::filesystem::path& journal, size_t index) {
  const std::optional<std::string> line = WaitForJournalLine(journal, index);
  if (!line || line->find("-> 10103") == std::string::npos) return {};
  const size_t at = line->rfind(" order=");
  return at == std::string::npos ? std::string() : line->substr(at + 7);
}

// A group whose orders ask no settlement question ('Z' and trade-to-trade ask).
bool Ordinary(const std::string& group) { return !group.empty() && group[0] != 'Z' && group.find('T') >= 2; }

// Another active ordinary equity whose name carries no marker (no ex-date, no
// corporate action), with its reference price.
std::optional<Pick> SecondEquity(const testexchange::GeneratedMarket& market, uint32_t seed, const Pick& first) {
  for (const testexchange::ReferencePrice& r : testexchange::SampleReferences(market, seed)) {
    const bool institutional = r.instrument >= 600000 && r.instrument < 700000;
    if (r.segment != testexchange::HostSegment::kEquity || r.instrument == first.equity.code || institutional ||
        r.price <= 10 * r.tick)
      continue;
    const bool marked = std::any_of(market.corpActions.begin(), market.corpActions.end(),
                                    [&](const auto& a) { return a.code == r.instrument; });
    for (const testexchange::GeneratedEquity& e : market.equities)
      if (e.code == r.instrument && !marked && e.status == '0' && e.exMarker == 'N' && Ordinary(e.group))
        return Pick{e, r};
  }
  return std::nullopt;
}

KDP_CHILD_ROLE(PositionsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@po-") + std::getenv("KDP_NAMESPACE");
  const std::string feedControl = std::string("@pf-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  std::string why;
  ROAD_CHECK(StartOrderRoad(run, kOrderQuestionAnswers, why, {"--control", control, "--feed-control", feedControl},
                            false),
             run, why);
  const testexchange::GeneratedMarket market = StagedMarket(run);
  const std::optional<Pick> first = PickEquity(market);
  ROAD_CHECK(first.has_value(), run, "the staged market has no ordinary equity with a reference price");
  const std::optional<Pick> second = SecondEquity(market, run.StagedSeed(), *first);
  ROAD_CHECK(second.has_value(), run, "the staged market has no second ordinary equity");
  auto lotOf = [](const Pick& p) { return int64_t(p.equity.marketLot > 0 ? p.equity.marketLot : 1); };
  const int64_t lot = lotOf(*first), lot2 = lotOf(*second);
  const int64_t ref = first->reference.price, tick = first->reference.tick;
  const int64_t ref2 = second->reference.price, tick2 = second->reference.tick;

  // Bought: 2 lots at ref - tick before the log-on, 1 lot at ref live; the price held at ref + 2 ticks.
  const std::string seeded = ask("trade EQ 101 " + std::to_string(first->equity.code) + " B " +
                                 std::to_string(2 * lot) + " " + Rupees(ref - tick) + " " + kClientId + " A1");
  ROAD_CHECK(seeded.rfind("ok trade ", 0) == 0, run, "the exchange did not book the trade: " + seeded);

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main("", "NARVWndClass", 0);
  ROAD_CHECK(e2e::LogOnThroughBox(run, driver, why), run, why);

  ROAD_CHECK(run.StartFeed({"--control", feedControl}), run, run.Error());
  const int64_t held = ref + 2 * tick, held2 = ref2 + 2 * tick2;
  std::string hold;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   hold = ask("price " + std::to_string(first->equity.code) + " " + Rupees(held));
                   return hold.rfind("ok", 0) == 0 &&
                          ask("price " + std::to_string(second->equity.code) + " " + Rupees(held2)).rfind("ok", 0) == 0;
                 },
                 e2e::RoadWait()),
             run, "the feed did not hold the prices: " + hold);

  const std::filesystem::path journal = Journal(run);
  auto buyAtTheAsk = [&](const Pick& p, int64_t quantity, size_t index) {
    if (!OpenOrderEntry(driver) || !ChooseScrip(driver, p.equity, false) ||
        !EnterBuy(driver, {.quantity = std::to_string(quantity), .rate = Rupees(p.reference.price)}))
      return std::string();
    return FillOf(journal, index);
  };
  ROAD_CHECK(!buyAtTheAsk(*first, lot, 0).empty(), run, "the live buy did not fill: " + e2e::ReadText(journal));
  ROAD_CHECK(!buyAtTheAsk(*second, lot2, 1).empty(), run,
             "the second scrip's buy did not fill: " + e2e::ReadText(journal) + " status: " + Status(driver));

  const int64_t bought = 2 * lot * (ref - tick) + lot * ref;  // hundredths
  const int64_t quantity = 3 * lot;
  const int64_t netProfit = quantity * held - bought;
  const int64_t bought2 = lot2 * ref2;
  const int64_t netProfit2 = lot2 * held2 - bought2;
  std::string seen;

  // The client's row: purchase, net value and profits at the held prices.
  ROAD_CHECK(driver.Command(main, kClientWiseCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kClientWise}, e2e::RoadWait()), run, driver.Error());
  const testdriver::Target clientWise{kClientWise, kClientWiseList};
  ROAD_CHECK(WaitForRows(driver, clientWise,
                         [&](const std::vector<testdriver::Row>& rows) {
                           driver.Press({kClientWise, kRefreshProfit});
                           const testdriver::Row* r = RowOf(rows, kClientId);
                           return rows.size() == 1 && Cell(r, 2) == Rupees(bought + bought2) &&
                                  Cell(r, 4) == WholeRupees(bought + bought2) &&
                                  Cell(r, 5) == WholeRupees(netProfit + netProfit2) && Cell(r, 6) == "0" &&
                                  Cell(r, 7) == WholeRupees(netProfit + netProfit2);
                         },
                         seen),
             run, "the client-wise row is not the two scrips' buys at the held prices:\n" + seen);

  // The scrip's row: bought quantity, average and net quantity.
  // Scrip-wise rows by their scrip code; the details name the scrips as those rows do.
  const std::string firstCode = std::to_string(first->equity.code), secondCode = std::to_string(second->equity.code);
  std::string firstName, secondName;
  ROAD_CHECK(driver.Command(main, kScripWiseCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kScripWise}, e2e::RoadWait()), run, driver.Error());
  const testdriver::Target scripWise{kScripWise, kScripWiseList};
  const std::string average = Rupees(int64_t(std::llround(double(bought) / double(quantity))));
  ROAD_CHECK(WaitForRows(driver, scripWise,
                         [&](const std::vector<testdriver::Row>& rows) {
                           const testdriver::Row* r = RowOf(rows, firstCode, 1);
                           firstName = Cell(r, 0);
                           secondName = Cell(RowOf(rows, secondCode, 1), 0);
                           return Cell(r, 2) == std::to_string(quantity) && Cell(r, 3) == average &&
                                  Cell(r, 6) == std::to_string(quantity) && secondName != "(none)";
                         },
                         seen),
             run, "the scrip-wise row of " + firstCode + " is not the three lots bought:\n" + seen);

  // The client's details: "Square &Off" of the first scrip presets a sell of the net quantity.
  ROAD_CHECK(driver.DoubleClickRow(clientWise, 0), run, driver.Error());
  const testdriver::Target details{std::string("Net Position Details - ") + kClientId + "*", kClientDetailsList};
  int detailsRow = -1;
  ROAD_CHECK(WaitForRows(driver, details,
                         [&](const std::vector<testdriver::Row>& rows) {
                           const testdriver::Row* r = RowOf(rows, firstName);
                           detailsRow = r ? r->index : -1;
                           return rows.size() == 2 && Cell(r, 6) == std::to_string(quantity);
                         },
                         seen),
             run, "the client's details do not list both scrips:\n" + seen);
  ROAD_CHECK(driver.SelectRow(details, detailsRow), run, driver.Error());
  ROAD_CHECK(driver.Press({details.title, kClientDetailsSquareOff}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kOrderEntry, kQuantity}, std::to_string(quantity), e2e::RoadWait()), run,
             "the square-off did not preset the quantity: " + driver.Error());
  ROAD_CHECK(TrimRight(driver.Text({kOrderEntry, kScripName}).value_or("")) == first->equity.name, run,
             "the square-off did not preset the scrip");
  ROAD_CHECK(driver.SetText({kOrderEntry, kRate}, Rupees(ref - tick)), run, driver.Error());
  ROAD_CHECK(driver.Press({kOrderEntry, kLimit}), run, driver.Error());
  const std::optional<std::string> sold = WaitForJournalLine(journal, 2);
  ROAD_CHECK(sold && Has(*sold, "side=S") && Has(*sold, "qty=" + std::to_string(quantity)) &&
                 Has(*sold, "client=" + std::string(kClientId)) && !FillOf(journal, 2).empty(),
             run, "the square-off did not go as a sell of the net quantity that filled: " + e2e::ReadText(journal));

  // Flat: no net quantity or break-even, the realised profit sell value - buy value.
  const int64_t realised = quantity * (ref - tick) - bought;
  ROAD_CHECK(WaitForRows(driver, details,
                         [&](const std::vector<testdriver::Row>& rows) {
                           const testdriver::Row* r = RowOf(rows, firstName);
                           return Cell(r, 4) == std::to_string(quantity) && Cell(r, 6).empty() && Cell(r, 8).empty() &&
                                  Cell(r, 9) == WholeRupees(realised);
                         },
                         seen),
             run, "the squared-off scrip is not flat in the client's details:\n" + seen);
  ROAD_CHECK(WaitForRows(driver, scripWise,
                         [&](const std::vector<testdriver::Row>& rows) {
                           const testdriver::Row* r = RowOf(rows, firstCode, 1);
                           return Cell(r, 4) == std::to_string(quantity) && Cell(r, 6).empty() && Cell(r, 8).empty();
                         },
                         seen),
             run, "the squared-off scrip is not flat scrip-wise:\n" + seen);

  // The second scrip the other way: its details from the scrip-wise list, "Square &Off" of the client's row.
  int scripRow = -1;
  ROAD_CHECK(WaitForRows(driver, scripWise,
                         [&](const std::vector<testdriver::Row>& rows) {
                           const testdriver::Row* r = RowOf(rows, secondCode, 1);
                           scripRow = r ? r->index : -1;
                           return Cell(r, 6) == std::to_string(lot2);
                         },
                         seen),
             run, "the scrip-wise list has no row of " + secondCode + ":\n" + seen);
  ROAD_CHECK(driver.DoubleClickRow(scripWise, scripRow), run, driver.Error());
  const testdriver::Target npDetails{"Net Position Details - " + secondName + "*", kNpDetailsList};
  ROAD_CHECK(WaitForRows(driver, npDetails,
                         [&](const std::vector<testdriver::Row>& rows) {
                           const testdriver::Row* r = RowOf(rows, kClientId);
                           return rows.size() == 1 && Cell(r, 6) == std::to_string(lot2) &&
                                  Cell(r, 9) == WholeRupees(netProfit2);
                         },
                         seen),
             run, "the scrip's details do not show the client's lot at the held price:\n" + seen);
  ROAD_CHECK(driver.SelectRow(npDetails, 0), run, driver.Error());
  ROAD_CHECK(driver.Press({npDetails.title, kNpDetailsSquareOff}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kOrderEntry, kQuantity}, std::to_string(lot2), e2e::RoadWait()), run,
             "the scrip's square-off did not preset the quantity: " + driver.Error());
  ROAD_CHECK(driver.SetText({kOrderEntry, kRate}, Rupees(ref2 - tick2)), run, driver.Error());
  ROAD_CHECK(driver.Press({kOrderEntry, kLimit}), run, driver.Error());
  ROAD_CHECK(!FillOf(journal, 3).empty(), run, "the second square-off did not fill: " + e2e::ReadText(journal));
  const int64_t realised2 = lot2 * (ref2 - tick2) - bought2;
  ROAD_CHECK(WaitForRows(driver, npDetails,
                         [&](const std::vector<testdriver::Row>& rows) {
                           const testdriver::Row* r = RowOf(rows, kClientId);
                           return Cell(r, 4) == std::to_string(lot2) && Cell(r, 6).empty() && Cell(r, 8).empty() &&
                                  Cell(r, 10) == WholeRupees(realised2);
                         },
                         seen),
             run, "the second scrip is not flat in its details:\n" + seen);
  ROAD_CHECK(WaitForRows(driver, clientWise,
                         [&](const std::vector<testdriver::Row>& rows) {
                           driver.Press({kClientWise, kRefreshProfit});
                           const testdriver::Row* r = RowOf(rows, kClientId);
                           return Cell(r, 6) == WholeRupees(realised + realised2) && Cell(r, 7) == "0";
                         },
                         seen),
             run, "the client's realised profit is not both square-offs':\n" + seen);
  return 0;
}

TEST(PositionsRoad, PositionsAfterTradesAndBothSquareOffsFlattenThem) {
  EXPECT_EQ(e2e::RunRoad("PositionsRoad", RoadLimit()), 0);
}

}  // namespace
}  // namespace positions_road

// The dormant order windows' road: the real kdp, Zelm, Kolvin and Gaqd against
// the test exchange's older host, with the outside order program's stub
// (class QornKdpClass) running before kdp starts. The sample trader opens
// "&Common Order Entry" (command 1825), takes a cash scrip with futures, Buy
// cash and Sell future, and presses "&Limit": the older host's journal shows
// the 1011 with the window's price and quantity, the day file holds the
// derivative order's line, "Qorn Reply :" shows the stub's answer and the
// window is armed again. Then command 1877 opens the lending and borrowing
// window: Borrow, "&Limit", and the journal's 1011 carries that window's values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/support/child_process.h"

namespace dormant_order_windows_road {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMain = "NARVWndClass";
constexpr const char* kCoe = "Common Order Entry";
constexpr const char* kSlp = "Z A G SHAREHOLDING LTD---SLP ORDER ENTRY";
// The second stock family's underlying in the generated market (the first is an AVM scrip).
constexpr const char* kUnderlying = "500102";

int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 3) +
                                std::chrono::seconds(30));
}

// Whether the window's button shows ticked on this dump.
bool Ticked(const std::vector<platform::InspectRecord>& screen, const char* window, int button) {
  const platform::InspectRecord* b = e2e::Control(screen, window, button);
  return b && b->Field("check") == "1";
}

std::string DayFileText(const fs::path& orderFolder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(orderFolder, ec))
    if (entry.path().filename().string().rfind("QornOr", 0) == 0) return e2e::ReadText(entry.path().string());
  return {};
}

// The series id of the underlying's first maturity in the staged series and
// product masters ("EF" product of the underlying, its first series).
std::string FirstSeriesOf(const fs::path& masters, const std::string& underlying) {
  std::istringstream products(e2e::ReadText((masters / "product.mas").string()));
  std::string line, product;
  auto field = [](const std::string& l, int n) {
    std::string f;
    std::istringstream in(l);
    for (int i = 0; i <= n && std::getline(in, f, '|'); ++i) {
    }
    return f;
  };
  while (std::getline(products, line))
    if (field(line, 1) == "EF" && field(line, 6) == underlying) product = field(line, 0);
  std::istringstream series(e2e::ReadText((masters / "series.mas").string()));
  while (std::getline(series, line))
    if (!product.empty() && field(line, 0) == product) return field(line, 6);
  return {};
}

KDP_CHILD_ROLE(DormantOrderWindowsRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.olderHost = true;
  options.lendingScrips = 1;
  options.boxScript = "\"ORDER WARNING!\" \"*\" -> YES\n\"WARNING\" \"*\" -> YES\n";
  const fs::path transcript = run.Folder() / "qorn.transcript";
  options.beforeKdp = [&] {
    // The outside order program runs before kdp, which looks for it at start-up.
    setenv("KDP_QORN_ORDER_FOLDER", (run.Staged().folder / "Export" / "Order").c_str(), 1);
    setenv("KDP_STUB_TRANSCRIPT", transcript.c_str(), 1);
    const pid_t stub = run.StartPeer("testing/peers/stubs/kdp-stub-qorn", {}, "qorn.out");
    unsetenv("KDP_STUB_TRANSCRIPT");
    return stub > 0 && e2e::WaitUntil([&] { return e2e::Contains(e2e::ReadText(transcript.string()), "window"); },
                                      e2e::RoadWait());
  };
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
               return e2e::ControlText(s, "Logon Details", 163) == "Personal download Over.";
             }),
             run, "the downloads did not end");

  // ---- Common Order Entry: Buy cash, Sell future ----
  ROAD_CHECK(driver.Command({"", kMain, 0}, 1825) && driver.WaitWindow({kCoe, 1798}, e2e::RoadWait()), run,
             driver.Error());
  ROAD_CHECK(driver.Type({kCoe, 1772}, kUnderlying), run, driver.Error());
  ROAD_CHECK(driver.Press({kCoe, 1775}) && driver.Press({kCoe, 1778}), run, driver.Error());
  // The keys and presses are posted, a set text is sent and runs before them:
  // the window fills quantities and prices from the scrip and the sides, so
  // the road types over them only once the last side shows ticked (the dump
  // is taken on the window's thread between its messages, after that click's
  // own fill).
  ROAD_CHECK(run.WaitForScreen([&](const auto& s) {
               return Ticked(s, kCoe, 1775) && Ticked(s, kCoe, 1778) && !e2e::ControlText(s, kCoe, 1783).empty();
             }),
             run, "the window did not take the scrip and the sides");
  // The revealed quantity follows the quantity while its box is clear.
  // The number of contracts comes first: it sets both halves' quantities to
  // the contracts times the contract size, which the typed ones then replace;
  // ticking and clearing the revealed box makes the revealed one follow again.
  ROAD_CHECK(driver.SetText({kCoe, 1782}, "1") && driver.SetText({kCoe, 1885}, "100") &&
                 driver.SetText({kCoe, 1786}, "101.50") && driver.SetText({kCoe, 1781}, "C001") &&
                 driver.SetText({kCoe, 1788}, "100") && driver.Press({kCoe, 1826}) && driver.Press({kCoe, 1826}) &&
                 driver.SetText({kCoe, 1789}, "102.25"),
             run, driver.Error());
  ROAD_CHECK(driver.Press({kCoe, 1798}), run, driver.Error());
  const std::string zub = (run.Folder() / "zub.journal").string();
  ROAD_CHECK(e2e::WaitUntil(
                 [&] { return e2e::Contains(e2e::ReadText(zub), "order 1011 scrip 500102 qty 100 revealed 100 rate 10150 client C001"); },
                 e2e::RoadWait()),
             run, "no 1011 of the window's values (status \"" + driver.Text({kCoe, 77}).value_or("?") + "\"):\n" + e2e::ReadText(zub));
  ROAD_CHECK(driver.WaitText({kCoe, 77}, "Order Accepted", e2e::RoadWait()), run,
             "cash status: " + driver.Text({kCoe, 77}).value_or("?"));
  const std::string series = FirstSeriesOf(run.Staged().folder / "Master files", kUnderlying);
  const std::string golden = " S|" + series + "|100|10225|GFD|0|O|OWN\n";
  const fs::path orderFolder = run.Staged().folder / "Export" / "Order";
  ROAD_CHECK(!series.empty() && e2e::WaitUntil([&] { return DayFileText(orderFolder) == golden; }, e2e::RoadWait()),
             run, "day file:\n" + DayFileText(orderFolder) + "\nexpected:\n" + golden);
  ROAD_CHECK(driver.WaitText({kCoe, 1796}, "Qorn Order Accepted 1 :" + golden.substr(0, golden.size() - 1),
                             e2e::RoadWait()),
             run, "derivative status: " + driver.Text({kCoe, 1796}).value_or("?") + "\n" +
                      e2e::ReadText(transcript.string()));
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Enabled({kCoe, 1774}).value_or(false) &&
                                         driver.Enabled({kCoe, 1784}).value_or(false) &&
                                         driver.Enabled({kCoe, 1798}).value_or(false); },
                            e2e::RoadWait()),
             run, "the window is not armed again");

  // ---- Lending and borrowing: Borrow, "&Limit" ----
  ROAD_CHECK(driver.Command({"", kMain, 0}, 1877) && driver.WaitWindow({kSlp, 1871}, e2e::RoadWait()), run,
             driver.Error());
  // Borrow fills the rate from the touchline: the typed rate goes in after it.
  ROAD_CHECK(driver.Press({kSlp, 1852}) &&
                 run.WaitForScreen([&](const auto& s) { return Ticked(s, kSlp, 1852); }),
             run, "Borrow is not ticked: " + driver.Error());
  ROAD_CHECK(driver.SetText({kSlp, 1854}, "5") && driver.SetText({kSlp, 1855}, "12.50") &&
                 driver.SetText({kSlp, 1861}, "C002") && driver.Press({kSlp, 1871}),
             run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil(
                 [&] { return e2e::Contains(e2e::ReadText(zub), "order 1011 scrip 590001 qty 5 revealed 5 rate 1250 client C002"); },
                 e2e::RoadWait()),
             run, "no 1011 of the lending window's values:\n" + e2e::ReadText(zub) + "\nstatus: " +
                      driver.Text({kSlp, 77}).value_or("?"));
  ROAD_CHECK(driver.WaitText({kSlp, 77}, "Order Accepted", e2e::RoadWait()), run,
             "lending status: " + driver.Text({kSlp, 77}).value_or("?"));
  run.Stop();
  ROAD_CHECK(e2e::Contains(e2e::ReadText(transcript.string()), "AM_QORN_LOGOFF"), run,
             "the outside program was not told of the log-off:\n" + e2e::ReadText(transcript.string()));
  return 0;
}

TEST(DormantOrderWindowsRoad, CommonOrderAndSlp) { EXPECT_EQ(RunRoad("DormantOrderWindowsRoad"), 0); }

}  // namespace
}  // namespace dormant_order_windows_road

// The broadcast road with every real program: once the session is ready the
// test exchange's feed plays a scripted trading day (kdp-feed --script:
// sessions, the clock across the hour, news, index, open interest and margin
// lists, stretches of the moving market), Kolvin decodes it into the rings
// and kdp applies every record: the caption follows the session, the hourly
// broadcast logs and the index trace fill, and nothing is lost on the way.
// Read back from outside: kdp's screen dump, the installation's log files.
//
// Time and sale, opened through the window driver, lists the staged scrips
// and shows their trades as they come; the ticker takes the day's lines and
// beeps when it first shows one. The open interest window, opened before the
// feed starts, lists each contract of the day's open interest lists once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "common/exchange_clock.h"
#include "ipc/broadcast_rings.h"
#include "ipc/shared_objects.h"
#include "platform/kernel/shared_memory.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/generators/master_generator.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"

namespace broadcast_road {
namespace {

namespace fs = std::filesystem;

constexpr int kOpenInterestCommand = 2963, kOpenInterestList = 2962;

const fs::path kScript = fs::path(KDP_SOURCE_DIR) / "testing" / "exchange" / "scripts" / "broadcast_day.feed";
// The script's stretches of market and its records at the feed's rate, with room.
constexpr auto kScriptSending = std::chrono::seconds(15);

// "" when no slot of any ring is full and rings 1 and 2 read what was written.
std::string RingsLeftFull() {
  std::string left;
  for (int r = 0; r < ipc::kRingCount; ++r) {
    platform::SharedMemory ring = platform::SharedMemory::Open(ipc::kNetProcDataMappingNames[r]);
    const uint8_t* data = ring ? ring.Map() : nullptr;
    if (!data || ring.Size() < sizeof(ipc::NetProcRing)) return "ring " + std::to_string(r + 1) + " not found";
    int full = 0;
    for (const ipc::BroadcastSlot& s : reinterpret_cast<const ipc::NetProcRing*>(data)->slots) full += s.full != 0;
    if (full) left += " ring " + std::to_string(r + 1) + ": " + std::to_string(full) + " full";
  }
  return left;
}

// Every "BroadLogC*.CSV" of the installation: their names, whether each
// starts with the header, and all their lines after it.
struct BroadcastLogs {
  std::vector<std::string> names;
  bool headers = true;
  std::string lines;
};

BroadcastLogs ReadBroadcastLogs(const fs::path& installation) {
  static const std::string header = " Time , MsgType , Message Type Description , Sequence No. , Relevant Fields ";
  BroadcastLogs logs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(installation / "LogFiles" / "Broadcast", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("BroadLogC", 0) != 0 || name.size() < 4 || name.substr(name.size() - 4) != ".CSV") continue;
    logs.names.push_back(name);
    const std::string text = e2e::ReadText(entry.path());
    const size_t end = text.find('\n');
    logs.headers = logs.headers && text.substr(0, end) == header;
    if (end != std::string::npos) logs.lines += text.substr(end + 1);
  }
  return logs;
}

bool HasLineOf(const std::string& lines, int code) {
  return std::regex_search(lines,
                           std::regex("(^|\\n)\\d\\d : \\d\\d : \\d\\d : \\d\\d\\d, " + std::to_string(code) + ", "));
}

constexpr const char* kTimeAndSale = "Time & Sale (Right Click)";
constexpr int kTnsLeftScrips = 8089, kTnsTrades = 8086;
const testdriver::Target ticker{"", "NARVWndClass", 300};

// The ids of the first staged equities, as the stager generated them.
std::vector<std::string> StagedEquityIds(const e2e::RoadRun& run, size_t count) {
  testexchange::MarketPlan plan;
  const ExchangeDateTime now = ExchangeNow();
  plan.date = {now.year, now.month, now.day};
  plan.equities = run.StagedEquities();
  plan.seed = run.StagedSeed();
  const testexchange::GeneratedMarket market = testexchange::GenerateMarket(plan);
  std::vector<std::string> ids;
  for (size_t i = 0; i < count && i < market.equities.size(); ++i) ids.push_back(market.equities[i].id);
  ids.resize(count);
  return ids;
}

// The trade list's rows as text, newest first.
std::vector<std::string> TradeCells(testdriver::Driver& driver, const testdriver::Target& list) {
  std::vector<std::string> rows;
  if (const auto got = driver.Rows(list))
    for (const testdriver::Row& row : *got) {
      std::string line;
      for (const std::string& cell : row.cells) line += cell + "|";
      rows.push_back(line);
    }
  return rows;
}

int RunRoad(const std::string& role) {
  return e2e::RunRoad(role, std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 6 + kScriptSending) +
                                std::chrono::seconds(30));
}

KDP_CHILD_ROLE(BroadcastRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  e2e::RoadOptions options;
  options.broadcastLog = true;
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");

  // Time and sale, opened as the toolbar's button opens it, before the market moves.
  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target mainWindow{"", "NARVWndClass", 0};
  const testdriver::Target leftScrips{kTimeAndSale, kTnsLeftScrips}, trades{kTimeAndSale, kTnsTrades};
  ROAD_CHECK(driver.Command(mainWindow, 8085), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow(leftScrips, e2e::RoadWait()), run, driver.Error());
  const std::optional<std::vector<testdriver::Row>> watched = driver.Rows(leftScrips);
  ROAD_CHECK(watched && watched->size() == 4, run,
             "TNSALES does not list the four staged scrips: " +
                 (watched ? std::to_string(watched->size()) + " rows" : driver.Error()));
  const std::vector<std::string> ids = StagedEquityIds(run, 4);
  for (size_t i = 0; i < watched->size(); ++i)
    ROAD_CHECK(!(*watched)[i].cells.empty() && (*watched)[i].cells[0].find(ids[i]) != std::string::npos, run,
               "TNSALES row " + std::to_string(i) + " is not " + ids[i]);

  // The open interest window, as Shift+F3 opens it: empty until the list comes.
  const testdriver::Target openInterest{"Derivative Open Interest (OI)", kOpenInterestList};
  ROAD_CHECK(driver.Command(mainWindow, kOpenInterestCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow(openInterest, e2e::RoadWait()), run, "no open interest window: " + driver.Error());

  ROAD_CHECK(run.StartFeed({"--script", kScript.string()}), run, run.Error());
  // The first scrip's trades arrive while the market moves: two dumps of the
  // trade list, the second after more trades came in.
  std::vector<std::string> firstTrades, laterTrades;
  ROAD_CHECK(e2e::WaitUntil([&] { return !(firstTrades = TradeCells(driver, trades)).empty(); }, e2e::RoadWait()), run,
             "no trade rows in TNSALES");
  ROAD_CHECK(e2e::WaitUntil([&] { return (laterTrades = TradeCells(driver, trades)) != firstTrades; }, e2e::RoadWait()),
             run, "the trade rows of TNSALES did not change");
  ROAD_CHECK(run.WaitForFeedEnd(kScriptSending), run, "the scripted feed did not end by itself: " + run.FeedOutput());

  // The script ends in the continuous session: the caption says so.
  std::string caption;
  ROAD_CHECK(run.WaitForScreen([&](const std::vector<platform::InspectRecord>& screen) {
    caption = e2e::MainCaption(screen);
    return caption.find("    Continuous  ") != std::string::npos;
  }),
             run, "the caption does not follow the session: \"" + caption + "\"");
  ROAD_CHECK(caption.find("Sett.No :") != std::string::npos, run, "no settlement in the caption: " + caption);

  std::string left;
  ROAD_CHECK(e2e::WaitUntil([&] { return (left = RingsLeftFull()).empty() || !run.KdpRunning(); }, e2e::RoadWait()) &&
                 left.empty(),
             run, "the rings were not emptied:" + left);
  ROAD_CHECK(run.KdpRunning(), run, "kdp ended");

  // The hourly broadcast logs: each with its header, between them the
  // touchlines, market pictures and time broadcasts of the day.
  const fs::path installation = run.Staged().folder;
  BroadcastLogs logs;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   logs = ReadBroadcastLogs(installation);
                   return HasLineOf(logs.lines, 1901) && HasLineOf(logs.lines, 1906) && HasLineOf(logs.lines, 1908);
                 },
                 e2e::RoadWait()),
             run, "the broadcast logs lack a 1901, 1906 or 1908 line:\n" + logs.lines.substr(0, 4000));
  ROAD_CHECK(!logs.names.empty() && logs.headers, run, "a broadcast log without its header");
  ROAD_CHECK(logs.names.size() >= 2, run, "the scripted hours did not start a new log");
  // One kind of each ring beyond the pictures: the scripted open interest and margin lists.
  ROAD_CHECK(HasLineOf(logs.lines, 1949) && HasLineOf(logs.lines, 2016), run, "no 1949 or 2016 line in the logs");
  for (const char* session : {"1905, Session Change Broadcast, , 5", "1905, Session Change Broadcast, , 3"})
    ROAD_CHECK(logs.lines.find(session) != std::string::npos, run, std::string("no log line \"") + session + "\"");

  // The index trace: the flagship index's points, one "Two" line each.
  const fs::path trace = installation / "LogFiles" / "Broadcast" / "IndexBcast.Txt";
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::ReadText(trace).find("\nTwo") != std::string::npos; }, e2e::RoadWait()),
             run, "no \"Two\" line in IndexBcast.Txt:\n" + e2e::ReadText(trace));

  // The open interest rows: one per contract, the first named twice by the
  // script's list included, each logged once in "OIBCast.csv".
  testexchange::MarketPlan plan;
  const ExchangeDateTime now = ExchangeNow();
  plan.date = {now.year, now.month, now.day};
  plan.equities = run.StagedEquities();
  plan.seed = run.StagedSeed();
  const testexchange::GeneratedMarket market = testexchange::GenerateMarket(plan);
  ROAD_CHECK(market.derivativeContracts.size() >= 2, run, "the staged market has fewer than two contracts");
  const std::string oi = e2e::ReadText(installation / "LogFiles" / "Broadcast" / "OIBCast.csv");
  const std::string first = std::to_string(market.derivativeContracts[0].code) + ",";
  size_t rows = 0;
  std::istringstream oiLines(oi);
  for (std::string line; std::getline(oiLines, line);) rows += line.rfind(first, 0) == 0;
  ROAD_CHECK(rows == 1, run,
             "contract " + first + " has " + std::to_string(rows) + " lines in OIBCast.csv:\n" + oi.substr(0, 2000));

  // The open interest window lists every contract the day's open interest
  // lists named (the script's and the moving market's) once, the script's
  // first two among them, each with its six cells.
  const std::string c0 = std::to_string(market.derivativeContracts[0].code);
  const std::string c1 = std::to_string(market.derivativeContracts[1].code);
  std::optional<std::vector<testdriver::Row>> oiRows;
  auto oiText = [&] {
    std::string text = oiRows ? std::to_string(oiRows->size()) + " rows\n" : "no rows: " + driver.Error() + "\n";
    if (oiRows)
      for (const testdriver::Row& row : *oiRows) {
        for (const std::string& cell : row.cells) text += cell + "|";
        text += "\n";
      }
    return text.substr(0, 3000);
  };
  auto listedOnce = [&] {
    std::map<std::string, int> seen;
    for (const testdriver::Row& row : *oiRows) {
      if (row.cells.size() != 6) return false;
      ++seen[row.cells[0]];
    }
    return seen[c0] == 1 && seen[c1] == 1 && seen.size() == oiRows->size();
  };
  ROAD_CHECK(e2e::WaitUntil([&] { return (oiRows = driver.Rows(openInterest)) && listedOnce(); }, e2e::RoadWait()),
             run, "the open interest window does not list " + c0 + " and " + c1 + " once each:\n" + oiText());

  // ---- The time-and-sale and ticker checks of this road go here. ----
  // The ticker: the session changes and the news of the day beside the two
  // welcome lines, and the first showing of a new line beeps.
  std::optional<std::vector<testdriver::Row>> tickerLines;
  ROAD_CHECK(
      e2e::WaitUntil([&] { return (tickerLines = driver.Rows(ticker)) && tickerLines->size() > 2; }, e2e::RoadWait()),
      run, "the ticker holds only its welcome lines");
  const std::string beep = "beep pid=" + std::to_string(run.KdpPid());
  ROAD_CHECK(e2e::WaitUntil([&] { return run.Boxes().find(beep) != std::string::npos; }, e2e::RoadWait()), run,
             "the ticker did not beep for a new line");

  const std::string drops = e2e::KolvinDropRows(installation);
  ROAD_CHECK(drops.empty(), run, "Kolvin lost records:\n" + drops);
  run.Stop();
  return 0;
}

TEST(BroadcastRoad, TheWorkstationFollowsAScriptedTradingDay) { EXPECT_EQ(RunRoad("BroadcastRoad"), 0); }

}  // namespace
}  // namespace broadcast_road

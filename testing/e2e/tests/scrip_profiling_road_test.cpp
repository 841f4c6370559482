// The scrip profiling window with every real program. Staged: profile 1
// also holds a stock call, kept dynamic in "DynamicProf1.dyn" under an index
// of another day, beside an expired contract's row and a row of a scrip
// profile 1 lacks; a read-only exchange profile file. At log-on the dynamic
// file keeps the call alone, under today's index. The trader
// opens the profiles strip (1427) and "&Scrips": "Scrip Profiling" lists the
// equities; "S&earch" for a stock's options lists them; "Se&lect All",
// "&Add" and "A&pply" put them in profile 1, and the market watch counts
// them; "Save &Def" writes "MarketWatch1.spr". With the stock held between
// its strikes, ITM 1 and OTM 2 list the in- and out-of-the-money strikes,
// and the dynamic call shows its kept moneyness. "&Save As" over the
// exchange's file is refused. "L&oad" of a file with a
// 15-character name names profile 1 by its first 12 characters, and
// "Save &Def" writes the names file. A second start shows the saved profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/exchange_clock.h"
#include "testing/driver/driver.h"
#include "testing/exchange/control_server.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/e2e/tests/road_text.h"
#include "testing/generators/master_generator.h"
#include "testing/support/child_process.h"

namespace scrip_profiling_road {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWindow = "Scrip Profiling";
constexpr int kProfilesCommand = 1427, kScripsButton = 1813;
constexpr int kSegment = 9209, kProduct = 9211, kAsset = 9214, kSearch = 9216, kExisting = 9233;
constexpr int kAvailable = 9226, kSelectAll = 9271, kAdd = 9228, kProfile1 = 9229, kPopulated = 9234;
constexpr int kProfiled = 9227, kLoad = 9222, kSaveDef = 9224, kApply = 9225, kStatus = 9235;
constexpr int kTouchlineProfile1 = 8037, kItm = 9260, kOtm = 9261, kSaveAs = 9223;
constexpr int kCode = 1, kMoneyness = 5;
constexpr int kLogonDetailsOk = 424, kWorkspaceScripProfileEntry = 15;  // the lists' "Sc Cd" and "Moneyness" columns
constexpr const char* kLoadedName = "FIFTEENCHARSXYZ";  // 15 characters

std::string Padded(std::string id) {
  id.resize(39, ' ');
  return id;
}

const testexchange::GeneratedContract* StockCall(const testexchange::GeneratedMarket& market, int which) {
  for (const testexchange::GeneratedContract& c : market.derivativeContracts)
    if (c.instrument == "SO" && c.optionType == "CE" && which-- == 0) return &c;
  return nullptr;
}

std::string ContractId(const testexchange::GeneratedContract& c) { return c.contractId.substr(0, 11); }

std::string RowsText(const std::optional<std::vector<testdriver::Row>>& rows) {
  if (!rows) return "no rows ";
  std::string text;
  for (const testdriver::Row& row : *rows) text += (row.cells.empty() ? std::string("-") : row.cells[0]) + "|";
  return text + " ";
}

// The touchline's count from its caption "... (Count :N)"; -1 without it.
int TouchlineCount(testdriver::Driver& driver) {
  for (const testdriver::Window& w : driver.Windows()) {
    const size_t at = w.text.find("Touchline -- ");
    const size_t count = w.text.find("(Count :");
    if (w.id == 0 && at != std::string::npos && count != std::string::npos) return std::atoi(w.text.c_str() + count + 8);
  }
  return -1;
}

// A dynamic file line: code, period, kind, expiry, asset, scrip master index, strike, moneyness.
std::string DynamicLine(const testexchange::GeneratedContract& c, const std::string& index, const std::string& moneyness) {
  return std::to_string(c.code) + ",M,C,2026-12-31," + c.symbol + "," + index + "," + std::to_string(c.strikeColumn) +
         "," + moneyness + "\n";
}

std::string Rupees(int64_t hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                static_cast<long long>(hundredths % 100));
  return text;
}

// Waits until the control's text holds `part`.
bool WaitContaining(testdriver::Driver& driver, const testdriver::Target& target, const std::string& part) {
  return e2e::WaitUntil([&] { return e2e::Contains(driver.Text(target).value_or(""), part); }, e2e::RoadWait());
}

// The touchline's caption up to its word Touchline, as a title pattern (its name and count change).
std::string TouchlineTitle(testdriver::Driver& driver) {
  for (const testdriver::Window& w : driver.Windows())
    if (w.id == 0 && w.text.find("Touchline -- ") != std::string::npos)
      return w.text.substr(0, w.text.find("Touchline") + 9) + "*";
  return "*";
}

KDP_CHILD_ROLE(ScripProfilingRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  testexchange::MarketPlan plan;
  const ExchangeDateTime now = ExchangeNow();
  plan.date = {now.year, now.month, now.day};
  plan.equities = run.StagedEquities();
  plan.seed = run.StagedSeed();
  const testexchange::GeneratedMarket market = testexchange::GenerateMarket(plan);
  const testexchange::GeneratedContract* kept = StockCall(market, 0);
  ROAD_CHECK(kept, run, "the staged market has no stock call");
  const testexchange::GeneratedContract* elsewhere = StockCall(market, 1);
  ROAD_CHECK(elsewhere, run, "the staged market has no second stock call");
  constexpr const char* kStaleIndex = "54321";  // no index of today's master
  const fs::path loaded = run.Folder() / (std::string(kLoadedName) + ".spr");
  const std::vector<std::string> loadedIds = {market.equities[1].id, market.equities[2].id};

  e2e::RoadOptions options;
  const fs::path exchangeFile = run.Staged().folder / "PROFILE" / "NARVEXCH.SPR";
  options.boxScript = "open \"LOAD FILE\" -> \"" + loaded.string() + "\"\nsave \"*\" -> \"" + exchangeFile.string() + "\"\n";
  options.beforeKdp = [&] {
    const fs::path profile = run.Staged().folder / "PROFILE";
    std::ofstream(profile / "MarketWatch1.spr", std::ios::app | std::ios::binary) << Padded(ContractId(*kept)) << "\r\n";
    testexchange::GeneratedContract expired = *kept;
    expired.code = 1999999;
    std::ofstream(profile / "DynamicProf1.dyn", std::ios::binary)
        << DynamicLine(*kept, kStaleIndex, "ATM") << DynamicLine(expired, "7", "ITM") << DynamicLine(*elsewhere, "8", "OTM");
    std::ofstream(profile / "NARVEXCH.SPR", std::ios::binary) << Padded(market.equities[0].id) << "\r\n";
    fs::permissions(profile / "NARVEXCH.SPR", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::ofstream file(loaded, std::ios::binary);
    for (const std::string& id : loadedIds) file << id << "\r\n";
    return bool(file);
  };
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("session ready (user category 0)"), run, "the session did not become ready");
  const fs::path profile = run.Staged().folder / "PROFILE";

  // The log-on pass: the expired row and the row of another profile's scrip
  // gone, the call under today's index, its moneyness kept (no price yet).
  const fs::path dynamicFile = profile / "DynamicProf1.dyn";
  std::string dynamic;
  auto reconciled = [&] {
    dynamic = e2e::ReadText(dynamicFile);
    const std::string head = DynamicLine(*kept, "", "").substr(0, DynamicLine(*kept, "", "").find(",,") + 1);
    if (dynamic.rfind(head, 0) != 0 || std::count(dynamic.begin(), dynamic.end(), '\n') != 1) return false;
    const std::string index = dynamic.substr(head.size(), dynamic.find(',', head.size()) - head.size());
    return !index.empty() && index != kStaleIndex && index.find_first_not_of("0123456789") == std::string::npos &&
           dynamic == DynamicLine(*kept, index, "ATM");
  };
  ROAD_CHECK(e2e::WaitUntil(reconciled, e2e::RoadWait()), run, "DynamicProf1.dyn after the log-on:\n" + dynamic);

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main{"", "NARVWndClass", 0};
  auto open = [&](testdriver::Driver& d) {
    return d.Command(main, kProfilesCommand) && d.WaitWindow({"", kScripsButton}, e2e::RoadWait()) &&
           d.Press({"", kScripsButton}) && d.WaitWindow({kWindow, kAvailable}, e2e::RoadWait());
  };
  ROAD_CHECK(open(driver), run, "no scrip profiling window: " + driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(driver.Text({kWindow, kExisting}).value_or(""), " - Equity"); },
                            e2e::RoadWait()),
             run, "Existing Scrips: " + driver.Text({kWindow, kExisting}).value_or(driver.Error()));

  // The stock's options.
  ROAD_CHECK(driver.Choose({kWindow, kSegment}, 2) && driver.Choose({kWindow, kProduct}, 4) &&
                 driver.Choose({kWindow, kAsset}, 1),
             run, driver.Error());
  // The choices enable S&earch as the window takes them.
  ROAD_CHECK(e2e::WaitUntil([&] { return driver.Press({kWindow, kSearch}); }, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(WaitContaining(driver, {kWindow, kStatus}, "Record(s) filtered."), run,
             "S&earch: " + driver.Text({kWindow, kStatus}).value_or(driver.Error()));
  const std::optional<std::vector<testdriver::Row>> found = driver.Rows({kWindow, kAvailable});
  ROAD_CHECK(found && !found->empty(), run, "no rows found: " + driver.Error());

  // Into profile 1 and onto the market watch.
  const int before = TouchlineCount(driver);
  ROAD_CHECK(driver.Press({kWindow, kSelectAll}) &&
                 WaitContaining(driver, {kWindow, kStatus}, "Scrip(s) selected"),
             run, "Se&lect All: " + driver.Text({kWindow, kStatus}).value_or(driver.Error()));
  ROAD_CHECK(driver.Press({kWindow, kAdd}) && WaitContaining(driver, {kWindow, kStatus}, "Scrip/s Added"),
             run, "&Add: " + driver.Text({kWindow, kStatus}).value_or(driver.Error()));
  ROAD_CHECK(driver.Press({kWindow, kApply}) &&
                 driver.WaitText({kWindow, kStatus}, "SCRIP PROFILE CHANGED", e2e::RoadWait()),
             run, "A&pply: " + driver.Text({kWindow, kStatus}).value_or(driver.Error()));
  ROAD_CHECK(e2e::WaitUntil([&] { return TouchlineCount(driver) > before; }, e2e::RoadWait()), run,
             "the market watch count stayed " + std::to_string(before) + ": " + std::to_string(TouchlineCount(driver)));

  // "Save &Def": the profile's ids, 39 characters a line, CR LF.
  const fs::path watchFile = profile / "MarketWatch1.spr";
  const std::string populated = driver.Text({kWindow, kPopulated}).value_or("");
  ROAD_CHECK(driver.Press({kWindow, kSaveDef}), run, driver.Error());
  auto savedRows = [&] {
    const std::string text = e2e::ReadText(watchFile);
    size_t rows = 0;
    for (size_t at = 0; at < text.size(); at += 41, ++rows)
      if (text.size() < at + 41 || text.compare(at + 39, 2, "\r\n") != 0) return size_t(0);
    return rows;
  };
  ROAD_CHECK(e2e::WaitUntil([&] { return std::to_string(savedRows()) == populated; }, e2e::RoadWait()), run,
             "MarketWatch1.spr (" + populated + " scrips shown):\n" + e2e::ReadText(watchFile));
  ROAD_CHECK(e2e::Contains(e2e::ReadText(watchFile), Padded(ContractId(*kept)) + "\r\n"), run, "the kept call is not saved");

  // The searched stock held between its two lowest strikes, a step above the
  // lowest plus an eighth: ITM 1 and OTM 2 of the chosen expiry list the
  // next strike's call and the put above it, then the two calls and the two
  // puts out of the money (as far as strikes go).
  std::map<std::string, const testexchange::GeneratedContract*> byCode;
  for (const testexchange::GeneratedContract& c : market.derivativeContracts) byCode[std::to_string(c.code)] = &c;
  const auto searched = byCode.find((*found)[0].cells.size() > kCode ? (*found)[0].cells[kCode] : "");
  ROAD_CHECK(searched != byCode.end(), run, "the search's first row is no contract of the market: " + RowsText(found));
  const int32_t asset = searched->second->asset;
  std::set<int64_t> strikeSet;
  for (const testexchange::GeneratedContract& c : market.derivativeContracts)
    if (c.asset == asset && c.instrument == "SO") strikeSet.insert(c.strikeColumn);
  const std::vector<int64_t> strikes(strikeSet.begin(), strikeSet.end());
  ROAD_CHECK(strikes.size() >= 3, run, "the stock has fewer than three strikes");
  const int64_t step = strikes[1] - strikes[0], held = strikes[1] + step / 8;
  std::set<std::string> ladderCodes;
  // Of the contracts the first search listed (the expiry the asset chose).
  for (const testdriver::Row& row : *found) {
    const auto listedContract = byCode.find(row.cells.size() > kCode ? row.cells[kCode] : "");
    if (listedContract == byCode.end()) continue;
    const testexchange::GeneratedContract& c = *listedContract->second;
    if (c.asset != asset || c.instrument != "SO") continue;
    const bool call = c.optionType == "CE";
    const int64_t k = c.strikeColumn;
    const bool listed = call ? (k == strikes[1] || k == strikes[2] || (strikes.size() > 3 && k == strikes[3]))
                             : (k == strikes[0] || k == strikes[1] || k == strikes[2]);
    if (listed) ladderCodes.insert(std::to_string(c.code));
  }
  const std::string feedControl = std::string("@spf-") + std::getenv("KDP_NAMESPACE");
  ROAD_CHECK(run.StartFeed({"--control", feedControl}), run, run.Error());
  auto hold = [&](int32_t scrip) {
    return testexchange::AskControl(feedControl, "price " + std::to_string(scrip) + " " + Rupees(held),
                                    std::chrono::seconds(10))
               .value_or("")
               .rfind("ok", 0) == 0;
  };
  ROAD_CHECK(e2e::WaitUntil([&] { return hold(asset) && hold(kept->asset); }, e2e::RoadWait()), run,
             "the feed did not hold " + std::to_string(asset) + " at " + Rupees(held) + ": " + run.FeedOutput());
  std::optional<std::vector<testdriver::Row>> moneyness;
  std::string listedCodes;
  auto ladder = [&] {
    if (!driver.SetText({kWindow, kItm}, "1") || !driver.SetText({kWindow, kOtm}, "2") ||
        !driver.Press({kWindow, kSearch}) || !WaitContaining(driver, {kWindow, kStatus}, "Record(s) filtered."))
      return false;
    moneyness = driver.Rows({kWindow, kAvailable});
    if (!moneyness) return false;
    std::set<std::string> codes;
    listedCodes.clear();
    for (const testdriver::Row& row : *moneyness) {
      if (row.cells.size() <= kMoneyness) return false;
      const auto c = byCode.find(row.cells[kCode]);
      if (c == byCode.end()) return false;
      const bool call = c->second->optionType == "CE";
      const bool in = call ? c->second->strikeColumn < held : c->second->strikeColumn > held;
      listedCodes += row.cells[kCode] + ":" + row.cells[kMoneyness] + " ";
      // The price reached the workstation once every cell reads it.
      if (row.cells[kMoneyness] != (in ? "ITM" : "OTM")) return false;
      codes.insert(row.cells[kCode]);
    }
    return codes == ladderCodes &&
           e2e::Contains(driver.Text({kWindow, kStatus}).value_or(""), std::to_string(ladderCodes.size()) + " Record(s) filtered.");
  };
  ROAD_CHECK(e2e::WaitUntil(ladder, e2e::RoadWait()), run,
             "ITM 1 and OTM 2 at " + Rupees(held) + " listed " + listedCodes + "(" + std::to_string(ladderCodes.size()) +
                 " ladderCodes), status " + driver.Text({kWindow, kStatus}).value_or(driver.Error()));

  // The dynamic call keeps the moneyness of its row (under today's index),
  // where the price alone makes it in the money.
  std::string keptCell;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   const std::optional<std::vector<testdriver::Row>> rows = driver.Rows({kWindow, kProfiled});
                   if (!rows) return false;
                   for (const testdriver::Row& row : *rows)
                     if (row.cells.size() > kMoneyness && row.cells[kCode] == std::to_string(kept->code))
                       keptCell = row.cells[kMoneyness];
                   return keptCell == "ATM";
                 },
                 e2e::RoadWait()),
             run, "the dynamic call's moneyness reads \"" + keptCell + "\"");

  // "&Save As" over the exchange's read-only file: refused, the file as it was.
  const std::string exchangeText = e2e::ReadText(exchangeFile);
  ROAD_CHECK(driver.Press({kWindow, kSaveAs}), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::Contains(run.Boxes(), "Cannot replace Exchange Provided SPR Files."); },
                            e2e::RoadWait()),
             run, "&Save As over the exchange's file: " + driver.Text({kWindow, kStatus}).value_or(driver.Error()));
  ROAD_CHECK(e2e::ReadText(exchangeFile) == exchangeText, run, "the exchange's file changed");

  // "L&oad" names the profile by the file's first 12 characters; "Save &Def" writes the names. The
  // buttons come back when the command before has ended, a little after its file or box.
  auto enabled = [&](int button) {
    return e2e::WaitUntil([&] { return driver.Enabled({kWindow, button}).value_or(false); }, e2e::RoadWait());
  };
  ROAD_CHECK(enabled(kLoad), run, "\"L&oad\" stays disabled after \"&Save As\"");
  ROAD_CHECK(driver.Press({kWindow, kLoad}), run, driver.Error());
  ROAD_CHECK(driver.WaitText({kWindow, kProfile1}, "FIFTEENCHARS", e2e::RoadWait()), run,
             "MW # 1 reads " + driver.Text({kWindow, kProfile1}).value_or(driver.Error()));
  const std::string touchline = TouchlineTitle(driver);
  ROAD_CHECK(driver.WaitText({touchline, kTouchlineProfile1}, "FIFTEENCHARS", e2e::RoadWait()), run,
             "the touchline's button reads " + driver.Text({touchline, kTouchlineProfile1}).value_or(driver.Error()));
  ROAD_CHECK(e2e::Contains(driver.Text({kWindow, kStatus}).value_or(""), std::string(kLoadedName) + " Loaded"), run,
             "L&oad: " + driver.Text({kWindow, kStatus}).value_or(driver.Error()));
  ROAD_CHECK(enabled(kSaveDef), run, "\"Save &Def\" stays disabled after \"L&oad\"");
  ROAD_CHECK(driver.Press({kWindow, kSaveDef}), run, driver.Error());
  std::string names(120, '\0');
  names.replace(0, 12, "FIFTEENCHARS");
  names.replace(40, 6, "MW # 2");
  names.replace(80, 6, "MW # 3");
  ROAD_CHECK(e2e::WaitUntil([&] { return e2e::ReadText(profile / "TProfile1.kdp") == names; }, e2e::RoadWait()), run,
             "TProfile1.kdp is not the three names");
  std::string expected;
  for (const std::string& id : loadedIds) expected += Padded(id) + "\r\n";
  ROAD_CHECK(e2e::ReadText(watchFile) == expected, run, "MarketWatch1.spr after L&oad:\n" + e2e::ReadText(watchFile));

  // A second start shows the saved profile under its name, the window
  // reopened by the trader's saved workspace (its sixteenth entry).
  {
    std::string workspace;
    for (int entry = 0; entry < kWorkspaceScripProfileEntry; ++entry) workspace += "[W" + std::to_string(entry) + "]\r\n0\r\n";
    workspace += "[SCRIPPROFILE]\r\n1\r\n";
    std::ofstream(profile / "Wrkspc1001_101.ini", std::ios::binary) << workspace;
  }
  ROAD_CHECK(run.RestartKdp(), run, run.Error());
  testdriver::Driver again(run.KdpPid(), (run.Folder() / "inspect").string());
  std::string why;
  ROAD_CHECK(e2e::LogOnThroughBox(run, again, why), run, "the second log-on: " + why);
  ROAD_CHECK(again.WaitWindow({"Logon Details", kLogonDetailsOk}, e2e::RoadWait()) &&
                 again.Press({"Logon Details", kLogonDetailsOk}),
             run, "the log-on details' OK: " + again.Error());
  ROAD_CHECK(again.WaitWindow({kWindow, kAvailable}, e2e::RoadWait()), run,
             "the workspace did not show the scrip profiling window: " + again.Error());
  ROAD_CHECK(again.WaitText({kWindow, kProfile1}, "FIFTEENCHARS", e2e::RoadWait()), run,
             "MW # 1 after the restart: " + again.Text({kWindow, kProfile1}).value_or(again.Error()));
  std::optional<std::vector<testdriver::Row>> rows;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   rows = again.Rows({kWindow, kProfiled});
                   return rows && rows->size() == loadedIds.size() && !(*rows)[0].cells.empty() &&
                          (*rows)[0].cells[0] == loadedIds[0];
                 },
                 e2e::RoadWait()),
             run, "the profiled list after the restart: " + RowsText(rows) + again.Error());
  return 0;
}

TEST(ScripProfilingRoad, DynamicRowsAtLogOnSearchAddApplySaveLoadAndASecondStart) {
  EXPECT_EQ(e2e::RunRoad("ScripProfilingRoad", std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 4) +
                                                   std::chrono::seconds(30)),
            0);
}

}  // namespace
}  // namespace scrip_profiling_road

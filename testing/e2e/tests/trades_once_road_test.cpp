// Every confirmation lands once, with every real program and the older host:
// two orders the sample trader rested before its log-on come with the order
// download; the older host sends one trade confirmation of three fills whose
// middle one names a scrip the master does not hold: the first and third fill
// their orders and are listed, the log names the unknown one. Then, with
// "CP DETAILS" of the client open, a batch rectification moves one trade to
// another client: the details and the client-wise rows follow it. Last, the
// day's trade files cannot be written at the log-off (the folder takes no new
// file): kdp says so and offers to write again; with the folder usable again
// the files hold every trade. And a trader's and an administrator's station
// on one exchange: only the trader's books the trader's confirmation, and the
// trader's rectification refreshes its windows with the administrator's on;
// then the administrator rectifies a trade of the trader's client from the
// admin trade view's panel, and the trader's windows follow the exchange's
// notice of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/messages.h"
#include "testing/driver/driver.h"
#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_logon.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/exchange/control_server.h"
#include "testing/support/child_process.h"

namespace trades_once_road {
namespace {

using namespace orderroad;
namespace fs = std::filesystem;

constexpr const char* kTrades = "Saudas";
constexpr int kTradesList = 2998, kTradesCommand = 1418, kTradesCount = 535;
constexpr int kClientCell = 4, kOrderIdCell = 6, kTradeNumberCell = 7, kClientTypeCell = 8;
constexpr int kPendingOrderIdCell = 8;
constexpr const char* kClientWise = "Net Position - Client Wise";
constexpr int kClientWiseList = 760, kClientWiseCommand = 1424;
constexpr int kClientDetailsList = 620, kDetailsNetQtyCell = 6;
constexpr const char* kLogonDetails = "Logon Details";
constexpr int kLogonDetailsOk = 424;
constexpr int32_t kUnknownScrip = 999999;
constexpr int64_t kHighestRectifiedRate = 214000;  // paise: a rectification line's rate x 100 stays within 21,400,000
constexpr const char* kOtherClient = "CL02";
constexpr size_t kHeader = 24, kRecord = 144;
constexpr const char* kAdminView = "Admin Trade View";
constexpr int kAdminViewCommand = 1418, kAdminList = 2421, kAdminReplyLine = 2424, kAdminClientCell = 5;
constexpr int kPanelNewClient = 9100, kPanelRectify = 9102, kPanelStatus = 9111, kPanelSaveTrades = 9113;
constexpr const char* kAdminClient = "CL03";

const testdriver::Row* RowWith(const std::vector<testdriver::Row>& rows, size_t cell, const std::string& text) {
  for (const testdriver::Row& r : rows)
    if (r.cells.size() > cell && r.cells[cell] == text) return &r;
  return nullptr;
}

std::string Digits(const std::string& text) {
  size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  return text.substr(0, n);
}

// The one file of `folder` whose name starts with `prefix` (empty path when not one).
fs::path OneFile(const fs::path& folder, const std::string& prefix) {
  fs::path found;
  int count = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && name.find(".new") == std::string::npos) found = e.path(), ++count;
  }
  return count == 1 ? found : fs::path();
}

// With CP DETAILS of the client open on both lots, a batch rectification
// moves trade 880001 (a row of `trades`) to another client: the details drop
// it, the client-wise rows follow. False with the reason in `why`.
bool MoveTradeWithDetailsOpen(testdriver::Driver& driver, const fs::path& file,
                              const std::vector<testdriver::Row>& trades, const std::string& code, int32_t lot,
                              const std::string& rate, std::string& why) {
  const testdriver::Target main("", "NARVWndClass", 0);
  const testdriver::Target clientWise{kClientWise, kClientWiseList};
  const testdriver::Target details{std::string("Net Position Details - ") + kClientId + "*", kClientDetailsList};
  const std::string qty = std::to_string(lot);
  std::string seen;
  auto failed = [&](const std::string& reason) {
    why = reason;
    return false;
  };
  auto detailsHold = [&](const std::string& quantity) {
    return WaitForRows(driver, details,
                       [&](const std::vector<testdriver::Row>& rows) {
                         return rows.size() == 1 && rows[0].cells.size() > kDetailsNetQtyCell &&
                                rows[0].cells[kDetailsNetQtyCell] == quantity;
                       },
                       seen);
  };
  if (!driver.Command(main, kClientWiseCommand) || !driver.WaitWindow({kClientWise}, e2e::RoadWait()))
    return failed(driver.Error());
  if (!WaitForRows(driver, clientWise,
                   [&](const std::vector<testdriver::Row>& rows) { return rows.size() == 1 && RowWith(rows, 0, kClientId); },
                   seen))
    return failed("the client-wise window does not hold the client's row:\n" + seen);
  if (!driver.DoubleClickRow(clientWise, 0)) return failed(driver.Error());
  if (!detailsHold(std::to_string(2 * lot))) return failed("CP DETAILS of the client does not hold both lots:\n" + seen);
  const testdriver::Row* moved = RowWith(trades, kTradeNumberCell, "880001");
  if (!moved) return failed("no row of trade 880001");
  std::ofstream(file) << "TraderId,B/S,Qty,ScripCode,Rate,TransactionId,Trade Id,ClientId,ClientType,"
                         "NewClientId,NewClientType\n"
                      << "101,B," << qty << "," << code << "," << rate << "," << Digits(moved->cells[kOrderIdCell])
                      << ",880001," << moved->cells[kClientCell] << "," << moved->cells[kClientTypeCell] << ","
                      << kOtherClient << ",\n";
  if (!SubmitRectificationFile(driver, file, 1, "Selected : 1 Submitted : 1", why)) return false;
  // The old client's details and rows drop the trade; the new client's row gains it.
  if (!detailsHold(qty)) return failed("CP DETAILS of the old client still holds the moved trade:\n" + seen);
  if (!WaitForRows(driver, clientWise,
                   [&](const std::vector<testdriver::Row>& rows) {
                     return rows.size() == 2 && RowWith(rows, 0, kClientId) && RowWith(rows, 0, kOtherClient);
                   },
                   seen))
    return failed("the client-wise rows do not follow the moved trade:\n" + seen);
  return true;
}

KDP_CHILD_ROLE(TradesOnceRoad) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  const std::string control = std::string("@to-") + std::getenv("KDP_NAMESPACE");
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  const fs::path file = run.Folder() / "rectify.csv";
  e2e::RoadOptions options;
  options.exchangeArguments = {"--journal", Journal(run).string(), "--equities", "12", "--seed", "1",
                               "--control", control};
  // The failed write's question is answered after a while: the road makes the folder usable meanwhile.
  options.boxScript = std::string(kOrderQuestionAnswers) + "open \"*\" -> \"" + file.string() + "\"\n" +
                      "\"Trade Files\" \"Trade files could not be written*\" -> RETRY after 6000ms\n";
  options.launcherToken = false;
  options.olderHost = true;
  ROAD_CHECK(run.Start(options), run, run.Error());
  ROAD_CHECK(run.WaitForLog("start-up complete"), run, "kdp did not finish its start-up");
  const std::optional<Pick> pick = PickEquity(StagedMarket(run));
  ROAD_CHECK(pick.has_value(), run, "the staged market has no ordinary equity with a reference price");
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  const std::string code = std::to_string(pick->equity.code);
  const int64_t paise = pick->reference.price - 5 * pick->reference.tick;
  std::vector<std::string> orders;
  for (int i = 0; i < 2; ++i) {
    const std::string rested = ask("rest 1001 101 EQ " + code + " B " + std::to_string(lot) + " " + Rupees(paise) +
                                   " " + kClientId);
    ROAD_CHECK(rested.rfind("ok order ", 0) == 0, run, "the exchange did not rest the order: " + rested);
    orders.push_back(rested.substr(9, rested.find(' ', 9) - 9));
  }

  testdriver::Driver driver(run.KdpPid(), (run.Folder() / "inspect").string());
  const testdriver::Target main("", "NARVWndClass", 0);
  std::string why, seen;
  ROAD_CHECK(e2e::LogOnThroughBox(run, driver, why), run, why);
  // The trader closes "Logon Details": its OK starts the main window's position refresh timer.
  ROAD_CHECK(driver.WaitWindow({kLogonDetails, kLogonDetailsOk}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(driver.Press({kLogonDetails, kLogonDetailsOk}), run, driver.Error());
  ROAD_CHECK(run.StartFeed(), run, run.Error());
  ROAD_CHECK(driver.Key(main, platform::VK_F4), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kPending}, e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(WaitForRows(driver, {kPending, kPendingList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           return RowWith(rows, kPendingOrderIdCell, orders[0] + "L") &&
                                  RowWith(rows, kPendingOrderIdCell, orders[1] + "L");
                         },
                         seen),
             run, "the order download does not list the two rested orders:\n" + seen);

  // One confirmation of three fills; the middle one's scrip is unknown.
  // The fills come at or below the limit, within the highest rate a rectification file may name.
  const int64_t filled = std::min<int64_t>(paise, kHighestRectifiedRate);
  const std::string rate = std::to_string(filled), qty = std::to_string(lot);
  const std::string sent = ask("zub confirm " + code + ":" + orders[0] + ":" + qty + ":" + rate + ":880001:" +
                               kClientId + " " + std::to_string(kUnknownScrip) + ":1:" + qty + ":" + rate +
                               ":880002:" + kClientId + " " + code + ":" + orders[1] + ":" + qty + ":" + rate +
                               ":880003:" + kClientId);
  ROAD_CHECK(sent.rfind("ok", 0) == 0, run, "the older host did not send the confirmation: " + sent);
  ROAD_CHECK(driver.Command(main, kTradesCommand), run, driver.Error());
  ROAD_CHECK(driver.WaitWindow({kTrades}, e2e::RoadWait()), run, driver.Error());
  std::vector<testdriver::Row> trades;
  ROAD_CHECK(WaitForRows(driver, {kTrades, kTradesList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           trades = rows;
                           return rows.size() == 2 && RowWith(rows, kTradeNumberCell, "880001") &&
                                  RowWith(rows, kTradeNumberCell, "880003");
                         },
                         seen),
             run, "the first and third fills are not the trades listed:\n" + seen);
  ROAD_CHECK(driver.WaitText({kTrades, kTradesCount}, "2", e2e::RoadWait()), run, driver.Error());
  ROAD_CHECK(run.WaitForLog("trade confirmation not booked (unknown scrip): scrip code " +
                            std::to_string(kUnknownScrip) + ", trade number 880002"),
             run, "the log does not name the unknown scrip's fill");
  ROAD_CHECK(WaitForRows(driver, {kPending, kPendingList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           return !RowWith(rows, kPendingOrderIdCell, orders[0] + "L") &&
                                  !RowWith(rows, kPendingOrderIdCell, orders[1] + "L");
                         },
                         seen),
             run, "the filled orders are still pending:\n" + seen);

  // CP DETAILS of the client shows both lots; the first trade moves to another client.
  ROAD_CHECK(MoveTradeWithDetailsOpen(driver, file, trades, code, lot, rate, why), run, why);
  // The day's trade files: the folder takes no new file at the log-off.
  const fs::path normalFolder = run.Staged().folder / "Export" / "Trade" / "Normal";
  const fs::path normal = OneFile(normalFolder, "Tr");
  ROAD_CHECK(!normal.empty(), run, "the day's normal trade file was not made at the log-on");
  // Rights alone do not stop root, which the road may run as: what the write
  // makes beside the file first is taken by a folder of that name.
  const fs::path blocker = normal.string() + ".new";
  fs::create_directories(blocker);
  fs::permissions(normalFolder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // The main window's close box: the log-off, then the close.
  ROAD_CHECK(driver.Close(main), run, driver.Error());
  ROAD_CHECK(e2e::WaitUntil([&] { return run.KdpLog().find("trade files not written, 2 trades kept") != std::string::npos; },
                            e2e::RoadWait()),
             run, "the failed write at the log-off was not logged");
  fs::permissions(normalFolder, fs::perms::owner_write, fs::perm_options::add);
  fs::remove(blocker);
  ROAD_CHECK(e2e::WaitUntil([&] { return run.KdpLog().find("trade files written again with every trade") !=
                                         std::string::npos; },
                            e2e::RoadWait()),
             run, "the trade files were not written again once the folder was usable");
  ROAD_CHECK(e2e::WaitUntil([&] { return !run.KdpRunning(); }, e2e::RoadWait()), run, "kdp did not end");
  run.Stop();
  ROAD_CHECK(run.Boxes().find("text=\"Trade files could not be written: the trades are kept for the next write\"") !=
                 std::string::npos,
             run, "kdp did not say the trade files could not be written:\n" + run.Boxes());
  const std::string bytes = e2e::ReadText(normal);
  ROAD_CHECK(bytes.size() == kHeader + 2 * kRecord, run,
             "the day's normal trade file does not hold both trades (" + std::to_string(bytes.size()) + " bytes)");
  int32_t first = 0, second = 0;
  std::memcpy(&first, bytes.data() + kHeader + 16, 4);
  std::memcpy(&second, bytes.data() + kHeader + kRecord + 16, 4);
  ROAD_CHECK((first == 880001 && second == 880003) || (first == 880003 && second == 880001), run,
             "the day's normal trade file does not hold trades 880001 and 880003");
  return 0;
}

// The administrator rectifies the trader's fill of `order` from the admin
// trade view's panel (its one row, CL03 typed, "&Rectify"): the
// administrator's row shows CL03; at the trader's station, with CP DETAILS
// of CL01 open, the trades window's row, the details and the client-wise
// rows follow the exchange's notice. False with the reason in `why`.
bool AdministratorRectifies(testdriver::Driver& boss, testdriver::Driver& desk, const std::function<void(bool)>& onAdmin,
                            const std::string& fillNumber, int32_t lot, std::string& why) {
  const testdriver::Target main("", "NARVWndClass", 0);
  const testdriver::Target list{kAdminView, kAdminList};
  const testdriver::Target details{std::string("Net Position Details - ") + kClientId + "*", kClientDetailsList};
  std::string seen;
  auto failed = [&](const std::string& reason) {
    why = reason;
    return false;
  };
  onAdmin(true);
  if (!boss.Command(main, kAdminViewCommand) || !boss.WaitWindow({kAdminView, kAdminList}, e2e::RoadWait()))
    return failed("no admin trade view: " + boss.Error());
  // The list fills when the download ends ("Download Successful.", soon "Trades Occurred" for the
  // live copy of the same fill, which the download already holds).
  if (!WaitForRows(boss, list,
                   [&](const std::vector<testdriver::Row>& rows) {
                     return rows.size() == 1 && RowWith(rows, kAdminClientCell, kClientId);
                   },
                   seen))
    return failed("the admin trade view does not list the trader's fill once (" +
                  boss.Text({kAdminView, kAdminReplyLine}).value_or("?") + "):\n" + seen);
  if (!boss.SelectRow(list, 0) || !boss.Type({kAdminView, kPanelNewClient}, kAdminClient) ||
      !boss.Press({kAdminView, kPanelRectify}))
    return failed(boss.Error());
  if (!boss.WaitText({kAdminView, kPanelStatus}, "Selected : 1 Submitted : 1", e2e::RoadWait()))
    return failed("the rectification was not accepted: " + boss.Text({kAdminView, kPanelStatus}).value_or("?"));
  if (!WaitForRows(boss, list,
                   [&](const std::vector<testdriver::Row>& rows) {
                     return rows.size() == 1 && RowWith(rows, kAdminClientCell, kAdminClient);
                   },
                   seen))
    return failed("the administrator's row does not show the new client:\n" + seen);
  onAdmin(false);
  if (!WaitForRows(desk, {kTrades, kTradesList},
                   [&](const std::vector<testdriver::Row>& rows) {
                     const testdriver::Row* r = RowWith(rows, kTradeNumberCell, fillNumber);
                     return rows.size() == 3 && r && r->cells[kClientCell] == kAdminClient;
                   },
                   seen))
    return failed("the trader's trades window does not follow the administrator's rectification:\n" + seen);
  if (!WaitForRows(desk, details,
                   [&](const std::vector<testdriver::Row>& rows) {
                     return rows.size() == 1 && rows[0].cells.size() > kDetailsNetQtyCell &&
                            rows[0].cells[kDetailsNetQtyCell] == std::to_string(lot);
                   },
                   seen))
    return failed("CP DETAILS of the old client still holds the rectified trade:\n" + seen);
  if (!WaitForRows(desk, {kClientWise, kClientWiseList},
                   [&](const std::vector<testdriver::Row>& rows) { return rows.size() == 3 && RowWith(rows, 0, kAdminClient); },
                   seen))
    return failed("the trader's client-wise rows have no row of the new client:\n" + seen);
  return true;
}

// A trader's and an administrator's station on one exchange: the older host
// sends one confirmation of two fills on every logged-on link. The trader's
// kdp fills its orders and lists both trades; the administrator's, which
// knows none of the trader's orders, parks them and keeps them out of its
// own book and client-wise window. The trader then moves one trade to another client with CP
// DETAILS open, the administrator's session still up beside it. Last the
// exchange fills a third order, on the client's account, and the
// administrator rectifies it.
KDP_CHILD_ROLE(TradesOnceTwoStationsRoad) {
  const fs::path folder = std::getenv("E2E_FOLDER");
  const std::string ns = std::getenv("KDP_NAMESPACE");
  const std::string control = "@t2-" + ns;
  auto ask = [&](const std::string& line) { return testexchange::AskControlOrError(control, line); };
  auto use = [](const std::string& space) { ::setenv("KDP_NAMESPACE", space.c_str(), 1); };

  // The trader's station starts the exchange; two orders rest before its log-on.
  e2e::RoadRun trader(folder / "trader", ns + "-t");
  const fs::path file = trader.Folder() / "rectify.csv";
  e2e::RoadOptions options;
  options.exchangeArguments = {"--journal", Journal(trader).string(), "--equities", "12", "--seed", "1",
                               "--control", control};
  options.boxScript = std::string(kOrderQuestionAnswers) + "open \"*\" -> \"" + file.string() + "\"\n";
  options.launcherToken = false;
  options.olderHost = true;
  use(ns + "-t");
  ROAD_CHECK(trader.Start(options), trader, trader.Error());
  ROAD_CHECK(trader.WaitForLog("start-up complete"), trader, "kdp did not finish its start-up");
  const std::optional<Pick> pick = PickEquity(StagedMarket(trader));
  ROAD_CHECK(pick.has_value(), trader, "the staged market has no ordinary equity with a reference price");
  const int32_t lot = pick->equity.marketLot > 0 ? pick->equity.marketLot : 1;
  const std::string code = std::to_string(pick->equity.code), qty = std::to_string(lot);
  const int64_t paise = pick->reference.price - 5 * pick->reference.tick;
  std::vector<std::string> orders;
  for (int i = 0; i < 3; ++i) {
    // The third rests on the client's account: an OWN trade could not be rectified.
    const std::string rested = ask("rest 1001 101 EQ " + code + " B " + qty + " " + Rupees(paise) + " " + kClientId +
                                   (i == 2 ? " CLIENT" : ""));
    ROAD_CHECK(rested.rfind("ok order ", 0) == 0, trader, "the exchange did not rest the order: " + rested);
    orders.push_back(rested.substr(9, rested.find(' ', 9) - 9));
  }
  testdriver::Driver desk(trader.KdpPid(), (trader.Folder() / "inspect").string());
  const testdriver::Target main("", "NARVWndClass", 0);
  std::string why, seen;
  ROAD_CHECK(e2e::LogOnThroughBox(trader, desk, why), trader, why);
  // Closing "Logon Details" starts the position refresh timer.
  ROAD_CHECK(desk.WaitWindow({kLogonDetails, kLogonDetailsOk}, e2e::RoadWait()) &&
                 desk.Press({kLogonDetails, kLogonDetailsOk}),
             trader, desk.Error());
  ROAD_CHECK(trader.StartFeed(), trader, trader.Error());

  // The administrator's station joins it.
  e2e::RoadRun admin(folder / "admin", ns + "-a");
  e2e::RoadOptions adminOptions;
  adminOptions.joinExchange = trader.Folder() / "ports";
  adminOptions.feedPorts = trader.Staged().feedPorts;
  adminOptions.olderHost = true;
  adminOptions.traderId = "200";
  // The new client is not in the administrator's short client list: the warning is answered Yes.
  const fs::path savedTrades = admin.Folder() / "admin-trades.csv";
  adminOptions.boxScript = "\"WARNING\" \"Client Code: *\" -> YES\nsave \"*\" -> \"" + savedTrades.string() + "\"\n";
  use(ns + "-a");
  ROAD_CHECK(admin.Start(adminOptions), admin, admin.Error());
  ROAD_CHECK(admin.WaitForLog("session ready"), admin, "the administrator's session did not become ready");

  const std::string rate = std::to_string(std::min<int64_t>(paise, kHighestRectifiedRate));
  const std::string sent = ask("zub confirm " + code + ":" + orders[0] + ":" + qty + ":" + rate + ":880001:" +
                               kClientId + " " + code + ":" + orders[1] + ":" + qty + ":" + rate + ":880003:" +
                               kClientId);
  ROAD_CHECK(sent.rfind("ok", 0) == 0, trader, "the older host did not send the confirmation: " + sent);
  ROAD_CHECK(admin.WaitForLog("trade confirmation parked until its order is known: scrip code " + code +
                              ", trade number 880001"),
             admin, "the administrator's kdp did not keep the trader's fill out of its book");

  use(ns + "-t");
  std::vector<testdriver::Row> trades;
  ROAD_CHECK(desk.Command(main, kTradesCommand) && desk.WaitWindow({kTrades}, e2e::RoadWait()), trader, desk.Error());
  ROAD_CHECK(WaitForRows(desk, {kTrades, kTradesList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           trades = rows;
                           return rows.size() == 2 && RowWith(rows, kTradeNumberCell, "880001") &&
                                  RowWith(rows, kTradeNumberCell, "880003");
                         },
                         seen),
             trader, "the trader's trades window does not list both fills once:\n" + seen);
  ROAD_CHECK(MoveTradeWithDetailsOpen(desk, file, trades, code, lot, rate, why), trader, why);
  // The administrator's own positions hold none of the trader's fills.
  use(ns + "-a");
  testdriver::Driver boss(admin.KdpPid(), (admin.Folder() / "inspect").string());
  ROAD_CHECK(boss.Command(main, kClientWiseCommand) && boss.WaitWindow({kClientWise}, e2e::RoadWait()), admin,
             boss.Error());
  const std::optional<std::vector<testdriver::Row>> adminRows = boss.Rows({kClientWise, kClientWiseList});
  ROAD_CHECK(adminRows && adminRows->empty(), admin, "the administrator's client-wise window holds the trader's fills");

  // The exchange fills the third order; the trader lists it, and its lot is the client's again.
  const std::string filled = ask("fill " + orders[2]);
  ROAD_CHECK(filled.rfind("ok filled", 0) == 0, trader, "the exchange did not fill the third order: " + filled);
  use(ns + "-t");
  std::string fillNumber;
  ROAD_CHECK(WaitForRows(desk, {kTrades, kTradesList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           for (const testdriver::Row& r : rows)
                             if (r.cells.size() > kTradeNumberCell && r.cells[kTradeNumberCell] != "880001" &&
                                 r.cells[kTradeNumberCell] != "880003")
                               fillNumber = r.cells[kTradeNumberCell];
                           return rows.size() == 3 && !fillNumber.empty();
                         },
                         seen),
             trader, "the trader's trades window does not list the exchange's fill:\n" + seen);
  ROAD_CHECK(WaitForRows(desk, {std::string("Net Position Details - ") + kClientId + "*", kClientDetailsList},
                         [&](const std::vector<testdriver::Row>& rows) {
                           return rows.size() == 1 && rows[0].cells.size() > kDetailsNetQtyCell &&
                                  rows[0].cells[kDetailsNetQtyCell] == std::to_string(2 * lot);
                         },
                         seen),
             trader, "CP DETAILS of the client does not hold the exchange's fill:\n" + seen);
  const auto onAdmin = [&](bool administrator) { use(administrator ? ns + "-a" : ns + "-t"); };
  ROAD_CHECK(AdministratorRectifies(boss, desk, onAdmin, fillNumber, lot, why), admin,
             why + "\n" + admin.Boxes() + "\n" + admin.KdpLog());
  // "Sa&ve Trades": the rectification file's header and the rectified trade's line.
  use(ns + "-a");
  ROAD_CHECK(boss.Press({kAdminView, kPanelSaveTrades}), admin, boss.Error());
  std::string saved;
  ROAD_CHECK(e2e::WaitUntil(
                 [&] {
                   saved = e2e::ReadText(savedTrades);
                   return saved.find("\n101,B," + qty + "," + code + ",") != std::string::npos &&
                          saved.find("," + fillNumber + "," + kAdminClient + ",CLIENT,") != std::string::npos;
                 },
                 e2e::RoadWait()),
             admin, "the saved trades file:\n" + saved + "\n" + admin.Boxes());
  ROAD_CHECK(saved.rfind("Trader Id,Buy/Sell,Quantity, Scrip Code,Rate,Order ID,Trade ID,Client Id,Client Type,Deal Code\n", 0) == 0,
             admin, "the saved trades file's header:\n" + saved);
  use(ns + "-a");
  ROAD_CHECK(admin.KdpRunning(), admin, "the administrator's kdp ended beside the trader's");
  use(ns + "-a");
  admin.Stop();
  use(ns + "-t");
  ROAD_CHECK(trader.KdpRunning(), trader, "the trader's kdp ended with the administrator's run");
  use(ns);
  trader.Stop();
  return 0;
}

TEST(TradesOnceRoad, ABatchWithAnUnknownScripARectificationAndAFailedTradeFileWrite) {
  EXPECT_EQ(e2e::RunRoad("TradesOnceRoad", RoadLimit()), 0);
}

TEST(TradesOnceRoad, TraderAndAdministratorStationsKeepTheirBooksApartAndTheTraderRectifies) {
  EXPECT_EQ(e2e::RunRoad("TradesOnceTwoStationsRoad", RoadLimit() * 2), 0);
}

}  // namespace
}  // namespace trades_once_road

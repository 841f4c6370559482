// The latency road: the real Gaqd of a staged installation with its latency
// peer set to the test exchange's older host (loopback). The window driver
// picks the dashboard's command 40010, presses "&Test" in "Latency
// Measurement", and the gateway's KDP_INSPECT dump shows the row of times.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/kernel/process.h"
#include "road_run.h"
#include "testing/driver/driver.h"
#include "testing/support/child_process.h"
#include "testing/support/companion_road.h"

namespace latency_road {
namespace {

namespace fs = std::filesystem;

// The "ZUB <port>" line of the exchange's port file.
uint16_t OlderHostPort(const std::string& lines) {
  std::istringstream in(lines);
  std::string word;
  long port = 0;
  for (std::string line; std::getline(in, line);) {
    // A line counts only when a word and then a number can be read from it and the word is ZUB, so
    // "ZUB 5012" gives 5012, while a line with another word or without a number is passed over.
    if (std::istringstream(line) >> word >> port && word == "ZUB") return static_cast<uint16_t>(port);
  }
  // Zero stands for "no such line"; the role refuses it before it builds the peer's address.
  return 0;
}

KDP_CHILD_ROLE(LatencyRoad) {
  const char* folder = std::getenv("E2E_FOLDER");
  const char* ns = std::getenv("KDP_NAMESPACE");
  KDP_ROLE_CHECK(folder && ns, "E2E_FOLDER and KDP_NAMESPACE");
  e2e::RoadRun run(folder, ns);
  e2e::RoadOptions options;
  // No kdp runs on this road: the role starts the gateway itself further down, once the exchange's
  // port file has given it the peer.
  options.startKdp = false;
  KDP_ROLE_CHECK(run.Start(options), run.Error());
  const uint16_t peer = OlderHostPort(e2e::ReadText(fs::path(folder) / "ports"));
  KDP_ROLE_CHECK(peer != 0, "no older host in the exchange's port file");
  KDP_ROLE_CHECK(run.EnterStaged(), "staged folder");
  const fs::path inspect = fs::path(folder) / "inspect";
  fs::create_directories(inspect);
  // Set before the gateway is started; the driver below is given the same folder to read the dumps
  // from.
  setenv("KDP_INSPECT", inspect.c_str(), 1);
  const auto wait = e2e::RoadWait();

  const platform::StartOptions start =
      run.CompanionStart({{"KDP_GAQD_LATENCY_PEER", "127.0.0.1:" + std::to_string(peer)}});
  platform::StartResult gaqd = platform::StartProgram("Gaqd", {"GQW"}, start);
  KDP_ROLE_CHECK(gaqd.Started(), gaqd.detail);
  // Ends the gateway when the role's scope is left, on an early return too. Being declared after
  // run and gaqd it is destroyed before them, so the reference it holds is still valid.
  struct Ending {
    platform::StartResult& gaqd;
    ~Ending() { gaqd.process.End(platform::EndMode::kAskThenKill); }
  } ending{gaqd};
  // A port of "0" means the gateway has not written one yet.
  KDP_ROLE_CHECK(e2e::WaitUntil([] { return testsupport::GaqPort() != "0"; }, wait), "the gateway wrote no GAQPort");

  testdriver::Driver driver(gaqd.process.Id(), inspect.string());
  const testdriver::Target dashboard("RORADE Ver 68.00 [MemberId :- KDP]", "", 0);
  KDP_ROLE_CHECK(driver.WaitWindow(dashboard, wait), driver.Error());
  KDP_ROLE_CHECK(driver.Command(dashboard, 40010), driver.Error());
  const testdriver::Target window("Latency Measurement");
  KDP_ROLE_CHECK(driver.WaitWindow(window, wait), driver.Error());
  KDP_ROLE_CHECK(driver.Press({"Latency Measurement", 3}), driver.Error());
  std::optional<std::vector<testdriver::Row>> rows;
  // The list fills some time after the press, so an unreadable list and an empty one both mean
  // "ask again". The rows are kept outside the lambda because the checks below refer to the first
  // of them.
  KDP_ROLE_CHECK(e2e::WaitUntil(
                    [&] {
                      rows = driver.Rows({"Latency Measurement", 1037});
                      return rows && !rows->empty();
                    },
                    wait),
                "no row in the latency list: " + driver.DumpText(window).value_or(driver.Error()));
  const testdriver::Row& row = rows->front();
  KDP_ROLE_CHECK(row.cells.size() == 5, "cells");
  // A cell holding a single space counts as not filled in.
  KDP_ROLE_CHECK(row.cells[0] != " " && row.cells[4] != " ", "start " + row.cells[0] + ", round trip " + row.cells[4]);
  // Asked only once the row is there: the button must still be disabled after the measurement.
  KDP_ROLE_CHECK(driver.Enabled({"Latency Measurement", 3}) == false, "\"&Test\" stays disabled");
  std::fprintf(stderr, "latency row: %s %s %s %s %s\n", row.cells[0].c_str(), row.cells[1].c_str(), row.cells[2].c_str(), row.cells[3].c_str(), row.cells[4].c_str());
  // The dump is what a person would see.
  const std::string dump = driver.DumpText(window).value_or("");
  KDP_ROLE_CHECK(dump.find(row.cells[4]) != std::string::npos, dump);
  run.Stop();
  return 0;
}

TEST(LatencyRoad, TheWindowDriverMeasuresOneRoundTripOnTheRealGateway) {
  // The name must match the child role's above, whose final return of 0 is the success expected
  // here.
  EXPECT_EQ(e2e::RunRoad("LatencyRoad", std::chrono::seconds(110)), 0);
}

}  // namespace
}  // namespace latency_road

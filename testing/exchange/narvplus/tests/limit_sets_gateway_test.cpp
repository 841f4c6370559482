// The administrators' limit sets end to end: the real gateway program
// between two workstation links (fake communication processes, one for the
// administrator 200, one for the sample trader 101) and the test exchange's
// NARVPlus host with its older host on loopback, sharing one trader store.
// The administrator's 22001 goes to the older host, is answered there and
// reaches the trader's workstation at once as the unsolicited 22001 of its
// segment; the suspension 22018 is answered and kept where both hosts check
// the trader's log-on and orders.
#include <gtest/gtest.h>

// The build's folders first: the gateway road reads KDP_INSTALL_DIR.
#include "testing/support/build_paths.h"
#include "bench/gateway_road.h"
#include "gaqd/tests/fake_zelm.h"
#include "gaqd/tests/gaqd_test_support.h"
#include "platform/kernel/process.h"
#include "testing/exchange/narvplus/narvplus_host.h"
#include "testing/exchange/narvplus/tests/frame_fields.h"
#include "testing/exchange/narvplus/online_limits_bridge.h"
#include "testing/exchange/older/older_host.h"
#include "testing/exchange/older/older_scrip_limits_service.h"
#include "testing/exchange/older/older_trader_batch_service.h"
#include "testing/exchange/older/older_trader_limits_service.h"
#include "testing/support/child_process.h"

namespace limit_sets_gateway {
namespace {

using testexchange::HostSegment;


class LimitSetsThroughTheGateway : public ::testing::Test {
 protected:
  void SetUp() override {
    testexchange::NarvPlusHostOptions options;
    options.enabled = {true, false, false};
    options.engine.traders = store;
    options.prepareMarket = [](testexchange::HostEngine& engine) {
      engine.SetReference(HostSegment::kEquity, 500001, 12345, 5);
    };
    host = std::make_unique<testexchange::NarvPlusHost>(options);
    std::string error;
    ASSERT_TRUE(host->Start(error)) << error;
    older = std::make_unique<testexchange::OlderHost>();
    older->AddService(testexchange::MakeOlderTraderLimitsService(store));
    const testexchange::LimitSetContext sets{store, testexchange::OnlineLimitsOf(*host)};
    older->AddService(testexchange::MakeOlderTraderBatchService(sets));
    older->AddService(testexchange::MakeOlderScripLimitsService(sets));
    ASSERT_TRUE(older->Start(error)) << error;
  }
  // An installation whose site file names the two hosts (the current folder
  // while it lives, as the gateway started in it expects).
  void Stage(const gaqdtest::TempInstallation& install) {
    gaqdtest::StageInstallation(install);
    const std::string zub = std::to_string(older->Port());
    install.Write("Narv.ini", "[RSC]\nPrimary=127.0.0.1\nSecondary=127.0.0.1\nPortNo1=" + zub + "\nPortNo2=" + zub +
                                  "\nGAQPort=0\nEQTHOST1=127.0.0.1\nEQTPORT1=" +
                                  std::to_string(host->GatewayPort(HostSegment::kEquity)) + "\n");
  }
  void TearDown() override {
    for (platform::Process& gateway : gateways)
      if (gateway.Valid() && gateway.Running()) gateway.End(platform::EndMode::kKill);
    if (older) older->Stop();
    if (host) host->Stop();
  }

  // The gateway of one workstation, started in the current folder: its port.
  uint16_t StartGateway() {
    std::string error;
    platform::Process& gateway = gateways.emplace_back();
    EXPECT_TRUE(benchroad::StartGateway(testsupport::UniqueNamespace(), gateway, error)) << error;
    return gateway.Valid() ? benchroad::WaitGatewayPort(std::chrono::seconds(10)) : 0;
  }

  // A frame whose body's code is `code` within the deadline (others skipped);
  // the deadline is a road's, for a gateway started on a loaded machine.
  static std::optional<std::vector<uint8_t>> FrameWithCode(gaqdtest::FakeZelm& zelm, int32_t code) {
    const platform::TimePoint deadline = platform::Now() + std::chrono::seconds(45);
    while (platform::Now() < deadline) {
      auto frame = zelm.ReadFrame(std::chrono::milliseconds(500));
      if (frame && narvplustest::FrameWord(*frame, 8) == code) return frame;
    }
    return std::nullopt;
  }

  // A workstation link of member 1001 with `trader` logged on to the equity segment.
  std::unique_ptr<gaqdtest::FakeZelm> LogOn(uint16_t port, int32_t trader) {
    auto zelm = std::make_unique<gaqdtest::FakeZelm>();
    std::vector<uint8_t> registration = gaqdtest::Body(7, 16);
    gaqdtest::PutI32(registration, 8, 1001);
    if (port == 0 || !zelm->Connect(port) || !zelm->SendFrame(-1, registration) || !zelm->ReadFrame()) return nullptr;
    if (!zelm->SendFrame(1, gaqdtest::LogonBody(1131, "Kdp@2026", 'E', trader))) return nullptr;
    auto logon = FrameWithCode(*zelm, 1131);
    if (!logon || static_cast<int16_t>(protocol::LoadLe16(logon->data() + 12)) != 0) return nullptr;
    return zelm;
  }

  std::shared_ptr<testexchange::TraderStore> store = std::make_shared<testexchange::TraderStore>();
  std::unique_ptr<testexchange::NarvPlusHost> host;
  std::unique_ptr<testexchange::OlderHost> older;
  std::vector<platform::Process> gateways;
};

TEST_F(LimitSetsThroughTheGateway, TheAdministratorsLimitsReachTheTraderAtOnce) {
  // Each workstation has its gateway in its own installation.
  gaqdtest::TempInstallation traderInstall;
  Stage(traderInstall);
  auto trader = LogOn(StartGateway(), 101);
  ASSERT_TRUE(trader);
  gaqdtest::TempInstallation install;
  Stage(install);
  auto admin = LogOn(StartGateway(), 200);
  ASSERT_TRUE(admin);

  // Gross buy 1 lakh for the sample trader.
  std::vector<uint8_t> set = gaqdtest::Body(22001, 60);
  std::memcpy(set.data() + 4, "KDPTRADER", 9);
  gaqdtest::PutI32(set, 20, 101);
  gaqdtest::PutI32(set, 24, 0x1FFFFFFF);
  const int32_t limits[7] = {1, 500, 250, -1, -1, -1, -1};
  for (size_t k = 0; k < 7; ++k) gaqdtest::PutI32(set, 32 + 4 * k, limits[k]);
  ASSERT_TRUE(admin->SendFrame(5, set));
  auto reply = FrameWithCode(*admin, 22001);
  ASSERT_TRUE(reply);
  EXPECT_EQ(narvplustest::FrameWord(*reply, 0), 5);
  EXPECT_EQ(static_cast<int16_t>(protocol::LoadLe16(reply->data() + 12)), 0);
  EXPECT_EQ(narvplustest::FrameText(*reply, 20, 40), "Trader Limits Set Successfully");

  auto notice = FrameWithCode(*trader, 22001);
  ASSERT_TRUE(notice) << "the trader was not told";
  EXPECT_EQ(narvplustest::FrameWord(*notice, 0), 0);    // unsolicited
  EXPECT_EQ(notice->size(), 64u);
  EXPECT_EQ(store->Find(1001, 101)->grossBuy, 1);

  // A group limit for the trader, told to it at once; the administrator's
  // group download names the trader and gets its group.
  std::vector<uint8_t> group = gaqdtest::Body(22013, 32);
  gaqdtest::PutI32(group, 8, 101);
  group[12] = 'A';
  protocol::StoreLe64(group.data() + 16, 3);
  protocol::StoreLe64(group.data() + 24, uint64_t(-1));
  ASSERT_TRUE(admin->SendFrame(7, group));
  auto groupSet = FrameWithCode(*admin, 22013);
  ASSERT_TRUE(groupSet);
  EXPECT_EQ(static_cast<int16_t>(protocol::LoadLe16(groupSet->data() + 12)), 0);
  EXPECT_TRUE(FrameWithCode(*trader, 22016)) << "the trader was not told of its group";
  std::vector<uint8_t> download = gaqdtest::Body(22012, 12);
  gaqdtest::PutI32(download, 4, 601);
  gaqdtest::PutI32(download, 8, 101);
  ASSERT_TRUE(admin->SendFrame(8, download));
  auto groups = FrameWithCode(*admin, 22012);
  ASSERT_TRUE(groups);
  ASSERT_EQ(narvplustest::FrameWord(*groups, 58), 1);
  EXPECT_EQ(narvplustest::FrameText(*groups, 62, 4), "A");

  // The suspension.
  std::vector<uint8_t> suspend = gaqdtest::Body(22018, 18);
  gaqdtest::PutI32(suspend, 4, 101);
  gaqdtest::PutI32(suspend, 8, int32_t(0x1FFFFFFF & ~testexchange::kActiveRight));
  gaqdtest::PutI16(suspend, 16, -1);
  ASSERT_TRUE(admin->SendFrame(6, suspend));
  auto suspended = FrameWithCode(*admin, 22018);
  ASSERT_TRUE(suspended);
  EXPECT_EQ(narvplustest::FrameText(*suspended, 20, 40), "Trader Suspended Successfully");
  EXPECT_TRUE(testexchange::IsSuspended(*store->Find(1001, 101)));
  // A suspended trader's next log-on is refused with its text.
  gaqdtest::TempInstallation again;
  Stage(again);
  gaqdtest::FakeZelm late;
  std::vector<uint8_t> registration = gaqdtest::Body(7, 16);
  gaqdtest::PutI32(registration, 8, 1001);
  ASSERT_TRUE(late.Connect(StartGateway()) && late.SendFrame(-1, registration) && late.ReadFrame());
  ASSERT_TRUE(late.SendFrame(1, gaqdtest::LogonBody(1131, "Kdp@2026", 'E', 101)));
  auto refused = FrameWithCode(late, 1131);
  ASSERT_TRUE(refused);
  EXPECT_NE(static_cast<int16_t>(protocol::LoadLe16(refused->data() + 12)), 0);
  EXPECT_EQ(narvplustest::FrameText(*refused, 24, 40), testexchange::kSuspendedText);
}

TEST_F(LimitSetsThroughTheGateway, TheCollateralOperatorLogsOnWithItsCategory) {
  gaqdtest::TempInstallation install;
  Stage(install);
  const uint16_t port = StartGateway();
  ASSERT_NE(port, 0);
  gaqdtest::FakeZelm zelm;
  std::vector<uint8_t> registration = gaqdtest::Body(7, 16);
  gaqdtest::PutI32(registration, 8, 1001);
  ASSERT_TRUE(zelm.Connect(port) && zelm.SendFrame(-1, registration) && zelm.ReadFrame());
  ASSERT_TRUE(zelm.SendFrame(1, gaqdtest::LogonBody(1131, "Kdp@2026", 'E', 150)));
  auto logon = FrameWithCode(zelm, 1131);
  ASSERT_TRUE(logon);
  EXPECT_EQ(static_cast<int16_t>(protocol::LoadLe16(logon->data() + 12)), 0);
  EXPECT_EQ(static_cast<int16_t>(protocol::LoadLe16(logon->data() + 8 + 486)), 15);  // user category
}

}  // namespace
}  // namespace limit_sets_gateway

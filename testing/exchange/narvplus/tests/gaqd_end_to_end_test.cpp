// The real gateway program against the test exchange's NARVPlus host on
// loopback: a workstation link (a fake communication process) logs the
// sample trader on through Gaqd, whose equity link goes through the host's
// connection gateway to its actual host, then enters an order that trades
// with the host's counterparty and comes back as a trade confirmation.
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/start_word.h"
#include "gaqd/tests/fake_zelm.h"
#include "gaqd/tests/gaqd_test_support.h"
#include "platform/files/profile.h"
#include "platform/kernel/process.h"
#include "protocol/trade_confirm.h"
#include "testing/exchange/narvplus/exchange_commands.h"
#include "testing/exchange/narvplus/narvplus_host.h"
#include "testing/exchange/narvplus/tests/frame_fields.h"
#include "testing/support/build_paths.h"
#include "testing/support/child_process.h"

namespace gaqd_end_to_end {
namespace {

using testexchange::HostSegment;

constexpr int32_t kScrip = 500001;
constexpr int64_t kReference = 12345;  // 123.45

// The workstation's order request (code 1025, 128 bytes): a day limit buy.
std::vector<uint8_t> OrderRequest(int32_t quantity, int32_t rate, uint16_t orderIndex) {
  std::vector<uint8_t> b = gaqdtest::Body(1025, 128);
  gaqdtest::PutI32(b, 4, kScrip);
  gaqdtest::PutI32(b, 8, static_cast<int32_t>((10u << 16) | orderIndex));
  gaqdtest::PutI32(b, 12, quantity);
  gaqdtest::PutI32(b, 16, quantity);
  gaqdtest::PutI32(b, 20, rate);
  gaqdtest::PutI16(b, 70, 1);
  for (size_t at : {72u, 84u, 97u}) std::memcpy(b.data() + at, "CLIENT01", 8);
  b[116] = 'A';
  b[117] = 'B';
  b[118] = 'L';
  b[119] = 'B';
  gaqdtest::PutI16(b, 120, 20);
  gaqdtest::PutI16(b, 124, 2);  // retention: the day
  return b;
}

class GaqdAgainstTheHost : public ::testing::Test {
 protected:
  void SetUp() override {
    testexchange::NarvPlusHostOptions options;
    options.enabled = {true, false, false};
    options.engine.clock = [] { return ExchangeDateTime{2024, 3, 15, 9, 15, 0, 0, 5}; };
    options.prepareMarket = [](testexchange::HostEngine& engine) {
      engine.SetReference(HostSegment::kEquity, kScrip, kReference, 5);
    };
    host = std::make_unique<testexchange::NarvPlusHost>(options);
    std::string error;
    ASSERT_TRUE(host->Start(error)) << error;
    gaqdtest::StageInstallation(install);
    install.Write("Narv.ini", "[RSC]\nPrimary=0\nGAQPort=0\nEQTHOST1=127.0.0.1\nEQTPORT1=" +
                                  std::to_string(host->GatewayPort(HostSegment::kEquity)) + "\n");
  }
  void TearDown() override {
    if (gateway.Valid() && gateway.Running()) gateway.End(platform::EndMode::kKill);
  }

  uint16_t StartGateway() {
    platform::StartOptions options;
    options.installFolder = KDP_INSTALL_DIR;
    options.environment = {{"KDP_DISPLAY", "headless"},
                           {"KDP_NAMESPACE", testsupport::UniqueNamespace()},
                           {"KDP_TODAY", "2024-03-15"},
                           {"KDP_NOW", "09:15:00"},
                           {"KDP_MSGBOX_LOG", (install.Root() / "boxes.log").string()}};
    platform::StartResult started = platform::StartProgram("Gaqd", {std::string(kDefaultGatewayStartWord)}, options);
    EXPECT_TRUE(started.Started()) << started.detail;
    if (!started.Started()) return 0;
    gateway = std::move(started.process);
    const platform::TimePoint deadline = platform::Now() + std::chrono::seconds(10);
    while (platform::Now() < deadline && gateway.Running()) {
      const int port = platform::GetPrivateProfileInt("RSC", "GAQPort", 0, ".\\narv.ini");
      if (port >= 6001 && port <= 19999) return static_cast<uint16_t>(port);
      platform::SleepFor(std::chrono::milliseconds(5));
    }
    return 0;
  }

  // Frames until one whose body's code is `code` (others are kept in `seen`).
  std::optional<std::vector<uint8_t>> FrameWithCode(gaqdtest::FakeZelm& zelm, int32_t code,
                                                    std::vector<std::vector<uint8_t>>& seen) {
    const platform::TimePoint deadline = platform::Now() + std::chrono::seconds(10);
    while (platform::Now() < deadline) {
      auto frame = zelm.ReadFrame(std::chrono::milliseconds(500));
      if (!frame) continue;
      if (narvplustest::FrameWord(*frame, 8) == code) return frame;
      seen.push_back(*frame);
    }
    return std::nullopt;
  }

  // The gateway started, the workstation link registered and the sample
  // trader logged on to the equity segment: the link, or nullptr on failure.
  std::unique_ptr<gaqdtest::FakeZelm> LogOnEquity() {
    const uint16_t port = StartGateway();
    if (port == 0) return nullptr;
    auto zelm = std::make_unique<gaqdtest::FakeZelm>();
    std::vector<uint8_t> registration = gaqdtest::Body(7, 16);
    gaqdtest::PutI32(registration, 8, 1001);
    if (!zelm->Connect(port) || !zelm->SendFrame(-1, registration) || !zelm->ReadFrame()) return nullptr;
    if (!zelm->SendFrame(1, gaqdtest::LogonBody(1131, "Kdp@2026", 'E', 101))) return nullptr;
    std::vector<std::vector<uint8_t>> seen;
    auto logon = FrameWithCode(*zelm, 1131, seen);
    if (!logon || static_cast<int16_t>(protocol::LoadLe16(logon->data() + 12)) != 0) return nullptr;
    return zelm;
  }

  std::unique_ptr<testexchange::NarvPlusHost> host;
  gaqdtest::TempInstallation install;
  platform::Process gateway;
};

TEST_F(GaqdAgainstTheHost, LogsOnAndAnOrderTradesIntoATradeConfirmation) {
  const uint16_t port = StartGateway();
  ASSERT_NE(port, 0) << install.Read("boxes.log");
  gaqdtest::FakeZelm zelm;
  ASSERT_TRUE(zelm.Connect(port));
  std::vector<uint8_t> registration = gaqdtest::Body(7, 16);
  gaqdtest::PutI32(registration, 8, 1001);
  ASSERT_TRUE(zelm.SendFrame(-1, registration));
  ASSERT_TRUE(zelm.ReadFrame());  // the connect reply

  // Log-on, equity only: the gateway walks the host's two stages and the
  // session's log-on sequence, and answers with its log-on reply.
  ASSERT_TRUE(zelm.SendFrame(1, gaqdtest::LogonBody(1131, "Kdp@2026", 'E', 101)));
  std::vector<std::vector<uint8_t>> seen;
  auto logon = FrameWithCode(zelm, 1131, seen);
  ASSERT_TRUE(logon) << "frames before: " << seen.size() << "; boxes: " << install.Read("boxes.log");
  EXPECT_EQ(narvplustest::FrameWord(*logon, 0), 1);  // the log-on's channel
  EXPECT_EQ(logon->size(), 560u);  // the log-on reply of the extended layouts
  EXPECT_EQ(narvplustest::FrameWord(*logon, 4), 552);
  EXPECT_EQ(static_cast<int16_t>(protocol::LoadLe16(logon->data() + 12)), 0);
  EXPECT_EQ(narvplustest::FrameText(*logon, 24, 40), "NARVPlus Login Successful");
  // The host's log-on answer was stamped 15 March 2024, 09:15:00 exchange time.
  EXPECT_EQ(std::vector<uint8_t>(logon->begin() + 465, logon->begin() + 471),
            (std::vector<uint8_t>{124, 3, 15, 9, 15, 0}));
  const testexchange::HostCounters afterLogon = host->Counters(HostSegment::kEquity);
  EXPECT_EQ(afterLogon.gatewayRequests, 1);
  EXPECT_EQ(afterLogon.logons, 1);

  // A buy at the reference price trades with the host's counterparty.
  ASSERT_TRUE(zelm.SendFrame(2, OrderRequest(40, static_cast<int32_t>(kReference), 3)));
  auto reply = FrameWithCode(zelm, 1025, seen);
  ASSERT_TRUE(reply);
  EXPECT_EQ(narvplustest::FrameWord(*reply, 0), 2);
  EXPECT_EQ(narvplustest::FrameWord(*reply, 12), static_cast<int32_t>((10u << 16) | 3));  // the order word, echoed
  EXPECT_LE(static_cast<int16_t>(protocol::LoadLe16(reply->data() + 16)), 0);  // accepted
  EXPECT_EQ(narvplustest::FrameWord(*reply, 20), 40);  // the quantity traded
  const int64_t orderId = static_cast<int64_t>(protocol::LoadLe64(reply->data() + 24));
  EXPECT_EQ(host->OrderIds(HostSegment::kEquity), std::vector<int64_t>{orderId});

  auto confirmation = FrameWithCode(zelm, 1521, seen);
  ASSERT_TRUE(confirmation);
  EXPECT_EQ(narvplustest::FrameWord(*confirmation, 0), 0);  // unsolicited
  std::span<const std::byte> body(reinterpret_cast<const std::byte*>(confirmation->data() + 8), confirmation->size() - 8);
  auto trade = protocol::ReadTradeConfirmMessage(body);
  ASSERT_TRUE(trade);
  ASSERT_EQ(trade->count, 1);
  const protocol::TradeConfirmEntry& e = trade->entries[0];
  EXPECT_EQ(e.scripCode, kScrip);
  EXPECT_EQ(e.rate, kReference);
  EXPECT_EQ(e.quantity, 40);
  EXPECT_EQ(e.side, 'B');
  EXPECT_EQ(e.kind, 'L');
  EXPECT_EQ(e.exchangeOrderId, orderId);
  EXPECT_EQ(std::string(e.clientId, 8), "CLIENT01");
  // 15 March 2024, 09:15 at the exchange, as the host stamped it.
  EXPECT_EQ(e.year, 124);
  EXPECT_EQ(e.month, 3);
  EXPECT_EQ(e.day, 15);
  EXPECT_EQ(e.hour, 9);
  EXPECT_EQ(e.minute, 15);
  EXPECT_EQ(host->Counters(HostSegment::kEquity).fills, 1);

  // An order below the counterparty's bids rests; it is changed, then cancelled.
  ASSERT_TRUE(zelm.SendFrame(3, OrderRequest(25, static_cast<int32_t>(kReference - 500), 4)));
  auto rested = FrameWithCode(zelm, 1025, seen);
  ASSERT_TRUE(rested);
  EXPECT_EQ(narvplustest::FrameText(*rested, 48, 49), "Order Added Successfully");
  EXPECT_EQ(narvplustest::FrameWord(*rested, 132), 25);  // pending
  const int64_t restingId = static_cast<int64_t>(protocol::LoadLe64(rested->data() + 24));
  std::vector<uint8_t> change = OrderRequest(0, static_cast<int32_t>(kReference - 400), 4);
  gaqdtest::PutI32(change, 8, static_cast<int32_t>((12u << 16) | 4));
  gaqdtest::PutI32(change, 36, 30);  // the new quantity entered
  protocol::StoreLe64(change.data() + 48, static_cast<uint64_t>(restingId));
  change[116] = 'U';
  ASSERT_TRUE(zelm.SendFrame(4, change));
  auto changed = FrameWithCode(zelm, 1025, seen);
  ASSERT_TRUE(changed);
  EXPECT_EQ(narvplustest::FrameText(*changed, 48, 49), "Order Updated Successfully");
  ASSERT_TRUE(host->Order(HostSegment::kEquity, restingId));
  EXPECT_EQ(host->Order(HostSegment::kEquity, restingId)->price, kReference - 400);
  EXPECT_EQ(host->Order(HostSegment::kEquity, restingId)->quantity, 30);
  std::vector<uint8_t> cancel = OrderRequest(30, static_cast<int32_t>(kReference - 400), 4);
  gaqdtest::PutI32(cancel, 8, static_cast<int32_t>((14u << 16) | 4));
  protocol::StoreLe64(cancel.data() + 48, static_cast<uint64_t>(restingId));
  cancel[116] = 'D';
  ASSERT_TRUE(zelm.SendFrame(5, cancel));
  auto cancelled = FrameWithCode(zelm, 1025, seen);
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(narvplustest::FrameWord(*cancelled, 0), 5);
  EXPECT_EQ(narvplustest::FrameText(*cancelled, 48, 49), "Order Deleted Successfully");
  EXPECT_FALSE(host->Order(HostSegment::kEquity, restingId));
  const testexchange::HostCounters counters = host->Counters(HostSegment::kEquity);
  EXPECT_EQ(counters.modifications, 1);
  EXPECT_EQ(counters.cancellations, 1);

}

TEST_F(GaqdAgainstTheHost, LogsOnToAllThreeSegments) {
  // Every segment served, each one's connection gateway in the site file.
  host.reset();
  testexchange::NarvPlusHostOptions options;
  host = std::make_unique<testexchange::NarvPlusHost>(options);
  std::string error;
  ASSERT_TRUE(host->Start(error)) << error;
  install.Write("Narv.ini", "[RSC]\nPrimary=0\nGAQPort=0\nEQTHOST1=127.0.0.1\nEQTPORT1=" +
                                std::to_string(host->GatewayPort(HostSegment::kEquity)) +
                                "\nDERHOST1=127.0.0.1\nDERPORT1=" +
                                std::to_string(host->GatewayPort(HostSegment::kDerivatives)) +
                                "\nQELHOST1=127.0.0.1\nQELPORT1=" +
                                std::to_string(host->GatewayPort(HostSegment::kCurrency)) + "\n");
  const uint16_t port = StartGateway();
  ASSERT_NE(port, 0) << install.Read("boxes.log");
  gaqdtest::FakeZelm zelm;
  ASSERT_TRUE(zelm.Connect(port));
  std::vector<uint8_t> registration = gaqdtest::Body(7, 16);
  gaqdtest::PutI32(registration, 8, 1001);
  ASSERT_TRUE(zelm.SendFrame(-1, registration));
  ASSERT_TRUE(zelm.ReadFrame());
  ASSERT_TRUE(zelm.SendFrame(1, gaqdtest::LogonBody(1131, "Kdp@2026", 'A', 101)));
  std::vector<std::vector<uint8_t>> seen;
  auto logon = FrameWithCode(zelm, 1131, seen);
  ASSERT_TRUE(logon);
  EXPECT_EQ(static_cast<int16_t>(protocol::LoadLe16(logon->data() + 12)), 0);
  EXPECT_EQ(narvplustest::FrameText(*logon, 24, 40), "NARVPlus Login Successful");
  for (HostSegment segment : {HostSegment::kEquity, HostSegment::kDerivatives, HostSegment::kCurrency}) {
    const testexchange::HostCounters counters = host->Counters(segment);
    EXPECT_EQ(counters.gatewayRequests, 1) << testexchange::HostSegmentName(segment);
    EXPECT_EQ(counters.logons, 1) << testexchange::HostSegmentName(segment);
  }
}

TEST_F(GaqdAgainstTheHost, AHostRefusalReachesTheWorkstation) {
  std::string error;
  ASSERT_TRUE(host->Command("refuse-logon EQ 16053 Invalid User ID or Password", error)) << error;
  const uint16_t port = StartGateway();
  ASSERT_NE(port, 0) << install.Read("boxes.log");
  gaqdtest::FakeZelm zelm;
  ASSERT_TRUE(zelm.Connect(port));
  std::vector<uint8_t> registration = gaqdtest::Body(7, 16);
  gaqdtest::PutI32(registration, 8, 1001);
  ASSERT_TRUE(zelm.SendFrame(-1, registration));
  ASSERT_TRUE(zelm.ReadFrame());
  ASSERT_TRUE(zelm.SendFrame(1, gaqdtest::LogonBody(1131, "Kdp@2026", 'E', 101)));
  std::vector<std::vector<uint8_t>> seen;
  auto logon = FrameWithCode(zelm, 1131, seen);
  ASSERT_TRUE(logon);
  EXPECT_EQ(static_cast<int16_t>(protocol::LoadLe16(logon->data() + 12)), 1);  // failed
  EXPECT_EQ(narvplustest::FrameText(*logon, 24, 40), "Invalid User ID or Password");
  EXPECT_EQ(host->Counters(HostSegment::kEquity).refusedLogons, 1);
}

// The exchange's scripted answers to order adds, as the gateway hands them
// to the workstation: the 1025 reply's error field and text, and the notice
// that follows. The gateway does not carry the host's code of a refusal
// 10010 into the error field (every refusal reads 1, a throttle 1000): the
// workstation's handling of 286 and 891 is tested on its own replies.
TEST_F(GaqdAgainstTheHost, ScriptedOrderAnswersReachTheWorkstationAsTheGatewayMapsThem) {
  auto zelm = LogOnEquity();
  ASSERT_TRUE(zelm) << install.Read("boxes.log");
  // 2 % over the reference, on the tick: where a market buy's rest rests.
  constexpr int32_t kProtected = 12590;
  struct Case {
    const char* command;
    bool market;
    int16_t error;       // the reply's error field
    const char* text;    // its text
    int32_t notice;      // the notice after the reply (0: none looked for)
    int32_t noticeRate;  // 1530's rate
  };
  const Case cases[] = {
      {"refuse-order EQ add 1 16500 Security is suspended", false, 1, "Security is suspended", 0, 0},
      {"refuse-order EQ add 1 286 Order is under process", false, 1, "Order is under process", 0, 0},
      {"refuse-order EQ add 1 891 Order is being modified", false, 1, "Order is being modified", 0, 0},
      {"check-accept EQ", false, -784, "RRM order accepted successfully for check", 0, 0},
      {"market-remainder EQ", true, 0, nullptr, 1530, kProtected},
  };
  int32_t channel = 2;
  uint16_t orderIndex = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::string error;
    ASSERT_TRUE(host->Command(c.command, error)) << error;
    std::vector<uint8_t> request = OrderRequest(20, c.market ? 0 : static_cast<int32_t>(kReference - 500), orderIndex);
    if (c.market) {
      request[118] = 'G';
      gaqdtest::PutI16(request, 122, 200);  // protection 2.00 %
    }
    ASSERT_TRUE(zelm->SendFrame(channel, request));
    std::vector<std::vector<uint8_t>> seen;
    auto reply = FrameWithCode(*zelm, 1025, seen);
    ASSERT_TRUE(reply);
    EXPECT_EQ(narvplustest::FrameWord(*reply, 0), channel);
    EXPECT_EQ(narvplustest::FrameWord(*reply, 12), static_cast<int32_t>((10u << 16) | orderIndex));
    EXPECT_EQ(static_cast<int16_t>(protocol::LoadLe16(reply->data() + 16)), c.error);
    if (c.text) {
      EXPECT_EQ(narvplustest::FrameText(*reply, 48, 49), c.text);
    }
    if (c.notice != 0) {
      auto notice = FrameWithCode(*zelm, c.notice, seen);
      ASSERT_TRUE(notice);
      EXPECT_EQ(narvplustest::FrameWord(*notice, 12), kScrip);
      EXPECT_EQ(protocol::LoadLe64(notice->data() + 16), protocol::LoadLe64(reply->data() + 24));
      EXPECT_EQ(narvplustest::FrameWord(*notice, 28), c.noticeRate);
    }
    ++channel;
    ++orderIndex;
  }
  // A throttle of one add a minute: the second add is refused as throttled.
  std::string error;
  ASSERT_TRUE(host->Command("throttle EQ 1 60000", error)) << error;
  for (int16_t expected : {int16_t{0}, int16_t{1000}}) {
    ASSERT_TRUE(zelm->SendFrame(channel++, OrderRequest(20, static_cast<int32_t>(kReference - 500), orderIndex++)));
    std::vector<std::vector<uint8_t>> seen;
    auto reply = FrameWithCode(*zelm, 1025, seen);
    ASSERT_TRUE(reply);
    EXPECT_EQ(static_cast<int16_t>(protocol::LoadLe16(reply->data() + 16)), expected);
    if (expected == 1000) {
      EXPECT_EQ(narvplustest::FrameText(*reply, 48, 49), "Throttle limit exceeded");
    }
  }
}

// The host's own order events, asked for by kdp-exchange's commands, reach
// the workstation as the notices the order books handle.
TEST_F(GaqdAgainstTheHost, TheHostsOwnOrderEventsReachTheWorkstationAsItsNotices) {
  auto zelm = LogOnEquity();
  ASSERT_TRUE(zelm) << install.Read("boxes.log");
  testexchange::ExchangeCommands commands(*host, testexchange::ForwardToFeed(""));
  struct Case {
    const char* command;  // "{}": the order's id
    int32_t notice;
    int parts;  // notices of that code
  };
  const Case cases[] = {
      {"return {} 103", 1853, 1}, {"return {}", 1856, 1},    {"change {} 232", 3233, 1},
      {"rrm {} 216", 1920, 1},    {"rrm {} 219", 1920, 1},   {"masscancel 1001 101 EQ 500001 2 {}", 1927, 2},
      {"eod 1001 101 EQ 500001", 1854, 1},  // the end-of-day return, once a session
  };
  int32_t channel = 2;
  uint16_t orderIndex = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_TRUE(zelm->SendFrame(channel++, OrderRequest(20, static_cast<int32_t>(kReference - 500), orderIndex++)));
    std::vector<std::vector<uint8_t>> seen;
    auto reply = FrameWithCode(*zelm, 1025, seen);
    ASSERT_TRUE(reply);
    const int64_t order = static_cast<int64_t>(protocol::LoadLe64(reply->data() + 24));
    std::string line = c.command;
    if (const size_t at = line.find("{}"); at != std::string::npos) line.replace(at, 2, std::to_string(order));
    EXPECT_EQ(commands.Answer(line).value_or("").rfind("ok ", 0), 0u);
    for (int part = 1; part <= c.parts; ++part) {
      auto notice = FrameWithCode(*zelm, c.notice, seen);
      ASSERT_TRUE(notice);
      if (c.notice == 1853 || c.notice == 1856) {
        EXPECT_EQ(narvplustest::FrameWord(*notice, 14), kScrip);
        EXPECT_EQ(static_cast<int64_t>(protocol::LoadLe64(notice->data() + 18)), order);
      }
      if (c.notice == 1927) {
        EXPECT_EQ((*notice)[12], part == c.parts ? 1 : 0);  // the last part
        EXPECT_EQ(static_cast<int64_t>(protocol::LoadLe64(notice->data() + 36)), kScrip);
      }
    }
  }
}

}  // namespace
}  // namespace gaqd_end_to_end

// The real trade thread behind the real collector: a fake Zelm in another
// process pushes trade confirmations into USHMQ; the trade thread books them
// and queues paint records into a PUQ of four slots (full most of the time),
// the test thread paints them and hands parked ones back (1131): every trade
// is booked, painted and filled once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "testing/peers/fake_zelm.h"
#include "workstation/orders/fills/parked_trade_retry.h"
#include "workstation/orders/fills/trade_fills.h"
#include "workstation/shell/hostlink/tests/host_link_fixture.h"
#include "workstation/trades/book/tests/trades_fixture.h"
#include "workstation/trades/book/unprocessed_trades.h"
#include "workstation/trades/pipeline/trade_painting.h"
#include "workstation/trades/pipeline/trade_pipeline_hooks.h"
#include "workstation/trades/pipeline/trade_thread.h"

namespace tradestest {
namespace {

constexpr int kTrades = 200;
constexpr int kParkedEvery = 5;  // each fifth trade's order becomes known only later

int64_t OrderIdOf(int i) { return i % kParkedEvery == 0 ? 50'000 + i : 10'000 + i; }

KDP_CHILD_ROLE(ZelmPushesTradeConfirmations) {
  testpeers::FakeZelm zelm;
  if (!zelm.Open()) return 100;
  for (int i = 0; i < kTrades; ++i) {
    const auto m = MessageOf({{.number = uint32_t(i + 1), .kind = 'L', .quantity = 1, .orderId = OrderIdOf(i)}});
    std::vector<uint8_t> bytes(ipc::kUmsMessageSize, 0);
    std::memcpy(bytes.data(), &m, sizeof m);
    if (!zelm.PushUms(bytes, platform::seconds(30))) return 1;
  }
  return 0;
}

class TradeThreadTest : public hostlinktest::HostLinkTest {
 protected:
  void SetUp() override {
    setenv("KDP_WAIT_PUQ_FULL_MS", "2", 1);
    HostLinkTest::SetUp();
    LoadTestScripMaster();
    ResetOrderTable();
    ASSERT_EQ(AllocOrderTable(), 1);
    AllocateTestTradeStores();
    ResetTradePipeline();
    ResetFills();
    Fills().services.logonDownloadsDone = [] { return true; };
    Fills().hooks.handBackParkedTrade = [](const protocol::TradeConfirmMessage& copy) { HandleRetriedTrade(copy, 1); };
    Trades().hooks.insertTradeRow = [this](int32_t index) { shown_.push_back(index); };
    HostLink().puq.resize(4);
    HostLink().hooks.applyTrade = ProcessQueuedTrade;
    for (int i = 0; i < kTrades; ++i)
      if (i % kParkedEvery != 0) orders_[i] = AddOrder(OrderIdOf(i));
  }
  void TearDown() override {
    HostLinkTest::TearDown();
    ResetTrades();
    ResetOrderTable();
  }
  int32_t AddOrder(int64_t orderId) { return AddTestOrder(kEquity, orderId, 1); }
  // Paints (slowly, so PUQ stays full) until `done` or the deadline.
  bool PaintUntil(const std::function<bool()>& done) {
    const platform::TimePoint deadline = platform::Now() + platform::seconds(60);
    while (!done()) {
      if (platform::Now() > deadline) return false;
      if (DrainPaintQueue() == 0) platform::SleepFor(platform::milliseconds(2));
    }
    return true;
  }
  std::vector<int32_t> shown_;
  std::map<int, int32_t> orders_;
};

TEST_F(TradeThreadTest, EveryTradeIsBookedPaintedAndFilledOnceThroughAFullPuq) {
  testsupport::ChildProcess zelm = StartZelm("ZelmPushesTradeConfirmations");
  const int parked = kTrades / kParkedEvery;
  ASSERT_TRUE(PaintUntil([&] {
    return int(shown_.size()) == kTrades - parked && UnprocessedTradeCount() == parked;
  })) << shown_.size() << " shown, " << UnprocessedTradeCount() << " parked";
  EXPECT_EQ(zelm.Wait(std::chrono::seconds(20)), 0);
  // The orders of the parked trades arrive; the timer hands them back.
  for (int i = 0; i < kTrades; i += kParkedEvery) orders_[i] = AddOrder(OrderIdOf(i));
  RetryParkedTrades();
  ASSERT_TRUE(PaintUntil([&] { return int(shown_.size()) >= kTrades; }));
  EXPECT_EQ(TradeCount(), kTrades);
  EXPECT_EQ(UnprocessedTradeCount(), 0);
  EXPECT_EQ(std::set<int32_t>(shown_.begin(), shown_.end()).size(), size_t(kTrades));
  for (const auto& [i, order] : orders_) {
    ASSERT_EQ(int32_t(OrderAt(order)->ExecutedQty), 1) << "trade " << i;
    ASSERT_EQ(uint16_t(OrderAt(order)->State), kOrderExecuted) << "trade " << i;
  }
  EXPECT_EQ(NetPositionOf(IndexOf(kEquity))->BuyQty, kTrades);
  EXPECT_EQ(Trades().lostConfirmations.load(), 0u);
}

}  // namespace
}  // namespace tradestest

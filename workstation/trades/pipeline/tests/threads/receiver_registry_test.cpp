// The window registry under the trade thread: while a thread of its own books
// confirmations (asking the registry for the position windows of every
// trade), the window thread opens and closes windows (registering them) and
// paints. Run under ThreadSanitizer (scripts/test --sanitize) it proves the
// registry's lock; run plain it proves every trade is booked and painted once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "workstation/orders/fills/trade_fills.h"
#include "workstation/trades/book/tests/trades_fixture.h"
#include "workstation/trades/pipeline/trade_painting.h"
#include "workstation/trades/pipeline/trade_pipeline_hooks.h"
#include "workstation/trades/pipeline/trade_thread.h"

namespace tradestest {
namespace {

constexpr uint32_t kTrades = 1500;

class ReceiverRegistryTest : public TradesTest {
 protected:
  void SetUp() override {
    TradesTest::SetUp();
    ResetTradePipeline();
    ResetFills();
    Fills().services.logonDownloadsDone = [] { return true; };
    Trades().services.findWindow = [](std::string_view name) { return ReceiverWindow(name); };
    Trades().hooks.addTradeToClientPositions = [this](const TradeRecord&) { ++fed_; };
    Trades().hooks.addTradeToNpDetails = [this](const TradeRecord&) { ++fed_; };
  }
  std::atomic<int> fed_{0};
};

TEST_F(ReceiverRegistryTest, TheTradeThreadAsksWhileWindowsOpenAndClose) {
  std::atomic<bool> done{false};
  HostLink().tradeRun = true;  // a full PUQ is waited out, as the real thread does
  std::thread tradeThread([&] {
    for (uint32_t n = 1; n <= kTrades; ++n)
      ProcessQueuedTrade(QueueEntryOf(MessageOf({{.number = n, .flags = 16}})));
    done = true;
  });
  uint32_t round = 0;
  while (!done) {
    // NP DETAILS and CP DETAILS open and close; other windows register as they are made.
    RegisterReceiver("NPDETAILS", round % 2 ? platform::Hwnd(7) : platform::Hwnd(0));
    RegisterReceiver("CPDETAILS", round % 3 ? platform::Hwnd(0) : platform::Hwnd(8));
    RegisterReceiver("WINDOW" + std::to_string(round % 500), platform::Hwnd(9));
    DrainPaintQueue();
    ++round;
  }
  tradeThread.join();
  HostLink().tradeRun = false;
  PaintEveryBookedRecord();
  EXPECT_EQ(TradeCount(), int32_t(kTrades));
  EXPECT_EQ(rows_.size(), size_t(kTrades));
}

}  // namespace
}  // namespace tradestest

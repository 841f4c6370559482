// Unsolicited messages from a fake Zelm in another process: trade
// confirmations go to the trade queue, everything else through the monitor
// thread to the other-message dispatcher, in order and without loss, also when
// USHMQ and OUQ are completely full.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "protocol/byte_reader.h"
#include "testing/peers/fake_zelm.h"
#include "workstation/shell/hostlink/other_ums_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/tests/host_link_fixture.h"

namespace hostlinktest {
namespace {

constexpr int32_t kNoticeCode = 1530;  // market-to-limit notice: to the pending orders window as 1142

std::vector<uint8_t> Ums(int32_t code, uint32_t sequence) {
  std::vector<uint8_t> message(ipc::kUmsMessageSize, 0);
  protocol::StoreLe32(message.data(), static_cast<uint32_t>(code));
  protocol::StoreLe32(message.data() + 8, sequence);
  return message;
}

int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value ? std::atoi(value) : fallback;
}

// Pushes UMS_COUNT messages, every UMS_TRADE_EVERY-th a trade confirmation.
// With UMS_FILL_FIRST the first 3,000 fill the ring before the collector is
// woken at all (then once per entry, as Zelm posted them).
KDP_CHILD_ROLE(ZelmPushesUms) {
  testpeers::FakeZelm zelm;
  if (!zelm.Open()) return 100;
  const int count = EnvInt("UMS_COUNT", 0);
  const int tradeEvery = EnvInt("UMS_TRADE_EVERY", 0);
  const bool fillFirst = EnvInt("UMS_FILL_FIRST", 0) != 0;
  int pushed = 0;
  for (int i = 0; i < count; ++i) {
    const bool trade = tradeEvery > 0 && i % tradeEvery == 0;
    const std::vector<uint8_t> message = Ums(trade ? 1521 : kNoticeCode, static_cast<uint32_t>(i));
    const bool silent = fillFirst && i < static_cast<int>(ipc::kUshmqEntries);
    if (!zelm.PushUms(message, platform::seconds(30), !silent)) return 1;
    ++pushed;
    if (fillFirst && i + 1 == static_cast<int>(ipc::kUshmqEntries)) {
      for (uint32_t k = 0; k < ipc::kUshmqEntries; ++k) zelm.AnnounceUms();
    }
  }
  return pushed == count ? 0 : 2;
}

uint32_t SequenceOf(const Delivery& d) { return protocol::LoadLe32(d.bytes.data() + 8); }

class UmsTest : public HostLinkTest {
 protected:
  void SetUp() override {
    HostLinkTest::SetUp();
    HostLink().hooks.applyTrade = [this](const ipc::UmsQueueEntry& entry) {
      std::lock_guard lock(tradesMutex_);
      trades_.push_back(protocol::LoadLe32(entry.message + 8));
    };
    pending_ = Receiver(kPendingOrdersReceiver);
  }
  // Dispatches until `notices` other messages and `trades` trades have come through.
  void Expect(size_t notices, size_t trades) {
    ASSERT_TRUE(PumpMainWindow(
        [&] {
          // The trade thread counts an entry before it hands it on: wait for the hand-over itself.
          std::lock_guard lock(tradesMutex_);
          return recorder_.DeliveryCount() >= notices && trades_.size() >= trades;
        },
        platform::seconds(60)));
    const std::vector<Delivery> d = recorder_.Deliveries();
    ASSERT_EQ(d.size(), notices);
    uint32_t previous = 0;
    for (size_t i = 0; i < d.size(); ++i) {
      ASSERT_EQ(d[i].hwnd, pending_);
      ASSERT_EQ(d[i].message, 1142u);
      ASSERT_EQ(d[i].wParam, 0u);
      if (i > 0) {
        ASSERT_LT(previous, SequenceOf(d[i])) << "out of order at " << i;
      }
      previous = SequenceOf(d[i]);
    }
    std::lock_guard lock(tradesMutex_);
    ASSERT_EQ(trades_.size(), trades);
    for (size_t i = 1; i < trades_.size(); ++i) ASSERT_LT(trades_[i - 1], trades_[i]);
  }

  platform::Hwnd pending_ = 0;
  std::mutex tradesMutex_;
  std::vector<uint32_t> trades_;
};

TEST_F(UmsTest, TradeConfirmationsGoToTheTradeQueueAndTheRestThroughTheMonitor) {
  testsupport::ChildProcess zelm = StartZelm("ZelmPushesUms", {{"UMS_COUNT", "400"}, {"UMS_TRADE_EVERY", "4"}});
  Expect(300, 100);
  EXPECT_EQ(zelm.Wait(std::chrono::seconds(20)), 0);
  HostLinkState& s = HostLink();
  // The collector counts an entry after the entry is on its queue, where the
  // other threads may already have handed it on.
  EXPECT_TRUE(PumpMainWindow([&] { return s.collector.toTuq >= 100u && s.collector.toOuq >= 300u; },
                             platform::seconds(20)));
  EXPECT_EQ(s.collector.toTuq, 100u);
  EXPECT_EQ(s.collector.toOuq, 300u);
  for (const ipc::UmsQueueEntry& entry : s.ouq) ASSERT_EQ(uint32_t(entry.full), 0u);
  for (const ipc::UmsQueueEntry& entry : s.tuq) ASSERT_EQ(uint32_t(entry.full), 0u);
  EXPECT_TRUE(recorder_.Boxes().empty());
}

TEST_F(UmsTest, AFullUshmqBehindAFullOuqIsDrainedWithoutLoss) {
  // 3,000 entries fill USHMQ (positions equal) before the collector hears of
  // any; 3,000 more fill OUQ while the main window catches up; 500 more make
  // Zelm wait for free entries.
  testsupport::ChildProcess zelm =
      StartZelm("ZelmPushesUms", {{"UMS_COUNT", "6500"}, {"UMS_FILL_FIRST", "1"}, {"UMS_TRADE_EVERY", "50"}});
  Expect(6370, 130);
  EXPECT_EQ(zelm.Wait(std::chrono::seconds(30)), 0);
  EXPECT_EQ(HostLink().collector.taken, 6500u);
}

// The administrator's admin-trade download collects notices in TUQ; at 1,000
// it grows, and when it cannot, no entry is written past its end.
struct GrowthCase {
  size_t entryLimit;
  size_t expectedSize;
  uint32_t expectedWrite;
  uint64_t refused;
};

TEST_F(HostLinkTest, AdminNoticesCollectedInTuqNeverOverrunIt) {
  const GrowthCase cases[] = {{1'000'000, 2000, 1001, 0}, {1000, 1000, 1000, 1}};
  for (const GrowthCase& c : cases) {
    SCOPED_TRACE(c.entryLimit);
    ResetHostLink();
    InstallServices();
    StartUmsThreads();
    ASSERT_EQ(CreateSharedObjects(), 1);
    HostLinkState& s = HostLink();
    s.adminStateFlag = true;
    s.traderId = 0;
    s.userCategory = 0;
    s.tuqEntryLimit = c.entryLimit;
    const platform::Hwnd adminTrades = Receiver(kAdminTradesReceiver);
    const size_t before = recorder_.DeliveryCount();
    // 1,001 notices wait in USHMQ, as Zelm leaves them.
    for (uint32_t i = 0; i < 1001; ++i) {
      const std::vector<uint8_t> message = Ums(1194, i);
      s.ushmq->entries[i].full = 1;
      std::memcpy(s.ushmq->entries[i].message, message.data(), message.size());
    }
    s.umsHeader->nextWrite = 1001;
    DrainUshmq(s);
    EXPECT_EQ(s.tuq.size(), c.expectedSize);
    EXPECT_EQ(s.tuqWrite, c.expectedWrite);
    EXPECT_EQ(s.collector.tuqGrowthRefused, c.refused);
    EXPECT_EQ(uint32_t(s.umsHeader->nextRead), 1001u);
    if (c.refused) {
      // The notice that found no entry reaches the admin trade view all the same.
      ASSERT_TRUE(PumpMainWindow([&] { return recorder_.DeliveryCount() > before; }));
      const Delivery d = recorder_.Deliveries().back();
      EXPECT_EQ(d.hwnd, adminTrades);
      EXPECT_EQ(d.message, 2056u);
      EXPECT_EQ(SequenceOf(d), 1000u);
      EXPECT_EQ(recorder_.Boxes().back().text, "Trade UMS Queue (TUQ): Memory Expansion Failure");
    }
  }
}

TEST_F(HostLinkTest, AdminNoticesOfATraderTakeTheOtherMessagePath) {
  HostLinkState& s = HostLink();
  s.adminStateFlag = true;
  s.traderId = 5;
  const platform::Hwnd adminTrades = Receiver(kAdminTradesReceiver);
  const std::vector<uint8_t> message = Ums(1194, 7);
  s.ushmq->entries[0].full = 1;
  std::memcpy(s.ushmq->entries[0].message, message.data(), message.size());
  s.umsHeader->nextWrite = 1;
  DrainUshmq(s);
  ASSERT_TRUE(PumpMainWindow([&] { return recorder_.DeliveryCount() == 1; }));
  EXPECT_EQ(recorder_.Deliveries()[0].hwnd, adminTrades);
  EXPECT_EQ(s.collector.toAdminTuq, 0u);
}

// At the end a worker that does not stop in time is logged and left with what
// it uses: the queues and their objects stay until a later stop joins it.
TEST_F(HostLinkTest, AWorkerThatDoesNotStopInTimeKeepsWhatItUses) {
  setenv("KDP_WAIT_WORKER_STOP_MS", "100", 1);
  HostLinkState& s = HostLink();
  // Shared with the thread, which may outlive a failed test.
  auto booking = std::make_shared<std::atomic<bool>>(false);
  auto release = std::make_shared<std::atomic<bool>>(false);
  s.hooks.applyTrade = [booking, release](const ipc::UmsQueueEntry&) {
    *booking = true;
    while (!*release) platform::SleepFor(platform::milliseconds(5));
  };
  s.tuq[0].full = ipc::kEntryFull;
  ASSERT_TRUE(platform::PostThreadMessage(s.g_TradeUMSProcessorThread.Id(), ipc::AM_TUQ_READY, 0, 0));
  const platform::TimePoint deadline = platform::Now() + platform::seconds(20);
  while (!*booking && platform::Now() < deadline) platform::SleepFor(platform::milliseconds(5));
  ASSERT_TRUE(*booking);

  EXPECT_FALSE(StopUmsThreads());
  EXPECT_TRUE(s.g_TradeUMSProcessorThread.IsStarted());
  EXPECT_FALSE(s.tuq.empty());
  EXPECT_TRUE(s.tuqSemaphore);
  bool logged = false;
  for (const std::string& line : recorder_.Logs()) logged |= line.find("TradeUms thread did not end in time") != std::string::npos;
  EXPECT_TRUE(logged);

  *release = true;
  EXPECT_TRUE(StopUmsThreads());
  EXPECT_FALSE(s.g_TradeUMSProcessorThread.IsStarted());
  EXPECT_TRUE(s.tuq.empty());
  unsetenv("KDP_WAIT_WORKER_STOP_MS");
}

struct CountCase {
  int32_t code;
  int32_t count;
  bool counted;
};

// A page's count is believed only as far as its entries fit the message.
TEST_F(HostLinkTest, PageCountsAreBoundedByTheMessageLength) {
  HostLinkState& s = HostLink();
  Receiver(kLogonDetailsReceiver);
  Receiver(kPendingOrdersReceiver);
  const CountCase cases[] = {
      {1092, 13, true},     // 13 orders of 74 bytes fit 1,028 bytes
      {1092, 14, false},
      {1092, -1, false},
      {1095, 12, true},     // trades of 82 bytes
      {1095, 1'000'000, false},
      {1311, 12, true},     // admin pending orders of 84 bytes from +12
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.count));
    std::map<std::string, int32_t, std::less<>> before = s.downloadCounters;
    std::vector<uint8_t> message = Ums(c.code, 0);
    protocol::StoreLe32(message.data() + 4, static_cast<uint32_t>(c.count));
    s.ouq[5].full = 1;
    std::memcpy(s.ouq[5].message, message.data(), message.size());
    EXPECT_EQ(DispatchOtherUms(5), 1);
    EXPECT_EQ(uint32_t(s.ouq[5].full), 0u);
    int32_t added = 0;
    for (const auto& [name, total] : s.downloadCounters) added += total - before[name];
    EXPECT_EQ(added, c.counted ? c.count : 0);
  }
  // An unknown code is dropped and its entry freed.
  const std::vector<uint8_t> unknown = Ums(4242, 0);
  s.ouq[6].full = 1;
  std::memcpy(s.ouq[6].message, unknown.data(), unknown.size());
  EXPECT_EQ(DispatchOtherUms(6), 0);
  EXPECT_EQ(uint32_t(s.ouq[6].full), 0u);
  EXPECT_EQ(DispatchOtherUms(3000), 0);
}

TEST_F(HostLinkTest, ADownloadEndGoesToThePendingOrderWindowOnlyWhileItsKindIsSet) {
  HostLinkState& s = HostLink();
  std::vector<std::string> ends;
  s.hooks.completeDownloadStep = [&ends](int32_t code, const uint8_t*) { ends.push_back("chain " + std::to_string(code)); };
  s.hooks.endAdminPendingOrderDownload = [&ends](const uint8_t* m) {
    ends.push_back("pending orders " + std::to_string(protocol::LoadLe32(m + 4)));
  };
  for (const int32_t kind : {51, 42, 0}) {
    SetPersonalDownloadKind(kind);
    std::vector<uint8_t> message = Ums(1520, 0);
    protocol::StoreLe32(message.data() + 4, 3);
    s.ouq[5].full = 1;
    std::memcpy(s.ouq[5].message, message.data(), message.size());
    DispatchOtherUms(5);
  }
  EXPECT_EQ(ends, (std::vector<std::string>{"pending orders 3", "chain 1520"}));
  SetPersonalDownloadKind(0);
}

}  // namespace
}  // namespace hostlinktest

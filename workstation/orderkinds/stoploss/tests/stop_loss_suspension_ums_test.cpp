// A scrip suspension (1522) has no source at the host the test exchange
// plays: a fake Zelm in another process pushes it into USHMQ, and the host
// link hands it to the real "Returned Stop Loss Orders" window as 1131 (and
// to the returned-order book, wParam 1): every live stop-loss record of the
// scrip is returned and listed there, the other scrip's stays in the book.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ipc/ums_queue.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "testing/peers/fake_zelm.h"
#include "workstation/orderkinds/stoploss/stop_loss_rows.h"
#include "workstation/orderkinds/stoploss/stop_loss_window.h"
#include "workstation/orderkinds/stoploss/tests/stop_loss_fixture.h"
#include "workstation/shell/hostlink/other_ums_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/tests/host_link_fixture.h"

namespace {

constexpr int32_t kSuspendedCode = 500010;

KDP_CHILD_ROLE(ZelmPushesScripSuspension) {
  testpeers::FakeZelm zelm;
  if (!zelm.Open()) return 100;
  std::vector<uint8_t> message(ipc::kUmsMessageSize, 0);
  protocol::StoreLe32(message.data(), 1522);
  protocol::StoreLe32(message.data() + 4, uint32_t(kSuspendedCode));
  return zelm.PushUms(message) ? 0 : 1;
}

// The stop-loss table, book and windows of StopLossFixture, beside the host link's fixture.
struct StopLossWorld : StopLossFixture {
  void TestBody() override {}
  using StopLossFixture::Pending;
  using StopLossFixture::SetUp;
  using StopLossFixture::screen;
};

class StopLossSuspensionTest : public hostlinktest::HostLinkTest {
 protected:
  void SetUp() override {
    HostLinkTest::SetUp();
    world_.SetUp();
    StopLossBook().hooks.rowColours = [](uint32_t&, uint32_t&, uint32_t&) {};
    StopLossBook().hooks.toolbarButton = [](int, bool) {};
    ASSERT_EQ(CreateStopLossWindows(0), 1);
    returnedOrders_ = Receiver(kReturnedOrdersReceiver);
    // The returned stop-loss receiver is the real window: what reaches it is sent on.
    const platform::Hwnd returnedStopLoss = Receiver(kReturnedStopLossReceiver);
    recorder_.behaviours[returnedStopLoss] = [](uint32_t message, platform::WParam w, platform::LParam l) {
      platform::SendMessage(StopLossBook().returnedWindow, message, w, l);
    };
  }
  void TearDown() override {
    platform::DestroyWindow(StopLossBook().window);
    platform::DestroyWindow(StopLossBook().returnedWindow);
    HostLinkTest::TearDown();
  }

  StopLossWorld world_;
  platform::Hwnd returnedOrders_ = 0;
};

TEST_F(StopLossSuspensionTest, FakeZelmsSuspensionReturnsTheScripsStopLossOrders) {
  const int32_t pending = world_.Pending(kSuspendedCode, 11, 'B', 10000, 9900, 10);
  const int32_t triggered = world_.Pending(kSuspendedCode, 12, 'S', 9000, 9100, 10);
  const int32_t other = world_.Pending(800001, 13, 'B', 820000, 810000, 1000);
  StopLossAt(triggered)->state = SlTriggered;
  AddStopLossItem(pending);
  AddStopLossItem(other);

  testsupport::ChildProcess zelm = StartZelm("ZelmPushesScripSuspension");
  ASSERT_TRUE(hostlinktest::PumpMainWindow([&] { return StopLossAt(pending)->state == SlReturned; },
                                           platform::seconds(30)));
  EXPECT_EQ(zelm.Wait(std::chrono::seconds(20)), 0);
  EXPECT_EQ(int16_t(StopLossAt(triggered)->state), SlReturned);
  EXPECT_EQ(int16_t(StopLossAt(other)->state), SlPending);
  EXPECT_EQ(StopLossBook().rows, std::vector<int32_t>{other});
  EXPECT_EQ(StopLossBook().returnedRows, (std::vector<int32_t>{pending, triggered}));
  // The returned-order book had it too, copying it to the message screen; this window did not.
  bool toReturnedOrders = false;
  for (const hostlinktest::Delivery& d : recorder_.Deliveries())
    if (d.hwnd == returnedOrders_ && d.message == 1131 && d.wParam == 1 && d.code == 1522) toReturnedOrders = true;
  EXPECT_TRUE(toReturnedOrders);
  EXPECT_TRUE(world_.screen.empty());
}

}  // namespace

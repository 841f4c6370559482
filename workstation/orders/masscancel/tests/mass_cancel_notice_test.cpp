// A mass cancellation in two parts as Zelm puts it into USHMQ from another
// process: the collector and monitor threads and the other-message dispatcher
// hand each part to the returned orders window as 2277, whose procedure runs
// ApplyOrderMassCancellation; the order the first part spares stays pending.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "protocol/byte_reader.h"
#include "testing/peers/fake_zelm.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/masscancel/mass_cancel_store.h"
#include "workstation/orders/masscancel/mass_cancellation.h"
#include "workstation/orders/masscancel/tests/mass_cancel_test_parts.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/tests/host_link_fixture.h"

namespace {

constexpr int32_t kScripCode = 500010;

// Both parts name the instrument alone (product 0) in segment 1. The time differs from the
// helper's default, so the hour checked at the end can only come from these bytes.
std::vector<uint8_t> Part(bool last, std::vector<int64_t> spared) {
  masscanceltest::NoticeFields f(last ? 1 : 0, 3, kScripCode, 0, 1, std::move(spared));
  f.when = "2026-12-15:11:05:09";
  return masscanceltest::NoticeBytes(f);
}

// Runs in a child process whose exit code names the step that failed; the test's Wait expects 0.
// The first part spares 2002 and the second spares nothing, so that order stays pending only if
// the store keeps the sparing between parts.
KDP_CHILD_ROLE(ZelmPushesMassCancellation) {
  testpeers::FakeZelm zelm;
  if (!zelm.Open()) return 100;
  if (!zelm.PushUms(Part(false, {2002}))) return 1;
  if (!zelm.PushUms(Part(true, {}))) return 2;
  return 0;
}

class MassCancelNoticeTest : public hostlinktest::HostLinkTest {
 protected:
  void SetUp() override {
    HostLinkTest::SetUp();
    ASSERT_EQ(masscanceltest::FreshBookOfOneScrip(kScripCode), 1);
    for (int32_t i = 0; i < 3; ++i) {
      OrderRecord& o = *OrderAt(i);
      o.State = kOrderPending;
      o.Side = 'S';
      o.ScripIndex = 0;
      o.PendingQty = 5;
      // Ids run 2001, 2002, 2003 for indexes 0 to 2, so the spared 2002 is the middle order.
      SetOrderKey(i, kScripCode, 2001 + i);
    }
  }
  void TearDown() override {
    ResetOrderTable();
    ResetMassCancelStore();
    ResetScripMaster();
    HostLinkTest::TearDown();
  }
};

TEST_F(MassCancelNoticeTest, PartsFromZelmReachTheHandlerThroughTheReturnedOrdersWindow) {
  const platform::Hwnd returned = Receiver(kReturnedOrdersReceiver);
  int parts = 0;
  // Plays the returned orders window's procedure. The count rises after the handler returns, so
  // the pump below stops once both parts have been applied, not merely received.
  recorder_.behaviours[returned] = [&](uint32_t message, platform::WParam, platform::LParam lParam) {
    if (message != kMassCancellationMessage || !lParam) return;
    ApplyOrderMassCancellation(reinterpret_cast<const uint8_t*>(lParam), ipc::kUmsMessageSize);
    ++parts;
  };
  testsupport::ChildProcess zelm = StartZelm("ZelmPushesMassCancellation");
  ASSERT_TRUE(hostlinktest::PumpMainWindow([&] { return parts == 2; }, platform::seconds(30)));
  EXPECT_EQ(zelm.Wait(std::chrono::seconds(20)), 0);
  EXPECT_EQ(uint16_t(OrderAt(0)->State), kOrderReturned);
  EXPECT_EQ(uint16_t(OrderAt(1)->State), kOrderPending);
  EXPECT_EQ(uint16_t(OrderAt(2)->State), kOrderReturned);
  EXPECT_EQ(uint32_t(OrderAt(0)->ReturnReason), kMassCancelReturnReason);
  EXPECT_EQ(OrderAt(2)->OrderStamp[0], 11);
  // The last part frees the store, so an empty block shows that the collection has ended.
  EXPECT_TRUE(MassCancelOrders().block.empty());
}

}  // namespace

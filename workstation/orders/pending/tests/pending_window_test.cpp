// The window as the trader meets it: the list, Change and Delete over the
// request slots of this process, the answers fed as the dispatcher feeds
// them, and the deletion run's messages delivered to the window.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "ipc/request_slots.h"
#include "platform/kernel/semaphore.h"
#include "platform/qt/display.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/order_reply.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/pending/pending_cells.h"
#include "workstation/orders/pending/pending_replies.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/orders/pending/pending_window.h"
#include "workstation/shell/hostlink/host_link_state.h"

using namespace platform;

namespace {

class PendingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScripMaster();
    ScripMasterRecord r{};
    r.ScripCode = 500010;
    r.MarketLot = 1;
    std::memcpy(r.DisplayName, "ABC", 3);
    r.Segment = 'E';
    ScripMaster().scripMaster.push_back(r);
    ScripMaster().scripCodeMap.push_back({500010, 0});
    HostLinkState& link = HostLink();
    link.requestView = &requests_;
    for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotFree;
    link.request_semaphore = Semaphore::CreateUnnamed(1, 1);
    link.services.postMessage = [](Hwnd, uint32_t, WParam, LParam) { return true; };
    link.services.beep = [] {};
    ResetOrderTable();
    ResetOrderRequests();
    ResetPending();
    ASSERT_EQ(AllocOrderTable(), 1);
    Pending().showBox = [this](Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ":" + std::string(text));
      return IDYES;
    };
    window_ = CreatePendingOrdersWindow(0);
    ASSERT_NE(window_, 0u);
    ShowWindow(window_, SW_SHOW);
    // The run's steps are delivered by the test, one per answer.
    Pending().view.deletionStep = [this](WParam w, LParam l) { steps_.emplace_back(w, l); };
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    HostLink().requestView = nullptr;
    ResetOrderTable();
    ResetPending();
  }

  int32_t Listed(char type, int32_t qty, int32_t rate, int64_t id) {
    const int32_t index = next_++;
    OrderRecord& o = *OrderAt(index);
    o.State = kOrderPending;
    o.OrderType = type;
    o.Side = 'B';
    o.TotalQty = o.PendingQty = o.RevealedQty = qty;
    o.Rate = rate;
    o.ScripIndex = 0;
    o.Retention = 2;
    std::strcpy(o.ClientId, "C1");
    SetOrderKey(index, 500010, id);
    AddPendingOrderItem(index);
    return index;
  }
  ListView List() { return ListView(GetDlgItem(window_, kPendingList)); }
  void Press(int id) { SendMessage(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  std::string Status() { return GetDlgItemText(window_, kPendingStatus); }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(window_, id)); }
  // The request in the first busy slot; the slot is freed as the dispatcher frees it.
  int BusySlot() {
    for (int i = 0; i < ipc::kSlotCount; ++i) {
      if (requests_.slots[i].status == ipc::kSlotBusy) return i;
    }
    return -1;
  }
  void Answer(int32_t index, int action, int16_t error, std::string_view text) {
    const int slot = BusySlot();
    ASSERT_GE(slot, 0);
    protocol::OrderReply r{};
    r.actionAndIndex = uint32_t(index) | (uint32_t(action) << 16);
    r.errorCode = error;
    r.exchangeOrderId = OrderAt(index)->ExchangeOrderId;
    std::memcpy(r.text, text.data(), text.size());
    HostLink().CurrentReplySlot = slot;
    SendMessage(window_, kPendingOrderReply, kReplyArrived, reinterpret_cast<LParam>(&r));
    requests_.slots[slot].status = ipc::kSlotFree;
  }
  void FailRequest() {
    const int slot = BusySlot();
    ASSERT_GE(slot, 0);
    HostLink().CurrentReplySlot = slot;
    uint8_t none[136] = {};
    SendMessage(window_, kPendingOrderReply, kRequestFailed, reinterpret_cast<LParam>(none));
    requests_.slots[slot].status = ipc::kSlotFree;
  }
  void DeliverSteps() {
    while (!steps_.empty()) {
      const auto [w, l] = steps_.front();
      steps_.pop_front();
      SendMessage(window_, kPendingDeletionStep, w, l);
    }
  }

  ScopedWindowSystem windows_;
  ipc::RequestMapping requests_{};
  Hwnd window_ = 0;
  int32_t next_ = 0;
  std::vector<std::string> boxes_;
  std::deque<std::pair<WParam, LParam>> steps_;
};

TEST_F(PendingWindowTest, ThreeRowDeletionWithARefusalAndAFailure) {
  const int32_t a = Listed('L', 10, 10000, 501);
  const int32_t b = Listed('L', 20, 10100, 502);
  const int32_t c = Listed('L', 30, 10200, 503);
  ASSERT_EQ(List().ItemCount(), 3);
  List().Select(-1, true);
  Press(kPendingDelete);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Delete Multiple Orders:Confirm ?"});
  EXPECT_FALSE(Enabled(kPendingDelete));
  const int32_t first = GetPendingRowOrder(List().SelectedItems().front());
  EXPECT_EQ(OrderAt(first)->State, kOrderDeleteAwaited);
  Answer(first, 14, 0, "Order Cancelled");
  DeliverSteps();
  EXPECT_EQ(OrderAt(first)->State, kOrderDeleted);
  EXPECT_EQ(Status().rfind("Selected : 3  Deleted : 1 //  Order Cancelled", 0), 0u) << Status();
  const int32_t second = GetPendingRowOrder(List().SelectedItems().front());
  EXPECT_EQ(OrderAt(second)->State, kOrderDeleteAwaited);
  Answer(second, 14, 9, "Not now");
  DeliverSteps();
  EXPECT_EQ(OrderAt(second)->State, kOrderPending);
  const int32_t third = GetPendingRowOrder(List().SelectedItems().front());
  EXPECT_NE(third, second);
  FailRequest();
  DeliverSteps();
  // The failed request ends the run: the third order is pending again, nothing else goes out.
  EXPECT_EQ(OrderAt(third)->State, kOrderPending);
  EXPECT_EQ(BusySlot(), -1);
  EXPECT_EQ(Status(), std::string(kDeleteFailedOtc));
  EXPECT_TRUE(Enabled(kPendingDelete));
  EXPECT_EQ(List().ItemCount(), 2);
  EXPECT_EQ(FindPendingRow(first), -1);
  EXPECT_GE(FindPendingRow(second), 0);
  EXPECT_GE(FindPendingRow(third), 0);
  (void)a, (void)b, (void)c;
}

TEST_F(PendingWindowTest, ChangeSendsTheDraftAndTheAcceptedAnswerShowsIt) {
  const int32_t order = Listed('L', 100, 12345, 601);
  List().Select(0, true);
  List().SetFocusedItem(0);
  SetDlgItemText(window_, kPendingTotalQtyBox, "150");
  SetDlgItemText(window_, kPendingRevealedQtyBox, "150");
  SetDlgItemText(window_, kPendingRateBox, "124.50");
  SetDlgItemText(window_, kPendingProtectionBox, "2");
  Press(kPendingChange);
  EXPECT_EQ(Status(), " Please Wait...");
  EXPECT_EQ(OrderAt(order)->State, kOrderModifyAwaited);
  EXPECT_EQ(OrderRequests().modifyDraft.record.Rate, 12450);
  ASSERT_GE(BusySlot(), 0);
  Answer(order, 12, 0, "Order Modified");
  EXPECT_EQ(OrderAt(order)->State, kOrderPending);
  const PendingCellScrip scrip{true, 500010, "ABC", 'E', false};
  EXPECT_EQ(PendingCellText(*OrderAt(order), scrip, kPendingTotalQty), "150");
  EXPECT_EQ(PendingCellText(*OrderAt(order), scrip, kPendingRate), "  124.50");
  EXPECT_EQ(Status(), "Order Modified");
  EXPECT_TRUE(Enabled(kPendingChange));
}

TEST_F(PendingWindowTest, NothingSentLeavesTheOrderAsItWas) {
  const int32_t order = Listed('P', 100, 12345, 701);
  for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotBusy;  // no free session
  List().Select(0, true);
  Press(kPendingDelete);
  EXPECT_EQ(OrderAt(order)->State, kOrderPending);
  EXPECT_EQ(OrderAt(order)->OrderType, 'P');
  EXPECT_TRUE(Enabled(kPendingDelete));
  SetDlgItemText(window_, kPendingTotalQtyBox, "100");
  SetDlgItemText(window_, kPendingRevealedQtyBox, "100");
  SetDlgItemText(window_, kPendingRateBox, "130");
  SetDlgItemText(window_, kPendingProtectionBox, "2");
  Press(kPendingChange);
  EXPECT_EQ(OrderAt(order)->State, kOrderPending);
  EXPECT_EQ(OrderAt(order)->OrderType, 'P');
  EXPECT_TRUE(Enabled(kPendingChange));
  // A local refusal after the type went out as 'L' puts it back too.
  for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotFree;
  SetDlgItemText(window_, kPendingTotalQtyBox, "1x");
  Press(kPendingChange);
  EXPECT_EQ(Status(), "Invalid character in Total Qty");
  EXPECT_EQ(OrderAt(order)->OrderType, 'P');
}

}  // namespace

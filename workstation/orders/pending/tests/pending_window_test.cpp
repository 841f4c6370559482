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
#include "workstation/market/market_data_tables.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/shared_maps.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/pending/oup_window.h"
#include "workstation/orders/pending/pending_cells.h"
#include "workstation/orders/pending/pending_commands.h"
#include "workstation/orders/pending/pending_replies.h"
#include "workstation/orders/pending/pending_rows.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/orders/pending/pending_stop_loss.h"
#include "workstation/orders/pending/pending_window.h"
#include "workstation/orders/validation/order_validation.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/session/session_state.h"

using namespace platform;

namespace {

class PendingWindowTest : public ::testing::Test {
 protected:
  // The global state is reset before the window is created, and the order table must be allocated
  // before Listed can write to its records.
  void SetUp() override {
    ResetScripMaster();
    ScripMasterRecord r{};
    r.ScripCode = 500010;
    r.MarketLot = 1;
    std::memcpy(r.DisplayName, "ABC", 3);
    r.Segment = 'E';
    ScripMaster().scripMaster.push_back(r);
    // Maps the scrip code to index 0 of scripMaster, the index that Listed puts into each order's
    // ScripIndex.
    ScripMaster().scripCodeMap.push_back({500010, 0});
    ResetMarketDataTables();
    HostLinkState& link = HostLink();
    // The link gets a pointer to a fixture member, so TearDown has to clear it before the fixture
    // is destroyed.
    link.requestView = &requests_;
    for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotFree;
    link.request_semaphore = Semaphore::CreateUnnamed(1, 1);
    link.services.postMessage = [](Hwnd, uint32_t, WParam, LParam) { return true; };
    link.services.beep = [] {};
    ResetOrderTable();
    ResetOrderRequests();
    ResetPending();
    ASSERT_EQ(AllocOrderTable(), 1);
    // The price reasonability check off unless a test turns it on.
    ResetOrderValidation();
    OrderValidation().fixedSettings = PriceReasonabilitySettings{44, {"5.0", "4.0", "3.0", "2.0", "1.0"}};
    // Records each question as "caption:text" and answers Yes, so a test that needs No installs
    // its own function.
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
  // gtest calls this even when an ASSERT in SetUp failed, hence the test of window_. The window is
  // destroyed first, while the order table and pending state it works on are still there.
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    HostLink().requestView = nullptr;
    ResetOrderTable();
    ResetPending();
    ResetOrderValidation();
  }

  // Adds one pending buy order at the next table index and lists it. Rates are in hundredths, so
  // 12345 is 123.45. The result is the index in the order table, not the row in the list;
  // FindPendingRow turns one into the other.
  int32_t Listed(char type, int32_t qty, int32_t rate, int64_t id) {
    const int32_t index = next_++;
    OrderRecord& o = *OrderAt(index);
    o.State = kOrderPending;
    o.OrderType = type;
    o.Side = 'B';
    // Total, pending and revealed start equal, so the whole quantity is still open.
    o.TotalQty = o.PendingQty = o.RevealedQty = qty;
    o.Rate = rate;
    o.ScripIndex = 0;
    o.Retention = 2;
    std::strcpy(o.ClientId, "C1");
    // The key is set before the row is added, so the order already has its exchange id when the
    // list takes it up.
    SetOrderKey(index, 500010, id);
    AddPendingOrderItem(index);
    return index;
  }
  ListView List() { return ListView(GetDlgItem(window_, kPendingList)); }
  // The modify panel as the trader leaves it before "&Change".
  void FillPanel(const char* total, const char* revealed, const char* rate, const char* client = "C1") {
    SetDlgItemText(window_, kPendingTotalQtyBox, total);
    SetDlgItemText(window_, kPendingRevealedQtyBox, revealed);
    SetDlgItemText(window_, kPendingRateBox, rate);
    SetDlgItemText(window_, kPendingClientBox, client);
    SetDlgItemText(window_, kPendingProtectionBox, "2");
  }
  // SendMessage returns after the window has handled the click, so a test can check states and
  // slots on the next line.
  void Press(int id) { SendMessage(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  std::string Status() { return GetDlgItemText(window_, kPendingStatus); }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(window_, id)); }
  // The request in the first busy slot; the slot is freed as the dispatcher frees it.
  int BusySlot() {
    // Returns the lowest busy slot. The helpers rely on one request being out at a time; with two
    // busy slots an answer would go to the lower one, whichever order was meant.
    for (int i = 0; i < ipc::kSlotCount; ++i) {
      if (requests_.slots[i].status == ipc::kSlotBusy) return i;
    }
    return -1;
  }
  // Plays the dispatcher for the request now out: names its slot in CurrentReplySlot, delivers the
  // reply, then frees the slot. The slot is still busy while the window handles the reply.
  void Answer(int32_t index, int action, int16_t error, std::string_view text) {
    const int slot = BusySlot();
    // An ASSERT here leaves this helper but not the calling test, which goes on to its own checks.
    ASSERT_GE(slot, 0);
    protocol::OrderReply r{};
    // The table index sits in the low 16 bits and the action above it: index 2 with action 14
    // gives 0x000E0002. An index of 65536 or more would run into the action.
    r.actionAndIndex = uint32_t(index) | (uint32_t(action) << 16);
    r.errorCode = error;
    r.exchangeOrderId = OrderAt(index)->ExchangeOrderId;
    // Copies no terminator; the reply was zeroed, so a text shorter than the field still ends in a
    // zero. The text must fit the field.
    std::memcpy(r.text, text.data(), text.size());
    HostLink().CurrentReplySlot = slot;
    SendMessage(window_, kPendingOrderReply, kReplyArrived, reinterpret_cast<LParam>(&r));
    requests_.slots[slot].status = ipc::kSlotFree;
  }
  // Delivers a failure in place of a reply. The buffer is all zeros and names no order, so which
  // request failed has to come from the slot or the window's own state.
  void FailRequest() {
    const int slot = BusySlot();
    ASSERT_GE(slot, 0);
    HostLink().CurrentReplySlot = slot;
    uint8_t none[136] = {};
    SendMessage(window_, kPendingOrderReply, kRequestFailed, reinterpret_cast<LParam>(none));
    requests_.slots[slot].status = ipc::kSlotFree;
  }
  // Runs the queued steps in order, including those that a step adds while it is handled. Tests
  // call it after Answer or FailRequest, when the slot of the finished request is free again.
  void DeliverSteps() {
    while (!steps_.empty()) {
      // The pair is copied and removed before it is sent, because handling it may push a new step
      // onto the same queue.
      const auto [w, l] = steps_.front();
      steps_.pop_front();
      SendMessage(window_, kPendingDeletionStep, w, l);
    }
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  ScopedWindowSystem windows_;
  ipc::RequestMapping requests_{};
  Hwnd window_ = 0;
  // Next free index in the order table. Some tests also add it to a base number to give each order
  // its own exchange id.
  int32_t next_ = 0;
  std::vector<std::string> boxes_;
  std::deque<std::pair<WParam, LParam>> steps_;
};

// Takes a run of three through its three outcomes: the first deletion is accepted, the second
// refused, and the third request fails. It checks that the run moves on after an answer, even a
// refusal, but stops at a failure.
TEST_F(PendingWindowTest, ThreeRowDeletionWithARefusalAndAFailure) {
  const int32_t a = Listed('L', 10, 10000, 501);
  const int32_t b = Listed('L', 20, 10100, 502);
  const int32_t c = Listed('L', 30, 10200, 503);
  ASSERT_EQ(List().ItemCount(), 3);
  // Index -1 addresses all rows at once, as in the list view messages.
  List().Select(-1, true);
  Press(kPendingDelete);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Delete Multiple Orders:Confirm ?"});
  EXPECT_FALSE(Enabled(kPendingDelete));
  // The run works from the front of the selection, and a finished row leaves it, so the first
  // selected row is the order now being deleted. Reading it there keeps the test free of
  // assumptions about how the list sorts a, b and c.
  const int32_t first = GetPendingRowOrder(List().SelectedItems().front());
  EXPECT_EQ(uint16_t(OrderAt(first)->State), kOrderDeleteAwaited);
  // Action 14 answers a deletion and 12 a change; error 0 means accepted.
  Answer(first, 14, 0, "Order Cancelled");
  DeliverSteps();
  EXPECT_EQ(uint16_t(OrderAt(first)->State), kOrderDeleted);
  // rfind with position 0 matches at the start only, so this is a prefix test and whatever follows
  // in the status line is left open.
  EXPECT_EQ(Status().rfind("Selected : 3  Deleted : 1 //  Order Cancelled", 0), 0u) << Status();
  const int32_t second = GetPendingRowOrder(List().SelectedItems().front());
  EXPECT_EQ(uint16_t(OrderAt(second)->State), kOrderDeleteAwaited);
  // A nonzero error refuses this order alone: it goes back to pending, and the run continues with
  // the third.
  Answer(second, 14, 9, "Not now");
  DeliverSteps();
  EXPECT_EQ(uint16_t(OrderAt(second)->State), kOrderPending);
  const int32_t third = GetPendingRowOrder(List().SelectedItems().front());
  EXPECT_NE(third, second);
  FailRequest();
  DeliverSteps();
  // The failed request ends the run: the third order is pending again, nothing else goes out.
  EXPECT_EQ(uint16_t(OrderAt(third)->State), kOrderPending);
  EXPECT_EQ(BusySlot(), -1);
  EXPECT_EQ(Status(), std::string(kDeleteFailedOtc));
  EXPECT_TRUE(Enabled(kPendingDelete));
  // Three were listed and one was deleted; the refused and the failed order keep their rows.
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
  FillPanel("150", "150", "124.50");
  Press(kPendingChange);
  EXPECT_EQ(Status(), " Please Wait...");
  EXPECT_EQ(uint16_t(OrderAt(order)->State), kOrderModifyAwaited);
  // The entered "124.50" is held as 12450 in the draft while the answer is awaited.
  EXPECT_EQ(int32_t(OrderRequests().modifyDraft.record.Rate), 12450);
  ASSERT_GE(BusySlot(), 0);
  // The reply built by Answer carries neither quantity nor rate, so the 150 and 124.50 checked
  // below must come from the draft that was kept when the request went out.
  Answer(order, 12, 0, "Order Modified");
  EXPECT_EQ(uint16_t(OrderAt(order)->State), kOrderPending);
  const PendingCellScrip scrip{true, 500010, "ABC", 'E', false};
  EXPECT_EQ(PendingCellText(*OrderAt(order), scrip, kPendingTotalQty), "150");
  // The leading blanks belong to the cell text: the rate is padded on the left to eight
  // characters.
  EXPECT_EQ(PendingCellText(*OrderAt(order), scrip, kPendingRate), "  124.50");
  EXPECT_EQ(Status(), "Order Modified");
  EXPECT_TRUE(Enabled(kPendingChange));
}

TEST_F(PendingWindowTest, NothingSentLeavesTheOrderAsItWas) {
  const int32_t order = Listed('P', 100, 12345, 701);
  // With every slot busy no request can be placed, so both commands get as far as sending and then
  // have to undo what they changed in the order.
  for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotBusy;  // no free session
  List().Select(0, true);
  Press(kPendingDelete);
  EXPECT_EQ(uint16_t(OrderAt(order)->State), kOrderPending);
  EXPECT_EQ(OrderAt(order)->OrderType, 'P');
  EXPECT_TRUE(Enabled(kPendingDelete));
  FillPanel("100", "100", "130");
  Press(kPendingChange);
  EXPECT_EQ(uint16_t(OrderAt(order)->State), kOrderPending);
  EXPECT_EQ(OrderAt(order)->OrderType, 'P');
  EXPECT_TRUE(Enabled(kPendingChange));
  // A local refusal after the type went out as 'L' puts it back too.
  for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotFree;
  // The slots were freed first, so this refusal comes from the check of the quantity text and not
  // from a lack of slots.
  SetDlgItemText(window_, kPendingTotalQtyBox, "1x");
  Press(kPendingChange);
  EXPECT_EQ(Status(), "Invalid character in Total Qty");
  EXPECT_EQ(OrderAt(order)->OrderType, 'P');
}

}  // namespace

// The order-under-process prompt as the trader answers it: each deletion
// refused with 286 gets its question in turn; Retry, Cancel, Retry sends the
// first and third again, one per answer, and leaves the second listed.
TEST_F(PendingWindowTest, UnderProcessPromptRetryCancelRetry) {
  InstallOupActions();
  // The prompt takes its scrip name from ScripId. The trailing blanks of the field are cut, as the
  // expected line shows.
  std::memcpy(ScripMaster().scripMaster[0].ScripId, "ABC   ", 6);
  // The prompt exists before any refusal and is shown and hidden as needed, so its visibility
  // tells whether a question is open.
  const Hwnd prompt = OrderUnderProcessWindow();
  ASSERT_NE(prompt, 0u);
  EXPECT_EQ(GetWindowText(prompt), "Message");
  for (int64_t id : {501, 502, 503}) Listed('L', 10, 10000, id);
  List().Select(-1, true);
  Press(kPendingDelete);
  // Presses a prompt button and checks that the question was up before and is gone after, so each
  // refusal must raise it anew.
  auto answerPrompt = [&](int button) {
    ASSERT_TRUE(IsWindowVisible(prompt));
    SendMessage(prompt, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindowVisible(prompt));
  };
  std::vector<int32_t> asked;
  for (int button : {kOupRetryButton, kOupCancelButton, kOupRetryButton}) {
    // Taken before the refusal is delivered, since the order may leave the selection once it has
    // been answered.
    const int32_t order = GetPendingRowOrder(List().SelectedItems().front());
    asked.push_back(order);
    Answer(order, 14, 286, "Order under process");
    // The doubled ampersand is how a static control is given a single visible one; reading the
    // text back returns both characters.
    EXPECT_EQ(GetDlgItemText(prompt, kOupOrderLine),
              "BUY ORDER: " + std::to_string(OrderAt(order)->ExchangeOrderId) + " for ABC && C1");
    answerPrompt(button);
    // Steps are delivered after the button, so the run reaches the next row with the question
    // already answered.
    DeliverSteps();
  }
  // The run has ended: the first retried deletion is out, the list alone usable.
  EXPECT_EQ(uint16_t(OrderAt(asked[0])->State), kOrderDeleteAwaited);
  EXPECT_FALSE(Enabled(kPendingDelete));
  // The answer to the first retry is what lets the second one go out: asked[2] becomes awaited
  // after this, not together with asked[0].
  Answer(asked[0], 14, 0, "Order Cancelled");
  DeliverSteps();
  EXPECT_EQ(uint16_t(OrderAt(asked[2])->State), kOrderDeleteAwaited);
  Answer(asked[2], 14, 0, "Order Cancelled");
  DeliverSteps();
  EXPECT_EQ(BusySlot(), -1);
  EXPECT_TRUE(Pending().oup.Empty());
  EXPECT_TRUE(Enabled(kPendingDelete));
  EXPECT_EQ(FindPendingRow(asked[0]), -1);
  EXPECT_EQ(FindPendingRow(asked[2]), -1);
  // The cancelled order is neither deleted nor sent again; it keeps its row and is pending.
  EXPECT_GE(FindPendingRow(asked[1]), 0);
  EXPECT_EQ(uint16_t(OrderAt(asked[1])->State), kOrderPending);
}

// A change refused with 286: Retry sends it once more, Cancel gives the buttons back and sends nothing.
TEST_F(PendingWindowTest, UnderProcessPromptForAChange) {
  InstallOupActions();
  const int32_t order = Listed('L', 100, 12345, 801);
  const Hwnd prompt = OrderUnderProcessWindow();
  // Both rounds use the same order. After the Retry round it already holds 150 at 124.50, so the
  // Cancel round submits unchanged values, and a request goes out all the same.
  for (int button : {kOupRetryButton, kOupCancelButton}) {
    SCOPED_TRACE(button);
    List().Select(0, true);
    List().SetFocusedItem(0);
    FillPanel("150", "150", "124.50");
    Press(kPendingChange);
    ASSERT_GE(BusySlot(), 0) << Status();
    Answer(order, 12, 286, "Order under process");
    ASSERT_TRUE(IsWindowVisible(prompt));
    // ScripId was left blank here, hence the two spaces after "for"; the DisplayName "ABC" set by
    // the fixture is not used in its place.
    EXPECT_EQ(GetDlgItemText(prompt, kOupOrderLine), "BUY ORDER: 801 for  && C1");
    EXPECT_FALSE(Enabled(kPendingChange));
    SendMessage(prompt, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindowVisible(prompt));
    if (button == kOupRetryButton) {
      // The retried change goes out while the button press is handled; unlike a deletion run, it
      // needs no step to be delivered.
      EXPECT_EQ(uint16_t(OrderAt(order)->State), kOrderModifyAwaited);
      Answer(order, 12, 0, "Order Modified");
    } else {
      EXPECT_EQ(BusySlot(), -1);
    }
    EXPECT_EQ(uint16_t(OrderAt(order)->State), kOrderPending);
    EXPECT_TRUE(Enabled(kPendingChange));
    // Mode is back at 0 after either button, so no question is left open for the next change.
    EXPECT_EQ(Pending().oup.mode, 0);
  }
}

// The prompt answers the order it was raised for: while it is up the list
// is locked, and Retry changes that order even when another row has become
// the focused one; the other order is untouched.
TEST_F(PendingWindowTest, UnderProcessRetryChangesTheOrderItWasRaisedFor) {
  InstallOupActions();
  const int32_t first = Listed('L', 100, 12345, 801);
  const int32_t second = Listed('L', 40, 11000, 802);
  const Hwnd prompt = OrderUnderProcessWindow();
  const int firstRow = FindPendingRow(first);
  List().Select(-1, false);
  List().Select(firstRow, true);
  List().SetFocusedItem(firstRow);
  FillPanel("150", "150", "124.50");
  Press(kPendingChange);
  ASSERT_GE(BusySlot(), 0) << Status();
  Answer(first, 12, 286, "Order under process");
  ASSERT_TRUE(IsWindowVisible(prompt));
  EXPECT_FALSE(IsWindowEnabled(Pending().list));
  EXPECT_FALSE(Enabled(kPendingChange));
  // Another row becomes the current one while the question is up.
  const int secondRow = FindPendingRow(second);
  // A disabled list refuses the user's mouse and keyboard, but calls from the program still reach
  // it, so the test can move the selection and the focus itself.
  List().Select(firstRow, false);
  List().Select(secondRow, true);
  List().SetFocusedItem(secondRow);
  Pending().currentOrder = second;
  SendMessage(prompt, WM_COMMAND, MAKEWPARAM(kOupRetryButton, BN_CLICKED), 0);
  ASSERT_GE(BusySlot(), 0);
  // The request must name 801, the order of the question, although 802 is by now selected, focused
  // and the current order.
  EXPECT_EQ(int64_t(OrderRequests().request.exchangeOrderId), 801);
  EXPECT_EQ(uint16_t(OrderAt(first)->State), kOrderModifyAwaited);
  EXPECT_EQ(uint16_t(OrderAt(second)->State), kOrderPending);
  Answer(first, 12, 0, "Order Modified");
  EXPECT_EQ(int32_t(OrderAt(first)->Rate), 12450);
  EXPECT_EQ(int32_t(OrderAt(first)->PendingQty), 150);
  // The panel values 150 and 124.50 must not reach the second order, which keeps its 40 at 110.00.
  EXPECT_EQ(int32_t(OrderAt(second)->Rate), 11000);
  EXPECT_EQ(int32_t(OrderAt(second)->PendingQty), 40);
  EXPECT_EQ(int64_t(OrderAt(second)->ExchangeOrderId), 802);
  EXPECT_TRUE(IsWindowEnabled(Pending().list));
  // -1 stands for no order: once the retry is done the prompt no longer holds on to one.
  EXPECT_EQ(Pending().oup.modifyOrder, -1);
}

// One row's Delete asks "Confirm ?" ("Order Delete") when the scrip's alerts
// row in force says so (its u32 at 80 is 1); No sends nothing and deselects.
TEST_F(PendingWindowTest, ASingleDeleteAsksWhenTheAlertsProfileSaysSo) {
  ProfileMasterState profiles;
  profiles.alertsInfo.resize(1);
  PendingLinks().profiles = &profiles;
  std::vector<std::string> asked;
  // Replaces the fixture's box and answers No. If the second round asked after all, nothing would
  // be sent and its slot check would fail too.
  Pending().showBox = [&](Hwnd, std::string_view text, std::string_view caption, uint32_t) {
    asked.push_back(std::string(caption) + ":" + std::string(text));
    return IDNO;
  };
  for (const uint32_t flag : {1u, 0u}) {
    SCOPED_TRACE(flag);
    // The row is a block of raw bytes, so the flag is copied in rather than written through a cast
    // pointer.
    std::memcpy(profiles.alertsInfo[0].Bytes + 80, &flag, sizeof flag);
    for (ipc::RequestSlot& slot : requests_.slots) slot.status = ipc::kSlotFree;
    asked.clear();
    const int32_t order = Listed('L', 10, 10000, 900 + flag);
    // The order of the first round is still listed. Clearing the selection leaves one selected
    // row, which keeps this off the question for several orders.
    List().Select(-1, false);
    List().Select(FindPendingRow(order), true);
    Press(kPendingDelete);
    if (flag == 1) {
      EXPECT_EQ(asked, std::vector<std::string>{"Order Delete:Confirm ?"});
      EXPECT_EQ(BusySlot(), -1);
      EXPECT_TRUE(List().SelectedItems().empty());
      EXPECT_EQ(uint16_t(OrderAt(order)->State), kOrderPending);
    } else {
      EXPECT_TRUE(asked.empty());
      EXPECT_GE(BusySlot(), 0);
      EXPECT_EQ(uint16_t(OrderAt(order)->State), kOrderDeleteAwaited);
    }
  }
  // profiles is local to this test, so the global pointer to it is cleared before it goes out of
  // scope.
  PendingLinks().profiles = nullptr;
}

// A returned order kept listed (a two-leg order whose limits were not given
// back) says so in its row, and Change and Delete refuse it.
TEST_F(PendingWindowTest, AReturnedOrderKeptListedIsNeitherChangedNorDeleted) {
  const int32_t order = Listed('L', 10, 10000, 950);
  // The state is changed after listing, because the row has to exist already for an order that was
  // returned later.
  OrderAt(order)->State = kOrderReturned;
  const OrderRecord& o = *OrderAt(order);
  EXPECT_EQ(PendingCellText(o, PendingScripOf(o), kPendingRetainTill), kReturnedListedCell);
  for (int command : {kPendingChange, kPendingDelete}) {
    SCOPED_TRACE(command);
    List().Select(-1, false);
    List().Select(FindPendingRow(order), true);
    List().SetFocusedItem(FindPendingRow(order));
    // The panel holds well-formed values, so the refusal comes from the order's state and not from
    // an entry check.
    FillPanel("20", "20", "101.00");
    Press(command);
    EXPECT_EQ(Status(), kReturnedListedRefusal);
    EXPECT_EQ(BusySlot(), -1);
    EXPECT_EQ(uint16_t(OrderAt(order)->State), kOrderReturned);
  }
}

// Change refused before anything is sent: the order and its type stay, the reason in the status line.
TEST_F(PendingWindowTest, ChangeRefusals) {
  struct Case {
    const char* name;
    char type;
    int16_t oddLotStatus;
    const char* status;
  } cases[] = {
      {"odd lot while not connected to the odd-lot market", 'O', 1, "You are not connected to Odd Lot Mkt."},
      {"IOC outside pre-open order entry", 'C', 0, "You can't Change IOC Order."},
  };
  // SetUp does not reset the session, so the flag is saved here and put back at the end for the
  // tests that follow.
  const int16_t oddLotBefore = Session().OddLotMarketOff;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session().OddLotMarketOff = c.oddLotStatus;
    // The argument is evaluated before Listed advances next_, so the ids are 900 and 901.
    const int32_t order = Listed(c.type, 5, 12345, 900 + next_);
    List().Select(-1, false);
    List().Select(FindPendingRow(order), true);
    FillPanel("7", "7", "130");
    Press(kPendingChange);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(BusySlot(), -1);
    EXPECT_EQ(uint16_t(OrderAt(order)->State), kOrderPending);
    EXPECT_EQ(OrderAt(order)->OrderType, c.type);
    // The panel asked for 7; the order keeps its 5, so no entry was written into it before the
    // refusal.
    EXPECT_EQ(int32_t(OrderAt(order)->TotalQty), 5);
  }
  Session().OddLotMarketOff = oddLotBefore;
}

// The limit check of a change gets the rate entered, a sold option's too:
// the check itself values it at the strike less the premium, once.
TEST_F(PendingWindowTest, ChangeChecksLimitsAtTheRateEntered) {
  ScripMasterRecord call{};
  call.ScripCode = 800100;
  call.MarketLot = 1;
  call.Segment = 'C';
  call.OptionKind = 'C';
  call.StrikePrice = 1500000;  // 15,000.00
  ScripMaster().scripMaster.push_back(call);
  ScripMaster().scripCodeMap.push_back({800100, 1});
  struct Case {
    const char* name;
    int32_t scripIndex;
    char side;
    // For the sold call the hook must see 130.0. A value of 14870.0 would mean that strike less
    // premium, 15000 - 130, had been taken before the check, which would then do it a second time.
    double checked;
  } cases[] = {
      {"sold call", 1, 'S', 130.0},
      {"bought call", 1, 'B', 130.0},
      {"sold equity", 0, 'S', 130.0},
  };
  double seen = -1;
  Pending().hooks.checkOrderLimits = [&](char, int32_t, char, int32_t, int32_t, double rate) {
    seen = rate;
    return 0;  // refused: nothing goes out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t order = Listed('L', 5, 12345, 950 + next_);
    OrderAt(order)->Side = c.side;
    // Listed keyed the order under the equity's code; switching ScripIndex afterwards is what
    // makes it an order for the option.
    OrderAt(order)->ScripIndex = c.scripIndex;
    List().Select(-1, false);
    List().Select(FindPendingRow(order), true);
    FillPanel("7", "7", "130");
    // Reset for each case, so a check that is not called shows as -1 and not as the 130 of the
    // case before.
    seen = -1;
    Press(kPendingChange);
    EXPECT_DOUBLE_EQ(seen, c.checked);
    EXPECT_EQ(BusySlot(), -1);
    EXPECT_EQ(uint16_t(OrderAt(order)->State), kOrderPending);
  }
}

namespace {

// The Change checks that read the market: a market order changes only in a
// session that takes market orders, and is checked at the other side's best
// rate (then the last traded price, then the close); a limit rate outside the
// price range is asked about; the client goes through the client id check and
// the short client list, which may complete it.
TEST_F(PendingWindowTest, ChangeChecksTheSessionTheMarketRateTheClientAndThePriceRange) {
  MarketDataTablesState& tables = MarketDataTables();
  // Backs the table with plain memory, so the test needs no named mapping of the system.
  tables.createMapping = [](const std::string&, size_t size, MapFailure&) {
    return std::make_unique<MemorySharedMapView>(size);
  };
  ASSERT_EQ(CreateTouchlineMap(tables, 1), 1);
  // One row per path through Change. Rates are in hundredths, while checkedRate is in whole units.
  // The orders are buys, so the other side is the best sell: 10000 gives 100.0. With best sell 0
  // the last traded 9900 gives 99.0, and the best buy of 9950 is not used.
  struct Case {
    const char* name;
    char type;
    int session;
    int32_t bestBuy, bestSell, lastTraded;
    const char* client;
    // Null leaves the hook unset, an empty text makes it refuse, and any other text is handed back
    // as the completed client.
    const char* completedClient;  // what the short client list answers; null: unset
    bool priceRangeOn;
    int answer;  // to the price range question
    const char* status;
    double checkedRate;  // -1: the limit check is not reached
    const char* sentClient;
  } cases[] = {
      {"market order after the close", 'G', 4, 9950, 10000, 0, "C1", nullptr, false, IDYES,
       "You can't Change  Market Order.", -1, nullptr},
      {"IOC order after the close", 'C', 4, 9950, 10000, 0, "C1", nullptr, false, IDYES,
       "You can't Change IOC Order.", -1, nullptr},
      {"market order checked at the best sell", 'G', 3, 9950, 10000, 0, "C1", nullptr, false, IDYES,
       " Please Wait...", 100.0, "C1"},
      {"no best sell: the last traded price", 'G', 1, 9950, 0, 9900, "C1", nullptr, false, IDYES,
       " Please Wait...", 99.0, "C1"},
      {"no rate at all", 'G', 3, 0, -1, 0, "C1", nullptr, false, IDYES, "Open Best 5 window & Resubmit", -1, nullptr},
      {"blank client", 'L', 3, 9950, 10000, 0, "", nullptr, false, IDYES,
       "No ClientId entered Or Invalid Client ID", -1, nullptr},
      {"short client list completes the client", 'L', 3, 9950, 10000, 0, "C1", "C1X", false, IDYES, " Please Wait...",
       130.0, "C1X"},
      {"short client list refuses", 'L', 3, 9950, 10000, 0, "C1", "", false, IDYES, "", -1, nullptr},
      {"out of the price range, No", 'L', 3, 9950, 10000, 0, "C1", nullptr, true, IDNO, "", -1, nullptr},
      {"out of the price range, Yes", 'L', 3, 9950, 10000, 0, "C1", nullptr, true, IDYES, " Please Wait...", 130.0,
       "C1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TouchlineRecord& line = tables.Touchline()[0];
    line.BestBuyRate = c.bestBuy;
    line.BestSellRate = c.bestSell;
    line.LastTradedPrice = c.lastTraded;
    // Closes the last fallback, so the row with best sell -1 and last traded 0 has no rate left to
    // be checked at.
    line.Close = 0;
    const int session = c.session;
    Pending().hooks.marketSessionState = [session] { return session; };
    if (c.completedClient) {
      // The hook keeps its own copy, since it stays installed after this pass of the loop.
      const std::string completed = c.completedClient;
      Pending().hooks.checkShortClientList = [completed](Hwnd, std::string_view, int mode, std::string_view, int control,
                                                         std::string& complete) {
        EXPECT_EQ(mode, 4);
        EXPECT_EQ(control, kPendingClientBox);
        if (completed.empty()) return 1;
        complete = completed;
        return 0;
      };
    } else {
      Pending().hooks.checkShortClientList = nullptr;
    }
    // A limit order against a base of 100.00 with a 1% band: 130 lies outside it.
    if (c.type != 'G' && c.type != 'C') line.LastTradedPrice = 10000;
    // 33 turns the check on here and 44 leaves it off. All five percentages are 1, so the band is
    // 99.00 to 101.00 whichever of them applies.
    OrderValidation().fixedSettings = PriceReasonabilitySettings{c.priceRangeOn ? 33 : 44, {"1", "1", "1", "1", "1"}};
    const int answer = c.answer;
    boxes_.clear();
    Pending().showBox = [this, answer](Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ":" + std::string(text));
      return answer;
    };
    double checked = -1;
    std::string sentClient;
    // Returning 1 lets the change go on to be sent, where 0 would refuse it.
    Pending().hooks.checkOrderLimits = [&](char, int32_t, char, int32_t, int32_t, double rate) {
      checked = rate;
      return 1;
    };
    const int32_t order = Listed(c.type, 5, 12345, 980 + next_);
    List().Select(-1, false);
    List().Select(FindPendingRow(order), true);
    ComboBox(GetDlgItem(window_, kPendingTypeList)).SetCurSel(c.type == 'G' ? 1 : 0);
    // Some rows expect an empty status, so the message of the case before has to be wiped first.
    SetDlgItemText(window_, kPendingStatus, "");
    FillPanel("7", "7", "130", c.client);
    Press(kPendingChange);
    EXPECT_EQ(Status(), c.status);
    EXPECT_DOUBLE_EQ(checked, c.checkedRate);
    // The box must appear in the price range rows and in no others.
    EXPECT_EQ(c.priceRangeOn, !boxes_.empty());
    if (c.sentClient) {
      ASSERT_GE(BusySlot(), 0);
      EXPECT_STREQ(OrderRequests().modifyDraft.record.ClientId, c.sentClient);
      // The completed client is written back to the panel as well as into the draft: "C1" becomes
      // "C1X" in both.
      EXPECT_EQ(GetDlgItemText(window_, kPendingClientBox), c.sentClient);
      // The request is never answered here, so slot, state and buttons are put back by hand to let
      // the next case press Change.
      requests_.slots[BusySlot()].status = ipc::kSlotFree;
      OrderAt(order)->State = kOrderPending;
      EnablePendingOrderButtons(1);
    } else {
      EXPECT_EQ(BusySlot(), -1);
      EXPECT_EQ(uint16_t(OrderAt(order)->State), kOrderPending);
    }
    EXPECT_EQ(OrderAt(order)->OrderType, c.type);
  }
}

// A successful stop-loss answer fills its record; a change adds the quantity kept for it; a refusal writes nothing.
TEST(UpdateStopLossFromReply, CopiesAnAcceptedAnswerIntoItsRecord) {
  std::vector<StopLossRecord> table(2);
  ResetStopLoss();
  StopLoss().table = &table;
  protocol::OrderReply r{};
  r.quantity = 40;
  // Does not fit in 32 bits, so a narrowed copy of the id would show.
  r.exchangeOrderId = 123456789012;
  const uint8_t date[3] = {15, 12, 126}, time[3] = {10, 11, 12};
  std::memcpy(r.orderDate, date, 3);
  std::memcpy(r.orderTime, time, 3);
  r.side = 'S';
  std::memset(r.text, 'x', sizeof r.text);  // not terminated
  struct Case {
    const char* name;
    uint16_t state;
    // 0 and -1 both count as accepted here; 5 is a refusal.
    int16_t error;
    int32_t index;
    bool written;
    int32_t total;
  } cases[] = {
      {"an entry", 86, 0, 0, true, 40},
      {"a change on the way", SlModifySent, -1, 1, true, 65},
      {"a change of a triggered record", SlTriggered, 0, 1, true, 65},
      {"refused", 86, 5, 0, false, 0},
      {"outside the table", 86, 0, 2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // StopLoss().table points to the vector itself, so refilling it does not invalidate that
    // pointer.
    table.assign(2, StopLossRecord{});
    if (c.index < 2) table[size_t(c.index)].state = c.state;
    r.errorCode = c.error;
    // 25 is the quantity kept for a change. An entry stores the reply's 40 alone; the two change
    // states store 40 + 25 = 65.
    EXPECT_EQ(UpdateStopLossFromReply(c.index, r, 25), c.written);
    if (!c.written) {
      for (const StopLossRecord& s : table) EXPECT_EQ(int32_t(s.totalQty), 0);
      continue;
    }
    const StopLossRecord& s = table[size_t(c.index)];
    EXPECT_EQ(int32_t(s.totalQty), c.total);
    EXPECT_EQ(int64_t(s.exchangeOrderId), 123456789012);
    EXPECT_EQ(std::memcmp(s.time, time, 3), 0);
    EXPECT_EQ(std::memcmp(s.date, date, 3), 0);
    EXPECT_EQ(s.side, 'S');
    // The reply text has no terminator, so the copy must stop by itself, at 38 characters.
    EXPECT_EQ(std::string(s.replyText), std::string(38, 'x'));
  }
  // Drops the pointer to the local table before the vector is destroyed.
  ResetStopLoss();
}

}  // namespace

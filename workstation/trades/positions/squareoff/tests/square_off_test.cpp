// The square-off batch in process: the protection field, the pricing of the
// limit checks, the request bytes, and the batch window with its worker
// (a refused row and a sent one, busy request slots, Stop, closing).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/trades/positions/squareoff/square_off_batch_window.h"
#include "workstation/trades/positions/squareoff/square_off_store.h"
#include "workstation/trades/positions/squareoff/square_off_values.h"

using namespace platform;

namespace {

// The digits before the point count hundreds and the decimals are filled to two places: "1.05"
// gives 1 x 100 + 5 = 105, "0.5" gives 50. "-1" is the one text with a sign that is accepted; "-2"
// fails as illegal characters. The marker -1000 cannot collide with a reading, since accepted
// texts give -100 or 0 to 9999.
TEST(SquareOffValues, ProtectionFieldAndItsText) {
  const struct {
    const char* text;
    int value;  // -1000: refused
    const char* refusal;
  } cases[] = {{"", -100, ""},
               {"-1", 0, ""},
               {"1.05", 105, ""},
               {"99.99", 9999, ""},
               {"0.5", 50, ""},
               {"100", -1000, "MarketProtection : MProt can't greater than  99.99!"},
               {"1.234", -1000, "MProt more than 2 decimal places!"},
               {"1a", -1000, "MarketProtection : Illegal characters"},
               {"-2", -1000, "MarketProtection : Illegal characters"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ProtectionReading r = ReadMarketProtection(c.text);
    if (c.value == -1000) {
      EXPECT_FALSE(r.value.has_value());
      EXPECT_EQ(r.refusal, c.refusal);
    } else {
      ASSERT_TRUE(r.value.has_value());
      EXPECT_EQ(*r.value, c.value);
    }
  }
  EXPECT_EQ(MarketProtectionText(105), "1.05");
  EXPECT_EQ(MarketProtectionText(100), "1.00");
  // Integer division and remainder give -1 and 0 here, hence "-1.00".
  EXPECT_EQ(MarketProtectionText(-100), "-1.00");
}

// A buy is valued at the best sell and a sell at the best buy. A zero price counts as unknown, and
// the choice falls to the last traded price and then to the close: for the sell side 9900, 9950,
// 9800 as the fields are cleared in turn.
TEST(SquareOffValues, BasePriceAndThePriceOfTheChecks) {
  SquareOffQuote q;
  q.bestSell = 10000;
  q.bestBuy = 9900;
  q.lastTraded = 9950;
  q.close = 9800;
  EXPECT_EQ(SquareOffBasePrice(q, 'B'), 10000);
  EXPECT_EQ(SquareOffBasePrice(q, 'S'), 9900);
  q.bestBuy = 0;
  EXPECT_EQ(SquareOffBasePrice(q, 'S'), 9950);
  q.lastTraded = 0;
  EXPECT_EQ(SquareOffBasePrice(q, 'S'), 9800);
  // In session 5 the touchline prices are passed over, even a best sell of 10000. Only the loaded
  // daily range base gives a price, and without it the result is empty.
  SquareOffQuote closing;
  closing.sessionCode = 5;
  closing.bestSell = 10000;
  EXPECT_FALSE(SquareOffBasePrice(closing, 'B').has_value());  // "Open Best 5 window & Resubmit"
  closing.dailyRangeLoaded = true;
  closing.dailyRangeBase = 5000;
  EXPECT_EQ(SquareOffBasePrice(closing, 'B'), 5000);

  // One percent worse for a buyer means higher: 10000 becomes 10100, printed as 101.00 with two
  // leading blanks to fill the width of five. The order value is 101.00 x 10 = 1010.
  const SquareOffPricing buy = PriceSquareOff(10000, 'B', false, 10, 1);
  EXPECT_EQ(buy.rateText, "  101.00");
  EXPECT_DOUBLE_EQ(buy.orderValue, 1010.0);
  // For a seller, worse means lower: 10000 becomes 9900, so 99.00.
  EXPECT_EQ(PriceSquareOff(10000, 'S', false, 10, 1).rateText, "   99.00");
  // Currency prices carry four decimals: 800000 is 80.0000, one percent more is 80.8000, and 80.8
  // x 2 x 1000 gives 161600. The comparison allows a small difference because 80.8 has no exact
  // binary form.
  const SquareOffPricing currency = PriceSquareOff(800000, 'B', true, 2, 1000);
  EXPECT_EQ(currency.rateText, "   80.8000");
  EXPECT_NEAR(currency.orderValue, 161600.0, 1e-6);
}

// Fields are read at fixed byte offsets instead of by member name, so a moved or resized member
// fails here. The copies through memcpy also allow offsets such as 70 and 122, which are not
// multiples of four.
TEST(SquareOffValues, RequestBytes) {
  SquareOffBatchRow row{};
  row.Side = 'S';
  row.ScripCode = 500010;
  row.Quantity = 60;
  std::strcpy(row.ClientId, "1001");
  row.ClientType = 30;
  row.SourceCode = kSquareOffFromNpDetails;
  row.MarketProtection = 105;
  const protocol::OrderRequest r = BuildSquareOffRequest(row, 7, 'E', 1234567890123456);
  const auto* b = reinterpret_cast<const uint8_t*>(&r);
  auto i32 = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
  };
  EXPECT_EQ(i32(0), 1025);
  EXPECT_EQ(i32(4), 500010);
  // The upper 16 bits hold the action, 21 for a sell and 20 for a buy, and the lower 16 bits the
  // order slot: (21 << 16) + 7 = 1376263.
  EXPECT_EQ(uint32_t(i32(8)), (21u << 16) + 7);
  EXPECT_EQ(i32(12), 60);
  EXPECT_EQ(i32(16), 60);
  EXPECT_EQ(i32(20), 0);
  EXPECT_EQ(i32(28), 43);
  int64_t location;
  std::memcpy(&location, b + 56, 8);
  EXPECT_EQ(location, 1234567890123456);
  uint16_t segment;
  std::memcpy(&segment, b + 70, 2);
  EXPECT_EQ(segment, 1);
  // The client id is written at three places, and each copy needs its terminating zero for this
  // comparison to hold.
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 72), "1001");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 84), "1001");
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 97), "1001");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 116), 4), "ASGS");
  int16_t protection;
  std::memcpy(&protection, b + 122, 2);
  EXPECT_EQ(protection, 105);
  // The same row with the side, the source and the segment changed: the action drops to 20, the
  // kind tag follows the source (43 for NP details, 42 for client details), and segment 'X' gives
  // 3 where 'E' gave 1.
  row.Side = 'B';
  row.SourceCode = kSquareOffFromClientDetails;
  const protocol::OrderRequest buy = BuildSquareOffRequest(row, 7, 'X', 0);
  EXPECT_EQ(uint32_t(buy.actionAndIndex), (20u << 16) + 7);
  EXPECT_EQ(int32_t(buy.kindTag), 42);
  EXPECT_EQ(uint16_t(buy.segment), 3);
}

// With the limit at two steps, 1000 rows fit and get the indexes 0 to 999 in order. The next add
// returns -1 and shows one box, while row 999 stays readable with its listed status.
TEST(SquareOffStore, GrowsByFiveHundredAndAFailedGrowthKeepsTheRows) {
  ResetSquareOff();
  std::vector<std::string> boxes;
  SquareOff().failureBox = [&](std::string_view t) { boxes.emplace_back(t); };
  SquareOff().batch.limitRows = 2 * kSquareOffStep;
  SquareOffCandidate c{};
  c.Side = 'B';
  for (int i = 0; i < 2 * kSquareOffStep; ++i) ASSERT_EQ(AddSquareOffBatchRow(c), i);
  EXPECT_EQ(SquareOff().batch.highestIndex, 2 * kSquareOffStep - 1);
  EXPECT_EQ(AddSquareOffBatchRow(c), -1);
  EXPECT_EQ(boxes, std::vector<std::string>{"Square Off Batch Order : Memory Expansion Failure"});
  ASSERT_NE(SquareOffBatchRowAt(999), nullptr);
  EXPECT_EQ(uint16_t(SquareOffBatchRowAt(999)->Status), kSquareOffListed);
  // Initialising again clears the status of row 999 but keeps the grown size, as the returned
  // highest index is still 999.
  EXPECT_EQ(InitSquareOffBatch(500), 999);
  EXPECT_EQ(uint16_t(SquareOffBatchRowAt(999)->Status), 0);
}

// Runs the real batch window and its worker against stubbed services. The stubs read and write the
// fixture's members, so the worker must have ended before a test's fixture is destroyed.
class SquareOffBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSquareOffBatchWindow();
    ResetSquareOff();
    ResetScripMaster();
    ResetOrderTable();
    // Sending takes an entry of the order table, so the table has to exist before a test submits
    // rows.
    ASSERT_EQ(AllocOrderTable(), 1);
    AddScrip(500010, "ABB");
    AddScrip(500020, "INFY");
    SquareOffServices& v = SquareOffBatchWindow().services;
    v.quote = [this](int32_t) { return quote_; };
    // Returns 0 to refuse a scrip and 1 to let it pass. The default refusedGroupScrip_ of 0
    // matches neither scrip added above, so no row is refused until a test sets it.
    v.checkGroup = [this](int32_t code, double, char, std::string&) { return code == refusedGroupScrip_ ? 0 : 1; };
    // Answers -1 while the slots are to look busy. A positive busySends_ counts down to 0 and then
    // lets the requests through; a negative one is not changed, so the refusals go on.
    v.send = [this](const protocol::OrderRequest& r, Hwnd) {
      ++sendCalls_;
      if (busySends_ != 0) {
        if (busySends_ > 0) --busySends_;
        return -1;
      }
      sent_.push_back(r);
      return 0;
    };
    v.locationId = [] { return int64_t(42); };
    v.beep = [] {};
    v.showBox = [this](Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 1;
    };
    v.mainWindow = [] { return Hwnd(0); };
    v.retryPause = std::chrono::milliseconds(2);
    quote_.bestSell = 10000;
    quote_.bestBuy = 9900;
    window_ = CreateSquareOffBatchWindow();
    ASSERT_NE(window_, 0u);
  }
  void TearDown() override {
    // Closing joins a worker that is still retrying, while the members its stubs use still exist.
    // The check is needed because a test may have closed the window itself.
    if (SquareOffBatchWindow().window) SendMessage(SquareOffBatchWindow().window, WM_CLOSE, 0, 0);
    ResetSquareOffBatchWindow();
  }
  static void AddScrip(int32_t code, const char* id) {
    ScripMasterRecord r{};
    r.ScripCode = code;
    r.Segment = 'E';
    r.LotMultiplier = 1;
    std::memset(r.ScripId, ' ', 39);
    std::memcpy(r.ScripId, id, std::strlen(id));
    // The map entry holds the position of the record that the next line appends, so it must be
    // made first; after the append the size would point one past the record.
    ScripMaster().scripCodeMap.push_back({code, int32_t(ScripMaster().scripMaster.size())});
    ScripMaster().scripMaster.push_back(r);
  }
  // Stores the row first and then tells the window its index through lParam, since the window
  // builds the list item from the stored row. The returned index stays the row's key in the store,
  // whatever its place in the list.
  int32_t AddRow(int32_t code, char side, int32_t qty) {
    SquareOffCandidate c{};
    c.Side = side;
    c.ScripCode = code;
    c.Quantity = qty;
    std::strcpy(c.ClientId, "1001");
    c.ClientType = 30;
    c.SourceCode = kSquareOffFromClientDetails;
    const int32_t row = AddSquareOffBatchRow(c);
    SendMessage(window_, ipc::AM_ADD_SQUAREOFF_ROW, 0, LParam(row));
    return row;
  }
  ListView List() const { return ListView(GetDlgItem(window_, kSquareOffList)); }
  void Press(int button) { SendMessage(window_, WM_COMMAND, WParam(button), 0); }
  // Keeps handling window messages while it waits, instead of blocking the window's thread. Press
  // returns only after the submit handler has run, so the wait begins after the submit. After ten
  // seconds it gives up and returns false.
  bool WaitForWorker() {
    return PumpUntil([] { return !SquareOffBatchWindow().workerRunning.load(); }, Now() + std::chrono::seconds(10));
  }
  std::string StatusText() const { return GetDlgItemText(window_, kSquareOffStatusLine); }
  std::vector<std::string> Cells(int item) const {
    std::vector<std::string> cells;
    for (int c = 0; c < 6; ++c) cells.push_back(List().ItemText(item, c));
    return cells;
  }

  Hwnd window_ = 0;
  SquareOffQuote quote_;
  int32_t refusedGroupScrip_ = 0;
  int busySends_ = 0;  // -1: every send finds the slots busy
  int sendCalls_ = 0;
  std::vector<protocol::OrderRequest> sent_;
  std::vector<std::string> boxes_;
};

TEST_F(SquareOffBatchTest, AGroupRefusalKeepsTheRowAndTheNextIsSent) {
  AddRow(500010, 'S', 60);
  AddRow(500020, 'B', 25);
  // The candidate sets no protection; the new row shows the default of 1.00.
  EXPECT_EQ(Cells(0), (std::vector<std::string>{"CLIENT", "1001", "ABB", "60", "S", "1.00"}));
  refusedGroupScrip_ = 500010;
  Press(kSquareOffSelectAllButton);
  EXPECT_EQ(StatusText(), "Selected Orders: 2");
  Press(kSquareOffSubmitButton);
  ASSERT_TRUE(WaitForWorker());
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(int32_t(sent_[0].scripCode), 500020);
  EXPECT_EQ(sent_[0].side, 'B');
  // The low 16 bits of the request name the order table entry that was filled for it.
  const int32_t slot = int32_t(sent_[0].actionAndIndex & 0xFFFF);
  ASSERT_NE(OrderAt(slot), nullptr);
  // The sent order's state holds the source code of the row, not a separate value for sent orders.
  EXPECT_EQ(uint16_t(OrderAt(slot)->State), kSquareOffFromClientDetails);
  EXPECT_EQ(OrderAt(slot)->OrderType, 'G');
  EXPECT_EQ(int32_t(OrderAt(slot)->KindTag), 42);
  EXPECT_EQ(int64_t(OrderAt(slot)->LocationId), 42);
  EXPECT_EQ(StatusText(), "Selected Order: 2 Submitted Order: 1 ");
  // The sent row has left the list. The remaining item still carries store index 0, and its status
  // is back at listed, which allows the second submit below.
  ASSERT_EQ(List().ItemCount(), 1);
  EXPECT_EQ(List().ItemData(0), 0);
  EXPECT_EQ(uint16_t(SquareOffBatchRowAt(0)->Status), kSquareOffListed);
  EXPECT_EQ(uint16_t(SquareOffBatchRowAt(1)->Status), kSquareOffSubmitted);

  // Submitted alone, the refused row says why.
  Press(kSquareOffSelectAllButton);
  Press(kSquareOffSubmitButton);
  ASSERT_TRUE(WaitForWorker());
  // When nothing could be sent, the status line gives the reason for the refusal in place of the
  // counts.
  EXPECT_EQ(StatusText(), "GrossGroupLimit violates for GROUP  ");
  EXPECT_EQ(sent_.size(), 1u);
}

// Apply changes the selected rows only. A text that is refused changes no row, even through Apply
// All, and the reason goes to the status line.
TEST_F(SquareOffBatchTest, ProtectionAppliedIsShownAndSent) {
  AddRow(500010, 'S', 60);
  AddRow(500020, 'S', 10);
  List().Select(0);
  SetDlgItemText(window_, kSquareOffProtectionField, "1.05");
  Press(kSquareOffApplyButton);
  EXPECT_EQ(List().ItemText(0, 5), "1.05");
  EXPECT_EQ(List().ItemText(1, 5), "1.00");
  SetDlgItemText(window_, kSquareOffProtectionField, "1.234");
  Press(kSquareOffApplyAllButton);
  EXPECT_EQ(StatusText(), "MProt more than 2 decimal places!");
  EXPECT_EQ(List().ItemText(1, 5), "1.00");
  // Row 0 has to be deselected first, or applying the empty field would replace its 105 with -100
  // as well.
  List().Select(0, false);
  List().Select(1);
  SetDlgItemText(window_, kSquareOffProtectionField, "");
  Press(kSquareOffApplyButton);
  Press(kSquareOffSelectAllButton);
  Press(kSquareOffSubmitButton);
  ASSERT_TRUE(WaitForWorker());
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(int16_t(sent_[0].marketProtection), 105);
  EXPECT_EQ(int16_t(sent_[1].marketProtection), -100);
  EXPECT_EQ(List().ItemCount(), 0);
}

// Five busy answers and one success make six calls for a single request, so a retry sends the same
// row again and does not skip it.
TEST_F(SquareOffBatchTest, BusyRequestSlotsAreRetriedUntilOneFrees) {
  AddRow(500010, 'S', 60);
  busySends_ = 5;
  Press(kSquareOffSelectAllButton);
  Press(kSquareOffSubmitButton);
  ASSERT_TRUE(WaitForWorker());
  EXPECT_EQ(sendCalls_, 6);
  ASSERT_EQ(sent_.size(), 1u);
  // Every refused try gave its order slot back: the order went in the first one.
  EXPECT_EQ(sent_[0].actionAndIndex & 0xFFFF, 0u);
  // A try that kept its order slot would have pushed the next one to slot 1 or beyond.
  EXPECT_EQ(uint16_t(OrderAt(1)->State), kOrderFree);
}

TEST_F(SquareOffBatchTest, StopEndsTheRetryAndLeavesTheRowQueued) {
  AddRow(500010, 'S', 60);
  AddRow(500020, 'S', 10);
  busySends_ = -1;
  Press(kSquareOffSelectAllButton);
  Press(kSquareOffSubmitButton);
  // Three tries show that the worker is inside its retry loop, so Stop is tested there and not
  // before the first send.
  ASSERT_TRUE(PumpUntil([this] { return sendCalls_ >= 3; }, Now() + std::chrono::seconds(10)));
  Press(kSquareOffStopButton);
  ASSERT_TRUE(WaitForWorker());
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(List().ItemCount(), 2);
  // Stop leaves both rows in the list as queued, not listed, while the order slot taken for the
  // unsent request is given back.
  EXPECT_EQ(uint16_t(SquareOffBatchRowAt(0)->Status), kSquareOffQueued);
  EXPECT_EQ(uint16_t(SquareOffBatchRowAt(1)->Status), kSquareOffQueued);
  EXPECT_EQ(uint16_t(OrderAt(0)->State), kOrderFree);
}

// The worker reads the batch rows, so closing has to end and join it before they are freed. The
// checks follow WM_CLOSE directly, without pumping messages: all of it must be done when
// SendMessage returns.
TEST_F(SquareOffBatchTest, ClosingStopsTheWorkerBeforeTheBatchIsFreed) {
  for (int i = 0; i < 10; ++i) AddRow(500010, 'S', 1 + i);
  busySends_ = -1;
  Press(kSquareOffSelectAllButton);
  Press(kSquareOffSubmitButton);
  ASSERT_TRUE(PumpUntil([this] { return sendCalls_ >= 2; }, Now() + std::chrono::seconds(10)));
  SendMessage(window_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(SquareOffBatchWindow().workerRunning.load());
  EXPECT_FALSE(SquareOffBatchWindow().worker.joinable());
  EXPECT_EQ(SquareOffBatchWindow().window, 0u);
  EXPECT_EQ(SquareOff().rowCount.load(), 0);
  EXPECT_EQ(SquareOffBatchRowAt(0), nullptr);
}

// Submit and Delete on an empty list each show their own box, and Submit with rows but no
// selection a third one. These cases are refused in the window, before a worker is needed.
TEST_F(SquareOffBatchTest, RefusalsWithoutAPriceOrRows) {
  Press(kSquareOffSubmitButton);
  Press(kSquareOffDeleteButton);
  EXPECT_EQ(boxes_, (std::vector<std::string>{"No orders to submit !!", "No orders present !!"}));
  AddRow(500010, 'B', 5);
  Press(kSquareOffSubmitButton);
  EXPECT_EQ(boxes_.back(), "No orders selected !!");
  // Session 5 without the daily range leaves the row without a base price, although a best sell is
  // present. The worker reports that in the status line and sets the row back to listed.
  quote_ = {};
  quote_.sessionCode = 5;
  quote_.bestSell = 10000;
  Press(kSquareOffSelectAllButton);
  Press(kSquareOffSubmitButton);
  ASSERT_TRUE(WaitForWorker());
  EXPECT_EQ(StatusText(), "Open Best 5 window & Resubmit");
  EXPECT_EQ(uint16_t(SquareOffBatchRowAt(0)->Status), kSquareOffListed);
  Press(kSquareOffSelectAllButton);
  Press(kSquareOffDeleteButton);
  EXPECT_EQ(List().ItemCount(), 0);
  // Deleting removes the list item but keeps the stored row with a deleted status, so the indexes
  // of other rows do not shift.
  EXPECT_EQ(uint16_t(SquareOffBatchRowAt(0)->Status), kSquareOffDeleted);
}

}  // namespace

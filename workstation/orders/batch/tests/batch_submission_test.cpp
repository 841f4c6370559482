// Rows of the batch order window sent one at a time: what reached the
// request slots (the 1025 add, the odd-lot and block-deal requests of the
// older family) and the order record behind it, or, for a row that is not
// sent, its status text and message 1150 seen by a stub batch window.
#include <cstring>
#include <functional>

#include "platform/window/message_loop.h"
#include "platform/window/window_class.h"
#include "protocol/order_request.h"
#include "protocol/transaction_codes.h"
#include "workstation/orders/batch/batch_submission.h"
#include "workstation/orders/validation/tests/validation_fixture.h"

using namespace platform;
using namespace checks;

namespace {

// A global, because the window procedure is a plain function with no access to the fixture.
int g_notSent = 0;

// Only the exact message with both parameters zero is counted, so a changed parameter would fail
// the tests as well.
LResult BatchWindowProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (message == kBatchRowNotSentMessage && wParam == 0 && lParam == 0) {
    ++g_notSent;
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Builds a plain row that the cases then alter. The scrip id must fit its field, since its length
// is copied unchecked.
BatchOrderRow Row(const char* scripId, char side, char type, int32_t rate, int32_t qty) {
  BatchOrderRow row{};
  // Blanks fill the rest of the id, so each lookup by id also exercises the trimming.
  std::memset(row.ScripId, ' ', sizeof row.ScripId);
  std::memcpy(row.ScripId, scripId, std::strlen(scripId));
  row.Side = side;
  row.OrderType = type;
  row.Rate = rate;
  row.TotalQty = row.RevealedQty = qty;
  std::memcpy(row.ClientId, "C001", 4);
  row.Retention = 2;
  row.ClientTypeCode = 30;
  row.MarketProtectionPct = 1.0f;
  // No scrip has index -1, which forces the lookup by id.
  row.ScripIndex = -1;
  row.RecordIndex = 7;
  return row;
}

// Adds a stub batch window, a scripted message box and a record of the control flags to the order
// check fixture.
class BatchSubmissionTest : public OrderChecksTest {
 protected:
  void SetUp() override {
    OrderChecksTest::SetUp();
    // Has to come before the two hooks below are set, because the reset would remove them.
    ResetBatchSubmit();
    enabled_.clear();
    // The low four bits of the type hold the button set. A Yes/No box gets the answer chosen by
    // the case, while other boxes get OK.
    BatchSubmit().showBox = [this](Hwnd, std::string_view text, std::string_view caption, uint32_t type) {
      boxes_.push_back({std::string(caption), std::string(text)});
      return (type & 0xF) == MB_YESNO ? yesNo_ : IDOK;
    };
    BatchSubmit().enableBatchLoadControls = [this](int flag) { enabled_.push_back(flag); };
    WndClass wc;
    wc.lpfnWndProc = BatchWindowProc;
    wc.lpszClassName = "BatchStubTest";
    RegisterClass(wc);
    // A real window is needed, as the posted message reaches the counter only by being dispatched
    // to it.
    batch_ = CreateWindow("BatchStubTest", "BATLOAD", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(batch_, 0u);
    g_notSent = 0;
  }
  void TearDown() override {
    // The window goes first: a class cannot be unregistered while one of its windows exists.
    DestroyWindow(batch_);
    UnregisterClass("BatchStubTest", 0);
    OrderChecksTest::TearDown();
  }
  // The newest record the table holds (the batch writes one at a time).
  const OrderRecord* LastOrder() const {
    const OrderRecord* found = nullptr;
    // A record keeps the origin code as its state until the add reply comes, and no reply comes
    // here. The scan runs to the end, so the highest matching index wins.
    for (int32_t i = 0; i < OrderTableSize(); ++i)
      if (OrderAt(i)->State == kOriginBatch) found = OrderAt(i);
    return found;
  }
  Hwnd batch_ = 0;
  std::vector<int> enabled_;
};

// Each case starts from a fresh fixture and checks the same things: result, message count,
// remarks, box text, control flags, busy slots, and then the record and the bytes sent.
TEST_F(BatchSubmissionTest, RowsBecomeTheirRequestsOrAreReportedToTheBatchWindow) {
  // Request and record rates are kept apart because a 'G' order sends 0 while its record holds the
  // computed rate.
  struct Expect {
    int32_t code = 0;  // 0: nothing sent
    int32_t scripCode = 0;
    int32_t requestRate = 0;
    int32_t recordRate = 0;
    char type = 0;
    uint16_t retention = 0;
    int16_t protection = 0;
    const char* client = "C001";
  };
  // The edit changes a copy of the row. The before step changes market data and may be empty.
  struct Case {
    const char* name;
    BatchOrderRow row;
    std::function<void(BatchOrderRow&)> edit;
    std::function<void()> before;
    int answer;
    const char* status;  // the row's status text afterwards
    const char* box;     // "" none
    Expect sent;
  };
  auto none = [](BatchOrderRow&) {};
  // Looks the line up at the time of the call, so a before step reaches the table as the latest
  // SetUp left it.
  auto touch = [](int32_t index) -> TouchlineRecord& { return MarketDataTables().Touchline()[static_cast<size_t>(index)]; };
  const char* question =
      "Order Rate [ 110.00 ] is out of Price Reasonability Range for scrip [ ABC ] and client [ C001 ] \nDo you wish "
      "to continue?";
  // The 'G' rates follow from the touchline: a buy at 101.00 plus 2 percent is 103.02, and a sell
  // at 99.50 less 1 percent is 98.505, which rounds up to 9851. The sells at 0.01 less 99 percent
  // round to 0, refused for ABC and sent for the spread. The twelve-letter client id arrives with
  // eleven letters, because the last byte is kept for the NUL.
  const Case cases[] = {
      {"a limit row: the 1025 add", Row("ABC", 'B', 'L', 10000, 10), none, {}, IDYES, "", "",
       {protocol::code::kOrderRequest, 500010, 10000, 10000, 'L', 2, 0}},
      {"an odd-lot row: kind 98", Row("ABC", 'B', 'O', 10000, 5), none, {}, IDYES, "", "",
       {protocol::code::kOddLotAddBuy, 500010, 10000, 10000, 'O', 2, 0}},
      {"a block-deal row: kind 71", Row("ABC", 'S', 'K', 10000, 5), none, {}, IDYES, "", "",
       {protocol::code::kBlockDealAddSell, 500010, 10000, 10000, 'K', 2, 0}},
      {"retention 3 goes as EOTODY", Row("ABC", 'B', 'L', 10000, 10), [](BatchOrderRow& r) { r.Retention = 3; }, {},
       IDYES, "", "", {protocol::code::kOrderRequest, 500010, 10000, 10000, 'L', 2, 0}},
      {"retention 0 goes as IOC", Row("ABC", 'B', 'L', 10000, 10), [](BatchOrderRow& r) { r.Retention = 0; }, {},
       IDYES, "", "", {protocol::code::kOrderRequest, 500010, 10000, 10000, 'L', 0, 0}},
      {"a 'G' buy protected by 2.9 % of 101.00", Row("ABC", 'B', 'G', 0, 10),
       [](BatchOrderRow& r) { r.MarketProtectionPct = 2.9f; }, {}, IDYES, "", "",
       {protocol::code::kOrderRequest, 500010, 0, 10302, 'G', 2, 290}},
      {"a 'G' sell of its own protection", Row("ABC", 'S', 'G', 0, 10),
       [](BatchOrderRow& r) { r.MarketProtectionPct = -1.0f; }, {}, IDYES, "", "",
       {protocol::code::kOrderRequest, 500010, 0, 9851, 'G', 2, -100}},
      {"a 'G' sell with no base rate", Row("ABC", 'S', 'G', 0, 10), none,
       [&touch] {
         // Uses both values that count as missing, 0 and -1, so that each fallback is tried and
         // fails.
         touch(kAbc).BestBuyRate = 0;
         touch(kAbc).LastTradedPrice = -1;
         touch(kAbc).Close = 0;
       },
       IDYES, "Open Best 5 window & Resubmit", "", {}},
      {"a 'G' sell below a paisa", Row("ABC", 'S', 'G', 0, 10), [](BatchOrderRow& r) { r.MarketProtectionPct = 99.0f; },
       [&touch] { touch(kAbc).BestBuyRate = 1; }, IDYES, "Rate exceeds circuit limit", "", {}},
      {"a spread's 'G' sell below a paisa is sent", Row("SPRD", 'S', 'G', 0, 10),
       [](BatchOrderRow& r) { r.MarketProtectionPct = 99.0f; }, [&touch] { touch(kSpread).BestBuyRate = 1; }, IDYES,
       "", "", {protocol::code::kOrderRequest, 800010, 0, 0, 'G', 2, 9900}},
      {"out of the range, No", Row("ABC", 'B', 'L', 11000, 10), none, {}, IDNO, "", question, {}},
      {"out of the range, Yes", Row("ABC", 'B', 'L', 11000, 10), none, {}, IDYES, "", question,
       {protocol::code::kOrderRequest, 500010, 11000, 11000, 'L', 2, 0}},
      {"an unknown scrip", Row("NOPE", 'B', 'L', 10000, 10), none, {}, IDYES, "", "", {}},
      {"an index outside the master is looked up again by id", Row("ZED", 'B', 'L', 10000, 10),
       [](BatchOrderRow& r) { r.ScripIndex = 4000; }, {}, IDYES, "", "",
       {protocol::code::kOrderRequest, 500090, 10000, 10000, 'L', 2, 0}},
      {"texts filling their fields are read within them", Row("ABC", 'B', 'L', 10000, 10),
       [](BatchOrderRow& r) { std::memcpy(r.ClientId, "ABCDEFGHIJKL", 12); }, {}, IDYES, "", "",
       {protocol::code::kOrderRequest, 500010, 10000, 10000, 'L', 2, 0, "ABCDEFGHIJK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once, so the loop tears down first. The last SetUp is
    // then matched by the framework's own TearDown.
    TearDown();
    SetUp();
    BatchOrderRow row = c.row;
    c.edit(row);
    // Runs after SetUp, which would otherwise undo its market data.
    if (c.before) c.before();
    yesNo_ = c.answer;
    // SetUp above clears the flags but not the boxes, so a question from the case before is
    // removed here.
    boxes_.clear();

    const int result = SubmitBatchOrder(batch_, row);
    // The message is only queued by the submission; without pumping, the count would still be 0.
    PumpMessages();

    const bool sent = c.sent.code != 0;
    EXPECT_EQ(result, sent ? 1 : 0);
    EXPECT_EQ(g_notSent, sent ? 0 : 1);
    EXPECT_EQ(std::string(BatchSubmit().lastRow.Remarks), c.status);
    EXPECT_EQ(boxes_.empty() ? std::string() : boxes_[0].text, c.box);
    // A sent row disables the controls exactly once, and a row not sent never touches them.
    EXPECT_EQ(enabled_, sent ? std::vector<int>{0} : std::vector<int>{});
    ASSERT_EQ(BusySlots(), sent ? 1 : 0);
    if (!sent) {
      // A row that was not sent must leave no record waiting for a reply.
      EXPECT_EQ(LastOrder(), nullptr);
      continue;
    }
    const OrderRecord* order = LastOrder();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(int32_t(order->Rate), c.sent.recordRate);
    EXPECT_EQ(order->OrderType, c.sent.type);
    EXPECT_EQ(uint16_t(order->ClientType), 30);
    const uint8_t* bytes = BusySlot()->message;
    int32_t code = 0;
    // Both request layouts start with the code, so it can be read before the layout is known.
    std::memcpy(&code, bytes, 4);
    EXPECT_EQ(code, c.sent.code);
    if (c.sent.code == protocol::code::kOrderRequest) {
      protocol::OrderRequest q;
      std::memcpy(&q, bytes, sizeof q);
      EXPECT_EQ(int32_t(q.scripCode), c.sent.scripCode);
      EXPECT_EQ(int32_t(q.quantity), int32_t(row.TotalQty));
      EXPECT_EQ(int32_t(q.revealedQuantity), int32_t(row.RevealedQty));
      EXPECT_EQ(int32_t(q.rate), c.sent.requestRate);
      EXPECT_EQ(q.action, 'A');
      EXPECT_EQ(q.side, row.Side);
      EXPECT_EQ(q.orderType, c.sent.type);
      EXPECT_EQ(uint16_t(q.retention), c.sent.retention);
      EXPECT_EQ(int16_t(q.marketProtection), c.sent.protection);
      EXPECT_EQ(uint16_t(q.clientType), 30);
      EXPECT_EQ(std::string(q.clientId, strnlen(q.clientId, sizeof q.clientId)), c.sent.client);
    } else {
      // The shorter layout is checked without side or action fields; the side shows in the code,
      // such as the odd-lot buy.
      protocol::OrderRequest64 q;
      std::memcpy(&q, bytes, sizeof q);
      EXPECT_EQ(int32_t(q.scripCode), c.sent.scripCode);
      EXPECT_EQ(int32_t(q.quantity), int32_t(row.TotalQty));
      EXPECT_EQ(int32_t(q.rate), c.sent.requestRate);
      EXPECT_EQ(uint16_t(q.retention), c.sent.retention);
      EXPECT_EQ(uint16_t(q.clientType), 30);
      EXPECT_EQ(std::string(q.clientId, strnlen(q.clientId, sizeof q.clientId)), c.sent.client);
    }
  }
}

// Covers the one way out that returns 0 without a message from the submission, and checks what the
// limit check was asked.
TEST_F(BatchSubmissionTest, ALimitRefusalIsReportedByTheCheckItselfWithoutMessage1150) {
  OrderLimitQuestion asked;
  OrderEntryWindow().hooks.checkOrderLimits = [&asked](const OrderLimitQuestion& q) {
    asked = q;
    return 0;
  };
  BatchOrderRow row = Row("ABC", 'S', 'G', 0, 10);
  row.MarketProtectionPct = 2.0f;
  EXPECT_EQ(SubmitBatchOrder(batch_, row), 0);
  PumpMessages();
  // The stub check posts nothing, so any count here would come from the submission itself.
  EXPECT_EQ(g_notSent, 0);
  EXPECT_EQ(BusySlots(), 0);
  EXPECT_EQ(asked.owner, batch_);
  EXPECT_EQ(asked.statusControl, kBatchStatusControl);
  EXPECT_EQ(asked.orderType, 'G');
  EXPECT_DOUBLE_EQ(asked.marketRate, 97.51);  // 99.50 less 2 %
  // A 'G' order fills only the market rate; the limit rate keeps its default.
  EXPECT_DOUBLE_EQ(asked.limitRate, 0);
  EXPECT_EQ(asked.totalQty, 10);
}

}  // namespace

// The host's mass cancellation over a small book: which orders each notice
// (and each run of parts) returns, what a returned order carries, the store's
// blocks, the stop-loss seam, and notices refused for their bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "protocol/byte_reader.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/masscancel/mass_cancel_store.h"
#include "workstation/orders/masscancel/mass_cancellation.h"
#include "workstation/orders/masscancel/tests/mass_cancel_test_parts.h"
#include "workstation/orders/notices/stop_loss_replies.h"

namespace {

constexpr int32_t kEquityA = 500010;  // product 5
constexpr int32_t kEquityB = 500020;  // product 7
constexpr int32_t kFuture = 870001;   // product 5, derivatives
constexpr int32_t kCurrency = 900001; // product 5, currency

using Part = masscanceltest::NoticeFields;
using masscanceltest::NoticeBytes;

// Scrip indexes follow the order of the AddScrip calls: kEquityA 0, kEquityB 1, kFuture 2,
// kCurrency 3. The hooks write into the fixture's vectors, which play the pending and returned
// lists, the boxes, the bookings and the log.
class MassCancellationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScripMaster();
    AddScrip(kEquityA, 'E', 5);
    AddScrip(kEquityB, 'E', 7);
    AddScrip(kFuture, 'F', 5);
    AddScrip(kCurrency, 'X', 5);
    ResetOrderTable();
    ResetMassCancelStore();
    ResetMassCancellation();
    ResetStopLoss();
    ASSERT_EQ(AllocOrderTable(), 1);
    OrderListHooks& l = OrderTable().lists;
    // In pending_ the position is the row and the value the order index; -1 answers that an order
    // has no row.
    l.findPendingRow = [this](int32_t order) {
      const auto it = std::find(pending_.begin(), pending_.end(), order);
      return it == pending_.end() ? -1 : int(it - pending_.begin());
    };
    l.insertPendingRow = [this](int row, int32_t order) { pending_.insert(pending_.begin() + row, order); };
    l.deletePendingRow = [this](int row) { pending_.erase(pending_.begin() + row); };
    l.pendingRowCount = [this] { return int(pending_.size()); };
    l.selectedPendingRow = [] { return -1; };
    l.insertReturnedRow = [this](int, int32_t order) { returned_.push_back(order); };
    MassCancelOrders().showBox = [this](std::string_view text) { boxes_.emplace_back(text); };
    MassCancelHooks& h = MassCancellation();
    // One string per booking, index:quantity@price/scrip, with the rupee price printed to six
    // decimals by std::to_string.
    h.releaseOrderBooking = [this](int32_t qty, double price, int32_t scrip, int32_t index) {
      released_.push_back(std::to_string(index) + ":" + std::to_string(qty) + "@" + std::to_string(price) + "/" +
                          std::to_string(scrip));
    };
    h.updateLimitCaptions = [] {};
    h.log = [this](std::string_view line) { logs_.emplace_back(line); };
  }
  void TearDown() override {
    ResetOrderTable();
    ResetMassCancelStore();
    ResetMassCancellation();
    ResetStopLoss();
    ResetScripMaster();
  }
  static void AddScrip(int32_t code, char segment, int16_t product) {
    ScripMasterRecord r{};
    r.ScripCode = code;
    r.Segment = segment;
    r.ProductId = product;
    // The index is taken before the push, so it is the new record's place. The map is sorted again
    // after each addition, while scripMaster keeps its order because the indexes point into it.
    ScripMaster().scripCodeMap.push_back({code, int32_t(ScripMaster().scripMaster.size())});
    ScripMaster().scripMaster.push_back(r);
    std::sort(ScripMaster().scripCodeMap.begin(), ScripMaster().scripCodeMap.end(),
              [](const auto& a, const auto& b) { return a.ScripCode < b.ScripCode; });
  }
  // Fills the next slot by hand and grows the table when the index passes its highest one; the
  // reference to the record is taken after the growth. The order also gets its key and a row in
  // pending_. An unknown code leaves ScripIndex at -1.
  int32_t AddOrder(int32_t code, uint16_t retention, int64_t id, int32_t rate = 12345) {
    const int32_t index = next_++;
    if (index > OrderTable().HighestOrderIndex) {
      EXPECT_EQ(GrowOrderTable(), 1);
    }
    OrderRecord& o = *OrderAt(index);
    o.State = kOrderPending;
    o.OrderType = 'L';
    o.Side = 'B';
    o.Retention = retention;
    o.Rate = rate;
    o.TotalQty = o.PendingQty = 10;
    o.ScripIndex = -1;
    for (size_t i = 0; i < ScripMaster().scripMaster.size(); ++i) {
      if (ScripMaster().scripMaster[i].ScripCode == code) o.ScripIndex = int32_t(i);
    }
    SetOrderKey(index, code, id);
    pending_.push_back(index);
    return index;
  }
  // The six orders of the table cases.
  void AddBook() {
    AddOrder(kEquityA, kRetentionEndOfToday, 1001);
    AddOrder(kEquityA, kRetentionEndOfSession, 1002);
    AddOrder(kEquityA, kRetentionIoc, 1003);
    AddOrder(kFuture, kRetentionEndOfSession, 1004);
    AddOrder(kCurrency, kRetentionEndOfSession, 1005);
    AddOrder(kEquityB, kRetentionEndOfSession, 1006);
  }
  // One digit per order, in the order added: 1 pending, 6 returned, 7 executed. "161111" means
  // that the second order alone came back.
  std::string States() {
    std::string s;
    for (int32_t i = 0; i < next_; ++i) s += char('0' + OrderAt(i)->State);
    return s;
  }
  int Apply(const Part& p) {
    const std::vector<uint8_t> bytes = NoticeBytes(p);
    return ApplyOrderMassCancellation(bytes.data(), bytes.size());
  }

  int32_t next_ = 0;
  std::vector<int32_t> pending_, returned_;
  std::vector<std::string> boxes_, released_, logs_;
};

struct BookCase {
  const char* name;
  std::vector<Part> parts;
  const char* states;  // the six orders' states after the parts
};

TEST_F(MassCancellationTest, NoticesReturnTheOrdersTheyName) {
  const BookCase cases[] = {
      {"neither instrument nor product", {{1, 3, 0, 0, 1}}, "111111"},
      {"one part by instrument", {{1, 3, kEquityA, 0, 1}}, "666111"},
      {"by product in the equity segment", {{1, 3, 0, 5, 1}}, "666111"},
      {"by product in the derivatives segment", {{1, 3, 0, 5, 2}}, "111611"},
      {"currency segment leaves equity and derivatives of the product", {{1, 3, 0, 5, 4}}, "111161"},
      {"instrument and product must both hold", {{1, 3, kEquityB, 5, 1}}, "111111"},
      {"end of session returns EOSESS orders only", {{1, 10, 0, 5, 1}}, "161111"},
      {"the first part's spared order stays", {{1, 3, kEquityA, 0, 1, {1002}}}, "616111"},
      {"spared in the second of three parts",
       {{0, 3, kEquityA, 0, 1}, {0, 3, kEquityA, 0, 1, {1003}}, {1, 3, kEquityA, 0, 1}},
       "661111"},
      {"parts before the last change nothing yet", {{0, 3, kEquityA, 0, 1}, {0, 3, kEquityA, 0, 1}}, "111111"},
      {"a first part that spared every candidate keeps them spared",
       {{0, 3, kEquityA, 0, 1, {1001, 1002, 1003}}, {1, 3, kEquityA, 0, 1}},
       "111111"},
  };
  // The cases share one test, so the fixture is rebuilt by hand. SetUp resets the global books but
  // not the members, hence the clearing of next_ and the two lists; a stale next_ would put the
  // six orders at other indexes.
  for (const BookCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    next_ = 0;
    pending_.clear();
    returned_.clear();
    AddBook();
    for (const Part& p : c.parts) EXPECT_GE(Apply(p), 0);
    EXPECT_EQ(States(), c.states);
    const std::string expected = c.states;
    const auto cancelled = std::count(expected.begin(), expected.end(), '6');
    // A returned order must have moved from one list to the other: "666111" gives three returned
    // rows and leaves three pending.
    EXPECT_EQ(returned_.size(), size_t(cancelled));
    EXPECT_EQ(pending_.size(), 6u - size_t(cancelled));
  }
}

TEST_F(MassCancellationTest, ReturnedOrderCarriesTheNoticeAndGivesBackItsBooking) {
  AddOrder(kEquityA, kRetentionEndOfToday, 1001, 12345);
  AddOrder(kCurrency, kRetentionEndOfToday, 1005, 823456);
  std::vector<std::vector<uint8_t>> screen;
  MassCancellation().copyToMessageScreen = [&](const uint8_t* block, int length) {
    screen.emplace_back(block, block + length);
  };
  // Product 5 covers both scrips, so the segment decides: 1 takes the equity order, 4 the currency
  // order.
  EXPECT_EQ(Apply({1, 3, 0, 5, 1}), 1);
  EXPECT_EQ(Apply({1, 4, 0, 5, 4}), 1);
  const OrderRecord& equity = *OrderAt(0);
  EXPECT_EQ(uint16_t(equity.State), kOrderReturned);
  EXPECT_EQ(uint32_t(equity.ReturnReason), 1927u);
  EXPECT_EQ(int32_t(equity.ReturnDetail), 3);
  // The stamp holds hour, minute, second, day, month and year less 1900, so 2026 is 126 although
  // the part itself reads the two-digit 26.
  const uint8_t stamp[6] = {10, 30, 45, 15, 12, 126};
  EXPECT_EQ(std::memcmp(equity.OrderStamp, stamp, 6), 0);
  EXPECT_EQ(int32_t(OrderAt(1)->ReturnDetail), 4);
  // Rates become rupees by segment: 12345 / 100 = 123.45 for equity, 823456 / 10000 = 82.3456 for
  // currency.
  EXPECT_EQ(released_, (std::vector<std::string>{"0:10@123.450000/0", "1:10@82.345600/3"}));
  ASSERT_EQ(screen.size(), 2u);
  EXPECT_EQ(screen[0].size(), 1004u);
  EXPECT_EQ(protocol::LoadLe32(screen[0].data()), uint32_t(kMassCancelScreenOrder));
  // The record follows the four bytes of the code. It is compared with the order as it stands now,
  // so the copy has to be made after state, reason and stamp are set.
  EXPECT_EQ(std::memcmp(screen[0].data() + 4, OrderAt(0), sizeof(OrderRecord)), 0);
}

TEST_F(MassCancellationTest, MoreThanFiveHundredCandidatesGrowTheStoreAndAllAreCancelled) {
  for (int i = 0; i < 700; ++i) AddOrder(kEquityA, kRetentionEndOfToday, 5000 + i);
  EXPECT_EQ(Apply({0, 3, kEquityA, 0, 1}), 0);
  EXPECT_EQ(MassCancelOrders().count, 700);
  // A block holds 500 entries: 700 candidates need a second one, which makes 1000 entries with 999
  // as the last index.
  EXPECT_EQ(MassCancelOrders().lastIndex, 999);
  EXPECT_EQ(MassCancelOrders().block.size() * sizeof(MassCancelEntry), 2 * kMassCancelBlockBytes);
  EXPECT_EQ(Apply({1, 3, kEquityA, 0, 1}), 700);
  EXPECT_EQ(States(), std::string(700, '6'));
}

TEST_F(MassCancellationTest, CandidateFilledBetweenPartsKeepsItsExecutedState) {
  AddBook();
  Apply({0, 3, kEquityA, 0, 1});
  // A fill arrives between the parts. The last part has to look at the state again: this order was
  // collected but is neither returned nor counted, so three candidates give 2.
  OrderAt(0)->State = kOrderExecuted;
  EXPECT_EQ(Apply({1, 3, kEquityA, 0, 1}), 2);
  EXPECT_EQ(States(), "766111");
}

TEST_F(MassCancellationTest, AfterTheLastPartTheNextNoticeStartsANewCollection) {
  AddBook();
  EXPECT_EQ(Apply({1, 3, kEquityA, 0, 1}), 3);
  EXPECT_EQ(MassCancelOrders().count, 0);
  EXPECT_EQ(MassCancelOrders().lastIndex, 0);
  EXPECT_TRUE(MassCancelOrders().block.empty());
  // A notice whose parts find no candidate never makes a block.
  EXPECT_EQ(Apply({0, 3, kEquityA, 0, 1}), 0);
  EXPECT_TRUE(MassCancelOrders().block.empty());
  EXPECT_EQ(Apply({1, 3, kEquityA, 0, 1}), 0);
  EXPECT_TRUE(MassCancelOrders().block.empty());
  // The finished notices hold nothing back from this one: it returns the future, the one order of
  // product 5 in segment 2.
  EXPECT_EQ(Apply({1, 3, 0, 5, 2}), 1);
  EXPECT_EQ(States(), "666611");
}

TEST_F(MassCancellationTest, StopLossOrdersOfTheTableAreCancelledThroughTheSeam) {
  std::vector<StopLossRecord> table(3);
  table[1].scripCode = kEquityA;
  table[1].scripIndex = 0;
  table[1].state = 1;
  table[1].retention = kRetentionEndOfToday;
  table[1].exchangeOrderId = 7001;
  table[1].triggerRate = 9900;
  table[1].totalQty = 4;
  table[2] = table[1];
  table[2].exchangeOrderId = 7002;
  StopLoss().table = &table;
  std::vector<std::string> lists;
  MassCancellation().addReturnedStopLossItem = [&](int32_t i) { lists.push_back("returned " + std::to_string(i)); };
  MassCancellation().removeStopLossItem = [&](int32_t i) { lists.push_back("removed " + std::to_string(i)); };
  EXPECT_EQ(Apply({1, 3, kEquityA, 0, 1, {7002}}), 1);
  EXPECT_EQ(int16_t(table[1].state), kOrderReturned);
  EXPECT_EQ(int16_t(table[2].state), kOrderPending);
  // A stop-loss record keeps the two-digit year 26, where an order's stamp holds 126.
  EXPECT_EQ(table[1].time[0], 10);
  EXPECT_EQ(table[1].date[2], 26);
  // The price given back comes from the trigger rate, 9900 / 100 = 99 rupees, and the index is the
  // stop-loss record's.
  EXPECT_EQ(released_, std::vector<std::string>{"1:4@99.000000/0"});
  EXPECT_EQ(lists, (std::vector<std::string>{"returned 1", "removed 1"}));
}

TEST_F(MassCancellationTest, NoticesThatDoNotFitTheirBytesAreRefusedAndChangeNothing) {
  AddBook();
  Part named{1, 3, kEquityA, 0, 1, {1001, 1002, 1003}};
  struct Refusal {
    const char* name;
    size_t length;
    int16_t count;
  };
  // The head takes 56 bytes and a spared entry 16, so three entries need 104 bytes where 88 are
  // given. The third case states 61 orders, one more than a message holds.
  const Refusal refusals[] = {
      {"shorter than the head", 55, 0},
      {"spared entries past the received bytes", 56 + 16 * 2, 3},
      {"more spared orders than a message holds", ipc::kUmsMessageSize, int16_t(kMaxSparedOrders + 1)},
      {"negative count", ipc::kUmsMessageSize, -1},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    const std::vector<uint8_t> bytes = NoticeBytes(named, r.count);
    EXPECT_EQ(ApplyOrderMassCancellation(bytes.data(), r.length), -1);
    EXPECT_EQ(States(), "111111");
  }
  EXPECT_EQ(logs_.size(), std::size(refusals));
  EXPECT_EQ(kMaxSparedOrders, 60u);
}

TEST_F(MassCancellationTest, DateTextIsReadOnlyWhereDigitsStand) {
  struct TextCase {
    std::string when;
    uint8_t time[3];
    uint8_t date[3];
  };
  // Digits are judged pair by pair: "1x" makes the month 0 and "1 " the hour 0, while their
  // neighbours are still read. After "2026-12" the field holds zero bytes, which read as 0 too.
  const TextCase cases[] = {
      {"2026-12-15:10:30:45", {10, 30, 45}, {15, 12, 26}},
      {"2026-1x-15:1 :30:45", {0, 30, 45}, {15, 0, 26}},
      {"2026-12", {0, 0, 0}, {0, 12, 26}},
      {"", {0, 0, 0}, {0, 0, 0}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.when);
    Part p;
    p.when = c.when;
    const std::vector<uint8_t> bytes = NoticeBytes(p);
    const std::optional<MassCancelPart> part = ReadMassCancelPart(bytes.data(), bytes.size());
    ASSERT_TRUE(part);
    EXPECT_EQ(std::memcmp(part->time, c.time, 3), 0);
    EXPECT_EQ(std::memcmp(part->date, c.date, 3), 0);
  }
  // A text filling its field without a terminator is read inside the field only.
  std::vector<uint8_t> bytes = NoticeBytes(Part{});
  // The nines fill bytes 6 to 25. The second then reads 99: a digit pair is taken as it stands,
  // with no check against the clock's range.
  std::memset(&bytes[6], '9', 20);
  const std::optional<MassCancelPart> full = ReadMassCancelPart(bytes.data(), bytes.size());
  ASSERT_TRUE(full);
  EXPECT_EQ(full->time[2], 99);
}

TEST_F(MassCancellationTest, StoreThatCannotBeAllocatedShowsItsBoxAndCancelsNothing) {
  AddBook();
  // With a limit of 0 entries not even the first block can be made. The answer is still 0 and not
  // -1, since the notice itself was well formed.
  MassCancelOrders().memoryLimitEntries = 0;
  EXPECT_EQ(Apply({1, 3, kEquityA, 0, 1}), 0);
  EXPECT_EQ(boxes_, std::vector<std::string>{std::string(kMassCancelAllocationFailureText)});
  EXPECT_EQ(States(), "111111");
  // A growth that fails keeps the entries the block holds: they are cancelled.
  for (int i = 0; i < 600; ++i) AddOrder(kEquityB, kRetentionEndOfToday, 9000 + i);
  MassCancelOrders().memoryLimitEntries = kMassCancelBlockEntries;
  // The candidates are 601: one kEquityB order from AddBook and the 600 new ones. The first block
  // takes 500, the growth fails, and those 500 are cancelled.
  EXPECT_EQ(Apply({1, 3, kEquityB, 0, 1}), kMassCancelBlockEntries);
  EXPECT_EQ(boxes_.back(), kMassCancelExpansionFailureText);
}

}  // namespace

// Risk reduction mode returns over a small book: which rows each letter
// returns, what they give back, and the rows that stay.
#include "workstation/limits/rrm/rrm_returns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ipc/scrip_master_record.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/notices/stop_loss_replies.h"

namespace {

struct ScripCase {
  int32_t code;
  char segment;
  char combination;  // 'S', 'C' or 0
};
// Equity, future, call, put, currency, 'S' spread, 'C' combination.
constexpr ScripCase kScrips[] = {{500010, 'E', 0}, {870001, 'F', 0},   {870002, 'C', 0}, {870003, 'P', 0},
                                 {900001, 'X', 0}, {880001, 'F', 'S'}, {500900, 'E', 'C'}};

class RrmReturnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScripMaster();
    for (const ScripCase& s : kScrips) AddScrip(s);
    ResetRrmReturns();
    ResetStopLoss();
    NewTable();
    StopLoss().table = &stopLoss_;
    RrmReturnHooks& h = RrmReturns();
    h.tradingLogon = [this] { return trading_; };
    h.exposureValue = [](int32_t index, int32_t qty, int32_t rate) {
      return double(ScripMaster().scripMaster[size_t(index)].StrikePrice - rate) * qty;
    };
    h.applySpreadOrderLimits = [this](int32_t index, int32_t qty, char, char, char action) {
      given_.push_back("spread" + std::to_string(index) + ":" + std::to_string(qty) + action);
      return spreadKnown_ ? 1 : 0;
    };
    h.updateGroupLimitUsage = [this](int32_t code, double rupees, char side) {
      given_.push_back(std::to_string(code) + side + std::to_string(int64_t(rupees)));
    };
    h.recalculateLimitUtilisation = [this] { given_.push_back("recalc"); };
    h.updateLimitCaptions = [this] { given_.push_back("captions"); };
    h.addReturnedStopLossItem = [this](int32_t i) { returnedStopLoss_.push_back(i); };
    h.removeStopLossItem = [this](int32_t i) { removedStopLoss_.push_back(i); };
    h.copyToMessageScreen = [this](const uint8_t* block, int length) {
      int32_t tag = 0;
      std::memcpy(&tag, block, sizeof tag);
      screen_.push_back(tag);
      EXPECT_EQ(length, kRrmScreenBlock);
    };
  }
  void NewTable() {
    ResetOrderTable();
    ASSERT_EQ(AllocOrderTable(), 1);
    OrderListHooks& l = OrderTable().lists;
    // The pending list shows order i in row i while listed_[i] holds.
    l.findPendingRow = [this](int32_t order) { return size_t(order) < listed_.size() && listed_[size_t(order)] ? order : -1; };
    l.deletePendingRow = [this](int row) { listed_[size_t(row)] = false; };
    l.pendingRowCount = [this] { return int(std::count(listed_.begin(), listed_.end(), true)); };
    l.selectedPendingRow = [] { return -1; };
    l.insertReturnedRow = [this](int, int32_t order) { returned_.push_back(order); };
  }
  void TearDown() override {
    ResetOrderTable();
    ResetRrmReturns();
    ResetStopLoss();
    ResetScripMaster();
  }
  static void AddScrip(const ScripCase& s) {
    ScripMasterRecord r{};
    r.ScripCode = s.code;
    r.Segment = s.segment;
    r.SpreadColumn28 = s.combination;
    r.StrikePrice = s.segment == 'C' || s.segment == 'P' ? 50000 : 0;
    ScripMaster().scripCodeMap.push_back({s.code, int32_t(ScripMaster().scripMaster.size())});
    ScripMaster().scripMaster.push_back(r);
    std::sort(ScripMaster().scripCodeMap.begin(), ScripMaster().scripCodeMap.end(),
              [](const auto& a, const auto& b) { return a.ScripCode < b.ScripCode; });
  }
  // One order per scrip of kScrips (index = scrip), pending 10 at 100.00, sells.
  void AddBook(int64_t firstId = 1) {
    for (size_t i = 0; i < std::size(kScrips); ++i) {
      const int32_t index = int32_t(i);
      if (index > OrderTable().HighestOrderIndex) {
        ASSERT_EQ(GrowOrderTable(), 1);
      }
      OrderRecord& o = *OrderAt(index);
      o.State = kOrderPending;
      o.OrderType = 'L';
      o.Side = 'S';
      o.Rate = 10000;
      o.TotalQty = 15;
      o.PendingQty = 10;
      o.ScripIndex = i == 0 ? -1 : index;  // the first is found by its code
      SetOrderKey(index, kScrips[i].code, firstId + int64_t(i));
      listed_.push_back(true);
    }
  }
  std::string States() {
    std::string s;
    for (size_t i = 0; i < std::size(kScrips); ++i) s += char('0' + OrderAt(int32_t(i))->State);
    return s;
  }

  bool trading_ = true;
  bool spreadKnown_ = true;
  std::vector<bool> listed_;
  std::vector<int32_t> returned_, returnedStopLoss_, removedStopLoss_, screen_;
  std::vector<std::string> given_;
  std::vector<StopLossRecord> stopLoss_;
};

TEST_F(RrmReturnsTest, EachLetterReturnsItsSegment) {
  // Order states by scrip: equity, future, call, put, currency, 'S' spread, 'C' combination.
  struct Case {
    char letter;
    const char* states;
  } cases[] = {{'C', "6111116"}, {'F', "1666166"}, {'B', "6666166"}, {'A', "1111111"}, {'Z', "1111111"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    NewTable();
    listed_.clear();
    returned_.clear();
    AddBook();
    ReturnPendingOrdersOnRrm(c.letter);
    EXPECT_EQ(States(), c.states);
    // Every returned order has left the pending list for the returned list in the same pass.
    for (size_t i = 0; i < std::size(kScrips); ++i) {
      const bool back = c.states[i] == '6';
      EXPECT_EQ(listed_[i], !back) << i;
      EXPECT_EQ(std::count(returned_.begin(), returned_.end(), int32_t(i)), back ? 1 : 0) << i;
      EXPECT_EQ(uint32_t(OrderAt(int32_t(i))->ReturnReason), back ? kRrmReturnReason : 0u) << i;
    }
  }
}

TEST_F(RrmReturnsTest, GivesBackGroupValuesAndRebuilds) {
  AddBook();
  ReturnPendingOrdersOnRrm('B');
  const std::vector<std::string> expected = {
      "500010S-1000",     // rate x pending quantity / 100 in rupees
      "870001S-1000",
      "870002S-4000",     // a sold option: (strike - rate) x quantity
      "870003S-4000",
      "spread5:-10G",     // spreads through ApplySpreadOrderLimits 'G'
      "spread6:-10G",
      "recalc",
      "captions"};
  EXPECT_EQ(given_, expected);
  EXPECT_EQ(int32_t(OrderAt(0)->ScripIndex), 0);  // resolved by its code and kept
  EXPECT_EQ(screen_, (std::vector<int32_t>(6, kRrmScreenOrderTag)));
}

TEST_F(RrmReturnsTest, OrdersThatStay) {
  AddBook();
  OrderAt(0)->ExchangeOrderId = 0;  // not yet accepted by the host (key index aside)
  OrderAt(1)->State = kOrderExecuted;
  OrderAt(2)->State = kOrderDeleted;
  ReturnPendingOrdersOnRrm('B');
  EXPECT_EQ(States(), "1756166");

  // An administrator's log-on changes nothing, not even the rebuild.
  trading_ = false;
  OrderAt(0)->ExchangeOrderId = 99;
  given_.clear();
  EXPECT_EQ(ReturnPendingOrdersOnRrm('B'), 0);
  EXPECT_EQ(uint16_t(OrderAt(0)->State), kOrderPending);
  EXPECT_TRUE(given_.empty());
}

TEST_F(RrmReturnsTest, ASpreadMissingFromTheSpreadMapIsStillMovedToTheReturnedList) {
  AddBook();
  spreadKnown_ = false;
  ReturnPendingOrdersOnRrm('F');
  EXPECT_EQ(States(), "1666166");
  EXPECT_FALSE(listed_[5]);
  EXPECT_EQ(std::count(returned_.begin(), returned_.end(), 5), 1);
}

TEST_F(RrmReturnsTest, StopLossOrders) {
  auto add = [this](int32_t scripIndex, uint16_t state, int32_t limit, char side) {
    StopLossRecord r;
    r.scripIndex = scripIndex;
    r.scripCode = scripIndex >= 0 ? kScrips[size_t(scripIndex)].code : 0;
    r.state = state;
    r.limitRate = limit;
    r.triggerRate = 9900;
    r.totalQty = 4;
    r.side = side;
    stopLoss_.push_back(r);
  };
  add(0, 1, 10000, 'b');  // equity: returned
  add(0, 1, 0, 'B');      // market stop-loss: returned, gives back nothing
  add(2, 1, 10000, 's');  // sold call: strike - limit
  add(4, 1, 10000, 'B');  // currency: stays
  add(-1, 1, 10000, 'B'); // no scrip: stays
  add(0, 89, 10000, 'B'); // triggered: stays
  add(0, 6, 10000, 'B');  // returned already
  ReturnPendingOrdersOnRrm('B');
  EXPECT_EQ(returnedStopLoss_, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(removedStopLoss_, returnedStopLoss_);
  std::string states;
  for (const StopLossRecord& r : stopLoss_) states += std::to_string(r.state) + " ";
  EXPECT_EQ(states, "6 6 6 1 1 89 6 ");
  const std::vector<std::string> expected = {"500010b-400", "500010B0", "870002s-1600", "recalc", "captions"};
  EXPECT_EQ(given_, expected);
  EXPECT_EQ(screen_, (std::vector<int32_t>(3, kRrmScreenStopLossTag)));
}

}  // namespace

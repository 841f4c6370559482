// The administrator's client profit and loss: the position arithmetic, the
// build from the trade book, the refresh of moved scrips and the admin trade
// feed, and a trade thread applying trades while the timer refreshes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "workstation/limits/rounding/price_rounding.h"
#include "workstation/limits/riskmonitor/tests/risk_fixture.h"

using namespace risktest;

namespace {

// Checks the split of the total into realised and unrealised profit. In the first case 40 of the
// 100 bought are sold at 2.00 more than their cost, which realises 80; the remaining 60 are worth
// 1.00 more each, which adds 60 and makes 140. Last prices are in hundredths, so 1100 means 11.00.
TEST(AdminPositionArithmetic, Cases) {
  const struct {
    double B;
    int32_t b;
    double S;
    int32_t s;
    int32_t L;
    double mtm, realised, unrealised;
  } cases[] = {
      {1000, 100, 480, 40, 1100, 140, 80, 60},  // 100 at 10.00, 40 at 12.00, L 11.00
      {1000, 100, 0, 0, 1100, 100, 0, 100},     // buys only
      {1000, 100, 0, 0, 0, 0, 0, 0},            // no last price
      {1000, 100, 1200, 100, 900, 200, 200, 0}, // balanced: S - B
      {400, 40, 1200, 100, 1100, 140, 80, 60},  // more sold than bought
  };
  for (const auto& c : cases) {
    AdminClientPnlRecord p;
    p.buyValue = c.B;
    p.buyQty = c.b;
    p.sellValue = c.S;
    p.sellQty = c.s;
    RunAdminPositionArithmetic(p, c.L);
    EXPECT_NEAR(p.mtmProfit, c.mtm, 1e-9) << c.B << " " << c.S;
    EXPECT_NEAR(p.realisedProfit, c.realised, 1e-9) << c.B << " " << c.S;
    EXPECT_NEAR(p.unrealisedProfit, c.unrealised, 1e-9) << c.B << " " << c.S;
  }
}

// Feeds the admin profit and loss from plain vectors. The hooks read trades_, clients_ and prices_
// at each call, so a test changes a price simply by assigning to it before the next refresh.
class AdminPnlTest : public RiskTest {
 protected:
  void SetUp() override {
    RiskTest::SetUp();
    AdminPnlSources& v = AdminPnl().sources;
    v.isAdministrator = [] { return true; };
    v.tradeCount = [this] { return int32_t(trades_.size()); };
    // The pointer goes into trades_ and may dangle once Book adds another trade.
    v.tradeAt = [this](int32_t i) { return &trades_[size_t(i)]; };
    v.clientRowCount = [this] { return int32_t(clients_.size()); };
    v.clientIdOfRow = [this](int32_t r) { return clients_[size_t(r)]; };
    v.findScripById = [](std::string_view id) { return id == "AEQ" ? 0 : id == "BEQ" ? 1 : -1; };
    v.scripCode = [](int32_t i) { return 500000 + i; };
    v.scripId = [](int32_t i) { return std::string(i == 0 ? "AEQ" : "BEQ"); };
    v.lastTradedPrice = [this](int32_t i) { return prices_[size_t(i)]; };
    v.bandOf = [this](int32_t i) { return &bands_[size_t(i)]; };
    // The two traders share a branch but not a group, so a branch row must add both while each
    // group row follows one trader.
    Trader(101, "NORTH", "G1");
    Trader(102, "NORTH", "G2");
    ASSERT_EQ(Build(), 1);
  }
  // Adds a trade to the book and lists its client once, however many trades that client has. Rates
  // are in hundredths, like the prices.
  void Book(int32_t trader, const char* scrip, char side, int32_t qty, int32_t rate, char kind = 'L',
            uint32_t flags = 0) {
    TradeRecord t{};
    std::strcpy(t.ScripId, scrip);
    std::snprintf(t.ClientId, sizeof t.ClientId, "Trd Id-%d", trader);
    t.Side = side;
    t.Quantity = qty;
    t.Rate = rate;
    t.Kind = kind;
    t.TradeFlags = flags;
    trades_.push_back(t);
    const std::string client = t.ClientId;
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
  }
  // A counted trade as the admin trade feed hands it over.
  static TradeRecord Fill(const char* scrip, char side, int32_t qty, int32_t rate) {
    // ClientId stays empty because ApplyAdminTradeToPnl takes the trader as a separate argument.
    TradeRecord t{};
    std::strcpy(t.ScripId, scrip);
    t.Side = side;
    t.Quantity = qty;
    t.Rate = rate;
    t.Kind = 'L';
    return t;
  }
  std::vector<TradeRecord> trades_;
  std::vector<std::string> clients_;
  int32_t prices_[2] = {1100, 5000};
  NetPositionEntry bands_[2];
};

TEST_F(AdminPnlTest, BuildSumsEachTradersScripsIntoItsRows) {
  Book(101, "AEQ", 'B', 100, 1000);
  Book(101, "AEQ", 'S', 40, 1200);
  Book(101, "BEQ", 'B', 10, 5000);
  Book(101, "AEQ", 'B', 1000, 1, 'O');            // odd lot: not counted
  Book(101, "AEQ", 'B', 1000, 1, 'L', 0x20);      // flagged: not counted
  Book(102, "BEQ", 'S', 10, 5100);
  BuildAdminClientPnl();
  EXPECT_EQ(AdminPnl().count, 3);
  // The AEQ trades give 140, and BEQ was bought at its last price and adds nothing. Trader 102
  // sold 10 at 51.00 against 50.00 and gains 10, so the branch has 150.
  EXPECT_DOUBLE_EQ(TraderRow(101).profitLoss, 140);
  EXPECT_DOUBLE_EQ(TraderRow(102).profitLoss, 10);
  EXPECT_DOUBLE_EQ(BranchRow(101).profitLoss, 150);
  EXPECT_EQ(bands_[0].MarkerState, 2);
  EXPECT_EQ(bands_[0].Prices[0], 1100);
}

TEST_F(AdminPnlTest, OnlyAMoveBeyondTheBandChangesTheRowsByTheRecordsChange) {
  Book(101, "AEQ", 'B', 100, 1000);
  Book(102, "AEQ", 'B', 50, 1000);
  BuildAdminClientPnl();
  const double before = BranchRow(101).profitLoss;
  prices_[0] = 1105;  // within half a percent of 11.00
  RefreshAdminClientPnl();
  EXPECT_DOUBLE_EQ(BranchRow(101).profitLoss, before);
  // Half a percent of 11.00 is 0.055, so the move of 0.05 stayed inside the band and this one of
  // 0.20 leaves it. The two traders hold 150 together, which changes the branch by 30.
  prices_[0] = 1120;
  RefreshAdminClientPnl();
  double records = 0;
  for (int32_t i = 0; i < AdminPnl().count; ++i) records += AdminPnl().records[size_t(i)].mtmProfit;
  EXPECT_DOUBLE_EQ(BranchRow(101).profitLoss, records);
  EXPECT_NEAR(BranchRow(101).profitLoss - before, 150 * 0.20, 1e-9);
  EXPECT_NEAR(TraderRow(102).profitLoss, 50 * 1.20, 1e-9);
  EXPECT_EQ(bands_[0].MarkerState, 2);
}

// The timer's tick reuses the list of moved scrips it made on its first move.
TEST_F(AdminPnlTest, ARefreshAllocatesNoListOfItsOwnEachTick) {
  Book(101, "AEQ", 'B', 100, 1000);
  Book(101, "BEQ", 'B', 10, 5000);
  BuildAdminClientPnl();
  prices_[0] = 1200, prices_[1] = 5500;
  RefreshAdminClientPnl();
  // A reference, so the checks after the second refresh see the new content of the same vector.
  const std::vector<int32_t>& moved = AdminPnl().movedScrips;
  ASSERT_EQ(moved.size(), 2u);
  const int32_t* kept = moved.data();
  prices_[0] = 1300;
  RefreshAdminClientPnl();
  EXPECT_EQ(moved, std::vector<int32_t>{0});
  // An unchanged data pointer shows that the second refresh reused the storage instead of
  // allocating again.
  EXPECT_EQ(moved.data(), kept);
  EXPECT_NEAR(TraderRow(101).profitLoss, 100 * 3.00 + 10 * 5.00, 1e-9);
}

TEST_F(AdminPnlTest, AnAdminTradeAddsItsChangeOnce) {
  Book(101, "AEQ", 'B', 100, 1000);
  BuildAdminClientPnl();
  const TradeRecord sale = Fill("AEQ", 'S', 40, 1200);
  ApplyAdminTradeToPnl(sale, 101);
  // The position was worth 100 before the sale and 140 after it. Only the difference of 40 may be
  // added; adding the whole 140 again would give 240.
  EXPECT_DOUBLE_EQ(TraderRow(101).profitLoss, 140);
  EXPECT_DOUBLE_EQ(GroupRow(101).profitLoss, 140);
  ApplyAdminTradeToPnl(sale, 102);  // a new record counts whole
  EXPECT_DOUBLE_EQ(TraderRow(102).profitLoss, 40);
  EXPECT_EQ(AdminPnl().count, 2);
}

// A master holding a scrip out of its order: the ordered search misses the
// id a trade was booked with, the rows themselves still hold it.
TEST_F(AdminPnlTest, ATradeOfAScripTheOrderedSearchMissesStillCounts) {
  AdminPnlSources& v = AdminPnl().sources;
  // BEQ is now unknown to the search, so it can be found only by going through the rows with
  // scripCount and scripId, and only if the padding blanks are ignored.
  v.findScripById = [](std::string_view id) { return id == "AEQ" ? 0 : -1; };
  v.scripCount = [] { return 2; };
  v.scripId = [](int32_t i) { return std::string(i == 0 ? "AEQ  " : "BEQ  "); };  // the master's blank padding
  Book(102, "BEQ", 'S', 10, 5100);
  BuildAdminClientPnl();
  EXPECT_DOUBLE_EQ(TraderRow(102).profitLoss, 10);
  ApplyAdminTradeToPnl(Fill("BEQ", 'B', 10, 4900), 101);
  ASSERT_EQ(AdminPnl().count, 2);
  prices_[1] = 5100;  // beyond the band of 50.00
  RefreshAdminClientPnl();
  // Bought at 49.00 and now at 51.00, 10 pieces gain 20. Trader 102 sold at 51.00, so the gain of
  // 10 is gone.
  EXPECT_NEAR(TraderRow(101).profitLoss, 10 * 2.00, 1e-9);
  EXPECT_NEAR(TraderRow(102).profitLoss, 0, 1e-9);
}

TEST_F(AdminPnlTest, AStoreThatCannotGrowStopsAtItsEnd) {
  for (int i = 0; i < 1200; ++i) {
    Book(i % 2 ? 101 : 102, "AEQ", 'B', 1, 1000);
    // Every trade gets a client id of its own, from 1000 to 2199, so that 1200 records are needed
    // and the limit of 1000 is reached.
    trades_.back().ClientId[0] = 0;
    std::snprintf(trades_.back().ClientId, sizeof trades_.back().ClientId, "Trd Id-%d", 1000 + i);
    clients_.push_back(trades_.back().ClientId);
  }
  AdminPnl().capacityLimit = 1000;
  BuildAdminClientPnl();
  EXPECT_EQ(AdminPnl().count, 1000);
  EXPECT_EQ(AdminPnl().records.size(), 1000u);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back(), "Error: Client Profit/Loss (Admin) : Memory Expansion Failure");
}

// Run under ThreadSanitizer too: the trade thread's updates and the timer's
// refresh meet only under MutexToNetPosData.
TEST_F(AdminPnlTest, ATradeThreadAndTheTimerShareTheRows) {
  Book(101, "AEQ", 'B', 100, 1000);
  BuildAdminClientPnl();
  // FillRiskDisplayRows writes only into existing display rows, so they have to be allocated
  // before the loop.
  ASSERT_EQ(AllocateRiskMonitorDisplay(kLevelTrader), 1);
  std::atomic<bool> done{false};
  std::thread tradeThread([&] {
    for (int i = 1; i <= 2000; ++i) {
      platform::MutexGuard hold(mutex_, "g_hTradeNetPosMutex");
      // The value is replaced and not added to, so the final figure depends only on the last pass,
      // however the threads interleave.
      positions_[0] = {double(i) * 1000, 0};
      NoteClientNetPositionTrade(0, "Trd Id-101");
    }
    done = true;
  });
  // A default view has the trader level and both choices at "All", so no row is filtered out.
  RiskViewState view;
  int ticks = 0;
  // The second condition guarantees one refresh even if the trade thread finishes before the loop
  // starts.
  while (!done || ticks == 0) {
    {
      platform::MutexGuard hold(mutex_, "g_hTradeNetPosMutex");
      // Switches between 10.00 and 11.00, far beyond the band, so that the refreshes have price
      // moves to apply. The guard ends with this block, before the refresh and the display fill
      // begin.
      prices_[0] = 1000 + (ticks % 2) * 100;
    }
    RefreshAdminClientPnl();
    FillRiskDisplayRows(view);
    ++ticks;
  }
  // The exact totals can be checked only after the join, when no more trades can arrive.
  tradeThread.join();
  EXPECT_DOUBLE_EQ(TraderRow(101).grossBuyValue, 2000 * 1000.0);
  EXPECT_DOUBLE_EQ(GroupRow(101).grossBuyValue, 2000 * 1000.0);
  // Fills once more, because the last fill in the loop may have run before the final trade.
  FillRiskDisplayRows(view);
  EXPECT_DOUBLE_EQ(RiskMonitor().display[0].traderFigures.grossBuyValue, 2000 * 1000.0);
}

}  // namespace

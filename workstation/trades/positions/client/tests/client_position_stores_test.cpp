#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "workstation/trades/positions/client/client_position_stores.h"
#include "workstation/trades/positions/client/tests/client_positions_fixture.h"

using namespace positionstest;

namespace {

struct ProfitCase {
  const char* name;
  std::vector<BookTrade> trades;
  int32_t price;
  double net, realised, unrealised;
};

const std::vector<ProfitCase>& ProfitCases() {
  static const std::vector<ProfitCase> cases = {
      {"two buys and a sell", {{kAeq, 'B', 10, 10000}, {kAeq, 'B', 5, 10200}, {kAeq, 'S', 8, 10500}}, 10300,
       51, 34.6667, 16.3333},
      {"currency, price 0", {{kCusd, 'B', 2, 800000}, {kCusd, 'S', 1, 810000}}, 0, 0, 1000, -1000},
      {"sell part, price 11", {{kAeq, 'B', 100, 1000}, {kAeq, 'S', 40, 1200}}, 1100, 140, 80, 60},
      {"flat", {{kAeq, 'B', 10, 10000}, {kAeq, 'S', 10, 11000}}, 12345, 100, 100, 0},
      {"buy only", {{kAeq, 'B', 10, 10000}}, 10500, 50, 0, 50},
      {"buy only, price 0", {{kAeq, 'B', 10, 10000}}, 0, 0, 0, 0},
      {"sold more than bought", {{kAeq, 'B', 4, 10000}, {kAeq, 'S', 10, 10500}}, 10000, 50, 20, 30},
  };
  return cases;
}

}  // namespace

// The scrip-side rebuild, the per-client grouped pass and the feed give the same figures.
TEST_F(ClientPositionsTest, ProfitRulesOfTheTable) {
  for (const ProfitCase& c : ProfitCases()) {
    SCOPED_TRACE(c.name);
    prices_ = {{c.trades.front().scrip, c.price}};
    FreshBook();
    for (const BookTrade& t : c.trades) Book(t);
    SelectClient("1001");
    RebuildScripSide();
    ASSERT_EQ(ClientPositions().scripWise.Count(), 1);
    const ScripWiseNetPosRecord& row = *ClientPositions().scripWise.At(0);
    EXPECT_NEAR(row.NetProfit, c.net, 1e-3);
    EXPECT_NEAR(row.RealisedProfit, c.realised, 1e-3);
    EXPECT_NEAR(row.UnrealisedProfit, c.unrealised, 1e-3);

    RebuildClientSide();
    ComputeClientProfits();
    ASSERT_EQ(ClientPositions().clientWise.Count(), 1);
    const ClientWiseNetPosRecord& client = *ClientPositions().clientWise.At(0);
    EXPECT_NEAR(client.NetProfit, c.net, 1e-3);
    EXPECT_NEAR(client.RealisedProfit, c.realised, 1e-3);
    EXPECT_NEAR(ClientPositions().grandTotals.unrealised, c.unrealised, 1e-3);
  }
}

TEST_F(ClientPositionsTest, CurrencyValuesUseTheMultiplier) {
  Book({kCusd, 'B', 2, 800000});
  Book({kCusd, 'S', 1, 810000});
  RebuildClientSide();
  const ClientWiseNetPosRecord& row = *ClientPositions().clientWise.At(0);
  EXPECT_DOUBLE_EQ(row.BuyValue, 160000);
  EXPECT_DOUBLE_EQ(row.SellValue, 81000);
}

// 2,000,000 contracts x multiplier 1000 passes 32 bits; the value is still right.
TEST_F(ClientPositionsTest, LargeCurrencyQuantityDoesNotWrap) {
  Book({kCusd, 'B', 2'000'000, 800000});
  RebuildClientSide();
  EXPECT_DOUBLE_EQ(ClientPositions().clientWise.At(0)->BuyValue, 2'000'000.0 * 1000 * 80);
}

TEST_F(ClientPositionsTest, KindsLeftOutOfClientRows) {
  const struct {
    char kind;
    bool inRebuild;
    bool inFeed;
  } cases[] = {{'L', true, true}, {'O', false, false}, {'D', false, false}, {'X', false, false}, {'I', true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    FreshBook();
    RebuildClientSide();
    const int32_t row = Book({kAeq, 'B', 10, 10000, "1001", 30, c.kind}, true);
    EXPECT_EQ(row >= 0, c.inFeed);
    EXPECT_EQ(ClientPositions().clientWise.Count(), c.inFeed ? 1 : 0);
    RebuildClientSide();
    EXPECT_EQ(ClientPositions().clientWise.Count(), c.inRebuild ? 1 : 0);
  }
}

TEST_F(ClientPositionsTest, SpreadTradesAndUnknownScripsStayOut) {
  Book({kAeq, 'B', 10, 10000, "1001", 30, 'L', -1, 32});
  Book({kBeq, 'B', 10, 10000, "1001", 30, 'L', -1, 64});
  RebuildClientSide();
  EXPECT_EQ(ClientPositions().clientWise.Count(), 0);
  EXPECT_EQ(ClientPositions().clientTrades.Count(), 0);
}

// Trader: one row per client and client type; administrator: one per client, the type of the last trade.
TEST_F(ClientPositionsTest, ClientTypesMakeRowsOnlyOnATradersLogOn) {
  for (const bool admin : {false, true}) {
    SCOPED_TRACE(admin);
    administrator_ = admin;
    FreshBook();
    Book({kAeq, 'B', 10, 10000, "1001", 30});
    Book({kAeq, 'B', 5, 10000, "1001", 20});
    RebuildClientSide();
    ASSERT_EQ(ClientPositions().clientWise.Count(), admin ? 1 : 2);
    if (admin) {
      EXPECT_EQ(int32_t(ClientPositions().clientWise.At(0)->BuyQty), 15);
    }
  }
}

// On an administrator's log-on of user type 0 the first trade builds the risk
// monitor's tables and is carried into them, like every later one.
TEST_F(ClientPositionsTest, AdministratorsTradesFollowTheRiskMonitor) {
  const struct {
    bool admin, userTypeZero;
    const char* events;
  } cases[] = {{true, true, "build;101@0;101@0;0@1;"}, {false, true, ""}, {true, false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events);
    administrator_ = c.admin;
    FreshBook();
    std::string events;
    RiskMonitorHooks& rm = ClientPositions().riskMonitor;
    rm.userTypeZero = [&] { return c.userTypeZero; };
    bool built = false;
    rm.buildTables = [&] {
      if (!built) events += "build;";
      return built = true;
    };
    rm.registryExists = [] { return true; };
    rm.updateTrader = [&](int32_t trader, int32_t row) {
      events += std::to_string(trader) + "@" + std::to_string(row) + ";";
    };
    RebuildClientSide();
    for (const char* client : {"Trd Id-101", "Trd Id-101", "Trd Id"}) Book({kAeq, 'B', 10, 10000, client}, true);
    EXPECT_EQ(events, c.events);
  }
  EXPECT_EQ(RiskMonitorTraderNumber("Trd Id-2000"), 2000);
  EXPECT_EQ(RiskMonitorTraderNumber("1001"), 0);
}

// Every trader number the risk monitor keys (0 to 99999) follows the trades; a longer one does not.
TEST_F(ClientPositionsTest, RiskMonitorFollowsTradersUpTo99999) {
  const struct {
    const char* client;
    int32_t followed;  // -1: not followed
  } cases[] = {{"Trd Id-999", 999},     {"Trd Id-1000", 1000},     {"Trd Id-54321", 54321},
               {"Trd Id-99999", 99999}, {"Trd Id-100000", -1},     {"Trd Id-1234567", -1}};
  administrator_ = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.client);
    FreshBook();
    std::vector<int32_t> followed;
    RiskMonitorHooks& rm = ClientPositions().riskMonitor;
    rm.userTypeZero = [] { return true; };
    rm.buildTables = [] { return true; };
    rm.registryExists = [] { return true; };
    rm.updateTrader = [&](int32_t trader, int32_t) { followed.push_back(trader); };
    RebuildClientSide();
    Book({kAeq, 'B', 10, 10000, c.client}, true);
    EXPECT_EQ(followed, c.followed < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.followed});
  }
}

// The feed over random trades gives a rebuild's rows, on trader and administrator log-ons,
// past the 200-row step and the 1,000-trade blocks.
TEST_F(ClientPositionsTest, FeedAgreesWithARebuild) {
  for (const bool admin : {false, true}) {
    SCOPED_TRACE(admin);
    administrator_ = admin;
    FreshBook();
    RebuildClientSide();
    std::mt19937 random(admin ? 7 : 11);
    std::vector<std::string> clients;
    for (int i = 0; i < 260; ++i) clients.push_back(std::to_string(1000 + i));
    const char kinds[] = {'L', 'L', 'L', 'O', 'D', 'X', 'B'};
    const uint16_t types[] = {30, 20, 90, 40};
    for (int i = 0; i < 2500; ++i) {
      BookTrade t;
      t.scrip = int32_t(random() % 3);
      t.side = random() % 2 ? 'B' : 'S';
      t.quantity = int32_t(1 + random() % 500);
      t.rate = int32_t(100 + random() % 100000);
      t.client = clients[random() % clients.size()].c_str();
      t.clientType = types[random() % 4];
      t.kind = kinds[random() % std::size(kinds)];
      Book(t, true);
    }
    using Key = std::tuple<std::string, std::string, int32_t, int32_t, int64_t, int64_t>;
    const auto rows = [admin] {
      std::vector<Key> keys;
      const auto& store = ClientPositions().clientWise;
      for (int32_t r = 0; r < store.Count(); ++r) {
        const ClientWiseNetPosRecord& row = *store.At(r);
        keys.emplace_back(std::string(TradeText(row.ClientId)), admin ? "" : std::string(ClientTypeNameOf(row.ClientType)),
                          int32_t(row.BuyQty), int32_t(row.SellQty), int64_t(row.BuyValue * 100 + 0.5), int64_t(row.SellValue * 100 + 0.5));
      }
      std::sort(keys.begin(), keys.end());
      return keys;
    };
    const std::vector<Key> fed = rows();
    EXPECT_GT(fed.size(), 200u);
    EXPECT_EQ(ClientPositions().clientTrades.Count(), Trades().tradeCount.load());
    RebuildClientSide();
    EXPECT_EQ(rows(), fed);
  }
}

TEST_F(ClientPositionsTest, DetailsFeedAddsToTheSelectedClientsRows) {
  prices_ = {{kAeq, 10000}, {kBeq, 5000}};
  Book({kAeq, 'B', 10, 10000});
  SelectClient("1001");
  RebuildScripSide();
  ASSERT_EQ(ClientPositions().scripWise.Count(), 1);
  TradeRecord more = RecordOf({kAeq, 'S', 10, 10500}, 90);
  EXPECT_EQ(AddTradeToScripPositions(more), 0);
  TradeRecord other = RecordOf({kBeq, 'B', 3, 5000}, 91);
  EXPECT_EQ(AddTradeToScripPositions(other), 1);
  EXPECT_EQ(ClientPositions().scripWise.Count(), 2);
  EXPECT_NEAR(ClientPositions().scripWise.At(0)->RealisedProfit, 50, 1e-9);
}

TEST_F(ClientPositionsTest, AdministratorsDmaTradesCollectInOneRow) {
  administrator_ = true;
  Book({kAeq, 'B', 10, 10000, "1001", 30, 'L', 1});
  Book({kBeq, 'B', 5, 2000, "1001", 30, 'L', 1});
  Book({kBeq, 'B', 1, 2000, "1001", 30, 'L', -1});
  SelectClient("1001");
  RebuildScripSide();
  ASSERT_EQ(ClientPositions().scripWise.Count(), 2);
  const ScripWiseNetPosRecord& bRow = *ClientPositions().scripWise.At(0);
  const ScripWiseNetPosRecord& dma = *ClientPositions().scripWise.At(1);
  EXPECT_EQ(TradeText(bRow.ScripId), "BEQ");
  EXPECT_EQ(TradeText(dma.ScripId), "DMA");
  EXPECT_EQ(int32_t(dma.BuyQty), 15);
  EXPECT_DOUBLE_EQ(dma.BuyValue, 1100);
}

// A growth that fails keeps the store as it was, and the trade that needed the room is refused.
TEST_F(ClientPositionsTest, FailedGrowthKeepsTheRowsAndSaysSo) {
  RebuildClientSide();
  ClientPositions().clientWise.limitRows = kPositionRowStep;
  for (int i = 0; i < kPositionRowStep; ++i) Book({kAeq, 'B', 1, 100, std::to_string(2000 + i).c_str()}, true);
  EXPECT_EQ(ClientPositions().clientWise.Count(), kPositionRowStep);
  EXPECT_EQ(Book({kAeq, 'B', 1, 100, "9999"}, true), -2);
  EXPECT_EQ(ClientPositions().clientWise.Count(), kPositionRowStep);
  EXPECT_NE(boxes_.find(kClientWiseExpansionFailureText), std::string::npos);
  EXPECT_EQ(Book({kAeq, 'B', 1, 100, "2000"}, true), 0);
  EXPECT_EQ(int32_t(ClientPositions().clientWise.At(0)->BuyQty), 2);
}

TEST_F(ClientPositionsTest, ClientItemsCompareByIdThenTypeName) {
  Book({kAeq, 'B', 1, 100, "1001", 20});  // OWN
  Book({kAeq, 'B', 1, 100, "1001", 30});  // CLIENT
  Book({kAeq, 'B', 1, 100, "0999", 30});
  RebuildClientSide();
  ASSERT_EQ(ClientPositions().clientWise.Count(), 3);
  EXPECT_EQ(CompareClientPositionItems(0, 1), -1);  // "0999" < "1001"
  EXPECT_EQ(CompareClientPositionItems(1, 2), -1);  // CLIENT < OWN
  administrator_ = true;
  EXPECT_EQ(CompareClientPositionItems(1, 2), 0);
}

// The list's sort by key gives the comparison's order, for a trader and an
// administrator: ids equal but for case, equal ids of other types, rows past
// the store last.
TEST_F(ClientPositionsTest, TheSortKeysKeepTheComparisonsOrder) {
  const struct {
    const char* client;
    uint16_t type;
  } trades[] = {{"1001", 20}, {"ab1", 30}, {"1001", 30}, {"AB1", 40}, {"0999", 30}, {"ab1", 90}, {"1001", 20}};
  for (const auto& t : trades) Book({kAeq, 'B', 1, 100, t.client, t.type});
  RebuildClientSide();
  const int32_t rows = ClientPositions().clientWise.Count();
  ASSERT_GE(rows, 6);
  for (bool administrator : {false, true}) {
    administrator_ = administrator;
    std::vector<int32_t> order = {rows + 3, 5, 0, rows + 1, 4, 3, 1, 2};
    if (rows > 6) order.push_back(6);
    std::vector<int32_t> want = order, got = order;
    std::stable_sort(want.begin(), want.end(), [](int32_t a, int32_t b) { return CompareClientPositionItems(a, b) < 0; });
    const std::vector<platform::LvSortKey> keys = ClientPositionSortKeys();
    auto key = [&](int32_t r) { return r >= 0 && size_t(r) < keys.size() ? keys[size_t(r)] : MissingClientPositionKey(); };
    std::stable_sort(got.begin(), got.end(), [&](int32_t a, int32_t b) { return key(a) < key(b); });
    EXPECT_EQ(got, want) << (administrator ? "administrator" : "trader");
  }
}

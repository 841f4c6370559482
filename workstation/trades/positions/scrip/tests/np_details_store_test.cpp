// The details profit rule as a table, the details store built from the book
// and fed trade by trade (the same figures), the cell texts as a table and
// the "SCRIPCLIENTWISE" lines as golden text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "workstation/market/scrip_master_state.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/positions/scrip/np_details_store.h"
#include "workstation/trades/positions/scrip/position_cells.h"
#include "workstation/trades/positions/scrip/position_sources.h"
#include "workstation/trades/positions/client/client_position_stores.h"

namespace {

// Rates are whole numbers: hundredths for an ordinary scrip (10000 is 100.00), ten-thousandths for
// a currency one (800000 is 80.0000).
struct Fill {
  char side;
  int32_t qty;
  int32_t rate;
};

// One position built up trade by trade under one fixed last price; in every row `net` is
// `realised` plus `unrealised`.
struct ProfitCase {
  const char* name;
  bool currency;
  int32_t multiplier;
  std::vector<Fill> fills;
  int32_t ltp;
  double net, realised, unrealised;
};

// First row traced: 15 bought for 1510 average 100.6667; 8 sold at 105 realise 8 x 4.3333 =
// 34.6667, and the 7 left at a last price of 103 carry 7 x 2.3333 = 16.3333. The flat row ignores
// its price of 50 because nothing is open, and a last price of 0 gives no unrealised figure
// instead of a loss of 100.
const std::vector<ProfitCase> kProfitCases = {
    {"two buys one sell", false, 1, {{'B', 10, 10000}, {'B', 5, 10200}, {'S', 8, 10500}}, 10300, 51, 34.6667, 16.3333},
    {"currency", true, 1000, {{'B', 2, 800000}, {'S', 1, 810000}}, 0, 1000, 1000, 0},
    {"partly sold", false, 1, {{'B', 100, 1000}, {'S', 40, 1200}}, 1100, 140, 80, 60},
    {"flat", false, 1, {{'B', 10, 1000}, {'S', 10, 1100}}, 5000, 10, 10, 0},
    {"buy only", false, 1, {{'B', 10, 1000}}, 1200, 20, 0, 20},
    {"price 0", false, 1, {{'B', 10, 1000}}, 0, 0, 0, 0},
};

TEST(PositionProfits, TheDetailsRuleGivesTheFiguresOfTheTable) {
  for (const ProfitCase& c : kProfitCases) {
    SCOPED_TRACE(c.name);
    const ScripValuation scrip{c.currency, c.multiplier, c.ltp};
    PositionFigures details;
    for (const Fill& f : c.fills) EXPECT_EQ(AddTradeToDetailsFigures(details, f.side, f.qty, f.rate, scrip), 1);
    // The table is rounded to four decimals (34.6667 for 34.666...), hence the tolerance.
    EXPECT_NEAR(details.netProfit, c.net, 1e-3);
    EXPECT_NEAR(details.realisedProfit, c.realised, 1e-3);
    EXPECT_NEAR(details.unrealisedProfit, c.unrealised, 1e-3);
  }
}

TEST(PositionProfits, ALargeCurrencyPositionDoesNotWrap) {
  const ScripValuation scrip{true, 1000, 0};
  PositionFigures f;
  AddTradeToDetailsFigures(f, 'B', 5'000'000, 800000, scrip);  // 5e6 x 1000 passes 32 bits
  // Quantity x multiplier x rate / 10000: 5,000,000 x 1000 x 80 = 4e11.
  EXPECT_DOUBLE_EQ(f.buyValue, 5e6 * 1000 * 80);
}

// A side of ' ' must be reported as not taken (0) and leave both quantities at zero.
TEST(PositionProfits, AnOtherSideAddsNothing) {
  PositionFigures f;
  EXPECT_EQ(AddTradeToDetailsFigures(f, ' ', 10, 100, {}), 0);
  EXPECT_EQ(f.buyQty + f.sellQty, 0);
}

// Scrip indexes follow the order of the AddScrip calls: 0 is ABB, 1 INFY, 2 USDINR. The price hook
// depends on that order.
class PositionStoresTest : public ::testing::Test {
 protected:
  // The trades, scrips and details are shared by all tests, so each one starts by clearing them.
  // It can also be called inside a test to start again with an empty book.
  void SetUp() override {
    ResetTrades();
    ResetScripMaster();
    ResetClientPositions();
    FreeNpDetails();
    // The growth test lowers this limit; without the reset, tests that run after it would inherit
    // the lower one.
    NpDetails().memoryLimitRows = kNpMemoryLimitRows;
    AddScrip(500010, 'E', "ABB");
    AddScrip(500020, 'E', "INFY");
    AddScrip(900001, 'X', "USDINR", 1000);
    ASSERT_EQ(AllocTradeBook(), 1);
    Trades().lastTradeIndex = InitTradeRecords(0);
    Trades().services.showBox = [this](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
      boxes_.emplace_back(text);
      return 1;
    };
    // Reads `admin_` at each call, so a test can switch the log-on and build again without setting
    // the hook anew.
    Trades().services.isAdministrator = [this] { return admin_; };
    ClientPositions().lastTradedPrice = [](int32_t index) { return index == 0 ? 10300 : 1100; };
  }
  static void AddScrip(int32_t code, char segment, const char* id, int32_t multiplier = 1) {
    ScripMasterRecord r{};
    r.ScripCode = code;
    r.Segment = segment;
    r.LotMultiplier = multiplier;
    // ScripId is 39 characters filled up with blanks, while DisplayName gets its terminator from
    // the zeroed record.
    std::memset(r.ScripId, ' ', 39);
    std::memcpy(r.ScripId, id, std::strlen(id));
    std::memcpy(r.DisplayName, id, std::strlen(id));
    ScripMaster().scripMaster.push_back(r);
  }
  // Books a trade; with `feed` the open stores take it as the trade thread gives it to them.
  void Book(const char* scrip, const char* client, uint16_t type, char side, int32_t qty, int32_t rate, char kind = 'N',
            bool feed = false) {
    // The record is filled first and counted only by CommitBookedTrade at the end.
    TradeRecord* t = TradeBeingBooked();
    ASSERT_NE(t, nullptr);
    *t = FreeTradeRecord();
    SetTradeText(t->ScripId, scrip);
    SetTradeText(t->ClientId, client);
    t->TradeNumber = uint32_t(TradeCount() + 1);
    t->ClientType = type;
    t->Side = side;
    t->Quantity = qty;
    t->Rate = rate;
    t->Kind = kind;
    // The feed comes before the commit, so the details take the trade while the book's count does
    // not yet include it.
    if (feed && TradeBelongsToNpDetails(*t)) AddTradeToNpDetails(*t);
    CommitBookedTrade();
  }
  // An ASSERT in a helper leaves only the helper; the test itself goes on after a failed build.
  void OpenDetails(const char* scrip) {
    NpDetails().scrip = {scrip, scrip, ScripIndexOf(scrip)};
    ASSERT_TRUE(BuildNpDetails());
  }
  bool admin_ = false;
  std::vector<std::string> boxes_;
};

// C1 has two client types and C2 one, which makes three rows for a trader. An administrator's rows
// merge the types of a client, so the same book gives two.
TEST_F(PositionStoresTest, DetailsRowsGroupByClientAndTypeOnATradersLogOn) {
  Book("ABB", "C1", 30, 'B', 10, 10000);
  Book("ABB", "C1", 20, 'B', 5, 10000);  // OWN
  Book("ABB", "C2", 30, 'S', 7, 10100);
  Book("INFY", "C1", 30, 'B', 1, 100);
  Book("ABB", "C1", 30, 'O', 1, 100, 'O');  // odd lot: kept out
  OpenDetails("ABB");
  ASSERT_EQ(NpDetails().rowCount.load(), 3);
  EXPECT_STREQ(NpDetailsRow(0)->ClientId, "C1");
  EXPECT_STREQ(NpDetailsRow(2)->ClientId, "C2");
  admin_ = true;
  OpenDetails("ABB");
  EXPECT_EQ(NpDetails().rowCount.load(), 2);
}

TEST_F(PositionStoresTest, TheFeedOverRandomTradesGivesTheRebuildsFigures) {
  for (const bool admin : {false, true}) {
    SCOPED_TRACE(admin ? "administrator" : "trader");
    // The second pass needs an empty book again, or the trader's 400 trades would still be in it.
    SetUp();
    admin_ = admin;
    OpenDetails("ABB");
    // The same seed in both passes repeats the same engine output.
    std::mt19937 random(7);
    const char* scrips[] = {"ABB", "INFY", "USDINR"};
    const char* clients[] = {"C1", "C2", "C3"};
    const uint16_t types[] = {30, 20, 90};
    const char kinds[] = {'N', 'D', 'B'};  // 'I' the rebuild counts and the feed does not
    for (int i = 0; i < 400; ++i) {
      Book(scrips[random() % 3], clients[random() % 3], types[random() % 3], random() % 2 ? 'B' : 'S',
           int32_t(random() % 50 + 1), int32_t(random() % 5000 + 100), kinds[random() % 3], true);
    }
    // Copies, because the rebuild below replaces the rows the store hands out.
    std::vector<NpDetailsNetPosRecord> fed;
    for (int32_t r = 0; r < NpDetails().rowCount; ++r) fed.push_back(*NpDetailsRow(r));
    OpenDetails("ABB");
    // Equal counts, together with a match for each fed row, also rule out extra rows in the
    // rebuild.
    ASSERT_EQ(NpDetails().rowCount.load(), int32_t(fed.size()));
    for (const NpDetailsNetPosRecord& f : fed) {
      bool found = false;
      for (int32_t r = 0; r < NpDetails().rowCount; ++r) {
        const NpDetailsNetPosRecord& b = *NpDetailsRow(r);
        // The client alone identifies an administrator's row; a trader's row needs the client type
        // as well.
        if (std::strcmp(b.ClientId, f.ClientId) || (!admin && b.ClientType != f.ClientType)) continue;
        found = true;
        EXPECT_EQ(b.figures.buyQty, f.figures.buyQty);
        EXPECT_EQ(b.figures.sellQty, f.figures.sellQty);
        EXPECT_NEAR(b.figures.buyValue, f.figures.buyValue, 1e-6);
        EXPECT_NEAR(b.figures.sellValue, f.figures.sellValue, 1e-6);
      }
      EXPECT_TRUE(found) << f.ClientId;
    }
  }
}

// Each trade brings a new client and so a new row: the 201st takes the capacity to 400. With the
// limit then set to 400, client C400 is the 401st and is refused with a box, while rows 0 to 399
// stay readable.
TEST_F(PositionStoresTest, The201stClientGrowsTheRowStoreAndAFailedGrowthKeepsTheRows) {
  OpenDetails("ABB");
  for (int c = 0; c < 201; ++c) Book("ABB", ("C" + std::to_string(c)).c_str(), 30, 'B', 1, 100, 'N', true);
  EXPECT_EQ(NpDetails().rowCount.load(), 201);
  EXPECT_EQ(NpDetails().rows.Capacity(), 400);
  NpDetails().memoryLimitRows = 400;
  for (int c = 201; c < 401; ++c) Book("ABB", ("C" + std::to_string(c)).c_str(), 30, 'B', 1, 100, 'N', true);
  EXPECT_EQ(NpDetails().rowCount.load(), 400);
  EXPECT_EQ(boxes_.back(), "Realloc Failed in NPdetails");
  EXPECT_STREQ(NpDetailsRow(0)->ClientId, "C0");
  EXPECT_EQ(NpDetailsRow(399)->figures.buyQty, 1);
}

// The figures are listed as buy value, buy quantity, sell value, sell quantity, net, realised and
// unrealised profit.
struct CellCase {
  int column;
  PositionFigures figures;
  CellScrip scrip;
  const char* text;
};

// The break-even in column 8 is net value / net quantity: 1234.56 / 10 shows 123.46, and a flat
// position shows nothing. Averages also divide by the multiplier: 160000 / (2 x 1000) = 80.0000.
// Column 9 adds realised and unrealised, 34.67 + 16.33 = 51, though the net field of that case is
// 0.
TEST(PositionCells, DetailsCellTexts) {
  const std::vector<CellCase> cases = {
      {8, {1234.56, 10, 0, 0}, {}, "123.46"},
      {8, {741.2345, 10, 0, 0}, {true, 1}, "74.1235"},
      {8, {-5, 10, 0, 0}, {}, "-0.50"},
      {8, {100, 10, 100, 10}, {}, ""},
      {6, {100, 10, 100, 10}, {}, ""},
      {3, {1510, 15, 0, 0}, {}, " 100.67"},
      {3, {160000, 2, 0, 0}, {true, 1000}, " 80.0000"},
      {2, {0, 0, 5, 1}, {}, ""},
      {7, {1510, 15, 840, 8}, {}, "670"},
      {9, {0, 0, 0, 0, 0, 34.67, 16.33}, {}, "51"},
      {10, {0, 0, 0, 0, 0, 0, 3}, {}, ""},
      {11, {0, 0, 0, 0, 0, 0, -3.5}, {}, "-4"},
  };
  for (const CellCase& c : cases) {
    NpDetailsNetPosRecord row{};
    std::strcpy(row.ClientId, " C1 ");
    row.ClientType = 30;
    row.figures = c.figures;
    EXPECT_EQ(NpDetailsCell(c.column, row, c.scrip, false), c.text) << "column " << c.column;
  }
  // Blanks on both sides of the client id are dropped, and the last argument, set for an
  // administrator, empties the type cell.
  NpDetailsNetPosRecord row{};
  std::strcpy(row.ClientId, " C1 ");
  row.ClientType = 20;
  EXPECT_EQ(NpDetailsCell(0, row, {}, false), "C1");
  EXPECT_EQ(NpDetailsCell(1, row, {}, false), "OWN");
  EXPECT_EQ(NpDetailsCell(1, row, {}, true), "");
}

// The break-even is a whole number here: (1510 - 840) / 7 = 95.71 shows 96. A flat position has an
// empty net quantity but keeps its net value, 100 - 120 = -20.
TEST(PositionCells, ScripWiseCellsAndTotals) {
  const CellScrip plain{};
  EXPECT_EQ(ScripPositionCell(0, "ABB   ", 500010, 1510, 15, 840, 8, plain), "ABB");
  EXPECT_EQ(ScripPositionCell(1, "DMA", 0, 1510, 15, 840, 8, plain), "999999");
  EXPECT_EQ(ScripPositionCell(8, "ABB", 500010, 1510, 15, 840, 8, plain), "96");
  EXPECT_EQ(ScripPositionCell(6, "ABB", 500010, 1510, 15, 840, 8, plain), "7");
  EXPECT_EQ(ScripPositionCell(5, "ABB", 500010, 1510, 15, 840, 8, plain), " 105.00");
  EXPECT_EQ(ScripPositionCell(6, "ABB", 500010, 100, 1, 120, 1, plain), "");
  EXPECT_EQ(ScripPositionCell(7, "ABB", 500010, 100, 1, 120, 1, plain), "-20");
  EXPECT_EQ(TotalNetValueText(0), "0");
  EXPECT_EQ(TotalNetValueText(670.004), "  670.00");
  EXPECT_EQ(TotalAmountText(2350.005), "    2350.01");
  // The width of 11 is a minimum, so a longer amount is written in full.
  EXPECT_EQ(TotalAmountText(3e9), "3000000000.00");
  EXPECT_EQ(TotalAmountText(-0.5), "      -0.50");
}

TEST(PositionSaves, ScripClientwiseGoldenLines) {
  ScripClientwiseHeader h{"ABB" + std::string(36, ' '), 1001, 15, 12, 26, 9, 5, 7, 101};
  // Date and time parts are written without leading zeros, and the scrip id keeps its 39
  // characters.
  EXPECT_EQ(ScripClientwiseHeaderLine(h), "SCRIPCLIENTWISE|ABB" + std::string(36, ' ') + "|1001|15/12/26|9:5:7|101\n");
  NpDetailsNetPosRecord row{};
  std::strcpy(row.ClientId, "C1");
  row.ClientType = 30;
  row.figures = {1510, 15, 840, 8};
  // Averages and break-even are in hundredths: 1510 / 15 = 100.6667 gives 10067, and 670 / 7 =
  // 95.714 gives 9571.
  EXPECT_EQ(ScripClientwiseLine(row, {}, false), "C1|CLIENT|15|10067|8|10500|7|      670.00|9571\n");
  EXPECT_EQ(ScripClientwiseLine(row, {}, true), "C1|15|10067|8|10500|7|      670.00|9571\n");
  row.figures = {160000, 2, 81000, 1};
  // A currency row divides by the multiplier and keeps two decimals: 79000 / 1000 = 79 becomes
  // 7900.00.
  EXPECT_EQ(ScripClientwiseLine(row, {true, 1000}, true), "C1|2|8000.00|1|8100.00|1|    79000.00|7900.00\n");
  std::strcpy(row.ClientId, "C|1");
  // A client id holding the field separator gives no line at all, since it would shift the fields
  // after it.
  EXPECT_EQ(ScripClientwiseLine(row, {}, true), "");
  EXPECT_EQ(CsvField("A,B"), "\"A,B\"");
  EXPECT_EQ(CsvField("AB"), "AB");
}

}  // namespace

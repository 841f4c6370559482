#include <gtest/gtest.h>

#include <vector>

#include "workstation/trades/positions/client/client_details_window.h"
#include "workstation/trades/positions/client/client_position_texts.h"
#include "workstation/trades/positions/client/tests/client_positions_fixture.h"

using namespace positionstest;

namespace {

ClientWiseNetPosRecord ClientRow(const char* id, uint16_t type, double buy, double sell, double realised,
                                 double unrealised) {
  ClientWiseNetPosRecord r = FreeClientWiseRecord();
  SetTradeText(r.ClientId, id);
  r.ClientType = type;
  r.BuyValue = buy;
  r.SellValue = sell;
  r.RealisedProfit = realised;
  r.UnrealisedProfit = unrealised;
  return r;
}

ScripWiseNetPosRecord ScripRow(int32_t scrip, int32_t buyQty, double buyValue, int32_t sellQty, double sellValue,
                               double realised, double unrealised) {
  ScripWiseNetPosRecord r = FreeScripWiseRecord();
  SetTradeText(r.ScripId, TradeText(ScripMaster().scripMaster[size_t(scrip)].ScripId));
  r.ScripIndex = scrip;
  r.BuyQty = buyQty;
  r.BuyValue = buyValue;
  r.SellQty = sellQty;
  r.SellValue = sellValue;
  r.RealisedProfit = realised;
  r.UnrealisedProfit = unrealised;
  r.NetProfit = realised + unrealised;
  r.ClientType = 30;
  return r;
}

PositionFileContext Context(bool admin) {
  PositionFileContext c;
  c.memberId = 1001;
  c.traderId = admin ? 200 : 101;
  c.administrator = admin;
  c.now = {2026, 12, 15, 14, 5, 9};
  return c;
}

}  // namespace

TEST_F(ClientPositionsTest, ClientWiseCellTexts) {
  const ClientWiseNetPosRecord row = ClientRow("1001", 30, 1510, 840, 34.6667, 16.3333);
  const ClientWiseNetPosRecord empty = ClientRow("1002", 20, 0, 0, 0, 0);
  const struct {
    const ClientWiseNetPosRecord* row;
    int column;
    bool admin;
    const char* text;
  } cases[] = {{&row, 0, false, "1001"},      {&row, 1, false, "CLIENT"}, {&row, 1, true, ""},
               {&row, 2, false, " 1510.00"},  {&row, 3, false, " 840.00"}, {&row, 4, false, "670"},
               {&row, 5, false, "51"},        {&row, 6, false, "35"},     {&row, 7, false, "16"},
               {&empty, 1, false, "OWN"},     {&empty, 2, false, ""},     {&empty, 3, false, ""},
               {&empty, 4, false, ""},        {&empty, 5, false, "0"},    {&empty, 7, false, "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(ClientWiseCellText(*c.row, c.column, c.admin), c.text);
  }
}

TEST_F(ClientPositionsTest, DetailsCellTexts) {
  const auto& master = ScripMaster().scripMaster;
  const ScripWiseNetPosRecord open = ScripRow(kAeq, 1000, 123456, 0, 0, 0, 16.3333);
  const ScripWiseNetPosRecord flat = ScripRow(kAeq, 10, 1000, 10, 1100, 100, 0);
  const ScripWiseNetPosRecord currency = ScripRow(kCusd, 2, 2 * 1000 * 74.12345, 1, 81000, 0, -12.5);
  const struct {
    const ScripWiseNetPosRecord* row;
    int column;
    const char* text;
  } cases[] = {{&open, 0, "Aeq Ltd"},   {&open, 1, "16"},     {&open, 2, "1000"},    {&open, 3, "123.46"},
               {&open, 4, ""},          {&open, 5, ""},       {&open, 6, "1000"},    {&open, 7, "123456"},
               {&open, 8, "123"},       {&open, 9, ""},       {&open, 10, "16"},     {&flat, 6, ""},
               {&flat, 8, ""},          {&flat, 7, "-100"},   {&flat, 9, "100"},     {&flat, 10, ""},
               {&currency, 3, "74.1235"}, {&currency, 5, "81.0000"}, {&currency, 10, "-13"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(ClientDetailsCellText(*c.row, &master[size_t(c.row->ScripIndex)], c.column), c.text);
  }
  EXPECT_EQ(ClientDetailsCellColour(flat, 9), platform::RGB(0, 180, 0));
  EXPECT_EQ(ClientDetailsCellColour(currency, 10), platform::RGB(255, 0, 0));
  EXPECT_EQ(ClientDetailsCellColour(currency, 3), platform::RGB(0, 0, 0));
}

// Amounts of 21,474,836.48 rupees and more are written whole.
TEST_F(ClientPositionsTest, ClientWiseFileGolden) {
  const std::vector<ClientWiseNetPosRecord> rows = {ClientRow("1001", 30, 1510.005, 840, 0, 0),
                                                    ClientRow("1002", 20, 30'000'000.25, 0, 0, 0)};
  EXPECT_EQ(ClientWiseFileText(rows, Context(false)),
            "CLIENTWISE|1001|15/12/26|101\n"
            "1001|CLIENT|151000|84000|67000|\n"
            "1002|OWN|3000000025|0|3000000025|\n");
  EXPECT_EQ(ClientWiseFileText(rows, Context(true)),
            "CLIENTWISE|1001|15/12/26|200\n"
            "1001|151000|84000|67000|\n"
            "1002|3000000025|0|3000000025|\n");
}

TEST_F(ClientPositionsTest, ClientWiseCsvGolden) {
  const ClientWiseNetPosRecord a = ClientRow("1001", 30, 1510, 840, 34.6667, 16.3333);
  const ClientWiseNetPosRecord b = ClientRow("1002", 20, 0, 500, -20, 0);
  const std::vector<const ClientWiseNetPosRecord*> rows = {&a, &b};
  EXPECT_EQ(ClientWiseCsvText(rows, false),
            "Client,Client Type,Gr.Purchase,Gr.Sale,NetValue,Net P/L,Real P/L,Unreal P/L\n"
            "1001,CLIENT, 1510.00, 840.00,670,51,35,16\n"
            "1002,OWN,, 500.00,-500,-20,-20,0\n");
  const std::string admin = ClientWiseCsvText(rows, true);
  EXPECT_EQ(admin.substr(admin.find('\n') + 1), "1001,, 1510.00, 840.00,670,51,35,16\n1002,,, 500.00,-500,-20,-20,0\n");
}

TEST_F(ClientPositionsTest, ClientScripFileGolden) {
  std::vector<ScripWiseNetPosRecord> rows = {ScripRow(kAeq, 15, 1510, 8, 840, 34.6667, 16.3333),
                                             ScripRow(kCusd, 2, 160000, 1, 81000, 1000, -1000),
                                             FreeScripWiseRecord()};
  EXPECT_EQ(ClientScripFileText("1001", rows, 51.0, Context(false)),
            "CLIENTSCRIPWISE|1001|1001|15/12/26|14:05:09|101|5100\n"
            "AEQ|CLIENT|5100|15|10067|8|10500|7|      670.00|9571\n"
            "CUSD|CLIENT|0|2|8000.00|1|8100.00|1|    79000.00|7900.00\n");
  EXPECT_EQ(ClientScripFileText("1001", rows, 51.0, Context(true)),
            "CLIENTSCRIPWISE|1001|1001|15/12/26|14:05:09|200|5100\n"
            "AEQ|5100|15|10067|8|10500|7|      670.00|9571\n"
            "CUSD|0|2|8000.00|1|8100.00|1|    79000.00|7900.00\n");
}

TEST_F(ClientPositionsTest, DetailsCsvGolden) {
  const std::vector<ScripWiseNetPosRecord> rows = {ScripRow(kAeq, 10, 1000, 10, 1100, 100, 0)};
  EXPECT_EQ(ClientDetailsCsvText("1001", rows),
            "Client,Scrip Id,Net P/L,BQty,BavRate,SQty,SAvRate,NetQty,NetValue,BEP,Real P/L,Unreal P/L\n"
            "1001,Aeq Ltd,100,10,100.00,10,110.00,,-100,,100,\n");
}

TEST_F(ClientPositionsTest, SquareOffPresets) {
  const struct {
    int64_t net;
    uint16_t type;
    bool made, sell;
    int32_t quantity;
    bool own;
    const char* client;
  } cases[] = {{60, 30, true, true, 60, false, "1001"},
               {-25, 30, true, false, 25, false, "1001"},
               {10, 20, true, true, 10, true, ""},
               {0, 30, false, false, 0, false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.net);
    const std::optional<SquareOffPreset> p = MakeSquareOffPreset(c.net, kAeq, c.type, "1001");
    ASSERT_EQ(p.has_value(), c.made);
    if (!p) continue;
    EXPECT_EQ(p->sell, c.sell);
    EXPECT_EQ(p->quantity, c.quantity);
    EXPECT_EQ(p->own, c.own);
    EXPECT_EQ(p->clientId, c.client);
  }
}

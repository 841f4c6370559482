// Ring 3 through the real intake: price lists, the open interest rows (one
// per scrip, kept by code) with their log line, and the margins.
#include "ipc/broadcast_records.h"
#include "workstation/market/broadcast/tests/broadcast_fixture.h"
#include "testing/support/packed_value.h"

namespace broadcast_test {
namespace {

using testsupport::Value;

// Adds a sender for open interest records; the other tests fill their ring 3 records themselves.
class PriceTest : public BroadcastFixture {
 public:
  // The entries are copied without a bound check, so a test must not pass more than the record
  // holds.
  void OpenInterest(const std::vector<ipc::OpenInterestEntry>& entries) {
    ipc::OpenInterestRecord r{};
    r.code = 1949;
    r.word4 = 3;
    r.count = static_cast<int16_t>(entries.size());
    for (size_t k = 0; k < entries.size(); ++k) r.entries[k] = entries[k];
    Deliver(3, r);
  }
};

TEST_F(PriceTest, PriceListsMarkTheirScripsAndShowTheDetailsScrip) {
  std::vector<std::pair<int, std::string>> shown;
  // Makes index 1 the scrip shown in the details view, so only the first entry below may produce a
  // text.
  Broadcast().hooks.detailsScrip = [] { return 1; };
  Broadcast().hooks.setDetailsText = [&](int control, std::string_view text) { shown.emplace_back(control, text); };
  // The closing price in the table differs on purpose from the 12345 in the record. The second
  // delivery shows 0.99, so the text comes from the touchline table and not from the broadcast
  // entry.
  Touchline(1).Open = 12345;
  Touchline(1).Close = 99;
  ipc::PriceListRecord r{};
  r.code = 1903;
  r.word4 = 8;
  r.count = 3;
  r.entries[0] = {1, 12345};
  r.entries[1] = {-1, 5};
  r.entries[2] = {77777, 5};  // no such index
  Deliver(3, r);
  EXPECT_EQ(Value(Scrip(1).RefreshPending), 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (std::pair<int, std::string>{342, "  123.45"}));
  // Only the code changes; the same entries now fill control 343 instead of 342.
  r.code = 1904;
  Deliver(3, r);
  EXPECT_EQ(shown.back(), (std::pair<int, std::string>{343, "    0.99"}));
  // The logged count is the record's 3, including the two entries that were skipped.
  EXPECT_EQ(LogLines().back(), "10 : 15 : 00 : 000, 1904, Closing Price Broadcast, 8, 3");
}

TEST_F(PriceTest, OpenInterestRowsOnePerScripWithTheirLogLine) {
  OpenInterestRows().log = std::fopen((folder_ / "OIBCast.csv").c_str(), "w");
  // Equity lots are units divided by the market lot: 600 / 50 = 12 for open interest and 1000 / 50
  // = 20 for volume.
  Scrip(2).MarketLot = 50;
  Touchline(2).Volume = 1000;
  // For segment X the figures arrive in lots and are multiplied up to units: open interest 5
  // becomes 5000, change 2 becomes 2000 and volume 7 becomes 7000, while the lots field keeps 5.
  Scrip(3).Segment = 'X';
  Scrip(3).LotMultiplier = 1000;
  Touchline(3).Volume = 7;
  // The same scrip twice, an unknown scrip, a -1 code and a currency scrip.
  OpenInterest({{kFirstCode + 2, 500, 123'456'789'012, 100, {}},
                {kFirstCode + 2, 600, 200'000'000, 150, {}},
                {42, 1, 1, 1, {}},
                {-1, 1, 1, 1, {}},
                {kFirstCode + 3, 5, 0, 2, {}}});
  const OpenPositionTable& rows = OpenInterestRows();
  // Five entries give two rows: the repeated scrip shares one, and code 42 and code -1 get none.
  ASSERT_EQ(rows.rows.size(), 2u);
  const OpenPositionRecord& equity = rows.rows[0];
  EXPECT_EQ(Value(equity.scripCode), kFirstCode + 2);
  EXPECT_EQ(Value(equity.openInterest), 600) << "the second entry updates the row";
  // The received value is divided by ten million: 200,000,000 gives 20.0. The first entry's
  // 123,456,789,012 gives 12345.67, which the file below cuts to 12345.
  EXPECT_DOUBLE_EQ(Value(equity.valueLakhs), 20.0);
  EXPECT_EQ(Value(equity.openInterestLots), 12);
  EXPECT_EQ(Value(equity.volumeLots), 20);
  EXPECT_STREQ(equity.scripId, "SCRIP2");
  const OpenPositionRecord& currency = rows.rows[1];
  EXPECT_EQ(Value(currency.openInterest), 5000);
  EXPECT_EQ(Value(currency.openInterestLots), 5);
  EXPECT_EQ(Value(currency.change), 2000);
  EXPECT_EQ(Value(currency.volume), 7000);
  EXPECT_EQ(FindOpenInterestRow(rows, kFirstCode + 3), 1);
  // Counted once for the broadcast, not once for each entry.
  EXPECT_EQ(Count(broadcast_row::kOpenInterest), 1);
  std::fflush(rows.log);
  // One line per new row; the value field in whole lakhs.
  EXPECT_EQ(ReadFile(folder_ / "OIBCast.csv"),
            "500102,500,12345,100,10,2,1000,20,1000,50,B\n"
            "500103,5000,0,2000,5,2,7,7,7000,1000,B\n");
  EXPECT_EQ(LogLines().back(), "10 : 15 : 00 : 000, 1949, Open Interest Rate Broadcast, 3, 5");
}

// A currency contract's open interest in units passes 32 bits long before
// its lots do.
TEST_F(PriceTest, CurrencyOpenInterestInUnitsIsNotCutTo32Bits) {
  Scrip(3).Segment = 'X';
  Scrip(3).LotMultiplier = 100'000;
  Touchline(3).Volume = 2'000'000;
  // The multiplication itself has to be done in 64 bits: 3,000,000 lots times 100,000 is
  // 300,000,000,000. The change of -40,000 lots also leaves the 32-bit range, at -4,000,000,000.
  OpenInterest({{kFirstCode + 3, 3'000'000, 0, -40'000, {}}});
  const OpenPositionRecord& currency = OpenInterestRows().rows.at(0);
  EXPECT_EQ(Value(currency.openInterest), int64_t{300'000'000'000});
  EXPECT_EQ(Value(currency.change), int64_t{-4'000'000'000});
  EXPECT_EQ(Value(currency.volume), int64_t{200'000'000'000});
  EXPECT_EQ(Value(currency.openInterestLots), 3'000'000);
}

TEST_F(PriceTest, MarginsGoToTheScripMasterOrTheDerivativeSearchRows) {
  ScripSearchRecord row{};
  row.ReferenceScripCode = kFirstCode + 5;
  row.MarginPercent[0] = row.MarginPercent[1] = -1;
  ScripMaster().dervScripSearch = {row, row};
  // The second row gets another reference code, so its margins must stay at -1 when the first row
  // is updated.
  ScripMaster().dervScripSearch[1].ReferenceScripCode = 1;
  Scrip(4).VarMarginPercent = -1;
  bool shown = false;
  // Called during the delivery, after which the flag can be checked directly.
  Broadcast().hooks.showReceivedMargins = [&] { shown = true; };
  ipc::VarPercentagesRecord r{};
  r.code = 2016;
  r.word22 = 6;
  r.count = 4;
  // The segment chooses the target: 'E' writes both margins to the scrip with that code, 'D'
  // writes them to the search row whose reference code matches.
  r.entries[0] = {kFirstCode + 4, 1250, 500, {}, 'E', {}};
  r.entries[1] = {kFirstCode + 5, 900, 300, {}, 'D', {}};
  r.entries[2] = {55, 1, 1, {}, 'E', {}};      // code 100 or less: nothing for equity
  r.entries[3] = {424242, 1, 1, {}, 'D', {}};  // unknown: skipped
  Deliver(3, r);
  EXPECT_EQ(Value(Scrip(4).VarMarginPercent), 1250);
  EXPECT_EQ(Value(Scrip(4).ExtremeLossMarginPercent), 500);
  EXPECT_EQ(Value(ScripMaster().dervScripSearch[0].MarginPercent[0]), 900);
  EXPECT_EQ(Value(ScripMaster().dervScripSearch[0].MarginPercent[1]), 300);
  EXPECT_EQ(Value(ScripMaster().dervScripSearch[1].MarginPercent[0]), -1);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(Broadcast().marginsReceived);
  // The 4 counts all entries received, including the two that changed nothing.
  EXPECT_EQ(LogLines().back(), "10 : 15 : 00 : 000, 2016, VAR Percentages Broadcast, 6, 4");
}

}  // namespace
}  // namespace broadcast_test

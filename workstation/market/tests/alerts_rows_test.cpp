// The alerts rows in scrip master order across a changed scrip master, and a
// profile file's prices read as outside input.
#include "workstation/market/alerts_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

AlertsInfoRecord Row(const std::string& id, double low, double high, uint32_t bid = 15, uint32_t confirm = 0) {
  AlertsRowValues v;
  v.scripId = id;
  v.lowPrice = low;
  v.highPrice = high;
  v.bidDeviation = bid;
  v.offerDeviation = 15;
  v.orderDeleteConfirm = confirm;
  return MakeAlertsRow(v);
}

TEST(AlertsRows, AProfileWrittenForAnotherScripMasterFollowsTheScripsItShares) {
  // Written when the master held TCS, ACC, WIPRO (in that order).
  const std::string file = AlertsProfileFile::Bytes(std::vector<AlertsInfoRecord>{
      Row("TCS", 30, 40, 7, 1), Row("ACC", 1.5, 2.5), Row("WIPRO", 5, 6)});
  ASSERT_EQ(file.size(), 3 * sizeof(AlertsInfoRecord));
  // The master now: ACC (padded as the master writes it), BHEL (new), TCS; WIPRO is gone.
  const std::vector<std::string_view> ids = {"ACC       ", "BHEL", "TCS"};
  const std::vector<AlertsInfoRecord> rows = AlertsInScripOrder(ids, AlertsProfileFile::Rows(file, ids.size()));
  ASSERT_EQ(rows.size(), 3u);
  const AlertsRowValues acc = ReadAlertsRow(rows[0]), bhel = ReadAlertsRow(rows[1]), tcs = ReadAlertsRow(rows[2]);
  EXPECT_EQ(acc.scripId, "ACC       ");
  EXPECT_EQ(acc.lowPrice, 1.5);
  EXPECT_EQ(acc.highPrice, 2.5);
  EXPECT_EQ(bhel.scripId, "BHEL");
  EXPECT_EQ(bhel.lowPrice, 0);
  EXPECT_EQ(bhel.highPrice, 0);
  EXPECT_EQ(bhel.bidDeviation, 15u);
  EXPECT_EQ(bhel.offerDeviation, 15u);
  // Only three rows of the file were read (the master's count): WIPRO was third.
  EXPECT_EQ(tcs.lowPrice, 30);
  EXPECT_EQ(tcs.bidDeviation, 7u);
  EXPECT_EQ(tcs.orderDeleteConfirm, 1u);
  // Golden bytes of a row: id, the prices at 40 and 48, the deviations at 68 and 72, the flag at 80.
  char golden[114] = {};
  std::memcpy(golden, "TCS", 3);
  const double low = 30, high = 40;
  const uint32_t bid = 7, offer = 15, confirm = 1;
  std::memcpy(golden + 40, &low, 8);
  std::memcpy(golden + 48, &high, 8);
  std::memcpy(golden + 68, &bid, 4);
  std::memcpy(golden + 72, &offer, 4);
  std::memcpy(golden + 80, &confirm, 4);
  EXPECT_EQ(AlertsProfileFile::Bytes(std::vector<AlertsInfoRecord>{rows[2]}), std::string(golden, sizeof golden));
}

TEST(AlertsRows, AFileOfFewerRowsGivesTheRestTheDefaultRowAndTornBytesAreDropped) {
  const std::string file = AlertsProfileFile::Bytes(std::vector<AlertsInfoRecord>{Row("ACC", 1, 2)}) + std::string(50, 'x');
  const std::vector<std::string_view> ids = {"ACC", "TCS"};
  const std::vector<AlertsInfoRecord> rows = AlertsInScripOrder(ids, AlertsProfileFile::Rows(file, 10));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(ReadAlertsRow(rows[0]).highPrice, 2);
  EXPECT_EQ(std::memcmp(rows[1].Bytes, DefaultAlertsRow("TCS").Bytes, sizeof(AlertsInfoRecord)), 0);
}

TEST(AlertsRows, PricesThatAreNotFiniteOrOutOfRangeReadAsOff) {
  const double cases[][2] = {{std::numeric_limits<double>::quiet_NaN(), 0},
                             {std::numeric_limits<double>::infinity(), 0},
                             {-5, 0},
                             {0.009, 0},
                             {21400000.01, 0},
                             {0.01, 0.01},
                             {21400000, 21400000}};
  for (const auto& [stored, read] : cases) {
    AlertsInfoRecord row = DefaultAlertsRow("ACC");
    std::memcpy(row.Bytes + 40, &stored, 8);
    std::memcpy(row.Bytes + 48, &stored, 8);
    EXPECT_EQ(ReadAlertsRow(row).lowPrice, read) << stored;
    EXPECT_EQ(ReadAlertsRow(row).highPrice, read) << stored;
  }
}

}  // namespace

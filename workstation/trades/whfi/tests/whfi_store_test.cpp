#include "workstation/trades/whfi/whfi_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "protocol/wh_fi.h"

namespace {

protocol::WhTradeEntry Entry(int32_t scrip, int32_t trade, char side, char flag, int32_t qty = 10,
                             int32_t rate = 12345) {
  protocol::WhTradeEntry e{};
  e.scripCode = scrip;
  e.tradeNumber = trade;
  e.side = side;
  e.flag = flag;
  e.quantity = qty;
  e.rate = rate;
  e.year = 2026;
  e.month = 12;
  e.day = 15;
  std::memcpy(e.clientId, "CL01", 4);
  return e;
}

std::vector<std::byte> Page(std::vector<protocol::WhTradeEntry> entries, int32_t stated = -1) {
  protocol::WhTradeDownloadRecord p{};
  p.code = 26001;
  p.count = stated < 0 ? int32_t(entries.size()) : stated;
  for (size_t i = 0; i < entries.size(); ++i) p.entries[i] = entries[i];
  std::vector<std::byte> bytes(sizeof p);
  std::memcpy(bytes.data(), &p, sizeof p);
  return bytes;
}

std::optional<std::string> Known(int32_t code) {
  if (code == 999) return std::nullopt;
  return "S" + std::to_string(code);
}

class WhFiStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(AllocWhTrades(store)); }
  int32_t Take(const std::vector<std::byte>& page) {
    return TakeWhTradePage(store, page, Known, [this](int32_t code) { unknown.push_back(code); }, [](WhStoreFailure) {});
  }
  WhFiStore store;
  std::vector<int32_t> unknown;
};

TEST_F(WhFiStoreTest, PagesMakeRunsOfConsecutiveScrips) {
  EXPECT_EQ(Take(Page({Entry(1, 1, 'B', 'N'), Entry(1, 2, 'S', 'Y', 5, 10000), Entry(2, 3, 'B', 'N'),
                       Entry(999, 4, 'B', 'N'), Entry(1, 5, 'B', 'N')})),
            4);
  EXPECT_EQ(unknown, (std::vector<int32_t>{999}));
  BuildWhRows(store);
  ASSERT_EQ(store.rows.size(), 3u);  // scrip 1 twice: its trades are not consecutive
  EXPECT_EQ(store.rows[0].tradeCount, 2);
  EXPECT_EQ(store.rows[0].buyQuantity, 10u);
  EXPECT_DOUBLE_EQ(store.rows[0].buyValue, 1234.5);
  EXPECT_EQ(store.rows[0].sellQuantity, 5u);
  EXPECT_DOUBLE_EQ(store.rows[0].sellValue, 500.0);
  EXPECT_EQ(store.rows[2].firstTrade, 3);
  EXPECT_EQ(std::string(store.trades[0].scripId), "S1");
}

TEST_F(WhFiStoreTest, APageCountIsBoundedByItsBytesAndNineteen) {
  std::vector<std::byte> page = Page({Entry(1, 1, 'B', 'N'), Entry(1, 2, 'B', 'N')}, 500);
  EXPECT_EQ(Take(page), 19);  // 500 stated: 19 read
  page.resize(12 + 44);            // a torn page holds one entry
  WhFiStore other;
  ASSERT_TRUE(AllocWhTrades(other));
  EXPECT_EQ(TakeWhTradePage(other, page, Known, {}, {}), 1);
  EXPECT_EQ(TakeWhTradePage(other, std::span(page).first(8), Known, {}, {}), 0);
}

TEST_F(WhFiStoreTest, StoresGrowByTwoHundredKeepingTheirRecords) {
  for (int p = 0; p < 12; ++p) {
    std::vector<protocol::WhTradeEntry> entries;
    for (int i = 0; i < 19; ++i) entries.push_back(Entry(1, p * 19 + i, 'B', 'N'));
    Take(Page(entries));
  }
  EXPECT_EQ(store.count, 228);
  EXPECT_EQ(store.trades.size(), 400u);
  EXPECT_EQ(store.kept.size(), 400u);
  EXPECT_EQ(int32_t(store.trades[0].tradeNumber), 0);
  EXPECT_EQ(int32_t(store.trades[227].tradeNumber), 227);
}

TEST_F(WhFiStoreTest, TogglesStatusesTotalsAndTheSubmissionWalk) {
  Take(Page({Entry(1, 1, 'B', 'Y'), Entry(1, 2, 'B', 'Y'), Entry(2, 3, 'B', 'N'), Entry(2, 4, 'S', 'Y')}));
  BuildWhRows(store);
  EXPECT_TRUE(RowAllFi(store, 0));
  ToggleWhRow(store, 0);  // all FI: all become WH
  EXPECT_EQ(store.trades[0].flag, 'N');
  EXPECT_EQ(uint16_t(store.trades[1].displayStatus), kWhChanged);
  ToggleWhRow(store, 1);  // any WH: all become FI
  EXPECT_EQ(store.trades[2].flag, 'Y');
  EXPECT_EQ(uint16_t(store.trades[3].displayStatus), kWhDownloaded);  // was FI already
  EXPECT_EQ(CountChangedWhTrades(store, 0, store.count), 3);
  EXPECT_EQ(NextChangedWhTrade(store, 0, store.count), 0);
  EXPECT_EQ(NextChangedWhTrade(store, 2, 2), -1);

  ApplyWhFiReply(store, 0, 0, "Converted");
  EXPECT_EQ(WhDisplayStatus(store, 0), kWhConverted);
  ToggleWhTrade(store, 0);
  EXPECT_EQ(uint16_t(store.trades[0].displayStatus), kWhChanged);
  ToggleWhTrade(store, 0);
  EXPECT_EQ(uint16_t(store.trades[0].displayStatus), kWhConverted);
  ApplyWhFiReply(store, 1, 5, "Not allowed");
  EXPECT_EQ(WhDisplayStatus(store, 1), kWhChanged);
  EXPECT_EQ(std::string(store.trades[1].hostMessage), "Not allowed");

  const auto totals = WhRowTotals(store, 1);
  ASSERT_TRUE(totals);
  EXPECT_EQ(totals->whQuantity, 0);
  EXPECT_EQ(totals->fiQuantity, 20);
  store.trades[2].flag = 'X';
  EXPECT_FALSE(WhRowTotals(store, 1));
}

TEST(WhFiRows, CountsPassSixteenBits) {
  WhFiStore store;
  store.limitRecords = size_t(1) << 20;
  ASSERT_TRUE(AllocWhTrades(store));
  store.trades.resize(40'000);
  store.kept.resize(40'000);
  for (int32_t i = 0; i < 40'000; ++i) {
    store.trades[size_t(i)].scripCode = 7;
    store.trades[size_t(i)].side = 'B';
    store.trades[size_t(i)].quantity = 1;
  }
  store.count = 40'000;
  ASSERT_TRUE(BuildWhRows(store));
  ASSERT_EQ(store.rows.size(), 1u);
  EXPECT_EQ(store.rows[0].tradeCount, 40'000);
}

}  // namespace

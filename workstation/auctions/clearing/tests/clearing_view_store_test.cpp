// "CH  View"'s store: pages of 14 and 3 against ends of 17 and 16 (checked
// in the window), an empty page, the 101st trade's growth, a failed growth
// then a clean download, a page whose count passes fourteen, and the lines of
// the save file; the 50001 query's bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "workstation/auctions/clearing/clearing_view_store.h"

namespace {

std::vector<uint8_t> Page(int32_t n, int32_t firstId) {
  std::vector<uint8_t> page(protocol::kClearingHouseViewPageLength, 0);
  const int32_t code = 50001;
  std::memcpy(page.data(), &code, 4);
  std::memcpy(page.data() + 4, &n, 4);
  for (int32_t i = 0; i < std::min(n, 14); ++i) {
    protocol::ClearingHouseViewEntry e{};
    e.scripCode = 500112;
    e.extraNumber1 = firstId + i;
    e.memberId = 1001;
    e.quantity = 100 + i;
    e.settlementNumber = 245;
    std::memset(e.time, 'T', sizeof e.time);  // unterminated: kept within its room
    std::memcpy(e.clientId, "AB12", 4);
    std::memcpy(page.data() + 12 + size_t(i) * sizeof e, &e, sizeof e);
  }
  return page;
}

TEST(ChViewStore, PagesAreStoredAndTheStoreGrowsByAHundred) {
  ChViewStore store;
  auto p = Page(14, 1);
  ASSERT_EQ(StoreChViewTrades(store, p.data(), p.size()), ChViewPageResult::Stored);
  p = Page(3, 15);
  ASSERT_EQ(StoreChViewTrades(store, p.data(), p.size()), ChViewPageResult::Stored);
  EXPECT_EQ(store.stored, 17u);
  EXPECT_EQ(store.announced, 17);
  EXPECT_EQ(store.records.size(), 100u);
  EXPECT_EQ(store.records[16].transactionId, 17);
  EXPECT_EQ(std::strlen(store.records[0].time), 19u);
  p = Page(0, 0);
  EXPECT_EQ(StoreChViewTrades(store, p.data(), p.size()), ChViewPageResult::Empty);

  for (int i = 0; i < 6; ++i) {
    p = Page(14, 100 + 14 * i);
    ASSERT_EQ(StoreChViewTrades(store, p.data(), p.size()), ChViewPageResult::Stored);
  }
  EXPECT_EQ(store.stored, 101u);  // the 101st grew the store
  EXPECT_EQ(store.records.size(), 200u);
  EXPECT_EQ(store.growths, 2);

  p = Page(15, 1);
  EXPECT_EQ(StoreChViewTrades(store, p.data(), p.size()), ChViewPageResult::Malformed);
  EXPECT_EQ(StoreChViewTrades(store, p.data(), 11), ChViewPageResult::Malformed);
  EXPECT_EQ(store.stored, 101u);
}

TEST(ChViewStore, AFailedGrowthThenACleanDownload) {
  ChViewStore store;
  store.growthLimit = 10;  // not even the first 100
  auto p = Page(3, 1);
  EXPECT_EQ(StoreChViewTrades(store, p.data(), p.size()), ChViewPageResult::GrowthFailed);
  ResetChViewStore(store);
  EXPECT_EQ(store.stored, 0u);
  EXPECT_FALSE(store.downloadFailed);
  store.growthLimit = SIZE_MAX;
  EXPECT_EQ(StoreChViewTrades(store, p.data(), p.size()), ChViewPageResult::Stored);
  EXPECT_EQ(store.stored, 3u);
}

TEST(ChViewStore, TheSaveLineAndTheQueryBytes) {
  ChViewRecord r;
  r.memberId = 1001;
  r.settlementNumber = 245;
  r.scripCode = 500112;
  r.receivedQuantity = -100;
  r.transactionId = 7001;
  std::strcpy(r.clientId, "AB12");
  std::strcpy(r.time, "2026-12-17:10:00:00");
  EXPECT_EQ(ChViewSaveLine(r), "1001|245|500112|-100|AB12|7001|2026-12-17:10:00:00|\n");
  const protocol::ClearingHouseViewRequest q = MakeChViewRequest(3, 0, 0);
  std::vector<uint8_t> bytes(sizeof q);
  std::memcpy(bytes.data(), &q, sizeof q);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x51, 0xC3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace

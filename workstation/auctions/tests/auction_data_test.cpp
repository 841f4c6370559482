// The auction data: the request bytes, the scrip table and its look-ups, the
// offers table, the executed quantities and the offer checks.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/auction_messages.h"
#include "workstation/auctions/auction_requests.h"
#include "workstation/auctions/auction_scrip_master.h"
#include "workstation/auctions/auction_trades.h"
#include "workstation/auctions/auction_type_ahead.h"
#include "workstation/auctions/batch_offers.h"
#include "workstation/auctions/offer_checks.h"
#include "workstation/auctions/offers_table.h"
#include "workstation/auctions/pending_filters.h"

namespace {

// The high half of each byte comes first, so the result reads in the order the bytes are sent.
std::string Hex(const std::vector<uint8_t>& b) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (uint8_t c : b) s += std::string{digits[c >> 4], digits[c & 15]};
  return s;
}

// Pins the exact layout of the requests. Integers are little-endian: 10001 is 0x2711 and appears
// as 11270000, and scrip 500100 is 0x7A184 and appears as 84A10700. Texts are padded with zero
// bytes to their field's width, so a changed width or field order shows up as a different string.
TEST(AuctionRequestsTest, GoldenBytes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* hex;
  } cases[] = {
      {"10018", AuctionQueryBytes(10018, 7), "22270000" "00000700"},
      {"10011", AuctionQueryBytes(10011, 0), "1B27000000000000"},
      {"10020", AuctionQueryBytes(10020, 1), "2427000000000100"},
      {"10001", AuctionOfferBytes(10001, 500100, 3, 7, 100, 12345, 0, "CL01", "A000012"),
       "11270000" "84A10700" "0300" "0700" "64000000" "39300000" "00000000" "434C30310000000000000000"
       "41303030303132000000000000"},
      {"10002", AuctionOfferBytes(10002, 500101, 4, 0, 200, 500, 5001, "C", "N"),
       "12270000" "85A10700" "0400" "0000" "C8000000" "F4010000" "89130000" "430000000000000000000000"
       "4E000000000000000000000000"},
      {"10003", AuctionCancelBytes(500100, 2, 7, 5001, "A000012"),
       "13270000" "84A10700" "0200" "0700" "89130000" "4130303030313200000000"},
      {"10008", PendingOffersBytes(7, 12, "A000012"), "18270000" "0000" "0700" "0C00" "4130303030313200000000"},
      {"2222", AuctionPictureBytes(500100), "AE080000" "0100" "0000" "00000000" "84A10700"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(c.bytes), c.hex) << c.name;
  // A client or notice longer than its field is cut, keeping the terminator.
  const auto cut = AuctionOfferBytes(10001, 1, 0, 0, 1, 1, 0, "ABCDEFGHIJKLMNOP", "0123456789ABCDEF");
  // The fields add up to 4+4+2+2+4+4+4 = 24 bytes, then 12 for the client and 13 for the notice,
  // 49 in all. The last byte of each text, at 35 and 48, must stay zero however long the input is.
  EXPECT_EQ(cut.size(), 49u);
  EXPECT_EQ(cut[24 + 11], 0);
  EXPECT_EQ(cut[36 + 12], 0);
}

// Builds the bytes of one scrip page with codes running from 500100 + first. `claimed` puts
// another count in the head than the entries really filled, for testing a head that does not match
// its page. The entries have to fit the record's fixed array, and callers pass at most 14. The
// texts are copied without a terminator and rely on the record being zeroed at the start.
std::vector<uint8_t> Page(int first, int count, int claimed = -1) {
  protocol::AuctionScripDownloadRecord r{};
  r.code = 10011;
  r.count = claimed >= 0 ? claimed : count;
  r.auctionNumber = 12;
  r.settlementNumber = 2026;
  std::memcpy(r.noticeNumber, "A000012", 7);
  for (int i = 0; i < count; ++i) {
    protocol::AuctionScripDownloadEntry& e = r.entries[i];
    e.scripCode = 500100 + first + i;
    const std::string id = "S" + std::to_string(first + i);
    std::memcpy(e.scripId, id.data(), id.size());
    std::memcpy(e.scripName, "NAME", 4);
    e.tradingUnit = 1;
    e.tickSize = 5;
    e.ceilingRate = 20000;
    e.auctionQuantity = 1000;
  }
  std::vector<uint8_t> b(sizeof r);
  std::memcpy(b.data(), &r, sizeof r);
  return b;
}

TEST(AuctionScripMasterTest, PagesGrowByThousandAndTheLookupsFindEveryScrip) {
  AuctionTablesState a;
  ASSERT_TRUE(AllocAuctionScripTables(a));
  // 1001 records in pages of 14 make 71 full pages (994 records) and a last one of 7, so the step
  // past 1000 happens in the middle of a page.
  for (int first = 0; first < 1001; first += 14) {
    const auto p = Page(first, std::min(14, 1001 - first));
    ASSERT_TRUE(StoreAuctionScripRecords(a, p.data(), p.size()));
  }
  EXPECT_EQ(a.scrips.size(), 1001u);
  EXPECT_EQ(a.capacity, 2000u);  // the 1,001st record grew both blocks
  EXPECT_EQ(a.identity.noticeNumber, "A000012");
  IndexAuctionScrips(a);
  // The id is stored padded with blanks to 11 characters, yet the look-up by id below accepts the
  // short "S1000".
  EXPECT_EQ(a.scrips[FindAuctionScrip(a, 500100 + 1000)].scripId, "S1000      ");
  EXPECT_EQ(FindAuctionScripById(a, "S1000"), FindAuctionScrip(a, 501100));
  // 500099 and 501101 lie one below the lowest code and one above the highest, the places where a
  // search over sorted codes is most easily off by one.
  EXPECT_EQ(FindAuctionScrip(a, 500099), -1);
  EXPECT_EQ(FindAuctionScrip(a, 501101), -1);
  for (int i = 0; i < 1001; ++i) ASSERT_EQ(a.scrips[FindAuctionScrip(a, 500100 + i)].scripCode, 500100 + i);
}

// A malformed page is not reported as a failure: the store returns true and keeps nothing. False
// is left for a table that may not grow, which the second half of the test brings about with a
// memory limit.
TEST(AuctionScripMasterTest, ShortIdsEmptyTablesBadCountsAndGrowthFailure) {
  AuctionTablesState a;
  EXPECT_EQ(FindAuctionScrip(a, 1), -1);
  EXPECT_EQ(FindAuctionScripById(a, "S1"), -1);
  // A head naming more entries than the page holds is not read.
  auto p = Page(0, 3, 15);
  EXPECT_TRUE(StoreAuctionScripRecords(a, p.data(), p.size()));
  EXPECT_TRUE(a.scrips.empty());
  p = Page(0, 3);
  // The head still says three entries, but the size passed covers the 28 bytes of the head and two
  // entries of 60. The whole page is dropped, not just the missing entry.
  EXPECT_TRUE(StoreAuctionScripRecords(a, p.data(), 28 + 2 * 60));  // two entries received
  EXPECT_TRUE(a.scrips.empty());
  EXPECT_TRUE(StoreAuctionScripRecords(a, p.data(), p.size()));
  IndexAuctionScrips(a);
  EXPECT_EQ(a.scrips[0].scripId, "S0         ");
  EXPECT_EQ(FindAuctionScripById(a, "S2"), 2);
  // Growth refused: the records stored so far stay.
  AuctionTablesState full;
  full.memoryLimit = 1000;
  for (int first = 0; first < 994; first += 14) {
    const auto q = Page(first, 14);
    ASSERT_TRUE(StoreAuctionScripRecords(full, q.data(), q.size()));
  }
  // 994 records are in and 14 more would make 1008. The first six fill the table to its limit of
  // 1000 and the seventh is refused, so the call fails with part of its page stored.
  const auto last = Page(994, 14);
  EXPECT_FALSE(StoreAuctionScripRecords(full, last.data(), last.size()));
  EXPECT_EQ(full.scrips.size(), 1000u);
}

TEST(OffersTableTest, The501stOfferGrowsTheTableAndAFailedGrowthLeavesNoFreeSlot) {
  OffersTable t;
  ASSERT_TRUE(AllocOffersTable(t));
  EXPECT_EQ(InitOfferSlots(t, 0), 499);
  // Every slot has to be taken, since FindFreeOfferSlot scans the whole table when the current one
  // is in use.
  for (auto& s : t.slots) s.status = kOfferPending;
  EXPECT_EQ(FindFreeOfferSlot(t), -1);
  ASSERT_TRUE(GrowOffersTable(t));
  EXPECT_EQ(t.lastIndex, 999);
  EXPECT_EQ(t.currentFree, 500);
  EXPECT_EQ(FindFreeOfferSlot(t), 500);
  EXPECT_EQ(t.slots[500].status, kOfferFree);
  for (auto& s : t.slots) s.status = kOfferPending;
  // The limit is lowered to the present size, so the next step to 1500 slots must fail and leave
  // lastIndex alone.
  t.memoryLimit = 1000;
  EXPECT_FALSE(GrowOffersTable(t));
  EXPECT_EQ(t.lastIndex, 999);
  EXPECT_EQ(FindFreeOfferSlot(t), -1);
  // currentFree still names slot 500, which is taken, so the answer 7 can only come from the scan.
  ClearOfferSlot(t.slots[7]);
  EXPECT_EQ(FindFreeOfferSlot(t), 7);
}

TEST(OffersTableTest, ExecutedQuantitiesSumEveryTradeOfTheOfferFromZero) {
  OffersTable t;
  AllocOffersTable(t);
  InitOfferSlots(t, 0);
  t.slots[0].scripCode = 500100;
  t.slots[0].offerId = 5001;
  t.slots[0].status = kOfferPending;
  t.slots[1] = t.slots[0];
  t.slots[1].scripCode = 500101;  // the same offer id on another scrip
  // A stale figure, set after slot 1 was copied, that the update must discard and not add to.
  t.slots[0].executedQuantity = 999;
  const auto trade = [](int32_t trader, int32_t code, int32_t quantity, int16_t auction) {
    AuctionTradeRecord r;
    r.traderId = trader;
    r.scripCode = code;
    r.offerId = 5001;
    r.executedQuantity = quantity;
    r.auctionNumber = auction;
    return r;
  };
  // For auction 12 and trader 101 only the first two trades count, 10 + 15 = 25. The last trade
  // names slot 1's scrip, so that slot would show 5 if the trader were not checked.
  const std::vector<AuctionTradeRecord> trades = {trade(101, 500100, 10, 12), trade(101, 500100, 15, 12),
                                                  trade(101, 500100, 40, 13),   // another auction
                                                  trade(102, 500101, 5, 12)};  // another trader
  UpdateOfferExecutedQuantities(t, trades, 12, 101);
  EXPECT_EQ(t.slots[0].executedQuantity, 25);
  EXPECT_EQ(t.slots[1].executedQuantity, 0);
  // A pass that added to the earlier result would give 50 here.
  UpdateOfferExecutedQuantities(t, trades, 12, 101);  // each pass from zero
  EXPECT_EQ(t.slots[0].executedQuantity, 25);
}

// ---- The checks ----

AuctionTablesState CheckTables() {
  // ALPHA has lots of 10, a tick of 5 paise and a ceiling of 20000 paise, which is 200.00 rupees.
  // BETA is a copy with its own code and id and with unit and tick 0. Index() runs last, once
  // codes and ids are final, because the look-ups depend on it.
  AuctionTablesState a;
  AuctionScripRecord s;
  s.scripCode = 500100;
  s.scripId = "ALPHA      ";
  s.tradingUnit = 10;
  s.tickSize = 5;
  s.ceilingRate = 20000;
  s.closingRate = 10000;
  s.auctionQuantity = 1000;
  a.scrips = {s, s};
  a.scrips[1].scripCode = 500101;
  a.scrips[1].scripId = "BETA       ";
  a.scrips[1].tradingUnit = 0;
  a.scrips[1].tickSize = 0;
  a.Index();
  return a;
}

TEST(OfferChecksTest, EveryStepInBothColumns) {
  const AuctionTablesState a = CheckTables();
  int asked = 0;
  bool answer = true;
  OfferCheckServices s;
  s.ask = [&](const std::string&, const std::string&) { ++asked; return answer; };
  s.clientIdRefusal = [](const std::string& c) { return c.empty() ? std::string("Client ID required") : std::string(); };
  // "NOPE" is refused and "SHORT" is replaced by a longer code; other clients pass through as
  // typed.
  s.shortClient = [](const std::string& c, std::string& resolved) { resolved = c == "SHORT" ? "LONGCLIENT" : c; return c != "NOPE"; };
  s.reasonable = [](double rate, int32_t) { return rate < 150; };
  // The numbers follow from ALPHA: 1010 is over the auction quantity of 1000, 15 is no multiple of
  // 10, 12.33 is 1233 paise and no multiple of 5 while 1230 is, and 200.05 is 20005 paise against
  // a ceiling of 20000.
  struct Case {
    int scrip;  // both lists (modify: the offer's)
    const char* qty;
    const char* rate;
    const char* client;
    const char* add;
    const char* modify;
  } cases[] = {
      {0, "100", "100.00", "CL01", "", ""},
      {0, "0", "100", "CL01", "Qty should be greater than zero ", "Qty should be greater than zero"},
      {0, "1000000000", "100", "CL01", "Qty Invalid or Too Large", "Qty Invalid or too large"},
      {0, "12a", "100", "CL01", "Non-Numeric Qty", "Non-Numeric Qty"},
      {0, " 100", "100", "CL01", "", ""},
      {0, "1010", "100", "CL01", "Qty should not exceed Auction Qty", "Qty should  not exceed Auction Qty"},
      {0, "15", "100", "CL01", "No Odd Lots possible", "No Odd Lots possible"},
      {1, "15", "100.01", "CL01", "", ""},  // a unit and tick of 0 impose no multiple
      {0, "100", "1a", "CL01", "Illegal Characters in Rate", "Illegal Characters in Rate"},
      {0, "100", ".", "CL01", "Invalid Offer Rate", "Invalid Offer Rate"},
      {0, "100", "0.00", "CL01", "Invalid Offer Rate", "Invalid Offer Rate"},
      {0, "100", "21400000.01", "CL01", "Invalid Offer Rate", "Invalid Offer Rate"},
      {0, "100", "100", "", "Client ID required", "Valid Client ID required for Demat/Physical entry"},
      {0, "100", "100", "CL\n01", "Invalid character in Client ID", "Invalid character in Client ID"},
      {0, "100", "100", "CL~01", "Invalid character in Client ID", "Invalid character in Client ID"},
      {0, "100", "100", "NOPE", "", ""},
      {0, "100", "12.33", "CL01", "Rate should be a multiple of Tick", "Rate should be a multiple of Tick"},
      {0, "100", "12.30", "CL01", "", ""},
      {0, "100", "200.05", "CL01", "Rate should not exceed Ceiling Rate", "Rate should not exceed Ceiling Rate"},
  };
  for (const Case& c : cases) {
    for (bool modify : {false, true}) {
      OfferCheckInput in{modify, c.scrip, c.scrip, c.qty, c.rate, c.client};
      const OfferCheckResult r = ValidateOffer(a, in, s);
      const std::string want = modify ? c.modify : c.add;
      EXPECT_EQ(r.message, want) << c.qty << " " << c.rate << " " << c.client << " modify " << modify;
      // The unknown client is refused with an empty message, so an empty message alone does not
      // mean success; `ok` has to be checked as well.
      const bool ok = want.empty() && std::string(c.client) != "NOPE";
      EXPECT_EQ(r.ok, ok) << c.qty << " " << c.rate << " " << c.client << " modify " << modify;
    }
  }
  // An add takes its scrip from two lists, and both must name the same row; here they name 0 and
  // 1.
  EXPECT_EQ(ValidateOffer(a, {false, 0, 1, "100", "100", "C"}, s).message, "Please check Scrip Id and Scrip Code");
  EXPECT_FALSE(ValidateOffer(a, {false, -1, -1, "100", "100", "C"}, s).ok);
  EXPECT_EQ(ValidateOffer(a, {true, -2, -2, "100", "100", "C"}, s).message, "No Offer Selected");
  // The short client code resolved goes out.
  EXPECT_EQ(ValidateOffer(a, {false, 0, 0, "100", "100", "SHORT"}, s).clientId, "LONGCLIENT");
  // Warnings: at the limit asks; No refuses; the band's question too.
  s.limits = {true, 100, true, 100000};
  answer = false;
  asked = 0;
  EXPECT_TRUE(ValidateOffer(a, {false, 0, 0, "90", "100", "C"}, s).ok);
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(ValidateOffer(a, {false, 0, 0, "100", "100", "C"}, s).ok);
  EXPECT_EQ(asked, 1);
  // Clearing the limits leaves the rate as the only cause of a question: 160 is under the ceiling,
  // but `reasonable` accepts only rates below 150.
  s.limits = {};
  EXPECT_FALSE(ValidateOffer(a, {false, 0, 0, "100", "160", "C"}, s).ok);
  answer = true;
  const OfferCheckResult yes = ValidateOffer(a, {false, 0, 0, "100", "160", "C"}, s);
  EXPECT_TRUE(yes.ok);
  EXPECT_EQ(yes.ratePaise, 16000);
  EXPECT_EQ(yes.quantity, 100);
}

TEST(OfferChecksTest, PriceBandsAreExclusiveAndNeverNarrowerThanATick) {
  OfferBandSettings s{33, {"1", "2", "10", "4", "5"}};
  struct Case {
    double rate;
    int32_t reference, closing;
    bool inside;
  } cases[] = {
      {109.99, 10000, 0, true}, {110.00, 10000, 0, false}, {90.00, 10000, 0, false}, {90.01, 10000, 0, true},
      {100.00, 0, 10000, true},  // no reference: the closing rate
      {2.04, 200, 0, true},      {2.05, 200, 0, false},    {1.95, 200, 0, false},  {1.96, 200, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckOfferPriceReasonability(c.rate, c.reference, c.closing, 5, s), c.inside) << c.rate;
  // With this flag the check no longer applies: 1000 rupees passes against a reference of 100.00.
  s.onFlag = 44;
  EXPECT_TRUE(CheckOfferPriceReasonability(1000, 10000, 0, 5, s));
}

}  // namespace

namespace {

// Tests the filters, then single comparisons, then the agreement between CompareOffers and the
// sort keys. The last part is what allows the list to be sorted by key without changing its order.
TEST(PendingFiltersTest, ScripAndClientFiltersAndSorts) {
  AuctionTablesState a;
  a.scrips.resize(3);
  a.scrips[0].scripCode = 530001, a.scrips[0].scripId = "ABC        ", a.scrips[0].closingRate = 1000;
  a.scrips[1].scripCode = 500002, a.scrips[1].scripId = "ABD        ", a.scrips[1].closingRate = 0;
  a.scrips[2].scripCode = 530003, a.scrips[2].scripId = "XYZ        ", a.scrips[2].closingRate = 1000;
  std::vector<OfferSlot> o(3);
  for (int i = 0; i < 3; ++i) {
    o[i].auctionScrip = i;
    o[i].scripCode = a.scrips[i].scripCode;
    // Offer ids and rates fall while the scrip ids rise, so a sort by the wrong column gives a
    // visibly different order.
    o[i].offerId = 10 - i;
    o[i].rate = 1100 - 100 * i;
  }
  o[0].clientId = "A1", o[1].clientId = "A12", o[2].clientId = "B1";
  // `listed` holds the positions of the offers that pass. "5300" without "%" must equal a whole
  // code and finds none, while blanks around a filter are dropped.
  struct Case {
    const char *scrip, *client;
    std::string listed;
  } cases[] = {
      {"", "", "012"},     {"53%", "", "02"},   {"530001", "", "0"}, {"5300", "", ""},   {"AB%", "", "01"},
      {"ABC", "", "0"},    {"%", "", "012"},    {"", "A1", "0"},     {"", "A1%", "01"}, {" ABD ", " A1% ", "1"},
  };
  for (const Case& c : cases) {
    std::string listed;
    for (int i = 0; i < 3; ++i)
      if (OfferPassesFilters(a, o[i], c.scrip, c.client)) listed += char('0' + i);
    EXPECT_EQ(listed, c.listed) << c.scrip << " / " << c.client;
  }
  EXPECT_LT(CompareOffers(a, o[0], o[1], 0), 0);  // ABC before ABD
  EXPECT_GT(CompareOffers(a, o[0], o[1], 1), 0);  // by rate
  EXPECT_GT(CompareOffers(a, o[0], o[1], 7), 0);  // by offer id
  // % Deviation: descending first, an offer without a closing rate last.
  double d = 0;
  EXPECT_TRUE(OfferDeviation(a, o[0], d));
  // The deviation is narrowed to float on its way, hence a tolerance and not an exact comparison.
  EXPECT_NEAR(d, 10.0, 1e-4);
  EXPECT_FALSE(OfferDeviation(a, o[1], d));
  // 1100 against 1000 is +10 and 900 is -10, so offer 0 leads. Offer 1 has a closing rate of 0 and
  // comes after even the negative one.
  EXPECT_LT(CompareOffers(a, o[0], o[2], 4), 0);
  EXPECT_LT(CompareOffers(a, o[2], o[1], 4), 0);

  // The sort by key: every column's order both ways as the comparison's,
  // ties included (equal scrips, clients, times, rates; no deviation).
  o.resize(7);
  // These rows repeat scrips, clients, rates and minutes of the first three and of each other, so
  // most columns have ties. The row with rate 0 joins offer 1 in having no deviation.
  const struct {
    int scrip, rate, quantity, executed, id;
    const char* client;
    uint8_t minute;
  } more[] = {{0, 1100, 5, 0, 3, "A1", 9}, {1, 0, 5, 2, 4, "B1", 9}, {2, 900, 7, 0, 10, "A12", 8}, {0, 1000, 5, 0, 1, "A1", 9}};
  for (size_t i = 0; i < 4; ++i) {
    OfferSlot& s = o[3 + i];
    s.auctionScrip = more[i].scrip, s.rate = more[i].rate, s.quantity = more[i].quantity;
    s.executedQuantity = more[i].executed, s.offerId = more[i].id, s.clientId = more[i].client, s.time[1] = more[i].minute;
  }
  for (int column = 0; column < 8; ++column) {
    const OfferTextRanks ranks = RankOfferTexts(a, o, column);
    for (bool flag : {false, true}) {
      std::vector<size_t> want(o.size()), got(o.size());
      for (size_t i = 0; i < o.size(); ++i) want[i] = got[i] = i;
      // Reversing negates the comparison, and the key sort swaps its operands, instead of turning
      // the finished list round. Ties therefore keep their original order in both directions, and
      // both sorts must be stable for the lists to be equal.
      std::stable_sort(want.begin(), want.end(), [&](size_t x, size_t y) {
        const int c = CompareOffers(a, o[x], o[y], column);
        return (flag ? -c : c) < 0;
      });
      std::stable_sort(got.begin(), got.end(), [&](size_t x, size_t y) {
        const platform::LvSortKey kx = OfferSortKey(a, o[x], ranks, x, column), ky = OfferSortKey(a, o[y], ranks, y, column);
        return flag ? ky < kx : kx < ky;
      });
      EXPECT_EQ(got, want) << "column " << column << (flag ? " reversed" : "");
    }
  }
}

}  // namespace

namespace {

// Builds one page of trades whose count matches its entries. The vector must not be longer than
// the record's array; the tests pass at most 12.
std::vector<uint8_t> TradePage(int32_t code, std::vector<protocol::AuctionTradeEntry> entries) {
  protocol::AuctionTradeDownloadRecord r{};
  r.code = code;
  r.count = static_cast<int32_t>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) r.entries[i] = entries[i];
  std::vector<uint8_t> b(sizeof r);
  std::memcpy(b.data(), &r, sizeof r);
  return b;
}

protocol::AuctionTradeEntry TradeEntry(int32_t scrip, int32_t quantity, int32_t rate, uint8_t second) {
  protocol::AuctionTradeEntry e{};
  e.traderId = 101;
  e.scripCode = scrip;
  e.offerId = 5001;
  e.rate = rate;
  e.executedQuantity = quantity;
  e.time[0] = 10, e.time[1] = 15, e.time[2] = second;
  std::memcpy(e.filler, "C", 1);
  std::memcpy(e.clientId, "CL01", 4);
  std::memcpy(e.noticeNumber, "A000012", 7);
  e.auctionNumber = 12;
  return e;
}

TEST(AuctionTradesTest, StoresSortsAndWritesTheCsv) {
  AuctionTradeStore s;
  ASSERT_TRUE(AllocAuctionTradeStore(s));
  // The blanks around the id are deliberate: the stored record is expected to hold "ID1", trimmed.
  const auto id = [](int32_t code) { return std::string("  ID") + std::to_string(code % 10) + "  "; };
  // Before the first download a notice is written and not counted.
  auto page = TradePage(10521, {TradeEntry(500100, 10, 10000, 1)});
  EXPECT_EQ(StoreAuctionTradeEntries(s, page.data(), page.size(), id), 0);
  // The first record after the download begins is expected at position 0, so the earlier notice
  // has been overwritten.
  s.downloaded = true;
  page = TradePage(10020, {TradeEntry(500101, 10, 0, 5), TradeEntry(500100, 15, 10050, 5)});
  EXPECT_EQ(StoreAuctionTradeEntries(s, page.data(), page.size(), id), 2);
  EXPECT_EQ(s.records[0].scripId, "ID1");
  // A count beyond the page is not read.
  page[4] = 13;
  EXPECT_EQ(StoreAuctionTradeEntries(s, page.data(), page.size(), id), 0);
  // The time ascending: the higher scrip code first at the same second; descending the lower.
  SortAuctionTrades(s, 5, true);
  EXPECT_EQ(s.records[0].scripCode, 500101);
  SortAuctionTrades(s, 5, false);
  EXPECT_EQ(s.records[0].scripCode, 500100);
  // The cell shows nothing for a rate of 0 and rupees otherwise, 10050 becoming "100.50". The CSV
  // line below writes the stored number, so the same rate appears there as 0.
  EXPECT_EQ(AuctionTradeCell(s.records[1], 3), "");  // a rate of 0
  EXPECT_EQ(AuctionTradeCell(s.records[0], 3), "100.50");
  EXPECT_EQ(AuctionTradeCsvHeader(), "TraderId,ScripCode,OfferId,Rate,ExecQty,Time,Client Id,NoticeNo,Filler,AuctionNo,ScripID\n");
  EXPECT_EQ(AuctionTradeCsvLine(s.records[1]), "101,500101,5001,0,10,10:15:05,CL01,A000012,C,12,ID1\n");
  // 7 and 3 are padded to two digits and the year is cut to its last two, giving 070326 after the
  // two numbers.
  EXPECT_EQ(AuctionTradeCsvName(1001, 101, 7, 3, 2026), "AUC1001101070326.CSV");
  // 1,000 trades fill the first block; the 1,001st grows it.
  AuctionTradeStore big;
  AllocAuctionTradeStore(big);
  big.downloaded = true;
  // 84 pages of 12 are 1008 trades. The 1,001st falls inside the last page, and the prepared room
  // then ends at index 1999.
  for (int i = 0; i < 84; ++i) {
    std::vector<protocol::AuctionTradeEntry> entries(12, TradeEntry(500100, 1, 100, 0));
    page = TradePage(10020, entries);
    StoreAuctionTradeEntries(big, page.data(), page.size(), {});
  }
  EXPECT_EQ(big.AuctionTradeCount, 1008);
  EXPECT_EQ(big.lastPrepared, 1999);
}

}  // namespace

namespace {

// Covers offers read from file lines, offers typed as text and the loading of a whole file. The
// result codes are mixed: 0 is accepted, 102 is a warning whose offer is still kept on a load, and
// the others refuse the line.
TEST(BatchOffersTest, FileLinesFastEntryAndTheBookFull) {
  AuctionTablesState a = CheckTables();  // ALPHA 500100 unit 10 tick 5 ceiling 200.00, quantity 1000
  BatchOfferServices s;
  s.shortClient = [](const std::string& c, std::string& resolved) { resolved = c; return c != "NOTLISTED"; };
  // Quantities from 900 up give the warning, so 1000 within the auction quantity yields 102 and
  // not an error.
  s.warningLimits = [](int32_t quantity, double) { return quantity >= 900 ? 1 : 0; };
  // File rates are in paise: 20005 is over the ceiling and 12346 is no multiple of 5. The client
  // may have 11 characters, so the twelve of "ABCDEFGHIJKL" fail. The literal with \x01 is split
  // in two because a hex escape takes in all hex digits after it and would swallow the B.
  struct Case {
    const char* line;
    int code;
  } cases[] = {
      {"500100|100|12345|ABC|", 0},  {"500100|100|12345|ABC", 0},   {"500999|100|12345|ABC|", 1},
      {"500100|0|100|ABC|", 3},      {"500100|1010|100|ABC|", 5},   {"500100|15|100|ABC|", 6},
      {"500100|1000|100|ABC|", 102}, {"500100|10|0|ABC|", 7},       {"500100|10|20005|ABC|", 9},
      {"500100|10|12346|ABC|", 10},  {"500100|10|123.45|ABC|", 10},  // read as 123 paise
      {"500100|12a|100|ABC|", 16},   {"500100|10|1a|ABC|", 17},     {"500100|10|100|", 15},
      {"", 11},                      {"500100|10|100|A|B|", 12},    {"500100|10|100|ABCDEFGHIJKL|", 100},
      {"500100|10|100|NOTLISTED|", 101}, {"500100|10|100|A\x01" "B|", 15}, {"500100|10|100|A~B|", 15},
      {"500100||||100|100|ABC", 0},
  };
  for (const Case& c : cases) {
    BatchOfferRecord r;
    EXPECT_EQ(ParseOfferLine(a, c.line, r, s), c.code) << c.line;
  }
  BatchOfferRecord r;
  // The client is typed in lower case and stored in capitals, so the line written back is not a
  // copy of the input.
  ASSERT_EQ(ParseOfferLine(a, "500100|100|12345|abc|", r, s), 0);
  EXPECT_EQ(r.quantity, 100);
  EXPECT_EQ(r.rate, 12345);
  EXPECT_EQ(r.clientId, "ABC");
  EXPECT_EQ(OfferFileLine(500100, r), "500100|100|12345|ABC|");
  EXPECT_EQ(ReadOfferFileLines("a|\nb|\r\nlast"), (std::vector<std::string>{"a|", "b|", "las"}));
  // The fast entry: the rate in rupees, rounded to the paisa.
  BatchOfferRecord f;
  // 123.456 rupees are 12345.6 paise, rounded to 12346, which the tick of 5 refuses; 123.45 is
  // 12345 and passes.
  EXPECT_EQ(AddOfferFromText(a, "ALPHA 100 123.456 CL1", f, s), 10);  // 12346 paise: not a multiple of 5
  EXPECT_EQ(AddOfferFromText(a, "ALPHA 100 123.45 CL1", f, s), 0);
  EXPECT_EQ(f.rate, 12345);
  EXPECT_EQ(f.state, 1);
  EXPECT_EQ(AddOfferFromText(a, "ALPHA 100 123.45", f, s), 15);
  EXPECT_EQ(AddOfferFromText(a, "ALPHABETSOUPX 100 1 C", f, s), 13);
  // A load: its summary; a file larger than the book keeps nothing.
  BatchOfferBook book;
  AllocBatchOfferBook(book);
  // One good line, one with a bad quantity and one over the warning limit. The total counts all
  // three, and the messages number the lines from 1.
  const OfferLoadSummary sum = LoadOfferLines(a, book, {"500100|100|100|C1|", "500100|x|100|C1|", "500100|1000|100|C1|"}, s);
  EXPECT_TRUE(sum.loaded);
  EXPECT_EQ(sum.total, 3);
  EXPECT_EQ(sum.errors, 1);
  EXPECT_EQ(sum.warnings, 1);
  EXPECT_EQ(sum.lines, (std::vector<std::string>{"2 : Non-Numeric Quantity", "3 : Order Qty exceeds Single Order Quantity Limit"}));
  EXPECT_EQ(book.slots[0].state, 2);
  // The refused line takes no slot, so the third line's offer lands in slot 1 and slot 2 stays
  // free.
  EXPECT_EQ(book.slots[1].state, 2);
  EXPECT_EQ(book.slots[2].state, 0);
  // The two loaded offers must go first, or the final check could not expect slot 0 to be free.
  ResetLoadedOffers(book);
  const std::vector<std::string> many(501, "500100|100|100|C1|");
  EXPECT_FALSE(LoadOfferLines(a, book, many, s).loaded);
  EXPECT_EQ(FindFreeBatchSlot(book, 0), 0);
}

}  // namespace

namespace {

TEST(PendingFiltersTest, TheCsvLineKeepsThePaddedIdAndLeavesNoDeviationEmpty) {
  AuctionTablesState a;
  a.scrips.resize(1);
  a.scrips[0].scripId = "ABC        ";
  // With no closing rate there is no deviation, which shows as two commas in a row after the
  // executed quantity.
  a.scrips[0].closingRate = 0;
  OfferSlot o;
  o.auctionScrip = 0;
  o.rate = 10050;
  o.quantity = 10;
  o.executedQuantity = 4;
  o.clientId = "CL01";
  o.offerId = 5001;
  o.time[0] = 9, o.time[1] = 5, o.time[2] = 7;
  EXPECT_EQ(PendingOffersCsvHeader(), "ScripId,Rate,Off.Qty,Exe.Qty,% Deviation,Client,Time,Id,Filler\n");
  EXPECT_EQ(PendingOfferCsvLine(a, o), "ABC        ,10050,10,4,,CL01,09:05:07,5001,C\n");
  // 10050 / 10000 * 100 - 100 is 0.5, written with two decimals as 0.50.
  a.scrips[0].closingRate = 10000;
  EXPECT_EQ(PendingOfferCsvLine(a, o), "ABC        ,10050,10,4,0.50,CL01,09:05:07,5001,C\n");
}

}  // namespace

namespace {

// Scrips on auction by id (the table's order) with codes out of that order.
AuctionTablesState TypingTables() {
  AuctionTablesState a;
  const std::pair<const char*, int32_t> scrips[] = {
      {"ABB        ", 532000}, {"ACC        ", 500032}, {"ADANI      ", 123456}, {"BHEL       ", 500321},
      {"BOSCH      ", 600000}};
  for (const auto& [id, code] : scrips) {
    AuctionScripRecord r;
    r.scripId = id;
    r.scripCode = code;
    a.scrips.push_back(r);
  }
  a.Index();
  return a;
}

}  // namespace

// The prefix lives in the caller's AuctionTypeAhead and grows by one character a call. A result is
// a position in the scrip table, or -1 when nothing matches.
TEST(AuctionTypeAheadTest, PrefixesFindTheFirstScripAndTheTimerStartsOver) {
  const AuctionTablesState a = TypingTables();
  // Scrip id list: each character narrows the prefix from the last match on.
  struct Step {
    char c;
    int32_t found;
    bool first;
  };
  AuctionTypeAhead ids;
  bool first = false;
  // "A" finds ABB at 0, "AD" moves on to ADANI at 2 and "ADX" finds nothing. The character that
  // failed still stays in the prefix, and letters are kept as capitals.
  for (const Step s : {Step{'a', 0, true}, {'d', 2, false}, {'x', -1, false}}) {
    EXPECT_EQ(TypeIntoScripIdList(a, ids, s.c, first), s.found) << s.c;
    EXPECT_EQ(first, s.first) << s.c;
  }
  EXPECT_EQ(ids.typed, "ADX");
  // After the reset 'b' counts as a first character again and finds BHEL; without it the prefix
  // would be "ADXB".
  ids.Reset();  // the timer fired
  EXPECT_EQ(TypeIntoScripIdList(a, ids, 'b', first), 3);
  EXPECT_TRUE(first);
  EXPECT_EQ(TypeIntoScripIdList(a, ids, 'o', first), 4);
  // The twelfth character is ignored until the timer empties the prefix.
  AuctionTypeAhead full;
  // Eleven characters, as many as a stored id has, fill the prefix.
  for (char c : std::string("ABCDEFGHIJK")) TypeIntoScripIdList(a, full, c, first);
  EXPECT_EQ(TypeIntoScripIdList(a, full, 'L', first), -1);
  EXPECT_EQ(full.typed.size(), 11u);

  // Scrip code list, over the code map; "5L:" reads a short number as 500,000 more.
  struct CodeCase {
    const char* typed;
    bool fiveLakh;
    int32_t code;  // of the scrip found, 0 none
  } cases[] = {
      {"3", true, 0},        // 500003
      {"32", true, 500032},  // 500032
      {"321", true, 500321},
      {"532000", true, 532000},  // six digits of 100,000 or more: unchanged
      {"5", false, 500032},      // the lowest code beginning with 5
      {"6", false, 600000},
      {"12345", false, 123456},
      {"12345", true, 0},  // 512345
      {"99", false, 0},
  };
  for (const CodeCase& c : cases) {
    AuctionTypeAhead codes;
    int32_t found = -1;
    // Each key overwrites `found`, so only the result after the last one is compared.
    for (const char* p = c.typed; *p; ++p) found = TypeIntoScripCodeList(a, codes, *p, c.fiveLakh, first);
    EXPECT_EQ(found < 0 ? 0 : a.scrips[size_t(found)].scripCode, c.code) << c.typed << " 5L " << c.fiveLakh;
  }
  EXPECT_EQ(ScripCodePrefix("32", true), "500032");
  AuctionTypeAhead seven;
  for (char c : std::string("1234567")) TypeIntoScripCodeList(a, seven, c, false, first);
  // The code prefix holds seven digits; an eighth gives -1 and leaves the typed text as it was.
  EXPECT_EQ(TypeIntoScripCodeList(a, seven, '8', false, first), -1);
  EXPECT_EQ(seven.typed, "1234567");
}

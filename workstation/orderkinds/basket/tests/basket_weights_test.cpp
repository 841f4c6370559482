// The basket profile's weightages and approximate quantities, the checks of a
// hand-edited weightage, a weighted save and a new basket's name, and the
// ids and entries of a new user basket.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "workstation/orderkinds/basket/basket_table.h"
#include "workstation/orderkinds/basket/basket_weights.h"

namespace {

// Prices that the weight functions read through RowOf. The map outlives each test, so a test that
// lists prices clears it first.
std::map<int32_t, TouchlineRecord> g_rows;

// Gives nullptr for a code with no row, which is how a test makes a scrip unlisted. Later
// additions leave earlier pointers valid, because std::map does not move its nodes.
const TouchlineRecord* RowOf(int32_t scripCode) {
  const auto it = g_rows.find(scripCode);
  return it == g_rows.end() ? nullptr : &it->second;
}

void Listed(int32_t code, int32_t lastTraded, int32_t close = 0) {
  TouchlineRecord row{};
  row.LastTradedPrice = lastTraded;
  row.Close = close;
  g_rows[code] = row;
}

// A weighted basket holds two entries per scrip, the plain value and then the weightage times
// 10000, so ScripCount is half the entry count. The four entries {1, 100}, {1, 600000}, {2, 100},
// {2, 400000} give a count of 2. The caller must pass no more entries than Entries can hold.
BasketMasterRecord Basket(uint32_t id, uint32_t base, const char* name, std::vector<BasketScripEntry> entries,
                          bool weighted = false) {
  BasketMasterRecord b{};
  b.BasketId = id;
  b.BaseBasketId = base;
  std::snprintf(b.Name, sizeof b.Name, "%s", name);
  b.IndexMultiplier = 1;
  b.UserWeighted = weighted ? 1 : 0;
  b.ScripCount = int16_t(weighted ? entries.size() / 2 : entries.size());
  for (size_t i = 0; i < entries.size(); ++i) b.Entries[i] = entries[i];
  return b;
}

// Each entry added in turn, as Add Scrips does.
std::vector<double> WeightsAfterAdding(const BasketMasterRecord& b, const std::vector<int32_t>& entries) {
  BasketWeights w;
  w.basket = &b;
  w.morval = 2'000'000;
  std::vector<int32_t> profiled;
  for (int32_t e : entries) {
    // The list grows before the call, so the entry being added is already part of the list that
    // shares the weight.
    profiled.push_back(e);
    EXPECT_EQ(RecalculateBasketWeights(w, profiled, e, RowOf), 1);
  }
  std::vector<double> weights;
  // The table is keyed by the entry's position in the basket, not by scrip code. The weightages
  // read here are those left by the last addition.
  for (int32_t e : entries) weights.push_back(w.table[size_t(e)].weightage);
  return weights;
}

TEST(BasketWeights, MarketValueSharesAddUpToOneHundredWithTheRemainderOnTheLastScrip) {
  g_rows.clear();
  // Scrip 3 has no last traded price, so its close of 5000 has to count instead for the three
  // equal shares below.
  Listed(1, 10000), Listed(2, 30000), Listed(3, 0, 5000), Listed(4, 5000), Listed(5, 5000);
  const BasketMasterRecord two = Basket(1, 1, "TWO", {{1, 100}, {2, 100}});
  // With equal entry values, prices of 10000 and 30000 make a total of 40000, hence 25 and 75.
  EXPECT_EQ(WeightsAfterAdding(two, {0, 1}), (std::vector<double>{25.0, 75.0}));
  const BasketMasterRecord three = Basket(2, 2, "THREE", {{3, 100}, {4, 100}, {5, 100}});
  const std::vector<double> w = WeightsAfterAdding(three, {0, 1, 2});
  EXPECT_DOUBLE_EQ(w[0], 33.33);
  EXPECT_DOUBLE_EQ(w[1], 33.33);
  // Two shares of 33.33 leave 33.34 for the last scrip. The tolerance absorbs the binary rounding
  // in that remainder.
  EXPECT_NEAR(w[2], 33.34, 1e-9);
}

TEST(BasketWeights, UnlistedScripFailsAndNoMarketValueLeavesEveryWeightageZero) {
  g_rows.clear();
  Listed(1, 0, 0), Listed(2, 0, 0);
  const BasketMasterRecord b = Basket(1, 1, "ZERO", {{1, 100}, {2, 100}, {9, 100}});
  BasketWeights w;
  w.basket = &b;
  const std::vector<int32_t> profiled{0, 1};
  // A listed scrip with neither a trade nor a close is not a failure: the call returns 1 and the
  // weightages stay zero.
  EXPECT_EQ(RecalculateBasketWeights(w, profiled, 1, RowOf), 1);
  EXPECT_EQ(w.table[0].weightage, 0);
  EXPECT_EQ(w.table[1].weightage, 0);
  // Entry 2 is scrip 9, which has no row, so this call returns 0.
  const std::vector<int32_t> withUnlisted{0, 2};
  EXPECT_EQ(RecalculateBasketWeights(w, withUnlisted, 2, RowOf), 0);
}

TEST(BasketWeights, UserWeightedBasketKeepsItsStoredWeightages) {
  g_rows.clear();
  Listed(1, 10000), Listed(2, 30000);
  const BasketMasterRecord b = Basket(1001, 1, "MINE", {{1, 100}, {1, 600000}, {2, 100}, {2, 400000}}, true);
  // Positions 0 and 2 are the first entries of the two pairs. Market value would give 25 and 75
  // here, so 60 and 40 can come only from the stored 600000 and 400000.
  EXPECT_EQ(WeightsAfterAdding(b, {0, 2}), (std::vector<double>{60.0, 40.0}));
}

TEST(BasketWeights, ApproximateQuantities) {
  // 25 percent of 2000000 is 500000. At a rate of 50000 that buys 10, and at 30000 it comes to
  // 16.67, which becomes 17. A zero rate or a zero morval yields 0.
  struct Case {
    double weightage;
    int32_t morval, rate, quantity;
  } cases[] = {{25, 2'000'000, 50000, 10}, {25, 2'000'000, 30000, 17}, {25, 2'000'000, 0, 0}, {25, 0, 50000, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ApproximateBasketQuantity(1, c.weightage, c.morval, c.rate), c.quantity) << c.rate;
}

TEST(BasketWeights, EditedWeightageChecks) {
  // The upper bound of 100 is itself allowed, while zero is not. "25.00" counts as unchanged
  // against 25 because the comparison is by number, not by text.
  struct Case {
    const char* text;
    double current;
    const char* refusal;
    int beeps;
  } cases[] = {
      {"100", 10, "", 0},
      {"100.01", 10, "Weightage - Invalid ", 3},
      {"0", 10, "Weightage - Invalid ", 3},
      {"1234567", 10, "Invalid Weightage", 2},
      {"12a", 10, "Weightage : Illegal characters", 3},
      {"", 10, "Please give Weightage", 0},
      {"25.00", 25, "Weightage : Not changed", 1},
  };
  for (const Case& c : cases) {
    const ProfileCheck check = ReadEditedWeightage(c.text, c.current);
    EXPECT_EQ(check.refusal, c.refusal) << c.text;
    EXPECT_EQ(check.beeps, c.beeps) << c.text;
  }
  EXPECT_TRUE(ReadEditedWeightage("1234567", 1).clearField);
  EXPECT_DOUBLE_EQ(ReadEditedWeightage("2.3", 1).value, 2.3);
}

std::string NameOf(int32_t code) { return "SCRIP" + std::to_string(code); }

TEST(BasketWeights, WeightedSaveChecks) {
  BasketWeights w;
  const std::vector<int32_t> profiled{0, 1};
  w.table[0] = {7, 0, 49.50};
  w.table[1] = {8, 0, 50.00};
  // A total of 99.50 passes, so a weighted basket may stay below 100 percent.
  EXPECT_EQ(CheckWeightedSave(w, profiled, NameOf).refusal, "");
  w.table[1].weightage = 50.75;
  // 49.50 plus 50.75 is 100.25, which is 0.25 over.
  EXPECT_EQ(CheckWeightedSave(w, profiled, NameOf).refusal, "Total Weightage exceeds 100% by 0.25");
  w.table[1].weightage = 0;
  EXPECT_EQ(CheckWeightedSave(w, profiled, NameOf).refusal, "Weightage for Scrip SCRIP8 is Zero");
  // Repeating entry 0 at weightage 1 keeps the total at 51, so the count of scrips is the reason
  // for the refusal.
  const std::vector<int32_t> tooMany(51, 0);
  w.table[0].weightage = 1;
  EXPECT_EQ(CheckWeightedSave(w, tooMany, NameOf).refusal, "A weighted basket holds at most 50 scrips");
}

TEST(BasketWeights, BasketNames) {
  struct Case {
    const char* name;
    const char* refusal;
  } cases[] = {{"MYBKT1", ""},
               {"", "Please give your basket name"},
               {"ABCDEFGHI", "Max 8 characters are allowed for basket name"},
               {"MY-BKT", "basket name consists of invalid characters"},
               {"mybkt", "basket name consists of invalid characters"}};
  for (const Case& c : cases) EXPECT_EQ(CheckProfiledBasketName(c.name), c.refusal) << c.name;
}

// The basket table is shared by the whole process, so it is emptied on both sides of each test.
// The ASSERT keeps a test body from running when the allocation fails.
class ProfiledBaskets : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetBasketTable();
    ASSERT_EQ(AllocBasketTable(), 1);
  }
  void TearDown() override { ResetBasketTable(); }
  void Add(const BasketMasterRecord& b) { *AppendBasket() = b; }
};

TEST_F(ProfiledBaskets, SystemNamesByTheirFirstWordAndNewIds) {
  Add(Basket(7, 7, "NIFTY FIFTY", {{1, 100}}));
  EXPECT_EQ(NextUserBasketId(), 1001u);
  // The first word alone finds "NIFTY FIFTY", and an id below 1000 marks the match as a system
  // basket.
  const int32_t found = FindBasketNamed("NIFTY");
  ASSERT_EQ(found, 0);
  EXPECT_LT(uint32_t(BasketAt(found)->BasketId), 1000u);  // "This Name is not allowed"
  Add(Basket(1001, 7, "MINE", {{1, 100}}));
  // A deleted basket can no longer be found by name, but its id 1001 still counts, so the next new
  // id is 1002.
  BasketAt(1)->Deleted = 1;
  EXPECT_EQ(FindBasketNamed("MINE"), -1);
  EXPECT_EQ(NextUserBasketId(), 1002u);
  for (uint32_t id = 1002; id <= 1005; ++id) Add(Basket(id, 7, "X", {{1, 100}}));
  EXPECT_EQ(NextUserBasketId(), 1006u);
  // Six rows carry base id 7. The base itself and the deleted "MINE" are left out, which leaves 4.
  EXPECT_EQ(CountDerivedBaskets(7), 4);
}

TEST_F(ProfiledBaskets, NewBasketTakesTheProfiledEntriesInListOrder) {
  const BasketMasterRecord base = Basket(7, 7, "BASE", {{1, 10}, {2, 20}, {3, 30}});
  Add(base);
  BasketWeights w;
  // Keys 2 and 0 are positions in the base basket, matching the numbers in the profiled list.
  w.table[2] = {3, 0, 99.5};
  w.table[0] = {1, 0, 0.5};
  const std::vector<int32_t> profiled{2, 0};
  BasketMasterRecord plain;
  FillProfiledBasket(plain, base, "MYBKT1", profiled, false, w);
  EXPECT_EQ(uint32_t(plain.BasketId), 1001u);
  EXPECT_EQ(uint32_t(plain.BaseBasketId), 7u);
  EXPECT_EQ(int16_t(plain.ScripCount), 2);
  EXPECT_EQ(uint16_t(plain.UserWeighted), 0);
  EXPECT_EQ(int32_t(plain.Entries[0].scripCode), 3);
  EXPECT_EQ(int32_t(plain.Entries[1].scripCode), 1);
  BasketMasterRecord weighted;
  FillProfiledBasket(weighted, base, "MYBKT1", profiled, true, w);
  EXPECT_EQ(uint16_t(weighted.UserWeighted), 1);
  // The weighted entries run 3/30, 3/995000, 1/10, 1/5000: each base entry is followed by its
  // weightage times 10000, so 99.5 is stored as 995000.
  EXPECT_EQ(int64_t(weighted.Entries[0].value), 30);
  EXPECT_EQ(int32_t(weighted.Entries[1].scripCode), 3);
  EXPECT_EQ(int64_t(weighted.Entries[1].value), 995000);
  EXPECT_EQ(int64_t(weighted.Entries[3].value), 5000);
}

}  // namespace

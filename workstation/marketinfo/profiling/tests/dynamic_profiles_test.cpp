/*
 * Checks the dynamic profile files and the cell texts of the profiling lists. Lines are parsed and
 * formatted on their own first; then a whole log-on pass reads files from a scratch folder,
 * corrects the rows against the fixture's master and writes them back. The remaining tests work
 * out moneyness and cell texts straight from master records. Prices come from the fixture's map,
 * so the same row can change between ITM, ATM and OTM within a test.
 */
#include "workstation/marketinfo/profiling/dynamic_profiles.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "workstation/marketinfo/profiling/profiling_cells.h"
#include "workstation/marketinfo/profiling/tests/profiling_fixture.h"

namespace {

using namespace profilingtest;

struct DynamicProfilesTest : Fixture {
  // The process id in the name keeps test processes that run side by side out of each other's
  // files.
  std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("profiling_dynamic_" + std::to_string(getpid()));
  void SetUp() override {
    // The base set-up must run here by hand, since this override replaces it; without it the
    // profiling state would not point at this test's master.
    Fixture::SetUp();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string Read(int p) {
    // Binary mode, so that the comparison sees the exact bytes and line ends.
    std::ifstream in(DynamicProfileFile(folder, p), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(DynamicProfilesTest, AnEmptyFieldStaysInItsPlace) {
  // The fourth field is empty. A splitter that joins neighbouring commas would move STK into the
  // expiry date and shift everything after it.
  const auto row = ParseDynamicLine("700101,M,C,,STK,9,101000,ITM");
  ASSERT_TRUE(row);
  EXPECT_EQ(TextOf(row->ExpiryDate), "");
  EXPECT_EQ(TextOf(row->AssetName), "STK");
  EXPECT_EQ(int32_t(row->MasterIndex), 9);
  EXPECT_EQ(FormatDynamicLine(*row), "700101,M,C,,STK,9,101000,ITM\n");
  EXPECT_FALSE(ParseDynamicLine("not a row"));
  const auto cut = ParseDynamicLine("700101,M,C,31-12-2026,STK,9,101000," + std::string(200, 'X'));
  ASSERT_TRUE(cut);
  EXPECT_EQ(TextOf(cut->Moneyness).size(), 4u);  // cut to its field
}

TEST_F(DynamicProfilesTest, TheLogOnPassKeepsMovesDropsAndWorksOutMoneynessAgain) {
  ScripProfilingState& s = ScripProfiling();
  // Profile 1 holds just these two contracts, and the lists are rebuilt from it before the pass,
  // which drops a row whose scrip is not in its profile.
  ProfileIndexList(s, 1)[0] = IndexOf(kCall1010);
  ProfileIndexList(s, 1)[1] = IndexOf(kPut1030);
  RebuildAllProfileLists(s);
  std::ofstream(DynamicProfileFile(folder, 1), std::ios::binary)
      << "700101,M,C,31-12-2026,STK,3,101000,OTM\n"    // moved: index 3 is another record today
      << "799999,M,C,31-12-2026,STK,5,99000,ITM\n"     // expired
      << "700102,M,C,31-12-2026,STK,8,102000,OTM\n"    // not in profile 1
      << "700203,M,P,31-12-2026,STK," << IndexOf(kPut1030) << ",103000,OTM\n";
  std::ofstream(DynamicProfileFile(folder, 2), std::ios::binary) << "";
  // At 1012.50 the stored moneyness of both surviving rows is out of date: the 1010 call, 2.50
  // away, turns from OTM to ATM, and the 1030 put, above the price, from OTM to ITM.
  prices[kStock] = 101250;
  const DynamicPassOutcome out = LoadDynamicProfiles(s, folder, Price());
  EXPECT_TRUE(out.expired[0]);
  // Profile 2 has an empty file and so nothing that could expire.
  EXPECT_FALSE(out.expired[1]);
  ASSERT_EQ(dynamic[0].count, 2);
  EXPECT_EQ(int32_t(dynamic[0].rows[0].MasterIndex), IndexOf(kCall1010));
  EXPECT_EQ(Read(1), "700101,M,C,31-12-2026,STK," + std::to_string(IndexOf(kCall1010)) + ",101000,ATM\n" +
                         "700203,M,P,31-12-2026,STK," + std::to_string(IndexOf(kPut1030)) + ",103000,ITM\n");
  EXPECT_EQ(Read(2), "");
  // No file was made for profile 3; the pass leaves an empty one behind.
  EXPECT_TRUE(std::filesystem::exists(DynamicProfileFile(folder, 3)));
  EXPECT_EQ(Read(3), "");
}

TEST_F(DynamicProfilesTest, WithoutAPriceTheStoredMoneynessStays) {
  ScripProfilingState& s = ScripProfiling();
  // The stored "ITM" is not what the price below gives for a 1020 call, so it shows whether the
  // row was worked out again.
  DynamicProfileRow row{kCall1020, IndexOf(kCall1020), 102000, "STK", "31-12-2026", 'C', 'M', "ITM"};
  ComputeDynamicMoneyness(s, row, Price());
  EXPECT_EQ(TextOf(row.Moneyness), "ITM");
  prices[kStock] = 101250;
  ComputeDynamicMoneyness(s, row, Price());
  EXPECT_EQ(TextOf(row.Moneyness), "OTM");
  row.MasterIndex = 1 << 30;  // a stored index is never used unchecked
  // The price is still set, so it is the index beyond the master that leaves the row as it was.
  ComputeDynamicMoneyness(s, row, Price());
  EXPECT_EQ(TextOf(row.Moneyness), "OTM");
}

TEST_F(DynamicProfilesTest, CellTexts) {
  ScripProfilingState& s = ScripProfiling();
  prices[kStock] = 102000;
  const ReferencePriceOf price = Price();
  EXPECT_EQ(ProfilingCellText(s, IndexOf(kCall1020), kColMoneyness, false, price), "ATM");
  EXPECT_EQ(ProfilingCellText(s, IndexOf(kPut1030), kColMoneyness, false, price), "ITM");
  EXPECT_EQ(ProfilingCellText(s, IndexOf(kCall1020), kColStrike, false, price), "1020");
  EXPECT_EQ(ProfilingCellText(s, IndexOf(kCall1020), kColExpiry, false, price), "31-12-2026");
  EXPECT_EQ(ProfilingCellText(s, IndexOf(kCall1020), kColType, true, price), "C");
  // A currency strike keeps two decimals and is padded on the left to eight characters, where the
  // stock option's 102000 above is plain "1020".
  EXPECT_EQ(ProfilingCellText(s, IndexOf(kCurrencyCall), kColStrike, false, price), "   82.50");
  EXPECT_EQ(ProfilingCellText(s, IndexOf(kCurrencyCall), kColType, true, price), "");
  EXPECT_EQ(ProfilingCellText(s, IndexOf(500001), kColStrike, false, price), "");
  EXPECT_EQ(ProfilingCellText(s, IndexOf(500001), kColScripCode, false, price), "500001");
  prices.clear();
  EXPECT_EQ(ProfilingCellText(s, IndexOf(kCall1020), kColMoneyness, false, Price()), "");
  // A row's tip: the scrip's name without its blanks on either side.
  SetText(master.scripMaster[size_t(IndexOf(500001))].ScripName, "  ABC LIMITED   ");
  EXPECT_EQ(ProfilingRowTip(s, IndexOf(500001)), "ABC LIMITED");
  EXPECT_EQ(ProfilingRowTip(s, -1), "");
  EXPECT_EQ(CompareAvailableItems(master, IndexOf(500001), IndexOf(500002), kColScripCode, false), -1);
  // The last argument turns the order round, so the same pair gives 1 instead of -1.
  EXPECT_EQ(CompareAvailableItems(master, IndexOf(500001), IndexOf(500002), kColScripCode, true), 1);
}

}  // namespace

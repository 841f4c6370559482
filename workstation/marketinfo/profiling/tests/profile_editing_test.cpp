/*
 * Exercises the edits of a profile: adding, removing, switching and applying. The profiled list,
 * the working list and the dynamic rows describe the same profile, and the tests check that an
 * edit keeps them in step. Lists hold master indices, while the arguments of AddScrips and
 * RemoveScrips are row positions within those lists.
 */
#include "workstation/marketinfo/profiling/profile_editing.h"

#include "workstation/marketinfo/profiling/dynamic_profiles.h"
#include "workstation/marketinfo/profiling/tests/profiling_fixture.h"

namespace {

using namespace profilingtest;
using Codes = std::vector<int32_t>;

struct ProfileEditingTest : Fixture {
  // The reference is taken before SetUp resets the profiling state, so it relies on
  // ScripProfiling() returning the same object afterwards.
  ScripProfilingState& s = ScripProfiling();
  void Available(const Codes& codes) {
    s.available.clear();
    for (int32_t c : codes) s.available.push_back(IndexOf(c));
  }
  void Profiled(const Codes& codes) {
    s.profiled.clear();
    for (int32_t c : codes) s.profiled.push_back(IndexOf(c));
    // The working list must follow each direct change of the profiled list, or lookups by scrip id
    // would use the old rows.
    WorkingListFromProfiled(s);
  }
  Codes ProfileList(int n) {
    Codes codes;
    for (int32_t i : ProfileIndexList(s, n)) {
      // The first negative index ends a profile's list.
      if (i < 0) break;
      codes.push_back(int32_t(master.scripMaster[size_t(i)].ScripCode));
    }
    return codes;
  }
};

TEST_F(ProfileEditingTest, AddInsertsAboveTheOneSelectedRowAndSkipsThoseAlreadyThere) {
  Profiled({500001, 500002});
  Available({800010, 900002, 500002, 400001});
  AddOutcome out = AddScrips(s, {0, 1, 2, 3}, {1});
  EXPECT_EQ(CodesOf(s.profiled), (Codes{500001, 800010, 900002, 400001, 500002}));
  // Three rows went in above row 1, so the selected 500002 is now row 4.
  EXPECT_EQ(out.selectedRow, 4);  // the row selected before stays selected
  EXPECT_EQ(out.status, "3 Scrip/s Added , 1 Already Present ");
  EXPECT_EQ(FindInWorkingList(s, ScripIdOf(s, IndexOf(400001))), 3);
  out = AddScrips(s, {0}, {});
  EXPECT_EQ(out.status, "0 Scrip/s Added , 1 Already Present ");
  Available({kStock});
  AddScrips(s, {0}, {0, 1});
  EXPECT_EQ(CodesOf(s.profiled).back(), kStock);  // several selected: at the end
  EXPECT_EQ(s.working.count, 6);
}

TEST_F(ProfileEditingTest, RemoveTakesTheSelectedRowsInOnePassAndTheirDynamicRows) {
  Profiled({500001, 500002, kStock, 400001});
  dynamic[0].rows[0].MasterIndex = IndexOf(kStock);
  dynamic[0].count = 1;
  // Both positions refer to the list before the removal. Taking out row 0 first and then row 2 of
  // the shorter list would hit 400001 instead of the stock.
  EXPECT_EQ(RemoveScrips(s, {0, 2}), 2);
  EXPECT_EQ(CodesOf(s.profiled), (Codes{500002, 400001}));
  EXPECT_EQ(dynamic[0].count, 0);
  EXPECT_TRUE(dynamic[0].backupFlag);
  EXPECT_EQ(FindInWorkingList(s, ScripIdOf(s, IndexOf(400001))), 1);
  EXPECT_EQ(RemoveAllScrips(s), 2);
  EXPECT_TRUE(s.profiled.empty());
}

TEST_F(ProfileEditingTest, SwitchingAwayRestoresTheDynamicRowsRemovedWithoutASave) {
  Profiled({kCall1010});
  dynamic[0].rows[0] = DynamicProfileRow{kCall1010, IndexOf(kCall1010), 101000, "STK", "31-12-2026", 'C', 'M', "ATM"};
  dynamic[0].count = 1;
  // Profile 1 is marked as loaded, so that the switch to 2 counts as leaving it.
  LoadedProfile() = 1;
  RemoveAllScrips(s);
  EXPECT_EQ(dynamic[0].count, 0);
  EXPECT_TRUE(SwitchProfile(s, 2));
  EXPECT_EQ(dynamic[0].count, 1);
  EXPECT_EQ(int32_t(dynamic[0].rows[0].ScripCode), kCall1010);
  EXPECT_FALSE(SwitchProfile(s, 2));  // already loaded
}

TEST_F(ProfileEditingTest, ApplyPutsRankedOrPinnedScripsFirstOnProfileOneOnly) {
  Profiled({500001, 500002});
  // 500002 is in the profile already and is not added twice, and -1 ends the ranking before
  // 800010, which leaves two ranked scrips and the profile's own two.
  EXPECT_EQ(ApplyProfile(s, true, {IndexOf(400001), IndexOf(500002), IndexOf(kStock), -1, IndexOf(800010)}), 4);
  EXPECT_EQ(ProfileList(1), (Codes{400001, kStock, 500001, 500002}));
  EXPECT_EQ(master.scripMaster[size_t(IndexOf(kStock))].InMarketWatch, 1);
  s.pinnedScripCode = 800010;
  ApplyProfile(s, false, {});
  EXPECT_EQ(ProfileList(1), (Codes{800010, 500001, 500002}));
  s.pinnedScripCode = 0;
  // The scrips put in front are not kept in the profiled list, so they are gone once the pin is
  // cleared.
  ApplyProfile(s, false, {});
  EXPECT_EQ(ProfileList(1), (Codes{500001, 500002}));
  s.selected = 2;
  s.pinnedScripCode = 800010;
  ApplyProfile(s, false, {IndexOf(400001)});
  EXPECT_EQ(ProfileList(2), (Codes{500001, 500002}));
  s.profiled.clear();
  EXPECT_EQ(ApplyProfile(s, false, {}), 0);
  EXPECT_EQ(ProfileList(2), (Codes{500001, 500002}));  // an empty list changes nothing
}

}  // namespace

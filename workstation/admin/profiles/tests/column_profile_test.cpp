/*
 * Checks the list of chosen columns: reading and writing its file form of 16-bit values closed by
 * an end mark, and editing it by Add, Remove, AddAll and Take. Columns are indexes into the
 * captions given at construction, and an index beyond them is dropped.
 */
#include "workstation/admin/profiles/column_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ColumnProfile Profile() {
  std::vector<std::string> captions;
  for (int i = 0; i < 8; ++i) captions.push_back("C" + std::to_string(i));
  return ColumnProfile(captions);
}

TEST(ColumnProfile, AFileShowsItsColumnsInOrderAndDropsUnknownOnes) {
  ColumnProfile p = Profile();
  // Low byte first, this reads 3, 0, 40, 7, the end mark, 1. With eight captions 40 names no
  // column, and the 1 behind the end mark is not taken.
  const char bytes[] = {3, 0, 0, 0, 40, 0, 7, 0, char(0xFF), char(0xFF), 1, 0};
  EXPECT_TRUE(p.Load(std::string_view(bytes, sizeof bytes)));
  EXPECT_EQ(p.SelectedCaptions(), (std::vector<std::string>{"C3", "C0", "C7"}));
  EXPECT_EQ(p.FileBytes(), std::string("\x03\x00\x00\x00\x07\x00\xFF\xFF", 8));
  EXPECT_EQ(p.Slots().size(), kColumnListSlots);
  EXPECT_EQ(p.Slots()[3], kColumnListEnd);
}

TEST(ColumnProfile, AValueCutShortIsAFailedReadAndTheValuesBeforeItStay) {
  ColumnProfile p = Profile();
  const char torn[] = {3, 0, 5, 0, 6};
  EXPECT_FALSE(p.Load(std::string_view(torn, sizeof torn)));
  EXPECT_EQ(p.Columns(), (std::vector<uint16_t>{3, 5}));
  const char whole[] = {3, 0, 5, 0};  // no end mark: the file's end ends the reading
  EXPECT_TRUE(p.Load(std::string_view(whole, sizeof whole)));
  EXPECT_TRUE(p.Load(std::string_view()));
  EXPECT_TRUE(p.Columns().empty());
}

TEST(ColumnProfile, AddRemoveAndAddAllWithTheirRefusals) {
  ColumnProfile p = Profile();
  EXPECT_EQ(p.Add(-1).reply, "Select column from Available Columns please");
  EXPECT_EQ(p.Remove(0).reply, "Selected Columns Box is empty");
  ASSERT_TRUE(p.Add(2).done && p.Add(5).done && p.Add(1).done);
  const ColumnEditOutcome again = p.Add(5);
  EXPECT_EQ(again.reply, "Selected column has already been added");
  EXPECT_EQ(again.beeps, 9);
  EXPECT_EQ(p.Remove(-1).reply, "Select column from Selected Columns please");
  ASSERT_TRUE(p.Remove(1).done);  // the middle one
  EXPECT_EQ(p.Columns(), (std::vector<uint16_t>{2, 1}));
  // Two columns and the end mark at two bytes each: 6 bytes.
  EXPECT_EQ(p.FileBytes().size(), 2u * (2 + 1));
  EXPECT_EQ(p.AddAll().reply, "All the Available Columns have been added");
  EXPECT_EQ(p.Columns().size(), 8u);
  // 99 lies beyond the last index, 7, and 1 stands behind the end mark, so 4 and 6 remain.
  const uint16_t active[] = {4, 99, 6, kColumnListEnd, 1};
  p.Take(active, 5);
  EXPECT_EQ(p.Columns(), (std::vector<uint16_t>{4, 6}));
}

}  // namespace

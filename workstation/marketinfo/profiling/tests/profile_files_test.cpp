/*
 * Covers the rules for profile names, the texts and bytes written to disk, and the row arithmetic
 * of a drag in the profiled list. Most checks need no window and no file; the read-only test
 * writes one in a scratch folder of its own. Text read from a profile goes through the working
 * list and out again, which shows what is dropped and how ids are padded.
 */
#include "workstation/marketinfo/profiling/profile_files.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "workstation/market/profile_master_files.h"
#include "workstation/market/watch/display_files.h"
#include "workstation/marketinfo/profiling/profiling_window_internal.h"
#include "workstation/marketinfo/profiling/tests/profiling_fixture.h"

namespace {

using namespace profilingtest;

struct ProfileFilesTest : Fixture {};

TEST_F(ProfileFilesTest, NamesTheDialogsTake) {
  std::string stem;
  const std::string name31(31, 'N');
  EXPECT_TRUE(SaveAsNameAllowed("/x/Profile/" + name31 + ".SPR"));
  EXPECT_FALSE(SaveAsNameAllowed("/x/Profile/" + std::string(33, 'N') + ".SPR"));
  // The extension is accepted in either case. The profile name is cut to 12 characters while the
  // stem keeps all 14.
  EXPECT_EQ(LoadedProfileName("/p/FIFTEENCHARSXY.spr", 1, stem).value_or("?"), "FIFTEENCHARS");
  EXPECT_EQ(stem, "FIFTEENCHARSXY");
  // std::filesystem takes ".SPR" as a stem without an extension, yet here it must count as an
  // empty name, which falls back to the profile's number.
  EXPECT_EQ(LoadedProfileName("/p/.SPR", 2, stem).value_or("?"), "MW # 2");
  EXPECT_TRUE(stem.empty());
  EXPECT_FALSE(LoadedProfileName("/p/list.txt", 1, stem));
  EXPECT_FALSE(LoadedProfileName("/p/list", 1, stem));
}

TEST_F(ProfileFilesTest, ProfileTextIsPaddedIdsWithCrLfAndReadsBackFromShortIds) {
  ScripProfilingState& s = ScripProfiling();
  // Mixed line ends, an unknown id and a blank line: three ids remain, in file order.
  ReadProfileIntoWorkingList(s, "XYZ\nABC\r\nNOSUCH\n\nSTK");
  EXPECT_EQ(s.working.count, 3);
  const std::string text = WorkingListText(s);
  // Each id is padded to 39 characters, here 3 and 36 blanks, before the line end.
  EXPECT_EQ(text, std::string("XYZ") + std::string(36, ' ') + "\r\nABC" + std::string(36, ' ') + "\r\nSTK" +
                      std::string(36, ' ') + "\r\n");
  // A 100-character line is two lines: 80 characters, then 20.
  const std::vector<std::string> lines = ScripProfileLines(std::string(100, 'Q'));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].size(), 20u);
}

TEST_F(ProfileFilesTest, ProfileNamesAre120BytesOfThreeFields) {
  // Three fields of 40 bytes start at 0, 40 and 80. The 60 letters are cut to 39 so that the last
  // byte stays a terminator.
  const std::string bytes = ProfileNamesBytes({"FIFTEENCHARS", "MW # 2", std::string(60, 'L')});
  ASSERT_EQ(bytes.size(), 120u);
  EXPECT_EQ(bytes.substr(0, 13), std::string("FIFTEENCHARS") + '\0');
  EXPECT_EQ(bytes.substr(40, 7), std::string("MW # 2") + '\0');
  EXPECT_EQ(bytes.substr(80, 39), std::string(39, 'L'));
  EXPECT_EQ(bytes[119], '\0');
}

TEST_F(ProfileFilesTest, AReadOnlyFileIsNotReplaced) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("profiling_readonly_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "EXCHANGE.SPR";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // permissions change.
  std::ofstream(file) << "ABC\r\n";
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
  // Refused for every user, one the system would let write it too.
  EXPECT_FALSE(WriteUserProfileFile(file, "XYZ\r\n"));
  std::ifstream kept(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "ABC\r\n");
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  std::filesystem::remove_all(folder);
}

TEST_F(ProfileFilesTest, ADragLandsOnTheRowUnderThePointerClamped) {
  // 53 / 17 is 3, less one for the header gives row 2.
  EXPECT_EQ(profiling::DropRow(0, 17, 17 * 3 + 2, 10), 2);  // the header takes a row
  EXPECT_EQ(profiling::DropRow(0, 0, 17 * 3 + 2, 10), 2);   // no row height: 17
  // With row 5 at the top of the view, a pointer on the header means the row just above it, 4.
  EXPECT_EQ(profiling::DropRow(5, 17, 5, 10), 4);
  EXPECT_EQ(profiling::DropRow(0, 17, 5, 10), -1);  // above the first row: nothing
  // The arithmetic gives 39, held to the last of the ten rows.
  EXPECT_EQ(profiling::DropRow(0, 17, 17 * 40, 10), 9);
  ScripProfilingState& s = ScripProfiling();
  s.profiled = {IndexOf(500001), IndexOf(500002), IndexOf(kStock)};
  WorkingListFromProfiled(s);
  // The move works on the shared profiling state and must carry the working list along, which the
  // last check looks up by id.
  profiling::MoveProfiledRow(2, 0);
  EXPECT_EQ(CodesOf(s.profiled), (std::vector<int32_t>{kStock, 500001, 500002}));
  EXPECT_EQ(FindInWorkingList(s, ScripIdOf(s, IndexOf(kStock))), 0);
}

}  // namespace

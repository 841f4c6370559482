/*
 * Checks the exact file text for well-formed and odd entries, then a real save to the temporary
 * folder and a save that must fail.
 */
#include "workstation/derivatives/loaderrors/load_errors_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

// " Bad" is 4 characters with its leading space and gains 7 more, while " Invalid Trader" already
// passes 11 and is left unpadded.
TEST(LoadErrorsFile, ColumnsAreElevenWideAtLeastAndTextAfterASecondColonIsDropped) {
  EXPECT_EQ(LoadErrorsFileText({}), "Error Number,Error description\n");
  EXPECT_EQ(LoadErrorsFileText({"12 : Invalid Trader", "3 : Bad", "7 : first : second", "no colon",
                                "123456789012 : x"}),
            "Error Number,Error description\n"
            "12         , Invalid Trader\n"
            "3          , Bad       \n"
            "7          , first     \n"
            "no colon   ,           \n"
            "123456789012 , x         \n");
}

TEST(LoadErrorsFile, WritesTheFileAndRefusesAPathThatCannotOpen) {
  // The process id keeps test runs going on at the same time from sharing a file.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("load_errors_" + std::to_string(::getpid()) + ".csv");
  ASSERT_TRUE(SaveLoadErrors({"1 : Invalid Client"}, file.string()));
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  EXPECT_EQ(text.str(), "Error Number,Error description\n1          , Invalid Client\n");
  std::filesystem::remove(file);
  // Opening for writing creates a file but not its folder, so the missing folder makes the open
  // fail.
  EXPECT_FALSE(SaveLoadErrors({"1 : x"}, (file.parent_path() / "no_such_folder_kdp" / "a.csv").string()));
}

}  // namespace

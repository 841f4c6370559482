// The shared file choice: the script answers the open-file dialog; the flags,
// the name and the output folder follow the chosen file, a cancel in the
// trades dialog clears the lending flag, and the initial folder is found
// without regard to case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dorvik/framework/load_report_file.h"
#include "dorvik/framework/report_state.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"

namespace dorvik {
namespace {

namespace fs = std::filesystem;

// Drives the shared file choice through a message box script instead of a user, then checks the
// state it leaves in Reports(). The first choice sets the name, flags and output folder, and the
// cancel after it shows which of them are cleared and which stay. The other tests look up report
// selectors by number and check the date on which a file's layout flag changes. Reports() is
// shared by the whole process, so a test must first set the parts it relies on.
TEST(LoadReportFile, AChoiceSetsTheSharedStateAndACancelInTheTradesDialogClearsTheLendingFlag) {
  platform::ScopedWindowSystem windows;
  const fs::path folder = fs::temp_directory_path() / ("dorvik_load_" + std::to_string(getpid()));
  // The upper case name is what the search for the initial folder must find below.
  fs::create_directories(folder / "EXPORT");
  const fs::path file = folder / "STR161226.B01";
  std::ofstream(file) << "x";
  const fs::path script = folder / "script.txt";
  // "once" uses up the first answer, so the second dialog with the same title falls through to
  // CANCEL.
  std::ofstream(script) << "open \"LOAD TRADE FILE\" -> \"" << file.string() << "\" once\n"
                        << "open \"LOAD TRADE FILE\" -> CANCEL\n";
  ::setenv("KDP_MSGBOX_SCRIPT", script.c_str(), 1);
  platform::ResetMessageBoxScript();
  AddReportStrings();

  const FileChoice chosen = LoadReportFile(kTradesSelector, 0, 0, kMarketLotFilter);
  ASSERT_TRUE(chosen.chosen);
  EXPECT_EQ(chosen.name, "STR161226.B01");
  EXPECT_TRUE(Reports().lendingFile);
  EXPECT_EQ(Reports().reportFileName, "STR161226.B01");
  EXPECT_EQ(Reports().outputFolder, folder);
  EXPECT_TRUE(Reports().fileChosen);

  const FileChoice cancelled = LoadReportFile(kTradesSelector, 0, 0, kMarketLotFilter);
  EXPECT_FALSE(cancelled.chosen);
  EXPECT_FALSE(Reports().fileChosen);
  EXPECT_FALSE(Reports().lendingFile);
  EXPECT_EQ(Reports().outputFolder, folder);  // the last chosen file's folder stays

  EXPECT_EQ(InitialReportFolder(folder), folder / "EXPORT");
  // EXPORT has no such subfolder of its own, so the answer is the lower case name, although no
  // folder of that name exists.
  EXPECT_EQ(InitialReportFolder(folder / "EXPORT"), folder / "EXPORT" / "export");
  ::unsetenv("KDP_MSGBOX_SCRIPT");
  // Follows the removal of the variable, so that later tests do not run under this script.
  platform::ResetMessageBoxScript();
  fs::remove_all(folder);
}

TEST(LoadReportFile, EverySelectorHasItsTitle) {
  EXPECT_EQ(ReportSelectors().size(), 21u);
  ASSERT_NE(FindReportSelector(6060), nullptr);
  EXPECT_STREQ(FindReportSelector(6060)->title, "LOAD ADMIN LOG FILE");
  EXPECT_STREQ(FindReportSelector(4050)->title, "LOAD ORDERLOG FILE ");
  EXPECT_TRUE(FindReportSelector(2026)->ownedByMainWindow);
  EXPECT_EQ(FindReportSelector(9999), nullptr);
}

TEST(CheckFileCutoverDate, SetsOnlyTheSelectedFlag) {
  protocol::ExportFileHeader h{};
  h.day = 21;
  h.month = 5;
  h.century = 20;
  h.year = 9;
  Reports().oldLayout = {};
  EXPECT_EQ(CheckFileCutoverDate(h, 3), 1);
  EXPECT_TRUE(Reports().oldLayout[3]);
  EXPECT_FALSE(Reports().oldLayout[1]);
  EXPECT_EQ(CheckFileCutoverDate(h, 9), 1);
  // The 21st of May 2009 still sets the flag and the 22nd clears it, so the change lies between
  // these two days.
  h.day = 22;
  CheckFileCutoverDate(h, 3);
  EXPECT_FALSE(Reports().oldLayout[3]);
}

}  // namespace
}  // namespace dorvik

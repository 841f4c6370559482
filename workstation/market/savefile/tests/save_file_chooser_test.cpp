// The save-file chooser: each kind's filter, default extension and starting
// folder, kind 33's proposed name, and the dialog's outcomes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/window/msgbox_script.h"
#include "testing/support/child_process.h"
#include "workstation/market/savefile/save_file_chooser.h"

namespace {

namespace fs = std::filesystem;

// Checks the lookups that need no dialog, with each row's mode passed on to the folder choice. The
// install folder is set first because the expected folders are built on it.
TEST(SaveFileChooser, KindsGiveTheirExtensionAndFolder) {
  SetSaveFileInstallFolder("/opt/kdp");
  struct Case {
    int kind, mode;
    std::string extension, folder;
  };
  const Case cases[] = {
      {0, 3, "SAV", "/opt/kdp/Profile"}, {9, 2, "CSP", "/opt/kdp/User"},   // a blank before the parenthesis
      {19, 2, "SDC", "/opt/kdp"},        {15, 3, "apr", "/opt/kdp"},       // the installation folder
      {18, 2, "IND", ""},                {20, 2, "ADM", ""},               // the dialog's own choice
      {33, 2, "CSV", "/opt/kdp/User"},   {21, 1, "BKT", "/opt/kdp/Export"}, {26, 7, "DOT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const SaveFileKind* kind = FindSaveFileKind(c.kind);
    ASSERT_NE(kind, nullptr);
    // The expected extension comes out of the filter text itself, so its letter case must match
    // the filter's, as "apr" shows.
    EXPECT_EQ(SaveFileDefaultExtension(kind->filter), c.extension);
    EXPECT_EQ(SaveFileStartFolder(c.kind, c.mode), c.folder);
  }
  EXPECT_EQ(FindSaveFileKind(19)->filter, "Data Files(*.SDC)|*SDC|");  // no dot: "xSDC" is listed too
  // Gaps inside the range of kinds, and numbers beyond either end, must give null rather than a
  // neighbouring kind.
  for (int missing : {8, 25, 34, -1}) EXPECT_EQ(FindSaveFileKind(missing), nullptr) << missing;
  // Day, month and two-digit year, then the time, each padded to two digits: 5 seconds becomes
  // "05".
  EXPECT_EQ(RiskMonitorSaveName(14, 3, 2026, 10, 30, 5), "RM_140326_103005");
}

// Gives each test its own folder, holding the dialog script and the log of boxes. Both reach the
// platform layer through environment variables, so the script state is reset after every change to
// them.
class SaveFileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kdp-save-" + testsupport::UniqueNamespace());
    fs::create_directories(folder_);
    setenv("KDP_MSGBOX_LOG", (folder_ / "boxes.txt").c_str(), 1);
    platform::ResetMessageBoxScript();
  }
  void TearDown() override {
    unsetenv("KDP_MSGBOX_LOG");
    unsetenv("KDP_MSGBOX_SCRIPT");
    platform::ResetMessageBoxScript();
    // The error code overload keeps a failed clean-up from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  void Script(const std::string& rules) {
    // The temporary stream closes at the end of this statement, so the rules are on disk before
    // the reset below.
    std::ofstream(folder_ / "script.txt") << rules;
    setenv("KDP_MSGBOX_SCRIPT", (folder_ / "script.txt").c_str(), 1);
    platform::ResetMessageBoxScript();
  }
  std::string Transcript() {
    std::ifstream in(folder_ / "boxes.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path folder_;
};

TEST_F(SaveFileDialogTest, ChosenPathGetsTheKindsExtensionAndCancelLeavesItEmpty) {
  // The first rule answers one save only; the second call then falls through to the cancel.
  Script("save \"*\" -> \"" + (folder_ / "trend").string() + "\" once\nsave \"*\" -> CANCEL\n");
  // Starts non-empty to show that the chooser replaces what the caller passed in.
  std::string path = "left over";
  ChooseSaveFile(0, 18, path, 0);
  EXPECT_EQ(path, (folder_ / "trend.IND").string());
  ChooseSaveFile(0, 18, path, 0);
  EXPECT_EQ(path, "");
  EXPECT_EQ(Transcript().find("box "), std::string::npos);  // a cancel says nothing
  ChooseSaveFile(0, 8, path, 2);  // a kind without a string
  EXPECT_EQ(path, "");
}

}  // namespace

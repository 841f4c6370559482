// The save-file chooser by kind and mode: each kind's filter, default
// extension and starting folder, kind 33's proposed name, and the dialog's
// outcomes through the box script (a chosen name, a cancel, a path too long
// to hand back whole).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/window/msgbox_script.h"
#include "testing/support/child_process.h"
#include "workstation/shell/ui/save_file_chooser.h"

namespace {

namespace fs = std::filesystem;

TEST(SaveFileChooser, KindsGiveTheirFilterExtensionAndFolder) {
  const fs::path install = fs::temp_directory_path() / ("kdp-save-kinds-" + testsupport::UniqueNamespace());
  fs::create_directories(install / "PROFILE");
  SetSaveFileInstallFolder(install);
  const std::string root = install.string();
  struct Case {
    int kind, mode;
    std::string_view filter;
    std::string extension, folder;
  };
  const Case cases[] = {
      {0, 3, "Data Files(*.SAV)|*.SAV|", "SAV", root + "/PROFILE"},  // the folder as the disk spells it
      {9, 2, "Data Files (*.CSP)|*.CSP|", "CSP", root + "/User"},    // a blank before the parenthesis
      {19, 2, "Data Files(*.SDC)|*SDC|", "SDC", root},               // no dot: "xSDC" is listed too
      {15, 3, "Alert Files(*.apr)|*.apr|", "apr", root},             // the installation folder
      {18, 2, "Data Files (*.IND)|*.IND|", "IND", ""},               // the dialog's own choice
      {20, 2, "Data Files(*.ADM)|*.ADM|", "ADM", ""},
      {33, 2, "Data Files(*.CSV)|*.CSV|", "CSV", root + "/User"},
      {21, 1, "Basket Order(*.BKT)|*.BKT|", "BKT", root + "/Export"},
      {26, 7, "Data Files(*.DOT)|*.DOT|", "DOT", ""},                // no such mode: no folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const SaveFileKind* kind = FindSaveFileKind(c.kind);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->filter, c.filter);
    EXPECT_EQ(SaveFileDefaultExtension(kind->filter), c.extension);
    EXPECT_EQ(SaveFileStartFolder(c.kind, c.mode), c.folder);
    if (!c.folder.empty()) {
      EXPECT_TRUE(fs::is_directory(c.folder));  // made at start-up
    }
  }
  for (int missing : {8, 25, 34, -1}) EXPECT_EQ(FindSaveFileKind(missing), nullptr) << missing;
  EXPECT_EQ(FindSaveFileKind(0)->failureText, "LoadString For Touchline save Failed");
  EXPECT_EQ(FindSaveFileKind(33)->failureText, "LoadString For Risk/Limit Monitoring Save Failed");
  EXPECT_EQ(RiskMonitorSaveName(14, 3, 2026, 10, 30, 5), "RM_140326_103005");
  SetSaveFileInstallFolder({});
  fs::remove_all(install);
}

class SaveFileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kdp-save-" + testsupport::UniqueNamespace());
    fs::create_directories(folder_);
    SetSaveFileInstallFolder(folder_);
    setenv("KDP_MSGBOX_LOG", (folder_ / "boxes.txt").c_str(), 1);
    platform::ResetMessageBoxScript();
  }
  void TearDown() override {
    unsetenv("KDP_MSGBOX_LOG");
    unsetenv("KDP_MSGBOX_SCRIPT");
    unsetenv("KDP_NOW");
    platform::ResetMessageBoxScript();
    SetSaveFileInstallFolder({});
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  void Script(const std::string& rules) {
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

TEST_F(SaveFileDialogTest, AnswersGiveTheWholePathOrNothing) {
  setenv("KDP_NOW", "10:30:05", 1);
  SetSaveFileTradingDate(14, 3, 2026);
  const std::string longName = std::string(300, 'n');
  Script("save \"*\" \"RM_140326_103005\" -> \"risk\"\n"      // kind 33 proposes its name
         "save \"*\" -> \"" + (folder_ / "trend").string() + "\" once\n"
         "save \"*\" -> \"watch\" once\n"                      // a bare name lands in the kind's folder
         "save \"*\" -> \"" + longName + "\" once\n"
         "save \"*\" -> CANCEL\n");
  struct Case {
    const char* what;
    int kind, mode;
    std::string path;
  };
  const Case cases[] = {
      {"proposed name, User folder", 33, 2, (folder_ / "User" / "risk.CSV").string()},
      {"full path, default extension", 18, 0, (folder_ / "trend.IND").string()},
      {"the Profile folder of mode 3", 0, 3, (folder_ / "Profile" / "watch.SAV").string()},
      {"a path past 255 characters is refused, not cut", 0, 3, ""},
      {"cancelled", 18, 0, ""},
      {"a kind without a string", 8, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = "left over";
    ChooseSaveFile(0, c.kind, path, c.mode);
    EXPECT_EQ(path, c.path);
  }
  EXPECT_NE(Transcript().find("filter=\"Data Files(*.SAV)|*.SAV\""), std::string::npos) << Transcript();
  EXPECT_EQ(Transcript().find("box "), std::string::npos);  // nothing of it shows a box
}

}  // namespace

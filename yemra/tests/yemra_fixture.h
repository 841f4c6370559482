// yemra's pieces in one process: a fresh window system and state, a
// temporary working folder, MAINBOX and FAILBOX made over a main window, the
// box transcript.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "testing/support/file_text.h"
#include "testing/support/queue_drain.h"
#include "yemra/shell/yemra_ids.h"
#include "yemra/shell/yemra_state.h"
#include "yemra/shell/yemra_windows.h"

namespace yemratest {

namespace fs = std::filesystem;

using testsupport::ReadFile;
using testsupport::WriteFile;

class YemraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/yemra-test-XXXXXX";
    folder_ = mkdtemp(pattern);
    fs::create_directories(folder_ / "newrels");
    setenv("KDP_MSGBOX_LOG", (folder_ / "boxes.log").c_str(), 1);
    yemra::ResetYemra();
    yemra::YemraState& s = yemra::Yemra();
    s.workingFolder = folder_;
    s.newrelsFolder = folder_ / "newrels";
    s.installRoot = folder_ / "C";
    platform::ResetBeepCount();
  }
  void TearDown() override {
    yemra::YemraState& s = yemra::Yemra();
    if (s.mainWindow && platform::IsWindow(s.mainWindow)) platform::DestroyWindow(s.mainWindow);
    testsupport::DrainThreadQueue();
    yemra::ResetYemra();
    std::error_code ec;
    fs::remove_all(folder_, ec);
    unsetenv("KDP_MSGBOX_LOG");
    unsetenv("KDP_MSGBOX_SCRIPT");
  }
  // MAINBOX and FAILBOX as the start-up makes them.
  void MakeBoxes() {
    yemra::YemraState& s = yemra::Yemra();
    s.runStartUp = false;
    ASSERT_NE(yemra::CreateYemraWindow(), 0u);
    s.failBox = platform::CreateDialog(yemra::FAILBOX, s.mainWindow, yemra::FailBoxProc);
    s.mainBox = platform::CreateDialog(yemra::MAINBOX, s.mainWindow, yemra::MainBoxProc);
    ASSERT_NE(s.mainBox, 0u);
  }
  std::string Text(int id) const { return platform::GetDlgItemText(yemra::Yemra().mainBox, id); }
  // The control's own visibility (the main window is not shown in tests).
  bool Visible(int id) const {
    return (platform::GetWindowStyle(platform::GetDlgItem(yemra::Yemra().mainBox, id)) & platform::WS_VISIBLE) != 0;
  }
  std::string Boxes() const { return ReadFile(folder_ / "boxes.log"); }

  fs::path folder_;
};

}  // namespace yemratest

// A fresh window system, host link and window-helper state for each test, a
// main window standing in for the workstation's, a temporary installation
// folder, and the message-box transcript to read what was shown.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/window/message_loop.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/ui_state.h"

namespace uitest {

// Leaves every message to the default handling, so the main window adds no behaviour of its own to
// a test.
inline platform::LResult MainProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam) {
  return platform::DefWindowProc(hwnd, message, wParam, lParam);
}

// The state under test is global, so it is reset both before and after each test. A derived
// fixture that overrides SetUp or TearDown has to call these versions too.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetHostLink();
    ResetWorkstationUi();
    ResetScripMaster();
    // Shared by all tests of the process; together with the process id it gives each test its own
    // folder, even when several test programs run at once.
    static int counter = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("kdp_ui_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    // The window-position file is made only when this folder exists.
    std::filesystem::create_directories(folder_ / "PROFILE");
    transcript_ = folder_ / "transcript.log";
    setenv("KDP_MSGBOX_LOG", transcript_.c_str(), 1);
    unsetenv("KDP_MSGBOX_SCRIPT");
    platform::ResetMessageBoxScript();
  }
  void TearDown() override {
    ResetWorkstationUi();
    ResetHostLink();
    unsetenv("KDP_MSGBOX_LOG");
    unsetenv("KDP_MSGBOX_SCRIPT");
    platform::ResetMessageBoxScript();
    std::error_code error;
    // With the error code, a folder that cannot be removed does not throw out of TearDown.
    std::filesystem::remove_all(folder_, error);
  }

  // The workstation's main window, as the host link knows it.
  platform::Hwnd MakeMainWindow() {
    platform::WndClass wc;
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "UiTestMain";
    platform::RegisterClass(wc);
    // The toolbar picture test finds its screenshot by this title.
    platform::Hwnd main = platform::CreateWindowEx(0, "UiTestMain", "NARV", platform::WS_OVERLAPPEDWINDOW | platform::WS_VISIBLE,
                                                   0, 0, 1024, 700, 0, 0, 0, nullptr);
    HostLink().mainWindow = main;
    return main;
  }

  void Script(std::string_view rules) {
    std::filesystem::path file = folder_ / "answers.script";
    // The temporary stream closes at the end of the statement, so the rules are fully written
    // before the variable points to them.
    std::ofstream(file) << rules;
    setenv("KDP_MSGBOX_SCRIPT", file.c_str(), 1);
    platform::ResetMessageBoxScript();
  }

  // Gives an empty string when no transcript has been written.
  std::string Transcript() const {
    std::ifstream in(transcript_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void WriteFile(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    // Replaces earlier content, and binary mode keeps the line ends as given.
    std::ofstream(file, std::ios::binary) << text;
  }

  std::string ReadFile(const std::filesystem::path& file) const {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Being a member, the window system exists before SetUp runs and outlives TearDown, so windows
  // can be used in both.
  platform::ScopedWindowSystem windows_;
  std::filesystem::path folder_;
  std::filesystem::path transcript_;
};

}  // namespace uitest

// The session's wiring in this process over the window model: the lock
// command enabled by the session's hook, the INI library's question and box
// as the workstation shows them, and the password change box reached through
// the main window's table: its dialog keys, message 1224 and its mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/ini_file.h"
#include "ipc/private_messages.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/support/child_process.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/logon/password_change_box.h"
#include "workstation/shell/program/wire_session.h"
#include "workstation/shell/session/session_state.h"

namespace {

namespace fs = std::filesystem;

// The main window's procedure without its creation (which needs a whole installation).
platform::LResult TestMainProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::WM_CREATE) return 0;
  return MainWndProc(hwnd, message, wParam, lParam);
}

class WireSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kdp_wiring_" + testsupport::UniqueNamespace());
    fs::create_directories(folder_);
    boxLog_ = folder_ / "boxes.log";
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    setenv("KDP_MSGBOX_LOG", boxLog_.c_str(), 1);
    unsetenv("KDP_MSGBOX_SCRIPT");
    platform::ResetMessageBoxScript();
    ResetHostLink();
    ResetFrame();
    ResetLogon();
    ResetSession();
    ClearChildWindowCreators();
    Frame().installFolder = folder_;
    platform::WndClass wc;
    wc.lpfnWndProc = TestMainProc;
    wc.lpszClassName = "WiringTestMain";
    platform::RegisterClass(wc);
    main_ = platform::CreateWindowEx(0, "WiringTestMain", "NARV", platform::WS_OVERLAPPEDWINDOW, 0, 0, 640, 455, 0,
                                     0, 0, nullptr);
    Frame().mainWindow = main_;
    HostLink().mainWindow = main_;
    Logon().mainWindow = main_;
    WireSession(Frame().parts, Session().hooks);
  }
  void TearDown() override {
    // The main window's end posts the end of the loop: this thread's queue is left empty.
    platform::DestroyWindow(main_);
    platform::Message left;
    while (platform::PeekMessage(&left, 0, 0, 0, platform::PM_REMOVE)) {
    }
    SetIniFileHooks({});
    ClearChildWindowCreators();
    ResetSession();
    ResetLogon();
    ResetFrame();
    ResetHostLink();
    unsetenv("KDP_MSGBOX_LOG");
    unsetenv("KDP_MSGBOX_SCRIPT");
    platform::ResetMessageBoxScript();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string Boxes() const {
    std::ifstream in(boxLog_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Script(const std::string& rules) {
    const fs::path script = folder_ / "answers.txt";
    std::ofstream(script) << rules;
    setenv("KDP_MSGBOX_SCRIPT", script.c_str(), 1);
    platform::ResetMessageBoxScript();
  }
  // A key as the message loop hands it to the modeless dialogs.
  int Key(platform::Hwnd target, platform::WParam key) {
    platform::Message message;
    message.hwnd = target;
    message.message = platform::WM_KEYDOWN;
    message.wParam = key;
    return PreTranslateDialogs(message);
  }
  std::string ReplyLine(platform::Hwnd box) {
    char text[80] = {};
    platform::GetDlgItemText(box, kChangeReplyLine, text, sizeof text);
    return text;
  }
  // What the log-on box's "Change &Password" does.
  platform::Hwnd OpenLogonPasswordChange() {
    const platform::Hwnd box = Logon().hooks.createChangePasswordBox();
    Logon().passwordChangeMode = kPasswordModeLogon;
    platform::SendMessage(box, ipc::AM_SHOW_HIDE, 0, 0);
    return box;
  }

  platform::ScopedWindowSystem windows_;
  fs::path folder_;
  fs::path boxLog_;
  platform::Hwnd main_ = 0;
};

TEST_F(WireSessionTest, TheLogOnEnablesTheLockCommand) {
  // As the main window's creation appends it: greyed.
  const platform::HMenu menu = platform::GetSystemMenu(main_, false);
  ASSERT_NE(menu, 0u);
  platform::AppendMenu(menu, platform::MF_STRING | platform::MF_GRAYED, kLockWorkstationCommand, "&Lock Workstation ...");
  ASSERT_TRUE(platform::GetMenuState(menu, kLockWorkstationCommand, platform::MF_BYCOMMAND) & platform::MF_GRAYED);
  ASSERT_TRUE(Session().hooks.enableLockCommand);
  Session().hooks.enableLockCommand();
  EXPECT_EQ(platform::GetMenuState(menu, kLockWorkstationCommand, platform::MF_BYCOMMAND) & platform::MF_GRAYED, 0u);
}

TEST_F(WireSessionTest, AMissingSettingsFileAsksAndYesMakesItAnewForTheSettingsWindow) {
  const fs::path missing = folder_ / "Narv.ini";
  const std::string question = IniFileMissingText(folder_);
  EXPECT_EQ(question, "NARV.ini not present, either copy your old narv.ini in path " + folder_.string() +
                          " or create new one \nWould you like to create new NARV.ini");
  char value[16] = {};
  // No: the default text, result 0, no file.
  Script("\"Narv.ini Error\" -> NO once\n\"Narv.ini Error\" -> YES\n"
         "dialog \"Configuration Settings\" -> 9046\n");
  EXPECT_EQ(ReadIniValue("RSC", "SubTrdId", "0", value, sizeof value, missing.c_str()), 0);
  EXPECT_STREQ(value, "0");
  EXPECT_FALSE(fs::exists(missing));
  // Yes: the file is made, the settings window runs modally on it (closed
  // here without a save), and the file is read (empty, so the default again).
  EXPECT_EQ(ReadIniValue("RSC", "SubTrdId", "0", value, sizeof value, missing.c_str()), 16) << Boxes();
  EXPECT_TRUE(fs::exists(missing));
  const std::string boxes = Boxes();
  EXPECT_EQ(boxes.find("by=default"), std::string::npos) << boxes;
  size_t asked = 0;
  for (size_t at = boxes.find("caption=\"Narv.ini Error\""); at != std::string::npos;
       at = boxes.find("caption=\"Narv.ini Error\"", at + 1))
    ++asked;
  EXPECT_EQ(asked, 2u) << boxes;
  EXPECT_NE(boxes.find("buttons=YESNO"), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("icon=EXCLAMATION"), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("caption=\"Configuration Settings\" template=\"CONFIGURATIONSETTINGS\" opened"), std::string::npos)
      << boxes;
  // A file that exists is read without a question.
  std::ofstream(missing) << "[RSC]\nSubTrdId=7\n";
  EXPECT_EQ(ReadIniValue("RSC", "SubTrdId", "0", value, sizeof value, missing.c_str()), 16);
  EXPECT_STREQ(value, "7");
  EXPECT_EQ(Boxes(), boxes);
}

TEST_F(WireSessionTest, AnEmptySettingsFileIsNotRewrittenAndSaysSo) {
  const fs::path empty = folder_ / "KDP.INI";
  std::ofstream(empty).close();
  EXPECT_EQ(UpdateIniValue("Login Settings", "MEMBERID", "1001", empty.c_str()), 0);
  EXPECT_EQ(fs::file_size(empty), 0u);
  const std::string boxes = Boxes();
  EXPECT_NE(boxes.find("caption=\"ERROR\" text=\"Error in INI file read operation\""), std::string::npos) << boxes;
}

TEST_F(WireSessionTest, ThePasswordChangeBoxIsTheMainWindowsWithItsKeys) {
  const platform::Hwnd box = OpenLogonPasswordChange();
  ASSERT_NE(box, 0u);
  EXPECT_EQ(ChildWindow("PASSWORDCHANGE"), box);
  EXPECT_EQ(Logon().changePasswordBox, box);
  EXPECT_TRUE(platform::IsWindowVisible(box));
  // Enter in a field presses "&Change": the first check answers in the reply line.
  EXPECT_EQ(Key(platform::GetDlgItem(box, kChangeOldPasswordEdit), platform::VK_RETURN), 1);
  EXPECT_EQ(ReplyLine(box), "Old Passwd can not be blank");
  // Escape closes it: it hides, asks the main window (1224, 1) and is destroyed.
  EXPECT_EQ(Key(platform::GetDlgItem(box, kChangeOldPasswordEdit), platform::VK_ESCAPE), 1);
  EXPECT_FALSE(platform::IsWindow(box));
  EXPECT_EQ(ChildWindow("PASSWORDCHANGE"), 0u);
  EXPECT_EQ(Logon().changePasswordBox, 0u);
  // The next opening makes it anew, with empty fields.
  const platform::Hwnd again = OpenLogonPasswordChange();
  EXPECT_NE(again, 0u);
  EXPECT_EQ(ChildWindow("PASSWORDCHANGE"), again);
  EXPECT_EQ(ReplyLine(again), "");
}

TEST_F(WireSessionTest, ClosingTheLimitWindowsSparesALogOnPasswordChange) {
  const platform::Hwnd box = OpenLogonPasswordChange();
  ASSERT_NE(box, 0u);
  platform::SendMessage(main_, ipc::kMainCloseWindows, 0, 7);
  EXPECT_TRUE(platform::IsWindow(box));
  EXPECT_EQ(ChildWindow("PASSWORDCHANGE"), box);
  // A trade-limit password change goes with them.
  Logon().passwordChangeMode = kPasswordModeTradeLimit;
  platform::SendMessage(main_, ipc::kMainCloseWindows, 0, 7);
  EXPECT_FALSE(platform::IsWindow(box));
  EXPECT_EQ(ChildWindow("PASSWORDCHANGE"), 0u);
  EXPECT_EQ(Logon().changePasswordBox, 0u);
}

}  // namespace

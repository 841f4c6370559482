// The workstation side of a log-on test: a fresh window system, host link and
// log-on state in a namespace of its own, real shared objects, a temporary
// installation (site file, user file, window positions), and a stand-in main
// window that does what the main window does on Zelm's link reports. The
// fake Zelm runs as a child process of this binary and is reached by its
// thread, as the host link tests reach it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/files/profile.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/peers/fake_zelm.h"
#include "testing/support/child_process.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/connection_status_box.h"
#include "workstation/shell/logon/logon_box.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/ui/ui_state.h"
#include "workstation/shell/ui/window_positions.h"

namespace logontest {

// Each test gets its own namespace, temporary folder and reset link and log-on state, and its own
// thread plays the main thread. Messages for the fake Zelm leave through the link's postMessage
// service, which knows them by this handle, records them and passes them to the child's thread.
// Answers come back as thread messages, which RunMainThread takes out and hands to
// OnConnectionStatus. StartZelm needs the namespace and thread id that SetUp stored, and a test
// starts it before the first press whose message the child must receive.
inline constexpr platform::Hwnd kZelmWindow = 0x7001;
inline constexpr const char* kPassword = "Kdp@2026";

// Reads the raw bytes without newline conversion; a file that cannot be opened gives an empty
// string.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces earlier contents. The unnamed stream closes at the end of its statement, so the text is
// on file before the function returns.
inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// What the stand-in main window saw.
struct MainWindowLog {
  std::vector<std::pair<platform::WParam, platform::LParam>> linkStates;
  int repliesAnnounced = 0;
};

// Points at the running fixture's log from the end of SetUp to the start of TearDown; while it is
// null, reports are handled but not recorded.
inline MainWindowLog* g_mainLog = nullptr;

// The main window's reaction to a link report, as the log-on road needs it.
inline void OnConnectionStatus(platform::WParam state, platform::LParam code) {
  LogonState& s = Logon();
  if (g_mainLog) g_mainLog->linkStates.emplace_back(state, code);
  const auto w = static_cast<int32_t>(state);
  if (w == ipc::kLinkUp) {
    platform::EnableWindow(platform::GetDlgItem(s.logonBox, kLogonButton), true);
    s.connectedFlag = 1;
    ShowConnectionStatus(w, static_cast<int32_t>(code));
    // A link that comes up during a running session is only shown; without a session it leads
    // straight to the log-on. The flags are set before the press because SendMessage runs the
    // box's handler before it returns.
    if (!s.sessionReadyFlag) {
      s.automaticLogonFlag = 1;
      platform::EnableWindow(platform::GetDlgItem(s.logonBox, kLogonMemberIdEdit), false);
      platform::SendMessage(s.logonBox, platform::WM_COMMAND, kLogonButton, 0);
    }
  } else {
    ShowConnectionStatus(w, static_cast<int32_t>(code));
  }
}

inline platform::LResult MainProc(platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
  return platform::DefWindowProc(h, m, w, l);
}

class LogonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id separates test programs running side by side, the counter separates tests
    // within one: the second test of process 4711 uses kdp_logon_4711_2.
    folder_ = std::filesystem::temp_directory_path() /
              ("kdp_logon_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "PROFILE");
    WriteFile(folder_ / "Narv.ini",
              "[RSC]\nEQTHOST1=127.0.0.1\nEQTPORT1=7001\nDERHOST1=127.0.0.1\nDERPORT1=7002\n"
              "QELHOST1=127.0.0.1\nQELPORT1=7003\nGAQPort=6001\n");
    // These ids give the connect value the fake Zelm checks: 1001 * 1000 + 101 = 1001101.
    WriteFile(folder_ / "PROFILE" / "KDP.INI", "[Login Settings]\nMEMBERID=1001\nTRADERID=101\nWITHEQT=TRUE\n");

    namespace_ = testsupport::UniqueNamespace();
    setenv("KDP_NAMESPACE", namespace_.c_str(), 1);
    setenv("KDP_WAIT_LOGOFF_PENDING_MS", "0", 1);
    setenv("KDP_MSGBOX_LOG", (folder_ / "boxes.log").c_str(), 1);
    // An earlier test's Script call may have left the variable pointing into a folder that is
    // already deleted.
    unsetenv("KDP_MSGBOX_SCRIPT");
    platform::ResetMessageBoxScript();
    ASSERT_TRUE(platform::ProcessChannel::Instance().Start());

    ResetHostLink();
    ResetLogon();
    ResetWorkstationUi();
    // The child posts its reports to this thread, so RunMainThread has to be called on the thread
    // that ran SetUp.
    mainThread_ = platform::CurrentThreadId();
    platform::ThreadQueue::Current();
    HostLinkState& link = HostLink();
    link.zelmWindow = kZelmWindow;
    link.services.postMessage = [this](platform::Hwnd hwnd, uint32_t message, platform::WParam w,
                                       platform::LParam l) {
      if (hwnd == kZelmWindow) {
        // Recorded before the thread check, so a test sees the post even when no child is running
        // and the service returns false.
        zelmPosts_.push_back({message, l});
        return zelmThread_ != 0 && platform::PostThreadMessage(zelmThread_, message, w, l);
      }
      return hwnd != 0 && platform::PostMessage(hwnd, message, w, l);
    };
    link.services.log = [this](std::string_view line) { logLines_.emplace_back(line); };
    // A fatal failure here skips the test body but still runs TearDown. The slots set up next lie
    // in these shared objects, so the order is fixed.
    ASSERT_EQ(CreateSharedObjects(), 1);
    InitRequestSlots();
    InitCmwSlots();

    platform::WndClass wc;
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "LogonTestMain";
    platform::RegisterClass(wc);
    mainWindow_ = platform::CreateWindowEx(0, "LogonTestMain", "NARV", platform::WS_OVERLAPPEDWINDOW, 0, 0, 1024,
                                           768, 0, 0, 0, nullptr);
    ASSERT_NE(mainWindow_, 0u);
    link.mainWindow = mainWindow_;

    LogonState& s = Logon();
    s.mainWindow = mainWindow_;
    s.siteFile = (folder_ / "Narv.ini").string();
    s.userFile = (folder_ / "PROFILE" / "KDP.INI").string();
    s.installFolder = folder_;
    SetWndPosPath(folder_);
    g_mainLog = &mainLog_;
    // Beeps are counted for the whole process; starting at zero lets a test compare with an exact
    // number.
    platform::ResetBeepCount();
  }

  void TearDown() override {
    g_mainLog = nullptr;
    // The windows save their places while the installation is still there.
    for (platform::Hwnd window : platform::GetTopLevelWindows()) platform::DestroyWindow(window);
    ResetLogon();
    ResetHostLink();
    // With an error code, a folder that cannot be removed does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  platform::Hwnd MakeBox() {
    const platform::Hwnd box = CreateLogonBox(mainWindow_);
    EXPECT_NE(box, 0u);
    return box;
  }
  platform::Hwnd Item(int id) const { return platform::GetDlgItem(Logon().logonBox, id); }
  std::string Text(int id) const { return platform::GetDlgItemText(Logon().logonBox, id); }
  // Sent, not posted: the box has finished handling the press when this returns, so tests can
  // check the outcome on the next line.
  void Press() { platform::SendMessage(Logon().logonBox, platform::WM_COMMAND, kLogonButton, 0); }
  void ShowOrHide() { platform::SendMessage(Logon().logonBox, ipc::AM_SHOW_HIDE, 0, 0); }

  std::string UserValue(const char* section, const char* key) const {
    char out[64] = {};
    platform::GetPrivateProfileString(section, key, "<none>", out, sizeof out, Logon().userFile.c_str());
    return out;
  }

  // The rules must be on file and the variable set before the reset, so that the next message box
  // works from the new rules.
  void Script(const std::string& rules) {
    WriteFile(folder_ / "script.txt", rules);
    setenv("KDP_MSGBOX_SCRIPT", (folder_ / "script.txt").c_str(), 1);
    platform::ResetMessageBoxScript();
  }

  int BusySlots() const {
    int busy = 0;
    for (const ipc::RequestSlot& slot : HostLink().requestView->slots) busy += slot.status == ipc::kSlotBusy;
    return busy;
  }

  // Runs the main thread: window messages are dispatched, Zelm's thread
  // messages go to the stand-in main window. Until `done` or 20 s.
  bool RunMainThread(const std::function<bool()>& done) {
    const platform::TimePoint deadline = platform::Now() + platform::seconds(20);
    // Checked again after every message, so the loop stops at the first one that fulfils the
    // condition and leaves later ones queued.
    while (!done()) {
      if (platform::Now() >= deadline) return false;
      platform::Message m;
      if (platform::PeekMessage(&m, 0, 0, 0, platform::PM_REMOVE)) {
        // Thread messages carry no window, so DispatchMessage could not deliver them; the two
        // kinds known here are handled by hand and others without a window are dropped.
        if (m.hwnd == 0 && m.message == ipc::AM_CONNECTION_STATUS) {
          OnConnectionStatus(m.wParam, m.lParam);
        } else if (m.hwnd == 0 && m.message == ipc::AM_REPLY_READY) {
          ++mainLog_.repliesAnnounced;
        } else if (m.hwnd != 0) {
          platform::TranslateMessage(&m);
          platform::DispatchMessage(&m);
        }
        continue;
      }
      // The wait is kept to 20 ms because the condition may depend on shared memory, which can
      // change without a message arriving.
      platform::ThreadQueue::Current().Wait(platform::Now() + platform::milliseconds(20));
    }
    return true;
  }

  testsupport::ChildProcess StartZelm(const std::string& role,
                                      std::vector<std::pair<std::string, std::string>> env = {}) {
    env.emplace_back("KDP_NAMESPACE", namespace_);
    env.emplace_back(testpeers::kWorkstationThreadVariable, std::to_string(mainThread_));
    testsupport::ChildProcess child = testsupport::ChildProcess::Start(role, env);
    // Until the child has published its thread id, posts to Zelm have nowhere to go; waiting here
    // lets a test press the button right after this call.
    zelmThread_ = testpeers::WaitForFakeZelmThread(platform::seconds(10));
    EXPECT_NE(zelmThread_, 0u);
    return child;
  }
  void StopZelm() {
    if (zelmThread_) platform::PostThreadMessage(zelmThread_, testpeers::kFakeZelmQuit, 0, 0);
  }

  struct Post {
    uint32_t message;
    platform::LParam lParam;
  };

  // gtest builds a new fixture object for each test, so only a static member can keep counting.
  inline static int counter_ = 0;
  // Declared before the other instance members, so it is built first and destroyed last.
  platform::ScopedWindowSystem system_;
  std::filesystem::path folder_;
  std::string namespace_;
  platform::ThreadId mainThread_ = 0;
  platform::ThreadId zelmThread_ = 0;
  platform::Hwnd mainWindow_ = 0;
  std::vector<Post> zelmPosts_;
  std::vector<std::string> logLines_;
  MainWindowLog mainLog_;
};

}  // namespace logontest

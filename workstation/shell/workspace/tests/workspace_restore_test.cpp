// The restore thread against a main window of its own that acknowledges late,
// never, or at once, and a session that ends while the thread waits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/kernel/clock.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_template.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/support/test_waits.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/workspace/workspace.h"

namespace {

using platform::Hwnd;

// Posted by MainProc to its own window, so the acknowledgement is set in a later dispatch than the
// command that asked for it.
constexpr uint32_t kAckLater = platform::WM_USER + 1;

// MainProc fills these on the main thread, where the tests also read them, so they carry no lock.
// SetUp clears both commands and flag for each test.
std::vector<int> g_commands;
bool g_ended = false;
platform::Hwnd g_scripHelp = 0;

// 1 on WM_INITDIALOG accepts the default focus; 0 leaves other messages to the dialog manager.
intptr_t QuietDialog(Hwnd, uint32_t message, platform::WParam, platform::LParam) {
  return message == platform::WM_INITDIALOG ? 1 : 0;
}

// 1428's window, made on the main thread as the scrip help is.
void OpenScripHelp() {
  static const platform::DialogTemplate t{"SCRIPHELP", "Scrip Help", platform::WS_POPUP | platform::WS_CAPTION,
                                          {platform::dlg::CheckBox("5L", 1892)}};
  // Made on the first 1428 only, later ones show the same window. TearDown zeroes the handle so
  // that the next test creates its own.
  if (g_scripHelp == 0) g_scripHelp = platform::CreateDialog(t, 0, QuietDialog);
  platform::ShowWindow(g_scripHelp, platform::SW_SHOW);
}

platform::LResult MainProc(Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  switch (message) {
    case platform::WM_COMMAND: {
      // The low word is the command id; the mask drops the notification code in the high word.
      const int command = static_cast<int>(wParam & 0xFFFF);
      g_commands.push_back(command);
      if (command == 1418) HostLink().workspaceLoadAck.Set();                 // at once
      if (command == 1428) {
        OpenScripHelp();
        HostLink().workspaceLoadAck.Set();
      }
      // The thread's blocking send returns before this message is dispatched, so the
      // acknowledgement arrives once the thread has moved on to its wait.
      if (command == 1420) platform::PostMessage(hwnd, kAckLater, 0, 0);       // after the command's handling
      return 0;                                                                // 1444: never
    }
    case kAckLater:
      HostLink().workspaceLoadAck.Set();
      return 0;
    case ipc::kMainWorkspaceRestoreEnded:
      g_ended = true;
      return 0;
    default:
      return platform::DefWindowProc(hwnd, message, wParam, lParam);
  }
}

class WorkspaceRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_commands.clear();
    g_ended = false;
    ResetFrame();
    ResetWorkspace();
    static bool registered = false;
    // A window class can be registered once per process while the fixture is built per test.
    // Storing the result means a failed registration is tried again by the next test.
    if (!registered) {
      platform::WndClass wc;
      wc.lpfnWndProc = MainProc;
      wc.hInstance = 1;
      wc.lpszClassName = "WorkspaceTestMain";
      registered = platform::RegisterClass(wc);
    }
    main_ = platform::CreateWindowEx(0, "WorkspaceTestMain", "NARV", 0, 0, 0, 100, 100, 0, 0, 1, nullptr);
    Frame().mainWindow = main_;
    // Any value from 0 up lets the thread send its commands; a negative one makes it give up.
    HostLink().lastRequestSlot = 0;
    ResetWorkspaceWindowTable(Workspace().tables);
    ResetWorkspaceOptions(Workspace().tables);
  }
  void TearDown() override {
    // The thread is joined first, while the windows it sends messages to still exist.
    StopWorkspaceRestore();
    if (g_scripHelp != 0) platform::DestroyWindow(g_scripHelp);
    g_scripHelp = 0;
    // With a bound of zero Pump still empties the queue once, because its deadline is tested at
    // the end of the loop. Messages left over are dispatched before main_ goes.
    Pump([] { return false; }, std::chrono::milliseconds(0));
    platform::DestroyWindow(main_);
    unsetenv("KDP_WAIT_WORKSPACE_WINDOW_MS");
  }

  void Show(std::initializer_list<size_t> entries) {
    for (size_t e : entries) Workspace().tables.windows[e].shown = '1';
  }
  void Start() {
    // A stop leaves the flag set, and a thread started with it set would leave its loop before the
    // first entry.
    Workspace().stopRestore = false;
    Workspace().restoreThread =
        platform::Thread::Start("WorkspaceLoad", [] { WorkspaceRestoreThread(kWorkspaceThreadFirst); });
    ASSERT_TRUE(Workspace().restoreThread.IsStarted());
  }
  // Runs the main window's messages until `done` or the bound.
  template <class Done>
  bool Pump(Done done, std::chrono::milliseconds bound = testsupport::ScaledTestWait(std::chrono::seconds(20))) {
    // The thread's SendMessage blocks until this thread handles it, so a test that waited without
    // pumping would hold the restore at its first command. The condition is tested after each
    // drained queue and once more at the deadline.
    const auto deadline = platform::Now() + bound;
    do {
      platform::Message m;
      while (platform::PeekMessage(&m, 0, 0, 0, platform::PM_REMOVE)) platform::DispatchMessage(&m);
      if (done()) return true;
      platform::SleepFor(std::chrono::milliseconds(2));
    } while (platform::Now() < deadline);
    return done();
  }
  // The tests call this after the end message has arrived; by then the thread has written its last
  // line.
  static bool Logged(const std::string& part) {
    for (const std::string& line : Workspace().log)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  Hwnd main_ = 0;
};

TEST_F(WorkspaceRestoreTest, OpensOneAfterAnotherGivesUpOnTheSilentOneAndReportsItsEnd) {
  setenv("KDP_WAIT_WORKSPACE_WINDOW_MS", "200", 1);
  Show({kWsNews, kWsTrades, kWsCollateral, kWsOptionCalculator});
  Start();
  ASSERT_TRUE(Pump([] { return g_ended; }));
  // Commands follow the order of the table's entries. 1420 is acknowledged late but within 200 ms,
  // 1418 at once, 1444 runs into the limit, and 119 is a step that does not wait, so only 1444's
  // window is logged.
  EXPECT_EQ(g_commands, (std::vector<int>{1420, 1418, 1444, 119}));
  EXPECT_TRUE(Logged("COLLADDITION did not acknowledge in 200 ms"));
  EXPECT_FALSE(Logged("NEWS"));
  EXPECT_FALSE(Workspace().restoreRunning);
}

// The scrip help's "5L" is ticked by a message from the thread, once the
// window its command made is there.
TEST_F(WorkspaceRestoreTest, TheThreadTicksTheReopenedScripHelpsBox) {
  Show({kWsScripHelp});
  Workspace().tables.options[kOptSrpHlp5L].state = 'Y';
  Start();
  // The tick is sent between the command and the wait for its acknowledgement, so the box is
  // settled before the end is posted.
  ASSERT_TRUE(Pump([] { return g_ended; }));
  ASSERT_NE(g_scripHelp, 0u);
  EXPECT_EQ(platform::IsDlgButtonChecked(g_scripHelp, 1892), platform::BST_CHECKED);
}

TEST_F(WorkspaceRestoreTest, NoFreeRequestSlotSkipsTheRest) {
  // The slot is tested before the first shown entry's command, so none is sent, yet the end is
  // still posted because no stop was asked for.
  HostLink().lastRequestSlot = -1;
  Show({kWsNews, kWsTrades});
  Start();
  ASSERT_TRUE(Pump([] { return g_ended; }));
  EXPECT_TRUE(g_commands.empty());
  EXPECT_TRUE(Logged("no free request slot"));
}

// The session ends while the thread waits for a window that never answers:
// the stop wakes it, joins it at once and no end is reported.
TEST_F(WorkspaceRestoreTest, ASessionEndingMidRestoreStopsTheThreadWithoutItsEnd) {
  // Ten minutes is far beyond Pump's bound, so running out of time cannot be what ends the wait
  // here.
  setenv("KDP_WAIT_WORKSPACE_WINDOW_MS", "600000", 1);
  Show({kWsCollateral, kWsOptionCalculator});
  Start();
  ASSERT_TRUE(Pump([] { return !g_commands.empty(); }));
  // Pump tests its condition between dispatches, so 1444's handling is complete here and the
  // thread needs no further message handled in order to finish.
  StopWorkspaceRestore();
  EXPECT_FALSE(Workspace().restoreRunning);  // it ended within the stop's bounded join
  EXPECT_FALSE(Workspace().restoreThread.IsStarted());
  // Gives an end message posted by mistake 50 ms to show up before the check.
  Pump([] { return g_ended; }, std::chrono::milliseconds(50));
  EXPECT_FALSE(g_ended);
  // 119 is missing because the loop tests the stop flag before it goes on to the option
  // calculator.
  EXPECT_EQ(g_commands, std::vector<int>{1444});
}

}  // namespace

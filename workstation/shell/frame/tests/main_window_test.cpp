// The main window's procedure in this process: the command filter, the
// commands that open windows, the closing by number, the log-off reply and
// the shut-down order, over a window whose creation is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "ipc/private_messages.h"
#include "ipc/request_slots.h"
#include "platform/kernel/clock.h"
#include "platform/window/controls/toolbar.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "testing/support/child_process.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_commands.h"
#include "workstation/shell/frame/main_shutdown.h"
#include "workstation/shell/frame/main_window.h"
#include "workstation/shell/frame/startup.h"
#include "workstation/shell/frame/suite_messages.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/hostlink/ums_threads.h"

namespace {

namespace fs = std::filesystem;

// The main window's procedure without its creation, which needs a whole
// installation (the process tests run that).
platform::LResult TestMainProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  // Returning 0 lets CreateWindowEx finish with a live window; every other message goes to the
  // real procedure.
  if (message == platform::WM_CREATE) return 0;
  return MainWndProc(hwnd, message, wParam, lParam);
}

class MainWindowTest : public ::testing::Test {
 protected:
  // The order matters: the global frame and host-link states are cleared before they are filled,
  // since a later reset would wipe the install folder and the window handles. The toolbar comes
  // last because it needs the main window as its parent.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kdp_frame_" + testsupport::UniqueNamespace());
    fs::create_directories(folder_);
    boxLog_ = folder_ / "boxes.log";
    setenv("KDP_NAMESPACE", testsupport::UniqueNamespace().c_str(), 1);
    setenv("KDP_MSGBOX_LOG", boxLog_.c_str(), 1);
    unsetenv("KDP_MSGBOX_SCRIPT");
    // The script is reset after each change of KDP_MSGBOX_SCRIPT, here, in TearDown and in Script,
    // so the answers of one test do not carry over into the next.
    platform::ResetMessageBoxScript();
    ResetHostLink();
    ResetFrame();
    ClearChildWindowCreators();
    Frame().installFolder = folder_;
    platform::WndClass wc;
    wc.lpfnWndProc = TestMainProc;
    wc.lpszClassName = "FrameTestMain";
    platform::RegisterClass(wc);
    main_ = platform::CreateWindowEx(0, "FrameTestMain", "NARV", platform::WS_OVERLAPPEDWINDOW, 0, 0, 640, 455, 0, 0,
                                     0, nullptr);
    Frame().mainWindow = main_;
    HostLink().mainWindow = main_;
    Frame().toolbar = CreateFrameToolbar(main_);
  }
  // Runs before the fixture's members are destroyed, so windows_ still exists while the global
  // states are cleared. The error_code overload keeps a failed removal of the folder from
  // throwing.
  void TearDown() override {
    ResetFrame();
    ResetHostLink();
    unsetenv("KDP_MSGBOX_LOG");
    unsetenv("KDP_MSGBOX_SCRIPT");
    platform::ResetMessageBoxScript();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // SendMessage runs the window procedure before it returns, so a test can check the effect on its
  // next line.
  void Command(int id) { platform::SendMessage(main_, platform::WM_COMMAND, static_cast<platform::WParam>(id), 0); }
  // Reads the whole log afresh at each call. The log grows through a test, so a search also finds
  // the boxes of earlier steps; with no log written yet the result is empty and a find gives npos.
  std::string Boxes() const {
    std::ifstream in(boxLog_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A rule is the quoted box title, the quoted text and the answer after the arrow, one per line.
  // Each call overwrites the file, so all the rules a test needs at one time must be passed
  // together.
  void Script(const std::string& rules) {
    const fs::path script = folder_ / "answers.txt";
    std::ofstream(script) << rules;
    setenv("KDP_MSGBOX_SCRIPT", script.c_str(), 1);
    platform::ResetMessageBoxScript();
  }

  platform::ScopedWindowSystem windows_;
  fs::path folder_;
  fs::path boxLog_;
  platform::Hwnd main_ = 0;
};

TEST_F(MainWindowTest, BeforeSessionReadyADroppedCommandUnchecksAllButFourButtons) {
  platform::Toolbar toolbar(Frame().toolbar);
  // Every button starts checked, so the loop after the dropped command can tell the ones it
  // cleared from the four it left alone.
  for (int button : ToolbarCommands()) toolbar.Check(button, true);
  const platform::Hwnd orderEntry = CreateChildWindow("ORDERENTRY");
  Command(1406);
  EXPECT_FALSE(platform::IsWindowVisible(orderEntry));
  for (int button : ToolbarCommands()) {
    const bool kept = button == 1404 || button == 1419 || button == 1427 || button == 1428;
    EXPECT_EQ(toolbar.IsChecked(button), kept) << button;
  }
  // F1 still opens the log-on box.
  Command(1404);
  ASSERT_NE(Frame().logonBox, 0u);
  EXPECT_TRUE(platform::IsWindowVisible(Frame().logonBox));
  EXPECT_EQ(platform::GetWindowText(Frame().logonBox), "System Access");
}

TEST_F(MainWindowTest, AfterSessionReadyCommandsOpenTheirWindows) {
  // These windows exist but are hidden when the commands arrive, so the loop checks that each
  // command shows the window registered under its name.
  for (std::string_view name : CreationChildWindows()) CreateChildWindow(name);
  Frame().sessionReady = 1;
  Frame().traderId = 101;  // a trader, not the administrator terminal
  struct Case {
    int command;
    std::string_view window;
  };
  for (const Case& c : {Case{1406, "ORDERENTRY"}, Case{1407, "PENDINGORDERS"}, Case{1408, "RETURNEDORDERS"},
                        Case{1409, "EXECUTEDORDERS"}, Case{1418, "TRADESINFO"}, Case{1420, "LIST1"},
                        Case{1423, "MPOSITION"}, Case{1424, "CPOSITION"}, Case{7225, "OPTIONCHAIN"}}) {
    Command(c.command);
    EXPECT_TRUE(platform::IsWindowVisible(ChildWindow(c.window))) << c.command;
  }
  // Windows made on first use by their command.
  Command(1419);
  EXPECT_TRUE(platform::IsWindowVisible(ChildWindow("BATLOAD")));
  Command(8085);
  EXPECT_TRUE(platform::IsWindowVisible(ChildWindow("TNSALES")));
}

TEST_F(MainWindowTest, ACommandOfADisabledButtonIsIgnoredFromTheKeyboardToo) {
  const platform::Hwnd pending = CreateChildWindow("PENDINGORDERS");
  Frame().sessionReady = 1;
  Frame().traderId = 101;
  // Command goes straight to the window procedure, as a shortcut key would, and never touches the
  // button. The refusal must therefore come from the procedure looking at the button's state;
  // enabling 1407 again makes the same command work.
  platform::Toolbar(Frame().toolbar).Enable(1407, false);
  Command(1407);
  EXPECT_FALSE(platform::IsWindowVisible(pending));
  platform::Toolbar(Frame().toolbar).Enable(1407, true);
  Command(1407);
  EXPECT_TRUE(platform::IsWindowVisible(pending));
}

TEST_F(MainWindowTest, F8OpensTheOrderEntrySettingsForEveryoneBeforeTheSessionAndCategoryZeroAfter) {
  struct Case {
    int32_t ready;
    int16_t category;
    bool opens;
  };
  // Before the session the category does not matter: 5 and 0 both open. Once ready is 1, 0 opens
  // while 5 and 15 do not.
  for (const Case& c : {Case{0, 5, true}, Case{0, 0, true}, Case{1, 0, true}, Case{1, 5, false}, Case{1, 15, false}}) {
    // The window is made anew for each case, because one left visible by an earlier case would
    // hide a refusal. In the first round there is nothing to destroy yet, and the call has to
    // accept that.
    DestroyChildWindow("FASTOECONFIG");
    const platform::Hwnd settings = CreateChildWindow("FASTOECONFIG");
    Frame().sessionReady = c.ready;
    Frame().userCategory = c.category;
    Command(9161);
    EXPECT_EQ(platform::IsWindowVisible(settings), c.opens) << c.ready << "/" << c.category;
  }
}

TEST_F(MainWindowTest, ToolTipsFollowTheOrderModeAndTheLogOn) {
  EXPECT_EQ(ToolTipText(1404), "Logon  F1");
  EXPECT_EQ(ToolTipText(1418), "Saudas  (Shift+F1)");
  // The four fields change together, so the texts below show their joint result and not which
  // field decides which text.
  Frame().fastOrderMode = 1;
  Frame().marketData = 1;
  Frame().logonAccepted = 1;
  Frame().traderId = 200;
  EXPECT_EQ(ToolTipText(1404), "Fast Order Entry (Buy)  F1");
  EXPECT_EQ(ToolTipText(1406), "TouchLine  (Ctrl+F2)");
  EXPECT_EQ(ToolTipText(1418), "Admin (Shift+F1)");
  EXPECT_EQ(ToolTipText(1439), "Change Password(Ctrl + F9)");
  // An id without a tip gives an empty text, not an error.
  EXPECT_EQ(ToolTipText(4711), "");
  // The toolbar asks its owner.
  EXPECT_EQ(platform::Toolbar(Frame().toolbar).Tip(1407), "Pending Orders  F4");
}

TEST_F(MainWindowTest, TheKeyboardTableTakesTheFirstOfTheDoubleCtrlAltW) {
  const auto& table = KbdTable1();
  EXPECT_EQ(table.size(), 50u);
  // The search looks at the key alone and stops at the first W entry, whatever its modifiers.
  // Putting another W entry ahead of it would make this check fail.
  auto first = std::find_if(table.begin(), table.end(), [](const platform::Accel& a) { return a.key == 'W'; });
  ASSERT_NE(first, table.end());
  EXPECT_EQ(first->cmd, 8090);
}

TEST_F(MainWindowTest, CloseWindowsByNumberDestroysTheLimitWindowsEvenWithoutTradeLimits) {
  const platform::Hwnd reset = CreateChildWindow("RESETPASSWORD");
  const platform::Hwnd index = CreateChildWindow("INDEX");
  // The number in lParam selects the windows to close: 4 leaves both of these alone, 7 destroys
  // RESETPASSWORD and 5 destroys INDEX.
  platform::SendMessage(main_, ipc::kMainCloseWindows, 0, 4);
  EXPECT_TRUE(platform::IsWindow(reset));
  EXPECT_TRUE(platform::IsWindow(index));
  platform::SendMessage(main_, ipc::kMainCloseWindows, 0, 7);
  EXPECT_FALSE(platform::IsWindow(reset));
  // The lookup by name must forget the window as well, or later callers would be handed a dead
  // handle.
  EXPECT_EQ(ChildWindow("RESETPASSWORD"), 0u);
  platform::SendMessage(main_, ipc::kMainCloseWindows, 0, 5);
  EXPECT_FALSE(platform::IsWindow(index));
  // Made anew on the next use.
  EXPECT_NE(CreateChildWindow("INDEX"), 0u);
}

TEST_F(MainWindowTest, SessionFlagsComeFromTheirOwnersAndOnlyChangesGoBack) {
  SessionFlags owner;  // where the log-on and the session keep them
  owner.sessionReady = 1;
  owner.traderId = 101;
  owner.logonAccepted = 1;
  owner.marketData = 1;
  std::vector<std::pair<SessionFlags, SessionFlags>> pushes;
  // The pull overwrites the frame's flags with the owner's, so this test sets its values in owner;
  // set in Frame() directly, they would be lost at the next message.
  Frame().parts.pullSessionFlags = [&](SessionFlags& f) { f = owner; };
  Frame().parts.pushSessionFlags = [&](const SessionFlags& b, const SessionFlags& a) { pushes.push_back({b, a}); };
  const platform::Hwnd orderEntry = CreateChildWindow("ORDERENTRY");
  Command(1406);  // the owner says the session is ready
  EXPECT_TRUE(platform::IsWindowVisible(orderEntry));
  // Taking in the owner's values does not count as a change, so a command that alters no flag
  // pushes nothing.
  EXPECT_TRUE(pushes.empty());
  // A log-off reply: the frame's changes go back, once, from the outermost message.
  uint8_t reply[56] = {};
  const int32_t code = 1132;
  // The reply is a plain byte buffer with its code in the first four bytes; memcpy fills it
  // without relying on alignment.
  std::memcpy(reply, &code, 4);
  platform::SendMessage(main_, ipc::kMainLogoff, ipc::AM_REPLY_READY, reinterpret_cast<platform::LParam>(reply));
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].first.logonAccepted, 1);
  EXPECT_EQ(pushes[0].second.logonAccepted, 0);
  EXPECT_EQ(pushes[0].second.sessionReady, 0);
  EXPECT_EQ(pushes[0].second.marketData, 0);
  // The log-off clears three flags but keeps the trader id, so the push still carries 101.
  EXPECT_EQ(pushes[0].second.traderId, 101u);
}

TEST_F(MainWindowTest, TheTimeOffsetLogsFolderIsMadeAndWithoutItTheCreationStops) {
  // "Sub Systems" missing: made, and the log opened (the masters, missing here, stop later).
  EXPECT_FALSE(CreateWorkstation(main_));
  EXPECT_TRUE(fs::exists(folder_ / "Sub Systems" / "ATFILE.txt"));
  EXPECT_EQ(Boxes().find("Can't open ATFILE.txt File"), std::string::npos);
  // Stopped before ResetFrame, so that no thread started by the first creation can run while the
  // state is being cleared.
  StopUmsThreads();
  // A file where the folder should be: the start stops with the message.
  ResetFrame();
  // "blocked" is an ordinary file, so no "Sub Systems" folder can be made beneath it and the log
  // cannot be opened.
  Frame().installFolder = folder_ / "blocked";
  std::ofstream(folder_ / "blocked") << "not a folder";
  EXPECT_FALSE(CreateWorkstation(main_));
  EXPECT_NE(Boxes().find("Can't open ATFILE.txt File"), std::string::npos);
  EXPECT_FALSE(Frame().creationComplete);
}

TEST_F(MainWindowTest, SuiteOnlyMessagesFromOutsideAreDropped) {
  // Both sends carry the same number and parameters; only the route differs. SendMessage leaves
  // the token untouched, while SendFromSuite sets the flag and stores wParam, 1001, as the member
  // id.
  platform::SendMessage(main_, 1186, 1001, 0);
  EXPECT_FALSE(Frame().tokenFlag);
  SendFromSuite(main_, 1186, 1001, 0);
  EXPECT_TRUE(Frame().tokenFlag);
  EXPECT_EQ(Frame().tokenMemberId, 1001u);
}

TEST_F(MainWindowTest, BroadcastNoticesBeforeTheSessionAreIgnored) {
  // With the market-data flag clear the ring is not read (no ring exists here either).
  EXPECT_EQ(platform::SendMessage(main_, ipc::AM_BCAST_READY, 1, 0), 0);
  EXPECT_EQ(platform::SendMessage(main_, platform::WM_TIMER, 4711, 0), 0);
}

TEST_F(MainWindowTest, QueryEndSessionIsRefused) {
  // By the Windows convention, 0 in answer to WM_QUERYENDSESSION refuses the end of the session;
  // the box tells the user why.
  EXPECT_EQ(platform::SendMessage(main_, platform::WM_QUERYENDSESSION, 0, 0), 0);
  EXPECT_NE(Boxes().find("Quit NARV before quitting from Windows"), std::string::npos);
}

TEST(LogoffRequest, SegmentLetterIsTheFirstMatchOfTheFlags) {
  struct Case {
    std::array<int32_t, 3> flags;
    char letter;
  };
  // All eight combinations are covered. Matching has to go from the fullest set down: {1, 0, 1}
  // must give G before a rule for a single flag could claim it as E or C. With no flag set the
  // letter is the NUL character.
  for (const Case& c : {Case{{1, 1, 1}, 'A'}, Case{{1, 0, 1}, 'G'}, Case{{0, 1, 1}, 'H'}, Case{{1, 1, 0}, 'F'},
                        Case{{0, 0, 1}, 'C'}, Case{{0, 1, 0}, 'D'}, Case{{1, 0, 0}, 'E'}, Case{{0, 0, 0}, 0}})
    EXPECT_EQ(LogoffSegmentLetter(c.flags), c.letter);
}

TEST(LogoffRequest, LayoutAndAPasswordThatDoesNotFitItsField) {
  // The layout checked here is the code in bytes 0 to 3, the password from byte 4, the letter in
  // byte 15 and the sub-trader from byte 16. The sub-trader sits in the upper half of its 32 bits,
  // so 7 is read back as 458752.
  const auto request = BuildTraderLogoffRequest("Kdp@2026", 'A', 7);
  int32_t code = 0;
  uint32_t subTrader = 0;
  std::memcpy(&code, request.data(), 4);
  std::memcpy(&subTrader, request.data() + 16, 4);
  EXPECT_EQ(code, 1132);
  EXPECT_STREQ(reinterpret_cast<const char*>(request.data() + 4), "Kdp@2026");
  EXPECT_EQ(request[15], 'A');
  EXPECT_EQ(subTrader, 7u << 16);
  // Eleven bytes hold ten characters and the NUL; nothing runs into the letter.
  const auto longer = BuildTraderLogoffRequest("ABCDEFGHIJKLMNOP", 'E', 0);
  // Of the sixteen characters, A to J fill bytes 4 to 13, and byte 14 keeps the NUL.
  EXPECT_EQ(longer[14], 0);
  EXPECT_EQ(longer[15], 'E');
}

TEST_F(MainWindowTest, DisconnectionOfASegmentThatIsNotLoggedOnDoesNothing) {
  uint8_t notice[56] = {};
  const int32_t code = 1128;
  const int16_t status = -3;
  std::memcpy(notice, &code, 4);
  // The status is a 16-bit value directly after the 32-bit code, so only two bytes are copied at
  // offset 4.
  std::memcpy(notice + 4, &status, 2);
  Frame().sessionReady = 1;
  platform::SendMessage(main_, ipc::kMainLogoff, 1, reinterpret_cast<platform::LParam>(notice));
  EXPECT_EQ(Boxes().find("You are disconnected from Equity."), std::string::npos);
  // The same notice now finds the first segment logged on: it shows the box and clears that flag
  // alone, turning {1, 1, 0} into {0, 1, 0}.
  Frame().segmentLoggedOn = {1, 1, 0};
  platform::SendMessage(main_, ipc::kMainLogoff, 1, reinterpret_cast<platform::LParam>(notice));
  EXPECT_NE(Boxes().find("You are disconnected from Equity."), std::string::npos);
  EXPECT_EQ(Frame().segmentLoggedOn[0], 0);
  EXPECT_EQ(Frame().segmentLoggedOn[1], 1);
  EXPECT_EQ(Frame().sessionReady, 1);  // the session goes on
}

TEST_F(MainWindowTest, LogoffReplyOfAnAcceptedLogOnEndsTheSessionAndClosesTheWindow) {
  Frame().logonAccepted = 1;
  Frame().sessionReady = 1;
  Frame().marketData = 1;
  uint8_t reply[56] = {};
  const int32_t code = 1132;
  const int32_t marketStatus = 4;
  std::memcpy(reply, &code, 4);
  // This reply carries the market status at byte 8, and the frame takes it over even as the
  // session ends.
  std::memcpy(reply + 8, &marketStatus, 4);
  platform::SendMessage(main_, ipc::kMainLogoff, ipc::AM_REPLY_READY, reinterpret_cast<platform::LParam>(reply));
  EXPECT_EQ(Frame().logonAccepted, 0);
  EXPECT_EQ(Frame().sessionReady, 0);
  EXPECT_EQ(Frame().marketData, 0);
  EXPECT_EQ(Frame().marketStatus, 4);
  EXPECT_NE(Boxes().find("You Have Been Logged Off"), std::string::npos);
  platform::Message queued;
  // The handler queues the close and does not destroy the window itself, so the message must still
  // be waiting here. Its wParam of 1 sets it apart from the closes with 0 that the other tests
  // send.
  ASSERT_TRUE(platform::PeekMessage(&queued, main_, platform::WM_CLOSE, platform::WM_CLOSE, platform::PM_REMOVE));
  EXPECT_EQ(queued.wParam, 1u);
}

TEST_F(MainWindowTest, ClosingWithoutALogOnDestroysAtOnceInTheShutDownOrder) {
  platform::SendMessage(main_, platform::WM_CLOSE, 0, 0);
  EXPECT_FALSE(platform::IsWindow(main_));
  EXPECT_EQ(Boxes().find("Are you sure you want to logoff?"), std::string::npos);
  const std::vector<std::string>& steps = Frame().shutdownSteps;
  // An assertion and not an expectation, because front() and back() below need a list that is not
  // empty.
  ASSERT_GE(steps.size(), 5u);
  EXPECT_EQ(steps.front(), "superseded masters");
  // Gives the position of a step in the list. An absent step gives steps.size(), so one missing on
  // the left of EXPECT_LT fails the check.
  auto at = [&](std::string_view step) { return std::find(steps.begin(), steps.end(), step) - steps.begin(); };
  EXPECT_LT(at("companions told to close"), at("child windows told to close"));
  EXPECT_LT(at("child windows told to close"), at("worker threads stopped: collector, trade, monitor"));
  EXPECT_EQ(steps.back(), "NarvMutex released");
  platform::Message quit;
  // Asked for with window 0, since WM_QUIT belongs to the thread's queue and the main window is
  // already gone.
  EXPECT_TRUE(platform::PeekMessage(&quit, 0, platform::WM_QUIT, platform::WM_QUIT, platform::PM_REMOVE));
}

TEST_F(MainWindowTest, ClosingALogOnAsksAndNoKeepsTheSession) {
  Frame().logonAccepted = 1;
  platform::SendMessage(main_, platform::WM_CLOSE, 0, 0);  // headless: the default button, No
  EXPECT_TRUE(platform::IsWindow(main_));
  EXPECT_NE(Boxes().find("Are you sure you want to logoff?"), std::string::npos);
}

TEST_F(MainWindowTest, ConfirmedCloseSendsTheLogoffRequestThenDestroys) {
  // The shared objects and their slots must be ready before the close, because the log-off request
  // is written into the first slot.
  ASSERT_EQ(CreateSharedObjects(), 1);
  InitRequestSlots();
  Script("\"NARV\" \"Are you sure you want to logoff?\" -> YES\n");
  Frame().logonAccepted = 1;
  Frame().segmentLoggedOn = {1, 0, 1};
  Frame().subTraderId = 3;
  Frame().parts.heldLogonPassword = [] { return std::string("Kdp@2026"); };
  platform::SendMessage(main_, platform::WM_CLOSE, 0, 0);
  EXPECT_FALSE(platform::IsWindow(main_));
  const std::vector<std::string>& steps = Frame().shutdownSteps;
  auto sent = std::find(steps.begin(), steps.end(), "log-off request sent");
  ASSERT_NE(sent, steps.end());
  // The request has to go out before the shut-down proper begins, whose first step is "superseded
  // masters".
  EXPECT_LT(sent - steps.begin(), std::find(steps.begin(), steps.end(), "superseded masters") - steps.begin());
  // The request waits in its slot for Zelm.
  const ipc::RequestSlot& slot = HostLink().requestView->slots[0];
  // The slot lives in the shared view and not in the window, so it can still be read after the
  // window is destroyed.
  EXPECT_EQ(slot.status, 'B');
  int32_t code = 0;
  std::memcpy(&code, slot.message, 4);
  EXPECT_EQ(code, 1132);
  // The flags {1, 0, 1} set above give the segment letter G in byte 15.
  EXPECT_EQ(slot.message[15], 'G');
}

TEST_F(MainWindowTest, ABusyRequestSlotDelaysTheLogoffOnATimerWhileTheWindowAnswers) {
  // The manual clock is in place before the close starts the wait, so the time passes only through
  // Advance and the test needs no real delay.
  platform::ScopedManualClock clock;
  // Clears any override from the environment, so the built-in wait of 10000 ms applies.
  unsetenv("KDP_WAIT_LOGOFF_BUSY_SLOT_MS");
  ASSERT_EQ(CreateSharedObjects(), 1);
  InitRequestSlots();
  Script("\"NARV\" \"Are you sure you want to logoff?\" -> YES\n");
  Frame().logonAccepted = 1;
  Frame().segmentLoggedOn = {1, 0, 0};
  Frame().parts.heldLogonPassword = [] { return std::string("Kdp@2026"); };
  // The slot never becomes free, so only the end of the wait can let the log-off go on.
  Frame().parts.isRequestPending = [] { return true; };
  auto sent = [] {
    const std::vector<std::string>& steps = Frame().shutdownSteps;
    return std::find(steps.begin(), steps.end(), "log-off request sent") != steps.end();
  };
  platform::SendMessage(main_, platform::WM_CLOSE, 0, 0);
  // The close came back at once: the window is there, paints and answers.
  ASSERT_TRUE(platform::IsWindow(main_));
  EXPECT_FALSE(sent());
  EXPECT_TRUE(platform::IsWindow(Frame().logoffWindow));
  // The answer is the length of the title "NARV", which shows that the procedure still handles
  // messages during the wait.
  EXPECT_EQ(platform::SendMessage(main_, platform::WM_GETTEXTLENGTH, 0, 0), 4);
  platform::InvalidateRect(main_, nullptr, false);
  platform::PumpMessages();
  // Another close while the log-off waits is the same close.
  platform::SendMessage(main_, platform::WM_CLOSE, 0, 0);
  const std::string boxes = Boxes();
  // The first and the last occurrence are at the same place, so the question was asked exactly
  // once over both closes.
  EXPECT_EQ(boxes.find("Are you sure you want to logoff?"), boxes.rfind("Are you sure you want to logoff?"));
  // One millisecond short of the wait: after 9999 ms nothing may be sent, and the single
  // millisecond that follows completes the 10000.
  clock->Advance(std::chrono::milliseconds(9999));
  platform::PumpMessages();
  EXPECT_TRUE(platform::IsWindow(main_));
  EXPECT_FALSE(sent());
  clock->Advance(std::chrono::milliseconds(1));
  platform::PumpMessages();
  EXPECT_TRUE(sent());
  EXPECT_FALSE(platform::IsWindow(main_));
  int32_t code = 0;
  std::memcpy(&code, HostLink().requestView->slots[0].message, 4);
  EXPECT_EQ(code, 1132);
}

TEST(StartFailure, TextsByCode) {
  struct Case {
    int code;
    const char* text;
  };
  // Codes 0, 2, 3 and 11 have texts of their own; 5 gets the general text with its number in
  // brackets, and 16 gives an empty text.
  for (const Case& c : {Case{2, "Zelm32 -- File Not Found"}, Case{3, "Zelm32 -- Path Not Found"},
                        Case{0, "Zelm32 -- Executable File Corrupted"},
                        Case{11, "Zelm32 -- Invalid Executable File"},
                        Case{5, "Zelm32 -- Failed To Load..Error Code = [5]"}, Case{16, ""}})
    EXPECT_EQ(StartFailureText("Zelm32", c.code), c.text) << c.code;
}

TEST_F(MainWindowTest, TheArgumentNamesTheSiteFileUpToTheFirstStar) {
  EXPECT_TRUE(TakeSiteArgument("./Narv.ini*"));
  EXPECT_EQ(Frame().siteFileName, "./Narv.ini");
  EXPECT_EQ(Frame().queueStatusFlag, '1');
  // The leading "./" is dropped on joining, so both spellings of the name lead to the same path.
  EXPECT_EQ(JoinSiteFilePath("/inst", Frame().siteFileName), "/inst/Narv.ini");
  EXPECT_EQ(JoinSiteFilePath("/inst", "Narv.ini"), "/inst/Narv.ini");
  ResetFrame();
  // A star in first place leaves an empty name, which is refused just like an empty argument.
  EXPECT_FALSE(TakeSiteArgument("*Narv.ini"));
  EXPECT_FALSE(TakeSiteArgument(""));
  EXPECT_NE(Boxes().find("Initialisation File Missing On Command Line"), std::string::npos);
  // The limit lies at 1024 characters: 1025 are refused with a box, 1024 pass. The long name also
  // shows that the closing star may be left out.
  EXPECT_FALSE(TakeSiteArgument(std::string(1025, 'a')));
  EXPECT_NE(Boxes().find("Initialisation File Name Too Long"), std::string::npos);
  EXPECT_TRUE(TakeSiteArgument(std::string(1024, 'a')));
}

TEST(DotNet, NoneIsInstalled) {
  // Starts with text in it, so the check below shows that the buffer is emptied when nothing is
  // found.
  char version[8] = "x";
  EXPECT_EQ(DetectDotNet4(version), 2);
  EXPECT_STREQ(version, "");
}

TEST(IsCommandAllowedBeforeReady, TheTwelveCommands) {
  int allowed = 0;
  // Adds up the returned values, so the total is the number of allowed commands as long as each
  // answer is 0 or 1. A command newly allowed in this range must raise the expected twelve.
  for (int id = 0; id < 10000; ++id) allowed += IsCommandAllowedBeforeReady(id);
  EXPECT_EQ(allowed, 12);
  EXPECT_EQ(IsCommandAllowedBeforeReady(1441), 1);
  EXPECT_EQ(IsCommandAllowedBeforeReady(1406), 0);
}

}  // namespace

TEST_F(MainWindowTest, OnlinePrintingAsksItsQuestionsOnceThenToggles) {
  Frame().sessionReady = 1;
  Frame().traderId = 101;
  platform::Toolbar toolbar(Frame().toolbar);
  // No slip printer: the button is disabled and the switch stays off.
  Frame().parts.slipPrinterFound = [] { return false; };
  Command(1426);
  EXPECT_FALSE(Frame().onlinePrinting);
  EXPECT_FALSE(toolbar.IsEnabled(1426));

  // The reset also drops the window handles and the replaced parts, so they are set again. The new
  // toolbar starts without the disabled 1426 left by the first half, and needs its own wrapper
  // below.
  ResetFrame();
  Frame().mainWindow = main_;
  Frame().toolbar = CreateFrameToolbar(main_);
  Frame().sessionReady = 1;
  Frame().printerFontChosen = 1;
  Frame().parts.slipPrinterFound = [] { return true; };
  Script("\"Printer Font\" \"Do you want to print using new format?\" -> NO\n"
         "\"Printer Font\" \"Online Printing enabled. Do you want to select a new printer font?\" -> NO\n");
  platform::Toolbar fresh(Frame().toolbar);
  Command(1426);
  EXPECT_TRUE(Frame().onlinePrinting);
  EXPECT_FALSE(Frame().newSlipFormat);
  EXPECT_TRUE(fresh.IsChecked(1426));
  // The second command only switches printing off; the count at the end shows that it did not ask
  // about the format again.
  Command(1426);
  EXPECT_FALSE(Frame().onlinePrinting);
  EXPECT_FALSE(fresh.IsChecked(1426));
  EXPECT_TRUE(fresh.IsEnabled(1426));
  const std::string boxes = Boxes();
  size_t asked = 0;
  for (size_t at = boxes.find("print using new format"); at != std::string::npos;
       at = boxes.find("print using new format", at + 1))
    ++asked;
  EXPECT_EQ(asked, 1u);
}

TEST_F(MainWindowTest, CmLimitsOpenOnlyForTheAdministratorTerminalAndNotWhileADownloadRuns) {
  const platform::Hwnd limits = CreateChildWindow("GROUPLIMITS");
  ASSERT_NE(limits, 0u);
  // The command of a disabled button is ignored, so the button is enabled first; otherwise each
  // case would refuse for the wrong reason.
  platform::Toolbar(Frame().toolbar).Enable(9131, true);
  Frame().sessionReady = 1;
  bool downloading = false;
  // Captures the variable by reference, so each case can switch the answer without replacing the
  // function.
  Frame().parts.cmRequestInProgress = [&] { return downloading; };
  struct Case {
    uint32_t traderId;
    int16_t userCategory;
    bool downloading;
    bool opens;
  };
  // Ids 200 and 0 open the window with category 0. Id 101 and category 15 are each refused on
  // their own, and a running download refuses even 200 with category 0.
  for (const Case& c : {Case{200, 0, false, true}, Case{0, 0, false, true}, Case{101, 0, false, false},
                        Case{200, 15, false, false}, Case{200, 0, true, false}}) {
    platform::ShowWindow(limits, platform::SW_HIDE);
    Frame().traderId = c.traderId;
    Frame().userCategory = c.userCategory;
    downloading = c.downloading;
    Command(9131);
    EXPECT_EQ(platform::IsWindowVisible(limits), c.opens) << c.traderId << " " << c.userCategory << " " << c.downloading;
  }
  // Only the running download answered with the box.
  const std::string boxes = Boxes();
  const size_t first = boxes.find("TM/CM Request Processing in Progress Please Wait");
  ASSERT_NE(first, std::string::npos);
  // A second box would mean that the refusal for id 101 or for category 15 had also spoken; those
  // two stay silent.
  EXPECT_EQ(boxes.find("TM/CM Request Processing in Progress Please Wait", first + 1), std::string::npos);
  EXPECT_NE(boxes.find("!Message!"), std::string::npos);
}

TEST_F(MainWindowTest, TheMarketUpdateTickRefreshesTheScripDetailsOnlyWhileTheirEntryIsOpenAndChanged) {
  std::vector<int32_t> refreshed;
  Frame().parts.refreshScripDetails = [&](int32_t index) { refreshed.push_back(index); };
  // A reference into the live table, so each assignment in the loop changes what
  // RepaintChangedMarketData reads.
  FrameState::RepaintEntry& entry = Frame().repaintTable[FrameState::kScripDetailsRepaintEntry];
  struct Case {
    int32_t open;
    char changed;
    bool refreshes;
  } cases[] = {{1, '1', true}, {1, '0', false}, {0, '1', false}};
  for (const Case& c : cases) {
    refreshed.clear();
    // The 7 is the index handed on to the refresh. The changed mark is a character, so it must be
    // compared with '1': '0' is not zero and would count as true.
    entry = {7, c.open, c.changed};
    RepaintChangedMarketData();
    EXPECT_EQ(refreshed, c.refreshes ? std::vector<int32_t>{7} : std::vector<int32_t>{}) << c.open << c.changed;
  }
}

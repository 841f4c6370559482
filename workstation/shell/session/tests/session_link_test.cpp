// The main window's reaction to Zelm's link reports and the log-on reply's
// questions: segment failures, the odd-lot market, the expired password.
#include <gtest/gtest.h>

#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "workstation/shell/logon/logon_box.h"
#include "workstation/shell/session/logon_reply.h"
#include "workstation/shell/session/tests/session_fixture.h"

namespace sessiontest {
namespace {

// Each pair of link state and code must post exactly one close with wParam 2 and show its own
// text. The code tells cases of the same state apart: state 0 gives a security text with 33 and a
// broken connection with 1111, while state 800 gives an elapsed login with 812 and a host close
// with 5.
TEST_F(SessionTest, LinkStatesThatEndTheWorkstation) {
  struct Case {
    int32_t state;
    intptr_t code;
    const char* text;
    platform::WParam close;
  };
  const Case cases[] = {
      {0, 33, "Security Violation In TerminalId\\n\\nAborting NARV", 2},
      {302, 0, "PortNo1 and PortNo2 are Invalid\\n\\nAborting NARV", 2},
      {402, 0, "PR IP and DR IP are Invalid\\n\\nAborting NARV", 2},
      {800, 812, "Login Time Elapsed\\n\\nAborting NARV", 2},
      {800, 5, "Connection Closed By Main Host\\n\\nAborting NARV", 2},
      {0, 1111, "Connection Broken to Main Host\\n\\nAborting NARV", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The comparison below covers the whole list, so a close left from the previous case would
    // fail this one.
    seen_.closes.clear();
    HandleConnectionStatus(c.state, c.code);
    platform::PumpMessages();
    EXPECT_EQ(seen_.closes, std::vector<platform::WParam>{c.close});
    EXPECT_TRUE(SawBox(std::string("caption=\"! Error !\" text=\"") + c.text + "\""));
  }
  // A failed connection while the session is ready closes too (wParam 0).
  seen_.closes.clear();
  // With sessionStarted set, state 0 with code 0 ends the workstation; the next test sends the
  // same pair without it and gets a question that can be answered RETRY.
  HostLink().sessionStarted = true;
  HandleConnectionStatus(0, 0);
  platform::PumpMessages();
  // The braces hold one element of value 0, so this expects a single close with wParam 0, not an
  // empty list.
  EXPECT_EQ(seen_.closes, std::vector<platform::WParam>{0});
  EXPECT_TRUE(SawBox("text=\"Connection To Host Failed\\n\\nAborting NARV\""));
}

TEST_F(SessionTest, FailedConnectionBeforeTheSessionRetriesByScript) {
  // Each script line names a box by caption and text and gives the button to press, so the two
  // reports below are answered without a user.
  Script("box \"! Error !\" \"Connection To Host Failed\\n\" -> RETRY\n"
         "box \"! Error !\" \"Unable To Communicate With Host\" -> RETRY\n");
  HandleConnectionStatus(0, 0);
  HandleConnectionStatus(-1, 0);
  platform::PumpMessages();
  EXPECT_TRUE(seen_.closes.empty());
  EXPECT_EQ(Logon().connectedFlag, 0);
}

TEST_F(SessionTest, LinkUpPressesTheLogonButtonOnce) {
  HandleConnectionStatus(1, 0);
  EXPECT_EQ(Logon().connectedFlag, 1);
  EXPECT_EQ(Logon().automaticLogonFlag, 1);
  EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(Logon().logonBox, kLogonMemberIdEdit)));
}

// YES goes on without equity and derivative: the flags {1, 1, 1} become {0, 0, 1} and nothing
// closes. NO leaves the flags as they were and closes the main window.
TEST_F(SessionTest, SegmentFailureQuestionsAnsweredByScript) {
  struct Case {
    const char* answer;
    std::array<int32_t, 3> segmentsAfter;
    bool closed;
  };
  const Case cases[] = {{"YES", {0, 0, 1}, false}, {"NO", {1, 1, 1}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Script(std::string("box \"! Warning !\" \"Connection to Equity & Equity Derivative failed.*\" -> ") + c.answer +
           "\n");
    seen_.closes.clear();
    // Cleared so that the second round starts like the first and logonAccepted below can only come
    // from this round's reply.
    Session().logonReplyArrived = false;
    Session().logonAccepted = false;
    Logon().segmentLogonFlags = {1, 1, 1};
    // With only currency left there is nothing this test answers: the chain's first request waits.
    SendLogonReply(LogonReply(-4, 10));
    platform::PumpMessages();
    EXPECT_EQ(Logon().segmentLogonFlags, c.segmentsAfter);
    EXPECT_EQ(!seen_.closes.empty(), c.closed);
    // Holds for NO as well: the reply counts as accepted even when the answer closes the window.
    EXPECT_TRUE(Session().logonAccepted);
    if (!c.closed) {
      EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(Logon().logonBox, kLogonEquityBox)));
      EXPECT_EQ(platform::IsDlgButtonChecked(Logon().logonBox, kLogonDerivativeBox), 0u);
    }
  }
}

TEST_F(SessionTest, ExpiredPasswordAsksTheOddLotQuestionThenOpensThePasswordBox) {
  Script("box \"! Warning !\" \"Connection to OddLot Mkt failed.*\" -> YES\n");
  int opened = 0;
  // The hook stands in for the modal box, so the test can count its openings and look at the
  // link's state while it would be running.
  Session().hooks.runExpiredPasswordBox = [&opened](platform::Hwnd) {
    ++opened;
    // The reply dispatcher may go on while the box runs.
    EXPECT_FALSE(HostLink().replySemaphoreHeld);
  };
  SendLogonReply(LogonReply(0, 10, 218));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Session().OddLotMarketOff, 0);
  EXPECT_EQ(Logon().passwordChangeMode, 20);
  EXPECT_TRUE(SawBox("Connection to OddLot Mkt failed."));
}

// Runs a whole log-on up to the ready session, then searches the captured log lines, the box
// transcript, the log file and the user's INI file for the password text.
TEST_F(SessionTest, PasswordIsNeitherLoggedNorShown) {
  HostLink().hftStatus[0] = 1;
  Script("box \"! Warning !\" -> YES\n");
  SendLogonReply(LogonReply(0, 0, 5));
  ServeUntilReady();
  ASSERT_TRUE(SessionReady());
  for (const std::string& line : logLines_) EXPECT_EQ(line.find("Kdp@2026"), std::string::npos) << line;
  EXPECT_EQ(Transcript().find("Kdp@2026"), std::string::npos);
  EXPECT_EQ(ReadFile(folder_ / "LogFiles" / "KDP" / "KDPLog.txt").find("Kdp@2026"), std::string::npos);
  EXPECT_EQ(ReadFile(folder_ / "PROFILE" / "KDP.INI").find("Kdp@2026"), std::string::npos);
  // The session caption is appended once per session start.
  const std::string title = platform::GetWindowText(mainWindow_);
  // The first and last positions differ as soon as the text occurs twice.
  EXPECT_EQ(title.find("Mem/Trader"), title.rfind("Mem/Trader"));
}

}  // namespace
}  // namespace sessiontest

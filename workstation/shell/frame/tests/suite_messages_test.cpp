// The suite-only messages from another program of the suite, a real second
// process over the real channel, and from this process.
#include "workstation/shell/frame/suite_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "testing/support/child_process.h"

namespace {

constexpr uint32_t kOrdinary = 1500;

// Another program of the suite: sends each number and reports the answers in its exit code.
KDP_CHILD_ROLE(SuiteSender) {
  platform::Hwnd target = 0;
  platform::PumpUntil([&] { return (target = platform::FindWindow("SuiteMessagesTestClass", "")) != 0; },
                      platform::Now() + platform::seconds(10));
  if (!target) return 10;
  int answers = 0;
  int bit = 0;
  for (uint32_t message : {1186u, 1824u, 2073u, kOrdinary}) {
    platform::LResult accepted = 0;
    if (!platform::SendMessageTimeout(target, message, 1001, 0, 0, 10000, &accepted)) return 11;
    if (accepted) answers |= 1 << bit;
    ++bit;
  }
  return answers;
}

platform::LResult Judging(platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
  if (m == 1186 || m == 1824 || m == 2073 || m == kOrdinary) return SuiteMessageAccepted(m) ? 1 : 0;
  return platform::DefWindowProc(h, m, w, l);
}

TEST(SuiteMessages, TakenFromTheSuitesProgramsExceptAnAddressFromAnotherProcess) {
  const std::string ns = testsupport::UniqueNamespace();
  setenv("KDP_NAMESPACE", ns.c_str(), 1);
  {
    platform::ScopedWindowSystem system;
    platform::WndClass wc;
    wc.lpszClassName = "SuiteMessagesTestClass";
    wc.lpfnWndProc = Judging;
    wc.isPublic = true;
    ASSERT_NE(platform::RegisterClass(wc), 0);
    const platform::Hwnd main = platform::CreateWindowEx(0, "SuiteMessagesTestClass", "NARV", platform::WS_OVERLAPPED,
                                                         0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(main, 0u);

    testsupport::ChildProcess child = testsupport::ChildProcess::Start("SuiteSender", {{"KDP_NAMESPACE", ns}});
    std::optional<int> answers;
    platform::PumpUntil([&] { return (answers = child.Wait(std::chrono::milliseconds(0))).has_value(); },
                        platform::Now() + platform::seconds(20));
    // 1186 and 1824 taken, 2073 (an address from elsewhere) refused, an ordinary message taken.
    EXPECT_EQ(answers, 0b1011);

    // In this process only from within SendFromSuite.
    std::map<uint32_t, platform::LResult> plain, fromSuite;
    for (uint32_t message : {1186u, 1824u, 2073u, kOrdinary}) {
      plain[message] = platform::SendMessage(main, message, 0, 0);
      fromSuite[message] = SendFromSuite(main, message, 0, 0);
    }
    EXPECT_EQ(plain, (std::map<uint32_t, platform::LResult>{{1186, 0}, {1824, 0}, {2073, 0}, {kOrdinary, 1}}));
    EXPECT_EQ(fromSuite, (std::map<uint32_t, platform::LResult>{{1186, 1}, {1824, 1}, {2073, 1}, {kOrdinary, 1}}));
    platform::DestroyWindow(main);
  }
  unsetenv("KDP_NAMESPACE");
}

}  // namespace

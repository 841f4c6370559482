// The suite-only messages from another program of the suite, a real second
// process over the real channel, and from this process: the restart, the
// member id, the masters' copy, the Common Order Entry's opening and the
// outside order program's result carried as bytes.
#include "workstation/shell/frame/suite_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/cross_process.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "testing/support/child_process.h"

namespace {

constexpr uint32_t kOrdinary = 1500;
// The outside order program's answer to a derivative order: code, result
// word, then the text from offset 8.
constexpr char kQornAnswer[] = "Qorn Order Accepted 1 : B|1234|50|10050|GFD|0|O|OWN";

std::vector<uint8_t> QornRecord(int32_t result) {
  std::vector<uint8_t> record(8 + sizeof kQornAnswer, 0);
  const int32_t code = int32_t(ipc::AM_COE_DERIV_RESULT);
  std::memcpy(record.data(), &code, 4);
  std::memcpy(record.data() + 4, &result, 4);
  std::memcpy(record.data() + 8, kQornAnswer, sizeof kQornAnswer);
  return record;
}

// Another program of the suite: sends each number and reports the answers in its exit code.
KDP_CHILD_ROLE(SuiteSender) {
  platform::Hwnd target = 0;
  platform::PumpUntil([&] { return (target = platform::FindWindow("SuiteMessagesTestClass", "")) != 0; },
                      platform::Now() + platform::seconds(10));
  if (!target) return 10;
  int answers = 0;
  int bit = 0;
  for (uint32_t message : {1186u, 1824u, 2073u, kOrdinary, ipc::AM_COE_OPEN}) {
    platform::LResult accepted = 0;
    if (!platform::SendMessageTimeout(target, message, 1001, 0, 0, 10000, &accepted)) return 11;
    if (accepted) answers |= 1 << bit;
    ++bit;
  }
  // The outside program's result as bytes: they arrive whole.
  const std::vector<uint8_t> record = QornRecord(0);
  const platform::CopyDataStruct copy{ipc::AM_COE_DERIV_RESULT, uint32_t(record.size()), record.data()};
  platform::LResult taken = 0;
  if (!platform::SendMessageTimeout(target, platform::WM_COPYDATA, 0, reinterpret_cast<platform::LParam>(&copy), 0,
                                    10000, &taken))
    return 12;
  if (taken) answers |= 1 << bit;
  return answers;
}

// WM_COPYDATA is taken when it is accepted and carries the outside
// program's record whole.
bool QornRecordArrived(platform::LParam l) {
  const auto* copy = reinterpret_cast<const platform::CopyDataStruct*>(l);
  const std::vector<uint8_t> expected = QornRecord(0);
  return copy && copy->dwData == ipc::AM_COE_DERIV_RESULT && copy->cbData == expected.size() && copy->lpData &&
         std::memcmp(copy->lpData, expected.data(), expected.size()) == 0;
}

platform::LResult Judging(platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
  if (m == 1186 || m == 1824 || m == 2073 || m == kOrdinary || m == ipc::AM_COE_OPEN)
    return SuiteMessageAccepted(m) ? 1 : 0;
  if (m == platform::WM_COPYDATA) return SuiteMessageAccepted(m) && QornRecordArrived(l) ? 1 : 0;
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
    // 1186 and 1824 taken, 2073 (an address from elsewhere) refused, an
    // ordinary message taken, 2074 (open the Common Order Entry) taken, and
    // the outside program's result taken with its bytes.
    EXPECT_EQ(answers, 0b111011);

    // In this process only from within SendFromSuite.
    std::map<uint32_t, platform::LResult> plain, fromSuite;
    for (uint32_t message : {1186u, 1824u, 2073u, kOrdinary, ipc::AM_COE_OPEN}) {
      plain[message] = platform::SendMessage(main, message, 0, 0);
      fromSuite[message] = SendFromSuite(main, message, 0, 0);
    }
    EXPECT_EQ(plain, (std::map<uint32_t, platform::LResult>{
                         {1186, 0}, {1824, 0}, {2073, 0}, {kOrdinary, 1}, {ipc::AM_COE_OPEN, 0}}));
    EXPECT_EQ(fromSuite, (std::map<uint32_t, platform::LResult>{
                             {1186, 1}, {1824, 1}, {2073, 1}, {kOrdinary, 1}, {ipc::AM_COE_OPEN, 1}}));
    // Nor does a plain send inside this process hand in a result.
    const std::vector<uint8_t> record = QornRecord(0);
    const platform::CopyDataStruct copy{ipc::AM_COE_DERIV_RESULT, uint32_t(record.size()), record.data()};
    EXPECT_EQ(platform::SendMessage(main, platform::WM_COPYDATA, 0, reinterpret_cast<platform::LParam>(&copy)), 0);
    platform::DestroyWindow(main);
  }
  unsetenv("KDP_NAMESPACE");
}

}  // namespace

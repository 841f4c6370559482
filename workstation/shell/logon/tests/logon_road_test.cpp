// The log-on road across processes: the box asks the fake Zelm (a child
// process on real shared memory) to open the link, the link report presses
// the button again, and exactly one log-on request reaches Zelm with the
// typed fields; after the session start "LogOf&f" sends the log-off.
#include <cstring>
#include <string>

#include "protocol/byte_reader.h"
#include "protocol/logon.h"
#include "workstation/shell/logon/logon_checks.h"
#include "ipc/logon_handover.h"
#include "workstation/shell/logon/tests/logon_fixture.h"

namespace logontest {
namespace {

// Zelm's side. With KDP_TEST_CONNECT=1 it first waits for AM_CONNECT_REQ,
// checks its value (KDP_TEST_CONNECT_VALUE), frees the slots and reports the
// attempt and the link up. Then it reads every request until told to stop and
// checks that exactly one came, with code, password, letter and trader id of
// KDP_TEST_EXPECT ("code,letter,trader"). The exit code says what was wrong.
KDP_CHILD_ROLE(LogonZelm) {
  testpeers::FakeZelm zelm;
  if (!zelm.Open() || !testpeers::PublishFakeZelmThread()) return 100;
  const char* workstation = std::getenv(testpeers::kWorkstationThreadVariable);
  const platform::ThreadId main = workstation ? static_cast<platform::ThreadId>(std::atoll(workstation)) : 0;
  platform::ThreadQueue& queue = platform::ThreadQueue::Current();
  const platform::TimePoint deadline = platform::Now() + platform::seconds(30);
  auto next = [&](platform::Message& m) {
    while (!queue.Peek(m, {}, true)) {
      if (!queue.Wait(deadline)) return false;
    }
    return true;
  };
  platform::Message m;
  if (std::string(std::getenv("KDP_TEST_CONNECT")) == "1") {
    do {
      if (!next(m)) return 101;
      if (m.message == ipc::AM_SEND_REQUEST) return 102;  // a host request before the link
    } while (m.message != ipc::AM_CONNECT_REQ);
    if (std::to_string(m.lParam) != std::getenv("KDP_TEST_CONNECT_VALUE")) {
      std::fprintf(stderr, "connect value %lld\n", static_cast<long long>(m.lParam));
      return 103;
    }
    zelm.FreeAllRequestSlots();
    platform::PostThreadMessage(main, ipc::AM_CONNECTION_STATUS, ipc::kLinkTryingPrimary, 1);
    platform::PostThreadMessage(main, ipc::AM_CONNECTION_STATUS, ipc::kLinkUp, 0);
  }
  int requests = 0;
  int wrong = 0;
  for (;;) {
    if (!next(m)) return 104;
    if (m.message == testpeers::kFakeZelmQuit) break;
    if (m.message != ipc::AM_SEND_REQUEST) continue;
    ++requests;
    std::optional<std::vector<uint8_t>> request = zelm.ReadRequest(static_cast<int>(m.lParam));
    if (!request || request->size() != sizeof(protocol::TraderLogonRequest)) {
      ++wrong;
      continue;
    }
    protocol::TraderLogonRequest r{};
    std::memcpy(&r, request->data(), sizeof r);
    const std::string expect = std::getenv("KDP_TEST_EXPECT");
    const std::string got = std::to_string(r.code) + "," + std::string(1, r.segment) + "," + std::to_string(r.traderId);
    if (got != expect) ++wrong;
    if (std::string(r.password, strnlen(r.password, sizeof r.password)) != kPassword) ++wrong;
  }
  return (requests == 1 ? 0 : 10 + requests) + wrong * 20;
}

TEST_F(LogonTest, FirstPressAsksZelmForTheLinkAndTheLogonGoesOutOnceItIsUp) {
  // The launcher's hand-over: the ids in the user file, the password in the one-time token.
  ASSERT_TRUE(WriteLogonHandover(folder_, {"1001", "101", kPassword}));
  MakeBox();
  ShowOrHide();
  EXPECT_TRUE(platform::IsWindowVisible(Logon().logonBox));
  EXPECT_EQ(Text(kLogonMemberIdEdit), "1001");
  EXPECT_EQ(Text(kLogonTraderIdEdit), "101");
  EXPECT_EQ(Text(kLogonPasswordEdit), kPassword);
  EXPECT_FALSE(std::filesystem::exists(LogonHandoverPath(folder_)));  // read once, gone
  EXPECT_EQ(platform::IsDlgButtonChecked(Logon().logonBox, kLogonEquityBox), platform::BST_CHECKED);
  platform::CheckDlgButton(Logon().logonBox, kLogonCurrencyBox, platform::BST_CHECKED);

  testsupport::ChildProcess zelm = StartZelm(
      "LogonZelm", {{"KDP_TEST_CONNECT", "1"}, {"KDP_TEST_CONNECT_VALUE", "1001101"}, {"KDP_TEST_EXPECT", "1131,G,101"}});
  // WinMain's automatic log-on presses the button: only the link is asked for.
  Press();
  ASSERT_EQ(zelmPosts_.size(), 1u);
  EXPECT_EQ(zelmPosts_[0].message, ipc::AM_CONNECT_REQ);
  EXPECT_EQ(zelmPosts_[0].lParam, 1001 * 1000 + 101);
  EXPECT_EQ(BusySlots(), 0);
  EXPECT_FALSE(platform::IsWindowEnabled(Item(kLogonButton)));
  ASSERT_NE(Logon().connectionStatusBox, 0u);
  EXPECT_EQ(platform::ListBox(Logon().connectionStatusList).Text(0), "Establishing Connection..");

  // Zelm reports the attempt and the link; the main window presses again.
  const bool sent = RunMainThread([&] { return BusySlots() == 1; });
  if (!sent) {
    StopZelm();
    ADD_FAILURE() << "link states seen: " << mainLog_.linkStates.size() << ", Zelm's exit "
                  << zelm.Wait(std::chrono::seconds(20)).value_or(-1);
    return;
  }
  ASSERT_EQ(mainLog_.linkStates.size(), 2u);
  EXPECT_EQ(Logon().connectionStatusBox, 0u);  // closed itself on the link report
  EXPECT_EQ(Logon().primaryGatewayPort, 6001);
  EXPECT_EQ(Text(kLogonStatusLine), kPleaseWaitText);
  EXPECT_FALSE(platform::IsWindowEnabled(Item(kLogonButton)));
  EXPECT_EQ(Logon().heldMemberId, 1001u);
  EXPECT_EQ(Logon().heldTraderId, 101u);
  EXPECT_EQ(HostLink().traderId, 101);
  EXPECT_EQ(UserValue("Login Settings", "WITHEQT"), "TRUE");
  EXPECT_EQ(UserValue("Login Settings", "WITHDERV"), "FALSE");
  EXPECT_EQ(UserValue("Login Settings", "WITHNARVP"), "TRUE");
  // No clear copy of the password stays in the request the box built.
  EXPECT_EQ(Logon().logonRequest.password[0], '\0');

  StopZelm();
  EXPECT_EQ(zelm.Wait(std::chrono::seconds(20)), 0);
}

TEST_F(LogonTest, LogoffAfterTheSessionStartAsksAndSendsTheLogoff) {
  LogonState& s = Logon();
  s.adminStateFlag = 1;
  s.sessionReadyFlag = 1;
  s.connectedFlag = 1;
  s.automaticLogonFlag = 1;
  s.heldMemberId = 1001;
  s.heldTraderId = 101;
  s.password = kPassword;
  s.segmentLogonFlags = {1, 1, 1};
  MakeBox();
  ShowOrHide();
  EXPECT_EQ(Text(kLogonButton), kLogonButtonLogoff);
  EXPECT_FALSE(platform::IsWindowEnabled(Item(kLogonMemberIdEdit)));
  EXPECT_FALSE(platform::IsWindowEnabled(Item(kLogonPasswordEdit)));
  EXPECT_TRUE(platform::IsWindowEnabled(Item(kLogonChangePasswordButton)));
  EXPECT_TRUE(platform::IsWindowEnabled(Item(kLogonLockButton)));
  EXPECT_FALSE(platform::IsWindowEnabled(Item(kLogonEquityBox)));

  // No: nothing is sent and no popup appears.
  Script("\"NARV\" \"Are you sure you want to logoff?\" -> NO once\n\"NARV\" \"Are you sure you want to logoff?\" -> YES\n");
  testsupport::ChildProcess zelm =
      StartZelm("LogonZelm", {{"KDP_TEST_CONNECT", "0"}, {"KDP_TEST_EXPECT", "1132,A,101"}});
  Press();
  EXPECT_EQ(BusySlots(), 0);
  EXPECT_EQ(s.progressPopup, 0u);
  EXPECT_TRUE(platform::IsWindowEnabled(Item(kLogonButton)));

  // Yes: the popup, and the log-off with the held ids and the session's password.
  Press();
  EXPECT_EQ(BusySlots(), 1);
  ASSERT_NE(s.progressPopup, 0u);
  EXPECT_EQ(platform::GetWindowText(s.progressPopup), kLogoffProgressText);
  EXPECT_TRUE(platform::IsWindowVisible(s.progressPopup));
  EXPECT_EQ(platform::WindowRect(s.progressPopup).Width(), 250);
  EXPECT_FALSE(platform::IsWindowEnabled(Item(kLogonButton)));
  EXPECT_TRUE(zelmPosts_.size() == 1 && zelmPosts_[0].message == ipc::AM_SEND_REQUEST);
  StopZelm();
  EXPECT_EQ(zelm.Wait(std::chrono::seconds(20)), 0);
}

}  // namespace
}  // namespace logontest

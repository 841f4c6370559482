// The password change box: its checks in both ways (one table), the request
// it sends, the replies, and the modal box that only a change ends.
#include <cstring>
#include <string>

#include "ipc/message_screen.h"
#include "platform/window/timer.h"
#include "workstation/shell/logon/password_change_box.h"
#include "protocol/password_change.h"
#include "workstation/shell/logon/tests/logon_fixture.h"
#include "workstation/shell/ui/workstation_lock.h"
#include "testing/support/packed_value.h"

namespace logontest {
namespace {

using testsupport::Value;

// Tests the password change from the bare checks up to both boxes. The table runs
// CheckPasswordChange directly; the other tests fill a box, press its button, look at the request
// in the shared slot and then send the host's reply as a window message. The modeless box is
// driven line by line, whereas the expired box blocks its caller, so a timer callback works it
// from inside its loop. The log-on state holds the current passwords, the mode and the box
// handles, and the mode is set before a box is shown.
struct CheckCase {
  const char* oldPassword;
  const char* newPassword;
  const char* reentered;
  std::string_view chosenText;   // empty: all pass
  std::string_view expiredText;
  int focus;
};

TEST(PasswordChangeChecks, FirstFailingCheckDecidesTextAndFocus) {
  const char* current = "Kdp@2026";
  // Several rows break more than one rule and so fix the order. An empty old password also differs
  // from the current one, yet the blank text wins; three equal entries are reported as old and new
  // being the same. The limit is ten characters: ABCDEFGHIJ passes and ABCDEFGHIJK does not. A new
  // password of spaces is refused, but a single x among them is enough.
  const CheckCase cases[] = {
      {"", "New1", "New1", "Old Passwd can not be blank", "Old Passwd can not be blank", kChangeOldPasswordEdit},
      {"ABCDEFGHIJK", "New1", "New1", "Old Passwd more than 10 characters", "Old Passwd more than 10 characters",
       kChangeOldPasswordEdit},
      {"Kdp@2026", "ABCDEFGHIJK", "ABCDEFGHIJK", "New Passwd more than 10 characters",
       "New Passwd more than 10 characters", kChangeNewPasswordEdit},
      {"Kdp@2026", "Kdp@2026", "Kdp@2026", "Old & New Passwds cannot be same", "Old & New passwds cannot be same",
       kChangeNewPasswordEdit},
      {"Kdp@2026", "New1", "New2", "New Passwords don't match", "New passwords do not match!", kChangeNewPasswordEdit},
      // Compared with regard to case.
      {"kdp@2026", "New1", "New1", "Old Passwords don't match", "Incorrect old password entered!",
       kChangeOldPasswordEdit},
      {"Kdp@2026", "          ", "          ", "Blank/Null Passwd Not Acceptable", "Blank/Null password not allowed",
       kChangeNewPasswordEdit},
      {"Kdp@2026", "", "", "Blank/Null Passwd Not Acceptable", "Blank/Null password not allowed",
       kChangeNewPasswordEdit},
      {"Kdp@2026", "   x      ", "   x      ", "", "", 0},
      {"Kdp@2026", "ABCDEFGHIJ", "ABCDEFGHIJ", "", "", 0},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(std::string(c.oldPassword) + "/" + c.newPassword + "/" + c.reentered);
    // Both ways run the same checks in the same order; only the wording differs, so one focus
    // column serves both.
    const PasswordCheckResult chosen = CheckPasswordChange(c.oldPassword, c.newPassword, c.reentered, current, false);
    const PasswordCheckResult expired = CheckPasswordChange(c.oldPassword, c.newPassword, c.reentered, current, true);
    EXPECT_EQ(Value(chosen.text), Value(c.chosenText));
    EXPECT_EQ(Value(expired.text), Value(c.expiredText));
    EXPECT_EQ(Value(chosen.focus), Value(c.focus));
    EXPECT_EQ(Value(expired.focus), Value(c.focus));
  }
}

class PasswordChangeTest : public LogonTest {
 protected:
  void Fill(platform::Hwnd box, const char* oldPassword, const char* newPassword, const char* reentered) {
    platform::SetDlgItemText(box, kChangeOldPasswordEdit, oldPassword);
    platform::SetDlgItemText(box, kChangeNewPasswordEdit, newPassword);
    platform::SetDlgItemText(box, kChangeReenterEdit, reentered);
  }
  // Copies the bytes out of shared memory, so the result stays as it was even if the slot changes
  // later. The caller first makes sure that the slot holds a request.
  protocol::PasswordChangeRequest SlotRequest(int slot) const {
    protocol::PasswordChangeRequest r{};
    std::memcpy(&r, HostLink().requestView->slots[slot].message, sizeof r);
    return r;
  }
  // Lays out a host reply by hand: the code in bytes 0 to 3, the status in bytes 4 and 5, the text
  // from byte 6. The rest stays zero and ends the text, which must therefore be shorter than the
  // space left.
  static std::vector<uint8_t> Reply(int32_t code, int16_t status, const char* text) {
    std::vector<uint8_t> reply(protocol::kPasswordChangeReplySize, 0);
    std::memcpy(reply.data(), &code, 4);
    std::memcpy(reply.data() + 4, &status, 2);
    std::memcpy(reply.data() + 6, text, std::strlen(text));
    return reply;
  }
};

TEST_F(PasswordChangeTest, ModelessBoxSendsTheChangeAndTakesTheNewPasswordOver) {
  LogonState& s = Logon();
  s.password = kPassword;
  s.subTraderId = 7;
  // The lock starts with the old password, so the later check that it no longer matches proves a
  // replacement and not just an empty start.
  RememberUnlockPassword(kPassword);
  ASSERT_EQ(CreateChangePasswordDialog(), 1);
  const platform::Hwnd box = s.changePasswordBox;
  ASSERT_NE(box, 0u);
  EXPECT_EQ(ReceiverWindow("CHANGEPASSWORD"), box);
  s.passwordChangeMode = kPasswordModeLogon;
  platform::SendMessage(box, ipc::AM_SHOW_HIDE, kLogonChangePasswordButton, 0);
  EXPECT_TRUE(platform::IsWindowVisible(box));
  EXPECT_EQ(platform::GetFocus(), platform::GetDlgItem(box, kChangeOldPasswordEdit));

  // A refused entry: text, three beeps, nothing sent.
  Fill(box, kPassword, "New@2027", "New@2028");
  platform::SendMessage(box, platform::WM_COMMAND, kChangeButton, 0);
  EXPECT_EQ(platform::GetDlgItemText(box, kChangeReplyLine), "New Passwords don't match");
  // SetUp set the counter to zero, so all three beeps come from this one refusal.
  EXPECT_EQ(platform::BeepCount(), 3);
  EXPECT_EQ(BusySlots(), 0);

  // Switched on only around this press, so the one copy counted below belongs to this request.
  HostLink().messageScreenState = 1;
  Fill(box, kPassword, "New@2027", "New@2027");
  platform::SendMessage(box, platform::WM_COMMAND, kChangeButton, 0);
  HostLink().messageScreenState = 0;
  ASSERT_EQ(BusySlots(), 1);
  // The message screen's copy carries neither password.
  int copies = 0;
  for (const ipc::CmwSlot& slot : HostLink().cmwView->slots) {
    if (!slot.inUse) continue;
    ++copies;
    // Built with an explicit length, so zero bytes inside the slot do not end the search early.
    const std::string bytes(reinterpret_cast<const char*>(&slot), sizeof slot);
    EXPECT_EQ(bytes.find(kPassword), std::string::npos);
    EXPECT_EQ(bytes.find("New@2027"), std::string::npos);
    EXPECT_STREQ(reinterpret_cast<const char*>(slot.message + 15), "********");
  }
  // Without this count the loop would also pass if no copy had been made at all.
  EXPECT_EQ(copies, 1);
  const protocol::PasswordChangeRequest r = SlotRequest(0);
  EXPECT_EQ(Value(r.code), 1134);
  EXPECT_STREQ(r.oldPassword, kPassword);
  EXPECT_STREQ(r.newPassword, "New@2027");
  // The sub-trader number travels in the upper 16 bits: 7 becomes 458752.
  EXPECT_EQ(Value(r.subTrader), 7u << 16);
  EXPECT_EQ(platform::GetDlgItemText(box, kChangeReplyLine), "Please Wait...");
  EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(box, kChangeButton)));

  // The host refuses: its text; the passwords stay.
  std::vector<uint8_t> refused = Reply(1134, 16, "Invalid Old Password");
  // The reply goes over as a bare pointer. SendMessage returns only after the box has handled it,
  // so the local buffer lives long enough.
  platform::SendMessage(box, kPasswordChangeReplyMessage, ipc::kHandedAnswer, reinterpret_cast<platform::LParam>(refused.data()));
  EXPECT_EQ(platform::GetDlgItemText(box, kChangeReplyLine), "Invalid Old Password");
  EXPECT_EQ(Value(s.password), kPassword);
  EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(box, kChangeButton)));

  // Changed: the new password is the log-on password and the lock's.
  std::vector<uint8_t> changed = Reply(1134, 0, "");
  // Status 0 with an empty text: the box shows its own wording, and only now does the password
  // typed earlier replace the old one.
  platform::SendMessage(box, kPasswordChangeReplyMessage, ipc::kHandedAnswer, reinterpret_cast<platform::LParam>(changed.data()));
  EXPECT_EQ(platform::GetDlgItemText(box, kChangeReplyLine), "Password Updated.");
  EXPECT_EQ(Value(s.password), "New@2027");
  EXPECT_TRUE(MatchesUnlockPassword("New@2027"));
  EXPECT_FALSE(MatchesUnlockPassword(kPassword));
  EXPECT_TRUE(s.pendingNewPassword.empty());
  EXPECT_EQ(platform::GetFocus(), platform::GetDlgItem(box, kChangeCloseButton));

  // A refusal on the way: "Operation Failed", and "&Change" stays as it was.
  platform::EnableWindow(platform::GetDlgItem(box, kChangeButton), false);
  // A refusal carries no reply bytes, hence the zero. The button was disabled by hand just before,
  // so the check shows that this box leaves it alone, unlike the expired box.
  platform::SendMessage(box, kPasswordChangeReplyMessage, ipc::kHandedRefusal, 0);
  EXPECT_EQ(platform::GetDlgItemText(box, kChangeReplyLine), "Operation Failed");
  EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(box, kChangeButton)));

  // Close hides it; the reopened box is empty.
  platform::SendMessage(box, platform::WM_COMMAND, kChangeCloseButton, 0);
  EXPECT_FALSE(platform::IsWindowVisible(box));
  platform::SendMessage(box, ipc::AM_SHOW_HIDE, 0, 0);
  // The entries and the reply line are cleared on reopening, so no typed password is left in the
  // box.
  EXPECT_EQ(platform::GetDlgItemText(box, kChangeOldPasswordEdit), "");
  EXPECT_EQ(platform::GetDlgItemText(box, kChangeReplyLine), "");
}

TEST_F(PasswordChangeTest, TradeLimitModeUsesItsOwnPasswordAndCodes) {
  LogonState& s = Logon();
  s.password = kPassword;
  s.tradeLimitPassword = "Limit@1";
  std::vector<std::string> adminLog;
  s.hooks.logAdminAction = [&](int, int, std::string_view text) { adminLog.emplace_back(text); };
  CreateChangePasswordDialog();
  const platform::Hwnd box = s.changePasswordBox;
  // Set before the box is shown, because the title checked next depends on it.
  s.passwordChangeMode = kPasswordModeTradeLimit;
  platform::SendMessage(box, ipc::AM_SHOW_HIDE, 0, 0);
  EXPECT_EQ(platform::GetWindowText(box), "Change TrdLim Password");
  Fill(box, kPassword, "Limit@2", "Limit@2");  // the log-on password is not this mode's
  platform::SendMessage(box, platform::WM_COMMAND, kChangeButton, 0);
  EXPECT_EQ(platform::GetDlgItemText(box, kChangeReplyLine), "Old Passwords don't match");
  Fill(box, "Limit@1", "Limit@2", "Limit@2");
  platform::SendMessage(box, platform::WM_COMMAND, kChangeButton, 0);
  ASSERT_EQ(BusySlots(), 1);
  EXPECT_EQ(Value(SlotRequest(0).code), 22010);
  // Status 1 is a partial success: the text is shown and a message box names the failed side, yet
  // the new password is taken over. Status 16 in the modeless test left the old one in place.
  std::vector<uint8_t> changed = Reply(22010, 1, "QEL down");
  platform::SendMessage(box, kPasswordChangeReplyMessage, ipc::kHandedAnswer, reinterpret_cast<platform::LParam>(changed.data()));
  EXPECT_EQ(platform::GetDlgItemText(box, kChangeReplyLine), "QEL down");
  EXPECT_EQ(Value(s.tradeLimitPassword), "Limit@2");
  // The two modes keep separate passwords, so changing the trade limit one must not touch the
  // log-on one.
  EXPECT_EQ(Value(s.password), kPassword);
  EXPECT_EQ(adminLog, std::vector<std::string>{"Password Updated"});
  EXPECT_NE(ReadFile(folder_ / "boxes.log").find("Password Updation FAILED in QEL!"), std::string::npos);
}

// Drives the modal box from inside its loop.
int g_step = 0;
// Kept outside the test because the timer takes a plain function, which cannot capture locals.
std::vector<uint8_t> g_reply;
std::string g_initialReply, g_replyAfterRefusal;
// Both start at the opposite of what the test expects, so a step that never ran shows up as a
// failure.
bool g_closeEnabled = true, g_changeEnabledAfterRefusal = false;
// Each timer tick carries out one step, which gives the modal loop a chance to run between them.
void DriveExpiredBox(platform::Hwnd, uint32_t, uintptr_t, uint32_t) {
  const platform::Hwnd box = Logon().expiredPasswordBox;
  // Before the box exists and after it has closed, a tick uses up no step.
  if (!box) return;
  // The step is advanced before its messages are sent, so a tick arriving while a handler is still
  // busy goes on to the next step instead of repeating this one.
  switch (g_step++) {
    case 0:
      g_initialReply = platform::GetDlgItemText(box, kChangeReplyLine);
      g_closeEnabled = platform::IsWindowEnabled(platform::GetDlgItem(box, kChangeCloseButton));
      // Escape and the close command do nothing.
      platform::SendMessage(box, platform::WM_COMMAND, platform::IDCANCEL, 0);
      platform::SendMessage(box, platform::WM_CLOSE, 0, 0);
      platform::SetDlgItemText(box, kChangeOldPasswordEdit, kPassword);
      platform::SetDlgItemText(box, kChangeNewPasswordEdit, "New@2027");
      platform::SetDlgItemText(box, kChangeReenterEdit, "New@2027");
      platform::SendMessage(box, platform::WM_COMMAND, kChangeButton, 0);
      break;
    case 1: {
      // Refused on the way: the box stays, "&Change" is enabled again.
      platform::SendMessage(box, kPasswordChangeReplyMessage, ipc::kHandedRefusal, 0);
      break;
    }
    case 2:
      // Reads the outcome of the refusal one tick later and before the next reply overwrites it.
      g_replyAfterRefusal = platform::GetDlgItemText(box, kChangeReplyLine);
      g_changeEnabledAfterRefusal = platform::IsWindowEnabled(platform::GetDlgItem(box, kChangeButton));
      // This successful reply is what ends the modal loop and lets the test continue.
      platform::SendMessage(box, kPasswordChangeReplyMessage, ipc::kHandedAnswer,
                            reinterpret_cast<platform::LParam>(g_reply.data()));
      break;
    default: break;
  }
}

TEST_F(PasswordChangeTest, ExpiredBoxEndsOnlyWhenThePasswordIsChanged) {
  LogonState& s = Logon();
  s.password = kPassword;
  s.passwordChangeMode = kPasswordModeLogon;
  std::vector<int32_t> slbCodes;
  s.hooks.notifySlbOfPasswordChange = [&](int32_t code) { slbCodes.push_back(code); };
  g_step = 0;
  // Filled before the timer starts, since the last step passes a pointer to these bytes.
  g_reply = Reply(1133, 0, "");
  // The timer must run before the dialog opens: the next call blocks until the password is
  // changed, and only the callback can change it.
  const uintptr_t timer = platform::SetTimer(0, 0, 10, DriveExpiredBox);
  const intptr_t result = RunExpiredPasswordDialog(mainWindow_);
  platform::KillTimer(0, timer);
  EXPECT_EQ(result, 1);
  // Further ticks may arrive before the box is gone and also raise the counter, so the exact
  // number is not fixed.
  EXPECT_GE(g_step, 3);
  EXPECT_EQ(g_initialReply, "Password expired, please change ...");
  EXPECT_FALSE(g_closeEnabled);
  EXPECT_EQ(g_replyAfterRefusal, "Operation Failed");
  EXPECT_TRUE(g_changeEnabledAfterRefusal);
  EXPECT_EQ(Value(s.password), "New@2027");
  EXPECT_TRUE(MatchesUnlockPassword("New@2027"));
  // Exactly one entry: the refusal in between did not call the hook, and the code is the one from
  // the reply.
  EXPECT_EQ(slbCodes, std::vector<int32_t>{1133});
  EXPECT_EQ(Value(s.expiredPasswordBox), 0u);
  const std::string boxes = ReadFile(folder_ / "boxes.log");
  EXPECT_NE(boxes.find("Password Updated Successfully. Please continue..."), std::string::npos);
  // The message boxes are logged as text, so the old password must not turn up there.
  EXPECT_EQ(boxes.find(kPassword), std::string::npos);
}

}  // namespace
}  // namespace logontest

// The log-on box in one process: its field checks and their texts, the
// showing rules, the segment letter, the commands, and what the box never
// lets out of memory.
#include <cstring>
#include <string>

#include "ipc/message_screen.h"
#include "protocol/logon.h"
#include "workstation/shell/logon/logon_checks.h"
#include "ipc/logon_handover.h"
#include "workstation/shell/logon/password_change_box.h"
#include "workstation/shell/logon/tests/logon_fixture.h"
#include "workstation/shell/hostlink/request_path.h"
#include "platform/window/timer.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/workstation_lock.h"

namespace logontest {
namespace {

// One press of the log-on button. An empty text selects the accepted branch, where focus is not
// looked at; the beep count is compared in both branches.
struct FieldCase {
  const char* member;
  const char* trader;
  const char* password;
  int tokenFlag;
  // Goes into tokenMemberId. With tokenFlag 1, member 12 is refused against 13 and accepted
  // against 12; the cases with tokenFlag 0 leave it at 0.
  int32_t tokenMember;
  std::string_view text;  // empty: accepted, AM_CONNECT_REQ posted
  int focus;
  int beeps;
};

// Each refused case has a single wrong field, so its text and focus can come from that check
// alone. The edges are covered too: eleven password characters are refused and ten pass, and
// trader 1000 is refused.
TEST_F(LogonTest, FieldChecksRefuseWithTheirTextsFocusAndBeeps) {
  const FieldCase cases[] = {
      {"", "34", "pw", 0, 0, kInvalidMemberIdText, kLogonMemberIdEdit, 1},
      {" ", "34", "pw", 0, 0, kInvalidMemberIdText, kLogonMemberIdEdit, 1},
      {"12A", "34", "pw", 0, 0, kInvalidMemberIdText, kLogonMemberIdEdit, 1},
      {"1 2", "34", "pw", 0, 0, kInvalidMemberIdText, kLogonMemberIdEdit, 1},
      {"12", "34", "pw", 1, 13, kTokenMemberIdText, kLogonMemberIdEdit, 0},
      {"12", "", "pw", 0, 0, kInvalidTraderIdText, kLogonTraderIdEdit, 1},
      {"12", " 3", "pw", 0, 0, kInvalidTraderIdText, kLogonTraderIdEdit, 1},
      {"12", "3X", "pw", 0, 0, kInvalidTraderIdText, kLogonTraderIdEdit, 1},
      {"12", "1000", "pw", 0, 0, kInvalidTraderIdText, kLogonTraderIdEdit, 1},
      {"12", "34", "ABCDEFGHIJK", 0, 0, kPasswordTooLongText, kLogonPasswordEdit, 3},
      {"12", "34", "ABCDEFGHIJKLMNOP", 0, 0, kPasswordTooLongText, kLogonPasswordEdit, 3},
      // Accepted: leading zeros count as the number, ten characters are allowed,
      // the token's member id matches.
      {"0012", "34", "ABCDEFGHIJ", 0, 0, "", 0, 0},
      {"0012", "0034", "", 1, 12, "", 0, 0},
  };
  MakeBox();
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string(c.member) + "/" + c.trader + "/" + c.password);
    // One box serves all cases, so posts, beeps, token values, button state and status line are
    // set back before each press. Otherwise a result left by the last case could pass for this
    // one's.
    zelmPosts_.clear();
    platform::ResetBeepCount();
    Logon().tokenFlag = c.tokenFlag;
    Logon().tokenMemberId = c.tokenMember;
    platform::EnableWindow(Item(kLogonButton), true);
    platform::SetDlgItemText(Logon().logonBox, kLogonStatusLine, "");
    platform::SetDlgItemText(Logon().logonBox, kLogonMemberIdEdit, c.member);
    platform::SetDlgItemText(Logon().logonBox, kLogonTraderIdEdit, c.trader);
    platform::SetDlgItemText(Logon().logonBox, kLogonPasswordEdit, c.password);
    Press();
    EXPECT_EQ(platform::BeepCount(), c.beeps);
    if (c.text.empty()) {
      ASSERT_EQ(zelmPosts_.size(), 1u);
      EXPECT_EQ(zelmPosts_[0].message, ipc::AM_CONNECT_REQ);
      // The value is member * 1000 + trader: 12 * 1000 + 34 = 12034, and the leading zeros of 0012
      // and 0034 drop out. Trader 1000 would give 13000, the same as member 13 with trader 0.
      EXPECT_EQ(zelmPosts_[0].lParam, 12'034);
      EXPECT_EQ(Logon().connectValue, 12'034);
      EXPECT_EQ(Logon().password, c.password);
    } else {
      EXPECT_EQ(Text(kLogonStatusLine), c.text);
      EXPECT_EQ(platform::GetFocus(), Item(c.focus));
      // A refusal must stop before anything is posted and leave the button enabled, so that the
      // trader can correct the field and press again.
      EXPECT_TRUE(zelmPosts_.empty());
      EXPECT_TRUE(platform::IsWindowEnabled(Item(kLogonButton)));
    }
  }
  // Nothing of all that reached the host.
  EXPECT_EQ(BusySlots(), 0);
}

TEST_F(LogonTest, SegmentLettersAndNoSegmentRefusal) {
  struct Case {
    bool eq, der, cur;
    char letter;
  };
  // The eight rows are all the combinations of the three check boxes. The zero letter marks the
  // row where no request may go out.
  const Case cases[] = {{true, true, true, 'A'}, {true, false, true, 'G'}, {false, true, true, 'H'},
                        {true, true, false, 'F'}, {false, false, true, 'C'}, {false, true, false, 'D'},
                        {true, false, false, 'E'}, {false, false, false, '\0'}};
  MakeBox();
  // With both flags set, the press puts the log-on request straight into a request slot; the
  // presses of the field test, which sets neither, post AM_CONNECT_REQ instead.
  Logon().connectedFlag = 1;
  Logon().automaticLogonFlag = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter ? c.letter : '0'));
    // Emptied for each case, so that the one busy slot counted below belongs to this press and
    // slot 0 is the one to read.
    InitRequestSlots();
    platform::SetDlgItemText(Logon().logonBox, kLogonMemberIdEdit, "1001");
    platform::SetDlgItemText(Logon().logonBox, kLogonTraderIdEdit, "101");
    platform::SetDlgItemText(Logon().logonBox, kLogonPasswordEdit, kPassword);
    platform::SetDlgItemText(Logon().logonBox, kLogonButton, kLogonButtonLogin);
    platform::CheckDlgButton(Logon().logonBox, kLogonEquityBox, c.eq);
    platform::CheckDlgButton(Logon().logonBox, kLogonDerivativeBox, c.der);
    platform::CheckDlgButton(Logon().logonBox, kLogonCurrencyBox, c.cur);
    Press();
    if (c.letter == '\0') {
      EXPECT_EQ(BusySlots(), 0);
      EXPECT_NE(ReadFile(folder_ / "boxes.log").find("Please select atleast one segment to Login."),
                std::string::npos);
      EXPECT_EQ(UserValue("Login Settings", "WITHEQT"), "FALSE");  // the keys are written all the same
      continue;
    }
    ASSERT_EQ(BusySlots(), 1);
    // The bytes are copied into a structure of its own rather than read through a cast pointer, so
    // the alignment of the slot's byte buffer does not matter.
    protocol::TraderLogonRequest r{};
    std::memcpy(&r, HostLink().requestView->slots[0].message, sizeof r);
    EXPECT_EQ(int32_t(r.code), 1131);
    EXPECT_EQ(r.segment, c.letter);
    EXPECT_EQ(int32_t(r.traderId), 101);
    EXPECT_STREQ(r.password, kPassword);
  }
}

// ShowOrHide is a toggle, so the calls have to be kept in step: each one hides the box if the call
// before left it visible. Adding or removing a call turns every later check round.
TEST_F(LogonTest, ShowingFillsTheIdsFromTheUserFileAndHidingUnchecksTheToolbar) {
  // The toolbar must exist before the first showing, because the checks below read the state of
  // its log-on button.
  ASSERT_NE(CreateToolbar(mainWindow_), 0u);
  MakeBox();
  ShowOrHide();
  EXPECT_TRUE(WorkstationToolbar().IsChecked(kLogonToolbarButton));
  EXPECT_EQ(Text(kLogonMemberIdEdit), "1001");
  EXPECT_EQ(Text(kLogonTraderIdEdit), "101");
  EXPECT_EQ(Text(kLogonPasswordEdit), "");  // no hand-over: the trader types it
  EXPECT_EQ(platform::GetFocus(), Item(kLogonPasswordEdit));
  EXPECT_EQ(Text(kLogonButton), kLogonButtonLogin);
  EXPECT_TRUE(platform::IsWindowEnabled(Item(kLogonDerivativeBox)));
  EXPECT_EQ(platform::IsDlgButtonChecked(Logon().logonBox, kLogonDerivativeBox), platform::BST_UNCHECKED);
  // A segment without host and port in the site file stays disabled.
  WriteFile(folder_ / "Narv.ini", "[RSC]\nEQTHOST1=127.0.0.1\nEQTPORT1=7001\nGAQPort=6001\n");
  // This call only hides the box. The changed site file, which now has host and port for equity
  // alone, is seen in the check boxes after a later showing.
  ShowOrHide();
  EXPECT_FALSE(platform::IsWindowVisible(Logon().logonBox));
  EXPECT_FALSE(WorkstationToolbar().IsChecked(kLogonToolbarButton));
  // In fast order mode with market data the button keeps its state.
  Logon().fastOrderMode = 1;
  Logon().marketDataFlag = 1;
  ShowOrHide();
  // Checked by hand while the box is visible, so finding it still checked after the next call
  // proves that hiding left the button alone.
  WorkstationToolbar().Check(kLogonToolbarButton, true);
  ShowOrHide();
  EXPECT_TRUE(WorkstationToolbar().IsChecked(kLogonToolbarButton));
  Logon().fastOrderMode = 0;
  Logon().marketDataFlag = 0;
  // Typed while the box is hidden, so the empty edit after the next call can only come from the
  // showing itself.
  platform::SetDlgItemText(Logon().logonBox, kLogonPasswordEdit, "typed");
  ShowOrHide();
  EXPECT_EQ(Text(kLogonPasswordEdit), "");  // emptied at every showing
  EXPECT_TRUE(platform::IsWindowEnabled(Item(kLogonEquityBox)));
  EXPECT_FALSE(platform::IsWindowEnabled(Item(kLogonDerivativeBox)));
  EXPECT_FALSE(platform::IsWindowEnabled(Item(kLogonCurrencyBox)));

  // While the download chain runs only the password edit changes.
  platform::Hwnd details = platform::CreateWindowEx(0, "LogonTestMain", "Logon Details", platform::WS_POPUP, 0, 0,
                                                    10, 10, mainWindow_, 0, 0, nullptr);
  platform::ShowWindow(details, platform::SW_SHOW);
  // A visible window behind this handle is what makes the box take the download chain as running.
  Logon().logonDetailsWindow = details;
  ShowOrHide();
  // Disabled while the box is hidden. The showing that follows must leave the button disabled and
  // still empty the password.
  platform::EnableWindow(Item(kLogonButton), false);
  platform::SetDlgItemText(Logon().logonBox, kLogonPasswordEdit, "typed");
  ShowOrHide();
  EXPECT_FALSE(platform::IsWindowEnabled(Item(kLogonButton)));
  EXPECT_EQ(Text(kLogonPasswordEdit), "");

  // Escape and Cancel hide it.
  platform::SendMessage(Logon().logonBox, platform::WM_COMMAND, kLogonCancelButton, 0);
  EXPECT_FALSE(platform::IsWindowVisible(Logon().logonBox));
  ShowOrHide();
  platform::SendMessage(Logon().logonBox, platform::WM_COMMAND, platform::IDCANCEL, 0);
  EXPECT_FALSE(platform::IsWindowVisible(Logon().logonBox));

  // Destroying the box keeps its place and clears its handle.
  platform::DestroyWindow(Logon().logonBox);
  EXPECT_EQ(Logon().logonBox, 0u);
  EXPECT_NE(ReadFile(folder_ / "PROFILE" / "WndPos.ini").find("[LOGONBOX]"), std::string::npos);
}

TEST_F(LogonTest, AnEmptyOrBinaryUserFileSaysWhyTheIdsAreEmpty) {
  struct Case {
    // A string with an explicit length, because the binary case holds zero bytes: 1 + 3 + 3 + 3 =
    // 10. Its first byte is a separate literal, since the E of ELF would otherwise be read as one
    // more hex digit.
    std::string contents;
    std::string status;
  } cases[] = {
      {"", "PROFILE\\KDP.INI is empty: type the Broker and Trader ids"},
      {" \r\n\n", "PROFILE\\KDP.INI is empty: type the Broker and Trader ids"},
      {std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "PROFILE\\KDP.INI is not a text file: type the Broker and Trader ids"},
      // A text file that simply has no ids yet says nothing.
      {"[Login Settings]\nEQTSCR=1\n", ""},
  };
  for (const Case& c : cases) {
    // Written before the box is made and shown, as the showing reads the ids from it. The box is
    // destroyed at the end of each pass, so the next one starts with empty edits.
    WriteFile(folder_ / "PROFILE" / "KDP.INI", c.contents);
    MakeBox();
    ShowOrHide();
    EXPECT_EQ(Text(kLogonMemberIdEdit), "");
    // A failure prints the size and not the contents, which may be binary.
    EXPECT_EQ(Text(kLogonStatusLine), c.status) << c.contents.size() << " bytes";
    // Without ids the focus goes to the member id; with ids filled in it goes to the password.
    EXPECT_EQ(platform::GetFocus(), Item(kLogonMemberIdEdit));
    platform::DestroyWindow(Logon().logonBox);
  }
}

TEST_F(LogonTest, TokenNotTakenAtTheFirstShowingIsRemoved) {
  MakeBox();
  // The ids are in the edits already, so the user file's are not used: nor is the token.
  platform::SetDlgItemText(Logon().logonBox, kLogonMemberIdEdit, "1001");
  platform::SetDlgItemText(Logon().logonBox, kLogonTraderIdEdit, "101");
  // The token carries the same ids as the edits, so a mismatch is not what keeps its password out.
  // It goes unused because the ids did not come from the user file at this showing.
  ASSERT_TRUE(WriteLogonHandover(folder_, {"1001", "101", kPassword}));
  ShowOrHide();
  EXPECT_EQ(Text(kLogonPasswordEdit), "");
  EXPECT_FALSE(std::filesystem::exists(LogonHandoverPath(folder_)));
}

// The box is shown and hidden in turn, and each showing meets a token in another condition. A
// token is looked at when the showing fills the ids from the user file, so the id edits are
// emptied before such a showing.
TEST_F(LogonTest, HandOverTokenIsTakenOnceAndOnlyWhenSafe) {
  MakeBox();
  // A token that others could read is refused, and removed.
  ASSERT_TRUE(WriteLogonHandover(folder_, {"1001", "101", kPassword}));
  // The add option keeps the owner's rights and puts read for others on top; without it the mode
  // would be replaced.
  std::filesystem::permissions(LogonHandoverPath(folder_), std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  ShowOrHide();
  EXPECT_EQ(Text(kLogonPasswordEdit), "");
  EXPECT_FALSE(std::filesystem::exists(LogonHandoverPath(folder_)));
  ShowOrHide();
  // With the ids still in the edits, the next showing would not read the user file, and the token
  // for trader 102 would not be compared at all.
  platform::SetDlgItemText(Logon().logonBox, kLogonMemberIdEdit, "");
  platform::SetDlgItemText(Logon().logonBox, kLogonTraderIdEdit, "");

  // A token for other ids is not used.
  ASSERT_TRUE(WriteLogonHandover(folder_, {"1001", "102", kPassword}));
  ShowOrHide();
  EXPECT_EQ(Text(kLogonPasswordEdit), "");
  EXPECT_FALSE(std::filesystem::exists(LogonHandoverPath(folder_)));
  ShowOrHide();

  // A link in the token's place is not followed.
  WriteFile(folder_ / "elsewhere", "KDPLOGON 1\nMEMBERID=1001\nTRADERID=101\nPASSWORD=x\n");
  std::filesystem::create_symlink(folder_ / "elsewhere", LogonHandoverPath(folder_));
  // Taken by a direct call, not by a showing, so that the refusal's reason can be checked. The
  // target file must still exist afterwards.
  std::string error;
  EXPECT_FALSE(TakeLogonHandover(folder_, &error).has_value());
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::exists(folder_ / "elsewhere"));

  // A token with the ids of the user file fills the password, once; the ids
  // filled from the file a second time leave the token alone.
  ASSERT_TRUE(WriteLogonHandover(folder_, {"1001", "101", kPassword}));
  // Masked to the nine permission bits and compared for equality: read and write for the owner,
  // nothing for group or others.
  EXPECT_EQ(std::filesystem::status(LogonHandoverPath(folder_)).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  platform::SetDlgItemText(Logon().logonBox, kLogonMemberIdEdit, "");
  platform::SetDlgItemText(Logon().logonBox, kLogonTraderIdEdit, "");
  ShowOrHide();
  EXPECT_EQ(Text(kLogonPasswordEdit), kPassword);
  EXPECT_FALSE(std::filesystem::exists(LogonHandoverPath(folder_)));
  ASSERT_TRUE(WriteLogonHandover(folder_, {"1001", "101", kPassword}));
  ShowOrHide();
  // The call before hid the box, and this one shows it with the ids already in the edits. It is
  // not the first showing either, so the token stays on disk, unlike in the test above, where the
  // first showing removes it.
  ShowOrHide();
  EXPECT_EQ(Text(kLogonPasswordEdit), "");
  EXPECT_TRUE(std::filesystem::exists(LogonHandoverPath(folder_)));
}

TEST_F(LogonTest, OldScrambledKeyIsEmptiedAtOnce) {
  // An older launcher's key: every character shifted up twice by the amount.
  setenv("KDP_PASSWORD_SCRAMBLE_AMOUNT", "5", 1);
  std::string scrambled = kPassword;
  // An amount of 5 applied twice is 10. The cast is needed because adding an int to a char gives
  // an int.
  for (char& c : scrambled) c = static_cast<char>(c + 10);
  platform::WritePrivateProfileString("Login Settings", "PASSWORD", scrambled.c_str(), Logon().userFile.c_str());
  MakeBox();
  ShowOrHide();
  EXPECT_EQ(Text(kLogonPasswordEdit), kPassword);
  // The same showing that uses the key empties it, so the scrambled password does not stay in the
  // user file.
  EXPECT_EQ(UserValue("Login Settings", "PASSWORD"), "");
  // The environment belongs to the whole process, so a value left here would reach the tests that
  // run later.
  unsetenv("KDP_PASSWORD_SCRAMBLE_AMOUNT");

  // A writable array, because the text is changed in place. One call takes the amount off once:
  // 0x101 has the low byte 1, so A, B, C become @, A, B.
  char text[] = "ABC";
  UnscramblePassword(text, 0x101);  // only the low byte counts
  EXPECT_STREQ(text, "@AB");
}

// Sends one real log-on request and then searches each place that could have copied it: the
// message screen slot, the log lines, stderr, the box log and the user file. The request slot
// itself must hold the password, which proves that it was really in use.
TEST_F(LogonTest, PasswordNeverReachesTheMessageScreenLogsOrBoxes) {
  HostLink().messageScreenState = 1;
  MakeBox();
  ShowOrHide();
  Logon().connectedFlag = 1;
  Logon().automaticLogonFlag = 1;
  platform::SetDlgItemText(Logon().logonBox, kLogonPasswordEdit, kPassword);
  // stderr goes to a file for the press.
  const std::filesystem::path errFile = folder_ / "stderr.txt";
  fflush(stderr);
  // Keeps a second descriptor for the real stderr, since dup2 replaces descriptor 2 for the whole
  // process.
  const int saved = dup(2);
  FILE* err = fopen(errFile.c_str(), "w");
  dup2(fileno(err), 2);
  Press();
  // Flushed before descriptor 2 is put back, so that text still buffered lands in the file and is
  // searched below.
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  fclose(err);

  ASSERT_EQ(BusySlots(), 1);
  // The request starts with its four-byte code, and the password text follows directly at offset
  // 4.
  EXPECT_STREQ(reinterpret_cast<const char*>(HostLink().requestView->slots[0].message + 4), kPassword);
  // The message screen got the request, masked.
  const ipc::CmwSlot* copy = nullptr;
  for (const ipc::CmwSlot& slot : HostLink().cmwView->slots) {
    if (slot.inUse) copy = &slot;
  }
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(uint16_t(copy->kind), ipc::kCmwRequest);
  int32_t code = 0;
  std::memcpy(&code, copy->message, 4);
  EXPECT_EQ(code, 1131);
  EXPECT_STREQ(reinterpret_cast<const char*>(copy->message + 4), "********");
  // Built with the slot's full size, so the search runs past zero bytes and covers the header and
  // unused space as well as the message text.
  const std::string screen(reinterpret_cast<const char*>(copy), sizeof *copy);
  EXPECT_EQ(screen.find(kPassword), std::string::npos);
  for (const std::string& line : logLines_) EXPECT_EQ(line.find(kPassword), std::string::npos);
  EXPECT_EQ(ReadFile(errFile).find(kPassword), std::string::npos);
  EXPECT_EQ(ReadFile(folder_ / "boxes.log").find(kPassword), std::string::npos);
  // A press also writes login settings to this file, so it is searched too.
  EXPECT_EQ(ReadFile(Logon().userFile).find(kPassword), std::string::npos);
}

TEST_F(LogonTest, ShortcutButtonsOpenThePasswordChangeBox) {
  Logon().adminStateFlag = 1;
  MakeBox();
  ShowOrHide();
  // SendMessage returns after the command has been handled, so the box and its mode can be checked
  // at once without running a message loop.
  platform::SendMessage(Logon().logonBox, platform::WM_COMMAND, kLogonChangePasswordButton, 0);
  ASSERT_NE(Logon().changePasswordBox, 0u);
  EXPECT_TRUE(platform::IsWindowVisible(Logon().changePasswordBox));
  EXPECT_EQ(Logon().passwordChangeMode, kPasswordModeLogon);
  EXPECT_EQ(platform::GetWindowText(Logon().changePasswordBox), "Change Logon Password");
  // Pressed again while visible: it stays up.
  platform::SendMessage(Logon().logonBox, platform::WM_COMMAND, kLogonChangePasswordButton, 0);
  EXPECT_TRUE(platform::IsWindowVisible(Logon().changePasswordBox));
}

}  // namespace
}  // namespace logontest

namespace logontest {
namespace {

// Drives the lock from inside its modal loops: Unlock, a wrong password, the right one.
int g_lockStep = 0;
// Kept by the callback while the unlock box is still up; the test can look only after the lock has
// ended, when the box's text is no longer at hand.
std::string g_unlockReplyAfterWrong;
// Called by the timer at each tick. A tick that finds the needed box not yet up does nothing and
// leaves the step for the next. The step is raised before SendMessage because the command can run
// a modal loop in which the timer ticks again; raised afterwards, the same step would be repeated
// inside itself.
void DriveLock(platform::Hwnd, uint32_t, uintptr_t, uint32_t) {
  WorkstationUiState& ui = WorkstationUi();
  const int step = g_lockStep;
  if (step == 0 && ui.lockBox) {
    g_lockStep = 1;
    platform::SendMessage(ui.lockBox, platform::WM_COMMAND, kUnlockButton, 0);
  } else if (step == 1 && ui.unlockBox) {
    g_lockStep = 2;
    platform::SetDlgItemText(ui.unlockBox, kUnlockPassword, "Kdp@2025");
    platform::SendMessage(ui.unlockBox, platform::WM_COMMAND, kUnlockOk, 0);
  } else if (step == 2 && ui.unlockBox) {
    // Reaching this branch means that the wrong password left the unlock box open. Its reply is
    // read before the right password is sent, as that ends the lock.
    g_lockStep = 3;
    g_unlockReplyAfterWrong = platform::GetDlgItemText(ui.unlockBox, kUnlockReply);
    platform::SetDlgItemText(ui.unlockBox, kUnlockPassword, kPassword);
    platform::SendMessage(ui.unlockBox, platform::WM_COMMAND, kUnlockOk, 0);
  }
}

TEST_F(LogonTest, WorkstationLockButtonUnlocksOnlyWithTheSessionPassword) {
  Logon().adminStateFlag = 1;
  Logon().password = kPassword;
  // No log-on runs in this test, so the password that unlocking compares with is handed over
  // directly.
  HoldLogonPassword(Logon().password);
  MakeBox();
  ShowOrHide();
  // Checked separately because WM_COMMAND sent straight to the box arrives even when the button is
  // disabled.
  ASSERT_TRUE(platform::IsWindowEnabled(Item(kLogonLockButton)));
  g_lockStep = 0;
  // Started before the lock command, since that SendMessage returns only when the lock is over;
  // until then only the timer can work the boxes.
  const uintptr_t timer = platform::SetTimer(0, 0, 10, DriveLock);
  platform::SendMessage(Logon().logonBox, platform::WM_COMMAND, kLogonLockButton, 0);
  // Stopped as soon as the lock ends, so that no tick runs DriveLock during a later test.
  platform::KillTimer(0, timer);
  // Step 3 means that the whole sequence ran: Unlock, the wrong password, then the right one. The
  // curtain must then be gone, while the held password stays set for the next lock.
  EXPECT_EQ(g_lockStep, 3);
  EXPECT_FALSE(g_unlockReplyAfterWrong.empty());
  EXPECT_EQ(WorkstationUi().curtain, 0u);
  EXPECT_TRUE(WorkstationUi().heldPassword.set);
}

}  // namespace
}  // namespace logontest

// The dialog's settings, field checks and row states in one process: what a
// fresh installation shows, what a run writes, the day counter, and the
// commands that change the dialog without a server.
#include "launcher/tests/launcher_fixture.h"

#include "launcher/launcher_settings.h"
#include "launcher/master_downloads.h"
#include "ipc/logon_handover.h"

namespace launchertest {
namespace {

using namespace launcher;

// Starts with no settings written, so every value checked here is a default. The row loop takes
// its controls from kMasterRows, so a row added to that table is checked too.
TEST_F(LauncherTest, NoSettingsFileShowsClearBoxesSelectAndNotAvailable) {
  MakeDialog();
  for (const MasterRow& row : kMasterRows) {
    EXPECT_EQ(platform::IsDlgButtonChecked(dialog_, row.downloadBox), 0u) << row.label;
    EXPECT_EQ(Text(row.datedField), "Not Available") << row.label;
  }
  EXPECT_EQ(Text(kBasketSchedule), "Select");
  EXPECT_EQ(Text(kSprSchedule), "Select");
  EXPECT_EQ(Text(kVersionList), "Select");
  EXPECT_EQ(Launcher().currentVersion, 0);
  // With no version the number is 0 and the text is a lone point, the same form CurrentVersionText
  // gives for an empty string.
  EXPECT_EQ(Text(kCurrentVersionText), ".");
  // In a button label "&&" shows one ampersand and a single "&" marks the key letter, so the
  // person reads "Download & Login" with L underlined.
  EXPECT_EQ(Text(kLoginButton), "Download && &Login");
  EXPECT_FALSE(platform::IsWindowVisible(Item(kStopButton)));
  EXPECT_FALSE(platform::IsWindowVisible(Item(kNewVersionBitmap)));
}

// Follows stored values into the controls and back out again. A basket schedule of 7 shows as
// "Select" and is written back as 0, while an SPR schedule of 2 shows as "Weekly" and comes back
// as 2.
TEST_F(LauncherTest, SettingsFillTheDialogAndAScheduleOutOfRangeIsWrittenBackAsSelect) {
  SetUserKey("Login Settings", "MEMBERID", "1001");
  SetUserKey("Login Settings", "TRADERID", "101");
  SetUserKey("Login Settings", "PASSWORD", "leftover");
  SetUserKey("Download Settings", "CURRENTVERSION", "6805");
  SetUserKey("Download Settings", "EQUITYMASTER", "1");
  // A stored 3 ticks box 1005 just as the stored 1 above ticks box 1003. Box 1004 has no value set
  // here and stays clear.
  SetUserKey("Download Settings", "DERVMASTER", "3");
  SetUserKey("Download Settings", "BASKETMASTER", "7");
  SetUserKey("Download Settings", "SPRFILES", "2");
  SetUserKey("Download Settings", "DERVDATE", "14/12/2026");
  MakeDialog();
  EXPECT_EQ(Text(kMemberIdEdit), "1001");
  EXPECT_EQ(Text(kTraderIdEdit), "101");
  EXPECT_EQ(Text(kPasswordEdit), "");  // never read
  EXPECT_EQ(Text(kCurrentVersionText), "68.05");
  EXPECT_EQ(platform::IsDlgButtonChecked(dialog_, 1003), platform::BST_CHECKED);
  EXPECT_EQ(platform::IsDlgButtonChecked(dialog_, 1005), platform::BST_CHECKED);
  EXPECT_EQ(platform::IsDlgButtonChecked(dialog_, 1004), 0u);
  EXPECT_EQ(Text(kBasketSchedule), "Select");
  EXPECT_EQ(Text(kSprSchedule), "Weekly");
  // The date is stored with slashes and shown with dashes.
  EXPECT_EQ(Text(1018), "14-12-2026");

  // "&Skip Download" off, "Only &Download": nothing due today but the SPR
  // files are weekly and never fetched, so the run needs a server; with none
  // the check fails and the dialog stays. Write the settings directly.
  ReadDialogChoices(dialog_);
  Launcher().currentVersion = 6805;
  // Passing the button's id tells the writer which kind of run this is. For "Only &Download"
  // BYPASSLOGIN becomes 1 and the stored password stays, whereas a log-on run writes 0 and empties
  // the password.
  WriteLoginSettings(kOnlyDownloadButton);
  EXPECT_EQ(UserKey("Download Settings", "BASKETMASTER"), "0");
  EXPECT_EQ(UserKey("Download Settings", "SPRFILES"), "2");
  EXPECT_EQ(UserKey("Login Settings", "BYPASSLOGIN"), "1");
  // "Only &Download" leaves the log-on keys as they were.
  EXPECT_EQ(UserKey("Login Settings", "PASSWORD"), "leftover");
  EXPECT_EQ(UserKey("Login Settings", "MEMBERID"), "1001");
}

// Both kinds get the same fetch date in memory, and only the basket has its "now" box ticked. The
// basket's stored date therefore stays at 10/12/2026, so its schedule goes on counting from there,
// while the SPR date moves to 15/12/2026.
TEST_F(LauncherTest, DownloadNowLeavesTheScheduledDateAlone) {
  SetUserKey("Download Settings", "BASKETMASDATE", "10/12/2026");
  SetUserKey("Download Settings", "SPRDATE", "11/12/2026");
  MakeDialog();
  Tick(kBasketNowBox);
  EXPECT_FALSE(Enabled(kBasketSchedule));
  ReadDialogChoices(dialog_);
  Launcher().lastDate[kBasketKind] = "15/12/2026";  // fetched in this run
  Launcher().lastDate[kSprKind] = "15/12/2026";
  WriteLoginSettings(kOnlyDownloadButton);
  EXPECT_EQ(UserKey("Download Settings", "BASKETMASDATE"), "10/12/2026");
  EXPECT_EQ(UserKey("Download Settings", "SPRDATE"), "15/12/2026");
}

// KDP_TODAY pins today to 1 March 2026, so 28/02/2026 is one day back and 01/03/2025 is 365. Later
// dates count below zero: 05/03/2026 gives -4. An empty, impossible or wrongly separated date
// gives -1, the same value as tomorrow's date, so -1 alone does not tell them apart. Single digits
// for day and month are accepted.
TEST(DaysSinceDownload, CountsWholeDaysOnTheExchangeCalendar) {
  setenv("KDP_TODAY", "2026-03-01", 1);
  const struct {
    const char* date;
    int days;
  } cases[] = {
      {"01/03/2026", 0},  {"28/02/2026", 1},  {"22/02/2026", 7},  {"01/03/2025", 365},
      {"02/03/2026", -1}, {"01/01/1900", -1}, {"", -1},           {"31/02/2026", -1},
      {"1/3/2026", 0},    {"01-03-2026", -1}, {"01/03/2026/1", -1}, {"aa/03/2026", -1},
      {"05/03/2026", -4},
  };
  for (const auto& c : cases) EXPECT_EQ(DaysSinceDate(c.date), c.days) << c.date;
  // The environment belongs to the whole process, so a pinned day left set would reach the tests
  // that run after this one.
  unsetenv("KDP_TODAY");
}

// Schedule 0 is not due even after 100 days; 1, 2 and 3 become due at 1, 7 and 30 days. Negative
// counts are due for the weekly and monthly schedules, so an empty date, which DaysSinceDate turns
// into -1, leads to a weekly fetch.
TEST(ScheduleDue, DailyWeeklyMonthlyAndNever) {
  const struct {
    int schedule, days;
    bool due;
  } cases[] = {
      {0, 100, false}, {0, -1, false}, {1, 0, false}, {1, 1, true},  {2, 6, false},
      {2, 7, true},    {3, 29, false}, {3, 30, true}, {2, -1, true}, {3, -5, true},
  };
  for (const auto& c : cases) EXPECT_EQ(ScheduleDue(c.schedule, c.days), c.due) << c.schedule << "/" << c.days;
}

// The two forms agree on four digits and differ on five. The list puts the point before the last
// two digits, 123.45, and the current version puts it after the first two, 12.345.
TEST(VersionTexts, ListAndCurrentForms) {
  EXPECT_EQ(VersionListText(6805), "68.05");
  EXPECT_EQ(VersionListText(12345), "123.45");
  EXPECT_EQ(CurrentVersionText("6805"), "68.05");
  EXPECT_EQ(CurrentVersionText("12345"), "12.345");
  EXPECT_EQ(CurrentVersionText(""), ".");
}

// Each case has exactly one bad field, so the reply and the focus must point at that field. A bad
// id beeps once and a bad password three times. The last password has 11 characters, one over the
// limit.
TEST_F(LauncherTest, LoginFieldChecksRefuseWithTheirTextsFocusAndBeeps) {
  const struct {
    const char* member;
    const char* trader;
    const char* password;
    const char* reply;
    int focus;
    int beeps;
  } cases[] = {
      {"12a4", "101", "pw", "Invalid MemberId", kMemberIdEdit, 1},
      {"    ", "101", "pw", "Invalid MemberId", kMemberIdEdit, 1},
      {"", "101", "pw", "Invalid MemberId", kMemberIdEdit, 1},
      {" 101", "101", "pw", "Invalid MemberId", kMemberIdEdit, 1},
      {"1001", "1x", "pw", "Invalid TraderId", kTraderIdEdit, 1},
      {"1001", "", "pw", "Invalid TraderId", kTraderIdEdit, 1},
      {"1001", "101", "", "Password should not be blank", kPasswordEdit, 3},
      {"1001", "101", "ABCDEFGHIJK", "Password should not be more than 10 characters", kPasswordEdit, 3},
  };
  MakeDialog();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.member) + "/" + c.trader + "/" + c.password);
    // One dialog serves all the cases, so each one clears the beep count and sets all three
    // fields; otherwise the case before it would show through.
    platform::ResetBeepCount();
    platform::SetDlgItemText(dialog_, kMemberIdEdit, c.member);
    platform::SetDlgItemText(dialog_, kTraderIdEdit, c.trader);
    platform::SetDlgItemText(dialog_, kPasswordEdit, c.password);
    Command(kLoginButton);
    EXPECT_EQ(Text(kReplyLine), c.reply);
    EXPECT_EQ(platform::GetFocus(), Item(c.focus));
    EXPECT_EQ(platform::BeepCount(), c.beeps);
    // The refusal must come before any effect: no program started and no host contacted.
    EXPECT_TRUE(started_.empty());
    EXPECT_TRUE(hostsTried_.empty());
  }
}

TEST_F(LauncherTest, SkipDownloadDisablesTheDownloadsAndRenamesTheLoginButton) {
  MakeDialog();
  // Ticked before the skip so that switching the downloads back on has a case to respect: box 1005
  // must not simply be enabled with the others.
  Tick(1062);  // Derivatives "Clear && Download"
  Tick(kSkipDownloadBox);
  EXPECT_EQ(Text(kLoginButton), "&Login");
  for (int id : {kCheckFilesButton, 1003, 1034, 1005, 1062, kBasketSchedule, kSprSchedule, kBasketNowBox, kSprNowBox,
                 kOnlyDownloadButton, kVersionList})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(kPasswordEdit));
  // CheckDlgButton changes only the mark. The Command call after it makes the dialog act on the
  // new state.
  platform::CheckDlgButton(dialog_, kSkipDownloadBox, platform::BST_UNCHECKED);
  Command(kSkipDownloadBox);
  EXPECT_EQ(Text(kLoginButton), "Download && &Login");
  EXPECT_TRUE(Enabled(1003));
  EXPECT_TRUE(Enabled(1062));
  EXPECT_FALSE(Enabled(1005));  // stays off while its "Clear && Download" is ticked
}

TEST_F(LauncherTest, RowStatusShowsTheListedCountOnceReady) {
  MakeDialog();
  LauncherState& s = Launcher();
  Tick(1003);
  EXPECT_EQ(Text(1013), "");  // not ready: emptied
  // Set by hand, in place of a check against a server. From here the row text follows listedCount:
  // 0 reads as updated and 4 as four files to download.
  s.ready = true;
  s.listedCount[kEquityKind] = 0;
  Command(1003);
  EXPECT_EQ(Text(1013), "          Masters Updated");
  s.listedCount[kEquityKind] = 4;
  // Sends the box's command again with its tick unchanged, which makes the dialog rebuild the row
  // text from the new count.
  Command(1003);
  EXPECT_EQ(Text(1013), "        4 Files to Download");
  Tick(1034);
  EXPECT_EQ(Text(1013), "        4 Files to Download");
  EXPECT_FALSE(Enabled(1003));
  // The detail and DP rows share the equity count.
  Tick(1049);
  EXPECT_EQ(Text(1014), "        4 Files to Download");
  // Both boxes of the row are cleared before one command is sent. The text empties because neither
  // is ticked, and 1003 is enabled again because 1034 no longer holds it off.
  platform::CheckDlgButton(dialog_, 1034, platform::BST_UNCHECKED);
  platform::CheckDlgButton(dialog_, 1003, platform::BST_UNCHECKED);
  Command(1034);
  EXPECT_EQ(Text(1013), "");
  EXPECT_TRUE(Enabled(1003));
}

TEST_F(LauncherTest, SkipDownloadAndLoginWritesTheIdsAndTheTokenAndStartsKdpWithoutAServer) {
  MakeDialog();
  platform::SetDlgItemText(dialog_, kMemberIdEdit, "1001");
  platform::SetDlgItemText(dialog_, kTraderIdEdit, "101");
  platform::SetDlgItemText(dialog_, kPasswordEdit, "Kdp@2026");
  Tick(kSkipDownloadBox);
  // Enter in the password field presses "&Login".
  platform::SetFocus(Item(kPasswordEdit));
  // Enter arrives as IDOK, and the control with the focus decides which button it stands for. From
  // the version list the same command runs "Only &Download".
  Command(platform::IDOK);
  EXPECT_TRUE(hostsTried_.empty());
  ASSERT_EQ(started_, std::vector<std::string>{"kdp.exe"});
  // The token has to exist at the moment the program is started, since that is how the password
  // reaches it; the settings file gets an empty PASSWORD.
  EXPECT_TRUE(tokenAtStart_);
  EXPECT_EQ(UserKey("Login Settings", "MEMBERID"), "1001");
  EXPECT_EQ(UserKey("Login Settings", "TRADERID"), "101");
  EXPECT_EQ(UserKey("Login Settings", "PASSWORD"), "");
  EXPECT_EQ(UserKey("Login Settings", "BYPASSLOGIN"), "0");
  EXPECT_EQ(UserKey("Download Settings", "CURRENTVERSION"), "<none>");  // a skipped run writes none
  // No password anywhere in the settings file.
  EXPECT_EQ(ReadFile(folder_ / "PROFILE/KDP.ini").find("Kdp@2026"), std::string::npos);
  std::string error;
  const std::optional<LogonHandover> token = TakeLogonHandover(folder_, &error);
  ASSERT_TRUE(token) << error;
  EXPECT_EQ(token->password, "Kdp@2026");
  // The launcher's own copy in memory must be cleared too, once the token carries the password.
  EXPECT_TRUE(Launcher().password.empty());
}

// The start is attempted and refused, so started_ still holds one entry. The token was there for
// the attempt and must be gone afterwards, or the password would stay on the disk.
TEST_F(LauncherTest, AWorkstationThatCannotStartLeavesNoPasswordBehind) {
  startSucceeds_ = false;
  MakeDialog();
  platform::SetDlgItemText(dialog_, kMemberIdEdit, "1001");
  platform::SetDlgItemText(dialog_, kTraderIdEdit, "101");
  platform::SetDlgItemText(dialog_, kPasswordEdit, "Kdp@2026");
  Tick(kSkipDownloadBox);
  Command(kLoginButton);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_TRUE(tokenAtStart_);
  EXPECT_FALSE(fs::exists(folder_ / "PROFILE/kdplogon.token"));
  EXPECT_EQ(UserKey("Login Settings", "PASSWORD"), "");
  EXPECT_NE(Boxes().find("Could not Start KDP. Run manually"), std::string::npos);
}

TEST_F(LauncherTest, EnterOnTheVersionListRunsOnlyDownload) {
  SetUserKey("Login Settings", "MEMBERID", " 1001");  // stored with a blank: used without it
  MakeDialog();
  Tick(kSkipDownloadBox);
  // Skipping the download disables the version list, so it is enabled again here to be able to
  // take the focus.
  platform::EnableWindow(Item(kVersionList), true);
  platform::SetFocus(Item(kVersionList));
  Command(platform::IDOK);
  ASSERT_EQ(started_.size(), 1u);
  // An "Only &Download" run logs nobody on, so the program starts without a token and BYPASSLOGIN
  // is 1.
  EXPECT_FALSE(tokenAtStart_);
  EXPECT_EQ(UserKey("Login Settings", "BYPASSLOGIN"), "1");
  EXPECT_EQ(Launcher().memberId, "1001");
}

}  // namespace
}  // namespace launchertest

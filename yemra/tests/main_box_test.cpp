// DRIVEBOX's checks and notice, MAINBOX's counters, percent display and
// downloaded-files list, FAILBOX's list.
#include "platform/files/profile.h"
#include "platform/window/messages.h"
#include "yemra/menu/menu_file.h"
#include "yemra/shell/main_box_ops.h"
#include "yemra/shell/safe_names.h"
#include "yemra/tests/yemra_fixture.h"

namespace yemratest {
namespace {

// Drives the start dialog, MAINBOX and FAILBOX with the messages a user's input would cause, then
// checks control texts, the shared `Yemra()` state and the text of the message boxes shown. The
// drive check and the percent limit are plain functions and are tested from tables without a
// window. Tests that record files or show counters call `MakeBoxes` first, because those
// operations write into the boxes' controls. Ini files and downloaded files are written to the
// fixture's `folder_`.
TEST(DriveBoxCheck, OneLetterAToZ) {
  struct Case {
    const char* typed;
    const char* error;
    char letter;
  } cases[] = {
      {"AB", "Error : Only One Letter Accepted.....Try Again ", 0},
      {"", "Error : Only One Letter Accepted.....Try Again ", 0},
      {"1", "Error : Invalid Characters in Drive Name", 0},
      {":", "Error : Invalid Characters in Drive Name", 0},
      {"q", "", 'Q'},
      {"C", "", 'C'},
  };
  for (const Case& c : cases) {
    // Starts at 0, the value expected in the error rows, so a refused text that still stored a
    // letter would be noticed. The accepted "q" has to come back as 'Q'.
    char letter = 0;
    EXPECT_EQ(yemra::CheckDriveText(c.typed, &letter), c.error) << c.typed;
    EXPECT_EQ(letter, c.letter) << c.typed;
  }
}

// One dialog takes both attempts: the refused "AB" has to leave it open and usable for the "q"
// that follows.
TEST_F(YemraTest, DriveBoxRefusesTwoLettersAndTakesTheTypeChosen) {
  WriteFile(folder_ / "YEMRA32.ini", "[RSC]\nSHOWMESSAGE=1\n");
  const platform::Hwnd box = platform::CreateDialog(yemra::DRIVEBOX, 0, yemra::DriveBoxProc);
  ASSERT_NE(box, 0u);
  platform::SetDlgItemText(box, yemra::kDriveEdit, "AB");
  platform::SendMessage(box, platform::WM_COMMAND, yemra::kDriveOk, 0);
  EXPECT_NE(Boxes().find("Error : Only One Letter Accepted.....Try Again "), std::string::npos);
  // A refused text is cleared from the field, so the next attempt starts empty.
  EXPECT_EQ(platform::GetDlgItemText(box, yemra::kDriveEdit), "");
  EXPECT_EQ(Boxes().find("Please Use New KDP."), std::string::npos);  // SHOWMESSAGE=1: no notice
  platform::SetDlgItemText(box, yemra::kDriveEdit, "q");
  // The type is chosen before OK is pressed, since that one press is expected to store both the
  // drive letter and the type.
  platform::CheckRadioButton(box, yemra::kGeneralRadio, yemra::kSettlementRadio, yemra::kSettlementRadio);
  platform::SendMessage(box, platform::WM_COMMAND, yemra::kDriveOk, 0);
  EXPECT_EQ(yemra::Yemra().driveLetter, 'Q');
  EXPECT_EQ(yemra::Yemra().downloadType, yemra::DownloadType::kSettlement);
}

TEST_F(YemraTest, NoticeAnsweredCancelIsNeverShownAgain) {
  WriteFile(folder_ / "YEMRA32.ini", "[RSC]\nSHOWMESSAGE=0\n");
  WriteFile(folder_ / "script", "box \"YEMRA\" -> CANCEL\n");
  // The script has to be in place before the dialog is created, because the notice appears during
  // creation and is answered from it.
  setenv("KDP_MSGBOX_SCRIPT", (folder_ / "script").c_str(), 1);
  const platform::Hwnd box = platform::CreateDialog(yemra::DRIVEBOX, 0, yemra::DriveBoxProc);
  ASSERT_NE(box, 0u);
  EXPECT_NE(Boxes().find("Please Use New KDP.\\nTo Avoid this message in future click cancel."), std::string::npos);
  char value[8] = {};
  // The default is "", so a key that had vanished would fail the check too. The value goes from 0
  // to 1, and 1 is what keeps the notice away in the test above.
  platform::GetPrivateProfileString("RSC", "SHOWMESSAGE", "", value, sizeof value, (folder_ / "YEMRA32.ini").c_str());
  EXPECT_STREQ(value, "1");
  platform::DestroyWindow(box);
}

// The limit applies above 100, not at it: 100 is shown as 100, while 101 and 150 become 99.
TEST(ShowPercent, AboveHundredShowsNinetyNine) {
  const int cases[][2] = {{150, 99}, {101, 99}, {100, 100}, {42, 42}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(yemra::PercentShown(c[0]), c[1]) << c[0];
}

TEST_F(YemraTest, PercentFieldShowsAndHides) {
  MakeBoxes();
  EXPECT_FALSE(Visible(yemra::kPercentField));
  yemra::ShowPercent(150);
  EXPECT_EQ(Text(yemra::kPercentField), "99");
  EXPECT_TRUE(Visible(yemra::kPercentField) && Visible(yemra::kPercentLabel));
  // For 150 the two displays differ: the text stops at 99 while the bar stands at its full 100.
  EXPECT_EQ(platform::SendDlgItemMessage(yemra::Yemra().mainBox, yemra::kProgressBar, platform::PBM_GETPOS, 0, 0), 100);
  // Zero is how the display is put away: the field is still written, as "0", but it and its label
  // are hidden.
  yemra::ShowPercent(0);
  EXPECT_EQ(Text(yemra::kPercentField), "0");
  EXPECT_FALSE(Visible(yemra::kPercentField) || Visible(yemra::kPercentLabel));
}

TEST_F(YemraTest, AFileThatFailsTwiceIsListedAndCountedOnce) {
  MakeBoxes();
  // Three files remain at first. The two failures bring that to 2 and then 1, while the failed
  // count stays at 1 because the names differ in case alone.
  yemra::SetTransferCounters(3, 3);
  yemra::RecordFailedFile("NOTICE.TXT");
  yemra::RecordFailedFile("notice.txt");
  const yemra::YemraState& s = yemra::Yemra();
  EXPECT_EQ(s.failedCount, 1);
  EXPECT_EQ(platform::SendDlgItemMessage(s.failBox, yemra::kFailedList, platform::LB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(Text(yemra::kFailedField), "1");
  EXPECT_EQ(Text(yemra::kRemainingField), "1");  // each call counts one file off
}

TEST_F(YemraTest, TheSameNameDownloadedTwiceIsOneRowWithTimesTwoAndABeep) {
  MakeBoxes();
  WriteFile(folder_ / "a.txt", "12345");
  yemra::RecordDownloadedFile("A.TXT", folder_ / "a.txt");
  // The file grows from 5 to 7 bytes between the calls, which shows that the row takes the size of
  // the latest download.
  WriteFile(folder_ / "a.txt", "1234567");
  yemra::RecordDownloadedFile("A.TXT", folder_ / "a.txt");
  // A file that does not exist on disk adds no row, so three calls leave a single record with its
  // count at 2.
  yemra::RecordDownloadedFile("MISSING", folder_ / "missing");
  const yemra::YemraState& s = yemra::Yemra();
  ASSERT_EQ(s.downloaded.size(), 1u);
  EXPECT_EQ(s.downloaded[0].size, 7);
  EXPECT_EQ(s.downloaded[0].times, 2);
  EXPECT_EQ(platform::BeepCount(), 1);
  EXPECT_EQ(platform::SendDlgItemMessage(s.mainBox, yemra::kDownloadedList, platform::LB_GETCOUNT, 0, 0), 1);
}

TEST_F(YemraTest, PastTwoHundredNamesTheNextIsRefusedWithAStatusText) {
  MakeBoxes();
  WriteFile(folder_ / "f", "x");
  // The names run from F0 to F199 for the 200 that fit; F200 is the 201st and is the one named in
  // the status text.
  for (int i = 0; i < 201; ++i) yemra::RecordDownloadedFile("F" + std::to_string(i), folder_ / "f");
  EXPECT_EQ(yemra::Yemra().downloaded.size(), 200u);
  EXPECT_EQ(Text(yemra::kStatusLine), "Downloaded Files List Full : F200 Not Listed");
}

TEST_F(YemraTest, ResetTransferCountersWritesZeros) {
  MakeBoxes();
  // Values other than zero are put in first, so the zeros checked below can only come from the
  // reset.
  yemra::SetTransferCounters(4, 5);
  yemra::ShowFileName("X");
  yemra::ResetTransferCounters();
  EXPECT_EQ(Text(yemra::kRemainingField), "0");
  EXPECT_EQ(Text(yemra::kTotalField), "0");
  EXPECT_EQ(Text(yemra::kFileField), "");
  EXPECT_EQ(yemra::Yemra().filesRemaining, 0);
}

}  // namespace
}  // namespace yemratest

namespace yemratest {
namespace {

// Enter on the menu list runs the selected item on the download thread (code
// 12: a failure with an empty status line); Backspace in a submenu is BACK.
TEST_F(YemraTest, EnterRunsTheItemAndBackspaceGoesBack) {
  MakeBoxes();
  yemra::YemraState& s = yemra::Yemra();
  s.menus[0] = yemra::ParseMenuText("SUB|SUB.DAT|2|More\n").entries;
  s.menus[1] = yemra::ParseMenuText("NONE|NONE|12|Nothing\n").entries;
  // Begins one level down, with a parent menu loaded as well, so that Back has somewhere to go.
  s.currentMenu = 1;
  yemra::ShowCurrentMenu();
  const platform::Hwnd list = platform::GetDlgItem(s.mainBox, yemra::kMenuList);
  platform::SendMessage(list, platform::LB_SETCURSEL, 0, 0);
  platform::SendMessage(list, platform::WM_KEYDOWN, platform::VK_RETURN, 0);
  // Both conditions are needed: the counter is also 0 before the thread starts, and `joinable`
  // tells that it was started. Pumping lets the thread's changes to the controls be handled while
  // the test waits.
  ASSERT_TRUE(platform::PumpUntil([&] { return s.downloadThread.joinable() && s.downloadThreads.load() == 0; },
                                  platform::Now() + std::chrono::seconds(10)));
  EXPECT_EQ(Text(yemra::kStatusLine), "");
  // A failed item in a submenu must enable Back again, since `StartDownload` disabled it.
  EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(s.mainBox, yemra::kBackButton)));
  platform::SendMessage(list, platform::WM_KEYDOWN, platform::VK_BACK, 0);
  // Runs whatever the key press posted before the menu is read.
  platform::PumpMessages();
  EXPECT_EQ(s.currentMenu, 0);
  EXPECT_EQ(platform::SendMessage(list, platform::LB_GETCOUNT, 0, 0), 1);
  EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(s.mainBox, yemra::kBackButton)));
  EXPECT_EQ(Text(yemra::kStatusLine), "Double click to download files");
}

}  // namespace
}  // namespace yemratest

namespace yemratest {
namespace {

// The installation's secrets and key are never a download's destination;
// other files of the installation are.
TEST_F(YemraTest, TheLoginFilesTokenAndReleaseKeyAreGuarded) {
  for (const char* guarded : {"PROFILE/ftplogin.ini", "PROFILE/kdplogon.token", "Resources/kdp-release.pub"})
    EXPECT_TRUE(yemra::IsGuardedDestination(folder_ / guarded)) << guarded;
  // A path beside the installation folder is refused as well, whatever its file name.
  EXPECT_TRUE(yemra::IsGuardedDestination(folder_.parent_path() / "elsewhere.txt"));
  // This file shares its folder with two guarded ones, so the guard goes by file and not by
  // folder.
  EXPECT_FALSE(yemra::IsGuardedDestination(folder_ / "PROFILE" / "KDP.ini"));
  EXPECT_FALSE(yemra::IsGuardedDestination(folder_ / "Zelm"));
}

}  // namespace
}  // namespace yemratest

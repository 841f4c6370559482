// MAINBOX and FAILBOX as a person sees them, rendered off screen: the menu,
// the downloaded files, the counters and a transfer at 42 %; then FAILBOX
// shown by the right button on the downloaded-files list. The pictures go to
// KDP_SCREENSHOT_DIR (or build/screenshots/yemra_tests).
#include <cstdlib>

#include "platform/qt/display.h"
#include "platform/window/messages.h"
#include "testing/support/build_paths.h"
#include "yemra/menu/menu_file.h"
#include "yemra/shell/main_box_ops.h"
#include "yemra/tests/yemra_fixture.h"

namespace yemratest {
namespace {

// MAINBOX is filled through the same display calls the transfers use, so no host is contacted.
TEST_F(YemraTest, ScreenshotsOfMainBoxAndFailBox) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the Qt libraries are not built with ThreadSanitizer";
#endif
  char program[] = "yemra_tests";
  char* argv[] = {program, nullptr};
  platform::DisplaySession display = platform::StartDisplay(1, argv, platform::DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  MakeBoxes();
  yemra::YemraState& s = yemra::Yemra();
  // The flag and the menu are set by hand in place of a connected start-up.
  s.mainHostConnected = true;
  s.menus[0] = yemra::ParseMenuText(
                   "SMDATE|SMDATE|13|Scrip Master\nTODAYMAS|TODAYMAS.DAT|1|Master files of the day\n"
                   "NOTICE|NOTICE.TXT|0|Notice of the day\nDAZFILE|DAZFILE.DAZ|14|DAZ file\n")
                   .entries;
  yemra::ShowCurrentMenu();
  // RecordDownloadedFile is given paths, so real files of 970 and 7 bytes stand behind the two
  // rows; the failed file has only a name.
  WriteFile(folder_ / "SCRIP.MAS", std::string(970, 'S'));
  WriteFile(folder_ / "NOTICE.TXT", "notice\n");
  yemra::RecordDownloadedFile("SCRIP.MAS", folder_ / "SCRIP.MAS");
  yemra::RecordDownloadedFile("NOTICE.TXT", folder_ / "NOTICE.TXT");
  yemra::RecordFailedFile("MISSING.TXT");
  yemra::SetTransferCounters(2, 3);
  yemra::ShowFileName("SCRIP_151226.MAS");
  yemra::ShowBytes(4096);
  yemra::ShowPercent(42);
  yemra::SetStatusLine("DOWNLOADING FILES .PLEASE WAIT..");
  platform::ShowWindow(s.mainWindow, platform::SW_SHOWMAXIMIZED);
  // The calls above may leave messages queued; they are handled before the picture is taken.
  platform::PumpMessages();
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  // A variable that is set but empty counts as unset, so the pictures then go below the build
  // folder.
  const fs::path folder = dir && *dir ? fs::path(dir) : fs::path(KDP_BUILD_DIR) / "screenshots" / "yemra_tests";
  fs::create_directories(folder / "mainbox");
  const std::vector<fs::path> main = display.WriteScreenshots(folder / "mainbox");
  ASSERT_GE(main.size(), 1u);
  // The ASSERT above guards this index; the size is a rough lower bound that a tiny image file
  // would not reach.
  EXPECT_GT(fs::file_size(main[0]), 6000u);

  // FAILBOX is visible only while the right button is held, so its pictures must be taken between
  // the down and the up message.
  platform::SendDlgItemMessage(s.mainBox, yemra::kDownloadedList, platform::WM_RBUTTONDOWN, 0, 0);
  platform::PumpMessages();
  EXPECT_TRUE(platform::IsWindowVisible(s.failBox));
  fs::create_directories(folder / "failbox");
  const std::vector<fs::path> fail = display.WriteScreenshots(folder / "failbox");
  EXPECT_GE(fail.size(), 2u);
  platform::SendDlgItemMessage(s.mainBox, yemra::kDownloadedList, platform::WM_RBUTTONUP, 0, 0);
  EXPECT_FALSE(platform::IsWindowVisible(s.failBox));
}

}  // namespace
}  // namespace yemratest

// The text reports' dialogs in the real dorvik32, off screen: each opened by
// its function key or command shows its reset caption, and its screenshot
// (taken with an inspection dump through the window driver) is a picture of
// the dialog's size.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/kernel/process.h"
#include "platform/qt/screenshot_name.h"
#include "platform/window/messages.h"
#include "dorvik/pictures/tests/offscreen_dorvik.h"
#include "testing/driver/driver.h"
#include "testing/support/build_paths.h"

namespace fs = std::filesystem;

namespace {

// One run of the program serves all five dialogs in turn. An ASSERT ends the test at once, and the
// destructor of `dorvik` then stops the program and removes its folders.
TEST(ReportDialogScreenshots, TheTextReportDialogsOpenOffScreenWithTheirPictures) {
  OffscreenDorvik dorvik;
  ASSERT_TRUE(dorvik.Start("dorvik_dialog_shots", KDP_INSTALL_DIR));
  testdriver::Driver& driver = *dorvik.driver;
  const std::string main = OffscreenDorvik::kMainCaption;
  const fs::path& shots = dorvik.shots;
  struct Dialog {
    int command;
    const char* caption;
  } dialogs[] = {{20009, "TOUCHLINES PRINTING"},
                 {20010, "TRADER LIMITS PRINTING"},
                 {20011, "6A7A REPORT PRINTING"},
                 {20012, "BREAKUP DATA PRINTING"},
                 {40033, "Delivery Statement Printing"}};
  for (const Dialog& d : dialogs) {
    ASSERT_TRUE(driver.Command({main}, d.command) && driver.WaitWindow({d.caption}, std::chrono::seconds(30)))
        << d.caption << ": " << driver.Error();
    std::set<std::string> taken;
    const fs::path picture = shots / platform::ScreenshotFileName("dorvik32", d.caption, "", taken);
    QImage shot;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A round asks for a dump, then looks for the file up to 50 times, 100 ms apart, so the
    // request is repeated after about five seconds without a picture. The deadline is checked only
    // between rounds.
    while (shot.isNull() && std::chrono::steady_clock::now() < deadline) {
      ASSERT_TRUE(driver.DumpText({main}).has_value()) << driver.Error();
      for (int i = 0; i < 50 && shot.isNull(); ++i) {
        std::error_code ec;
        // A file that does not load as an image leaves `shot` null, so one caught half written is
        // simply read again at the next look.
        if (fs::exists(picture, ec)) shot = QImage(QString::fromStdString(picture.string()));
        if (shot.isNull()) usleep(100 * 1000);
      }
    }
    ASSERT_FALSE(shot.isNull()) << "no screenshot " << picture;
    EXPECT_GT(shot.width(), 200) << d.caption;
    EXPECT_GT(shot.height(), 100) << d.caption;
    ASSERT_TRUE(driver.Command({main}, d.command));
  }
  EXPECT_TRUE(driver.Close({main}));
  // The wait is bounded, so a program that stays open fails the test after 30 seconds instead of
  // hanging it.
  EXPECT_TRUE(dorvik.started.process.Wait(std::chrono::duration_cast<platform::Duration>(std::chrono::seconds(30))));
}

}  // namespace

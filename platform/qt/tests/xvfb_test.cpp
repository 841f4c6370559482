// One program on a real X display: the sample dialog shown by Xvfb's X
// server, and its screenshot written.
#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string RunAndRead(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 256> buffer;
  while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  *status = pclose(pipe);
  return out;
}

TEST(DisplayOnXvfb, SampleDialogShowsOnARealXDisplay) {
  if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kdp_xvfb_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  // The program is told x11 and gets a display only from xvfb-run; it quits
  // by itself after a second.
  std::string command = "env -u QT_QPA_PLATFORM KDP_DISPLAY=x11 KDP_SCREENSHOT_DIR='" + folder.string() +
                        "' timeout 60 xvfb-run -a -s '-screen 0 1280x1024x24' '" KDP_QT_SAMPLE_PROGRAM "' 1 2>&1";
  int status = 0;
  std::string output = RunAndRead(command, &status);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  ASSERT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_NE(output.find("platform: xcb"), std::string::npos) << output;
  std::filesystem::path picture = folder / "qt_sample_dialog_Sample_Order.png";
  ASSERT_TRUE(std::filesystem::exists(picture)) << output;
  QImage image(QString::fromStdString(picture.string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(image.width(), 100);
  EXPECT_GT(image.height(), 100);
  std::filesystem::remove_all(folder);
}

}  // namespace

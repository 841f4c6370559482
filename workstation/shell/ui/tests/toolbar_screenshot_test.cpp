// The main window's toolbar and the clock box as a person sees them, rendered off
// screen; the picture goes to KDP_SCREENSHOT_DIR (or
// build/screenshots/workstation_ui_tests), in a folder of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "platform/qt/display.h"
#include "platform/window/resources.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "workstation/shell/ui/clock_box.h"
#include "workstation/shell/ui/tests/ui_fixture.h"
#include "workstation/shell/ui/toolbar.h"

using namespace platform;

namespace {

using uitest::UiTest;
using UiToolbarScreenshot = UiTest;

std::pair<uint32_t, uint32_t> PngSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  uint8_t head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  auto be32 = [&](int at) {
    return (uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) | (uint32_t{head[at + 2]} << 8) | head[at + 3];
  };
  return {be32(16), be32(20)};
}

TEST_F(UiToolbarScreenshot, TheMainWindowShowsItsToolbar) {
  char program[] = "workstation_ui_tests";
  char* argv[] = {program, nullptr};
  DisplaySession display = StartDisplay(1, argv, DisplayMode::kOffscreen);
  ASSERT_TRUE(display.Active());
  // The program's button pictures, made here: one coloured square each.
  const std::filesystem::path pictures = folder_ / "pictures";
  std::filesystem::create_directories(pictures);
  for (size_t i = 0; i < kToolbarButtons.size(); ++i) {
    QImage image(26, 25, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(static_cast<int>(i * 8) % 360, 200, 220));
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawRect(2, 2, 21, 20);
    painter.end();
    image.save(QString::fromStdString((pictures / (std::to_string(kToolbarButtons[i].bitmap) + ".png")).string()));
  }
  SetResourceFolder(pictures.string());
  Hwnd main = MakeMainWindow();
  ASSERT_NE(CreateToolbar(main), 0u);
  CheckToolbarButton(1404, true);
  HostLink().userCategory = 0;
  HostLink().traderId = 101;
  SetToolbarForUserCategory();
  CreateClockBox(main);
  SetClockTime(9, 15, 0);
  SendMessage(WorkstationUi().clockBox, AM_CLOCK_SHOW, 0, 0);
  PumpMessages();
  const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
  std::filesystem::path folder =
      dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(KDP_BUILD_DIR) / "screenshots" / "workstation_ui_tests";
  // A folder of its own: the tests run side by side and some windows share a name.
  folder /= "toolbar";
  std::filesystem::create_directories(folder);
  std::vector<std::filesystem::path> shots = display.WriteScreenshots(folder);
  std::filesystem::path mainShot;
  for (const auto& shot : shots)
    if (shot.filename().string().find("NARV") != std::string::npos) mainShot = shot;
  ASSERT_FALSE(mainShot.empty()) << shots.size() << " screenshots";
  const auto [width, height] = PngSize(mainShot);
  const Rect client = ClientRect(main);
  EXPECT_EQ(static_cast<int>(width), client.Width());
  EXPECT_EQ(static_cast<int>(height), client.Height());
  // Forty-five pictured buttons, some greyed, compress far less than an empty face.
  EXPECT_GT(std::filesystem::file_size(mainShot), 4000u);
  // The clock box is a picture of its own, at its size.
  const Rect clockClient = ClientRect(WorkstationUi().clockBox);
  bool clockPictured = false;
  for (const auto& shot : shots)
    if (shot != mainShot && PngSize(shot) == std::make_pair(uint32_t(clockClient.Width()), uint32_t(clockClient.Height())))
      clockPictured = true;
  EXPECT_TRUE(clockPictured);
  for (Hwnd window : GetTopLevelWindows()) DestroyWindow(window);
}

}  // namespace

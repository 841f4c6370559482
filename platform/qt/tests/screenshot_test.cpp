// Screenshots of the visible top-level windows: written on request and when
// the display ends, named after the caption, and really showing the window.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <set>

#include "platform/qt/sample/sample_dialog.h"
#include "platform/qt/screenshots.h"
#include "platform/qt/tests/renderer_fixture.h"
#include "platform/window/dialog.h"
#include "testing/support/build_paths.h"

namespace platform {
namespace {

using qt_testing::RendererTest;

// Kept after the run for people to look at: build/screenshots/.
std::filesystem::path ScreenshotFolder() {
  return std::filesystem::path(KDP_BUILD_DIR) / "screenshots" / "platform_qt_tests";
}

int DistinctColours(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  return static_cast<int>(colours.size());
}

TEST_F(RendererTest, ScreenshotOfTheSampleDialogShowsItAtItsSize) {
  Hwnd dialog = ShowSample();
  ASSERT_NE(dialog, 0u);
  SetDlgItemText(dialog, sample::kSymbolEdit, "INFY");
  Settle();
  std::filesystem::path folder = ScreenshotFolder();
  std::filesystem::remove(folder / "platform_qt_tests_Sample_Order.png");
  std::vector<std::filesystem::path> files = WriteTopLevelScreenshots(folder, "platform_qt_tests");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename(), "platform_qt_tests_Sample_Order.png");
  QImage image(QString::fromStdString(files[0].string()));
  ASSERT_FALSE(image.isNull());
  Rect client = ClientRect(dialog);
  EXPECT_EQ(image.width(), client.Width());
  EXPECT_EQ(image.height(), client.Height());
  // Not blank: the dialog's face, text, field and button frames.
  EXPECT_GT(DistinctColours(image), 8);
  // The edit's text is drawn: dark pixels inside the field.
  Rect field = WindowRect(GetDlgItem(dialog, sample::kSymbolEdit));
  Point origin{0, 0};
  ClientToScreen(dialog, &origin);
  field = field.Offset(-origin.x, -origin.y).Inflate(-3, -3);
  int dark = 0;
  for (int y = field.top; y < field.bottom; ++y)
    for (int x = field.left; x < field.right; ++x)
      if (qGray(image.pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 10);
}

TEST_F(RendererTest, HiddenWindowsGetNoScreenshot) {
  Hwnd dialog = ShowSample();
  ShowWindow(dialog, SW_HIDE);
  Settle();
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kdp_shots_" + std::to_string(getpid()));
  EXPECT_TRUE(WriteTopLevelScreenshots(folder, "t").empty());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform

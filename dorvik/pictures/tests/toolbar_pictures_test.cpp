// dorvik32's toolbar shows the pictures the build drew: every row of the
// report table has its picture in the built installation, and the real
// program, off screen, shows each button's picture in table order, as its
// screenshot (taken with an inspection dump through the window driver) has it.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "dorvik/pictures/toolbar_pictures.h"
#include "dorvik/shell/report_table.h"
#include "platform/kernel/process.h"
#include "dorvik/pictures/tests/offscreen_dorvik.h"
#include "testing/driver/driver.h"
#include "testing/support/build_paths.h"

namespace fs = std::filesystem;
using namespace dorvik::pictures;

namespace {

const fs::path kInstall = KDP_INSTALL_DIR;

QRgb ToQRgb(const Rgb& c) { return qRgb(c.r, c.g, c.b); }

// The share of the picture's own pixels (not its background) that a square
// cell of the screenshot at (left, top) shows in their colour, the picture
// stretched to the cell; the cell's outer ring is left out.
double Likeness(const QImage& shot, int left, int top, const ToolbarPicture& picture, int cell) {
  const std::vector<uint8_t> pixels = DrawToolbarPicture(picture);
  const std::vector<Rgb> palette = PaletteOf(picture);
  int own = 0, shown = 0;
  for (int y = 1; y < cell - 1; ++y)
    for (int x = 1; x < cell - 1; ++x) {
      const int sx = x * picture.width / cell, sy = y * picture.height / cell;
      const uint8_t index = pixels[static_cast<size_t>(sy * picture.width + sx)];
      if (index == kBackground) continue;
      ++own;
      if (left + x < shot.width() && top + y < shot.height() &&
          (shot.pixel(left + x, top + y) & 0xFFFFFF) == (ToQRgb(palette[index]) & 0xFFFFFF))
        ++shown;
    }
  return own == 0 ? 0 : static_cast<double>(shown) / own;
}

TEST(DorvikToolbarPictures, EveryReportHasItsPictureDrawnInTheInstallation) {
  std::set<std::string> labels;
  for (const dorvik::ReportRow& row : dorvik::ReportTable()) {
    SCOPED_TRACE("bitmap " + std::to_string(row.bitmap));
    const ToolbarPicture* picture = FindToolbarPicture(row.bitmap);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(labels.insert(std::string(picture->label)).second) << "two buttons share a label";
    const fs::path file = kInstall / std::string(kFolderName) / (std::to_string(row.bitmap) + ".bmp");
    const QImage image(QString::fromStdString(file.string()));
    ASSERT_FALSE(image.isNull()) << file << " does not load";
    // 24 x 24 in 16 colours; bitmap 200 24 x 25 in 256.
    EXPECT_EQ(image.width(), 24);
    EXPECT_EQ(image.height(), row.bitmap == 200 ? 25 : 24);
    EXPECT_EQ(image.colorCount(), row.bitmap == 200 ? 256 : 16);
    const std::vector<uint8_t> pixels = DrawToolbarPicture(*picture);
    const std::vector<Rgb> palette = PaletteOf(*picture);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, ToQRgb(palette[pixels[static_cast<size_t>(y * 24 + x)]]) & 0xFFFFFF)
            << "at " << x << "," << y;
  }
  EXPECT_EQ(ToolbarPictures().size(), dorvik::kReportCount);
  EXPECT_TRUE(fs::is_regular_file(kInstall / std::string(kFolderName) / std::string(kIndexName)));
}

TEST(DorvikToolbarPictures, TheRealDorvik32ShowsThemOnItsToolbar) {
  OffscreenDorvik dorvik;
  ASSERT_TRUE(dorvik.Start("dorvik_toolbar", kInstall));
  testdriver::Driver& driver = *dorvik.driver;
  const std::string main = OffscreenDorvik::kMainCaption;
  const fs::path& shots = dorvik.shots;

  // The dump request brings the screenshots of the moment.
  const fs::path picture = shots / "dorvik32_DORVIK32_REPORT_PRINTER_VERSION_8.00.png";
  QImage shot;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (shot.isNull() && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(driver.DumpText({main}).has_value()) << driver.Error();
    for (int i = 0; i < 50 && shot.isNull(); ++i) {
      std::error_code ec;
      if (fs::exists(picture, ec)) shot = QImage(QString::fromStdString(picture.string()));
      if (shot.isNull()) usleep(100 * 1000);
    }
  }
  ASSERT_FALSE(shot.isNull()) << "no screenshot of the main window in " << shots;

  // The first button's picture near the top left, at the size the toolbar
  // shows it (its cell, 24 to 26 pixels a side); then each next one in the
  // report table's order a button to its right, and not its neighbour's.
  struct Found {
    int left = 0, top = 0, cell = 0;
    double likeness = 0;
  };
  auto search = [&](const ToolbarPicture& picture, int fromX, int toX, int fromY, int toY, int cellFrom, int cellTo) {
    Found best;
    for (int cell = cellFrom; cell <= cellTo; ++cell)
      for (int top = fromY; top <= toY; ++top)
        for (int left = fromX; left <= toX; ++left) {
          const double likeness = Likeness(shot, left, top, picture, cell);
          if (likeness > best.likeness) best = {left, top, cell, likeness};
        }
    return best;
  };
  const auto pictures = ToolbarPictures();
  Found at = search(pictures[0], 0, 40, 0, 40, 24, 26);
  ASSERT_GT(at.likeness, 0.95) << "the trades button's picture is not on the toolbar (best at " << at.left << ","
                               << at.top << ")";
  for (size_t i = 1; i < dorvik::kReportCount; ++i) {
    const ToolbarPicture* expected = FindToolbarPicture(dorvik::ReportTable()[i].bitmap);
    ASSERT_NE(expected, nullptr);
    const Found next = search(*expected, at.left + at.cell - 4, at.left + at.cell + 4, at.top, at.top, at.cell, at.cell);
    EXPECT_GT(next.likeness, 0.95) << "button " << i << " (" << expected->label << ") does not show its picture";
    const ToolbarPicture& neighbour = pictures[(i + 1) % pictures.size()];
    EXPECT_LT(Likeness(shot, next.left, next.top, neighbour, at.cell), 0.9)
        << "button " << i << " shows " << neighbour.label;
    at.left = next.left;
  }
  EXPECT_TRUE(driver.Close({main}));
  EXPECT_TRUE(dorvik.started.process.Wait(std::chrono::duration_cast<platform::Duration>(std::chrono::seconds(30))));
}

}  // namespace

// The built installation holds a picture for every toolbar button and every
// icon the workstation asks for, and the window layer finds and sizes them
// as the toolbar and the log-on box load them.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <filesystem>
#include <set>
#include <string>

#include "platform/window/gdi.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "workstation/pictures/picture_book.h"
#include "workstation/shell/ui/toolbar.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFolder = fs::path(KDP_INSTALL_DIR) / std::string(pictures::kResourceFolderName);

// A picture that shows something: some opaque pixels and more than one colour.
testing::AssertionResult ShowsSomething(const QImage& image) {
  int opaque = 0;
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qAlpha(pixel) > 200) ++opaque;
      colours.insert(pixel);
    }
  if (opaque * 3 < image.width() * image.height() / 2 || colours.size() < 4)
    return testing::AssertionFailure() << opaque << " opaque pixels, " << colours.size() << " colours";
  return testing::AssertionSuccess();
}

TEST(WorkstationPictures, EveryToolbarButtonHasItsPictureInTheInstallation) {
  platform::ScopedWindowSystem windows;
  platform::SetResourceFolder(kFolder.string());
  std::set<int> bitmaps;
  for (const ToolbarButtonEntry& button : kToolbarButtons) {
    SCOPED_TRACE("button " + std::to_string(button.command) + ", bitmap " + std::to_string(button.bitmap));
    EXPECT_TRUE(bitmaps.insert(button.bitmap).second) << "two buttons share a bitmap";
    const pictures::Picture* picture = pictures::FindToolbarPicture(button.bitmap);
    ASSERT_NE(picture, nullptr);
    const fs::path file = kFolder / (std::to_string(button.bitmap) + ".png");
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    const QImage image(QString::fromStdString(file.string()));
    ASSERT_FALSE(image.isNull()) << file << " does not load";
    EXPECT_EQ(image.width(), pictures::kButtonWidth);
    EXPECT_EQ(image.height(), pictures::kButtonHeight);
    EXPECT_TRUE(ShowsSomething(image));
    // As the toolbar loads it: the program's bitmap by number.
    const platform::HBitmap bitmap = platform::LoadBitmap(1, platform::ResourceId(button.bitmap));
    ASSERT_NE(bitmap, platform::HBitmap{0});
    const platform::GdiObjectInfo info = platform::DescribeGdiObject(bitmap);
    EXPECT_EQ(fs::path(info.image).filename(), file.filename());
    EXPECT_EQ(info.size.cx, pictures::kButtonWidth);
    EXPECT_EQ(info.size.cy, pictures::kButtonHeight);
    platform::DeleteObject(bitmap);
  }
  // No picture in the book that no button uses.
  EXPECT_EQ(pictures::ToolbarPictures().size(), kToolbarButtons.size());
}

// As the batch order window's help control loads it: "#2037", a bitmap by number.
TEST(WorkstationPictures, TheWindowsBitmapsLoadByNumber) {
  platform::ScopedWindowSystem windows;
  platform::SetResourceFolder(kFolder.string());
  const platform::HBitmap bitmap = platform::LoadBitmap(1, platform::ResourceId(2037));
  ASSERT_NE(bitmap, platform::HBitmap{0});
  const platform::GdiObjectInfo info = platform::DescribeGdiObject(bitmap);
  EXPECT_EQ(fs::path(info.image).filename(), "2037.png");
  EXPECT_EQ(info.size.cx, pictures::kWindowPictureSize);
  EXPECT_EQ(info.size.cy, pictures::kWindowPictureSize);
  const QImage image(QString::fromStdString(info.image));
  ASSERT_FALSE(image.isNull());
  int opaque = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 0;
  EXPECT_GT(opaque, image.width() * image.height() / 2);
  platform::DeleteObject(bitmap);
}

TEST(WorkstationPictures, TheScripDetailsButtonPicturesLoadAsBitmaps) {
  platform::ScopedWindowSystem windows;
  platform::SetResourceFolder(kFolder.string());
  for (const char* name : {"REFRESH1", "VRXLINK1"}) {
    SCOPED_TRACE(name);
    const platform::HBitmap bitmap = platform::LoadBitmap(0, name);
    ASSERT_NE(bitmap, platform::HBitmap{0});
    const platform::GdiObjectInfo info = platform::DescribeGdiObject(bitmap);
    ASSERT_TRUE(fs::is_regular_file(info.image)) << info.image;
    EXPECT_EQ(info.size.cx, pictures::kWindowPictureSize);
    EXPECT_EQ(info.size.cy, pictures::kWindowPictureSize);
    platform::DeleteObject(bitmap);
  }
}

TEST(WorkstationPictures, TheProgramIconAndTheMessageBoxIconsAreFound) {
  platform::ScopedWindowSystem windows;
  platform::SetResourceFolder(kFolder.string());
  // As the log-on box names it ("bullbear") and the main window class ("BullBear").
  for (const char* name : {"bullbear", "BullBear", "error", "question", "warning", "information"}) {
    SCOPED_TRACE(name);
    const platform::HIcon icon = platform::LoadIcon(1, name);
    ASSERT_NE(icon, platform::HIcon{0});
    const platform::GdiObjectInfo info = platform::DescribeGdiObject(icon);
    ASSERT_TRUE(fs::is_regular_file(info.image)) << info.image;
    EXPECT_EQ(info.size.cx, pictures::kIconSize);
    EXPECT_EQ(info.size.cy, pictures::kIconSize);
    const QImage image(QString::fromStdString(info.image));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), pictures::kIconSize);
    platform::DestroyIcon(icon);
  }
}

// A program without pictures of its own (Zelm, Kolvin, Gaqd) still gets the
// system's icon a message box names, not the application icon.
TEST(WorkstationPictures, WithoutPicturesTheMessageBoxIconsAreTheSystems) {
  platform::ScopedWindowSystem windows;
  for (const char* name : {"error", "question", "warning", "information"}) {
    SCOPED_TRACE(name);
    const platform::HIcon icon = platform::LoadIcon(0, name);
    ASSERT_NE(icon, platform::HIcon{0});
    EXPECT_EQ(platform::DescribeGdiObject(icon).image, name);
    platform::DestroyIcon(icon);
  }
  EXPECT_EQ(platform::LoadIcon(1, "BullBear"), platform::HIcon{0});
}

}  // namespace

// The risk monitor's list images: the header arrows and the two flags are in
// the built installation and load as 10 x 10 icons that show something.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <filesystem>
#include <string>

#include "platform/window/gdi.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"
#include "testing/support/build_paths.h"
#include "workstation/pictures/picture_book.h"

namespace {

TEST(WorkstationListImages, LoadAsSmallIcons) {
  platform::ScopedWindowSystem windows;
  platform::SetResourceFolder((std::filesystem::path(KDP_INSTALL_DIR) / std::string(pictures::kResourceFolderName)).string());
  ASSERT_EQ(pictures::ListPictures().size(), 4u);
  for (const char* name : {"UP_COL_ARROW", "DOWN_COL_ARROW", "Flag_LOW", "Flag_HIGH"}) {
    SCOPED_TRACE(name);
    const platform::HIcon icon = platform::LoadIcon(0, name);
    ASSERT_NE(icon, platform::HIcon{0});
    const platform::GdiObjectInfo info = platform::DescribeGdiObject(icon);
    const QImage image(QString::fromStdString(info.image));
    ASSERT_FALSE(image.isNull()) << info.image;
    EXPECT_EQ(image.width(), pictures::kListImageSize);
    EXPECT_EQ(image.height(), pictures::kListImageSize);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(opaque, 6);
    platform::DestroyIcon(icon);
  }
}

}  // namespace

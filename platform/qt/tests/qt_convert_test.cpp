/*
 * Checks the conversions between the model's colours, rectangles and fonts and their Qt
 * counterparts. Colours and rectangles go to Qt and back and must return unchanged. The font tests
 * first require an active display, since they depend on the installed fonts; they check how face
 * names are replaced and how heights become pixel sizes.
 */
#include "platform/qt/qt_convert.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include "platform/qt/tests/test_display.h"

namespace platform {
namespace {

TEST(QtConvert, ColoursKeepTheirChannels) {
  QColor c = ToQColor(RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(c.red(), 0x12);
  EXPECT_EQ(c.green(), 0x34);
  EXPECT_EQ(c.blue(), 0x56);
  EXPECT_EQ(FromQColor(c), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(ToQColor(0x0000FF).red(), 255);  // 0x00bbggrr
}

TEST(QtConvert, RectanglesCoverTheSamePixels) {
  Rect r{10, 20, 110, 70};
  // Right and bottom are exclusive in the model, so the size is a plain difference: 110 - 10 = 100
  // wide and 70 - 20 = 50 high.
  QRect q = ToQRect(r);
  EXPECT_EQ(q.x(), 10);
  EXPECT_EQ(q.y(), 20);
  EXPECT_EQ(q.width(), 100);
  EXPECT_EQ(q.height(), 50);
  EXPECT_EQ(FromQRect(q), r);
}

TEST(QtConvert, MissingFacesBecomeDejaVu) {
  ASSERT_TRUE(qt_testing::TestDisplay().Active());
  struct Case {
    const char* face;
    bool fixed;
    const char* family;
  };
  const Case cases[] = {
      {"Courier New", false, "DejaVu Sans Mono"},
      {"Fixedsys", false, "DejaVu Sans Mono"},
      {"Times New Roman", false, "DejaVu Serif"},
      {"MS Sans Serif", false, "DejaVu Sans Condensed"},
      {"Arial", false, "DejaVu Sans Condensed"},
      {"Arial", true, "DejaVu Sans Mono"},
      {"", false, "DejaVu Sans Condensed"},
      {"DejaVu Sans", false, "DejaVu Sans"},  // installed faces stay
  };
  for (const Case& c : cases) {
    // A fixed pitch outranks the face: "Arial" gives the condensed sans face without it and the
    // mono face with it.
    QFont font = ToQFont({.face = c.face, .height = -12, .fixedPitch = c.fixed});
    EXPECT_EQ(font.family().toStdString(), c.family) << c.face;
    // The font really found is the one asked for: DejaVu is installed.
    EXPECT_EQ(QFontInfo(font).family().toStdString(), c.family) << c.face;
  }
}

TEST(QtConvert, HeightsAndWeights) {
  ASSERT_TRUE(qt_testing::TestDisplay().Active());
  QFont character = ToQFont({.face = "DejaVu Sans", .height = -16, .weight = 700});
  EXPECT_EQ(character.family().toStdString(), "DejaVu Sans");
  EXPECT_EQ(character.pixelSize(), 16);
  EXPECT_EQ(character.weight(), QFont::Bold);
  // A positive height is the cell: the characters are smaller.
  QFont cell = ToQFont({.face = "Arial", .height = 20, .italic = true});
  // A cell of 20 gives characters of 16 pixels, the size that -16 asks for directly.
  EXPECT_EQ(cell.pixelSize(), 16);
  EXPECT_TRUE(cell.italic());
  EXPECT_EQ(ToQFont({.face = "Arial"}).pixelSize(), kDefaultFontPixels);
}

}  // namespace
}  // namespace platform

/*
 * Checks that the fonts enumerated for a printer are fixed pitch and half as wide as high, and
 * that odd font records are read within bounds.
 */
#include "platform/print/printer_fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(EnumPrinterFonts, EveryFaceIsFixedPitchAndNamedInItsSlot) {
  const platform::PrinterDc dc("Text Printer", {}, {});
  const std::vector<platform::EnumeratedFont> fonts = platform::EnumPrinterFonts(dc);
  ASSERT_FALSE(fonts.empty());
  std::set<std::string> faces;
  for (const platform::EnumeratedFont& f : fonts) {
    faces.insert(std::string(platform::FaceName(f.logFont)));
    const uint8_t pitch = f.logFont.lfPitchAndFamily;
    EXPECT_EQ(pitch & 0x03, platform::kFixedPitch);
    const int32_t height = f.textMetric.tmHeight, width = f.textMetric.tmAveCharWidth;
    EXPECT_GT(height, 0);
    EXPECT_EQ(width * 2, height);
  }
  // The set folds repeated faces together, so the counts agree only if the name list has one entry
  // for each distinct face.
  EXPECT_EQ(faces.size(), platform::EnumPrinterFaceNames(dc).size());
}

TEST(PrinterFontRecord, AFaceWithoutItsNulStaysInsideItsSlotAndAWildHeightFallsBack) {
  platform::LogFontA font{};
  // All 32 bytes are filled, leaving no NUL to stop at.
  std::memset(font.lfFaceName, 'A', sizeof font.lfFaceName);
  EXPECT_EQ(platform::FaceName(font).size(), 32u);
  font.lfHeight = -36;
  EXPECT_EQ(platform::PrinterFontOf(font).height, 36);
  font.lfHeight = 1 << 30;
  EXPECT_EQ(platform::PrinterFontOf(font).height, 0);
}

}  // namespace

/*
 * Checks the text form of the ten by ten colour table and the pair of colours a sample shows for a
 * window and an element. Reading writes into the caller's table, so a cell the text does not give
 * keeps its value.
 */
#include "workstation/admin/profiles/colour_profile.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourProfile, SaveAsLoadsBackTheSameHundredValues) {
  ColourTable table{};
  for (size_t r = 0; r < 10; ++r)
    for (size_t c = 0; c < 10; ++c) table[r][c] = uint32_t(r * 0x10101 + c);
  const std::string text = ColourProfileText(table);
  // One decimal value a line, row by row: cells [0][0] and [0][1] hold 0 and 1.
  EXPECT_EQ(text.substr(0, 6), "0\r\n1\r\n");
  ColourTable again{};
  ReadColourProfile(text, again);
  EXPECT_EQ(again, table);
}

TEST(ColourProfile, ABadOrShortFileLeavesTheCellsItDoesNotGive) {
  ColourTable table{};
  for (auto& row : table) row.fill(7);
  // A 0 stays 0 (black): the page's Load has no start-up defaults.
  ReadColourProfile("0\r\n16777216\r\n12ab\r\n\r\n255\r\n", table);
  EXPECT_EQ(table[0][0], 0u);
  EXPECT_EQ(table[0][1], 7u);  // above 0xFFFFFF
  EXPECT_EQ(table[0][2], 7u);  // not a number
  EXPECT_EQ(table[0][3], 7u);  // empty
  EXPECT_EQ(table[0][4], 255u);
  EXPECT_EQ(table[0][5], 7u);  // not reached
}

TEST(ColourSample, BackgroundAndTextByWindowAndElement) {
  // Windows 0, 2 and 3 read rows 0, 3 and 4. Window 0, element 5 has 0x102030 behind it and its
  // complement as text: 0xFFFFFF - 0x102030 = 0xEFDFCF.
  ColourTable t{};
  t[0] = {0x111111, 0x000080, 0, 0, 0, 0x102030, 0, 0, 0, 0};
  t[3] = {0xAAAAAA, 0x0000FF, 0, 0x00FF00, 0, 0x5F5F5F, 0, 0, 0, 0};
  t[4] = {0xFFFFFF, 0x008000, 0, 0xEEEEEE, 0x000080, 0, 0, 0, 0, 0};
  const struct {
    int window, element;
    uint32_t background, text;
  } cases[] = {
      {0, 1, 0x111111, 0x000080}, {0, 5, 0x102030, 0xEFDFCF}, {2, 1, 0xAAAAAA, 0x0000FF},
      {2, 3, 0x5F5F5F, 0x00FF00}, {3, 0, 0xFFFFFF, 0xFFFFFF}, {3, 1, 0xFFFFFF, 0x008000},
      {3, 4, 0xEEEEEE, 0x000080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window * 10 + c.element);
    EXPECT_EQ(ColourSample(t, c.window, c.element), std::make_pair(c.background, c.text));
  }
}

}  // namespace

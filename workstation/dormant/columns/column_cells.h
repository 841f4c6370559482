// One owner-drawn list row of columns: each cell a text, a width in average
// character widths of the dialog's font, a gap before it and an alignment.
#pragma once

#include <string>
#include <vector>

#include "platform/window/controls/common.h"
#include "platform/window/types.h"

struct ColumnCell {
  std::string text;
  int widthChars = 8;
  uint32_t align = 0;  // DT_LEFT, DT_RIGHT or DT_CENTER
  int gapChars = 1;    // before the cell
};

// Paints the cells left to right over a white item in `colour`.
void DrawColumnCells(const platform::DrawItemStruct& item, int averageWidth, const std::vector<ColumnCell>& cells,
                     platform::ColorRef colour, int scrollPixels = 0);
// The average character width of the dialog's font; `fallback` when it cannot be read.
int DialogAverageCharWidth(platform::Hwnd dialog, int fallback = 7);

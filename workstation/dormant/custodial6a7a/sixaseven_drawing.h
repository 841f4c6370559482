// The owner-drawn rows of the broker's 6A7A lists: cells left-aligned in
// columns of average character widths, on a transparent background.
#pragma once

#include <string>
#include <vector>

#include "platform/window/controls/common.h"
#include "platform/window/gdi.h"

// Each cell from `lefts[i]` to `rights[i]` pixels right of the row's left edge.
void DrawSixASevenCells(platform::Hdc dc, const platform::Rect& row, const std::vector<std::string>& texts,
                        const std::vector<int>& lefts, const std::vector<int>& rights, platform::ColorRef colour);
// Columns that follow one another: their left and right edges in pixels.
void SixASevenColumnEdges(const int* widths, int count, int averageWidth, std::vector<int>& lefts,
                          std::vector<int>& rights);
// The item rectangle shrunk by 2 pixels on every side.
platform::Rect SixASevenCellArea(const platform::Rect& item);

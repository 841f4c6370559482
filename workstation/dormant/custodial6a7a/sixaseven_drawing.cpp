/*
 * Lays out and paints one row of a list: column widths become running pixel edges, and each cell's
 * text is drawn between its pair of edges, offset from the row's left.
 */
#include "workstation/dormant/custodial6a7a/sixaseven_drawing.h"

#include "platform/window/paint.h"

using namespace platform;

void DrawSixASevenCells(Hdc dc, const Rect& row, const std::vector<std::string>& texts, const std::vector<int>& lefts,
                        const std::vector<int>& rights, ColorRef colour) {
  if (!dc) return;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  // Stops at the shortest list, so missing edges cannot be read.
  for (size_t c = 0; c < texts.size() && c < lefts.size() && c < rights.size(); ++c) {
    if (texts[c].empty()) continue;
    Rect cell = row;
    cell.left = row.left + lefts[c];
    cell.right = row.left + rights[c];
    DrawText(dc, texts[c], &cell, DT_LEFT | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  }
}

void SixASevenColumnEdges(const int* widths, int count, int averageWidth, std::vector<int>& lefts,
                          std::vector<int>& rights) {
  lefts.assign(size_t(count), 0);
  rights.assign(size_t(count), 0);
  int x = 0;
  for (int c = 0; c < count; ++c) {
    lefts[size_t(c)] = x;
    // Widths 7 and 10 at 6 pixels give edges 0-42 and 42-102.
    x += widths[c] * averageWidth;
    rights[size_t(c)] = x;
  }
}

Rect SixASevenCellArea(const Rect& item) {
  Rect r = item;
  r.left += 2, r.top += 2, r.right -= 2, r.bottom -= 2;
  return r;
}

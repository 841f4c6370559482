#include "workstation/dormant/columns/column_cells.h"

#include "platform/window/canvas.h"
#include "platform/window/gdi.h"
#include "platform/window/paint.h"

using namespace platform;

void DrawColumnCells(const DrawItemStruct& item, int averageWidth, const std::vector<ColumnCell>& cells,
                     ColorRef colour, int scrollPixels) {
  if (!item.hDC) return;
  FillRect(item.hDC, &item.rcItem, HBrush(GetStockObject(WHITE_BRUSH)));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, colour);
  int left = item.rcItem.left + 2 - scrollPixels;
  for (const ColumnCell& c : cells) {
    left += c.gapChars * averageWidth;
    Rect cell = item.rcItem;
    cell.left = left;
    cell.right = left + c.widthChars * averageWidth;
    DrawText(item.hDC, c.text, &cell, c.align | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    left = cell.right;
  }
}

int DialogAverageCharWidth(Hwnd dialog, int fallback) {
  int width = fallback;
  if (const Hdc dc = GetDC(dialog)) {
    TextMetric metrics;
    if (GetTextMetrics(dc, &metrics) && metrics.tmAveCharWidth > 0) width = metrics.tmAveCharWidth;
    ReleaseDC(dialog, dc);
  }
  return width;
}

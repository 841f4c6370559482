/*
 * Paints and measures the rows of owner-drawn lists for the windows that own them. A window hands
 * its WM_MEASUREITEM and WM_DRAWITEM to AnswerClearingListItem, the window's own draw function
 * builds the cells of one item, and DrawClearingCells paints them. No state is kept between calls.
 */
#include "workstation/auctions/clearing/clearing_list_drawing.h"

#include "platform/window/canvas.h"
#include "platform/window/gdi.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window_class.h"

using namespace platform;

DialogItem ClearingHeaderList(int id, DlgRect rect) {
  return dlg::Control("", id, WC_LISTBOX, WS_BORDER | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | LBS_NOSEL, rect);
}

void DrawClearingCells(const DrawItemStruct& item, const Rect& area, std::span<const ClearingCell> cells) {
  FillRect(item.hDC, &item.rcItem, HBrush(GetStockObject(WHITE_BRUSH)));
  SetBkMode(item.hDC, TRANSPARENT);
  int x = area.left;
  for (const ClearingCell& c : cells) {
    Rect cell = area;
    cell.left = x;
    cell.right = x + c.width;
    SetTextColor(item.hDC, c.colour);
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in the
    // text from becoming an underline.
    DrawText(item.hDC, c.text, &cell, c.format | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    // From 0, a cell 40 pixels wide with a gap of 5 puts the next one at 45.
    x = cell.right + c.gap;
  }
}

bool AnswerClearingListItem(uint32_t message, LParam lParam, void (*draw)(const DrawItemStruct&)) {
  if (message == WM_MEASUREITEM) {
    if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kClearingRowHeight;
    return true;
  }
  if (message == WM_DRAWITEM) {
    if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) draw(*item);
    return true;
  }
  return false;
}

ClearingCharWidths DialogCharWidths(Hwnd dialog) {
  ClearingCharWidths widths;
  if (const Hdc dc = GetDC(dialog)) {
    TextMetric metrics;
    // The metrics hold values only when this call succeeds, so every read below is guarded by
    // `told`.
    const bool told = GetTextMetrics(dc, &metrics);
    if (told && metrics.tmAveCharWidth > 0) widths.average = metrics.tmAveCharWidth;
    if (told && metrics.tmMaxCharWidth > 0) widths.largest = metrics.tmMaxCharWidth;
    widths.failed = !told || metrics.tmAveCharWidth <= 0;
    ReleaseDC(dialog, dc);
  }
  return widths;
}

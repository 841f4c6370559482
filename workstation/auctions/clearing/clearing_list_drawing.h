// The owner-drawn lists of the clearing-house and demat windows: rows 20
// pixels high, each a run of cells drawn side by side on white, every cell's
// text in its own colour and alignment on a transparent background.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/window/controls/common.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

inline constexpr int kClearingRowHeight = 20;

// A header or totals row above or below a list: an owner-drawn list box that
// takes no selection, no Tab stop and has no scroll bar of its own (it
// scrolls sideways with its list).
platform::DialogItem ClearingHeaderList(int id, platform::DlgRect rect);

struct ClearingCell {
  std::string text;
  int width = 0;        // pixels
  uint32_t format = 0;  // DT_LEFT, DT_CENTER or DT_RIGHT
  platform::ColorRef colour = 0;
  int gap = 0;  // pixels left empty after it
};

// Fills `item`'s rectangle white, then draws `cells` one after another from
// `area.left`, each across its width and the height of `area`.
void DrawClearingCells(const platform::DrawItemStruct& item, const platform::Rect& area,
                       std::span<const ClearingCell> cells);

// WM_MEASUREITEM (the row height) and WM_DRAWITEM (through `draw`) of a
// window's owner-drawn lists; false for any other message.
bool AnswerClearingListItem(uint32_t message, platform::LParam lParam, void (*draw)(const platform::DrawItemStruct&));

// The dialog font's average and largest character widths, for column widths;
// 7 and 8 for what the font cannot tell (`failed`: the font told no
// average width).
struct ClearingCharWidths {
  int average = 7;
  int largest = 8;
  bool failed = false;
};
ClearingCharWidths DialogCharWidths(platform::Hwnd dialog);

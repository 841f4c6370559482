// Rows a window draws itself (owner-drawn list and combo boxes), read back
// as cells: the owner
// draws into a recording canvas and every text it draws is a cell, with the
// colour it is drawn in and the colour under it. The inspection dump reads
// such rows this way, as a person reads them off the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/canvas.h"
#include "platform/window/controls/listview.h"
#include "platform/window/types.h"

namespace platform {

// The texts of `ops` in the order drawn, each with its colour and the colour
// under its middle: its own background when drawn opaque, else the last fill
// there, else `background`.
std::vector<ListCell> CellsOfDrawing(const std::vector<CanvasOp>& ops, ColorRef background);

// Item `index` of owner-drawn `control` (ODT_LISTBOX or ODT_COMBOBOX), drawn
// whole by its owner (WM_DRAWITEM, ODA_DRAWENTIRE, neither selected nor
// focused: the row's own colours) into a scratch canvas and read as cells.
// Owner thread.
std::vector<ListCell> OwnerDrawnItemCells(Hwnd control, uint32_t ctlType, int index);

}  // namespace platform

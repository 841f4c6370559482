/*
 * Turns a row that a list or combo box leaves its parent to paint into text cells with colours.
 * OwnerDrawnItemCells prepares a recording canvas, asks the parent for the default background, has
 * it draw the row through WM_DRAWITEM, and hands the recorded operations to CellsOfDrawing, which
 * walks them in drawing order and pairs each text with the colour behind it.
 */
#include "platform/window/controls/drawn_cells.h"

#include "platform/window/controls/owner_draw.h"
#include "platform/window/detail/control_util.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace platform {

std::vector<ListCell> CellsOfDrawing(const std::vector<CanvasOp>& ops, ColorRef background) {
  std::vector<ListCell> cells;
  // The fills so far, latest last: what lies under a text drawn transparent.
  std::vector<const CanvasOp*> fills;
  for (const CanvasOp& op : ops) {
    if (op.kind == CanvasOp::Kind::kFillRect) {
      fills.push_back(&op);
      continue;
    }
    if (op.kind != CanvasOp::Kind::kText) continue;
    ListCell cell;
    cell.text = op.text;
    cell.textColor = op.color;
    cell.font = op.font;
    cell.backColor = background;
    if (op.opaque) {
      cell.backColor = op.fill;
    } else {
      const Point middle = op.rect.Center();
      // Searched newest first, since a later fill covers an earlier one: a white fill, then a blue
      // one under the text, gives blue.
      for (auto it = fills.rbegin(); it != fills.rend(); ++it) {
        if ((*it)->rect.Contains(middle)) {
          cell.backColor = (*it)->color;
          break;
        }
      }
    }
    cells.push_back(std::move(cell));
  }
  return cells;
}

std::vector<ListCell> OwnerDrawnItemCells(Hwnd control, uint32_t ctlType, int index) {
  const bool combo = ctlType == ODT_COMBOBOX;
  const Rect client = ClientRect(control);
  Rect rect{0, 0, client.right, 0};
  // A combo box is asked only for the item's height, so its row is drawn at the top of the client
  // area.
  if (combo) {
    rect.bottom = static_cast<int>(SendMessage(control, CB_GETITEMHEIGHT, static_cast<WParam>(index), 0));
  } else if (SendMessage(control, LB_GETITEMRECT, static_cast<WParam>(index), reinterpret_cast<LParam>(&rect)) == LB_ERR) {
    return {};
  }
  const uintptr_t data = static_cast<uintptr_t>(
      SendMessage(control, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WParam>(index), 0));
  Canvas canvas(control, client, true, nullptr);
  detail::SelectControlFont(control, &canvas);
  ColorRef background = GetSysColor(COLOR_WINDOW);
  if (HBrush brush = detail::CtlColor(control, WM_CTLCOLORLISTBOX, &canvas)) {
    const GdiObjectInfo info = DescribeGdiObject(brush);
    if (info.kind == GdiKind::kBrush && info.style != 1) background = info.color;
  }
  canvas.TakeOps();
  canvas.SetClip(rect);
  DrawItemStruct dis = DrawItemRecord(control, ctlType, index, data, &canvas, rect, 0, ODA_DRAWENTIRE);
  // SendMessage returns once the parent has handled the message, so the local record lives long
  // enough and the recording is complete when read.
  SendMessage(detail::ParentOf(control), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LParam>(&dis));
  return CellsOfDrawing(canvas.Ops(), background);
}

}  // namespace platform

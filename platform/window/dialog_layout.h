// The model's layout of a template whose items (or size) are not given, in
// dialog units, so the same rectangles hold headless and rendered.
//
// Items with a rectangle keep it; the others flow below them, one row each,
// 7 units from the edges and 4 apart:
// - a label (static text) followed by a field (edit, combo box, IP address,
//   date picker) shares the field's row; labels form a column as wide as the
//   widest of them and fields start after it;
// - check boxes and radio buttons sit in the field column;
// - list boxes, list views, tab controls and other classes span the width
//   and share the height left over when the template gives a size;
// - a group box encloses the items after it, up to the next group box;
// - push buttons line up at the bottom right, in template order.
// Without a size the dialog is as large as its content needs.
#pragma once

#include <vector>

#include "platform/window/dialog_template.h"

namespace platform {

struct DialogLayout {
  DlgRect dialog;              // size of the client area (x, y as the template gives)
  std::vector<DlgRect> items;  // one per template item
};

DialogLayout LayoutDialog(const DialogTemplate& dialog);

}  // namespace platform

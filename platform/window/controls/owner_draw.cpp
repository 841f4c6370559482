/*
 * Builds the WM_DRAWITEM record by copying the caller's arguments and looking up the control's id;
 * an `index` of -1 becomes 0xFFFFFFFF in the unsigned `itemID`, the value Windows uses for "no
 * item".
 */
#include "platform/window/controls/owner_draw.h"

#include "platform/window/window.h"

namespace platform {

DrawItemStruct DrawItemRecord(Hwnd control, uint32_t ctlType, int index, uintptr_t data, Hdc dc, const Rect& rect,
                              uint32_t state, uint32_t action) {
  DrawItemStruct dis;
  dis.CtlType = ctlType;
  dis.CtlID = static_cast<uint32_t>(GetDlgCtrlID(control));
  dis.itemID = static_cast<uint32_t>(index);
  dis.itemAction = action;
  dis.itemState = state;
  dis.hwndItem = control;
  dis.hDC = dc;
  dis.rcItem = rect;
  dis.itemData = data;
  return dis;
}

}  // namespace platform

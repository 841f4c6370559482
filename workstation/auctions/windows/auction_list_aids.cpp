/*
 * Gives the auction windows their common list, focus, sizing and colour helpers. Typing works by
 * subclassing: TypedListProc stands in front of a list's own procedure, turns printable characters
 * into a message for the parent dialog and passes other messages on. The rest are independent
 * helpers that keep no state of their own; the caller owns the image list from PrepareOfferList.
 */
#include "workstation/auctions/windows/auction_list_aids.h"

#include "platform/window/canvas.h"
#include "platform/window/dialog.h"
#include "platform/window/controls/listview.h"
#include "platform/window/imagelist.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/resources.h"
#include "platform/window/window_class.h"

using namespace platform;

namespace {

// The window property that keeps the list's former procedure; its presence also marks the list as
// already subclassed.
constexpr const char* kPreviousProc = "AuctionListProc";

LResult TypedListProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  const auto previous = reinterpret_cast<WndProc>(GetProp(list, kPreviousProc));
  if (message == WM_CHAR) {
    // Only printable ASCII, space to tilde, reaches the parent. Backspace, Enter and other control
    // characters are dropped.
    if (wParam >= 0x20 && wParam < 0x7F)
      SendMessage(GetParent(list), kAuctionListTypedMessage, WParam(GetDlgCtrlID(list)), LParam(wParam));
    return 0;  // the list's own search never runs
  }
  return previous ? CallWindowProc(previous, list, message, wParam, lParam) : 0;
}

}  // namespace

void InstallAuctionListTyping(Hwnd list) {
  // A second installation would save TypedListProc as its own predecessor, and passing a message
  // on would then never end.
  if (!list || GetProp(list, kPreviousProc)) return;
  SetProp(list, kPreviousProc, reinterpret_cast<uintptr_t>(SubclassWindow(list, TypedListProc)));
}

HImageList PrepareOfferList(Hwnd list) {
  const ListView view(list);
  const HImageList images = ImageList_Create(8, 10, ILC_COLOR, 2, 0);
  // The order gives the image numbers: up is added first as 0, down second as 1, matching the
  // column arrow constants.
  for (const char* name : {"UP_COL_ARROW", "DOWN_COL_ARROW"})
    if (const HIcon icon = LoadIcon(0, name); icon != 0 && images) ImageList_AddIcon(images, icon);
  if (images) view.SetImageList(images, LVSIL_SMALL);
  ShowColumnArrow(list, -1, kNoColumnArrow);
  view.SetBkColor(kAuctionWhite);
  view.SetTextBkColor(kAuctionWhite);
  return images;
}

// Zeroes the caller's handle, so a second call does nothing.
void DestroyColumnArrows(HImageList& images) {
  if (images) ImageList_Destroy(images);
  images = 0;
}

void ShowColumnArrow(Hwnd list, int column, int image) {
  const ListView view(list);
  for (int c = 0, n = view.ColumnCount(); c < n; ++c) view.SetHeaderImage(c, kNoColumnArrow);
  if (column >= 0) view.SetHeaderImage(column, image);
}

void FocusWindowBelow(Hwnd window) {
  for (Hwnd w = GetWindow(window, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (IsWindowVisible(w)) {
      SetFocus(w);
      return;
    }
  }
}

// The window rectangle is in screen coordinates while MoveWindow wants the dialog's, hence the
// conversion. A negative size becomes 0, as when the dialog is made smaller than its margins; a
// negative `top` keeps the present one.
void ResizeControl(Hwnd dialog, int id, int width, int height, int top) {
  const Hwnd control = GetDlgItem(dialog, id);
  Rect r{};
  if (!control || !GetWindowRect(control, &r)) return;
  Point corner{r.left, r.top};
  ScreenToClient(dialog, &corner);
  MoveWindow(control, corner.x, top < 0 ? corner.y : top, width < 0 ? 0 : width, height < 0 ? 0 : height, true);
}

intptr_t AuctionDialogColour(uint32_t message, WParam wParam, HBrush brush, ColorRef colour, bool edits) {
  if (message != WM_CTLCOLORDLG && message != WM_CTLCOLORSTATIC && !(edits && message == WM_CTLCOLOREDIT)) return 0;
  if (const auto dc = reinterpret_cast<Hdc>(wParam); dc && message != WM_CTLCOLORDLG) SetBkColor(dc, colour);
  return static_cast<intptr_t>(brush);
}

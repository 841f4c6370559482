// FAILBOX: the files that failed in this run, shown while the right button
// is held on the downloaded-files list.
#include "platform/window/canvas.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "yemra/shell/yemra_ids.h"
#include "yemra/shell/yemra_windows.h"

using namespace platform;

namespace yemra {

// The style leaves out WS_VISIBLE, so the box can exist unseen and collect names until the right
// button shows it.
const DialogTemplate FAILBOX{"FAILBOX",
                             "YEMRA32 Version 8.00 ",
                             WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                             DlgRect{40, 40, 180, 150},
                             DialogFont{"Arial", 14},
                             {
                                 dlg::Bitmap("117", kFailPicture, {6, 6, 24, 24}),
                                 dlg::LText(" Failed To Download", kFailedLabel, {36, 12, 120, 10}),
                                 dlg::ListBox(kFailedList, {6, 34, 168, 90}),
                                 dlg::PushButton("&Close", kFailClose, {64, 130, 50, 14}),
                             }};

// Closing only hides the box, so the window and its filled list are there for the next showing.
// The window itself is destroyed by MAINBOX's WM_DESTROY.
intptr_t FailBoxProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return 0;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      SetBkColor(reinterpret_cast<Hdc>(wParam), RGB(255, 255, 255));
      // A stock brush belongs to the system, so nothing here deletes it, unlike the brush DRIVEBOX
      // creates.
      return static_cast<intptr_t>(GetStockObject(WHITE_BRUSH));
    case WM_COMMAND:
      if (LOWORD(wParam) == kFailClose || LOWORD(wParam) == IDCANCEL) ShowWindow(dialog, SW_HIDE);
      return 1;
    default:
      (void)lParam;
      return 0;
  }
}

}  // namespace yemra

/*
 * Shows one modeless alert about returned PCAS orders and keeps track of its window. A request
 * from a ring handler only starts a short timer; when that fires, DeferredShow creates the box or
 * reuses the open one and sends it the message that fills and shows it. Two variables carry the
 * state between calls: the box's handle and whether a timer is already waiting.
 */
#include "workstation/market/broadcast/session_message_box.h"

#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/market/broadcast/session_texts.h"
#include "workstation/shell/frame/frame_state.h"

using namespace platform;

namespace {

Hwnd g_box = 0;
// True from the setting of the timer until it fires, so several requests in one drain lead to one
// box.
bool g_deferred = false;

intptr_t SessionMessageDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG:
      return 1;
    case kSessionMessageShow:
      SetDlgItemText(dialog, kSessionMessageText, kReturnedPcasOrderText);
      ShowWindow(dialog, SW_SHOW);
      BringWindowToTop(dialog);
      SetFocus(GetDlgItem(dialog, kSessionMessageOk));
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDCANCEL:
          // The focus is moved while the dialog still exists, since the search for the window
          // below starts from it.
          FocusVisibleWindowBelow(dialog);
          DestroyWindow(dialog);
          return 1;
        case IDOK:
        case kSessionMessageOk:
          DestroyWindow(dialog);
          return 1;
        default:
          return 0;
      }
    case WM_CLOSE:
      DestroyWindow(dialog);
      return 1;
    case WM_DESTROY:
      ShowWindow(dialog, SW_HIDE);
      // The handle is cleared only if it is this dialog's own, so a newer box is not forgotten.
      if (g_box == dialog) g_box = 0;
      return 1;
    default:
      return 0;
  }
}

void DeferredShow(Hwnd, uint32_t, uintptr_t timerId, uint32_t) {
  // A timer keeps firing until it is killed, so it goes first. The flag is cleared before the box
  // is shown, so a later request can set a new timer.
  KillTimer(0, timerId);
  g_deferred = false;
  ShowSessionMessageBox(Frame().mainWindow);
}

}  // namespace

// The style has no WS_VISIBLE: the box stays hidden until kSessionMessageShow fills in the text
// and shows it.
const DialogTemplate MESSAGEBOX{"MESSAGEBOX",
                                "Alert",
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                DlgRect{0, 0, 230, 64},
                                DialogFont{},
                                {dlg::LText("", kSessionMessageText, {10, 8, 210, 24}),
                                 dlg::DefPushButton("OK", kSessionMessageOk, {90, 40, 50, 14}, WS_TABSTOP)}};

Hwnd ShowSessionMessageBox(Hwnd owner) {
  // IsWindow catches a handle whose window has gone. An open box is reused, keeps its first owner
  // and is shown again.
  if (!g_box || !IsWindow(g_box)) g_box = CreateDialog(MESSAGEBOX, owner, SessionMessageDlgProc);
  if (g_box) SendMessage(g_box, kSessionMessageShow, 0, 0);
  return g_box;
}

Hwnd SessionMessageBoxWindow() { return g_box && IsWindow(g_box) ? g_box : 0; }

// If the timer cannot be set the flag stays false, and the next request tries again.
void DeferSessionMessageBox() {
  if (g_deferred) return;
  // A timer's message comes after the posted ones: the drain that asked has returned by then.
  g_deferred = SetTimer(0, 0, 1, DeferredShow) != 0;
}

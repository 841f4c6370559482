/*
 * Shows one check box over the shared square-off state: the box is set from it on opening, and
 * only OK writes it back. Cancel and the close button end the dialog with the setting unchanged.
 */
#include "workstation/trades/positions/squareoff/retain_square_off_box.h"

#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/trades/positions/scrip/position_window_parts.h"
#include "workstation/trades/positions/squareoff/square_off_store.h"

using namespace platform;

const DialogTemplate RETAINSQRBOX{
    "RETAINSQRBOX",
    "",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    DlgRect{0, 0, 130, 60},
    DialogFont{"System", 10},
    std::vector<DialogItem>{
        dlg::CheckBox("Retain Square-off facility\nfor a logon session", kRetainSquareOffBox, {8, 6, 116, 24},
                      BS_MULTILINE | WS_TABSTOP),
        dlg::DefPushButton("OK", kRetainSquareOffOk, {20, 38, 40, 14}),
        dlg::PushButton("Cancel", IDCANCEL, {70, 38, 40, 14})}};

intptr_t RetainSquareOffDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Read at each opening, so the box shows the setting now in force.
      CheckDlgButton(dialog, kRetainSquareOffBox, SquareOff().retainSquareOff ? BST_CHECKED : BST_UNCHECKED);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == kRetainSquareOffOk) {
        // Stored before EndDialog, while the check box can still be read.
        SquareOff().retainSquareOff = IsDlgButtonChecked(dialog, kRetainSquareOffBox) == BST_CHECKED;
        EndDialog(dialog, 0);
        return 1;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        FocusNextAndHide(dialog, [dialog] { EndDialog(dialog, 0); });
        // Ends the dialog here if it still exists after FocusNextAndHide; the check avoids ending
        // one that is already gone.
        if (IsWindow(dialog)) EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    case WM_CLOSE: EndDialog(dialog, 0); return 1;
    default: return 0;
  }
}

intptr_t AskRetainSquareOff(Hwnd owner) { return DialogBox(RETAINSQRBOX, owner, RetainSquareOffDlgProc); }

/*
 * Shows one alert text in a modal box and reports whether its check box was ticked. The arguments
 * sit on the caller's stack; their address travels as the dialog's creation parameter into the
 * window's user data, where the closing command finds it and writes the answer back. That works
 * because the modal call returns after the dialog has ended, so the structure outlives the window.
 */
#include "workstation/limits/member/capital_caution_box.h"

#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kPositionName = "CapitalAdequacy";

struct CautionBoxArguments {
  const std::string* caption;
  const std::string* text;
  bool doNotShow = false;
};

intptr_t CapitalCautionDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* a = reinterpret_cast<CautionBoxArguments*>(lParam);
      // Stored first, because the WM_COMMAND branch has no other way to reach the arguments.
      SetWindowLongPtr(dialog, GWLP_USERDATA, LongPtr(lParam));
      RestoreWindowPosition(kPositionName, dialog);
      SetFocus(GetDlgItem(dialog, kCautionDoNotShowBox));
      SetWindowText(dialog, a->caption->empty() ? "Caution!!" : *a->caption);
      SetDlgItemText(dialog, kCautionText, a->text->substr(0, 79));
      ShowWindow(dialog, SW_SHOW);
      BringWindowToTop(dialog);
      // By the Win32 dialog rule, 0 says that the focus was set here; 1 would let the dialog
      // manager move it to its own choice.
      return 0;
    }
    case WM_CLOSE:
      // Closing from the title bar takes the OK path, so the tick is read and the position saved
      // there too.
      SendMessage(dialog, WM_COMMAND, kCautionOkButton, 0);
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == kCautionOkButton || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
        auto* a = reinterpret_cast<CautionBoxArguments*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
        FocusVisibleWindowBelow(dialog);
        // Read while the controls still exist, before EndDialog. The tick counts for Escape as
        // well as for OK.
        if (a) a->doNotShow = IsDlgButtonChecked(dialog, kCautionDoNotShowBox) == BST_CHECKED;
        SaveWindowPosition(kPositionName, dialog);
        EndDialog(dialog, 1);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace

const DialogTemplate CAPITAL708090{"CAPITAL708090",
                                   "Caution!!",
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                   DlgRect{0, 0, 230, 80},
                                   DialogFont{},
                                   {dlg::LText("", kCautionText, {10, 8, 210, 30}),
                                    dlg::CheckBox("&Do not show this message again.", kCautionDoNotShowBox,
                                                  {10, 44, 150, 12}, WS_TABSTOP),
                                    dlg::DefPushButton("OK", kCautionOkButton, {170, 60, 50, 14}, WS_TABSTOP)}};

bool RunCapitalCautionBox(const std::string& caption, const std::string& text) {
  CautionBoxArguments a{&caption, &text};
  DialogBoxParam(CAPITAL708090, 0, CapitalCautionDlgProc, LParam(&a));
  return a.doNotShow;
}

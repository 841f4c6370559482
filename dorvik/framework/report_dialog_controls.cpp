/*
 * Holds the handling that report dialogs share: small helpers that reach a control by its id, the
 * common window procedure, and the box and reply calls of a run. AnswerReportDialog offers a
 * message to CommonReportDialogMessage first and turns to the dialog's own open, close and buttons
 * when that declines. Closing goes through the main window: a command is sent to the dialog's
 * owner, and nothing here destroys the dialog itself.
 */
#include "dorvik/framework/report_dialog_controls.h"

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"

namespace dorvik {

using namespace platform;

void ShowOutputName(Hwnd dialog, int edit, int label, bool show) {
  ShowWindow(GetDlgItem(dialog, edit), show ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(dialog, label), show ? SW_SHOW : SW_HIDE);
}

void Enable(Hwnd dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }
void Show(Hwnd dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }
void Check(Hwnd dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool IsChecked(Hwnd dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::string ChosenText(Hwnd dialog, int list) {
  ComboBox box(GetDlgItem(dialog, list));
  const int at = box.CurSel();
  return at < 0 ? std::string() : box.Text(at);
}

void KeepOutputNameShort(Hwnd dialog, int edit, std::string& previous) {
  const std::string text = GetDlgItemText(dialog, edit);
  // Twelve characters are kept, thirteen bring back previous. The caller must start previous
  // within the limit, or the restored text would itself be too long.
  if (text.size() > 12) SetDlgItemText(dialog, edit, previous);
  else previous = text;
}

bool CommonReportDialogMessage(Hwnd dialog, uint32_t message, WParam wParam, int command, intptr_t* result) {
  auto closeThroughMainWindow = [&] {
    // SendMessage returns after the owner has handled the command, so the dialog may be closed by
    // then; the lines after it touch just the caller's result.
    SendMessage(GetWindow(dialog, GW_OWNER), WM_COMMAND, static_cast<WParam>(command), 0);
    *result = 1;
    return true;
  };
  switch (message) {
    case WM_ACTIVATE:
      // Other kinds of activation are also answered here with 0, but do not raise the dialog.
      if (LOWORD(wParam) == WA_CLICKACTIVE) {
        BringWindowToTop(dialog);
        SetFocus(dialog);
      }
      *result = 0;
      return true;
    case WM_CLOSE: return closeThroughMainWindow();
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) return closeThroughMainWindow();
      return false;
    default: return false;
  }
}

intptr_t AnswerReportDialog(Hwnd dialog, uint32_t message, WParam wParam, int command, void (*open)(Hwnd dialog),
                            void (*close)(Hwnd dialog), std::initializer_list<ReportDialogButton> buttons) {
  intptr_t result = 0;
  if (CommonReportDialogMessage(dialog, message, wParam, command, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      open(dialog);
      // Answering 0 tells the system to leave the focus where open put it.
      return 0;
    case WM_DESTROY:
      if (close) close(dialog);
      return 0;
    case WM_COMMAND:
      // IDCANCEL was taken by the common answers, so a button with that id would not be reached
      // here. If two buttons share an id, the first one runs.
      for (const ReportDialogButton& button : buttons)
        if (LOWORD(wParam) == button.id) {
          button.action(dialog);
          return 1;
        }
      return 0;
    default:
      return 0;
  }
}

int DialogReportUi::Box(std::string_view text, std::string_view caption, uint32_t flags, bool owned) {
  return MessageBox(owned ? dialog_ : 0, text, caption, flags);
}

void DialogReportUi::Reply(std::string_view text) { SetDlgItemText(dialog_, reply_, text); }

}  // namespace dorvik

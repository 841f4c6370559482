// Dialogs made from templates (dialog_template.h): modeless and modal, the
// dialog procedure and its default handling, keyboard navigation for
// modeless dialogs (IsDialogMessage) and the helpers that read and write
// controls by id.
//
// A modal dialog runs its own loop (message_loop.h RunModalLoop) that keeps
// dispatching posted and sent messages, so answers that arrive while it is up
// reach their windows. Headless, a `dialog` rule of the message-box script
// (msgbox_script.h) can press a button of a modal dialog by its caption.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace platform {

class ResourceId;

using DlgProc = intptr_t (*)(Hwnd, uint32_t, WParam, LParam);

// Creates the dialog and its controls, sends WM_INITDIALOG (lParam = init) and
// shows it when the template says WS_VISIBLE. `owner` owns a pop-up dialog and
// is the parent of a DS_CONTROL/WS_CHILD one. 0 on failure.
Hwnd CreateDialogParam(const DialogTemplate& dialog, Hwnd owner, DlgProc proc, LParam init);
inline Hwnd CreateDialog(const DialogTemplate& dialog, Hwnd owner, DlgProc proc) {
  return CreateDialogParam(dialog, owner, proc, 0);
}
// By resource name (resources.h AddDialogResource).
Hwnd CreateDialogParam(HInstance instance, const ResourceId& name, Hwnd owner, DlgProc proc, LParam init);
// Runs the dialog modally: the owner is disabled until EndDialog; returns the
// EndDialog result (-1 when the dialog could not be made).
intptr_t DialogBoxParam(const DialogTemplate& dialog, Hwnd owner, DlgProc proc, LParam init);
inline intptr_t DialogBox(const DialogTemplate& dialog, Hwnd owner, DlgProc proc) {
  return DialogBoxParam(dialog, owner, proc, 0);
}
intptr_t DialogBoxParam(HInstance instance, const ResourceId& name, Hwnd owner, DlgProc proc, LParam init);
// Ends a modal dialog with `result` (a modeless one is hidden).
bool EndDialog(Hwnd dialog, intptr_t result);
// The default handling of dialog windows; a dialog class of its own calls it.
LResult DefDlgProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
// Keyboard handling of a dialog: Tab and Shift+Tab move the focus, arrows move
// within a group, Enter presses the default button, Escape sends IDCANCEL,
// Alt+letter presses the control of that mnemonic. True when the message was
// for the dialog or one of its controls (it has then been dispatched).
bool IsDialogMessage(Hwnd dialog, Message* msg);
Hwnd GetNextDlgTabItem(Hwnd dialog, Hwnd control, bool previous);
Hwnd GetNextDlgGroupItem(Hwnd dialog, Hwnd control, bool previous);

bool SetDlgItemText(Hwnd dialog, int id, std::string_view text);
int GetDlgItemText(Hwnd dialog, int id, char* buffer, int size);
std::string GetDlgItemText(Hwnd dialog, int id);
bool SetDlgItemInt(Hwnd dialog, int id, uint32_t value, bool isSigned);
// *translated is false when the text is not a number (or too large).
uint32_t GetDlgItemInt(Hwnd dialog, int id, bool* translated, bool isSigned);
bool CheckDlgButton(Hwnd dialog, int id, uint32_t check);
uint32_t IsDlgButtonChecked(Hwnd dialog, int id);
bool CheckRadioButton(Hwnd dialog, int first, int last, int check);

// Dialog units of this dialog's font to pixels.
bool MapDialogRect(Hwnd dialog, Rect* rect);
// The base units of the default font: low word width, high word height.
long GetDialogBaseUnits();
// The name of the template a dialog was made from ("" for others).
std::string DialogTemplateName(Hwnd dialog);
bool IsDialogWindow(Hwnd hwnd);
bool IsModalDialog(Hwnd hwnd);

}  // namespace platform

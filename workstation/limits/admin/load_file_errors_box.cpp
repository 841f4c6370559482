/*
 * Keeps one modeless error box and its form, owner and close callback in a single static state
 * that the free functions and the dialog procedure share. The loader creates the box first, which
 * stays hidden, then adds lines and totals; the first added line makes it visible. Control ids are
 * read from the current form, so the same code runs different templates. Closing by button, Esc,
 * system close or a new creation goes through one routine, which runs the callback and then
 * destroys the window.
 */
#include "workstation/limits/admin/load_file_errors_box.h"

#include "platform/window/common_dialogs.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/derivatives/loaderrors/load_errors_file.h"

using namespace platform;

namespace {

struct ErrorsBoxState {
  Hwnd box = 0;
  Hwnd owner = 0;
  std::function<void()> onClose;
  LoadFileErrorsForm form;
};
// Built at the first call and kept for the life of the program; a new box overwrites its fields.
ErrorsBoxState& E() {
  static ErrorsBoxState state;
  return state;
}

ListBox Errors() { return ListBox(GetDlgItem(E().box, E().form.list)); }

// The callback is moved out of the state before it runs, so a nested close finds none and it
// cannot run twice. It runs while the box still exists, and the handle is zeroed afterwards so
// later lines and totals are ignored.
void Close() {
  const Hwnd box = E().box;
  std::function<void()> onClose = std::move(E().onClose);
  E().onClose = nullptr;
  if (onClose) onClose();
  DestroyWindow(box);
  E().box = 0;
  // A hidden or absent owner is not given the focus.
  if (E().owner != 0 && IsWindowVisible(E().owner)) SetFocus(E().owner);
}

// "Save": the error lines into a comma-separated file of the administrator's choice.
void Save() {
  if (E().form.chooseSavePath) {
    const std::string path = E().form.chooseSavePath(E().box);
    if (!path.empty()) SaveLoadErrors(E().box, E().form.list, path);
    return;
  }
  char name[1024] = {};
  OpenFileName ofn;
  ofn.hwndOwner = E().box;
  // The filter is pairs of description and pattern, each ended by a null, with an extra null
  // closing the list.
  ofn.lpstrFilter = "Text Files(*.txt)\0*.txt\0\0";
  // The zeroed buffer proposes no file name and receives the chosen path.
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.lpstrDefExt = "txt";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  if (!GetSaveFileName(&ofn) || name[0] == 0) return;
  SaveLoadErrors(E().box, E().form.list, name);
}

}  // namespace

intptr_t LoadFileErrorsDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG: return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(w);
      return MA_ACTIVATE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: Close(); return 1;
        case IDCANCEL: Close(); return 1;  // Esc
        default:
          if (LOWORD(wParam) == E().form.ok) {
            Close();
            return 1;
          }
          // A form without "Save" has id 0, so the zero test keeps a command with id 0 from
          // saving.
          if (E().form.save == 0 || LOWORD(wParam) != E().form.save) return 0;
          Save();
          return 1;
      }
    case WM_CLOSE: Close(); return 1;
    default: return 0;
  }
}

const DialogTemplate TRADER_LOADFILEDLG{
    "LOADFILEDLG",
    "Trader Limits - Load File Errors",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
    DlgRect{0, 0, 300, 170},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::LText("Erroneous Records List :", -1, {6, 4, 120, 8}),
        dlg::ListBox(kLoadErrorsList, {6, 14, 288, 110}, WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::LText("Total Records:", -1, {6, 130, 50, 8}),
        dlg::EditText(kLoadErrorsTotal, {58, 128, 40, 12}, ES_READONLY),
        dlg::LText("Errors:", -1, {104, 130, 28, 8}),
        dlg::EditText(kLoadErrorsCount, {134, 128, 40, 12}, ES_READONLY),
        dlg::LText("Warnings:", -1, {180, 130, 36, 8}),
        dlg::EditText(kLoadErrorsWarnings, {218, 128, 40, 12}, ES_READONLY),
        dlg::DefPushButton("&OK", IDOK, {86, 150, 56, 14}),
        dlg::PushButton("Save", kLoadErrorsSave, {158, 150, 56, 14}),
    }};

Hwnd LoadFileErrorsBox() { return E().box; }

// The fields left out keep their defaults: IDOK closes, "Save" asks for a path, and
// LoadFileErrorsDlgProc handles the messages.
const LoadFileErrorsForm kTraderLoadFileErrorsForm{&TRADER_LOADFILEDLG, kLoadErrorsList, kLoadErrorsTotal,
                                                  kLoadErrorsCount,    kLoadErrorsWarnings, kLoadErrorsSave};

Hwnd CreateLoadFileErrorsBox(Hwnd owner, std::function<void()> onClose, const LoadFileErrorsForm& form) {
  // A box still open is closed as "&OK" closes it, so its owner gets its commands back.
  if (E().box != 0 && IsWindow(E().box)) Close();
  E().owner = owner;
  E().onClose = std::move(onClose);
  // The state gets its own copy of the form before the window exists, because the procedure reads
  // the form's ids from it. `form.dialog` is dereferenced next and must not be null.
  E().form = form;
  E().box = CreateDialog(*form.dialog, owner, form.procedure ? form.procedure : LoadFileErrorsDlgProc);
  return E().box;
}

void CloseLoadFileErrorsBox() {
  if (E().box != 0) Close();
}

void AddLoadFileError(const std::string& text) {
  // Without a box the line is dropped.
  if (E().box == 0) return;
  Errors().AddString(text);
  ShowWindow(E().box, SW_SHOW);
}

void SetLoadFileTotals(int records, int errors, int warnings) {
  if (E().box == 0) return;
  SetDlgItemText(E().box, E().form.total, std::to_string(records));
  SetDlgItemText(E().box, E().form.errors, std::to_string(errors));
  SetDlgItemText(E().box, E().form.warnings, std::to_string(warnings));
}

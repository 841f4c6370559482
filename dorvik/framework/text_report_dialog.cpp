/*
 * Runs a text report dialog whose control ids and texts come from a TextDialogLayout, so the same
 * procedure can serve several dialogs. AnswerTextDialog routes each message: creation and Cancel
 * lead to the reset, Load File fills the TextDialogFile, and Print goes to the caller's function,
 * which can take its inputs from ReadTextDialogInput. The chosen file lives with the caller, not
 * in the window.
 */
#include "dorvik/framework/text_report_dialog.h"

#include "dorvik/framework/load_report_file.h"
#include "dorvik/framework/report_state.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

using namespace platform;

namespace dorvik {

// The Reply field is left alone unless the layout lists it among the emptied edits, so a finished
// run's message can stay; Cancel clears it separately.
void ResetTextDialog(Hwnd dialog, const TextDialogLayout& layout, TextDialogFile& file) {
  file = {};
  for (int id : layout.checkedAtReset) CheckDlgButton(dialog, id, BST_CHECKED);
  for (int id : layout.uncheckedAtReset) CheckDlgButton(dialog, id, BST_UNCHECKED);
  CheckDlgButton(dialog, layout.toPrinter, BST_CHECKED);
  CheckDlgButton(dialog, layout.toFile, BST_UNCHECKED);
  SetDlgItemText(dialog, layout.outName, "");
  for (int id : layout.emptiedAtReset) SetDlgItemText(dialog, id, "");
  ShowOutputName(dialog, layout.outName, layout.outLabel, false);
  SetDlgItemText(dialog, layout.lines, layout.defaultLines);
  for (int id : layout.busyControls) Enable(dialog, id, true);
  Enable(dialog, layout.load, true);
  SetWindowText(dialog, layout.idleCaption);
  SetFocus(GetDlgItem(dialog, layout.load));
}

void LoadTextDialogFile(Hwnd dialog, const TextDialogLayout& layout, TextDialogFile& file, int filterString) {
  SetDlgItemText(dialog, layout.reply, "");
  const FileChoice choice = LoadReportFile(layout.selector, dialog, GetWindow(dialog, GW_OWNER), filterString);
  // Without a choice the earlier file, caption and buttons stay as they were, though Reply is
  // already cleared.
  if (!choice.chosen) return;
  file.path = choice.path;
  file.lendingFile = choice.flags.lendingFile;
  SetWindowText(dialog, std::string(layout.loadedCaption) + choice.name);
  Reports().reportFileName.clear();
  // Load is turned off while a file is held; ResetTextDialog turns it on again.
  Enable(dialog, layout.load, false);
  SetFocus(GetDlgItem(dialog, layout.print));
}

TextReportInput ReadTextDialogInput(Hwnd dialog, const TextDialogLayout& layout, const TextDialogFile& file) {
  // Path and flag are copied, so a reset that empties `file` does not disturb a run using this
  // input. The folder is the shared one and follows the last choice in whichever dialog.
  TextReportInput in;
  in.path = file.path;
  in.lendingFile = file.lendingFile;
  in.toFile = IsChecked(dialog, layout.toFile);
  in.outName = GetDlgItemText(dialog, layout.outName);
  in.outputFolder = Reports().outputFolder;
  return in;
}

DialogReportUi TextDialogUi(Hwnd dialog, const TextDialogLayout& layout) {
  // The callback keeps a pointer into the layout, so the layout must outlive the returned object.
  const std::vector<int>* controls = &layout.busyControls;
  return DialogReportUi(dialog, layout.reply, [dialog, controls](bool busy) {
    for (int id : *controls) Enable(dialog, id, !busy);
  });
}

intptr_t AnswerTextDialog(Hwnd dialog, uint32_t message, WParam wParam, const TextDialogLayout& layout,
                          TextDialogFile& file, int (*filter)(Hwnd dialog), void (*print)(Hwnd dialog),
                          bool (*other)(Hwnd dialog, int id)) {
  intptr_t result = 0;
  if (CommonReportDialogMessage(dialog, message, wParam, layout.command, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      ResetTextDialog(dialog, layout, file);
      // Returning 0 keeps the system from moving the focus that the reset gave to Load.
      return 0;  // the focus is set
    case WM_DESTROY:
      file = {};
      return 0;
    case WM_COMMAND: {
      // The ids are tested in order, so `other` gets just those that match none of the layout's
      // buttons below.
      const int id = LOWORD(wParam);
      if (id == layout.toFile) ShowOutputName(dialog, layout.outName, layout.outLabel, true);
      else if (id == layout.toPrinter) ShowOutputName(dialog, layout.outName, layout.outLabel, false);
      else if (id == layout.load) LoadTextDialogFile(dialog, layout, file, filter(dialog));
      else if (id == layout.print) print(dialog);
      else if (id == layout.cancel) {
        SetDlgItemText(dialog, layout.reply, "");
        ResetTextDialog(dialog, layout, file);
      } else return other && other(dialog, id) ? 1 : 0;
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace dorvik

#include "dorvik/framework/text_report_dialog.h"

#include "dorvik/framework/load_report_file.h"
#include "dorvik/framework/report_state.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

using namespace platform;

namespace dorvik {

void ResetTextDialog(Hwnd dialog, const TextDialogSpec& spec, TextDialogFile& file) {
  file = {};
  for (int id : spec.checkedAtReset) CheckDlgButton(dialog, id, BST_CHECKED);
  for (int id : spec.uncheckedAtReset) CheckDlgButton(dialog, id, BST_UNCHECKED);
  CheckDlgButton(dialog, spec.toPrinter, BST_CHECKED);
  CheckDlgButton(dialog, spec.toFile, BST_UNCHECKED);
  SetDlgItemText(dialog, spec.outName, "");
  for (int id : spec.emptiedAtReset) SetDlgItemText(dialog, id, "");
  ShowOutputName(dialog, spec.outName, spec.outLabel, false);
  SetDlgItemText(dialog, spec.lines, spec.defaultLines);
  for (int id : spec.busyControls) Enable(dialog, id, true);
  Enable(dialog, spec.load, true);
  SetWindowText(dialog, spec.idleCaption);
  SetFocus(GetDlgItem(dialog, spec.load));
}

void LoadTextDialogFile(Hwnd dialog, const TextDialogSpec& spec, TextDialogFile& file, int filterString) {
  SetDlgItemText(dialog, spec.reply, "");
  const FileChoice choice = LoadReportFile(spec.selector, dialog, GetWindow(dialog, GW_OWNER), filterString);
  if (!choice.chosen) return;
  file.path = choice.path;
  file.lendingFile = choice.flags.lendingFile;
  SetWindowText(dialog, std::string(spec.loadedCaption) + choice.name);
  Reports().reportFileName.clear();
  Enable(dialog, spec.load, false);
  SetFocus(GetDlgItem(dialog, spec.print));
}

TextReportInput ReadTextDialogInput(Hwnd dialog, const TextDialogSpec& spec, const TextDialogFile& file) {
  TextReportInput in;
  in.path = file.path;
  in.lendingFile = file.lendingFile;
  in.toFile = IsChecked(dialog, spec.toFile);
  in.outName = GetDlgItemText(dialog, spec.outName);
  in.outputFolder = Reports().outputFolder;
  return in;
}

DialogReportUi TextDialogUi(Hwnd dialog, const TextDialogSpec& spec) {
  const std::vector<int>* controls = &spec.busyControls;
  return DialogReportUi(dialog, spec.reply, [dialog, controls](bool busy) {
    for (int id : *controls) Enable(dialog, id, !busy);
  });
}

intptr_t AnswerTextDialog(Hwnd dialog, uint32_t message, WParam wParam, const TextDialogSpec& spec,
                          TextDialogFile& file, int (*filter)(Hwnd dialog), void (*print)(Hwnd dialog),
                          bool (*other)(Hwnd dialog, int id)) {
  intptr_t result = 0;
  if (CommonReportDialogMessage(dialog, message, wParam, spec.command, &result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      ResetTextDialog(dialog, spec, file);
      return 0;  // the focus is set
    case WM_DESTROY:
      file = {};
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == spec.toFile) ShowOutputName(dialog, spec.outName, spec.outLabel, true);
      else if (id == spec.toPrinter) ShowOutputName(dialog, spec.outName, spec.outLabel, false);
      else if (id == spec.load) LoadTextDialogFile(dialog, spec, file, filter(dialog));
      else if (id == spec.print) print(dialog);
      else if (id == spec.cancel) {
        SetDlgItemText(dialog, spec.reply, "");
        ResetTextDialog(dialog, spec, file);
      } else return other && other(dialog, id) ? 1 : 0;
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace dorvik

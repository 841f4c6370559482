// What the '|'-text report dialogs (touchlines, trader limits, 6A7A,
// break-up) share: the reset of their output and lines controls and caption,
// Load File through `LoadReportFile` with the caption naming the chosen
// file, and the inputs Print reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dorvik/framework/report_dialog_controls.h"
#include "dorvik/framework/text_report_steps.h"
#include "platform/window/types.h"

namespace dorvik {

struct TextDialogLayout {
  int command;
  int selector;
  int load, toPrinter, toFile, outLabel, outName, lines, print, cancel, reply;
  const char* idleCaption;    // after every reset
  const char* loadedCaption;  // followed by the chosen file's name
  const char* defaultLines;
  std::vector<int> checkedAtReset;    // radios and boxes checked by the reset
  std::vector<int> uncheckedAtReset;  // and cleared
  std::vector<int> emptiedAtReset;    // edits emptied
  std::vector<int> busyControls;      // disabled while a print runs
};

// The chosen file of one dialog.
struct TextDialogFile {
  std::filesystem::path path;
  bool lendingFile = false;
};

void ResetTextDialog(platform::Hwnd dialog, const TextDialogLayout& layout, TextDialogFile& file);
// The reset also ends every print, successful or not.
// Load File with the dialog's filter string of the moment.
void LoadTextDialogFile(platform::Hwnd dialog, const TextDialogLayout& layout, TextDialogFile& file, int filterString);
// The output choice, name and folder, and the chosen file.
TextReportInput ReadTextDialogInput(platform::Hwnd dialog, const TextDialogLayout& layout, const TextDialogFile& file);
// Boxes owned by the dialog, Reply in its field, the busy controls.
DialogReportUi TextDialogUi(platform::Hwnd dialog, const TextDialogLayout& layout);

// The procedure's answers: the common ones, the reset at creation, the
// output name shown with "File", Load File, Print (`print`), Cancel (the
// Reply cleared and the reset), `other` for the dialog's own buttons (may
// be nullptr). `filter` gives the filter string of the moment.
intptr_t AnswerTextDialog(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                          const TextDialogLayout& layout, TextDialogFile& file, int (*filter)(platform::Hwnd dialog),
                          void (*print)(platform::Hwnd dialog), bool (*other)(platform::Hwnd dialog, int id));

}  // namespace dorvik

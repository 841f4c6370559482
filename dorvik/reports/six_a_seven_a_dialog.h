// `PRNTSIXASEVENA`, the 6A7A dialog: Load File, "Report To Print"
// ("Updatable ", "Non-Updatable "), the output, "Brk ID", lines per page,
// Print and Cancel; the print itself is RunSixASevenAReport.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace dorvik {

enum SixASevenAControl : int {
  kSaLoadFile = 1206,
  kSaUpdatable = 1123,
  kSaNonUpdatable = 1124,
  kSaToFile = 1125,
  kSaToPrinter = 1126,
  kSaOutNameLabel = 1131,
  kSaOutName = 1127,
  kSaBrokerId = 1133,
  kSaLinesPerPage = 1129,
  kSaPrint = 1128,
  kSaCancel = 1190,
  kSaReply = 1226,
};

extern const platform::DialogTemplate PRNTSIXASEVENA;
intptr_t SixASevenADialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);
platform::Hwnd CreateSixASevenADialog(platform::Hwnd owner);

}  // namespace dorvik

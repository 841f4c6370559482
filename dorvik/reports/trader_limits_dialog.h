// `PRNTTRDLM`, the trader limits dialog: Load File, the file type
// ("Normal", "Munto"), the output, lines per page, Print and Cancel; the
// print itself is RunTraderLimitsReport.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace dorvik {

enum TraderLimitsControl : int {
  kTdLoadFile = 1205,
  kTdNormal = 1085,
  kTdMunto = 1086,
  kTdToPrinter = 1090,
  kTdToFile = 1091,
  kTdOutNameLabel = 1088,
  kTdOutName = 1089,
  kTdLinesPerPage = 1093,
  kTdPrint = 1094,
  kTdCancel = 1192,
  kTdReply = 1225,
};

extern const platform::DialogTemplate PRNTTRDLM;
intptr_t TraderLimitsDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam);
platform::Hwnd CreateTraderLimitsDialog(platform::Hwnd owner);

}  // namespace dorvik

// `PRNTTLINE`, the touchlines dialog: Load File, the sort ("Scrip Code",
// "Scrip ID"), the file type ("Normal", "Munto"), the output, lines per
// page, Print and Cancel; the print itself is RunTouchlinesReport.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace dorvik {

enum TouchlinesControl : int {
  kTlLoadFile = 1204,
  kTlSortScripCode = 1067,
  kTlSortScripId = 1068,
  kTlNormal = 110,
  kTlMunto = 111,
  kTlToPrinter = 1064,
  kTlToFile = 1065,
  kTlOutNameLabel = 1062,
  kTlOutName = 1063,
  kTlLinesPerPage = 1070,
  kTlPrint = 1071,
  kTlCancel = 1191,
  kTlReply = 1224,
};

extern const platform::DialogTemplate PRNTTLINE;
intptr_t TouchlinesDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);
// The modeless dialog owned by `owner`; 0 when it cannot be made.
platform::Hwnd CreateTouchlinesDialog(platform::Hwnd owner);

}  // namespace dorvik

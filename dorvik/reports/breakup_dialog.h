// `PRNTBRKUP`, the break-up data dialog: Load File, the file type
// ("Normal", "Munto"), the output, "Broker No", "Sort On ScripCode", lines
// (scrip blocks) per page, Print and Cancel; the print itself is
// RunBreakupReport.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace dorvik {

enum BreakupControl : int {
  kBuNormal = 1187,
  kBuMunto = 1188,
  kBuToFile = 1180,
  kBuToPrinter = 1181,
  kBuOutName = 1179,
  kBuOutNameLabel = 1178,
  kBuBrokerNo = 1185,
  kBuSortOnScripCode = 1186,
  kBuLinesPerPage = 1184,
  kBuLoadFile = 1207,
  kBuPrint = 1182,
  kBuCancel = 1183,
  kBuReply = 1227,
};

extern const platform::DialogTemplate PRNTBRKUP;
intptr_t BreakupDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
platform::Hwnd CreateBreakupDialog(platform::Hwnd owner);

}  // namespace dorvik

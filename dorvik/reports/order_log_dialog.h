// `PRNTORDLOG`, the order log dialog "Order Log Printing": Load File (its
// header checked at once; an order log file shows the three report kinds),
// the sort, the output, lines per page, Print and Cancel; the print itself
// is RunOrderLogReport.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace dorvik {

inline constexpr int kOrderLogCommand = 4049;
inline constexpr int kOrderLogSelector = 4050;
inline constexpr int kOrderLogFilter = 2035;

enum OrderLogControl : int {
  kOlLoadFile = 4047,
  kOlKindGroup = 1060,
  kOlOrderLog = 1230,
  kOlClientRectification = 1231,
  kOlInstRectification = 1249,
  kOlSortTime = 1042,
  kOlSortScripCode = 1043,
  kOlSortScripId = 1044,
  kOlSortClientId = 1045,
  kOlToPrinter = 1035,
  kOlToFile = 1034,
  kOlOutName = 4052,
  kOlOutNameLabel = 4051,
  kOlLinesPerPage = 1056,
  kOlPrint = 4048,
  kOlCancel = 4053,
  kOlReply = 5054,
};

extern const platform::DialogTemplate PRNTORDLOG;
intptr_t OrderLogDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                            platform::LParam lParam);

}  // namespace dorvik

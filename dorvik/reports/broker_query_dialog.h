// `PRNTBRKREP`, the broker query dialog "BROKER QUERY PRINTING": Load File,
// the output, the sort, "Print Net Position", lines per page, Print and
// Cancel; the print itself is RunBrokerQueryReport.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace dorvik {

inline constexpr int kBrokerQueryCommand = 20013;
inline constexpr int kBrokerQuerySelector = 3333;
inline constexpr int kBrokerQueryFilter = 1203;

enum BrokerQueryControl : int {
  kBqLoadFile = 1209,
  kBqPrint = 1037,
  kBqCancel = 1208,
  kBqToPrinter = 1035,
  kBqToFile = 1034,
  kBqOutName = 1036,
  kBqOutNameLabel = 1048,
  kBqSortTime = 1042,
  kBqSortScripCode = 1043,
  kBqSortScripId = 1044,
  kBqSortClientId = 1045,
  kBqSortTrader = 1046,
  kBqNetPosition = 1039,
  kBqLinesPerPage = 1056,
  kBqReply = 1040,
};

extern const platform::DialogTemplate PRNTBRKREP;
intptr_t BrokerQueryDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);

}  // namespace dorvik

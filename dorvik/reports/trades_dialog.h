// `PRNTRPT`, the trades dialog "TRADES PRINTING": Load File, the file kind,
// the sort, the output, lines per page, "Print Net Position", Print and
// Cancel; the print itself is RunTradesReport.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace dorvik {

inline constexpr int kTradesCommand = 20006;

enum TradesControl : int {
  kLoadFile = 1199,
  kKindGroup = 1060,
  kOddLotFile = 1028,
  kMarketLotFile = 1030,
  kSortTime = 1016,
  kSortScripCode = 1017,
  kSortScripId = 1018,
  kSortClientId = 1019,
  kToFile = 1011,
  kToPrinter = 1012,
  kOutName = 1013,
  kOutNameLabel = 1025,
  kNetPosition = 1020,
  kLinesPerPage = 1057,
  kPrint = 1015,
  kCancelPrint = 1200,
  kReply = 1027,
};

extern const platform::DialogTemplate PRNTRPT;
intptr_t TradesDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);

}  // namespace dorvik

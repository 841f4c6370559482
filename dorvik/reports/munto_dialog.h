// `PRNTCFRS`, the MUNTO printing dialog "MUNTO TRADES PRINTING": the file
// type combo, Load File, the output, the sort radios, "Print Net Position",
// lines per page, the broker number, Print, Convert and Cancel; each job
// is run by the steps of munto_report.h.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace dorvik {

enum MuntoControl : int {
  kMuTypeLabel = 4000,
  kMuType = 4001,
  kMuLoad = 4002,
  kMuPrint = 4003,
  kMuCancel = 4004,
  kMuConvert = 4005,
  kMuToPrinter = 4006,
  kMuToFile = 4007,
  kMuOutName = 4008,
  kMuOutNameLabel = 4009,
  kMuSortTime = 4010,
  kMuSortScripCode = 4011,
  kMuSortScripId = 4012,
  kMuSortClientId = 4013,
  kMuSortTrader = 4014,
  kMuNetPosition = 4015,
  kMuReply = 4016,
  kMuLinesPerPage = 4017,
  kMuBrokerLabel = 4018,
  kMuBroker = 4019,
  kMuSortDays = 4020,
  kMuReplyLabel = 4021,
  kMuLinesLabel = 4023,
};

extern const platform::DialogTemplate PRNTCFRS;
intptr_t MuntoDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
// The dialog, modeless, owned by `owner`; 0 when it cannot be made.
platform::Hwnd CreateMuntoDialog(platform::Hwnd owner);
// The caption base of the combo's choice ("NO TITLE" when none).
const char* MuntoTitle(platform::Hwnd dialog);

}  // namespace dorvik

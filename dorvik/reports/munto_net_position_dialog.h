// `PRNTNETPOS`, the MUNTO net position dialog "MUNTO NET POSITION
// PRINTING": Load File, the four views with their client and scrip lists,
// the output, lines per page, Print and Cancel; the print itself is
// RunMuntoNetPositionReport.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace dorvik {

inline constexpr int kMuntoNetPositionCommand = 20016;
inline constexpr int kMuntoNetPositionSelector = 2046;
inline constexpr int kMuntoNetPositionFilter = 2023;

enum MuntoNetPositionControl : int {
  kMnpLoad = 4024,
  kMnpClientWise = 4025,
  kMnpScripWise = 4026,
  kMnpClientScrip = 4027,
  kMnpScripClient = 4028,
  kMnpClientLabel = 4029,
  kMnpClientList = 4030,
  kMnpScripList = 4031,
  kMnpToPrinter = 4032,
  kMnpToFile = 4033,
  kMnpOutName = 4034,
  kMnpOutNameLabel = 4035,
  kMnpLinesPerPageField = 4036,
  kMnpPrint = 4037,
  kMnpCancel = 4038,
  kMnpScripLabel = 4042,
  kMnpReply = 4046,
};

extern const platform::DialogTemplate PRNTNETPOS;
intptr_t MuntoNetPositionDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam);

}  // namespace dorvik

// `PRNTNP`, the net position dialog "Net Position Printing", and
// `PRNTNPRET`, the lending-scheme position dialog "Position Printing - SLB":
// one procedure over their ids and texts. Load Trade File, the four views
// with their client and scrip lists, the output, lines per page, Print and
// Cancel; the print itself is RunNetPositionReport.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace dorvik {

inline constexpr int kNetPositionCommand = 20007;
inline constexpr int kNetPositionSelector = 1111;
inline constexpr int kNetPositionFilter = 2098;

enum NetPositionControl : int {
  kNpLoad = 1134,
  kNpClientWise = 1135,
  kNpScripWise = 1136,
  kNpClientScrip = 1137,
  kNpScripClient = 1138,
  kNpClientList = 1139,
  kNpScripList = 1140,
  kNpClientLabel = 1149,
  kNpScripLabel = 1150,
  kNpToPrinter = 1142,
  kNpToFile = 1143,
  kNpOutName = 1144,
  kNpOutNameLabel = 1145,
  kNpLinesPerPageField = 1146,
  kNpPrint = 1147,
  kNpCancel = 1148,
  kNpReply = 1229,
};

inline constexpr int kSlbPositionCommand = 7020;
inline constexpr int kSlbPositionSelector = 7021;
inline constexpr int kSlbPositionFilter = 7022;

extern const platform::DialogTemplate PRNTNP;
extern const platform::DialogTemplate PRNTNPRET;
intptr_t NetPositionDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);
intptr_t SlbPositionDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);

}  // namespace dorvik

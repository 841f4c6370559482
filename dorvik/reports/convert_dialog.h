// `CONVERT`, the dialog "Convert": Load File (the default output name, the
// format radios of admin trade and order log files), Convert and Cancel; the
// conversion itself is RunConvert.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace dorvik {

inline constexpr int kConvertCommand = 20014;
inline constexpr int kConvertSelector = 2019;
inline constexpr int kConvertFilter = 2020;

enum ConvertControl : int {
  kCvOutName = 1153,
  kCvOutNameLabel = 5055,
  kCvLoadFile = 1209,
  kCvConvert = 1151,
  kCvCancel = 1210,
  kCvFormatGroup = 5056,
  kCvNormalFormat = 1220,
  kCvBrokerQueryFormat = 1221,
  kCvOrderLog = 1222,
  kCvClientRectification = 1232,
  kCvInstRectification = 1261,
  kCvReply = 1228,
};

extern const platform::DialogTemplate CONVERT;
intptr_t ConvertDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                           platform::LParam lParam);

}  // namespace dorvik

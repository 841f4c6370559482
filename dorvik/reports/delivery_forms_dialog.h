// `DELV`, "Delivery Statement Printing": Load File (the name, notice number
// and date text), "&Print to Printer" and Cancel; the print itself is
// RunDeliveryForms.
#pragma once

#include <cstdint>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

namespace dorvik {

enum DeliveryFormsControl : int {
  kDvLoadFile = 1211,
  kDvPrint = 1212,
  kDvCancel = 1213,
  kDvFileName = 1214,
  kDvReply = 1215,
};

extern const platform::DialogTemplate DELV;
intptr_t DeliveryFormsDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam);

}  // namespace dorvik

// The procedures of the layer's own window classes (one source file each).
#pragma once

#include "platform/window/window_class.h"

namespace platform::detail {

// Declares window procedures with one common signature, so that each can serve as the procedure of
// a window class. A procedure receives the handle, the message and its two parameters, and returns
// the message's result. The signature carries no control state, so that has to be reached through
// the handle, as StateOf in control_util.h does.
LResult DialogWindowProc(Hwnd, uint32_t, WParam, LParam);
LResult ButtonProc(Hwnd, uint32_t, WParam, LParam);
LResult EditProc(Hwnd, uint32_t, WParam, LParam);
LResult StaticProc(Hwnd, uint32_t, WParam, LParam);
LResult ListBoxProc(Hwnd, uint32_t, WParam, LParam);
LResult ComboBoxProc(Hwnd, uint32_t, WParam, LParam);
LResult ScrollBarProc(Hwnd, uint32_t, WParam, LParam);
LResult ListViewProc(Hwnd, uint32_t, WParam, LParam);
LResult HeaderProc(Hwnd, uint32_t, WParam, LParam);
LResult ToolbarProc(Hwnd, uint32_t, WParam, LParam);
LResult StatusBarProc(Hwnd, uint32_t, WParam, LParam);
LResult TabProc(Hwnd, uint32_t, WParam, LParam);
LResult ProgressProc(Hwnd, uint32_t, WParam, LParam);
LResult IpAddressProc(Hwnd, uint32_t, WParam, LParam);
LResult DateTimeProc(Hwnd, uint32_t, WParam, LParam);
LResult ToolTipProc(Hwnd, uint32_t, WParam, LParam);
LResult UpDownProc(Hwnd, uint32_t, WParam, LParam);

}  // namespace platform::detail

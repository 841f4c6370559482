// The log-on box "System Access" (template LOGONBOX): member id, trader id,
// password and segments; the first press of "Logi&n" asks Zelm to open the
// host link, the press after the link report sends the log-on request 1131,
// and "LogOf&f" after the session start sends the log-off request 1132.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

// Controls of LOGONBOX.
inline constexpr int kLogonMemberIdEdit = 151;
inline constexpr int kLogonTraderIdEdit = 152;
inline constexpr int kLogonPasswordEdit = 153;
inline constexpr int kLogonButton = 154;
inline constexpr int kLogonChangePasswordButton = 155;
inline constexpr int kLogonCancelButton = 76;
inline constexpr int kLogonStatusLine = 77;
inline constexpr int kLogonEquityBox = 9506;
inline constexpr int kLogonDerivativeBox = 9505;
inline constexpr int kLogonCurrencyBox = 3979;
inline constexpr int kLogonFullTradesBox = 2978;
inline constexpr int kLogonLockButton = 9115;
// The toolbar button that stands for the log-on box.
inline constexpr int kLogonToolbarButton = 1404;

inline constexpr std::string_view kLogonButtonLogin = "Logi&n";
inline constexpr std::string_view kLogonButtonLogoff = "LogOf&f";
inline constexpr std::string_view kLogonBoxPositionName = "LOGONBOX";

// The template, as the renderer and the tests see it.
const platform::DialogTemplate& LogonBoxTemplate();

// Creates the log-on box (hidden, owner the main window) and keeps its handle
// in Logon().logonBox (and as the receiver "LOGONBOX"); the box that exists
// when there is one; 0 when it could not be made.
platform::Hwnd CreateLogonBox(platform::Hwnd mainWindow);
// Creates the log-on box and the log-on details window (whose creator lives
// with the download chain) and keeps both handles. Returns the log-on box.
platform::Hwnd CreateLogonWindows(platform::Hwnd mainWindow,
                                  const std::function<platform::Hwnd(platform::Hwnd)>& createLogonDetailsWindow);

intptr_t LogonBoxProc(platform::Hwnd box, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// Reverses the old launcher's scramble in place: every character up to the
// NUL is shifted back by the low byte of `amount`.
void UnscramblePassword(char* text, int32_t amount);
// The shared scramble amount: setting KDP_PASSWORD_SCRAMBLE_AMOUNT (default 7).
int32_t PasswordScrambleAmount();

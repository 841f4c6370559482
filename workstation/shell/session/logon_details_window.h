// The log-on details window LOGONDETAILS ("Logon Details"): the face of the
// start-of-day download chain. It shows the welcome text, the step being
// downloaded and the counts received per kind and segment, receives the
// limits, error-code and location-id answers that run the chain's last
// steps, and its OK button hides it once the day is loaded.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

// Control ids.
inline constexpr int kLogonDetailsOk = 424;
inline constexpr int kLogonDetailsWelcome = 160;
inline constexpr int kLogonDetailsStatus = 163;

// Messages the reply dispatcher sends it (wParam 1130 or 1174, lParam the answer).
inline constexpr uint32_t kTraderLimitsAnswer = 1655;
inline constexpr uint32_t kGroupLimitsAnswer = 1667;
inline constexpr uint32_t kErrorCodesAnswer = 2091;
inline constexpr uint32_t kLocationIdAnswer = 2090;
inline constexpr uint32_t kEndOfLogonAnswer = 2084;

// The main window's timer that the OK button starts (1,000 ms).
inline constexpr uintptr_t kMainWindowSecondTimer = 24014;
// The chain's own time-out timer on LOGONDETAILS.
inline constexpr uintptr_t kChainStepTimer = 7401;
// The chain's look at the segments' HFT notices while it waits for them before its first step.
inline constexpr uintptr_t kHftNoticeTimer = 7402;

const platform::DialogTemplate& LogonDetailsTemplate();

// Creates LOGONDETAILS hidden, owned by the main window, registers it as the
// LOGONDETAILS receiver and installs the chain's hooks into the host link.
// 0 when it could not be made.
platform::Hwnd CreateLogonDetailsWindow(platform::Hwnd mainWindow);

intptr_t LogonDetailsProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam);

// The status line (control 163).
void SetLogonDetailsStatus(std::string_view text);

// The workstation lock: the curtain with the lock box on it, removed only by
// the log-on password of the trader who is logged on.
//
// The password is never kept in the clear: the log-on and a password change
// hand it to RememberUnlockPassword, which keeps a salted hash; the unlock box
// compares a hash of what is typed. Wrong passwords are counted: after the
// limit (setting KDP_UNLOCK_ATTEMPTS, default 5) the lock refuses every
// further attempt, the right password included, until the workstation ends.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kSaveWorkspaceMenuCommand = 8090;
inline constexpr int kLockUserText = 1767;
inline constexpr int kUnlockButton = 1764;
inline constexpr int kUnlockUserText = 1770;
inline constexpr int kUnlockPassword = 1769;
inline constexpr int kUnlockReply = 1768;
inline constexpr int kUnlockOk = 424;
inline constexpr int kUnlockCancel = 76;
inline constexpr int kUnlockPasswordMax = 11;

extern const platform::DialogTemplate WORKSTATIONLOCKDLG;
extern const platform::DialogTemplate WORKSTATIONUNLOCK;

// The held log-on password, as a salted hash (an empty password is kept too:
// before the first log-on nothing but an empty entry unlocks).
void RememberUnlockPassword(std::string_view password);
void ForgetUnlockPassword();
// True when `typed` is the held password (exactly, case included).
bool MatchesUnlockPassword(std::string_view typed);
// The attempt limit from the setting (KDP_UNLOCK_ATTEMPTS, 1 or more; default 5).
int UnlockAttemptLimit();

// Locks the workstation over `mainWindow`; 1 when the lock has been removed.
int LockWorkstation(platform::Hwnd mainWindow);
intptr_t WorkstationLockDlgProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam);
intptr_t WorkstationUnlockDlgProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);

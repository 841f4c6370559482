// The workstation lock: the curtain with the lock box on it, removed only by
// the log-on password of the trader who is logged on.
//
// The password is never kept in the clear: the log-on and a password change
// hand it to RememberUnlockPassword, which keeps a salted hash; the unlock box
// compares a hash of what is typed. Wrong passwords are counted: after the
// first few, each further wrong entry makes the next try wait longer (on the
// process clock, up to a minute); "&OK" pressed before then says how long is
// left and compares nothing. The lock never refuses for good: once the wait
// has passed the right password unlocks.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/clock.h"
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
// Wrong entries that cost no wait; the wait after the first wrong entry
// beyond them, doubled for each one more; the longest wait.
inline constexpr int kUnlockFreeTries = 3;
inline constexpr platform::Duration kUnlockFirstWait = platform::seconds(2);
inline constexpr platform::Duration kUnlockLongestWait = platform::seconds(60);
// The wait before the next try after `failures` wrong entries in a row.
platform::Duration UnlockWaitAfter(int failures);

// Locks the workstation over `mainWindow`; 1 when the lock has been removed.
int LockWorkstation(platform::Hwnd mainWindow);
intptr_t WorkstationLockDlgProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam);
intptr_t WorkstationUnlockDlgProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);

// The password change box (template CHANGEPASSWORD) in its two ways: the
// modeless box the trader opens (log-on password from the log-on box, mode 20;
// trade-limit password from the trader limits window, mode 10) and the modal
// box forced open when the host says the password has expired.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kChangeOldPasswordEdit = 153;
inline constexpr int kChangeNewPasswordEdit = 156;
inline constexpr int kChangeReenterEdit = 157;
inline constexpr int kChangeReplyLine = 77;
inline constexpr int kChangeButton = 158;
inline constexpr int kChangeCloseButton = 76;
// The reply of 1133, 1134, 22010 and 22011 reaches the box as this message.
inline constexpr uint32_t kPasswordChangeReplyMessage = 1200;

inline constexpr int16_t kPasswordModeLogon = 20;
inline constexpr int16_t kPasswordModeTradeLimit = 10;

const platform::DialogTemplate& ChangePasswordTemplate();

// Creates the modeless box (hidden, owner Logon().mainWindow), keeps its
// handle and registers it for the replies; returns 1.
int CreateChangePasswordDialog();
intptr_t ChangePasswordDlgProc(platform::Hwnd box, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);
intptr_t ExpiredPasswordDlgProc(platform::Hwnd box, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam);
// Runs the modal expired-password box with the mode already set; returns when
// the password has been changed (the box's end result).
intptr_t RunExpiredPasswordDialog(platform::Hwnd owner);

// The checks of "&Change", in order: the failing check's text for the
// modeless or the modal box and the edit to focus; empty text when all pass.
struct PasswordCheckResult {
  std::string_view text;
  int focus = 0;
};
PasswordCheckResult CheckPasswordChange(std::string_view oldPassword, std::string_view newPassword,
                                        std::string_view reentered, std::string_view currentPassword,
                                        bool expiredBox);

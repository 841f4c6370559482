// The administrators' trader limits windows: "Trade Limits Access"
// (TRDLIMPASSWORD), "Trader Limit Details" (TRADELIMITALL) and "Trader
// Password Reset" (RESETPASSWORD). What they need of the rest of the
// workstation comes through TraderAdminServices, set by the program's wiring.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

struct TraderAdminServices {
  NamedHook<platform::Hwnd()> mainWindow{"TraderAdminServices::mainWindow"};
  NamedHook<int32_t()> memberId{"TraderAdminServices::memberId"};
  NamedHook<int32_t()> traderId{"TraderAdminServices::traderId"};
  NamedHook<uint16_t()> subTraderId{"TraderAdminServices::subTraderId"};
  NamedHook<std::filesystem::path()> installFolder{"TraderAdminServices::installFolder"};
  NamedHook<void(int command, bool enable)> enableToolbar{"TraderAdminServices::enableToolbar"};
  NamedHook<void(int command, bool check)> checkToolbar{"TraderAdminServices::checkToolbar"};
  // The trader's own Trade limits window: its handle, its buttons, "&ShowAll".
  NamedHook<platform::Hwnd()> tradeLimitsWindow{"TraderAdminServices::tradeLimitsWindow"};
  NamedHook<void(bool enable)> enableTradeLimitsButtons{"TraderAdminServices::enableTradeLimitsButtons"};
  NamedHook<void(bool enable)> enableShowAll{"TraderAdminServices::enableShowAll"};
  NamedHook<void(bool enable)> enableOrderWindowButtons{"TraderAdminServices::enableOrderWindowButtons"};
  // The held limits password (the change box's current one in mode 10).
  NamedHook<void(const std::string& password)> holdLimitsPassword{"TraderAdminServices::holdLimitsPassword"};
  NamedHook<void()> wipeLimitsPassword{"TraderAdminServices::wipeLimitsPassword"};
  // The modal change box for an expired limits password; true when the host
  // accepted the change.
  NamedHook<bool(platform::Hwnd owner)> changeExpiredLimitsPassword{"TraderAdminServices::changeExpiredLimitsPassword"};
  // The modeless change box in mode 10 ("Change Passwd").
  NamedHook<void(platform::Hwnd owner)> openLimitsPasswordChange{"TraderAdminServices::openLimitsPasswordChange"};
  // Each window registers its handle for the replies under its template name.
  NamedHook<void(std::string_view name, platform::Hwnd window)> registerReceiver{"TraderAdminServices::registerReceiver"};
  NamedHook<void(std::string_view name, platform::Hwnd window)> restorePosition{"TraderAdminServices::restorePosition"};
  NamedHook<void(std::string_view name, platform::Hwnd window)> savePosition{"TraderAdminServices::savePosition"};
  // The windows go through the main window's child table: made there, and
  // forgotten when they destroy themselves.
  NamedHook<platform::Hwnd()> createDetailsWindow{"TraderAdminServices::createDetailsWindow"};
  NamedHook<platform::Hwnd()> createResetWindow{"TraderAdminServices::createResetWindow"};
  NamedHook<void(std::string_view name)> forgetWindow{"TraderAdminServices::forgetWindow"};
  // A double click on a trader's row: that trader's scrip-wise limits window.
  NamedHook<void(int32_t trader, const std::string& alias)> openScripWiseLimits{"TraderAdminServices::openScripWiseLimits"};
  // The risk monitor's wait for a hidden download (message 1165 wParam 4).
  NamedHook<bool()> riskMonitorWaiting{"TraderAdminServices::riskMonitorWaiting"};
  NamedHook<void()> endRiskMonitorWait{"TraderAdminServices::endRiskMonitorWait"};
  // The risk monitor after a limits batch or file submission has ended, and
  // after a complete download (its rows take the traders' new limits).
  NamedHook<void()> bringRiskMonitorUpToDate{"TraderAdminServices::bringRiskMonitorUpToDate"};
  NamedHook<void()> riskMonitorLimitsDownloaded{"TraderAdminServices::riskMonitorLimitsDownloaded"};
  // Command 2512: the scrip-wise batch window (LOADSWLIMITS).
  NamedHook<void(platform::Hwnd details)> openBatchLoadSwLimits{"TraderAdminServices::openBatchLoadSwLimits"};
};
TraderAdminServices& TraderAdminServiceHooks();

// Template names and the window-position keys.
inline constexpr std::string_view kAccessBoxName = "TRDLIMPASSWORD";
inline constexpr std::string_view kDetailsWindowName = "TRADELIMITALL";
inline constexpr std::string_view kDetailsPositionName = "ADMTLIMITALL";
inline constexpr std::string_view kResetWindowName = "RESETPASSWORD";

// Controls.
inline constexpr int kAccessBrokerEdit = 151, kAccessTraderEdit = 152, kAccessPasswordEdit = 154;
inline constexpr int kAccessOkButton = 1, kAccessCancelButton = 2, kAccessReplyLine = 77;
inline constexpr int kDetailsList = 9327, kDetailsReplyLine = 392;
inline constexpr int kDetailsResetPassWdButton = 1758, kDetailsExportButton = 9256, kDetailsCloseButton = 374;
inline constexpr int kDetailsChangePasswdButton = 1579, kDetailsSelectAllButton = 9257, kDetailsSearchButton = 9253, kDetailsRefreshButton = 9255;
inline constexpr int kDetailsBatchLoadButton = 2512;
inline constexpr int kDetailsBranchFilter = 9251, kDetailsGroupFilter = 9252, kDetailsTraderFilter = 9254;
inline constexpr int kResetStatusLine = 1763, kResetApplyButton = 1759, kResetChangeDefaultButton = 9039;
inline constexpr int kResetCancelButton = 1760, kResetPasswordLabel = 9040, kResetReenterLabel = 9041;
// Window messages.
inline constexpr uint32_t kShowMessage = 1165;
inline constexpr uint32_t kLimitsPasswordReply = 1991;
inline constexpr uint32_t kDownloadReply = 1656, kDownloadPage = 1660, kDownloadEnd = 1661;
inline constexpr uint32_t kResetReply = 2063;
inline constexpr uint32_t kSystemSaveTraderLimits = 1208;

extern const platform::DialogTemplate TRDLIMPASSWORD;
extern const platform::DialogTemplate TRADELIMITALL;
extern const platform::DialogTemplate RESETPASSWORD;

// "&ShowAll" of the trade limits window: opens the access box (an open one
// is closed), which then opens "Trader Limit Details".
void OpenTraderLimitsAccess(platform::Hwnd owner);
platform::Hwnd CreateTradeLimitsAccessBox();
platform::Hwnd CreateTraderLimitDetailsWindow();
platform::Hwnd CreateResetPasswordWindow();
platform::Hwnd TraderLimitDetailsWindow();
platform::Hwnd AccessBoxWindow();
platform::Hwnd ResetPasswordWindow();
// The last complete download's trader ids and its flag.
const std::vector<int32_t>& DownloadedTraderIds();
bool TraderLimitsDownloaded();
int SendLimitsDownloadRequest();
// Leaves the select-all state: every item deselected, "S&elect All".
void ResetDetailsSelectAll();

// The reset window's default password: in memory only, emptied after every
// reset; a plain "PROFILE\ResetPwd" of an older install is deleted unread.
void LoadResetPasswordDefault(const std::filesystem::path& installFolder);
std::string& ResetPasswordDefault();

// The text of a list cell (column 0-28) of a row.
std::string TraderLimitCellText(const struct TraderLimitRecord& row, int column);

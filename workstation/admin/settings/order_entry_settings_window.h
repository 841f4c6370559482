// FASTOECONFIG ("Order Entry Settings"): the trader's fast order entry
// defaults, the market protection of market orders and the price
// reasonability alert of limit orders with its five bands, and the groups
// "Single Order Limits" and "Check for Short Client ". Made hidden at
// start-up; 1165 shows and hides it. It opens in view mode; "&Modify" edits,
// "&Apply" checks, stores and puts the settings in force (the order windows
// read the live record and the globals kept here and in the session).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/admin/settings/order_entry_settings.h"

// Controls.
inline constexpr int kFoeOrderEntryTypeList = 9140, kFoeQuantityMultiplierEdit = 9141, kFoeTouchLineFormatList = 9142;
inline constexpr int kFoeFiveLakhBox = 9143, kFoeRevealedQtyEdit = 9144, kFoeRetentionList = 9145;
inline constexpr int kFoeClientTypeList = 9146, kFoeClientIdEdit = 9147, kFoeKeyStrokesList = 9148;
inline constexpr int kFoeDefaultFocusList = 9149, kFoeMarketProtectionEdit = 9152;
inline constexpr int kFoeModifyButton = 9153, kFoeCloseButton = 9154, kFoeHelpButton = 9155, kFoeStatusLine = 9156;
inline constexpr int kFoeBandBase = 9160;     // "PRA", five rows
inline constexpr int kFoeNewBandBase = 9165;  // "New PRA", five rows
inline constexpr int kFoeAlertButton = 9170, kFoeAlertNote = 9171;
// The single order limits and the short-client check.
inline constexpr int kFoeValueBox = 9180, kFoeValueEdit = 9181, kFoeQtyBox = 9182, kFoeQtyEdit = 9183;
inline constexpr int kFoeWarningBox = 9184, kFoeNotAllowedBox = 9185, kFoeLimitsApplyButton = 9186;

// The live switches and limits the order paths read (one home: the session).
struct SingleOrderLimitSwitches {
  int16_t g_wCheckOrderValue = 0;
  int32_t g_lOrderValueLimit = 0;
  int16_t g_wCheckOrderQty = 0;
  int32_t g_lOrderQtyLimit = 0;
  int16_t g_wShortClientWarning = 0;
  int16_t g_wShortClientNotAllowed = 0;
};

struct OrderEntrySettingsHooks {
  NamedHook<platform::Hwnd()> mainWindow{"OrderEntrySettingsHooks::mainWindow"};
  NamedHook<OrderEntrySettingsFiles()> files{"OrderEntrySettingsHooks::files"};
  NamedHook<bool()> loggedOn{"OrderEntrySettingsHooks::loggedOn"};
  NamedHook<uint32_t()> traderId{"OrderEntrySettingsHooks::traderId"};
  NamedHook<int16_t()> userCategory{"OrderEntrySettingsHooks::userCategory"};
  // Part of the order windows: the fast settings put in force, then the limit captions.
  NamedHook<void()> applyFastOrderEntrySettings{"OrderEntrySettingsHooks::applyFastOrderEntrySettings"};
  NamedHook<void()> updateLimitCaptions{"OrderEntrySettingsHooks::updateLimitCaptions"};
  NamedHook<bool(std::string_view clientType, std::string_view clientId)> clientInShortList{
      "OrderEntrySettingsHooks::clientInShortList"};
  // The market protection in force: its text and value, shown by every order window.
  NamedHook<void(std::string_view text, float value)> publishMarketProtection{
      "OrderEntrySettingsHooks::publishMarketProtection"};
  NamedHook<SingleOrderLimitSwitches()> readLimitSwitches{"OrderEntrySettingsHooks::readLimitSwitches"};
  NamedHook<void(const SingleOrderLimitSwitches&)> storeLimitSwitches{"OrderEntrySettingsHooks::storeLimitSwitches"};
  // The rows of the four batch lists: orders, auction offers, trade rectification, admin trade rectification.
  NamedHook<std::array<int, 4>()> batchListCounts{"OrderEntrySettingsHooks::batchListCounts"};
  NamedHook<void(bool enable)> enableProfilesOrderButton{"OrderEntrySettingsHooks::enableProfilesOrderButton"};
  NamedHook<platform::Hwnd()> profilesWindow{"OrderEntrySettingsHooks::profilesWindow"};
  NamedHook<void(const char* file, int context)> showHelp{"OrderEntrySettingsHooks::showHelp"};
};
OrderEntrySettingsHooks& OrderEntrySettingsSeams();

struct OrderEntrySettingsState {
  platform::Hwnd window = 0;
  FastOrderEntrySettings g_EditFoeSettings;
  FastOrderEntrySettings g_LiveFoeSettings;
  int32_t g_nTouchLineFormat = 0;
  int32_t g_bFiveLakhCheck = 0;
  int resultCode = kSettingsCheckPassed;
  bool editing = false;
  // The single order limits group: the staged switches, what was shown last
  // and the changed mark.
  int16_t stagedValueSwitch = 0, stagedQtySwitch = 0;
  SingleOrderLimitSwitches shown;
  bool shownWarningBox = false, shownNotAllowedBox = false;
  bool changedMark = false;
};
OrderEntrySettingsState& OrderEntrySettings();
void ResetOrderEntrySettings();

extern const platform::DialogTemplate FASTOECONFIG;

platform::Hwnd CreateOrderEntrySettingsWindow(platform::Hwnd mainWindow);
intptr_t OrderEntrySettingsDlgProc(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam);
void LoadFastOrderEntrySettings(platform::Hwnd window);
int ValidateFastOrderEntrySettings(platform::Hwnd window);
void SaveFastOrderEntrySettings();
void ShowAppliedOrderEntrySettings(platform::Hwnd window);
void LoadPriceReasonabilityRanges(platform::Hwnd window);
int ApplyPriceReasonabilityRanges(platform::Hwnd window, int16_t flag);
void EnableFastEntryFields(platform::Hwnd window, bool enable);
void EnableOrderEntrySettingFields(platform::Hwnd window, bool enable);
void OnClientTypeChanged(platform::Hwnd window);
void ReportOrderEntrySettingsApplied();
void PublishMarketProtection();
platform::Hwnd AddOrderEntrySettingsTooltip(platform::Hwnd window, int control);
// Field 9152 as the log-on path reads the setting.
void ShowMarketProtectionSetting(std::string_view text);

// The single order limits and the short-client check (their own file).
void ShowSingleOrderLimitSettings(platform::Hwnd window);
// The group's "A&pply": the result code (12 passed, 13 failed).
int ApplySingleOrderLimits(platform::Hwnd window);
// The administrator's "&Apply": true when it reported success.
bool ApplyAdministratorShortClientCheck(platform::Hwnd window);
void OnSingleOrderLimitBox(platform::Hwnd window, int box);
void EnableSingleOrderLimitControls(platform::Hwnd window, bool enable);

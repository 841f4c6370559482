// CONFIGURATIONSETTINGS ("Configuration Settings"): the connection settings
// every program of the suite reads at its start (site file, section RSC)
// and the workstation's other settings (user file "PROFILE\KDP.INI"). It
// opens in view mode; "C&hange" edits, "&Save" checks every field in a
// fixed order and writes, Close shows the stored values again. A page of
// the profiles window, or run modally when the site file is missing.
#pragma once

#include <cstdint>
#include <string>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kConfigChangeButton = 9044, kConfigSaveButton = 9045, kConfigCancelButton = 9046;
inline constexpr int kConfigBroadcastLogBox = 8029, kConfigDealCodeBox = 8030, kConfigAutoDownloadBox = 8031;
inline constexpr int kConfigTermIdEdit = 8032, kConfigLocationIdEdit = 8033, kConfigReportFrequencyEdit = 8034;
inline constexpr int kConfigUpdateFrequencyList = 8035, kConfigInterfaceAddress = 8036;
// Scrip Id / Scrip Name of the equity, derivative and currency segments.
inline constexpr int kConfigEquityIdRadio = 8040, kConfigEquityNameRadio = 8041;
inline constexpr int kConfigDerivativeIdRadio = 8042, kConfigDerivativeNameRadio = 8043;
inline constexpr int kConfigCurrencyIdRadio = 8044, kConfigCurrencyNameRadio = 8045;
// The site keys' fields: kConfigSiteFieldBase plus the key's place in SiteSettingKeys().
inline constexpr int kConfigSiteFieldBase = 8100;
int ConfigurationFieldId(std::string_view key);

struct ConfigurationSettingsHooks {
  NamedHook<platform::Hwnd()> mainWindow{"ConfigurationSettingsHooks::mainWindow"};
  NamedHook<std::string()> siteFile{"ConfigurationSettingsHooks::siteFile"};
  NamedHook<std::string()> userFile{"ConfigurationSettingsHooks::userFile"};
  NamedHook<std::string()> installFolder{"ConfigurationSettingsHooks::installFolder"};
  NamedHook<bool()> loggedOn{"ConfigurationSettingsHooks::loggedOn"};
  NamedHook<uint32_t()> memberId{"ConfigurationSettingsHooks::memberId"};
  NamedHook<uint32_t()> traderId{"ConfigurationSettingsHooks::traderId"};
  NamedHook<int16_t()> userCategory{"ConfigurationSettingsHooks::userCategory"};
  // The live switches and periods the window puts in force.
  NamedHook<void(char)> broadcastLog{"ConfigurationSettingsHooks::broadcastLog"};
  NamedHook<void(bool)> dealCodeFormat{"ConfigurationSettingsHooks::dealCodeFormat"};
  // The market report period in seconds; `restart`: timer 8062 set again.
  NamedHook<void(int32_t seconds, bool restart)> marketReportPeriod{"ConfigurationSettingsHooks::marketReportPeriod"};
  // ReadMarketUpdateFrequency: the frame refresh period the key gives.
  NamedHook<uint32_t()> readUpdateFrequency{"ConfigurationSettingsHooks::readUpdateFrequency"};
  // The frame refresh period put in force, timer 9401 set again with it.
  NamedHook<void(uint32_t ms)> frameRefresh{"ConfigurationSettingsHooks::frameRefresh"};
  NamedHook<void(int64_t)> locationId{"ConfigurationSettingsHooks::locationId"};
  NamedHook<void(bool)> enableProfilesButtons{"ConfigurationSettingsHooks::enableProfilesButtons"};
  NamedHook<platform::Hwnd()> profilesWindow{"ConfigurationSettingsHooks::profilesWindow"};
  // The window made (modeless or modal) and destroyed.
  NamedHook<void(platform::Hwnd)> created{"ConfigurationSettingsHooks::created"};
  NamedHook<void()> destroyed{"ConfigurationSettingsHooks::destroyed"};
};
ConfigurationSettingsHooks& ConfigurationSettingsSeams();

extern const platform::DialogTemplate CONFIGURATIONSETTINGS;

// Modeless: made once (owner the main window) and shown; then shown again.
// As the profiles window's "S&ettings" opens it: in view mode, its buttons waiting.
platform::Hwnd OpenConfigurationSettingsWindow();
void ShowConfigurationSettingsPage();
// Modal, for a missing site file; "Failed to Create Configuration Setting Dialog" when it cannot be made.
void RunConfigurationSettingsDialog();
platform::Hwnd ConfigurationSettingsWindow();
// View mode (false) or edit mode (true).
void EnableConfigurationEditing(bool enable, platform::Hwnd window);
// The "&Broadcast Logging" box enabled or disabled (the log-on and log-off do this).
void EnableConfigurationBroadcastLog(bool enable);

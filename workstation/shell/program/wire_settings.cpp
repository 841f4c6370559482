/*
 * Gives the configuration settings window its files, its user and the functions that put changed
 * settings into force while the workstation runs. Paths, ids and log-on state are fetched at each
 * call, so the window sees the current log-on. Changes go the other way into the watch, the
 * broadcast and the session, and two of them restart a timer.
 */
#include "workstation/shell/program/wire_settings.h"

#include <string>

#include "platform/window/timer.h"
#include "workstation/admin/profiles/profiles_state.h"
#include "workstation/admin/profiles/profiles_window.h"
#include "workstation/admin/settings/client_warning_file.h"
#include "workstation/admin/settings/configuration_settings_window.h"
#include "workstation/admin/settings/order_entry_settings_window.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/watch/movers.h"
#include "workstation/market/watch/touchline_window.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

namespace {

ClientWarningFiles WarningFiles() {
  ClientWarningFiles files;
  files.installFolder = Frame().installFolder;
  files.memberId = HostLink().memberId;
  files.traderId = HostLink().traderId;
  // The Order Entry Settings window's Warning box and status line.
  files.warningBox = [] {
    const platform::Hwnd w = OrderEntrySettings().window;
    // While the settings window is open its check box decides, even if it differs from the
    // session's value; without the window the session's value answers. Both are reduced to 1 or 0.
    if (w == 0) return uint16_t(Session().orderEntryWarnings.shortClientWarning != 0 ? 1 : 0);
    return uint16_t(platform::IsDlgButtonChecked(w, kFoeWarningBox) == platform::BST_CHECKED ? 1 : 0);
  };
  files.status = [](std::string_view text) {
    FrameLog("client warning file: " + std::string(text));
    if (const platform::Hwnd w = OrderEntrySettings().window; w != 0) platform::SetDlgItemText(w, kFoeStatusLine, text);
  };
  return files;
}

}  // namespace

void WireSettings() {
  // The file description is built inside the function, so each load uses the member and trader
  // logged on at that time.
  Session().hooks.loadClientWarningSetting = [] { return LoadClientWarningSetting(WarningFiles()); };
  ConfigurationSettingsHooks& h = ConfigurationSettingsSeams();
  h.mainWindow = [] { return Frame().mainWindow; };
  h.siteFile = [] {
    const FrameState& frame = Frame();
    // The frame's path takes precedence; the log-on's path serves only while the frame's is empty.
    return frame.siteFilePath.empty() ? Logon().siteFile : frame.siteFilePath.string();
  };
  h.userFile = [] { return Frame().userFilePath.string(); };
  h.installFolder = [] { return Frame().installFolder.string(); };
  h.loggedOn = [] { return Frame().logonAccepted != 0; };
  h.memberId = [] { return uint32_t(HostLink().memberId); };
  h.traderId = [] { return uint32_t(HostLink().traderId); };
  h.userCategory = [] { return Session().userCategory; };
  // Only a capital Y turns the logging on; any other character, a small y included, turns it off.
  h.broadcastLog = [](char value) { Broadcast().loggingOn = value == 'Y'; };
  // The administrator's trade logs read ADMINFILESETTING as they write.
  h.dealCodeFormat = [](bool) {};
  h.marketReportPeriod = [](int32_t seconds, bool restart) {
    WatchState& watch = Watch();
    // The period is stored even when no timer is restarted, so it is kept while the watch window
    // is closed. It is held in seconds and the timer wants milliseconds: 30 becomes 30000.
    watch.marketReportPeriod = seconds;
    if (!restart || watch.window == 0) return;
    platform::KillTimer(watch.window, kMarketMoversTimer);
    platform::SetTimer(watch.window, kMarketMoversTimer, uint32_t(seconds) * 1000u, nullptr);
  };
  h.readUpdateFrequency = [] {
    // The user file is set before the read, since the read is given no path of its own.
    Watch().userIni = Frame().userFilePath;
    return ReadMarketUpdateFrequency();
  };
  // This period is already in milliseconds, unlike the market report's, and goes to the timer
  // unchanged. Without a main window nothing is set or stored here.
  h.frameRefresh = [](uint32_t ms) {
    const platform::Hwnd main = Frame().mainWindow;
    if (main == 0) return;
    platform::KillTimer(main, kMarketRepaintTimer);
    platform::SetTimer(main, kMarketRepaintTimer, ms, nullptr);
    FrameLog("frame refresh: timer 9401 every " + std::to_string(ms) + " ms");
  };
  h.locationId = [](int64_t id) { Session().locationId = id; };
  h.enableProfilesButtons = EnableProfilesButtons;
  h.profilesWindow = ProfilesWindow;
  Profiles().openConfigurationSettings = ShowConfigurationSettingsPage;
  // Not a window of the frame's table: kept with the frame's windows once made,
  // so the profiles window and the log-off find it by name.
  h.created = [](platform::Hwnd window) { Frame().children["CONFIGURATIONSETTINGS"] = window; };
  h.destroyed = [] { ForgetChildWindow("CONFIGURATIONSETTINGS"); };
  Logon().hooks.enableBroadcastLogBox = EnableConfigurationBroadcastLog;
}

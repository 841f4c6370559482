/*
 * Gives the trader limit windows the services they call and ties the administrators' action logs
 * to log-on and shutdown. Opening the windows goes through the child window registry: the services
 * ask for a window by name, and the creators registered in WireTraderAdmin make it. The logs
 * follow a fixed course: they start from a session hook once the ids are known, receive entries
 * through the log-on's logAdminAction hook, and are saved before they are stopped. The limits
 * password is kept in the shared log-on state, where the callbacks here replace or wipe it.
 */
#include "workstation/shell/program/wire_trader_admin.h"

#include "common/exchange_clock.h"
#include "ipc/private_messages.h"
#include "workstation/admin/deletionlog/admin_deletion_log.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/limits/admin/admin_action_log.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limit_tables.h"
#include "workstation/limits/admin/trader_limits_files.h"
#include "workstation/limits/windows/trade_limits_window.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_commands.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/logon/password_change_box.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/please_wait.h"
#include "workstation/shell/ui/window_positions.h"
#include "workstation/shell/ui/ui_state.h"

namespace {

void WireTraderAdminServices() {
  TraderAdminServices& s = TraderAdminServiceHooks();
  s.mainWindow = [] { return Logon().mainWindow; };
  s.memberId = [] { return HostLink().memberId; };
  s.traderId = [] { return HostLink().traderId; };
  s.subTraderId = [] { return Logon().subTraderId; };
  s.installFolder = SessionInstallFolder;
  s.enableToolbar = MainToolbarEnable;
  s.checkToolbar = MainToolbarCheck;
  s.tradeLimitsWindow = [] { return TradeLimitsWindow().window; };
  s.enableTradeLimitsButtons = EnableTradeLimitsButtons;
  s.enableShowAll = [](bool enable) {
    // Does nothing while the trade limits window does not exist, so callers need not check for it
    // first.
    if (const platform::Hwnd w = TradeLimitsWindow().window)
      platform::EnableWindow(platform::GetDlgItem(w, kShowAllButton), enable);
  };
  s.enableOrderWindowButtons = EnableOrderWindowButtons;
  s.holdLimitsPassword = [](const std::string& password) {
    // The old password is wiped before the assignment, because storing a longer string may move to
    // a new buffer and leave the old characters behind in freed memory.
    WipeSecret(Logon().tradeLimitPassword);
    Logon().tradeLimitPassword = password;
  };
  s.wipeLimitsPassword = [] { WipeSecret(Logon().tradeLimitPassword); };
  s.changeExpiredLimitsPassword = [](platform::Hwnd owner) {
    // The mode is shared with the other password changes, so it is set before the dialog runs.
    // Only a dialog result of 1 counts as changed.
    Logon().passwordChangeMode = kPasswordModeTradeLimit;
    return RunExpiredPasswordDialog(owner) == 1;
  };
  s.openLimitsPasswordChange = [](platform::Hwnd) {
    // The box is created at first use and kept for later ones. The mode is set after the creation
    // and before the message, so it is in place when the box is shown.
    if (Logon().changePasswordBox == 0) CreateChangePasswordDialog();
    Logon().passwordChangeMode = kPasswordModeTradeLimit;
    platform::SendMessage(Logon().changePasswordBox, ipc::AM_SHOW_HIDE, 0, 0);
  };
  s.registerReceiver = RegisterReceiver;
  s.restorePosition = [](std::string_view name, platform::Hwnd w) { RestoreWindowPosition(name, w); };
  s.savePosition = [](std::string_view name, platform::Hwnd w) { SaveWindowPosition(name, w); };
  s.createDetailsWindow = [] { return CreateChildWindow(kDetailsWindowName); };
  s.createResetWindow = [] { return CreateChildWindow(kResetWindowName); };
  s.forgetWindow = ForgetChildWindow;
  s.riskMonitorWaiting = [] { return WorkstationUi().riskMonitorStarting == 1; };
  s.endRiskMonitorWait = EndRiskMonitorWait;
}

// The ids and the folder are copied into the context here, so this must run after log-on has set
// them. The clock is a callback instead, so it gives the current time on every call.
void StartLogs() {
  AdminLogContext context;
  context.loggedTraderId = HostLink().traderId;
  context.memberNumber = HostLink().memberId;
  context.installFolder = SessionInstallFolder();
  context.hostClock = [](int (&clock)[6]) {
    const ExchangeDateTime now = ExchangeNow();
    // The order is hour, minute, second, day, month, year: at 09:15:30 the first three slots hold
    // 9, 15 and 30.
    clock[0] = now.hour, clock[1] = now.minute, clock[2] = now.second;
    clock[3] = now.day, clock[4] = now.month, clock[5] = now.year;
  };
  context.report = [](const std::string& text) {
    SessionLog(text);
    // The text is logged before the box opens, since the box waits for the user. The owner window
    // is looked up at that moment.
    platform::MessageBox(TradeLimitsWindow().window, text, "Error", platform::MB_OK | platform::MB_ICONSTOP);
  };
  context.inform = [](const std::string& text) {
    SessionLog(text);
    platform::MessageBox(TradeLimitsWindow().window, text, "Admin Log", platform::MB_OK | platform::MB_ICONINFORMATION);
  };
  StartAdminLogs(context);
}

}  // namespace

void WireTraderAdmin() {
  WireTraderAdminServices();
  SetChildWindowCreator(kDetailsWindowName, [](platform::Hwnd) { return CreateTraderLimitDetailsWindow(); });
  SetChildWindowCreator(kResetWindowName, [](platform::Hwnd) { return CreateResetPasswordWindow(); });
  TradeLimitsWindow().hooks.showAll = OpenTraderLimitsAccess;
  // A trader's applied limits record its branch, group and tolerable loss in
  // the trader information table and its file.
  TraderLimitUpdateHookState().traderInfoChanged = [](int32_t trader, const std::string& branch,
                                                      const std::string& group, double loss, bool keep) {
    // An update result of 0 leads to a new entry being added for the trader. The file is then
    // written in both cases, so the stored table follows each change.
    if (UpdateTraderInfoEntry(trader, branch, group, loss, keep) == 0) AddTraderInfoEntry(trader, branch, group, loss, keep);
    SaveTraderInfoFile(SessionInstallFolder());
  };
  Logon().hooks.logAdminAction = [](int kind, int action, std::string_view text) {
    // A string_view need not end in a zero, so a temporary string supplies the terminator. It
    // lives until the call returns, so its pointer must not be kept.
    LogAdminAction(kind, static_cast<int16_t>(action), std::string(text).c_str());
  };
  // Called once after an administrator's log-on (user type 0).
  Session().hooks.loadResetPasswordDefault = [] {
    StartLogs();
    LoadResetPasswordDefault(SessionInstallFolder());
  };
  Frame().parts.saveAdminLogs = [] {
    // Both logs are saved before the stop, so the entries are written out while logging is still
    // active.
    SaveAdminLogs();
    SaveAdminDeletionLog();  // the pending-order deletions of the run
    StopAdminLogs();
  };
}

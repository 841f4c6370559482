// kdp, the trader workstation. Its one argument is the site configuration
// file ("./Narv.ini"); its working folder is the installation folder.
#include <filesystem>
#include <string>

#include "common/exchange_clock.h"
#include "platform/files/install_path.h"
#include "platform/kernel/crash_report.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/shared_memory.h"
#include "platform/kernel/termination.h"
#include "platform/qt/display.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "platform/window/resources.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/pictures/picture_book.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/companion_watch.h"
#include "workstation/shell/frame/day_routines.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/startup.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/scrip_master_loading.h"
#include "workstation/shell/logon/logon_box.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/program/wire_broadcast.h"
#include "workstation/shell/program/wire_hooks.h"
#include "workstation/shell/program/wire_masters.h"
#include "workstation/shell/program/wire_order_book.h"
#include "workstation/shell/program/wire_order_fields.h"
#include "workstation/shell/program/wire_order_checks.h"
#include "workstation/shell/program/wire_orders.h"
#include "workstation/shell/program/wire_pending_orders.h"
#include "workstation/shell/program/wire_derivatives.h"
#include "workstation/shell/program/wire_dormant.h"
#include "workstation/shell/program/wire_news.h"
#include "workstation/shell/program/wire_indices.h"
#include "workstation/shell/program/wire_scrip_help.h"
#include "workstation/shell/program/wire_fast_orders.h"
#include "workstation/shell/program/wire_odd_lot.h"
#include "workstation/shell/program/wire_auctions.h"
#include "workstation/shell/program/wire_baskets.h"
#include "workstation/shell/program/wire_trades.h"
#include "workstation/shell/program/wire_trades_window.h"
#include "workstation/shell/program/wire_rectification.h"
#include "workstation/shell/program/wire_trade_files.h"
#include "workstation/shell/program/wire_client_positions.h"
#include "workstation/shell/program/wire_scrip_positions.h"
#include "workstation/shell/program/wire_order_log.h"
#include "workstation/shell/program/wire_executed_orders.h"
#include "workstation/shell/program/wire_returned_orders.h"
#include "workstation/shell/program/wire_stop_loss.h"
#include "workstation/shell/program/wire_batch_orders.h"
#include "workstation/shell/program/wire_limit_windows.h"
#include "workstation/shell/program/wire_limits.h"
#include "workstation/shell/program/wire_member_limits.h"
#include "workstation/shell/program/wire_cm_limits_gate.h"
#include "workstation/shell/program/wire_risk_monitor.h"
#include "workstation/shell/program/wire_scrip_wise_limits.h"
#include "workstation/shell/program/wire_custodial.h"
#include "workstation/shell/program/wire_admin_trades.h"
#include "workstation/shell/program/wire_profiles.h"
#include "workstation/shell/program/wire_scrip_profiling.h"
#include "workstation/shell/program/wire_trader_admin.h"
#include "workstation/shell/program/wire_limits_batches.h"
#include "workstation/shell/program/wire_batch_sw_limits.h"
#include "workstation/shell/program/wire_market_info.h"
#include "workstation/shell/program/wire_market_windows.h"
#include "workstation/shell/program/wire_session.h"
#include "workstation/shell/program/wire_settings.h"
#include "workstation/shell/program/wire_order_entry_settings.h"
#include "workstation/shell/program/wire_watch.h"
#include "workstation/shell/program/wire_watch_queries.h"
#include "workstation/shell/program/wire_watch_lists.h"
#include "workstation/shell/program/wire_workspace.h"
#include "workstation/shell/session/logon_details_window.h"
#include "workstation/shell/session/main_window_replies.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/clock_box.h"
#include "workstation/shell/ui/message_of_the_day.h"
#include "workstation/shell/ui/please_wait.h"
#include "workstation/shell/ui/startup_routines.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/ui_state.h"
#include "workstation/shell/ui/window_positions.h"
#include "workstation/shell/ui/workstation_lock.h"

namespace {

// Where each session flag lives: the log-on state keeps the link, market-data,
// fast-order, segment, same-ids, automatic log-on and token flags; the host
// link the ids, the user category and the session-ready flag; the session the
// accepted log-on, the odd-lot state and the market status.
void PullSessionFlags(SessionFlags& f) {
  // The snapshot is made of plain values, so a change an owner makes after this call shows up only
  // at the next pull.
  const LogonState& logon = Logon();
  const HostLinkState& link = HostLink();
  const SessionState& session = Session();
  f.memberId = static_cast<uint32_t>(link.memberId);
  f.traderId = static_cast<uint32_t>(link.traderId);
  f.userCategory = link.userCategory;
  f.segmentLoggedOn = logon.segmentLogonFlags;
  f.oddLotState = session.OddLotMarketOff;
  f.connected = logon.connectedFlag;
  f.logonAccepted = session.logonAccepted ? 1 : 0;
  // The host link holds a bool, but the snapshot a number: PushSessionFlags compares it and hands
  // the same number on to the log-on state, so 1 and 0 are the values both sides use.
  f.sessionReady = link.sessionStarted ? 1 : 0;
  f.marketData = logon.marketDataFlag;
  f.marketStatus = session.marketStatus;
  f.fastOrderMode = logon.fastOrderMode;
  f.tokenFlag = logon.tokenFlag != 0;
  f.tokenMemberId = static_cast<uint32_t>(logon.tokenMemberId);
  f.sameIdentity = logon.sameIdsFlag != 0;
  f.automaticLogon = logon.automaticLogonFlag != 0;
}

// Only what the main window changed goes back, so a change an owner made
// meanwhile is never overwritten with an old value.
void PushSessionFlags(const SessionFlags& b, const SessionFlags& a) {
  // Here b is the snapshot before the main window's work and a the one after it. Example: with
  // market status 3 in both and 4 set by the session meanwhile, the comparison finds no change and
  // the 4 stays. The member and trader ids, the user category, the connected flag and the
  // fast-order mode have no line here: they travel from their owners to the frame only, and a
  // change to them in the snapshot is dropped.
  LogonState& logon = Logon();
  HostLinkState& link = HostLink();
  SessionState& session = Session();
  if (a.segmentLoggedOn != b.segmentLoggedOn) logon.segmentLogonFlags = a.segmentLoggedOn;
  if (a.oddLotState != b.oddLotState) session.OddLotMarketOff = a.oddLotState;
  if (a.logonAccepted != b.logonAccepted) session.logonAccepted = a.logonAccepted != 0;
  // Session readiness has two homes, the host link's bool and the log-on state's number. Both are
  // written together; the pull reads the host link's one.
  if (a.sessionReady != b.sessionReady) {
    link.sessionStarted = a.sessionReady != 0;
    logon.sessionReadyFlag = a.sessionReady;
  }
  if (a.marketData != b.marketData) logon.marketDataFlag = a.marketData;
  if (a.marketStatus != b.marketStatus) session.marketStatus = a.marketStatus;
  // Flag and member id go back as a pair: a change in either writes both, so the flag is not
  // stored beside the id of an earlier token.
  if (a.tokenFlag != b.tokenFlag || a.tokenMemberId != b.tokenMemberId) {
    logon.tokenFlag = a.tokenFlag ? 1 : 0;
    logon.tokenMemberId = static_cast<int32_t>(a.tokenMemberId);
  }
  if (a.sameIdentity != b.sameIdentity) logon.sameIdsFlag = a.sameIdentity ? 1 : 0;
  if (a.automaticLogon != b.automaticLogon) logon.automaticLogonFlag = a.automaticLogon ? 1 : 0;
}

// The pieces of the log-on, session and ui folders the frame calls.
void WireFrameParts(FrameParts& parts) {
  parts.pullSessionFlags = PullSessionFlags;
  parts.pushSessionFlags = PushSessionFlags;
  // Runs when the frame calls it, not when it is wired, and takes the frame's values as they stand
  // at that moment. The site file, the user file, the install folder and the sub-trader id must
  // therefore be settled in Frame() before the call; the two file paths become separate strings
  // here, so a later change to them in the frame does not reach the log-on state.
  parts.mainWindowCreated = [](platform::Hwnd mainWindow) {
    const FrameState& frame = Frame();
    LogonState& logon = Logon();
    logon.siteFile = frame.siteFilePath.string();
    logon.userFile = frame.userFilePath.string();
    logon.installFolder = frame.installFolder;
    logon.mainWindow = mainWindow;
    logon.subTraderId = frame.subTraderId;
    // The log-on state is itself the home of the flags the box reads.
    logon.hooks.pullFlags = [](LogonState& l) { l.sessionReadyFlag = HostLink().sessionStarted ? 1 : 0; };
    SessionState& session = Session();
    session.mainWindow = mainWindow;
    // These session hooks are set only once this callback runs; until then session.hooks holds
    // whatever the Wire calls in main put there. The ones that need the log-on reply look it up at
    // call time and test it first, since it may not have arrived.
    session.hooks.checkHostVersion = [] {
      const SessionState& s = Session();
      // With no reply held there is nothing to compare, so the answer is 1 without a call to
      // CheckHostVersion.
      return s.logonReply ? CheckHostVersion(*s.logonReply, ScripMaster()) : 1;
    };
    session.hooks.showLogonWelcome = [] {
      // Without a reply the welcome is skipped silently, and so is the opening of the summary log
      // in the next hook.
      if (Session().logonReply) ShowLogonWelcome(*Session().logonReply);
    };
    session.hooks.openBroadcastSummaryLog = [] {
      if (Session().logonReply)
        OpenBroadcastSummaryLog(*Session().logonReply, Frame().installFolder, Frame().broadcastSummary);
    };
    session.hooks.rotateBroadcastLogs = [] { RotateBroadcastLogs(Frame().installFolder); };
    // One line when the session becomes ready, so whoever watches the log
    // (the demo, the end-to-end tests, an operator) sees the road's end.
    session.hooks.sessionStateChanged = [] {
      // A latch that lives across calls, because this hook can be called many times while the
      // session stays ready. Example: calls that see started, started, stopped, started write the
      // line at the first and the last: the second finds told already true, the third sets it back
      // to false. The profiles are read under the same latch, so once for each time the session
      // becomes ready.
      static bool told = false;
      if (!HostLink().sessionStarted) told = false;
      if (told || !HostLink().sessionStarted) return;
      told = true;
      ReadDynamicProfilesAtSessionReady();
      FrameLog("session ready (user category " + std::to_string(HostLink().userCategory) + ")");
    };
    // Stands inside the callback because it needs the frame's install folder.
    // RestoreWindowPosition and SaveWindowPosition take only a name and a window, so the folder
    // has to be given beforehand.
    SetWndPosPath(frame.installFolder);
  };
  parts.createLogonBox = [](platform::Hwnd mainWindow) {
    const platform::Hwnd box = CreateLogonBox(mainWindow);
    // The handle is noted in the session state as well as returned, so session code can reach the
    // box without asking the frame. The details window and the clock box below follow the same
    // pattern.
    Session().logonBox = box;
    return box;
  };
  parts.createLogonDetailsWindow = [](platform::Hwnd mainWindow) {
    const platform::Hwnd details = CreateLogonDetailsWindow(mainWindow);
    // Two states keep this handle, the log-on state and the session; whoever replaces the window
    // must update both.
    Logon().logonDetailsWindow = details;
    Session().logonDetails = details;
    return details;
  };
  parts.handleMainWindowHostMessage = HandleMainWindowHostMessage;
  // Read from the log-on state at each call, so the frame gets the password held at that moment,
  // not the one at wiring time.
  parts.heldLogonPassword = [] { return Logon().password; };
  parts.createToolbar = CreateToolbar;
  parts.createClockBox = [](platform::Hwnd mainWindow) {
    const platform::Hwnd clock = CreateClockBox(mainWindow);
    Session().clockBox = clock;
    return clock;
  };
  parts.createPleaseWaitBox = [](platform::Hwnd mainWindow) {
    // The create call's result serves only as a success test; the handle itself is taken from the
    // ui state, and a failure gives the frame handle 0.
    return CreatePleaseWaitBox(mainWindow) ? WorkstationUi().pleaseWait : platform::Hwnd{0};
  };
  // The frame passes the window first and the ui function wants the name first, hence the wrapper;
  // the save below swaps them in the same way.
  parts.restoreWindowPosition = [](platform::Hwnd window, std::string_view name) {
    RestoreWindowPosition(name, window);
  };
  parts.saveWindowPosition = [](platform::Hwnd window, std::string_view name) { SaveWindowPosition(name, window); };
  parts.lockWorkstation = [](platform::Hwnd mainWindow) { LockWorkstation(mainWindow); };
  parts.showMessageOfTheDay = ShowMessageOfTheDay;
  parts.isRequestPending = [] { return IsRequestPending() != 0; };
}

}  // namespace

// The order matters: crash and unset-hook reporting come first so they cover the rest, then the
// termination handler, the process channel and the display, then the wiring, and only then
// WinMain, which relies on the hooks being in place. What follows WinMain is clean-up and the
// optional restart.
int main(int argc, char** argv) {
  platform::InstallCrashReport("kdp", platform::ResolveInstallPath("LogFiles\\KDP").path,
                               ExchangeClockSettingsFromEnvironment().utcOffsetSeconds);
  // Before any piece runs: an unset hook called from here on names itself.
  WireUnsetHookReporting();
  // Asked to end: log off without the question and close, as the user's own close does.
  platform::InstallTerminationHandler([] {
    // Looked up when the request arrives, since no main window exists yet when the handler is
    // installed. Before the window is made, or once it is gone, the handle is 0 or fails IsWindow,
    // and a quit message ends the message loop instead.
    const platform::Hwnd mainWindow = Frame().mainWindow;
    if (mainWindow != 0 && platform::IsWindow(mainWindow)) platform::PostMessage(mainWindow, platform::WM_CLOSE, 2, 0);
    else platform::PostQuitMessage(0);
  });
  // Posts from Zelm and Kolvin reach the main window through the namespace's channel.
  platform::ProcessChannel::Instance().Start();
  // Not used by name again, but kept as a local of main so that it is destroyed only after WinMain
  // has returned and the named objects are removed.
  platform::DisplaySession display = platform::StartDisplay(argc, argv);
  // Goes before the other Wire calls because several of them receive the same parts object and may
  // add to or replace what is set here; run later, it would overwrite their entries.
  WireFrameParts(Frame().parts);
  WireBroadcast();
  WireMasters(Frame().parts, Session().hooks);
  WireSession(Frame().parts, Session().hooks);
  WireMarketWindows(Frame().parts, Session().hooks);
  WireMarketInfoWindows();
  WireWatch(Frame().parts, Session().hooks);
  WireWatchQueries();
  WireWatchLists();
  // The order book, baskets, trades, order log and stop-loss wirings all receive this one
  // allocateHooks object, so a new wiring must not reset it as a whole.
  WireOrderBook(Frame().loading.allocateHooks);
  WireOrders(Frame().parts);
  WirePendingOrders();
  WireOrderFields();
  WireFastOrders();
  WireDerivatives(Frame().parts);
  WireScripHelp();
  WireNews();
  WireIndices();
  WireOrderChecks();
  WireOddLot();
  WireBaskets(Frame().loading.allocateHooks);
  WireTrades(Frame().loading.allocateHooks);
  WireTradesWindow();
  WireTradeFiles();
  WireRectification();
  WireClientPositions();
  WireScripPositions();
  WireOrderLog(Frame().parts, Frame().loading.allocateHooks);
  WireExecutedOrders();
  WireReturnedOrders();
  WireStopLoss(Frame().loading.allocateHooks);
  WireBatchOrders();
  WireLimits();
  WireLimitWindows();
  WireMemberLimits();
  WireCmLimitsGate();
  WireRiskMonitor();
  WireAdminTrades();
  WireProfiles();
  WireScripProfiling();
  WireSettings();
  WireOrderEntrySettings();
  WireTraderAdmin();
  WireLimitsBatches();
  WireBatchSwLimits();
  WireScripWiseLimits();
  WireWorkspace(Frame().parts, Session().hooks);
  // Takes no argument, yet the frame's loading hooks matter to it too: the custodial test makes
  // this one call and then gets its table through allocateHooks.otherSubsystemStores.
  WireCustodial();
  WireAuctions();
  WireDormantWindows();
  {
    // The program's pictures (toolbar bitmaps, icons) lie beside the program file.
    std::error_code error;
    // The link names the running program whatever the working folder is, which matters because the
    // working folder is the installation folder. A program at /opt/kdp/bin/kdp gives /opt/kdp/bin.
    // The error_code form does not throw; if the link can't be read, the working folder is used.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::current_path(error) : self.parent_path();
    platform::SetResourceFolder((folder / pictures::kResourceFolderName).string());
  }
  // Started without an argument, the program passes an empty text on; the same string is kept for
  // the restart at the end.
  const std::string argument = argc > 1 ? argv[1] : "";
  const int exitCode = WinMain(1, argument);
  // A clean end leaves nothing of this run in /dev/shm: the names the
  // workstation created and still holds go (the memory goes with the process).
  FrameLog("named objects removed: " + std::to_string(platform::RemoveCreatedNames()));
  // The fresh workstation starts only after this run's names are gone, so the two runs do not meet
  // in the same shared objects. The exit code returned is still that of the run that ended.
  if (RestartAfterEndRequested()) StartFreshWorkstation(argument);
  return exitCode;
}

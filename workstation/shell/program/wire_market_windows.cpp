/*
 * Connects the index, ticker, time and sale and open interest code to the frame, the session, the
 * host link and the broadcast intake by filling their hook fields with plain functions and lambdas
 * that capture nothing. State is looked up through the accessor functions when a hook runs, so
 * most of it need not be filled in when the wiring is done. The windows are made later, through
 * creators registered by name. Index details come in by two routes, a main window message and the
 * session's ticker message, and both refresh the trace file and the index flag before the block is
 * processed.
 */
#include "workstation/shell/program/wire_market_windows.h"

#include <cstring>
#include <string>

#include "common/exchange_clock.h"
#include "ipc/private_messages.h"
#include "platform/files/install_path.h"
#include "platform/window/messages.h"
#include "workstation/derivatives/open_interest_rows.h"
#include "workstation/derivatives/openinterest/open_interest_log.h"
#include "workstation/derivatives/ticker_marks.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/openinterest/open_interest_window.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/market/ticker/ticker_messages.h"
#include "workstation/market/ticker/ticker_window.h"
#include "workstation/market/timeandsale/time_and_sale_store.h"
#include "workstation/market/timeandsale/time_and_sale_window.h"
#include "workstation/market/trend/index_trend.h"
#include "workstation/market/trend/index_trend_window.h"
#include "workstation/marketinfo/index_ticker_window.h"
#include "workstation/marketinfo/index_trend_feed.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/toolbar.h"

namespace {

// The index trace file is the session's (opened "w+" at log-on).
void TakeIndexTrace() { IndexTrend().traceFile = Session().indexBroadcastLog; }

// What the index feed reads of the workstation (its reference value is the
// index table's, set where the INDEX window is wired).
void WireIndexTrendFeed() {
  IndexTrendFeedState& feed = IndexTrendFeed();
  // Read from the session at each call, so a log-on after the wiring is seen. The cast keeps 16
  // bits: a value above 32767 would come out negative.
  feed.logonOffset = [] { return static_cast<int16_t>(Session().indexTrendValue); };
  feed.marketSession = [] { return MarketSessionState(); };
  feed.refreshIndexList = RefreshIndexTickerList;
}

// Answers with the result of the routine that took the message, and with 0 for a number it does
// not know. wParam is handed on unread, so its meaning is settled between the sender and that
// routine.
platform::LResult MarketWindowMessage(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam) {
  if (message == ipc::kMainIndexBlock) {
    // The trace file and the flag are taken afresh for each block and must be in place before it
    // is processed; otherwise the block would be handled with those of the one before.
    TakeIndexTrace();
    SetIndexFlag(Broadcast().latestIndexFlag);
    return ProcessMorvalDetail(hwnd, wParam);
  }
  if (message == ipc::kMainTickerMessage) return AddTickerMessage(wParam, lParam);
  return 0;
}

// Copies the first six entries of row 4 of the profile's colour table. It reads the table at the
// time of the call, so calling it again after the profile has changed brings the window's colours
// up to date.
void ColoursFromProfile() {
  const auto& row = Frame().loading.profiles.colourTable[4];
  TimeAndSaleWindowState& w = TimeAndSaleWindow();
  for (int i = 0; i < 6; ++i) w.colours[i] = static_cast<platform::ColorRef>(row[i]);
}

// Folder, hooks and colours are put into the window's state before the window is made, so that its
// creation can already use them. The colours are loaded once here and can be loaded again through
// the loadColours hook.
platform::Hwnd CreateTimeAndSale(platform::Hwnd mainWindow) {
  TimeAndSaleWindowState& w = TimeAndSaleWindow();
  w.profileFolder = (Frame().installFolder / "PROFILE").string();
  w.sessionState = [] { return MarketSessionState(); };
  w.uncheckToolbar = [] { CheckToolbarButton(8085, false); };
  w.loadColours = ColoursFromProfile;
  ColoursFromProfile();
  return CreateTimeAndSaleWindow(mainWindow);
}

// The open interest log "OIBCast.csv", opened with the window: a file last
// written on an earlier exchange day starts again, the day's own (a restart)
// keeps its lines.
platform::Hwnd CreateOpenInterestWindowAndLog(platform::Hwnd mainWindow) {
  OpenPositionTable& rows = OpenInterestRows();
  // An open log is kept when the window is made again; opening it a second time would replace the
  // handle the rows write through.
  if (!rows.log) {
    const platform::ResolvedPath path = platform::ResolveInstallPath(
        "\\LogFiles\\Broadcast\\OIBCast.csv", platform::PathOrigin::kSystem, Frame().installFolder);
    const ExchangeClockSettings clock = ExchangeClockSettingsFromEnvironment();
    // The day compared is the exchange's, not the computer's; the offset from UTC goes along so
    // that the file's last write can be placed on the same calendar.
    const ExchangeDateTime today = ExchangeNow();
    const char* mode = OpenInterestLogMode(path.path, today.day, today.month, today.year, clock.utcOffsetSeconds);
    // When the path has an error or the file cannot be opened, the log stays null and the window
    // is made all the same. The next creation then tries again.
    if (path.error.empty()) rows.log = std::fopen(path.path.string().c_str(), mode);
  }
  return CreateOpenInterestWindow(mainWindow);
}

// The open interest window owns the rows' list: the broadcasts filter, list,
// redraw and grow through it; toolbar button 2963 follows it.
void WireOpenInterestWindow() {
  OpenInterestHooks& hooks = OpenInterestRows().hooks;
  hooks.matchesFilter = MatchesOpenInterestFilter;
  hooks.insertRow = [](int32_t row) { InsertOpenPositionRow(row); };
  hooks.redrawRow = [](int32_t row) { RedrawOpenPositionRow(row); };
  hooks.expandRows = ExpandOpenPositionData;
  OpenInterestWindowState& w = OpenInterestWindow();
  w.checkToolbar = [](bool checked) {
    // Checking the button also enables it, while unchecking leaves its enabled state as it was.
    CheckToolbarButton(2963, checked);
    if (checked) EnableToolbarButton(2963, true);
  };
  // The host's download: its count is the host link's, checked at its end 1150.
  w.forwardToMessageScreen = [](int32_t code, const void* message, int length) {
    ForwardReplyToMessageScreen(code, message, length);
  };
  // The count is a running sum over the pieces of a download: after a reset, pieces of 30 and 20
  // entries leave 50. Without the reset, the next download would start from the old total.
  w.countDownloaded = [](int32_t entries) { HostLink().openInterestReceived += entries; };
  w.resetDownloaded = [] { HostLink().openInterestReceived = 0; };
  w.workspaceStepDone = [] { HostLink().workspaceLoadAck.Set(); };
  w.refreshScripDetails = [](int32_t index) {
    // Refreshes the details only when they show this very scrip. Both hooks are tested at each
    // call, because other wiring sets them and may run later or not at all.
    const BroadcastWindowHooks& b = Broadcast().hooks;
    if (b.detailsScrip && b.refreshScripDetails && b.detailsScrip() == index) b.refreshScripDetails(index);
  };
  HostLink().hooks.openInterestEnd = EndOpenInterestDownload;
  SetChildWindowCreator("OIDLG", CreateOpenInterestWindowAndLog);
}

}  // namespace

// Both arguments are only written to during this call; no stored hook keeps a reference to them.
void WireMarketWindows(FrameParts& parts, SessionHooks& session) {
  parts.marketWindowMessage = MarketWindowMessage;
  // Calls the timer's procedure directly, as if timer kTickerTimerId had just fired, with a tick
  // time of 0.
  parts.tickerTimer = [](platform::Hwnd mainWindow) {
    TickerTimerProc(mainWindow, platform::WM_TIMER, kTickerTimerId, 0);
  };
  parts.allocateTimeAndSaleData = [] {
    // These three need the install folder, the loaded profiles and the main window, which do not
    // exist yet at wiring time, so they wait for this step of the creation. The ticker gets the
    // address of the frame's alert rows, not a copy made here.
    SetSaveFileInstallFolder(Frame().installFolder.string());
    SetTickerAlertRows(&Frame().loading.profiles.alertsInfo);
    IndexTrendWindow().owner = Frame().mainWindow;
    return AllocateTimeAndSaleData();
  };
  WireIndexTrendFeed();
  session.resetIndexTrend = ResetIndexTrend;
  session.completeIndexTrend = CompleteIndexTrend;
  // 2276 is the index detail of the PCAS session; 2115 and 2174 are the
  // host's index-future ticker lists (1226, 1227), which mark their contracts.
  session.tickerMessage = [](uint32_t message, const uint8_t* block) {
    // The two lists differ in length and in the routine that marks their contracts, so one flag
    // picks both: 2174 is the mini list, 2115 the other. The block must hold the full length of
    // its kind, as that many bytes are forwarded.
    if (message == 2115 || message == 2174) {
      const bool mini = message == 2174;
      ForwardReplyToMessageScreen(int32_t(message), block,
                                  mini ? kMiniIndexFutureTickerListBytes : kIndexFutureTickerListBytes);
      const int marked = mini ? MarkMiniIndexFutureTickerScrips(ScripMaster(), block)
                              : MarkIndexFutureTickerScrips(ScripMaster(), block);
      FrameLog(std::string(mini ? "mini index-future" : "index-future") + " ticker list: " + std::to_string(marked) +
               " contracts marked");
      return;
    }
    // Other numbers are dropped without a trace.
    if (message != 2276) return;
    // The same preparation as for kMainIndexBlock, needed again because this route does not pass
    // through the main window's message. The block's address takes the place of wParam.
    TakeIndexTrace();
    SetIndexFlag(Broadcast().latestIndexFlag);
    ProcessPcasMorvalDetail(Frame().mainWindow, reinterpret_cast<platform::WParam>(block));
  };
  HostLink().hooks.postTickerMessage = PostTickerMessage;
  Broadcast().hooks.recordTimeAndSaleTrade = RecordTimeAndSaleTrade;
  Broadcast().hooks.checkPriceAlert = [](int32_t index) { CheckPriceAlert(index); };
  SetChildWindowCreator("TICKERWIN", CreateTickerWindow);
  SetChildWindowCreator("INDEXWIN", CreateIndexTickerWindow);
  SetChildWindowCreator("TNSALES", CreateTimeAndSale);
  WireOpenInterestWindow();
}

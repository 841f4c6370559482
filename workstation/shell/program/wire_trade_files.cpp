/*
 * Supplies the trade files, the backup file, the trade slips, the trade saves and the download
 * window with their session values, paths and user interface calls. Before a log-on's trade
 * download, the backup file is opened and may refill the trade book, and the latest trade time
 * found there decides where the download starts. Once the start-of-day downloads are over, the
 * extended rebuild hook enables the download button. Most callbacks read HostLink(), Session(),
 * Logon() or Frame() when called, so values that change after wiring are picked up.
 */
#include "workstation/shell/program/wire_trade_files.h"

#include <array>
#include <cstdio>
#include <span>
#include <string>

#include "platform/files/install_path.h"
#include "platform/window/beep.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_box.h"
#include "platform/window/resources.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "common/exchange_clock.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/orders/orderlog/order_log.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/download/trade_download_window.h"
#include "workstation/trades/files/trade_backup_file.h"
#include "workstation/trades/files/trade_files.h"
#include "workstation/trades/pipeline/other_bookings.h"
#include "platform/kernel/named_mutex.h"
#include "workstation/trades/files/trade_slips.h"
#include "workstation/trades/saves/trade_saves.h"
#include "workstation/trades/pipeline/trade_booking.h"
#include "workstation/trades/window/trades_window.h"

namespace {

// The order log's session clock (the log-on date, the exchange clock's hour
// and minute, the log-on second) with the log-on's ids and settlement values.
TradeFileSession SessionOfFiles() {
  // The clock is read once, so the date and time fields of one session value come from the same
  // reading.
  const OrderLogClock clock = OrderLog().sources.clock();
  TradeFileSession s;
  s.memberId = HostLink().memberId;
  s.traderId = HostLink().traderId;
  s.day = clock.day;
  s.month = clock.month;
  s.century = clock.century;
  s.year = clock.year;
  s.hour = clock.hour;
  s.minute = clock.minute;
  s.second = clock.second;
  s.settlementNumber = uint16_t(Session().settlement.settlementNumber);
  s.financialYear = Session().financialYearFromHost;
  return s;
}

// The name is appended to "Export" exactly as it stands, so it must begin with its own separator
// to land inside that folder.
std::filesystem::path ExportPath(const std::string& name) {
  return platform::ResolveInstallPath("Export" + name).path;
}

int Box(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  return platform::MessageBox(owner, text, caption, type);
}

// The download's header: the session's ids with the exchange clock now.
TradeFileSession DownloadSession() {
  // Only the time of day is replaced; the date fields remain those of the order log's clock.
  TradeFileSession s = SessionOfFiles();
  const ExchangeDateTime now = ExchangeNow();
  s.hour = uint8_t(now.hour);
  s.minute = uint8_t(now.minute);
  s.second = uint8_t(now.second);
  return s;
}

// "TR<member><trader>.TBF" in the installation folder.
std::filesystem::path TradeBackupPath() {
  // The remainders keep the name at a fixed width: member 12345 with trader 7 gives
  // "TR2345007.TBF". Members that share their last four digits therefore share the name's member
  // part.
  char name[32];
  std::snprintf(name, sizeof name, "TR%04d%03d.TBF", int(HostLink().memberId % 10000), int(HostLink().traderId % 1000));
  return platform::ResolveInstallPath(name).path;
}

// Before the log-on's trade download: the backup file prepared (an ordinary
// trader's trades of today loaded into the book) and the start it gives.
std::array<uint8_t, 3> OpenTradeBackupForDownload() {
  const ExchangeDateTime now = ExchangeNow();
  const std::string midnight = MidnightText(now.year, now.month, now.day);
  const int32_t trader = HostLink().traderId;
  TradeDownloadFileRequest request;
  request.path = TradeBackupPath();
  request.midnight = midnight;
  request.fullDownload = Logon().fullTradesAsked;
  // Trades are loaded only for user category 0 with a trader id other than 0 and 200. For everyone
  // else the file is still opened and its start time used, but the book is not filled from it.
  request.loadTrades = trader != 0 && trader != 200 && HostLink().userCategory == 0;
  request.load = [](std::span<const std::byte> file) -> int32_t {
    // The trade processing mutex is held while the book is filled and released when the guard
    // leaves scope. If it can't be taken, nothing is loaded and the count is 0.
    platform::MutexGuard guard(HostLink().g_TradePocessingMutex, "g_TradePocessingMutex");
    if (!guard) return 0;
    return LoadTradesFromFile(file);
  };
  // The flag repeats the choice made in the request, so the rest of the log-on sees the same full
  // or partial download as the file code.
  Logon().fullTradeDownloadFlag = request.fullDownload ? 1 : 0;
  const TradeDownloadFileResult opened = OpenTradeDownloadFile(request);
  if (opened.freshFile) TradesLog("trade backup file started afresh: " + opened.note);
  if (opened.loaded > 0)
    TradesLog("trade backup file: " + std::to_string(opened.loaded) + " trades loaded, last at " + opened.latestTradeTime);
  // The start is worked out from the latest trade time the file gave, with today's midnight text
  // as the second input.
  return TradeDownloadStart(opened.latestTradeTime, midnight);
}

void WireTradeDownload() {
  TradeDownloadContext& c = TradeDownload().context;
  c.session = DownloadSession;
  c.subTraderId = [] { return Logon().subTraderId; };
  c.exportFolder = [] { return platform::ResolveInstallPath("Export").path; };
  // Gives the two paths only while the trade files are open, and an empty list otherwise.
  c.openTradeFiles = [] {
    std::vector<std::filesystem::path> open;
    if (TradeFilesOpen()) open = {TradeFiles().normalPath, TradeFiles().oddLotPath};
    return open;
  };
  c.sendRequest = [](const void* request, int length) {
    // A result of zero or more counts as sent; only a negative one is a failure. The download
    // window is read at the time of sending.
    return SendHostRequest(request, length, 0, TradeDownload().window) >= 0;
  };
  c.forward = [](int32_t kind, const void* message, int length) { ForwardReplyToMessageScreen(kind, message, length); };
  c.scrip = [](int32_t code) { return ScripAt(FindScripByCode(code)); };
  c.showBox = Box;
  // Pressing only checks the button. Releasing it also enables it, so it can be used again after a
  // download.
  c.pressToolbarButton = [](bool pressed) {
    CheckToolbarButton(kDownloadToolbarButton, pressed);
    if (!pressed) EnableToolbarButton(kDownloadToolbarButton, true);
  };
  c.beep = [] { platform::MessageBeep(0); };
  SetChildWindowCreator("TRBRDNLD", CreateTradeDownloadWindow);
}

}  // namespace

// Must run after WireTrades, which assigns rebuildAfterLogonDownloads outright: in the opposite
// order the extension made here would be lost and the button would stay disabled.
void WireTradeFiles() {
  WireTradeDownload();
  // Nothing else enables the download button (2615) a trader's log-on leaves
  // disabled: it becomes usable with the day's trade files, at the end of the
  // start-of-day downloads.
  Session().hooks.rebuildAfterLogonDownloads = [earlier = Session().hooks.rebuildAfterLogonDownloads.function()] {
    // The earlier rebuild opens the trade files, so it has to finish before the button is enabled.
    if (earlier) earlier();
    EnableToolbarButton(kDownloadToolbarButton, true);
  };
  TradeFilesContext& files = TradeFiles().context;
  files.session = SessionOfFiles;
  // The file name is taken from the session on each call, so a name set at log-on is used without
  // wiring again.
  files.normalFile = [] { return ExportPath(Session().normalTradeFile); };
  files.oddLotFile = [] { return ExportPath(Session().oddLotTradeFile); };
  files.backupFile = TradeBackupPath;
  Session().hooks.tradeDownloadStart = OpenTradeBackupForDownload;
  files.showBox = [](std::string_view text, std::string_view caption, uint32_t type) {
    return Box(Frame().mainWindow, text, caption, type);
  };
  files.startSlipTimer = [] {
    // The timer fires every 100 milliseconds, and SetTimer returns 0 on failure. Starting it again
    // with the same window and id replaces the running timer instead of adding a second, and
    // stopSlipTimer must name the same pair.
    return platform::SetTimer(Frame().mainWindow, kTradeSlipTimer, 100, TradeSlipTimerProc) != 0;
  };
  files.stopSlipTimer = [] { platform::KillTimer(Frame().mainWindow, kTradeSlipTimer); };
  files.log = TradesLog;

  TradeSlipContext& slips = TradeSlips().context;
  slips.onlinePrinting = [] { return Frame().onlinePrinting; };
  slips.newFormat = [] { return Frame().newSlipFormat; };
  slips.printerFont = [] { return platform::PrinterFontOf(Frame().printerFont.logFont); };
  slips.memberId = [] { return HostLink().memberId; };
  slips.traderId = [] { return HostLink().traderId; };
  Frame().parts.slipPrinterFound = [] { return TradeSlips().printer != nullptr; };

  TradeSavesContext& saves = TradeSaves();
  saves.session = SessionOfFiles;
  // No value means that the list window is missing or its count failed, which keeps these cases
  // apart from an existing list with 0 rows.
  saves.listRowCount = []() -> std::optional<int32_t> {
    if (TradesWindow().list == 0) return std::nullopt;
    const int n = platform::ListView(TradesWindow().list).ItemCount();
    if (n < 0) return std::nullopt;
    return n;
  };
  saves.chooseSaveFile = [](int dialogKind) {
    // Stays empty unless the chooser fills it in, and is returned in either case.
    std::string path;
    ChooseSaveFile(TradesWindow().window, dialogKind, path, 2);
    return path;
  };
  saves.showBox = [](std::string_view text, std::string_view caption, uint32_t type) {
    return Box(TradesWindow().window, text, caption, type);
  };
  saves.waitCursor = [](bool wait) {
    // The zero instance selects the system's predefined cursors, which are shared and need no
    // release.
    platform::SetCursor(platform::LoadCursor(0, wait ? platform::IDC_WAIT : platform::IDC_ARROW));
  };
  saves.focusList = [] { platform::SetFocus(TradesWindow().list); };
  saves.beep = [] { platform::MessageBeep(0); };
}

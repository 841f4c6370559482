/*
 * Connects the administrator's trades view, its rectification panel and the risk monitor command
 * to the rest of the workstation by filling their service tables with small functions.
 * WireAdminTrades is the entry point. A trade handed to the view's book service is added to the
 * trade book under the trade processing mutex, then the client-wise positions and last the
 * trader's risk monitor row are brought up to date. The functions keep no state of their own: they
 * read the shared link, session, log-on and frame states when called, so values set after the
 * wiring are seen. The session's hook runs OpenAdminTradeFiles, which settles the day's CSV log
 * before the view is made.
 */
#include "workstation/shell/program/wire_admin_trades.h"

#include <cstring>
#include <string>

#include "common/exchange_clock.h"
#include "common/ini_file.h"
#include "ipc/private_messages.h"
#include "platform/files/install_path.h"
#include "platform/window/beep.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "platform/window/message_box.h"
#include "platform/kernel/named_mutex.h"
#include "platform/window/message_loop.h"
#include "workstation/admin/trades/admin_trade_view.h"
#include "workstation/admin/trades/admin_trade_csv.h"
#include "workstation/admin/tradefeed/trade_feed_window.h"
#include "workstation/admin/trades/rectification_panel.h"
#include "workstation/limits/shortclients/short_client_check.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/trades/batchrect/batch_rect_window.h"
#include "workstation/trades/rectification/trades_rectification.h"
#include "workstation/limits/riskmonitor/admin_client_pnl.h"
#include "workstation/limits/riskmonitor/risk_monitor_command.h"
#include "workstation/limits/riskmonitor/risk_tables.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/pipeline/other_bookings.h"
#include "workstation/trades/window/trades_list.h"
#include "workstation/trades/pipeline/trade_booking.h"
#include "workstation/trades/pipeline/trade_thread.h"
#include "workstation/trades/positions/client/client_position_stores.h"
#include "workstation/trades/positions/client/client_position_window.h"

namespace {

constexpr int kRiskMonitorButton = 9307;
// The view and the rectification panel pass different kinds to the save file chooser but share one
// folder mode.
constexpr int kAdminTradeSaveKind = 20;
constexpr int kExportFolderMode = 2;
constexpr int kRectificationSaveKind = 31;
constexpr int16_t kPanelShortClientMode = 7;

// Returns the book's own record of the trade, or null when it was not booked. The new trade is
// taken as the last one in the book, which holds only while no other thread can add one, so the
// count is read under the same lock as the adding.
const TradeRecord* BookAdminTrade(AdminTradeRecord& record) {
  platform::MutexGuard guard(HostLink().g_TradePocessingMutex, "g_TradePocessingMutex");
  // A failed lock stops the booking only when the mutex exists; with no mutex handle the trade is
  // booked without one.
  if (!guard && HostLink().g_TradePocessingMutex) return nullptr;
  if (!AddAdminTradeToBook(record)) return nullptr;
  return TradeAt(TradeCount() - 1);
}

// The client-wise positions follow each booked trade once they are built;
// until then the first trade builds them from the book.
void FollowInClientPositions() {
  // Rows already allocated need no rebuild, so this is cheap to call after each trade.
  if (ClientPositions().clientWise.allocated) return;
  if (const platform::Hwnd positions = ReceiverWindow("CPOSITION"))
    platform::SendMessage(positions, ipc::AM_CPOSITION_REBUILD, 0, 0);
}

// The trader's risk monitor row follows its client-wise row ("Trd Id-N"):
// the client-wise feed leaves out the first trade after a log-on and the
// trades booked before the client-wise rows were built.
void FollowInRiskMonitor(int32_t traderId) {
  // Without both the tables and the registry there is no row to bring up to date.
  if (!RiskMonitor().tablesBuilt || !RiskMonitor().registryAllocated) return;
  const auto& rows = ClientPositions().clientWise;
  const std::string client = "Trd Id-" + std::to_string(traderId);
  for (int32_t row = 0; row < rows.Count(); ++row) {
    const ClientWiseNetPosRecord* p = rows.At(row);
    // The field may be full with no terminator, hence the bounded length. The whole text must
    // match: trader 10 gives "Trd Id-10", which does not take the row of "Trd Id-101". When no row
    // matches, nothing is changed.
    if (p && std::string(p->ClientId, strnlen(p->ClientId, sizeof p->ClientId)) == client) {
      FollowRiskMonitorTrader(traderId, row);
      return;
    }
  }
}

// Returns false and leaves facts untouched when the code has no scrip record. The master's fields
// are fixed in width, so each copy is bounded by the field's size.
bool ScripFacts(int32_t scripCode, AdminTradeScripFacts& facts) {
  const ScripMasterRecord* scrip = ScripAt(FindScripByCode(scripCode));
  if (!scrip) return false;
  auto text = [](const char* field, size_t n) {
    std::string t(field, strnlen(field, n));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  };
  // The id and ISIN lose their trailing blanks, so "ABC" padded to the field's width comes out as
  // "ABC"; the group below keeps its blanks.
  facts.scripId = text(scrip->ScripId, sizeof scrip->ScripId);
  facts.isin = text(scrip->Isin, sizeof scrip->Isin);
  facts.group = std::string(scrip->Group, strnlen(scrip->Group, sizeof scrip->Group));
  facts.instrumentKind = scrip->Segment;
  return true;
}

// The user file's ADMINFILESETTING ('Y' writes the deal code into "Reserve").
bool FullReserve() {
  char value[4] = {};
  // A missing setting reads as "N", and only a capital 'Y' in first place counts as yes.
  ReadIniValue("RSC", "ADMINFILESETTING", "N", value, sizeof value, Logon().userFile.c_str());
  return value[0] == 'Y';
}

// The view and, with it, the on-line trade feed's window (hidden).
platform::Hwnd CreateAdminTradesWindows(platform::Hwnd owner) {
  // The feed window is made only when the view was. The caller gets the view's handle, so a feed
  // window that could not be made does not show in the result.
  const platform::Hwnd view = CreateAdminTradeView(owner);
  if (view) CreateTradeFeedWindow(owner);
  return view;
}

// The administrator's log-on: the earlier day's logs renamed, today's log
// started afresh for a full trades download, then opened (with its header
// when new); the view made.
void OpenAdminTradeFiles() {
  const SessionState& session = Session();
  const std::filesystem::path folder = platform::ResolveInstallPath("Export").path;
  const int32_t member = HostLink().memberId;
  bool header = false;
  // Three cases: a new day, the same day with a full download asked, and the same day going on.
  // The last appends to today's log, so its header is written only if the file is not there yet.
  if (session.todayText != session.previousDayText) {
    RotateAdminTradeCsvFiles(folder, member, session.day);
    // Asked after the renaming, because the path is given the day but no month: an old log for the
    // same day number must be out of the way before its absence can call for a header.
    header = !std::filesystem::exists(AdminTradeCsvPath(folder, member, session.day, 1));
  } else if (Logon().fullTradesAsked) {
    // The full download brings the day's trades again, so keeping the old log would put them in it
    // twice.
    DeleteTodayAdminTradeCsv(folder, member, session.day);
    header = true;
  } else {
    header = !std::filesystem::exists(AdminTradeCsvPath(folder, member, session.day, 1));
  }
  // A log that cannot be opened is only noted in the host link's log; the view is still made.
  if (!CreateAdminTradeCsv(folder, member, session.day, header))
    HostLinkLog("admin trade log not opened: " + AdminTradeCsv().lastError);
  CreateAdminTradesWindows(Frame().mainWindow);
}

void WireView() {
  AdminTradeViewServices& v = AdminTradeView().services;
  v.mainWindow = [] { return Frame().mainWindow; };
  v.isAdministratorTerminal = [] { return IsAdministratorTerminal(HostLink()); };
  v.downloadSegments = [] {
    const auto& flags = Logon().segmentLogonFlags;
    AdminDownloadSegments on;
    // The odd lot flag runs the other way from the three log-on flags: zero means the segment is
    // on.
    on.equity = flags[0] != 0, on.derivatives = flags[1] != 0, on.currency = flags[2] != 0;
    on.oddLot = Session().OddLotMarketOff == 0;
    return on;
  };
  v.sendRequest = [](const void* request, int length, platform::Hwnd owner) {
    return SendHostRequest(request, length, 0, owner);
  };
  v.book = [](AdminTradeRecord& record) {
    const TradeRecord* booked = BookAdminTrade(record);
    if (booked) {
      // The order matters: the rebuild is sent, not posted, so it has finished before the risk
      // monitor looks for the trader's row among the client-wise rows.
      FollowInClientPositions();
      FollowInRiskMonitor(record.traderId);
    }
    return booked;
  };
  v.tradeToPnl = [](const TradeRecord& booked, int32_t traderId) { ApplyAdminTradeToPnl(booked, traderId); };
  v.buildRiskTables = [] {
    RiskMonitorState& rm = RiskMonitor();
    // Built once; a build that gives 0 is tried again at the next call. FollowInRiskMonitor does
    // nothing until this has succeeded.
    if (!rm.tablesBuilt) rm.tablesBuilt = BuildRiskMonitorTables();
    return rm.tablesBuilt != 0;
  };
  v.nextQueuedTrade = [](uint8_t* message) { return ReadTradeUmsEntry(message) == 1; };
  v.setDownloadOver = [](bool over) {
    HostLinkState& s = HostLink();
    platform::MutexGuard guard(s.g_hAdminMutex, "g_hAdminMutex");
    // Written under the lock, or without one when no mutex exists; if the lock is refused the flag
    // keeps its old value.
    if (guard || !s.g_hAdminMutex) s.adminTradeViewDownloadOver = over;
  };
  v.log = [](const std::string& line) { HostLinkLog(line); };
  v.rebuildClientPositions = FollowInClientPositions;
  v.enableRiskMonitorButton = [] { EnableToolbarButton(kRiskMonitorButton, true); };
  v.memberId = [] { return HostLink().memberId; };
  v.settlementNumber = [] { return uint16_t(Session().settlement.settlementNumber); };
  v.fullReserve = FullReserve;
  v.scripFacts = ScripFacts;
  v.loggedTraderId = [] { return HostLink().traderId; };
  v.toolbarButton = [](int button, bool check, bool enable) {
    CheckToolbarButton(button, check);
    EnableToolbarButton(button, enable);
  };
  v.showBox = [](platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    return platform::MessageBox(owner, text, caption, type);
  };
  v.beep = [] { platform::MessageBeep(0xFFFFFFFF); };
  v.chooseSaveFile = [](platform::Hwnd owner) {
    std::string path;
    // The chooser's result is not used: the path stays empty unless the chooser fills it.
    ChooseSaveFile(owner, kAdminTradeSaveKind, path, kExportFolderMode);
    return path;
  };
  v.saveSource = [] {
    AdminTradeSaveSource source;
    // The clock is read once, so date and time belong to the same instant. The year is split in
    // two: 2024 gives century 20 and year 24.
    const ExchangeDateTime now = ExchangeNow();
    TradeFileSession& s = source.session;
    s.memberId = HostLink().memberId;
    s.traderId = HostLink().traderId;
    s.day = uint8_t(now.day), s.month = uint8_t(now.month);
    s.century = uint8_t(now.year / 100), s.year = uint8_t(now.year % 100);
    s.hour = uint8_t(now.hour), s.minute = uint8_t(now.minute), s.second = uint8_t(now.second);
    source.settlementSecond = Session().settlement.financialYear;
    source.scrip = ScripFacts;
    return source;
  };
  v.csvLoggingFailed = [](const std::string&) {
    const platform::Hwnd main = Frame().mainWindow;
    platform::MessageBox(main, kAdminTradeLoggingFailedText, kAdminTradeLoggingCaption,
                         platform::MB_OK | platform::MB_ICONSTOP);
    // Posted after the box is answered, so the caller finishes its work before the main window
    // handles the close.
    platform::PostMessage(main, platform::WM_CLOSE, 0, 0);
  };
  v.spreadColours = [] {
    const TradesColours c = TradesColoursOf(&Frame().loading.profiles);
    return AdminTradeRowColours{c.background, c.buy, c.sell};
  };
  // The same creator as at log-on, so a view made through the child window table gets its feed
  // window too.
  SetChildWindowCreator("ADMINTRADES", CreateAdminTradesWindows);
}

std::optional<RectificationScrip> PanelScrip(int32_t code) {
  const ScripMasterRecord* r = ScripAt(FindScripByCode(code));
  if (!r) return std::nullopt;
  return RectificationScrip{r->Segment, r->SpreadFlag != 0, std::string(TradeText(r->ScripId))};
}

// The rectification panel of the view: its checks, the batch window for the
// administrator, the toolbar and the "Sa&ve Trades" file.
void WireRectificationPanel() {
  RectificationPanelState& panel = RectificationPanel();
  panel.context.findScrip = PanelScrip;
  RectificationPanelServices& p = panel.services;
  p.checkShortClient = [](platform::Hwnd dialog, std::string_view id, std::string& resolved) {
    const int answer = CheckShortClientList(dialog, id, kPanelShortClientMode, "CLIENT", kPanelNewClientId);
    // The resolved id is written only when the check says go on; on other answers the caller's
    // text stays as it was.
    if (answer == kShortClientGoOn) resolved = ShortClientCheck().ResolvedClientId;
    return answer;
  };
  // The checks' own look-up of a new client id is the panel's.
  panel.context.checkShortClient = [](std::string_view id, std::string& resolved) {
    return RectificationPanel().services.checkShortClient(RectificationPanel().panel, id, resolved);
  };
  p.openBatchWindow = [](platform::Hwnd mainWindow) {
    // The batch window's answers are its own: the panel's flag is cleared.
    HostLink().marks.adminBatchRectification = false;
    // The panel may be gone when the batch window closes, so its handle is looked up then and not
    // captured here. If it is still there, its upload and rectify buttons are enabled again.
    BatchRectWindow().closed = [] {
      if (!RectificationPanel().panel) return;
      for (int id : {kPanelBatchUpload, kPanelRectify})
        platform::EnableWindow(platform::GetDlgItem(RectificationPanel().panel, id), true);
    };
    TradesRectification().openBatchWindow(mainWindow);
    // Its lines name the administrator's trades, and an accepted answer changes them.
    BatchRectWindow().findAdminTrade = [](const TradeLogEntry& e, uint16_t& clientType) {
      const int32_t index = FindAdminTradeOfEntry(e);
      // A negative index means no trade was found; clientType then keeps the caller's value.
      if (index >= 0) clientType = AdminTradeView().store[size_t(index)].clientTypeCode;
      return index;
    };
    BatchRectWindow().applyToAdminTrade = [](int32_t index, const TradeLogEntry& e) {
      // The check must come before the cast: -1 as size_t would be a huge index into the store.
      if (index >= 0) ApplyRectificationToAdminTrade(size_t(index), e);
    };
  };
  p.enableToolbarButton = EnableToolbarButton;
  p.chooseSaveFile = [](platform::Hwnd owner) {
    std::string path;
    ChooseSaveFile(owner, kRectificationSaveKind, path, kExportFolderMode);
    return path;
  };
  p.scripKnown = [](int32_t code) { return FindScripByCode(code) >= 0; };
}

}  // namespace

void WireAdminTrades() {
  WireView();
  WireRectificationPanel();
  WireTradeFeed();
  WireDeliveries();
  WireDeletionLog();
  RiskMonitorCommandServices& c = RiskMonitorCommand();
  c.adminTradesPending = AdminTradesPending;
  c.startAdminTradeDownload = StartAdminTradeDownloadForRiskMonitor;
  Session().hooks.openAdminTradeFiles = OpenAdminTradeFiles;
  ClientPositionWindow().services.createAdminTradesWindows = [](platform::WParam) {
    CreateAdminTradesWindows(Frame().mainWindow);
  };
  // The common message screen's copy of the member's trades (605, then 606);
  // 0: the step the copy used last.
  HostLink().hooks.sendAdminTradesQuery = [](int32_t step) {
    HostLinkState& link = HostLink();
    // The step is remembered for a later 0. For example, a first call with 0 sends 605, a call
    // with 606 stores 606, and a following 0 sends 606 again.
    if (step == 0) step = link.adminTradeQueryStep != 0 ? link.adminTradeQueryStep : 605;
    link.adminTradeQueryStep = step;
    // The view is made before the query goes out, so that it is there when the replies come.
    if (!AdminTradeView().window) CreateAdminTradesWindows(Frame().mainWindow);
    return SendAdminTradesQuery(step);
  };
  // A refused admin trade download gives the main toolbar's buttons back.
  HostLink().hooks.setToolbarButton = [](int button, bool check, bool enable) {
    CheckToolbarButton(button, check);
    EnableToolbarButton(button, enable);
  };
}

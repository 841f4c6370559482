/*
 * Connects the risk monitor's tables, its profit and loss, its window and its command to the rest
 * of the workstation by filling their structs with small functions. Limits come from the trader
 * limits table and traded values from the client-wise net positions. The functions read shared
 * state such as Frame() or HostLink() when they run, so the wiring itself copies no ids, handles
 * or rows. The tables are built on the main thread, and later trades then update single trader
 * rows. The callbacks that take up earlier trades or mark changed limits hold RiskTablesLock while
 * they do so.
 */
#include "workstation/shell/program/wire_risk_monitor.h"

#include <cstring>
#include <string>

#include "platform/kernel/thread_queue.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/limits/admin/trader_admin_windows.h"
#include "workstation/limits/admin/trader_limit_tables.h"
#include "workstation/limits/riskmonitor/admin_client_pnl.h"
#include "workstation/limits/riskmonitor/risk_flags.h"
#include "workstation/limits/riskmonitor/risk_monitor_command.h"
#include "workstation/limits/riskmonitor/risk_monitor_window.h"
#include "workstation/limits/riskmonitor/risk_tables.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/please_wait.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/ui_state.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/positions/client/client_position_stores.h"

namespace {

constexpr int kRiskMonitorFileKind = 33;
constexpr int kUserFolderMode = 2;

// The length is bounded by the field's size, so a field filled to its last character with no NUL
// is read no further than its end; a shorter text stops at its first NUL.
std::string FixedText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// An index below 0 or at or past the size gives nullptr, so callers test the pointer and not the
// range. The result points at the record in the store, not at a copy.
const ScripMasterRecord* Scrip(int32_t index) {
  const ScripStore& master = ScripMaster().scripMaster;
  return index >= 0 && size_t(index) < master.size() ? &master[size_t(index)] : nullptr;
}

TouchlineRecord* Touchline(int32_t index) {
  auto rows = MarketDataTables().Touchline();
  return index >= 0 && size_t(index) < rows.size() ? &rows[size_t(index)] : nullptr;
}

// Scrips with traded quantity and no last traded price yet take their previous close.
void FillMissingLastPrices() {
  // Row i of the net positions and row i of the touchline stand for the same scrip. With BuyQty
  // 50, a last price of 0 and a Close of 1200, the row gets 1200; a last price of 1210 stays, and
  // a scrip with both quantities 0 keeps its 0. A position beyond the touchline's rows is skipped
  // through the null pointer.
  const auto& positions = Trades().netPositions;
  for (size_t i = 0; i < positions.size(); ++i) {
    if (positions[i].BuyQty == 0 && positions[i].SellQty == 0) continue;
    if (TouchlineRecord* t = Touchline(int32_t(i)); t && t->LastTradedPrice == 0) t->LastTradedPrice = t->Close;
  }
}

void WireTables() {
  RiskMonitorSources& v = RiskMonitor().sources;
  v.limitsDownloaded = [] { return TraderLimitTablesState().firstDownloadEnded; };
  v.detailsWindowExists = [] { return ChildWindow("TRADELIMITALL") != 0; };
  // The count is capped by the rows the table really has: nextRow 120 over a main of 100 rows
  // gives 100. Before the table is allocated the answer is 0, so a build then finds no traders to
  // read.
  v.limitCount = [] {
    const TraderLimitTables& t = TraderLimitTablesState();
    return t.allocated ? std::min<int32_t>(t.nextRow, int32_t(t.main.size())) : 0;
  };
  // The row is handed over as a value with its fixed fields turned into strings, so the result
  // does not depend on the table afterwards. A bad index gives nullopt.
  v.limitAt = [](int32_t i) -> std::optional<RiskLimitInput> {
    const TraderLimitTables& t = TraderLimitTablesState();
    if (i < 0 || size_t(i) >= t.main.size()) return std::nullopt;
    const TraderLimitRecord& r = t.main[size_t(i)];
    return RiskLimitInput{r.traderId, FixedText(r.branch, sizeof r.branch), FixedText(r.traderGroup, sizeof r.traderGroup),
                          r.grossBuy, r.grossSell, r.netValue, r.tolerableLoss};
  };
  // A false return leaves buy and sell as the caller set them, so they must not be taken as this
  // row's values without testing the result.
  v.netPositionValues = [](int32_t row, double& buy, double& sell) {
    const auto& store = ClientPositions().clientWise;
    const ClientWiseNetPosRecord* p = row < store.Count() ? store.At(row) : nullptr;
    if (!p) return false;
    buy = p->BuyValue;
    sell = p->SellValue;
    return true;
  };
  v.mainWindow = [] { return Frame().mainWindow; };
  // A fresh build takes up the trades booked before it: each trader's
  // client-wise row so far.
  v.buildSucceeded = [] {
    StartRiskMonitorTimer();
    // The lock is held over the whole loop, so other code that takes it sees either none or all of
    // the earlier rows taken up. A row whose client id yields no trader id is passed over.
    RiskTablesLock lock;
    const auto& store = ClientPositions().clientWise;
    for (int32_t row = 0; row < store.Count(); ++row)
      if (const ClientWiseNetPosRecord* p = store.At(row))
        if (const std::optional<int32_t> trader = TraderIdOfClient(FixedText(p->ClientId, sizeof p->ClientId)))
          FollowRiskMonitorTrader(*trader, row);
  };
  v.isAdminTerminal = [] { return IsAdministratorTerminal(HostLink()); };

  // The net position code's calls after each administrator's trade.
  RiskMonitorHooks& positions = ClientPositions().riskMonitor;
  // Answers true at once when the tables stand. Otherwise it builds them only on the thread that
  // owns the main window, and it also answers false while there is no main window to compare with.
  // A false answer leaves tablesBuilt at 0, so a later call can try again.
  positions.buildTables = [] {
    if (RiskMonitor().tablesBuilt != 0) return true;
    // The trader limits table belongs to the main thread: the trade thread
    // leaves the build to the risk monitor command and the details window.
    const platform::Hwnd main = Frame().mainWindow;
    if (main == 0 || platform::GetWindowThreadProcessId(main, nullptr) != platform::CurrentThreadId()) return false;
    RiskMonitor().tablesBuilt = BuildRiskMonitorTables();
    return RiskMonitor().tablesBuilt != 0;
  };
  positions.registryExists = [] { return RiskMonitor().registryAllocated; };
  positions.updateTrader = FollowRiskMonitorTrader;

  // A limits change in the details window marks the trader's row.
  TraderLimitUpdateHookState().riskLimitsChanged = [](int32_t traderId, bool changed) {
    if (!changed) return;
    // The lock is taken before the registry is looked at, because the row number read from it must
    // still fit the traders table when the mark is set.
    RiskTablesLock lock;
    RiskMonitorState& s = RiskMonitor();
    if (!s.registryAllocated || traderId < 0 || traderId >= kRiskRegistrySize) return;
    // The trader id indexes the registry, and the entry's traderRow indexes the traders table.
    // Trader 42 with traderRow 7 marks traders[7], provided traderCount is at least 8; a row
    // outside 0 to traderCount - 1 marks nothing.
    const int32_t row = s.registry[size_t(traderId)].traderRow;
    if (row >= 0 && row < s.traderCount) s.traders[size_t(row)].limitsChanged = 1;
  };
}

void WireProfitAndLoss() {
  // The same scrip index is used for the scrip master, the touchline and the net positions, so the
  // three must keep the same order of scrips. An index out of range gives a neutral answer from
  // each source: code -1, an empty id, price 0 or a null band.
  AdminPnlSources& v = AdminPnl().sources;
  v.isAdministrator = [] { return IsAdministrator(HostLink()); };
  v.tradeCount = [] { return Trades().tradeCount.load(); };
  v.tradeAt = [](int32_t i) -> const TradeRecord* { return TradeAt(i); };
  v.clientRowCount = [] { return ClientPositions().clientWise.Count(); };
  v.clientIdOfRow = [](int32_t row) {
    const ClientWiseNetPosRecord* p = ClientPositions().clientWise.At(row);
    return p ? FixedText(p->ClientId, sizeof p->ClientId) : std::string();
  };
  v.findScripById = [](std::string_view id) { return FindScripById(id); };
  v.scripCount = [] { return int32_t(ScripMaster().scripMaster.size()); };
  v.scripCode = [](int32_t i) { return Scrip(i) ? Scrip(i)->ScripCode : -1; };
  v.scripId = [](int32_t i) {
    const ScripMasterRecord* s = Scrip(i);
    return s ? FixedText(s->ScripId, sizeof s->ScripId) : std::string();
  };
  v.lastTradedPrice = [](int32_t i) {
    const TouchlineRecord* t = Touchline(i);
    return t ? t->LastTradedPrice : 0;
  };
  // The entry is returned as a writable pointer into the net positions, so a change made through
  // it is a change to the shared table itself.
  v.bandOf = [](int32_t i) -> NetPositionEntry* {
    auto& positions = Trades().netPositions;
    return i >= 0 && size_t(i) < positions.size() ? &positions[size_t(i)] : nullptr;
  };
}

void WireWindows() {
  // Both names are built anew at each call, because the member and trader ids belong to the
  // current log-on. The flags file's name is given the member only, while the settings file's name
  // also takes the trader.
  RiskFiles().flagsFile = [] { return RiskFlagsFileName(Frame().installFolder.string(), HostLink().memberId); };
  RiskFiles().settingsFile = [] {
    return RiskSettingsFileName(Frame().installFolder.string(), HostLink().memberId, HostLink().traderId);
  };
  RiskFlagsHooks().showBox = [](std::string_view text, std::string_view caption) {
    platform::MessageBox(RiskMonitorWindow().window, text, caption, platform::MB_OK);
  };
  RiskMonitorWindowServices& w = RiskMonitorWindow().services;
  w.checkToolbarButton = CheckToolbarButton;
  w.chooseExportFile = [](platform::Hwnd owner) {
    // The path starts empty and only the chooser fills it, so a chooser that leaves it alone makes
    // the function return an empty string.
    std::string path;
    ChooseSaveFile(owner, kRiskMonitorFileKind, path, kUserFolderMode);
    return path;
  };
  w.installFolder = [] { return Frame().installFolder.string(); };
  TraderLimitsDetailsView& d = RiskMonitorWindow().details;
  d.window = [] { return ChildWindow("TRADELIMITALL"); };
  d.tableExists = [] { return TraderLimitTablesState().allocated; };
  d.showsSearchCopy = [] { return TraderLimitTablesState().searchView; };
  d.searchCount = [] { return TraderLimitTablesState().searchCount; };
  d.searchTraderId = [](int32_t row) {
    const TraderLimitTables& t = TraderLimitTablesState();
    return row >= 0 && size_t(row) < t.search.size() ? t.search[size_t(row)].traderId : -1;
  };
  // The file view is the details window's tab 1.
  d.currentTab = [] { return TraderLimitTablesState().fileView ? 1 : 0; };
  d.list = [] { return platform::GetDlgItem(TraderLimitDetailsWindow(), kDetailsList); };
  // A list item's data is the row of the view it shows (the search copy while filtered).
  d.listItemSearchTraderId = [](int position) {
    const TraderLimitTables& t = TraderLimitTablesState();
    const platform::ListView list(platform::GetDlgItem(TraderLimitDetailsWindow(), kDetailsList));
    // Two lookups are made, each with its own range check: the position gives the item's data, and
    // that data gives the row of the search copy. Position 3 with item data 17 yields the trader
    // of search[17]. A position or row out of range gives -1.
    if (position < 0 || position >= list.ItemCount()) return int32_t(-1);
    const auto row = list.ItemData(position);
    return row >= 0 && size_t(row) < t.search.size() ? t.search[size_t(row)].traderId : int32_t(-1);
  };
  // The creator reports success as a bool while the frame's table wants a handle, so a failed
  // creation is turned into handle 0.
  SetChildWindowCreator("LIMITMONITOR", [](platform::Hwnd mainWindow) {
    return CreateRiskMonitorWindow(mainWindow) ? RiskMonitorWindow().window : platform::Hwnd{0};
  });
}

void WireCommand() {
  RiskMonitorCommandServices& c = RiskMonitorCommand();
  c.detailsWindow = [] { return ChildWindow("TRADELIMITALL"); };
  c.createDetailsWindow = [](platform::Hwnd) { return CreateChildWindow("TRADELIMITALL"); };
  c.limitsDownloaded = [] { return TraderLimitTablesState().firstDownloadEnded; };
  c.riskMonitorWindow = [] { return ChildWindow("LIMITMONITOR"); };
  // The window is made by name through the frame's table, whose creator for this name is set in
  // WireWindows; the handle passed in is not used.
  c.createRiskMonitorWindow = [](platform::Hwnd) { return CreateChildWindow("LIMITMONITOR"); };
  c.openWaitBox = [](platform::Hwnd mainWindow) {
    // A wait box that is already up is kept, so a repeated command does not put a second one
    // beside it.
    if (WorkstationUi().pleaseWait == 0) CreateRiskMonitorWaitBox(mainWindow);
  };
  c.setWaitFlag = [](bool waiting) { WorkstationUi().riskMonitorStarting = waiting ? 1 : 0; };
  c.checkButton = CheckToolbarButton;
  c.endWait = EndRiskMonitorWait;
  c.fillMissingLastPrices = FillMissingLastPrices;
  Frame().parts.riskMonitorCommand = RunRiskMonitorCommand;
}

}  // namespace

void WireRiskMonitor() {
  WireTables();
  WireProfitAndLoss();
  WireWindows();
  WireCommand();
}

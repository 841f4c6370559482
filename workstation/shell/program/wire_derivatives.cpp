#include "workstation/shell/program/wire_derivatives.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "ipc/private_messages.h"
#include "platform/files/install_path.h"
#include "platform/files/profile.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/derivatives/calculator/option_calculator_window.h"
#include "workstation/derivatives/chain/option_chain_window.h"
#include "workstation/derivatives/option_expiry_dates.h"
#include "workstation/derivatives/reference_price.h"
#include "workstation/derivatives/week52/week52_file.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/details/details_window.h"
#include "workstation/market/watch/row_actions.h"
#include "workstation/market/watch/watch_queries.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fastentry/fast_order_window.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/index_master.h"
#include "workstation/shell/name_tables.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/toolbar.h"

char& OptionChainRepaintMark() {
  constexpr size_t kOptionChainRepaintEntry = 5;
  return Frame().repaintTable[kOptionChainRepaintEntry].changed;
}

namespace {

char& ChainDirty() { return OptionChainRepaintMark(); }

void FollowToolbar(int command, bool checked) {
  CheckToolbarButton(command, checked);
  if (checked) EnableToolbarButton(command, true);
}

void WireCalculator() {
  OptionCalculatorHooks& h = OptionCalculator().hooks;
  h.checkToolbar = [](bool checked) { FollowToolbar(119, checked); };
  h.marketWatchScrip = [] {
    const WatchState& w = Watch();
    return w.window != 0 && platform::IsWindowVisible(w.window) ? w.selectedScrip : -1;
  };
  h.tradingDate = [] { return Session().isoDate; };
  h.storedInterestRate = [] { return Frame().defaultInterestRate; };
  h.saveInterestRate = [](const std::string& text, double value) {
    if (!platform::WritePrivateProfileString("RSC", "INTERESTRATE", text.c_str(), Frame().userFilePath.c_str()))
      return false;
    Frame().defaultInterestRate = value;
    return true;
  };
  // The help file cannot be shown here; its topic is named instead, as the main window's help command does.
  h.showHelp = [](const char* file, int context) {
    platform::MessageBox(OptionCalculator().window,
                         "Help \"" + std::string(file) + "\": context " + std::to_string(context), "NARV Help",
                         platform::MB_OK);
  };
  // A click on a market watch row also loads an option into the calculator.
  auto orderWindows = RowActions().passScripToOrderWindows.function();
  RowActions().passScripToOrderWindows = [orderWindows](int32_t index) {
    if (orderWindows) orderWindows(index);
    PassScripToOptionCalculator(index);
  };
  SetChildWindowCreator("OPTIONCALCULATOR", CreateOptionCalculatorWindow);
}

// The fast order entry takes the contract when its list holds it.
void OpenFastOrderEntry(int32_t index) {
  const platform::Hwnd fast = ChildWindow("FASTORDERENTRY");
  if (fast == 0) return;
  const platform::ComboBox ids(platform::GetDlgItem(fast, kFastScripIdCombo));
  int at = -1;
  for (int i = 0; i < ids.Count() && at < 0; ++i)
    if (int32_t(ids.ItemData(i)) == index) at = i;
  if (at < 0) return;
  platform::ShowWindow(fast, platform::SW_SHOW);
  platform::BringWindowToTop(fast);
  ids.SetCurSel(at);
  const platform::ComboBox codes(platform::GetDlgItem(fast, kFastScripCodeCombo));
  for (int i = 0; i < codes.Count(); ++i)
    if (int32_t(codes.ItemData(i)) == index) codes.SetCurSel(i);
  FillFastOrderEntry(fast, 0);
  platform::SetFocus(ids.Handle());
}

void OpenOrderEntry(int32_t index) {
  if (Logon().fastOrderMode != 0) {
    OpenFastOrderEntry(index);
    return;
  }
  const platform::Hwnd entry = OrderEntryWindow().window;
  if (entry == 0) return;
  // A hidden order entry asks the chain for its scrip (OrderEntryHooks::optionChainScrip).
  if (!platform::IsWindowVisible(entry))
    platform::SendMessage(entry, ipc::AM_SHOW_HIDE, 0, 1);
  else
    SetOrderEntryScrip(entry, index, 'O');
}

void OpenChainOn(int32_t index, bool currency) {
  const platform::Hwnd chain = OptionChain().window;
  if (chain != 0) platform::SendMessage(chain, kChainOpenMessage, currency ? 1 : 0, index);
}

void WireChain(FrameParts& parts) {
  OptionChainHooks& h = OptionChain().hooks;
  h.checkToolbar = [](bool checked) { FollowToolbar(7225, checked); };
  h.requestMarketPicture = [](int32_t index) { RequestMarketPicture(index, 0); };
  h.openOrderEntry = OpenOrderEntry;
  h.orderEntryBarred = [] {
    const HostLinkState& link = HostLink();
    return link.userCategory == 15 || (link.userCategory == 0 && (link.traderId == 0 || link.traderId == 200));
  };
  RowActions().openDerivativeChain = OpenChainOn;
  OrderEntryWindowState& entry = OrderEntryWindow();
  entry.hooks.optionChainScrip = ChainSelectedScrip;
  entry.hooks.showOptionChain = OpenChainOn;
  // A contract of the chain's underlying marks the chain; the repaint timer (9401) refreshes it.
  BroadcastWindowHooks& broadcast = Broadcast().hooks;
  auto scripWindows = broadcast.refreshScripWindows.function();
  broadcast.refreshScripWindows = [scripWindows](int32_t code, int32_t index, int32_t lastTradedPrice) {
    if (scripWindows) scripWindows(code, index, lastTradedPrice);
    if (ChainShowsUnderlying(index)) ChainDirty() = '1';
  };
  // A market picture of a contract of the chain's underlying: its row (2127).
  WatchQueryHooks& queries = WatchQueries().hooks;
  auto otherWindows = queries.refreshOtherScripWindows.function();
  queries.refreshOtherScripWindows = [otherWindows](int32_t index) {
    if (otherWindows) otherWindows(index);
    const platform::Hwnd chain = OptionChain().window;
    if (chain != 0 && ChainShowsUnderlying(index)) platform::SendMessage(chain, kChainRowMessage, 0, index);
  };
  parts.refreshOptionChain = RefreshOptionChain;
  SetChildWindowCreator("OPTIONCHAIN", CreateOptionChainWindow);
  // The scrip details' picture of a scrip the chain concerns: a contract's
  // row (2127), or the underlying's own value; the chain's mark is then spent.
  DetailsWindows().hooks.chainPicture = [](int32_t index, bool) {
    const OptionChainState& chain = OptionChain();
    if (chain.window == 0 || !ChainShowsUnderlying(index)) return;
    const ScripMasterRecord& r = ScripMaster().scripMaster[size_t(index)];
    if (r.Segment != 'X' && int32_t(r.ScripCode) == chain.tables.underlyingKey)
      ShowChainUnderlyingPrice(chain.tables.underlyingKey, 0);
    else
      platform::SendMessage(chain.window, kChainRowMessage, 0, index);
    ChainDirty() = '0';
  };
}

// A file of the "Master files" folder under the installation, in its spelling on disk.
std::filesystem::path MasterFile(const std::string& name) {
  return platform::ResolveInstallPath(name, platform::PathOrigin::kSystem, Frame().installFolder).path;
}
std::filesystem::path WeekFile() { return MasterFile("\\Master files\\52WHLC"); }

std::string TradingDateText() {
  const SessionState& s = Session();
  return Week52DateText(s.day, s.month, s.year);
}

// The 52-week file of the log-on: the day's price range file becomes
// "52WHLC", which seeds the touchline and the ranked list; it is written
// back at close.
void WireWeek52(FrameParts& parts) {
  SessionHooks& session = Session().hooks;
  session.clearRankedScripListAndLoad52Week = [] {
    Week52TableState& t = Week52Table();
    ClearRankedScripList(t);
    const std::string date = TradingDateText();
    const std::optional<std::filesystem::path> file =
        Prepare52WeekFile(MasterFile("\\Master files\\DP" + date), WeekFile(), date);
    if (!file) {
      t.loaded = false;
      platform::MessageBox(Frame().mainWindow, "Please download latest Daily Price Range [DP" + date + "] file from YEMRA",
                           "! Warning !", platform::MB_OK);
      return;
    }
    constexpr int32_t kMarketOpenStatus = 4;
    // Index codes set their index rows' previous close once the index master named the rows.
    std::function<void(int32_t, int32_t)> indexPreviousClose;
    if (NameTables().indexMasterLoaded)
      indexPreviousClose = [](int32_t code, int32_t close) { Week52Table().hooks.indexPreviousClose(code, close); };
    const Week52Sources sources{ScripMaster(), MarketDataTables().Touchline(), Session().marketStatus < kMarketOpenStatus,
                                indexPreviousClose};
    const Week52Load load = Load52WeekFile(*file, t, sources);
    if (load == Week52Load::kUnreadable)
      platform::MessageBox(0, "52WHLC File cannot be read", "! File Error !", platform::MB_OK | platform::MB_ICONSTOP);
    else if (load == Week52Load::kNoMemory)
      platform::MessageBox(0, "Memory 52 Week Allocation Failure", "! Error !", platform::MB_OK | platform::MB_ICONSTOP);
  };
  session.store52WeekCircuitFilters = [](int32_t row, int32_t lower, int32_t upper) {
    Week52TableState& t = Week52Table();
    if (!t.loaded || row < 0 || size_t(row) >= t.rows.size()) return;
    t.rows[size_t(row)].lowerCircuit = lower;
    t.rows[size_t(row)].upperCircuit = upper;
  };
  parts.save52WeekData = [] {
    Week52TableState& t = Week52Table();
    if (t.loaded && !Write52WeekFile(WeekFile(), TradingDateText(), t))
      platform::MessageBox(0, "52WHLC File cannot be updated", "! Error !", platform::MB_OK | platform::MB_ICONSTOP);
    Free52WeekData(t);
  };
}

}  // namespace

void WireDerivatives(FrameParts& parts) {
  WireWeek52(parts);
  // Code 1 is the broadcast's flagship value; codes 2 to 100 the index rows the master named.
  ReferencePrices().morvalIndexValue = [] { return Broadcast().latestIndexValue; };
  ReferencePrices().indexValue = [](int32_t code) {
    const auto& rows = NameTables().indexTable.rows;
    if (code < 1 || size_t(code) > rows.size()) return 0;
    const int32_t value = rows[size_t(code - 1)].current;
    return value > 0 ? value : 0;
  };
  // The 52-week load's index lines give their rows' close.
  Week52Table().hooks.indexPreviousClose = [](int32_t code, int32_t close) {
    const int32_t row = FindIndexWindowRow(code);
    if (row >= 0) NameTables().indexTable.rows[size_t(row)].close = close;
  };
  // Once the contract masters are in: each underlying's option expiries.
  Frame().loading.loadHooks.optionExpiryDates = [] {
    if (LoadOptionExpiryDate(ScripMaster())) CollectOptionExpiryDates(ScripMaster());
  };
  parts.loadIndexMaster = [] { LoadIndexMaster(ScripMaster(), MasterFile("\\Master files\\SNPINDICES.Mas")); };
  WireCalculator();
  WireChain(parts);
}

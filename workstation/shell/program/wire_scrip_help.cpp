/*
 * Keeps the scrip help in step with the scrip chosen in the order entry or the market watch, and
 * opens the deeper market view. Scrip changes arrive through the hooks of those windows as an
 * index, which is passed on to the help. Two of the hooks wrap the function installed before them,
 * so the wiring has to run after that function is set; a plain assignment made later would drop
 * the help's share.
 */
#include "workstation/shell/program/wire_scrip_help.h"

#include "platform/window/window.h"
#include "workstation/derivatives/week52_table.h"
#include "workstation/market/watch/row_actions.h"
#include "workstation/marketinfo/scriphelp/deeper_market_window.h"
#include "workstation/marketinfo/scriphelp/scrip_help_window.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_commands.h"
#include "workstation/shell/session/session_state.h"

namespace {

bool Shown(platform::Hwnd w) { return w && platform::IsWindowVisible(w); }

// Command 120: the order entry's scrip while it is up or the market watch
// is, else the scrip the view asked for last.
void OpenDeeperMarket() {
  const platform::Hwnd entry = OrderEntryWindow().window;
  const int32_t scrip = OrderEntryFields().currentScrip;
  // A visible order entry decides alone: with no scrip in it (an index below 0) the command does
  // nothing and does not fall back on the last scrip. With the entry hidden, the watch visible and
  // currentScrip 12, scrip 12 is requested; with currentScrip -1 the view's own current scrip is
  // used.
  if (Shown(entry)) {
    if (scrip >= 0) RequestDeeperMarket(scrip);
    return;
  }
  if (Shown(ChildWindow("TOUCHLINE")) && scrip >= 0) {
    RequestDeeperMarket(scrip);
    return;
  }
  RequestDeeperMarket(DeeperMarket().current);
}

}  // namespace

void WireScripHelp() {
  ScripHelpHooks& h = ScripHelp().hooks;
  h.loggedOn = [] { return SegmentLoggedOn(0) || SegmentLoggedOn(1) || SegmentLoggedOn(2); };
  h.openReportPage = [](const std::string& pathAndQuery) { OpenReportPage(Frame().mainWindow, pathAndQuery); };
  h.openOrderEntry = [] {
    const platform::Hwnd entry = OrderEntryWindow().window;
    return entry && platform::IsWindowVisible(entry) ? entry : platform::Hwnd{0};
  };
  h.orderEntryScrip = [] { return OrderEntryFields().currentScrip; };
  h.week52Loaded = [] { return Week52Table().loaded; };
  // Every window that changes its scrip shows it here, visible or not.
  OrderEntryFieldHooks& fields = OrderEntryFields().hooks;
  fields.showScripInHelp = ShowScripInHelp;
  fields.selectScripInHelp = [](int32_t index) { SelectScripInHelp(index); };
  // The earlier function is copied out before the hook is overwritten, since a call through the
  // hook itself would come back here without end. It may be empty, hence the test before the call.
  auto orderWindows = RowActions().passScripToOrderWindows.function();
  RowActions().passScripToOrderWindows = [orderWindows](int32_t index) {
    if (orderWindows) orderWindows(index);
    ShowScripInHelp(index);
    SelectScripInHelp(index);
  };
  Session().hooks.resetVarDownloadState = [] { ScripHelp().download.state = 0; };
  // The 52-week load's values reach the scrip help's shown scrip.
  Session().hooks.clearRankedScripListAndLoad52Week = [load = Session().hooks.clearRankedScripListAndLoad52Week.function()] {
    // The loaded flag is read after the load has run, so the selection is shown again only when
    // there are 52-week values to show.
    if (load) load();
    if (Week52Table().loaded) ShowHelpSelectionAgain();
  };
  SetChildWindowCreator("SCRIPHELP", CreateScripHelpWindow);
  SetChildWindowCreator("NEWDETAILS", CreateDeeperMarketWindow);
  Frame().parts.deeperMarket = OpenDeeperMarket;
}

/*
 * Connects the touchline window to the frame, session and toolbar through callbacks. WireWatch
 * registers CreateWatch as the creator for "TOUCHLINE", and CreateWatch fills the shared watch
 * state and its hooks before it creates the window. The hooks look up their sources at each call,
 * so they follow later changes.
 */
#include "workstation/derivatives/week52_table.h"
#include "workstation/shell/program/wire_watch.h"

#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/watch/touchline_refresh.h"
#include "workstation/market/watch/touchline_window.h"
#include "workstation/market/watch/watch_queries.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

namespace {

// Chosen afresh at each call: a non-zero fastOrderMode gives 1406, zero gives 1405.
int MarketWatchButton() { return Frame().fastOrderMode != 0 ? 1406 : 1405; }

platform::Hwnd CreateWatch(platform::Hwnd mainWindow) {
  WatchState& w = Watch();
  FrameState& frame = Frame();
  // The address of the frame's own profiles, so the watch shares them instead of holding a copy.
  w.profiles = &frame.loading.profiles;
  w.userIni = frame.userFilePath;
  w.profileFolder = frame.installFolder / "PROFILE";
  WatchQueries().subTraderId = frame.subTraderId;
  WatchHooks& h = w.hooks;
  h.marketSession = [] { return MarketSessionState(); };
  // The 52-week file of the log-on and its ranked list.
  h.week52Loaded = [] { return Week52Table().loaded; };
  // Keeps the table's ranking order; a rankedCount of zero gives an empty list.
  h.rankedScrips = [] {
    std::vector<int32_t> ranked;
    const Week52TableState& t = Week52Table();
    for (int k = 0; k < t.rankedCount; ++k) ranked.push_back(t.ranked[size_t(k)].masterIndex);
    return ranked;
  };
  h.logonScripCode = [] { return HostLink().pinnedScripCode; };
  h.restorePosition = [](platform::Hwnd window, std::string_view name) { RestoreWindowPosition(name, window); };
  h.savePosition = [](platform::Hwnd window, std::string_view name) { SaveWindowPosition(name, window); };
  // The button is enabled in both cases, so unchecking it never leaves it disabled.
  h.checkToolbarButton = [](bool checked) {
    CheckToolbarButton(MarketWatchButton(), checked);
    EnableToolbarButton(MarketWatchButton(), true);
  };
  h.markRepaintEntry = [](bool open) { Frame().repaintTable[0].open = open ? 1 : 0; };
  return CreateTouchlineWindow(mainWindow);
}

}  // namespace

void WireWatch(FrameParts& parts, SessionHooks& session) {
  parts.refreshTouchlineRows = RefreshTouchlineRows;
  session.readMarketUpdateFrequency = [] {
    // Set here too, so the read does not depend on CreateWatch having run.
    Watch().userIni = Frame().userFilePath;
    return ReadMarketUpdateFrequency();
  };
  SetChildWindowCreator("TOUCHLINE", CreateWatch);
}

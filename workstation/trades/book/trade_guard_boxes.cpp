/*
 * Passes a guard failure's text and caption on to TradesBox, without an owner or owned by the main
 * window.
 */
#include "workstation/trades/book/trade_guard_boxes.h"

#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/trades/book/trades_state.h"

void TradesGuardBox(const platform::GuardFailure& f) { TradesBox(f.text, f.caption); }

void TradesMainWindowGuardBox(const platform::GuardFailure& f) {
  TradesBox(f.text, f.caption, 0, HostLink().mainWindow);
}

/*
 * Gives the odd lot window its creator, its toolbar button and its clock.
 */
#include "workstation/shell/program/wire_odd_lot.h"

#include <utility>

#include "workstation/market/broadcast/broadcast_log.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/orders/oddlot/odd_lot_grab_window.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/ui/toolbar.h"

void WireOddLot() {
  OddLotGrabHooks& hooks = OddLotGrab().hooks;
  hooks.checkToolbarButton = [](bool checked) {
    CheckToolbarButton(1436, checked);
    // Enabled on unchecking too, so the button stays usable.
    EnableToolbarButton(1436, true);
  };
  hooks.exchangeClock = [] {
    const BroadcastState& b = Broadcast();
    // The local broadcast time is moved by the intake's offset, and only hour and minute are
    // passed on.
    const BroadcastTime t = ExchangeClock(LocalBroadcastTime(b), b.offset);
    return std::pair<int, int>{t.hour, t.minute};
  };
  SetChildWindowCreator("DLGODDGRAB", [](platform::Hwnd mainWindow) { return CreateOddLotGrabWindow(mainWindow); });
}

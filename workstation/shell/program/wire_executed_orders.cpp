/*
 * Registers the executed orders window under its frame name, installs the hooks that feed its
 * list, and gives mass cancellation its outputs and its caller.
 */
#include "workstation/shell/program/wire_executed_orders.h"

#include "workstation/orders/executed/executed_window.h"
#include "workstation/orders/masscancel/mass_cancellation.h"
#include "workstation/orders/returned/returned_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"

void WireExecutedOrders() {
  // Before any window exists: orders executed during the log-on downloads are listed too.
  InstallExecutedListHooks();
  SetChildWindowCreator("EXECUTEDORDERS", CreateExecutedOrdersWindow);

  MassCancelHooks& cancel = MassCancellation();
  cancel.copyToMessageScreen = [](const uint8_t* block, int length) {
    // The state is read for each block, so blocks arriving while it is not 1 are not copied to the
    // message screen.
    if (HostLink().messageScreenState == 1) CopyToMessageScreen(3, block, {}, length, 0);
  };
  cancel.log = [](std::string_view line) { FrameLog(line); };
  Returned().hooks.massCancellation = ApplyOrderMassCancellation;
}

/*
 * Creates the window's state on first use; a reset deletes it, so references taken earlier then
 * dangle.
 */
#include "workstation/orders/entry/order_entry_state.h"

namespace {
OrderEntryWindowState* g_orderEntry = nullptr;
}

OrderEntryWindowState& OrderEntryWindow() {
  if (!g_orderEntry) g_orderEntry = new OrderEntryWindowState();
  return *g_orderEntry;
}

void ResetOrderEntryWindow() {
  delete g_orderEntry;
  g_orderEntry = new OrderEntryWindowState();
}

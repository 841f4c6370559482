#include "workstation/shell/program/wire_order_fields.h"

#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/broadcast/margin_display.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fields/order_entry_broadcast.h"
#include "workstation/orders/fields/order_entry_fields_state.h"

void WireOrderFields() {
  OrderEntryFieldsState& fields = OrderEntryFields();
  fields.hooks.marketSession = [] { return MarketSessionState(); };
  // Typing another underlying ends the square-off the window was opened for.
  fields.hooks.clearSquareOffCheck = [] {
    OrderEntryWindowState& entry = OrderEntryWindow();
    entry.SquareOffMode = 0;
    entry.SquareOffQty = 0;
  };
  // The margin lines of a scrip the order entry takes, and of the open
  // windows' scrips when a margin broadcast comes.
  fields.hooks.showScripMarginPercent = ShowScripMarginPercent;
  fields.hooks.showDerivativeMarginPercent = ShowDerivativeMarginPercent;
  // Of the windows a market-data record refreshes, the order entry joins here.
  BroadcastWindowHooks& broadcast = Broadcast().hooks;
  broadcast.showReceivedMargins = ShowReceivedMargins;
  // The scrip details wired before keep their refresh: the order entry joins the chain.
  auto scripWindows = broadcast.refreshScripWindows.function();
  broadcast.refreshScripWindows = [scripWindows](int32_t code, int32_t index, int32_t lastTradedPrice) {
    if (scripWindows) scripWindows(code, index, lastTradedPrice);
    RefreshOrderEntryForScrip(OrderEntryWindow().window, index, lastTradedPrice);
  };
  broadcast.orderEntryReferenceRate = [](int32_t underlyingCode, std::string_view text) {
    return ShowOrderEntryUnderlyingRate(OrderEntryWindow().window, underlyingCode, text);
  };
}

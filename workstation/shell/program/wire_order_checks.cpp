/*
 * Plugs three checks into the order entry window's hooks; each lambda hands its arguments straight
 * on and returns the check's own result, so accepting or refusing is decided in the validation
 * code.
 */
#include "workstation/shell/program/wire_order_checks.h"

#include <string>

#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/validation/order_validation.h"
#include "workstation/orders/validation/order_warnings.h"

void WireOrderChecks() {
  OrderEntryHooks& hooks = OrderEntryWindow().hooks;
  hooks.validateOrderEntry = [](int32_t scripIndex, int origin) { return ValidateOrderEntry(scripIndex, origin); };
  hooks.checkTradeToTradeGroup = [](std::string& group, platform::Hwnd window) {
    return ShowGroupSettlementWarning(group, window);
  };
  hooks.checkShortClient = [] { return CheckOrderEntryShortClient(); };
}

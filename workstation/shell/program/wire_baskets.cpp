#include "workstation/shell/program/wire_baskets.h"

#include "workstation/orderkinds/basket/basket_marks.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/orders/fills/trade_fills.h"
#include "workstation/orders/notices/order_notices.h"
#include "workstation/shell/scrip_master_loading.h"
#include "workstation/trades/pipeline/trade_pipeline_hooks.h"

namespace {

bool AllocateBasketStores() {
  return AllocBasketOrderStore() && AllocKilledBasketOrders() && AllocBasketClientList();
}

}  // namespace

void WireBaskets(AllocateMemoryHooks& hooks) {
  hooks.otherSubsystemStores = [earlier = hooks.otherSubsystemStores.function()](int32_t n) {
    if (earlier && !earlier(n)) return false;
    return AllocateBasketStores();
  };
  Fills().hooks.markBasketOrder = MarkBasketOrder;
  TradePipeline().hooks.isBasketOrder = IsBasketOrder;
  Notices().hooks.moveBasketOrderToKilled = MoveBasketOrderToKilled;
}

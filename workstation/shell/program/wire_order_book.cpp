#include "workstation/shell/program/wire_order_book.h"

#include "workstation/orders/book/order_table.h"
#include "workstation/shell/scrip_master_loading.h"

void WireOrderBook(AllocateMemoryHooks& hooks) {
  // AllocOrderTable shows its own box when the block cannot be had. The
  // table is the day's book: a second allocation would drop its orders.
  hooks.orderTable = [] { return OrderTableSize() > 0 || AllocOrderTable() == 1; };
}

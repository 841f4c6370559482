// The real workstation's order table: made with the other stores of the main
// window's creation, and never made again over a day's orders.
#include <gtest/gtest.h>

#include "testing/support/packed_value.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/shell/program/wire_order_book.h"
#include "workstation/shell/scrip_master_loading.h"

namespace {

TEST(WireOrderBook, AllocateMemoryMakesTheOrderTableOnce) {
  ResetOrderTable();
  AllocateMemoryHooks hooks;
  WireOrderBook(hooks);
  ASSERT_TRUE(hooks.orderTable.Available());
  EXPECT_TRUE(hooks.orderTable());
  EXPECT_EQ(OrderTableSize(), 1000);
  EXPECT_EQ(testsupport::Value(OrderAt(999)->NextFree), 0xFFFF);

  OrderAt(0)->State = kOrderPending;
  EXPECT_TRUE(hooks.orderTable());
  EXPECT_EQ(testsupport::Value(OrderAt(0)->State), kOrderPending) << "the day's orders stay";
  ResetOrderTable();
}

}  // namespace

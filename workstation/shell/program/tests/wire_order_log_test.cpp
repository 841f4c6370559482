// The real workstation's order log: made with the order table, fed by the
// pending replies' hook, written at the order entry window's destruction
// into the installation folder under the logged-on member and trader, and
// the pending list saved at log-off.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/orderlog/order_log.h"
#include "workstation/orders/pending/pending_state.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/program/wire_order_book.h"
#include "workstation/shell/program/wire_order_log.h"
#include "workstation/shell/session/session_state.h"

namespace {

TEST(WireOrderLog, TheDaysEventsReachTheOrderFilesAtExit) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("wire_order_log_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  ResetOrderTable();
  ResetOrderLog();
  ResetScripMaster();
  ScripMasterRecord scrip{};
  scrip.ScripCode = 500010;
  scrip.Segment = 'E';
  std::memset(scrip.ScripId, ' ', 39);
  ScripMaster().scripMaster.push_back(scrip);
  ScripMaster().scripCodeMap.push_back({500010, 0});

  AllocateMemoryHooks hooks;
  FrameParts parts;
  WireOrderBook(hooks);
  WireOrderLog(parts, hooks);
  ASSERT_TRUE(hooks.orderTable());
  EXPECT_EQ(OrderTableSize(), 1000);
  EXPECT_EQ(OrderLog().entries.size(), 50u);
  EXPECT_TRUE(parts.savePendingOrders.Available());

  OrderRecord& r = *OrderAt(0);
  r.ScripIndex = 0;
  r.Side = 'B';
  r.OrderType = 'L';
  SetOrderKey(0, 500010, 77);
  Pending().hooks.appendOrderLog(0, 1, 0, "Order Added");
  EXPECT_EQ(OrderLog().count, 1);

  Frame().installFolder = folder;
  HostLink().memberId = 1001;
  HostLink().traderId = 101;
  Session().day = 15;
  Session().month = 12;
  Session().year = 126;  // years since 1900, as the log-on reply has it
  Session().twoDigitYear = 26;
  OrderEntryWindow().hooks.saveOrderFiles();
  EXPECT_TRUE(std::filesystem::exists(folder / "LogFiles" / "OrdLog1001.101"));
  EXPECT_TRUE(std::filesystem::exists(folder / "Export" / "Order" / "Or1512261001.101"));
  EXPECT_TRUE(std::filesystem::exists(folder / "Export" / "Order" / "Or1512261001101.csv"));
  EXPECT_TRUE(OrderLog().entries.empty()) << "the log is freed once written";
  std::filesystem::remove_all(folder);
  ResetOrderTable();
  ResetOrderLog();
}

}  // namespace

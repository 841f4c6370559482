// The order table under the trade thread: a reader looks accepted orders up
// under MutexToOrdExpand, as the trade thread does, and reads the records it
// found after releasing it, while the window thread fills the table and
// grows it block by block. No record moves under the reader (run under
// ThreadSanitizer and AddressSanitizer as well).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/kernel/named_mutex.h"
#include "workstation/orders/book/tests/order_book_fixture.h"

namespace orderbooktest {
namespace {

int32_t FindUnderTheMutex(int32_t scripCode, int64_t id) {
  platform::NamedMutex& mutex = HostLink().g_hGetOrderIndex;
  if (mutex.Wait() == platform::WaitResult::kFailed) return -1;
  const int32_t found = FindOrderIndex(scripCode, id);
  mutex.Release();
  return found;
}

TEST_F(OrderBookTest, TheTradeThreadReadsOrdersWhileTheTableGrows) {
  constexpr int32_t kOrders = 9'500;  // ten blocks: nine growths under the reader
  std::atomic<int64_t> accepted{0};  // ids 1..accepted are known to the table
  std::atomic<bool> done{false};
  std::atomic<int64_t> checked{0};
  std::atomic<int64_t> wrong{0};
  std::thread reader([&] {
    uint64_t step = 0;
    while (!done.load(std::memory_order_acquire)) {
      const int64_t known = accepted.load(std::memory_order_acquire);
      if (known == 0) {
        std::this_thread::yield();
        continue;
      }
      const int64_t id = 1 + int64_t((step++ * 7919u) % uint64_t(known));
      const int32_t index = FindUnderTheMutex(kEquityCode, id);
      const OrderRecord* order = OrderAt(index);
      if (!order) {
        wrong.fetch_add(1);
        continue;
      }
      // What the trade booking reads of the order, outside the mutex.
      const bool same = order->ScripIndex == ScripIndexOf(kEquityCode) && order->OrderStamp[5] == 126 &&
                        order->OrderStamp[0] == uint8_t(id % 24) && std::strcmp(order->ClientId, "CL01") == 0;
      if (!same) wrong.fetch_add(1);
      checked.fetch_add(1);
    }
  });
  OrderEntryTexts texts;
  texts.sideText = "BUY";
  texts.rateText = "12.50";
  texts.quantityText = "100";
  texts.revealedQuantityText = "100";
  texts.clientIdText = "CL01";
  for (int32_t n = 1; n <= kOrders; ++n) {
    const NewOrderResult made = NewOrderRecord(ScripIndexOf(kEquityCode), kOriginLimit, texts);
    ASSERT_GE(made.index, 0) << n;
    // Accepted as the reply handling accepts: the stamp first, then the key
    // that lets the trade thread find the order.
    OrderRecord& r = *OrderAt(made.index);
    SetOrderStamp(r, uint8_t(n % 24), 30, 0, 16, 12, 126);
    r.State = kOrderPending;
    SetOrderKey(made.index, kEquityCode, n);
    accepted.store(n, std::memory_order_release);
    if (NextFreeOrderSlot() < 0) {
      ASSERT_EQ(GrowOrderTable(), 1);
    }
  }
  // The reader has met orders of the last block too.
  const int64_t before = checked.load();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (checked.load() < before + 1000 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  done.store(true, std::memory_order_release);
  reader.join();
  EXPECT_GT(checked.load(), before);
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(OrderTableSize(), 10'000);
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace orderbooktest

// What the trade pipeline asks of other subsystems, and its own state: the
// paint record the trade thread holds while it waits for a PUQ slot.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "common/named_hook.h"
#include "ipc/ums_queue.h"
#include "platform/kernel/message.h"

struct TradePipelineHooks {
  // The basket order store holds an order with this scrip code and order id.
  NamedHook<bool(int32_t scripCode, int64_t orderId)> isBasketOrder{"TradePipelineHooks::isBasketOrder"};
  // The scrip the order entry window shows (AM_GET_ENTRY_SCRIP, 1164), -1 none.
  NamedHook<int32_t()> orderEntryScrip{"TradePipelineHooks::orderEntryScrip"};
};

struct TradePipelineState {
  TradePipelineHooks hooks;
  // The window that takes paint records and hand-backs (the trades window), 0 none.
  platform::Hwnd paintReceiver = 0;
  // The paint record the trade thread could not put into PUQ at once. The
  // rebuild of the book (under MutexToTradePrcs) paints it itself first.
  std::mutex heldMutex;
  std::optional<ipc::PaintQueueEntry> held;
  // Paint records painted, entries shown, for the log and the tests.
  uint64_t recordsPainted = 0;
  uint64_t tradesShown = 0;
};

TradePipelineState& TradePipeline();
void ResetTradePipeline();

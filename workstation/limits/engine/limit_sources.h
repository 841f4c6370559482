// What the limit engine reads of the rest of the workstation, and how it
// talks to the trader: the scrip master, the order, stop-loss and trade
// books, the net positions, spread legs and their prices, the booking bytes
// the order book keeps beside its request slots, and the status line,
// beeps, questions and batch rows. The program wires these to the real
// tables (workstation/shell/program/wire_limits.cpp); a test fills its own.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "ipc/scrip_master_record.h"

// A pending order or stop-loss order as the limits see it.
struct PendingLimitItem {
  int32_t index = -1;        // order (or stop-loss) record index
  int32_t scripCode = 0;
  int32_t masterIndex = -1;  // -1: find by code
  char orderType = 0;
  char side = 0;
  int32_t rate = 0;          // order: its rate; stop-loss: its limit price (0 market)
  int32_t triggerRate = 0;   // stop-loss only
  int32_t quantity = 0;      // pending quantity
};

// A trade of the book as the limits see it.
struct TradeLimitItem {
  std::string_view scripId;
  int32_t rate = 0;
  int32_t quantity = 0;
  char side = 0;
};

struct LimitSources {
  NamedHook<std::span<const ScripMasterRecord>()> scrips{"LimitSources::scrips"};
  NamedHook<int32_t(int32_t code)> findByCode{"LimitSources::findByCode"};  // unset: a linear search of scrips()
  NamedHook<int32_t(std::string_view id)> findById{"LimitSources::findById"};
  // Every pending order (state 1), stop-loss order (state 1) and counted trade.
  NamedHook<void(const std::function<void(const PendingLimitItem&)>&)> forEachPendingOrder{"LimitSources::forEachPendingOrder"};
  NamedHook<void(const std::function<void(const PendingLimitItem&)>&)> forEachPendingStopLoss{"LimitSources::forEachPendingStopLoss"};
  NamedHook<void(const std::function<void(const TradeLimitItem&)>&)> forEachTrade{"LimitSources::forEachTrade"};
  // One order's pending item by its index; false when it is not pending.
  NamedHook<bool(int32_t orderIndex, PendingLimitItem& out)> pendingOrder{"LimitSources::pendingOrder"};
  NamedHook<bool(int32_t stopLossIndex, PendingLimitItem& out)> pendingStopLoss{"LimitSources::pendingStopLoss"};
  // Type, side and revealed quantity of an order record, pending or not; false when none.
  NamedHook<bool(int32_t orderIndex, char& type, char& side, int32_t& revealed)> orderFacts{"LimitSources::orderFacts"};
  NamedHook<bool(int32_t stopLossIndex, char& side, int32_t& revealed)> stopLossFacts{"LimitSources::stopLossFacts"};
  // For a modification: the order's pending quantity and rate before the change.
  NamedHook<bool(int32_t orderIndex, int32_t& pendingQty, int32_t& rate)> orderBefore{"LimitSources::orderBefore"};
  // The stop-loss window's copy before the change: quantity, limit and trigger price.
  NamedHook<bool(int32_t& qty, int32_t& limitRate, int32_t& triggerRate)> stopLossBefore{"LimitSources::stopLossBefore"};
  // Bought and sold quantity of the scrip's net position.
  NamedHook<void(int32_t masterIndex, int32_t& bought, int32_t& sold)> netPosition{"LimitSources::netPosition"};
  // The spread map row of a contract: false when none; legs -1 when not found.
  NamedHook<bool(int32_t spreadCode, int32_t& nearIndex, int32_t& farIndex)> spreadLegs{"LimitSources::spreadLegs"};
  // A leg's price in paise: its close, or the 52-week close where that rule
  // applies; 0 when it has none. The touchline close of a scrip for stop-losses.
  NamedHook<int32_t(int32_t masterIndex)> legPrice{"LimitSources::legPrice"};
  NamedHook<int32_t(int32_t masterIndex)> closePrice{"LimitSources::closePrice"};
  // The segment's traded net value in paise (buy trades less sell trades),
  // as the trade processing keeps it; the kind letter picks the segment.
  NamedHook<double(char kind)> tradedNetValue{"LimitSources::tradedNetValue"};
  // Entries 0-5 of the booking slots live in the order book (kBookingBytes
  // each); unset: the engine keeps them itself.
  NamedHook<uint8_t*(int entry)> bookingBytes{"LimitSources::bookingBytes"};
};

// Single-order warnings of the order entry settings.
struct OrderWarningSettings {
  bool quantityOn = false;
  int32_t quantity = 0;
  bool valueOn = false;
  int32_t value = 0;  // rupees
};

struct LimitUi {
  // A stop box of the engine's own failures (a table that cannot be made or grow).
  NamedHook<void(const std::string& text, const std::string& caption)> error{"LimitUi::error"};
  NamedHook<void(uintptr_t window, int control, const std::string& text)> setStatus{"LimitUi::setStatus"};
  NamedHook<void(int times)> beep{"LimitUi::beep"};
  // A Yes/No question (No default); true for Yes.
  NamedHook<bool(uintptr_t owner, const std::string& text, const std::string& caption)> ask{"LimitUi::ask"};
  NamedHook<void()> focusBack{"LimitUi::focusBack"};
  NamedHook<void(uintptr_t window)> postOrderRefused{"LimitUi::postOrderRefused"};
  NamedHook<void(int32_t batchRow, const std::string& reason)> setBatchReason{"LimitUi::setBatchReason"};
  NamedHook<OrderWarningSettings()> warnings{"LimitUi::warnings"};
};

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
  std::function<std::span<const ScripMasterRecord>()> scrips = [] { return std::span<const ScripMasterRecord>{}; };
  std::function<int32_t(int32_t code)> findByCode;  // unset: a linear search of scrips()
  std::function<int32_t(std::string_view id)> findById;
  // Every pending order (state 1), stop-loss order (state 1) and counted trade.
  std::function<void(const std::function<void(const PendingLimitItem&)>&)> forEachPendingOrder = [](auto&) {};
  std::function<void(const std::function<void(const PendingLimitItem&)>&)> forEachPendingStopLoss = [](auto&) {};
  std::function<void(const std::function<void(const TradeLimitItem&)>&)> forEachTrade = [](auto&) {};
  // One order's pending item by its index; false when it is not pending.
  std::function<bool(int32_t orderIndex, PendingLimitItem& out)> pendingOrder = [](int32_t, auto&) { return false; };
  std::function<bool(int32_t stopLossIndex, PendingLimitItem& out)> pendingStopLoss = [](int32_t, auto&) { return false; };
  // Type, side and revealed quantity of an order record, pending or not; false when none.
  std::function<bool(int32_t orderIndex, char& type, char& side, int32_t& revealed)> orderFacts =
      [](int32_t, char&, char&, int32_t&) { return false; };
  std::function<bool(int32_t stopLossIndex, char& side, int32_t& revealed)> stopLossFacts =
      [](int32_t, char&, int32_t&) { return false; };
  // For a modification: the order's pending quantity and rate before the change.
  std::function<bool(int32_t orderIndex, int32_t& pendingQty, int32_t& rate)> orderBefore =
      [](int32_t, int32_t&, int32_t&) { return false; };
  // The stop-loss window's copy before the change: quantity, limit and trigger price.
  std::function<bool(int32_t& qty, int32_t& limitRate, int32_t& triggerRate)> stopLossBefore =
      [](int32_t&, int32_t&, int32_t&) { return false; };
  // Bought and sold quantity of the scrip's net position.
  std::function<void(int32_t masterIndex, int32_t& bought, int32_t& sold)> netPosition =
      [](int32_t, int32_t& b, int32_t& s) { b = s = 0; };
  // The spread map row of a contract: false when none; legs -1 when not found.
  std::function<bool(int32_t spreadCode, int32_t& nearIndex, int32_t& farIndex)> spreadLegs =
      [](int32_t, int32_t&, int32_t&) { return false; };
  // A leg's price in paise: its close, or the 52-week close where that rule
  // applies; 0 when it has none. The touchline close of a scrip for stop-losses.
  std::function<int32_t(int32_t masterIndex)> legPrice = [](int32_t) { return 0; };
  std::function<int32_t(int32_t masterIndex)> closePrice = [](int32_t) { return 0; };
  // The segment's traded net value in paise (buy trades less sell trades),
  // as the trade processing keeps it; the kind letter picks the segment.
  std::function<double(char kind)> tradedNetValue = [](char) { return 0.0; };
  // Entries 0-5 of the booking slots live in the order book (kBookingBytes
  // each); unset: the engine keeps them itself.
  std::function<uint8_t*(int entry)> bookingBytes;
};

// Single-order warnings of the order entry settings.
struct OrderWarningSettings {
  bool quantityOn = false;
  int32_t quantity = 0;
  bool valueOn = false;
  int32_t value = 0;  // rupees
};

struct LimitUi {
  std::function<void(uintptr_t window, int control, const std::string& text)> setStatus = [](auto, auto, auto&) {};
  std::function<void(int times)> beep = [](int) {};
  // A Yes/No question (No default); true for Yes.
  std::function<bool(uintptr_t owner, const std::string& text, const std::string& caption)> ask =
      [](auto, auto&, auto&) { return true; };
  std::function<void()> focusBack = [] {};
  std::function<void(uintptr_t window)> postOrderRefused = [](uintptr_t) {};
  std::function<void(int32_t batchRow, const std::string& reason)> setBatchReason = [](int32_t, auto&) {};
  std::function<OrderWarningSettings()> warnings = [] { return OrderWarningSettings{}; };
};

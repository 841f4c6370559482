// The host's own order messages to the pending orders window: a market order
// turned into a limit order (1530, window message 1142), the cancelled rest
// of an immediate-or-cancel order (1531, 1143), and the pages of the
// log-on download of the trader's resting orders (1092 and 1094, 1131).
//
// A notice for an order whose add reply has not come yet is parked and
// replayed when that reply accepts the order (DrainUnprocessedNotices).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "common/named_hook.h"
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"

inline constexpr uint32_t kMarketToLimitMessage = 1142;
inline constexpr uint32_t kIocCancelMessage = 1143;
inline constexpr uint32_t kOrderDownloadMessage = 1131;
inline constexpr size_t kMarketToLimitSize = 24;
inline constexpr size_t kIocCancelSize = 28;
inline constexpr size_t kDownloadPageSize = 896;
inline constexpr size_t kDownloadEntrySize = 74;
inline constexpr int kDownloadEntriesMax = 12;

struct MarketToLimitNotice {
  int32_t code = 0;
  int32_t scripCode = 0;
  int64_t exchangeOrderId = 0;
  int32_t rate = 0;
};
struct IocCancelNotice {
  int32_t code = 0;
  int32_t scripCode = 0;
  int64_t exchangeOrderId = 0;
  int32_t killedQty = 0;
  int32_t lastTradeNo = 0;
};
// The notices as they come (little-endian); false when too short.
bool ReadMarketToLimit(const uint8_t* bytes, size_t size, MarketToLimitNotice& out);
bool ReadIocCancel(const uint8_t* bytes, size_t size, IocCancelNotice& out);

// What the notices reach outside the order table.
struct NoticeHooks {
  NamedHook<void(int32_t kind, const void* message, int length)> forwardToMessageScreen{"NoticeHooks::forwardToMessageScreen"};
  DefaultingHook<int(std::string_view text, std::string_view caption, uint32_t type)> showBox;  // empty: the platform's message box
  // The order's row redrawn keeping the selection.
  NamedHook<void(int32_t orderIndex)> refreshRow{"NoticeHooks::refreshRow"};
  // Limits given back for a killed quantity, then the captions.
  NamedHook<void(int32_t orderIndex, int32_t killedQty)> releaseKilledLimits{"NoticeHooks::releaseKilledLimits"};
  // A kill's text: basket window, market-order kill line, IOC box, square-off alert.
  NamedHook<void(std::string_view text)> basketStatus{"NoticeHooks::basketStatus"};
  NamedHook<void(std::string_view text)> marketKillStatus{"NoticeHooks::marketKillStatus"};
  NamedHook<void(int32_t orderIndex, std::string_view text)> squareOffAlert{"NoticeHooks::squareOffAlert"};
  NamedHook<void(int32_t orderIndex)> moveBasketOrderToKilled{"NoticeHooks::moveBasketOrderToKilled"};
  // A download entry booked against the limits; false drops a spread whose legs cannot be booked.
  NamedHook<bool(int32_t orderIndex)> bookDownloadedOrder{"NoticeHooks::bookDownloadedOrder"};
  // The parked trade confirmations of an order just accepted, to the trades window (1131 wParam 1).
  NamedHook<void(int32_t orderIndex)> drainParkedTrades{"NoticeHooks::drainParkedTrades"};
  // An immediate-or-cancel rest cancelled: the order entry window's minute
  // timer of an add stops and its minimum fill field shows "0".
  NamedHook<void()> stopOrderEntryTimer{"NoticeHooks::stopOrderEntryTimer"};
};

// The parked notices of orders not known yet, in arrival order.
using UnprocessedIocKillStore = std::vector<IocCancelNotice>;
using UnprocessedConvertToLimitStore = std::vector<MarketToLimitNotice>;

struct NoticeState {
  NoticeHooks hooks;
  UnprocessedIocKillStore unprocessedIocKills;
  UnprocessedConvertToLimitStore unprocessedConvertToLimit;
  // The stores' growth limit (tests lower it to make a growth fail).
  size_t storeLimit = 1'000'000;
};
NoticeState& Notices();
void ResetNotices();

// Messages 1142 and 1143 (wParam 0 new, 1 replayed) and 1131; true when the message was one of them.
bool HandleOrderNoticeMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam);

void ApplyMarketToLimit(const MarketToLimitNotice& notice);
void ApplyIocCancel(const IocCancelNotice& notice);
// After an accepted add: parked trades, then one IOC kill, then one convert-to-limit of the order.
void DrainUnprocessedNotices(int32_t orderIndex);
// Entry `index` of the parked IOC kills / convert-to-limit notices removed,
// the later ones moved down (a walker looks at the same index again); 1.
// Main thread only, no lock.
int RemoveUnprocessedIocKill(int32_t index);
int RemoveUnprocessedConvertToLimit(int32_t index);
// Every entry of a page (at most 12, and no more than `size` holds) becomes a
// pending order in a free record; returns the number of orders stored.
int LoadOrderDownloadPage(const uint8_t* page, size_t size);

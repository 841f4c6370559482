// The day's order log: every event of an order's life that the workstation
// learns of (a reply accepting or refusing an add, modify or cancel, a
// stop-loss, basket or odd-lot event, a trade rectification, a
// risk-reduction-mode message) appended as one 164-byte OrderLogEntry. The
// log lives for the run and is written at exit (order_files.h).
//
// The store is allocated with 50 entries at start-up and grows by 50 when
// the count reaches its end; it is appended to only on the main thread.
// Where an event's fields come from that this folder does not own (the
// pending window's copy of an order before its modify, stop-loss records,
// trades, the session's date) reaches it through OrderLogSources.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "protocol/order_log.h"
#include "workstation/orders/book/order_record.h"

inline constexpr int32_t kOrderLogBlockEntries = 50;
inline constexpr std::string_view kOrderLogAllocationFailureText = "OrderLog Data : Memory Allocation Failure";
inline constexpr std::string_view kOrderLogExpansionFailureText = "OrderLog Data : Memory Expansion Failure";
inline constexpr std::string_view kOrderLogErrorCaption = "Error";

// Event codes of the order log.
enum OrderLogEventCode : int16_t {
  kLogEventAddAccepted = 1,
  kLogEventModifyAccepted = 2,
  kLogEventDeleteAccepted = 3,
  kLogEventAddRefused = 4,
  kLogEventModifyRefused = 5,
  kLogEventDeleteRefused = 6,
  kLogEventGrabAccepted = 7,
  kLogEventGrabFailed = 8,
  kLogEventStopLossAdd = 9,
  kLogEventStopLossDeleteRefused = 14,
  kLogEventBasketAdd = 15,
  kLogEventBasketDeleteRefused = 18,
  kLogEventClientIdRectified = 19,
  kLogEventClientIdRectifyFailed = 20,
  kLogEventClientTypeRectified = 21,
  kLogEventClientTypeRectifyFailed = 22,
  kLogEventRrmChanged = 23,
  kLogEventRrmUnchanged = 24,
};

// The fields of a stop-loss record an event logs.
struct OrderLogStopLoss {
  int32_t scripCode = 0;
  int32_t scripIndex = -1;
  uint16_t retention = 0;
  int32_t limitRate = 0;
  int32_t triggerRate = 0;
  int32_t totalQty = 0;
  int32_t revealedQty = 0;
  std::string clientId;
  int64_t exchangeOrderId = 0;
  uint8_t time[3] = {};  // hour, minute, second
  uint8_t date[3] = {};  // day, month, year - 1900
  char side = 'B';
  uint16_t clientType = 0;
};

// The fields of a trade a rectification event logs.
struct OrderLogTrade {
  std::string scripId;  // looked up in the scrip master
  int32_t quantity = 0;
  int32_t rate = 0;
  int64_t exchangeOrderId = 0;
  int32_t tradeNumber = 0;
  uint16_t clientType = 0;
  char side = 'B';
  char orderType = 'L';
  std::string clientId;
  std::string newClientId;          // events 19 and 20
  uint16_t rectifiedClientType = 0; // events 21 and 22: the code of the row chosen
};

// The session's date and the exchange time the entries and files carry.
struct OrderLogClock {
  uint8_t day = 0, month = 0, century = 0, year = 0;  // year: two digits
  uint8_t hour = 0, minute = 0, second = 0;
};

struct OrderLogSources {
  // The pending window's copy of the order as before its modify (event 5)
  // and the quantity entered for the modify (events 2 and 5).
  NamedHook<std::optional<OrderRecord>()> modifySnapshot{"OrderLogSources::modifySnapshot"};
  NamedHook<int32_t()> modifyQuantity{"OrderLogSources::modifyQuantity"};
  NamedHook<std::optional<OrderLogStopLoss>(int32_t index)> stopLoss{"OrderLogSources::stopLoss"};
  NamedHook<std::optional<OrderLogTrade>(int32_t index)> trade{"OrderLogSources::trade"};
  NamedHook<OrderLogClock()> clock{"OrderLogSources::clock"};
  // The allocation and growth failure boxes ("Error", error icon).
  DefaultingHook<void(std::string_view text)> errorBox;  // empty: the platform's message box
};

struct OrderLogState {
  OrderLogSources sources;
  // The block: its size is the store's capacity, every byte of a new entry zero.
  std::vector<protocol::OrderLogEntry> entries;
  int32_t count = 0;
  int32_t lastIndex = -1;  // the last valid index (capacity - 1)
  // The entries the memory gives; a growth past it fails as a failed
  // reallocation does (tests lower it).
  size_t memoryLimitEntries = size_t(1) << 24;
  int32_t dropped = 0;     // appends refused for want of room or of a source
};

OrderLogState& OrderLog();
void ResetOrderLog();

// 1, or 0 after "OrderLog Data : Memory Allocation Failure".
int AllocOrderLog();
// 50 entries more; 1, or 0 after "OrderLog Data : Memory Expansion Failure".
int GrowOrderLog();
// Zeroes `count` entries from `first`; the last index zeroed.
int32_t InitOrderLogEntries(int32_t first, int32_t count);
// The order entry window's creation: the count back to 0.
void ResetOrderLogCount();
// After the files are written.
void FreeOrderLog();

// One event: `index` is the order, stop-loss record or trade of the event.
// Odd-lot grab events (7 and 8) are logged by AppendOrderLogRows.
void AppendOrderLog(int32_t index, int16_t event, uint16_t detail, std::string_view text);
// Events 7 and 8: one entry per row of the grab table; a row whose scrip is
// unknown ends the rows.
void AppendOrderLogRows(int16_t event, std::span<const OrderRecord> rows, uint16_t detail, std::string_view text);

// The logged entries.
std::span<const protocol::OrderLogEntry> OrderLogEntries();

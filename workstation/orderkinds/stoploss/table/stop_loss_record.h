// One stop-loss order as the workstation keeps it, whatever its state:
// waiting at the host, on its way, triggered or returned. The record's index
// in the stop-loss table is the order's identity inside the workstation
// (list rows carry it, requests carry it in their slot word).
#pragma once

#include <cstddef>
#include <cstdint>

// The states of a record (its `state` field). A record is live, and counts
// against the trader's limits, when it is neither free, returned nor triggered.
inline constexpr int16_t SlFree = 0;
inline constexpr int16_t SlPending = 1;      // accepted by the host, waiting for its trigger
inline constexpr int16_t SlReturned = 6;     // given back unexecuted
inline constexpr int16_t SlAddSent = 86;     // 'V': new order on its way
inline constexpr int16_t SlModifySent = 87;  // 'W': modification on its way
inline constexpr int16_t SlDeleteSent = 88;  // 'X': deletion on its way
inline constexpr int16_t SlTriggered = 89;   // 'Y': handed to the pending-order book as a 'P' order

inline constexpr bool IsLiveStopLoss(int16_t state) {
  return state != SlFree && state != SlReturned && state != SlTriggered;
}

// Client types of a fresh record and the market protection that means none.
inline constexpr int16_t kStopLossDefaultClientType = 30;  // CLIENT
inline constexpr int16_t kNoMarketProtection = -100;

#pragma pack(push, 1)
struct StopLossRecord {
  int32_t scripCode = 0;
  int16_t retention = 0;    // 2 EOTODY, 1 EOSESS, 0 IOC, -1 none chosen
  int32_t limitRate = 0;    // 0 for a market-type order
  int32_t triggerRate = 0;
  int32_t totalQty = 0;     // while a modification is out: the change of the total
  int32_t revealedQty = 0;
  char clientId[12] = {};   // NUL-terminated, at most 11 characters
  int64_t exchangeOrderId = 0;  // 0 until the host accepted the order
  uint8_t time[3] = {};     // hour, minute, second of the host's last action
  uint8_t date[3] = {};     // day, month, year - 1900 (the order table's stamp order)
  char side = 0;            // 'B' or 'S'
  int32_t scripIndex = -1;  // scrip master index, -1 when unknown
  int16_t state = SlFree;
  int16_t clientType = kStopLossDefaultClientType;
  int64_t locationId = 0;
  int16_t marketProtection = kNoMarketProtection;  // hundredths of a percent
  char replyText[40] = {};  // the host's last text, at most 38 characters
};
#pragma pack(pop)
static_assert(sizeof(StopLossRecord) == 107);
static_assert(offsetof(StopLossRecord, retention) == 4);
static_assert(offsetof(StopLossRecord, limitRate) == 6);
static_assert(offsetof(StopLossRecord, triggerRate) == 10);
static_assert(offsetof(StopLossRecord, totalQty) == 14);
static_assert(offsetof(StopLossRecord, clientId) == 22);
static_assert(offsetof(StopLossRecord, exchangeOrderId) == 34);
static_assert(offsetof(StopLossRecord, time) == 42);
static_assert(offsetof(StopLossRecord, date) == 45);
static_assert(offsetof(StopLossRecord, side) == 48);
static_assert(offsetof(StopLossRecord, scripIndex) == 49);
static_assert(offsetof(StopLossRecord, state) == 53);
static_assert(offsetof(StopLossRecord, clientType) == 55);
static_assert(offsetof(StopLossRecord, locationId) == 57);
static_assert(offsetof(StopLossRecord, marketProtection) == 65);
static_assert(offsetof(StopLossRecord, replyText) == 67);

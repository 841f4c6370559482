// The basket order stores of the workstation's main thread: the
// BasketOrderStore (one BasketOrderRecord per scrip order of a basket order,
// grown by 10 records), KilledBasketOrders (copies of the OrderRecord of
// every rejected or killed basket order, kept after the order's slot was
// freed) and the BasketClientList (one entry per host basket order id).
//
// Records are matched to orders and trades by (exchange order id, scrip
// code). The store keeps that key index as a snapshot that the main thread
// refreshes after it changed keys; the trade thread reads only the snapshot
// (under its own lock), never the records.
#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "workstation/orderkinds/basket/basket_order_record.h"
#include "workstation/orders/book/order_record.h"

inline constexpr int32_t kBasketStoreStep = 10;
inline constexpr std::string_view kBasketAllocationFailureText = "Basket Orders Data : Memory Allocation Failure";
inline constexpr std::string_view kBasketExpansionFailureText = "Basket Orders Data : Memory Expansion Failure";
inline constexpr std::string_view kKilledAllocationFailureText =
    "Killed/Rejected Basket Orders Data : Memory Allocation Failure";
inline constexpr std::string_view kKilledExpansionFailureText =
    "Killed/Rejected Basket Orders Data : Memory Expansion Failure";
inline constexpr std::string_view kClientAllocationFailureText = "Client Data : Memory Allocation Failure";
inline constexpr std::string_view kClientExpansionFailureText = "Client Data : Memory Expansion Failure";
inline constexpr std::string_view kAllClientsText = "--ALL--";

struct BasketKey {
  int64_t exchangeOrderId = 0;
  int32_t scripCode = 0;
  bool operator==(const BasketKey&) const = default;
};
struct BasketKeyHash {
  size_t operator()(const BasketKey& key) const noexcept;
};

struct BasketStoreServices {
  // empty: the platform's message box (owner given)
  DefaultingHook<int(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type)> showBox;
};

struct BasketStoreState {
  BasketStoreServices services;
  platform::Hwnd basketWindow = 0;  // the owner of the compaction's box

  std::vector<BasketOrderRecord> records;  // allocated records; the first `count` are in use
  int32_t count = 0;
  std::vector<OrderRecord> killed;
  int32_t killedCount = 0;
  std::vector<BasketClientEntry> clients;
  int32_t clientCount = 0;
  // Records, copies or entries the memory gives; growth past it fails (tests lower it).
  int32_t memoryLimit = 1'000'000;

  // The sending of the basket being placed.
  int32_t basketFirstRecord = 0;
  int32_t nextRecordToSend = 0;
  int32_t ordersToSend = 0;
  int32_t ordersSent = 0;
  int32_t basketSerial = 0;
  // The order whose answer (AM_BASKET_ORDER_REPLY) the sending waits for, -1 none.
  int32_t awaitedAnswer = -1;

  // The key snapshot: (exchange order id, scrip code) -> first record
  // holding it, of records with a status and an exchange order id.
  std::mutex keyMutex;
  std::unordered_map<BasketKey, int32_t, BasketKeyHash> firstByKey;
};

BasketStoreState& BasketStore();
void ResetBasketStore();

// 1, or 0 after the failure box ("Error", no owner).
int AllocBasketOrderStore();
int GrowBasketOrderStore();
int AllocKilledBasketOrders();
int GrowKilledBasketOrders();
// Entry 0 ("--ALL--", basket order id 0) comes with the allocation.
int AllocBasketClientList();
int GrowBasketClientList();
// Grows the store until `index` is an allocated record; 1, or 0 after the box.
int EnsureBasketRecord(int32_t index);
// The record at `index` (allocated, in use or not), or nullptr.
BasketOrderRecord* BasketRecordAt(int32_t index);
// Appends a zeroed record (order index -1) at the count; nullptr when the store cannot grow.
BasketOrderRecord* AppendBasketOrderRecord();

// The record's order slot still holds its order: not freed (by a refused or
// failed answer) nor taken since by another order.
bool BasketRecordHoldsItsOrder(const BasketOrderRecord& record);

// The record's order copied to the next KilledBasketOrders copy (state 84);
// the record's order index becomes the copy's. 0 when it has no order or
// the store cannot grow.
int CopyToKilledBasketOrders(int32_t recordIndex);
const OrderRecord* KilledBasketOrderAt(int32_t index);
// The basket being built undone: its records cleared, their order slots freed.
void UndoBasketBuild();
// Duplicates (same basket order id, exchange order id and scrip code as an
// earlier record) and records of statuses 0, 3, 5 and 19 dropped; 1, or 0
// when the temporary block could not be had (the store unchanged).
int CompactBasketOrderStore();
// One entry per basket order id not yet listed; empty or blank clients "--ALL--".
int BuildBasketClientList();
// The executed value of a basket order in lakhs, or -1.0 when no record
// carries the id. Reads the trade book: the caller holds MutexToTradePrcs.
double GetBasketExecutedAmount(uint64_t basketOrderId);

// The key snapshot rebuilt from the records (main thread, after keys changed).
void RefreshBasketKeyIndex();
// The first record of the key, or -1 (any thread).
int32_t FindBasketRecord(int32_t scripCode, int64_t exchangeOrderId);

// A bounded copy of a text into a fixed field, NUL-terminated (cut when longer).
template <size_t N>
void CopyBasketText(char (&field)[N], std::string_view text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : '\0';
}
template <size_t N>
std::string_view BasketText(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return {field, n};
}

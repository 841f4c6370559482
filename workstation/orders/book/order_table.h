// The order table: the workstation's one in-memory book of every order of the
// trading day, OrderRecord by OrderRecord. An order's index in the table is
// the key that travels to the host in every request and comes back in every
// reply, so it travels in 16 bits and the table never holds more than 65,536
// records.
//
// The table is made of fixed blocks of 1000 records; a growth adds a block
// under MutexToOrdExpand (handle name g_hGetOrderIndex), which the trade
// thread takes for its lookups, and never moves a record: the trade thread
// reads the order it found while the window thread grows the table, and a
// record's address stays good for the whole run. The table's size is atomic
// and moves only after the new block's records are initialised.
//
// The records' scrip code and exchange order id are written only through
// SetOrderKey, which keeps the index FindOrderIndex answers from.
//
// The moves of an order's row between the pending (2999), executed (2993) and
// returned (8001) lists happen here and nowhere else; what the book windows
// do around a move (filters, footer totals, the sort thread, the modify
// panel) reaches them through OrderListHooks.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/block_store.h"
#include "common/named_hook.h"
#include "platform/window/types.h"
#include "workstation/orders/book/order_record.h"

// ---- States -----------------------------------------------------------------------------
// While an add reply is awaited the state holds the origin code of the flow
// that created the order (OrderOrigin).
enum OrderState : uint16_t {
  kOrderFree = 0,
  kOrderPending = 1,
  kOrderDeleteAwaited = 3,
  kOrderModifyAwaited = 4,
  kOrderDeleted = 5,
  kOrderReturned = 6,
  kOrderExecuted = 7,
};

// Origin codes of the creating flows (and the state while the add is in process).
enum OrderOrigin : int32_t {
  kOriginLimit = 2,            // "&Limit " of the order entry window
  kOriginMinFill17 = 17,       // 'C' orders
  kOriginMinFill18 = 18,
  kOriginBasketMarket = 19,    // 'M'
  kOriginLimit21 = 21,         // the Common Order Entry window's cash order
  kOriginSlpLimit = 22,        // the lending and borrowing window's "&Limit"
  kOriginSlpMarket = 23,       // "&Market"
  kOriginSlpTakeBorrow = 24,   // "&Take/Borrow"
  kOriginSlpHitLend = 25,      // "&Hit/Lend"
  kOriginBlockDeal = 26,       // 'K'
  kOriginBatch = 48,           // the batch row's own type
  kOriginProtectedMarket = 81, // 'G', "&Market"
  kOriginBasket84 = 84,
  kOriginOddLot = 99,          // 'O'
  kOriginSquareOff201 = 201,
  kOriginSquareOff202 = 202,
  kOriginSquareOff203 = 203,
  kOriginFastOrderEntry = 204,
  kOriginBasketEntry = 205,
};

// ---- Sizes and texts --------------------------------------------------------------------------
inline constexpr int32_t kOrderBlockRecords = 1000;
// Order indexes travel in 16 bits.
inline constexpr int32_t kMaxOrderRecords = 65'536;
inline constexpr size_t kOrderTableBlocks = (kMaxOrderRecords + kOrderBlockRecords - 1) / kOrderBlockRecords;

inline constexpr std::string_view kOrdersAllocationFailureText = "Orders Data : Memory Allocation Failure";
inline constexpr std::string_view kOrdersExpansionFailureText = "Orders Data : Memory Expansion Failure";
inline constexpr std::string_view kOrdersErrorCaption = "Error";
inline constexpr std::string_view kOrderIndexHandleName = "g_hGetOrderIndex";
inline constexpr std::string_view kOrderIndexWaitErrorText = "g_hGetOrderIndex Wait error";
inline constexpr std::string_view kOrderIndexReleaseErrorText = "g_hGetOrderIndex Release error";
// Refusals of NewOrderRecord (for the submitting window's status line).
inline constexpr std::string_view kOrderTableFullText =
    "Order Table Full : 65536 Orders Entered Today, No More Orders Allowed";
inline constexpr std::string_view kRateTooLargeText = "Rate Too Large";
inline constexpr std::string_view kUnknownScripText = "Invalid ScripCode";

// What NewOrderRecord reads of the submitting window: its field texts as
// typed and the rows chosen in its boxes.
struct OrderEntryTexts {
  std::string_view sideText;              // "BUY" or "SELL"
  std::string_view rateText;
  std::string_view quantityText;
  std::string_view revealedQuantityText;
  std::string_view clientIdText;          // at most 11 characters are kept
  std::string_view minimumFillText;       // origins 17 and 18
  int retentionRow = 0;                   // 0 "EOTODY", 1 "EOSESS", 2 "IOC", other: none
  int clientTypeRow = 0;                  // row of ClientTypeTable (EntrySource 100)
  // The batch row being sent (EntrySource 101, origin 48).
  uint16_t batchClientType = kClientTypeClient;
  char batchOrderType = 'L';
};

struct NewOrderResult {
  int32_t index = -1;          // the new order's index, -1 when nothing was written
  std::string_view refusal;    // why, when index is -1
};

// What the table needs of the window layer and of the rest of the workstation.
struct OrderTableServices {
  NamedHook<int(std::string_view text, std::string_view caption, uint32_t type)> showBox{"OrderTableServices::showBox"};
  // The scrip master's code and segment letter of a scrip master index; false when unknown.
  NamedHook<bool(int32_t scripIndex, int32_t& scripCode, char& segment)> scripOfIndex{"OrderTableServices::scripOfIndex"};
  // The workstation's current location id.
  NamedHook<int64_t()> locationId{"OrderTableServices::locationId"};
};
// Boxes through the platform's message box, the workstation's scrip master
// and the session's location id.
OrderTableServices PlatformOrderTableServices();

// What the book windows do around a row move. Unset, a move changes only the
// order's state and the list counters.
struct OrderListHooks {
  // The pending list's filtered insert: lists the order when it passes the filter.
  NamedHook<void(int32_t orderIndex)> pendingFilteredInsert{"OrderListHooks::pendingFilteredInsert"};
  // Row operations of the pending list (2999): find by item data (-1), insert, delete.
  NamedHook<int(int32_t orderIndex)> findPendingRow{"OrderListHooks::findPendingRow"};
  NamedHook<void(int row, int32_t orderIndex)> insertPendingRow{"OrderListHooks::insertPendingRow"};
  NamedHook<void(int row)> deletePendingRow{"OrderListHooks::deletePendingRow"};
  NamedHook<int()> pendingRowCount{"OrderListHooks::pendingRowCount"};
  NamedHook<int()> selectedPendingRow{"OrderListHooks::selectedPendingRow"};
  NamedHook<void(int row, bool focus)> setPendingRowFocus{"OrderListHooks::setPendingRowFocus"};
  // The footer (9376, 9372, 9373): blank, and the totals of the focused row (RefreshPendingTotals).
  NamedHook<void()> blankPendingFooter{"OrderListHooks::blankPendingFooter"};
  NamedHook<void(int32_t orderIndex, int mode)> refreshPendingTotals{"OrderListHooks::refreshPendingTotals"};
  // AM_PENDSORT_REFRESH (25025) and AM_PENDSORT_RESYNC (25026) to the sort thread.
  NamedHook<void(uint32_t message)> postPendingSort{"OrderListHooks::postPendingSort"};
  // The modify panel's controls (77, 179, 1598, 177, 193 empty; 8081 the setting).
  NamedHook<void()> clearModifyPanel{"OrderListHooks::clearModifyPanel"};
  // The executed list (2993): find, insert at a row, delete, sort by CompareExecutedOrders.
  NamedHook<int(int32_t orderIndex)> findExecutedRow{"OrderListHooks::findExecutedRow"};
  NamedHook<void(int row, int32_t orderIndex)> insertExecutedRow{"OrderListHooks::insertExecutedRow"};
  NamedHook<void(int row)> deleteExecutedRow{"OrderListHooks::deleteExecutedRow"};
  NamedHook<void()> sortExecutedRows{"OrderListHooks::sortExecutedRows"};
  // The returned list (8001): insert at a row; frozen while its filter holds it.
  NamedHook<void(int row, int32_t orderIndex)> insertReturnedRow{"OrderListHooks::insertReturnedRow"};
  NamedHook<bool()> returnedListFrozen{"OrderListHooks::returnedListFrozen"};
};

// The key FindOrderIndex searches by.
struct OrderKey {
  int32_t scripCode = 0;
  int64_t exchangeOrderId = 0;
  bool operator==(const OrderKey&) const = default;
};
struct OrderKeyHash {
  size_t operator()(const OrderKey& key) const noexcept;
};

struct OrderTableState {
  OrderTableServices services = PlatformOrderTableServices();
  OrderListHooks lists;

  // The blocks; the records up to HighestOrderIndex are initialised and are the table.
  FixedBlockStore<OrderRecord, kOrderBlockRecords, kOrderTableBlocks> records;
  size_t blockBytes = 0;
  std::atomic<int32_t> HighestOrderIndex{-1};  // the last initialised record (size - 1)
  int32_t NextOrderSlot = 0;       // the remembered next free index; the new order's after NewOrderRecord
  // The records the memory gives; a growth past it fails as a failed
  // reallocation does (tests lower it).
  int32_t memoryLimitRecords = kMaxOrderRecords;

  // Index of the records whose exchange order id is not 0: by key the
  // lowest record index holding it, and, for a key more records hold (an id
  // the host gave twice), the others, lowest first.
  // The trade thread looks orders up while the main thread accepts them:
  // the index has a lock of its own (the records themselves follow the
  // table's rule above).
  std::unordered_map<OrderKey, int32_t, OrderKeyHash> byKey;
  std::unordered_map<OrderKey, std::vector<int32_t>, OrderKeyHash> moreByKey;
  std::mutex indexMutex;

  // Row counters of the executed and returned lists.
  int32_t executedRowCount = 0;
  int32_t returnedRowCount = 0;
};

OrderTableState& OrderTable();
void ResetOrderTable();

// ---- The table --------------------------------------------------------------------------
// The first block of 1000 records; 1, or 0 after "Orders Data : Memory
// Allocation Failure". Sets HighestOrderIndex through InitOrderRecords(0).
int AllocOrderTable();
// Initialises the block from `start` (1000 records, fewer where the table's
// 65,536 end comes first) and makes `start` the remembered slot; returns the
// last index initialised (start + 999).
int32_t InitOrderRecords(int32_t start);
// The remembered slot when free, else the first free index above it up to
// HighestOrderIndex, else -1 (slots below the remembered one are not revisited).
int32_t NextFreeOrderSlot();
// Adds a block under MutexToOrdExpand, moving no record; 1 grown, 0 failed
// (the box shown, the table unchanged). The table's 65,536 records are its end: no box, 0.
int GrowOrderTable();
// Fills the next free record from the entry texts (growing the table when
// none is free). Nothing is written on a refusal: an unknown scrip, a full
// table, a failed growth, a rate whose units pass 32 bits.
NewOrderResult NewOrderRecord(int32_t scripIndex, int32_t origin, const OrderEntryTexts& texts);

// The record at `index`, or nullptr outside the table; it never moves.
OrderRecord* OrderAt(int32_t index);
// Number of records (HighestOrderIndex + 1).
int32_t OrderTableSize();
// The one setter of ScripCode and ExchangeOrderId.
void SetOrderKey(int32_t index, int32_t scripCode, int64_t exchangeOrderId);
// The first record whose scrip code and exchange order id equal the arguments, or -1.
int32_t FindOrderIndex(int32_t scripCode, int64_t exchangeOrderId);
// The same by a scan of the whole table, as the index must answer.
int32_t ScanOrderIndex(int32_t scripCode, int64_t exchangeOrderId);
// Gives a record back (an add refused or never sent): a free record again.
void FreeOrderRecord(int32_t index);
// A live order: state not 0, 5, 6 or 7, and accepted (exchange order id not 0).
bool IsLiveOrder(const OrderRecord& record);

// Rate text to units: hundredths ((|x| + 0.005) x 100), ten-thousandths for
// segment 'X' ((|x| + 0.00005) x 10000), sign kept; none when the units pass 32 bits.
std::optional<int32_t> RateTextToUnits(std::string_view rateText, char segment);
// The integer of a quantity text, as the entry reads it (leading digits; 0 when none).
int32_t QuantityTextToInt(std::string_view text);

// ---- Row moves between the book lists --------------------------------------------------------------
inline constexpr uint32_t AM_PENDSORT_REFRESH = 25025;
inline constexpr uint32_t AM_PENDSORT_RESYNC = 25026;

int AddPendingOrderItem(int32_t orderIndex);
void InsertPendingOrderRow(int32_t orderIndex);
void RefreshPendingOrderItem(int32_t orderIndex, int mode);
void RemovePendingOrderItem(int32_t orderIndex);
int AddExecutedOrderItem(int32_t orderIndex);
void RemoveExecutedOrderItem(int32_t orderIndex);
void AddReturnedOrderItem(int32_t orderIndex);
void ClearPendingModifyFields();

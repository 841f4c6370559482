// The order request builders: SendOrderRequest turns an order of the order
// table into the 128-byte OrderRequest (code 1025), SendShortOrderRequest into
// the 64-byte OrderRequest64, and both queue it through SendHostRequest. When
// a request takes a slot, the builders keep per slot what the reply handling
// needs: the RequestSlotContext row (one table with the host link's
// orderSlotStatus), the staged OrderCheckRecord and LimitBookingRecord.
//
// The process-wide values a submitting window sets before it builds a
// request (CurrentSubmitKind, EntrySource, MarketProtectionX100, ModifyDraft)
// live in OrderRequestState.
#pragma once

#include <array>
#include <cstdint>

#include "ipc/request_slots.h"
#include "platform/window/types.h"
#include "protocol/order_request.h"
#include "workstation/orders/book/order_record.h"

using protocol::OrderRequest;
using protocol::OrderRequest64;
using protocol::RequestSlotContext;

// The third argument of SendHostRequest: handed to the byte-order hook, never sent.
enum ConversionKind : int32_t {
  kConvertShortAdd = 11,       // OrderRequest64 add
  kConvertShortModify = 13,    // OrderRequest64 modify
  kConvertShortAdd16 = 16,
  kConvertBlockDeal = 71,      // OrderRequest64 add of a block deal
  kConvertShortAdd82 = 82,
  kConvertPendingChange = 83,  // 1025 modify or delete from the pending window and the OUP queue
  kConvertPendingDelete = 84,
  kConvertOrderAdd = 85,       // 1025 add from order entry, fast order entry, batch
  kConvertOddLot = 98,         // OrderRequest64 add of an odd-lot order
  kConvertBasketAdd = 205,     // 1025 add from a basket flow
};

// Which window is submitting, for NewOrderRecord's client type.
inline constexpr int32_t kEntrySourceOrderEntry = 100;  // the client type box of the order entry window
inline constexpr int32_t kEntrySourceBatch = 101;       // the batch row's client type

// Staged by the order validation and the limit checks for the order being
// sent, moved to the request slot's row when the request is queued. Their
// contents belong to the limit engine.
struct OrderCheckRecord {
  uint8_t bytes[152];
};
static_assert(sizeof(OrderCheckRecord) == 152);
struct LimitBookingRecord {
  uint8_t bytes[174];
};
static_assert(sizeof(LimitBookingRecord) == 174);

// What a modification changes: a copy of the order with the values typed in
// the pending window's modify panel, the new quantity entered and the
// quantity change (the new quantity less EntryQty).
struct ModifyDraft {
  OrderRecord record{};
  int32_t newQuantity = 0;
  int32_t quantityChange = 0;
};

struct OrderRequestState {
  int32_t CurrentSubmitKind = 0;     // 85 every 1025 add, 71 block deal, 98 odd lot, 20 batch loader
  int32_t EntrySource = 0;           // kEntrySource...
  int16_t MarketProtectionX100 = 0;  // of the order being submitted; 0 for orders that are not 'G'
  ModifyDraft modifyDraft;
  // The word at offset 8 of the last 64-byte request built.
  uint32_t lastShortRequestWord = 0;
  // The request slot of the last SendOrderRequest / SendShortOrderRequest, -1 when not queued.
  int lastOrderRequestSlot = -1;
  int lastShortRequestSlot = -1;
  // The one buffer per format.
  OrderRequest request{};
  OrderRequest64 request64{};
  // Per request slot, and the staging copy behind the five (index 5).
  std::array<OrderCheckRecord, ipc::kSlotCount + 1> orderChecks{};
  std::array<LimitBookingRecord, ipc::kSlotCount + 1> limitBookings{};
};
inline constexpr int kStagingRecord = ipc::kSlotCount;

OrderRequestState& OrderRequests();
void ResetOrderRequests();

// After a request took `slot`: the staged records move into the slot's
// entries (the limit booking only when it was staged for this action and
// record) and the slot's row says what is in flight. Every order sender
// shares it, the stop-loss sender too.
void KeepSlotBookkeeping(int slot, int32_t code, int32_t scripCode, int64_t exchangeOrderId, int32_t orderIndex,
                         char action);

// The staging copies a submitting window fills before it sends.
OrderCheckRecord& StagedOrderCheck();
LimitBookingRecord& StagedLimitBooking();
void ClearStagedOrderRecords();
// Whether the staged limit booking was checked for this request: a new
// order's for an add ('A'), a change's or cancellation's for that order's
// record. A sender moves it into its slot only then.
bool StagedBookingIsFor(char action, int32_t orderIndex);

// The row of a request slot (0 to 4) in the host link's orderSlotStatus table; nullptr outside.
RequestSlotContext* RequestSlotRow(int slot);
// After the reply (or failure notice) of the slot was handled: its row free ('F').
void ReleaseRequestSlotRow(int slot);

// The segment word at offset 70 of a 1025 request for a scrip code.
uint16_t OrderSegmentWord(int32_t scripCode);

// Builds and queues the 1025 request of the order at `orderIndex` with action
// 'A', 'U' (values from the ModifyDraft) or 'D'. `scripIndex` is not used:
// the scrip is found again by the order's code. A refusal's text goes to
// `statusWindow`, or to the pending orders window when it is 0. Returns the
// request slot (0 to 4), or -1 when nothing was queued (no slot bookkeeping then).
int SendOrderRequest(int32_t conversionKind, int32_t scripIndex, int32_t orderIndex, char action,
                     platform::Hwnd statusWindow = 0);
// Builds and queues the 64-byte request (adds 11, 16, 82, 71, 98; modify 13).
// A refusal's text goes to `statusWindow`, or to the order entry window when
// it is 0. Returns the slot or -1.
int SendShortOrderRequest(int32_t conversionKind, int32_t scripIndex, int32_t orderIndex,
                          platform::Hwnd statusWindow = 0);

// The request the builders would queue, without queuing it (for both the
// senders and their tests). False when the order index is outside the table.
bool BuildOrderRequest(int32_t orderIndex, char action, OrderRequest& out);
bool BuildShortOrderRequest(int32_t conversionKind, int32_t orderIndex, OrderRequest64& out);

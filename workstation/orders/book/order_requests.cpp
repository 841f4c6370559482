/*
 * Builds host requests from order records in two layouts, sends them, and files what belongs to
 * each under the slot it was given. The limit check leaves its results in a staging record. A
 * queued request moves them to its slot, and a failed send drops them, so that they cannot attach
 * to a later order. The shared state also supplies the modify draft, the market protection and the
 * submit kind, which callers must set before sending.
 */
#include "workstation/orders/book/order_requests.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "workstation/limits/engine/limit_records.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"

namespace {

// A reset replaces the whole object, so a reference obtained from OrderRequests must not be kept
// across it.
std::unique_ptr<OrderRequestState>& OrderRequestsPointer() {
  static std::unique_ptr<OrderRequestState> state = std::make_unique<OrderRequestState>();
  return state;
}

// Window that gets the replies to short requests when the caller names none.
constexpr std::string_view kOrderEntryReceiver = "ORDERENTRY";

// A text field from a record's NUL-terminated client id: at most the
// field's width less one, zero-filled.
template <size_t N>
void CopyText(char (&field)[N], const char* text, size_t textWidth) {
  // Clearing first supplies the NUL and leaves no old bytes behind; a text as wide as the field
  // loses its last character.
  std::memset(field, 0, N);
  const size_t length = strnlen(text, textWidth);
  std::memcpy(field, text, std::min(length, N - 1));
}

// The type letter a 1025 request carries: 'A' always goes as 'L', 'B' too
// on a modify or delete.
char SentOrderType(char type, char action) {
  if (type == 'A') return 'L';
  if (type == 'B' && action != 'A') return 'L';
  return type;
}

// The column of the action code table: protected market, triggered
// stop-loss, and limit for every other type.
char ActionColumn(char type) { return type == 'G' || type == 'P' ? type : 'L'; }

}  // namespace

// The slot must already be checked by the caller, as it indexes three arrays here. The staged
// records are copied before they are cleared.
void KeepSlotBookkeeping(int slot, int32_t code, int32_t scripCode, int64_t exchangeOrderId, int32_t orderIndex,
                         char action) {
  OrderRequestState& s = OrderRequests();
  s.orderChecks[size_t(slot)] = s.orderChecks[kStagingRecord];
  // A booking staged for a different order or action is not carried along; the slot gets an empty
  // one instead.
  s.limitBookings[size_t(slot)] =
      StagedBookingIsFor(action, orderIndex) ? s.limitBookings[kStagingRecord] : LimitBookingRecord{};
  ClearStagedOrderRecords();
  RequestSlotContext& row = HostLink().orderSlotStatus[size_t(slot)];
  // Starts from a blank row so that nothing of the slot's previous request remains.
  row = RequestSlotContext{};
  row.status = 'B';
  row.code = code;
  row.scripCode = scripCode;
  row.exchangeOrderId = exchangeOrderId;
  row.orderIndex = uint16_t(orderIndex & 0xFFFF);
}

bool StagedBookingIsFor(char action, int32_t orderIndex) {
  limits::LimitBookingRecord staged;
  static_assert(sizeof staged <= sizeof(LimitBookingRecord::bytes));
  // The state keeps the booking as raw bytes, so it is copied into its real type before its fields
  // are read.
  std::memcpy(&staged, OrderRequests().limitBookings[kStagingRecord].bytes, sizeof staged);
  // An action of 0 means that nothing is staged.
  if (staged.action == 0) return false;
  // A new order is checked before it has a record; a change or cancellation for its record.
  if (staged.action != action) return false;
  // A stop-loss order has its record before it is checked, whatever the action.
  if (staged.orderType == 'P') return staged.recordIndex == orderIndex;
  // For an add, -1 is the match, as the check ran before the record was made; the index given by
  // the caller is not compared.
  return staged.action == 'A' ? staged.recordIndex == -1 : staged.recordIndex == orderIndex;
}

OrderRequestState& OrderRequests() { return *OrderRequestsPointer(); }
void ResetOrderRequests() { OrderRequestsPointer() = std::make_unique<OrderRequestState>(); }

OrderCheckRecord& StagedOrderCheck() { return OrderRequests().orderChecks[kStagingRecord]; }
LimitBookingRecord& StagedLimitBooking() { return OrderRequests().limitBookings[kStagingRecord]; }

// The check and the booking describe the same order, so they are dropped together.
void ClearStagedOrderRecords() {
  OrderRequestState& s = OrderRequests();
  s.orderChecks[kStagingRecord] = OrderCheckRecord{};
  s.limitBookings[kStagingRecord] = LimitBookingRecord{};
}

// Gives null for a slot out of range, including the -1 of a failed send.
RequestSlotContext* RequestSlotRow(int slot) {
  if (slot < 0 || slot >= ipc::kSlotCount) return nullptr;
  return &HostLink().orderSlotStatus[size_t(slot)];
}

// Only the status changes; the other fields stay until the slot is used again.
void ReleaseRequestSlotRow(int slot) {
  if (RequestSlotContext* row = RequestSlotRow(slot)) row->status = ipc::kSlotFree;
}

// An unknown scrip gives 0. The segment letter decides first, and only the remaining scrips are
// divided between 4 and 1 by partition and odd-lot login.
uint16_t OrderSegmentWord(int32_t scripCode) {
  const int32_t index = FindScripByCode(scripCode);
  const ScripMasterState& master = ScripMaster();
  if (index < 0 || size_t(index) >= master.scripMaster.size()) return 0;
  const ScripMasterRecord& scrip = master.scripMaster[size_t(index)];
  switch (scrip.Segment) {
    case 'X': return 3;
    case 'F':
    case 'C':
    case 'P': return 2;
    default: break;
  }
  // A scrip of the odd-lot market goes there while the workstation is logged in to it.
  return scrip.PartitionId == 0 && Session().OddLotMarketOff == 0 ? 4 : 1;
}

// Fails only when the index has no record. It can also change the record, in the basket case
// below, so it should run once for each send.
bool BuildOrderRequest(int32_t orderIndex, char action, OrderRequest& q) {
  OrderRecord* found = OrderAt(orderIndex);
  if (!found) return false;
  OrderRecord& order = *found;
  const OrderRequestState& s = OrderRequests();
  // Fields that only some actions fill, such as the new quantity, go out as 0 for the others.
  std::memset(&q, 0, sizeof q);
  q.code = protocol::code::kOrderRequest;
  q.scripCode = order.ScripCode;
  q.quantity = order.PendingQty;
  q.revealedQuantity = order.RevealedQty;
  q.rate = order.Rate;
  q.kindTag = order.KindTag;
  q.hostTag = order.HostTag;
  q.exchangeOrderId = order.ExchangeOrderId;
  q.locationId = order.LocationId;
  CopyText(q.clientId, order.ClientId, sizeof order.ClientId);
  CopyText(q.clientIdCopy13, order.ClientId, sizeof order.ClientId);
  CopyText(q.clientIdCopy15, order.ClientId, sizeof order.ClientId);
  q.action = action;
  q.side = order.Side;
  q.sideAgain = order.Side;
  q.orderType = SentOrderType(order.OrderType, action);
  q.clientType = order.ClientType;
  // Comes from the shared state, not from the record, so the caller must have set it for this
  // order.
  q.marketProtection = s.MarketProtectionX100;
  q.retention = order.Retention;

  switch (action) {
    case 'A':
      if (order.OrderType == 'G') {
        q.rate = 0;
        // A basket's protected market order carries its protection in the
        // low bits of the order id until it is sent.
        if (order.KindTag == 45) {
          // The protection has to be read before the key is cleared, since both use the order id.
          // After that the record and the request both show an order without an exchange id.
          q.marketProtection = int16_t(uint16_t(order.ExchangeOrderId & 0xFFFF));
          SetOrderKey(orderIndex, order.ScripCode, 0);
          q.exchangeOrderId = 0;
        }
      }
      break;
    // Identity, side and kind stay those of the record, while the editable fields come from the
    // draft. The quantity sent is the change, with the new quantity beside it.
    case 'U': {
      const ModifyDraft& draft = s.modifyDraft;
      q.revealedQuantity = draft.record.RevealedQty;
      q.rate = draft.record.OrderType == 'G' ? 0 : draft.record.Rate;
      CopyText(q.clientId, draft.record.ClientId, sizeof draft.record.ClientId);
      CopyText(q.clientIdCopy13, draft.record.ClientId, sizeof draft.record.ClientId);
      CopyText(q.clientIdCopy15, draft.record.ClientId, sizeof draft.record.ClientId);
      q.retention = draft.record.Retention;
      q.orderType = SentOrderType(draft.record.OrderType, action);
      q.newQuantity = draft.newQuantity;
      q.quantity = draft.quantityChange;
      break;
    }
    default:
      break;
  }
  // The column follows the type in the record, even when the draft of a modification has another
  // type.
  q.actionAndIndex = protocol::OrderActionWord(
      protocol::OrderActionCode(action, ActionColumn(order.OrderType), order.Side), uint32_t(orderIndex));
  q.segment = OrderSegmentWord(order.ScripCode);
  return true;
}

// The scrip index is accepted but not used, as the record supplies the scrip. The last slot is set
// to -1 first, so a failure cannot show the slot of an earlier send.
int SendOrderRequest(int32_t conversionKind, int32_t, int32_t orderIndex, char action, platform::Hwnd statusWindow) {
  OrderRequestState& s = OrderRequests();
  s.lastOrderRequestSlot = -1;
  if (!BuildOrderRequest(orderIndex, action, s.request)) return -1;
  const platform::Hwnd window = statusWindow ? statusWindow : ReceiverWindow(kPendingOrdersReceiver);
  const int slot = SendHostRequest(&s.request, int(sizeof s.request), conversionKind, window);
  // The slot is tested before it serves as an index; a value outside the range counts as not
  // queued.
  if (slot < 0 || slot >= ipc::kSlotCount) {
    // Not queued: what was staged for it is dropped, so that no later request carries it.
    ClearStagedOrderRecords();
    return -1;
  }
  KeepSlotBookkeeping(slot, s.request.code, s.request.scripCode, s.request.exchangeOrderId, orderIndex, action);
  s.lastOrderRequestSlot = slot;
  return slot;
}

bool BuildShortOrderRequest(int32_t conversionKind, int32_t orderIndex, OrderRequest64& q) {
  OrderRecord* found = OrderAt(orderIndex);
  if (!found) return false;
  OrderRecord& order = *found;
  OrderRequestState& s = OrderRequests();
  std::memset(&q, 0, sizeof q);
  // Any side but 'B' is a sell, and the order says so from now on.
  if (order.Side != 'B') order.Side = 'S';
  q.scripCode = order.ScripCode;
  q.quantity = order.PendingQty;
  q.revealedQuantity = order.RevealedQty;
  q.rate = order.Rate;
  q.exchangeOrderId = order.ExchangeOrderId;
  CopyText(q.clientId, order.ClientId, sizeof order.ClientId);
  q.retention = order.Retention;
  q.kindTag = order.KindTag;
  // Looks at the submit kind in the shared state, not at the conversion kind passed in. The
  // batch's 98 and 71 both give tag 1, and kinds not listed keep the record's tag.
  switch (s.CurrentSubmitKind) {
    case 11:
    case 82:
    case 98:
    case 71: q.kindTag = 1; break;
    case 20: q.kindTag = 2; break;
    default: break;
  }
  q.hostTag = order.HostTag;
  q.clientType = order.ClientType;
  q.locationId = order.LocationId;
  // Depends on the side, so the side must have been settled above.
  q.code = protocol::OrderRequest64Code(conversionKind, order.OrderType, order.Side);
  // A modification replaces the record's values with those of the draft, so this has to follow the
  // general copy.
  if (conversionKind == kConvertShortModify) {
    const ModifyDraft& draft = s.modifyDraft;
    q.revealedQuantity = draft.record.RevealedQty;
    q.rate = draft.record.Rate;
    CopyText(q.clientId, draft.record.ClientId, sizeof draft.record.ClientId);
    q.retention = draft.record.Retention;
    // An odd-lot modification carries the new quantity itself.
    q.quantity = order.OrderType == 'O' ? draft.record.PendingQty : draft.quantityChange;
  }
  q.subTraderAndIndex = protocol::SubTraderWord(Logon().subTraderId, uint32_t(orderIndex));
  s.lastShortRequestWord = q.subTraderAndIndex;
  return true;
}

// Works like SendOrderRequest but with its own buffer and last slot, so the two kinds do not
// overwrite each other.
int SendShortOrderRequest(int32_t conversionKind, int32_t, int32_t orderIndex, platform::Hwnd statusWindow) {
  OrderRequestState& s = OrderRequests();
  s.lastShortRequestSlot = -1;
  if (!BuildShortOrderRequest(conversionKind, orderIndex, s.request64)) return -1;
  const platform::Hwnd window = statusWindow ? statusWindow : ReceiverWindow(kOrderEntryReceiver);
  const int slot = SendHostRequest(&s.request64, int(sizeof s.request64), conversionKind, window);
  if (slot < 0 || slot >= ipc::kSlotCount) {
    ClearStagedOrderRecords();
    return -1;
  }
  // Every kind except the short modify is matched as an add, so its booking must have been staged
  // without a record index, unless it is for a stop-loss order.
  KeepSlotBookkeeping(slot, s.request64.code, s.request64.scripCode, s.request64.exchangeOrderId, orderIndex,
                      conversionKind == kConvertShortModify ? 'U' : 'A');
  s.lastShortRequestSlot = slot;
  return slot;
}

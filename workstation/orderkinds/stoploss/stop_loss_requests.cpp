/*
 * Turns a stop-loss record into an order request and hands it to a host slot.
 * SendStopLossOrderRequest builds the request, sends it, and only then files the bookkeeping,
 * because that is kept under the slot number the sending returns. The new total comes from the
 * shared book state, so it must be set there before a 'U' is sent.
 */
#include "workstation/orderkinds/stoploss/stop_loss_requests.h"

#include <algorithm>
#include <cstring>

#include "ipc/request_slots.h"
#include "platform/window/window.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/stoploss/stop_loss_book.h"
#include "workstation/orderkinds/stoploss/table/stop_loss_table.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/shell/hostlink/request_path.h"

namespace {

template <size_t N>
void CopyClient(char (&field)[N], const StopLossRecord& r) {
  std::memset(field, 0, N);
  // Cut to N - 1 characters, so the zeroed last byte still ends the text.
  std::memcpy(field, r.clientId, std::min(strnlen(r.clientId, sizeof r.clientId), N - 1));
}

// 1 equity, 3 currency, 2 any other instrument, 0 a scrip the master does not hold.
uint16_t InstrumentWord(int32_t scripCode) {
  const int32_t index = FindScripByCode(scripCode);
  const auto& master = ScripMaster().scripMaster;
  if (index < 0 || size_t(index) >= master.size()) return 0;
  switch (master[size_t(index)].Segment) {
    case 'E': return 1;
    case 'X': return 3;
    default: return 2;
  }
}

}  // namespace

bool BuildStopLossRequest(int32_t index, char action, int32_t newTotal, protocol::OrderRequest& q) {
  const StopLossRecord* found = StopLossAt(index);
  if (!found || (action != 'A' && action != 'U' && action != 'D')) return false;
  const StopLossRecord& r = *found;
  // Every field the sender does not set is zero, never a former request's.
  std::memset(&q, 0, sizeof q);
  q.code = protocol::code::kOrderRequest;
  q.scripCode = r.scripCode;
  q.actionAndIndex = protocol::OrderActionWord(protocol::OrderActionCode(action, 'P', r.side), uint32_t(index));
  q.quantity = r.totalQty;
  q.revealedQuantity = r.revealedQty;
  // The limit rate travels in rate and the trigger rate in reserved24, so a market-type order
  // carries rate 0.
  q.rate = r.limitRate;
  q.reserved24 = r.triggerRate;
  q.kindTag = 777;
  q.hostTag = 0xFFFFFFFFu;
  // The quantity field keeps the record's present total; a change from 100 to 60 sends 100 there
  // and 60 here.
  if (action == 'U') q.newQuantity = newTotal;
  q.exchangeOrderId = r.exchangeOrderId;
  q.locationId = r.locationId;
  q.segment = InstrumentWord(r.scripCode);
  CopyClient(q.clientId, r);
  CopyClient(q.clientIdCopy13, r);
  CopyClient(q.clientIdCopy15, r);
  q.action = action;
  q.side = r.side;
  q.orderType = 'P';
  q.sideAgain = r.side;
  q.clientType = uint16_t(r.clientType);
  q.marketProtection = r.marketProtection;
  q.retention = uint16_t(r.retention);
  return true;
}

int SendStopLossOrderRequest(int32_t conversionKind, int32_t index, char action) {
  StopLossBookState& book = StopLossBook();
  protocol::OrderRequest q;
  if (!BuildStopLossRequest(index, action, book.newTotalQty, q)) return -1;
  const int slot = SendHostRequest(&q, int(sizeof q), conversionKind, book.window);
  // Without a usable slot the staged order records are cleared, and -1 tells the caller to undo
  // its own change to the record.
  if (slot < 0 || slot >= ipc::kSlotCount) {
    ClearStagedOrderRecords();
    return -1;
  }
  KeepSlotBookkeeping(slot, q.code, q.scripCode, q.exchangeOrderId, index, action);
  return slot;
}
